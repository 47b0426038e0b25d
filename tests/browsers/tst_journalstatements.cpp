// The journals' statements on a store of some thousands of documents: the
// rows and totals of the incoming journal are those of its one-statement form
// (period or no date) and the outgoing journals' those of their listing
// procedure, the engine reads every journal's documents through the
// date index's range, and Ctrl+End reads only the last rows.

#include "PrjForms/Demand/DocBrowserDemand.h"
#include "PrjForms/Doc/Browsers/PeriodStatement.h"
#include "PrjForms/Doc/Cashier/DocBrowserCashier.h"
#include "PrjForms/Doc/Income/DocBrowserIncome.h"
#include "PrjForms/Doc/Inventory/DocBrowserInventory.h"
#include "PrjForms/Doc/Issue/DocBrowserIssue.h"
#include "PrjForms/Doc/Money/PayBrowser.h"
#include "PrjForms/Doc/Order/DocBrowserOrder.h"
#include "PrjForms/Doc/Produced/DocBrowserProduced.h"
#include "PrjForms/Doc/Usluga/DocBrowserUsluga.h"
#include "core/Clock.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/QueryTableModel.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/SupplierStoreTest.h"
#include "widgets/DBGrid.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Filter = TfrmDocBrowserIncome::PaymentFilter;

QDateTime day(int y, int m, int d, bool end = false)
{
    return QDateTime(QDate(y, m, d), end ? QTime(23, 59, 59, 999) : QTime(0, 0));
}

// Periods and filters a journal's list is compared in: short and long
// periods, one partner, paid and unpaid documents of another, and a period
// with no dated document.
struct ListCase {
    QDateTime start, end;
    int partner;
    Filter filter;
};

std::vector<ListCase> ListCases(int partner, int otherPartner)
{
    const int all = TfrmDocBrowserOper::AllPartners;
    return {
        {day(2024, 2, 1), day(2024, 3, 25, true), all, Filter::All},
        {day(2023, 3, 1), day(2024, 3, 25, true), all, Filter::All},
        {day(2020, 1, 1), day(2024, 3, 25, true), all, Filter::All},
        {day(2022, 6, 1), day(2022, 6, 30, true), partner, Filter::All},
        {day(2023, 1, 1), day(2023, 12, 31, true), all, Filter::Paid},
        {day(2023, 1, 1), day(2023, 12, 31, true), otherPartner, Filter::Unpaid},
        {day(2030, 1, 1), day(2030, 1, 31, true), all, Filter::All},
    };
}

