/*
 * Checks that a journal's totals of SPROD, SUCH and SUM1 equal the sums of its fetched rows,
 * whatever form the journal's statement takes. StatementJournal runs the statement each case
 * gives. rowWalk sums one column over every fetched row. The first test also checks which
 * statements get a direct totals statement. The second pins down that statement's exact text.
 */
#include "JournalTestSupport.h"

#include "PrjForms/Doc/Browsers/TotalsStatement.h"

namespace {

// A journal whose statement the test gives.
class StatementJournal : public TfrmDocBrowserOper {
public:
    StatementJournal(TdtmdlDataStoreProto& dm, QWidget* owner, QStringList sql)
        : TfrmDocBrowserOper(dm, owner), m_sql(std::move(sql))
    {
    }
    QString className() const override { return QStringLiteral("TfrmDocBrowserStatement"); }
    // Binds ITYP to 1 so that the O.TYP=:ITYP condition in every case's statement has a value.
    void BuildQuery() override
    {
        qryBrowse->sql = m_sql;
        qryBrowse->setParam(QStringLiteral("ITYP"), 1);
    }

private:
    QStringList m_sql;
};

// Fetches all rows first so that rowCount covers the whole result. NULL cells are skipped, so
// 1.37, NULL and 2.74 sum to 4.11.
Money rowWalk(Query& q, const QString& column)
{
    q.fetchAll();
    Money sum;
    const int index = q.field(column).index();
    for (int row = 0; row < q.rowCount(); ++row)
        if (const QVariant v = q.rowValue(row, index); !v.isNull())
            sum += Money::fromDouble(v.toDouble());
    return sum;
}

} // namespace

using Totals = JournalTest;

TEST_F(Totals, EveryFormOfJournalStatementSumsAsTheRowsDo)
{
    addPartner(101, "Альфа");
    addPartner(102, "Бета");
    // Forty documents spread over ten days and alternating between partners 101 and 102. Every
    // fifth document leaves one amount empty and every third leaves another empty, so the totals
    // must skip NULLs.
    for (int i = 1; i <= 40; ++i)
        addDoc(i, QDateTime(QDate(2026, 3, 1).addDays(i % 10), QTime(10, i)), 101 + i % 2,
               i % 5 == 0 ? QString() : QString::number(i * 1.37, 'f', 2), QString::number(i * 2.05, 'f', 2),
               i % 3 == 0 ? QString() : QStringLiteral("1.5"));
    struct Case {
        const char* what;
        QStringList sql;
        bool direct;
    };
    const QString half1
        = QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SPROD,O.SUCH,O.SUM1 FROM OPER O WHERE O.TYP=:ITYP and O.LPART=101");
    const QString half2
        = QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SPROD,O.SUCH,O.SUM1 FROM OPER O WHERE O.TYP=:ITYP and O.LPART=102");
    const Case cases[] = {
        {"aliases, sub-selects and literals",
         {"SELECT O.PRKEY, O.DAT1, O.SPROD+0 SPROD, O.SUCH AS SUCH, 'a, FROM (b' NOTE, O.SUM1 /* , FROM */",
          "  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM -- , FROM", "FROM OPER O", "WHERE O.TYP=:ITYP",
          "ORDER BY O.DAT1 DESC"},
         true},
        {"union", {half1, "UNION ALL", half2, "ORDER BY 2 DESC"}, false},
        {"union with a column twice",
         {QString(half1).replace("O.SUM1 FROM", "O.SUM1,O.SPROD FROM"), "UNION ALL",
          QString(half2).replace("O.SUM1 FROM", "O.SUM1,O.SPROD FROM")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the single-table statement gets a direct form. Both unions must fall back to
        // another way of totalling.
        EXPECT_EQ(DirectTotalsStatement(c.sql, {"SPROD"}).isEmpty(), !c.direct);
        // Frees the previous case's journal before the host takes a new one.
        delete host->current.data();
        auto* journal = new StatementJournal(*dm, host.get(), c.sql);
        journal->setPaneHost(host.get());
        host->current = journal;
        journal->Attach(nullptr);
        EXPECT_TRUE(journal->WaitForTotals());
        ASSERT_TRUE(journal->qryBrowse->isOpen());
        const Money sprod = journal->TotalSPROD, such = journal->TotalSUCH, sum1 = journal->TotalSUM1;
        // Working out the totals must leave the cursor on the first row.
        EXPECT_EQ(journal->qryBrowse->recNo(), 0);
        EXPECT_EQ(sprod, rowWalk(*journal->qryBrowse, "SPROD"));
        EXPECT_EQ(such, rowWalk(*journal->qryBrowse, "SUCH"));
        EXPECT_EQ(sum1, rowWalk(*journal->qryBrowse, "SUM1"));
        EXPECT_EQ(journal->qryBrowse->rowCount(), 40);
        // Guards against both sides being zero, which would match vacuously.
        EXPECT_FALSE(sprod.isZero());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Totals, TheDirectFormKeepsTheJournalsConditionsAndDropsItsOrder)
{
    const QStringList sql = {"SELECT S.OOPRKEY PRKEY, S.OOSPROD SPROD, S.OOSUM1 SUM1",
                             "FROM FRMISSUEBROWSER_SEL(:ITYP,:ISDAT,:IEDAT,:IPREPAYTYP) S", "WHERE S.OOPRKEY=S.OOPRKEY",
                             "and S.OOLPART=:LPART", "ORDER BY S.OODAT1 DESC, S.OOPRKEY DESC"};
    // Each requested column becomes SUM(ROUND(source expression,4)). The conditions stay as
    // written, and the ORDER BY line is replaced by an empty line.
    EXPECT_EQ(DirectTotalsStatement(sql, {"SPROD", "SUM1"}),
              (QStringList{"SELECT SUM(ROUND(S.OOSPROD,4)),SUM(ROUND(S.OOSUM1,4))",
                           "FROM FRMISSUEBROWSER_SEL(:ITYP,:ISDAT,:IEDAT,:IPREPAYTYP) S", "WHERE S.OOPRKEY=S.OOPRKEY",
                           "and S.OOLPART=:LPART", ""}));
    // SUCH is not in the select list, so there is nothing to total directly. DISTINCT likewise
    // yields no direct form.
    EXPECT_TRUE(DirectTotalsStatement(sql, {"SUCH"}).isEmpty());
    EXPECT_TRUE(DirectTotalsStatement({"SELECT DISTINCT O.SPROD FROM OPER O"}, {"SPROD"}).isEmpty());
}