class JournalStatementTest : public SupplierStoreTest {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        // 3,000 incoming and 3,000 outgoing documents over about four years,
        // dated as the program dates them (days, no time), three or four a
        // day and not in the order of their keys; every 13th incoming one of
        // the services price list, every 50th without a date; the paid sums
        // zero, NULL, whole or part.
        store.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,2,'Покупатель')"),
                    QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 6000) DO BEGIN "
                                   "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,SUM1,ETC) VALUES ("
                                   "1000 + :I, 1 + MOD(:I, 2), :I, "
                                   "IIF(MOD(:I, 100) = 0, NULL, CAST('15.03.2024' AS DATE) - MOD(:I * 37, 1600) / 2), "
                                   "IIF(MOD(:I, 2) = 1, 201, IIF(MOD(:I, 26) = 0, -3, 101 + MOD(:I / 2, 2))), "
                                   "MOD(:I, 97) * 1.5 + 0.01, MOD(:I, 89) * 2.25 + 0.02, "
                                   "DECODE(MOD(:I, 4), 0, 0, 1, NULL, 2, MOD(:I, 97) * 1.5 + 0.01, 1), "
                                   "'COMMENT=' || :I || ASCII_CHAR(1)); "
                                   "I = I + 1; END END"),
                    QStringLiteral("SET STATISTICS INDEX OPER_TYPIDX"), QStringLiteral("SET STATISTICS INDEX OPER_DAT1_DESC")});
        SupplierStoreTest::SetUp();
    }

    std::unique_ptr<TfrmDocBrowserIncome> openIncome(const QDateTime& start, const QDateTime& end)
    {
        auto page = std::make_unique<TfrmDocBrowserIncome>(*dm);
        page->setPeriod(start, end);
        page->resize(1000, 600);
        page->show();
        page->Attach(nullptr);
        page->WaitForTotals();
        return page;
    }

    // Keys of the rows in the order listed (every row read).
    static QList<int> keys(Query& q)
    {
        q.fetchAll();
        QList<int> result;
        const int key = q.field(QStringLiteral("PRKEY")).index();
        for (int row = 0; row < q.rowCount(); ++row)
            result << q.rowValue(row, key).toInt();
        return result;
    }

    // The journal's rows in the same order, and its totals, are those of the
    // statement given with the journal's parameters; that statement's keys.
    QList<int> expectListedAsBy(TfrmDocBrowserOper& page, const QStringList& sql)
    {
        Query& q = *page.qryBrowse;
        Query before(dm->dbMain);
        before.sql = sql;
        for (const QString& name : before.paramNames())
            before.setParam(name, q.param(name));
        before.open();
        const QList<int> expected = keys(before);
        EXPECT_EQ(keys(q), expected);
        EXPECT_EQ(page.TotalSPROD, walk(before, QStringLiteral("SPROD")));
        EXPECT_EQ(page.TotalSUCH, walk(before, QStringLiteral("SUCH")));
        EXPECT_EQ(page.TotalSUM1, walk(before, QStringLiteral("SUM1")));
        before.close();
        return expected;
    }

    // Shows the period and filters and waits for the totals.
    static bool show(TfrmDocBrowserPaid& page, const QDateTime& start, const QDateTime& end, int partner, Filter filter)
    {
        page.setPeriod(start, end);
        page.PartnerFilter = partner;
        page.setPaymentFilter(filter);
        page.Refresh(0);
        return page.WaitForTotals();
    }

    static Money walk(Query& q, const QString& column)
    {
        q.fetchAll();
        Money sum;
        const int index = q.field(column).index();
        for (int row = 0; row < q.rowCount(); ++row)
            sum += Money::fromDouble(q.rowValue(row, index).toDouble());
        return sum;
    }
};

// The incoming journal's statement as one condition on the period or no date.
QStringList oneStatementIncome(int partner, Filter filter)
{
    QStringList sql{QStringLiteral("SELECT O.PRKEY,O.LPART,O.NUM,O.DAT1,O.DAT3,O.SUCH,O.SPROD,O.SUM1,O.INT1,O.ETC"),
                    QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM"),
                    QStringLiteral("FROM OPER O"),
                    QStringLiteral("WHERE O.TYP=:ITYP"),
                    QStringLiteral("and(O.DAT1 BETWEEN :SDAT and :EDAT or O.DAT1 is NULL)"),
                    QStringLiteral("and O.LPART<>:IDLPARTUSLUGA")};
    if (partner != TfrmDocBrowserOper::AllPartners)
        sql << QStringLiteral("and O.LPART=:LPART");
    if (filter == Filter::Paid)
        sql << QStringLiteral("and O.SUM1>0");
    if (filter == Filter::Unpaid)
        sql << QStringLiteral("and (O.SUCH>O.SUM1 or O.SUM1 is NULL)");
    sql << QStringLiteral("ORDER BY DAT1 DESC");
    return sql;
}

TEST_F(JournalStatementTest, TheIncomingJournalListsAndTotalsWhatTheOneStatementFormDid)
{
    // The last period holds only the undated documents.
    const auto cases = ListCases(102, 101);
    auto page = openIncome(cases[0].start, cases[0].end);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.partner) + " "
                     + std::to_string(int(c.filter)));
        ASSERT_TRUE(show(*page, c.start, c.end, c.partner, c.filter));
        expectListedAsBy(*page, oneStatementIncome(c.partner, c.filter));
    }
}

// The outgoing journal's statement as it was: the period's outgoing
// documents and every prepayment through the listing procedure, sorted.
QStringList procedureIssue(const QString& partnerCondition, int partner, Filter filter)
{
    QStringList sql{QStringLiteral("SELECT S.OOPRKEY PRKEY, S.OOSUCH SUCH, S.OOSPROD SPROD, S.OOSUM1 SUM1"),
                    QStringLiteral("FROM FRMISSUEBROWSER_SEL(:ITYP,:SDAT,:EDAT,:IPREPAYTYP) S"),
                    QStringLiteral("WHERE 1=1 ") + partnerCondition};
    if (partner != TfrmDocBrowserOper::AllPartners)
        sql << QStringLiteral("and S.OOLPART=:LPART");
    if (filter == Filter::Paid)
        sql << QStringLiteral("and S.OOSUM1>0");
    if (filter == Filter::Unpaid)
        sql << QStringLiteral("and (S.OOSPROD>S.OOSUM1 or S.OOSUM1 is NULL)");
    sql << QStringLiteral("ORDER BY S.OODAT1 DESC, S.OOPRKEY DESC");
    return sql;
}

TEST_F(JournalStatementTest, TheOutgoingJournalsListAndTotalWhatTheListingProcedureDid)
{
    // Prepayments of buyers dated before, in and after the periods or not at
    // all, cash receipts, several documents of one day in no key order, and
    // documents of a partner the catalog does not hold.
    store.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (202,2,'Второй покупатель')"),
                QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 900) DO BEGIN "
                               "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,SUM1) VALUES ("
                               "9000 + :I, IIF(MOD(:I, 3) = 0, -10, 2), :I, "
                               "IIF(MOD(:I, 41) = 0, NULL, CAST('15.03.2025' AS DATE) - MOD(:I * 53, 2400) / 2), "
                               "DECODE(MOD(:I, 5), 0, -2, 1, 202, 2, 999, -2), "
                               "MOD(:I, 31) * 1.5 + 0.01, MOD(:I, 29) * 2.25 + 0.02, "
                               "DECODE(MOD(:I, 4), 0, 0, 1, NULL, 2, MOD(:I, 29) * 2.25 + 0.02, 1)); "
                               "I = I + 1; END END"),
                QStringLiteral("SET STATISTICS INDEX OPER_DAT1_PRKEY_DESC")});
    // The last period holds only prepayments.
    const auto cases = ListCases(202, 201);
    std::unique_ptr<TfrmDocBrowserIssue> journals[]
        = {std::make_unique<TfrmDocBrowserIssue>(*dm), std::make_unique<TfrmDocBrowserCashier>(*dm)};
    for (auto& page : journals) {
        const bool receipts = dynamic_cast<TfrmDocBrowserCashier*>(page.get()) != nullptr;
        page->setPeriod(cases[0].start, cases[0].end);
        page->resize(1000, 600);
        page->show();
        page->Attach(nullptr);
        ASSERT_TRUE(page->WaitForTotals());
        for (const auto& c : cases) {
            if (receipts && c.partner != TfrmDocBrowserOper::AllPartners)
                continue; // the receipts journal has no partner filter
            SCOPED_TRACE((receipts ? "receipts " : "outgoing ") + c.start.toString(Qt::ISODate).toStdString() + " "
                         + std::to_string(c.partner) + " " + std::to_string(int(c.filter)));
            ASSERT_TRUE(show(*page, c.start, c.end, c.partner, c.filter));
            Query& q = *page->qryBrowse;
            const QList<int> expected = expectListedAsBy(*page,
                                                         procedureIssue(receipts ? QStringLiteral("and S.OOLPART=:EXCLUDELPART")
                                                                                 : QStringLiteral("and S.OOLPART<>:EXCLUDELPART"),
                                                                        c.partner, c.filter));
            EXPECT_GT(expected.size(), 0);

            // Read from its end, the same rows in the opposite order.
            Query reversed(dm->dbMain);
            reversed.sql = q.reverseSql;
            for (const QString& name : reversed.paramNames())
                reversed.setParam(name, q.param(name));
            reversed.open();
            QList<int> backwards = keys(reversed);
            std::reverse(backwards.begin(), backwards.end());
            EXPECT_EQ(backwards, expected);
            reversed.close();
        }
    }
}

// What the engine does with a statement: OPER is never read whole, nor
// along a whole index; statements over the period bound the date.
void expectBoundedPlan(fb::Transaction& tr, const QString& journal, const QString& what, const QStringList& sql, bool dated)
{
    if (sql.isEmpty())
        return;
    fb::Statement st(tr);
    st.prepare(sql.join(QLatin1Char('\n')));
    const QString plan = st.plan(true);
    const std::string context = (journal + QStringLiteral(", ") + what + QStringLiteral(":\n") + sql.join(QLatin1Char('\n'))
                                 + QStringLiteral("\n") + plan)
                                    .toStdString();
    static const QRegularExpression wholeTable(QStringLiteral("Table \"OPER\" as \"[^\"]*\" Full Scan"));
    static const QRegularExpression wholeIndex(QStringLiteral("Index \"OPER_[A-Z0-9_]*\" Full Scan"));
    static const QRegularExpression typeOnly(QStringLiteral("Index \"OPER_TYPIDX\" Range Scan \\(partial match: 1/2\\)"));
    static const QRegularExpression dateRange(QStringLiteral(
        "Index \"OPER_DAT1_(PRKEY_)?DESC\" Range Scan \\((lower|upper) bound|Index \"OPER_TYPIDX\" Range Scan \\(lower bound: 2/2"
        "|Index \"OPER_(TYP|LPART)_DAT1_PRKEY_DESC\" Range Scan \\(lower bound: 2/3, upper bound: 2/3"));
    EXPECT_FALSE(plan.contains(wholeTable)) << context;
    EXPECT_FALSE(plan.contains(wholeIndex)) << context;
    if (dated) {
        EXPECT_TRUE(plan.contains(dateRange)) << context;
        // The type alone would read every document of the kind.
        if (!plan.contains(QStringLiteral("OPER_DAT1_"))) {
            EXPECT_FALSE(plan.contains(typeOnly)) << context;
        }
    }
}

TEST_F(JournalStatementTest, EveryJournalReadsItsDocumentsThroughTheDateRange)
{
    const struct {
        const char* name;
        std::function<TfrmDocBrowserOper*(TdtmdlDataStoreProto&)> make;
        bool dated; // reads OPER itself over the period
    } journals[] = {
        {"income", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserIncome(dm); }, true},
        {"issue", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserIssue(dm); }, true},
        {"cashier", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserCashier(dm); }, true},
        {"order", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserOrder(dm); }, true},
        {"inventory", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserInventory(dm); }, true},
        {"produced", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserProduced(dm); }, true},
        {"usluga", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserUsluga(dm); }, true},
        {"demand", [](TdtmdlDataStoreProto& dm) { return new TfrmDocBrowserDemand(dm); }, true},
        {"payments", [](TdtmdlDataStoreProto& dm) { return new TfrmPayIssueBrowser(dm); }, true},
    };
    fb::Transaction tr(dm->dbMain);
    for (const auto& j : journals) {
        std::unique_ptr<TfrmDocBrowserOper> page(j.make(*dm));
        page->setPeriod(day(2023, 3, 1), day(2024, 3, 25, true));
        page->Attach(nullptr);
        page->WaitForTotals();
        ASSERT_TRUE(page->qryBrowse->isOpen()) << j.name;
        const QString name = QString::fromLatin1(j.name);
        expectBoundedPlan(tr, name, QStringLiteral("list"), page->qryBrowse->sql, j.dated);
        EXPECT_FALSE(page->qryBrowse->reverseSql.isEmpty()) << j.name;
        expectBoundedPlan(tr, name, QStringLiteral("list from the end"), page->qryBrowse->reverseSql, j.dated);
        const QStringList columns = page->TotalledColumns();
        if (!columns.isEmpty()) {
            const QStringList totals = page->TotalsStatements(columns).constFirst();
            expectBoundedPlan(tr, name, QStringLiteral("totals"), totals, j.dated);
            // Each part over the period names its plan: the engine's figures
            // of the indexes, made when the store's tables were empty, would
            // have it read every document of the period along the date index.
            static const QRegularExpression plan(QStringLiteral("\\bPLAN\\b"));
            for (const QString& part : totals.join(QLatin1Char(' ')).split(QStringLiteral("UNION ALL"))) {
                if (part.contains(QStringLiteral(" BETWEEN "))) {
                    EXPECT_TRUE(part.contains(plan)) << j.name << "\n" << part.toStdString();
                }
            }
        }
    }
    tr.commit();
}

TEST_F(JournalStatementTest, CtrlEndReadsTheLastRowsAndScrollingUpReadsTheRowsBefore)
{
    auto page = openIncome(day(2020, 1, 1), day(2024, 3, 25, true));
    Query& q = *page->qryBrowse;
    TDBGrid* grid = page->dbgrdBrowse;

    // The whole list as read from its start, in another query.
    Query whole(dm->dbMain);
    whole.sql = q.sql;
    for (const QString& name : q.paramNames())
        whole.setParam(name, q.param(name));
    whole.open();
    const QList<int> all = keys(whole);
    whole.close();
    ASSERT_GT(all.size(), 3 * QueryTableModel::FetchBatch);

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(q.openedAtEnd());
    // The last rows, with the rest of the first date's documents.
    EXPECT_GE(q.rowCount(), QueryTableModel::FetchBatch);
    EXPECT_LT(q.rowCount(), QueryTableModel::FetchBatch + 10) << "only the last rows are read";
    EXPECT_EQ(q.recNo(), q.rowCount() - 1);
    EXPECT_EQ(grid->currentIndex().row(), q.recNo());
    EXPECT_EQ(page->currentKey(), all.last());
    const auto shown = [&] {
        QList<int> rows;
        const int key = q.field(QStringLiteral("PRKEY")).index();
        for (int row = 0; row < q.rowCount(); ++row)
            rows << q.rowValue(row, key).toInt();
        return rows;
    };
    EXPECT_EQ(shown(), all.mid(all.size() - q.rowCount()));

    // Up past the first row read: the rows before come, in the list's order.
    const int pageUps = 2 * QueryTableModel::FetchBatch / 10;
    for (int i = 0; i < pageUps; ++i)
        QTest::keyClick(grid, Qt::Key_PageUp);
    EXPECT_GT(q.rowCount(), QueryTableModel::FetchBatch);
    EXPECT_LT(q.rowCount(), all.size());
    EXPECT_EQ(shown(), all.mid(all.size() - q.rowCount()));
    EXPECT_EQ(page->currentKey(), all.value(all.size() - q.rowCount() + q.recNo()));
    EXPECT_EQ(grid->currentIndex().row(), q.recNo());

    // A refresh of the same list stays at the end, on the same document.
    const int key = page->currentKey();
    page->RefreshJournal(0);
    EXPECT_TRUE(q.openedAtEnd());
    EXPECT_EQ(page->currentKey(), key);

    // Ctrl+Home: the list from its start.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(q.openedAtEnd());
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(page->currentKey(), all.first());
    EXPECT_LT(q.rowCount(), all.size());

    // At the end again, another period reads the new list from its start.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(q.openedAtEnd());
    page->setPeriod(day(2023, 1, 1), day(2024, 3, 25, true));
    page->Refresh(0);
    EXPECT_FALSE(q.openedAtEnd());
    EXPECT_EQ(q.recNo(), 0);
}

TEST(JournalStatementText, TheReversedOrderTurnsEveryKey)
{
    const struct {
        QString order, reversed;
    } cases[] = {
        {"ORDER BY DAT1 DESC", "ORDER BY DAT1"},
        {"ORDER BY S.OODAT1 DESC, S.OOPRKEY DESC", "ORDER BY S.OODAT1, S.OOPRKEY"},
        {"order by O.DAT1, O.PRKEY asc", "ORDER BY O.DAT1 DESC, O.PRKEY DESC"},
        {"ORDER BY DAT1 DESC NULLS FIRST", ""},
        {"ORDER BY COALESCE(DAT1, DAT2)", ""},
        {"WHERE O.TYP=1", ""},
    };
    for (const auto& c : cases) {
        const QStringList reversed = ReversedOrderStatement({QStringLiteral("SELECT * FROM OPER O"), c.order});
        EXPECT_EQ(reversed.isEmpty() ? QString() : reversed.last(), c.reversed) << c.order.toStdString();
    }
}

} // namespace
