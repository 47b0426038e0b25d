// The ordering computations and writes of trade/Demand on a real store.
#include "DemandTest.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Demand.h"
#include "trade/TradeError.h"
#include "Vocs/VocsTvrCalc.h"

#include <QAction>
#include <QPushButton>

#include <chrono>
#include <thread>

using trade::DemandFilter;

namespace {

// Formats an optional money value as plain text, with "-" for no value, so that missing averages,
// prices and orders can be compared as strings in the expectations below.
QString Plain(std::optional<Money> value)
{
    return value ? value->toPlainText() : QStringLiteral("-");
}

} // namespace

// Adds nothing to DemandTest; it only groups these cases under their own name.
class DemandTradeTest : public DemandTest { };

TEST_F(DemandTradeTest, PeriodAndAveragesByPortion)
{
    // Each case pairs a DefaultDemandPeriod option with its expected start, portion length and day
    // count, and with the average sold per portion of the first row. For option 0, 42 sold over 21
    // days in portions of 7 gives 42 / 21 × 7 = 14. For option 1, 72 sold over 90 days in portions
    // of 30 gives 72 / 90 × 30 = 24.
    struct Case {
        int option;
        QString start;
        int portion;
        int days;
        QString average; // of "Гвозди"
    } cases[] = {
        {0, QStringLiteral("2026-02-22"), 7, 21, QStringLiteral("14")}, // 42 sold in 21 days
        {1, QStringLiteral("2025-12-15"), 30, 90, QStringLiteral("24")}, // 72 sold in 90 days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Both options end at the same midnight of the fixed today, so only the start and the
        // portion differ between the cases.
        const trade::DemandPeriod period = trade::DefaultDemandPeriod(c.option, Clock::today());
        EXPECT_EQ(period.start, QDateTime(QDate::fromString(c.start, Qt::ISODate), QTime(0, 0)));
        EXPECT_EQ(period.end, QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
        EXPECT_EQ(period.portion, c.portion);
        EXPECT_EQ(period.days(), c.days);
        const QList<trade::DemandRow> rows = trade::ReadDemandRows(*dm, DemandFilter::All, 0, period, true);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first().name, QStringLiteral("Гвозди"));
        // The average comes from the row's sold quantity, the portion and the whole days of the
        // period, and AverageSales returns no value when the period has no whole day.
        EXPECT_EQ(Plain(trade::AverageSales(rows.first().sold, period.portion, period.days())), c.average);
    }
    // Less than a whole day has no average.
    EXPECT_FALSE(trade::AverageSales(Money::fromInt(5), 7, 0));
}

TEST_F(DemandTradeTest, RowsOfEachFilterWithoutHiddenGoods)
{
    const trade::DemandPeriod period = trade::DefaultDemandPeriod(0, Clock::today());
    // Each filter is read over the option-0 period. The key is 0 where the filter takes none, a
    // supplier key for Supplier and a group key for Group. The expected lists hold only the goods
    // that must show.
    struct Case {
        DemandFilter filter;
        int key;
        QStringList names;
    } cases[] = {
        {DemandFilter::Sold, 0, {QStringLiteral("Гвозди")}},
        {DemandFilter::Supplier, 101, {}}, // received on 01.02, before the period
        {DemandFilter::Group, 5, {QStringLiteral("Гвозди"), QStringLiteral("Шурупы")}},
        {DemandFilter::All, 0, {QStringLiteral("Гвозди"), QStringLiteral("Краска"), QStringLiteral("Шурупы")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.filter));
        QStringList names;
        for (const trade::DemandRow& row : trade::ReadDemandRows(*dm, c.filter, c.key, period, true))
            names << row.name;
        EXPECT_EQ(names, c.names);
    }
    // Moving the start back so that supplier 101's receipt falls inside the period makes all three
    // goods appear, so the Supplier filter goes by receipts within the period.
    trade::DemandPeriod february = period;
    february.start = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    QStringList fromSupplier;
    for (const trade::DemandRow& row : trade::ReadDemandRows(*dm, DemandFilter::Supplier, 101, february, true))
        fromSupplier << row.name;
    EXPECT_EQ(fromSupplier, (QStringList{QStringLiteral("Гвозди"), QStringLiteral("Краска"), QStringLiteral("Шурупы")}));
}

TEST_F(DemandTradeTest, StockPricesAndRequestsThroughRecipes)
{
    const trade::DemandPeriod period = trade::DefaultDemandPeriod(0, Clock::today());
    // Rows come in the same order as in the All case above, so index 0 is "Гвозди", with goods key
    // 1.
    const QList<trade::DemandRow> rows = trade::ReadDemandRows(*dm, DemandFilter::All, 0, period, true);
    ASSERT_EQ(rows.size(), 3);
    const trade::DemandRow& nails = rows[0];
    EXPECT_EQ(nails.goods, 1);
    // Stock is read as it stands, and both prices are optional values printed plainly (12.5, not
    // 12.50).
    EXPECT_EQ(nails.stock, Money::fromInt(28));
    EXPECT_EQ(Plain(nails.purchasePrice), QStringLiteral("12.5"));
    EXPECT_EQ(Plain(nails.salePrice), QStringLiteral("15"));
    // 3 cupboards of 2 nails each and 1 nail asked by name; the postponed request is not counted.
    EXPECT_EQ(nails.requested, Money::fromInt(7));
    // The second row has no requests, so its requested quantity is zero rather than absent.
    EXPECT_TRUE(rows[1].requested.isZero());
}

TEST_F(DemandTradeTest, AutomaticOrderByLimits)
{
    // Each case gives a goods setting list, a stock and the expected automatic order, which is the
    // limit less the stock when the limit is above it: 20 − 5 = 15 and 2.5 − 1 = 1.5. A limit at
    // or below the stock (5 against 8), a zero or unparsable limit, or an empty list orders
    // nothing ("-").
    struct Case {
        QString settings;
        int stock;
        QString order;
    } cases[] = {
        {QStringLiteral("DEMAND_LIMIT=20\x01"), 5, QStringLiteral("15")},
        {QStringLiteral("DEMAND_LIMIT=5\x01"), 8, QStringLiteral("-")},
        {QStringLiteral("DEMAND_LIMIT=0\x01"), 0, QStringLiteral("-")},
        {QStringLiteral("DEMAND_LIMIT=abc\x01"), 0, QStringLiteral("-")},
        {QStringLiteral("DEMAND_LIMIT=2.5\x01"), 1, QStringLiteral("1.5")},
        {QString(), 0, QStringLiteral("-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        EXPECT_EQ(Plain(trade::AutoOrderQuantity(trade::DemandLimitOf(c.settings), Money::fromInt(c.stock))), c.order);
    }
}

TEST_F(DemandTradeTest, OrderTotalsText)
{
    // Each line holds the goods key, the name, the ordered quantity, the purchase price and the
    // sale price. A default Money quantity adds nothing. The purchase total is 3 × 12.50 + 2 × 4 =
    // 45.50 and the sale total is 3 × 15 + 2 × 5 = 55.00.
    const QList<trade::OrderLine> lines = {
        {1, QStringLiteral("Гвозди"), Money::fromInt(3), Money::parse(QStringLiteral("12.50")), Money::fromInt(15)},
        {2, QStringLiteral("Шурупы"), Money::fromInt(2), Money::fromInt(4), Money::fromInt(5)},
        {3, QStringLiteral("Краска"), Money(), Money::fromInt(30), Money::fromInt(40)},
    };
    const trade::OrderTotals totals = trade::ComputeOrderTotals(lines);
    // With true the text shows both totals. With false it ends after the purchase total. Totals
    // print with a comma and two decimals.
    EXPECT_EQ(trade::OrderTotalsText(totals, true),
              QStringLiteral("Общая сумма заказа:      По закуп. цене:45,50      По прод. цене:55,00"));
    EXPECT_EQ(trade::OrderTotalsText(totals, false), QStringLiteral("Общая сумма заказа:      По закуп. цене:45,50"));
}

TEST_F(DemandTradeTest, NothingOrderedIsRefused)
{
    try {
        // A single line with no quantity makes the whole order empty, so RequireOrderedGoods must
        // throw. Reaching the next line means it did not.
        trade::RequireOrderedGoods({{1, QStringLiteral("Гвозди"), Money(), Money(), Money()}});
        ADD_FAILURE() << "no refusal";
    } catch (const trade::TradeError& e) {
        EXPECT_EQ(e.reason(), trade::TradeError::Reason::NothingOrdered);
        EXPECT_EQ(e.message(), QStringLiteral("Заказа не было!"));
        EXPECT_EQ(e.caption(), QStringLiteral("Печать заказа"));
    }
}

TEST_F(DemandTradeTest, SentOrderNumbering)
{
    // Each call opens a private query on the module, asks NextOrderNumber with 0 and frees the
    // query before returning the number.
    auto next = [this] {
        TPrivateQuery q(*dm);
        const QString number = trade::NextOrderNumber(*q, 0);
        q.free();
        return number;
    };
    // With no type-13 documents in the store, numbering starts at 1.
    EXPECT_EQ(next(), QStringLiteral("1"));
    // One order numbered 12 and one with an empty number give 12 + 1 = 13; the empty number adds
    // nothing.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,13,'12','2026-03-01',-4)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (601,13,'','2026-03-02',-4)")});
    EXPECT_EQ(next(), QStringLiteral("13"));
    // A number that is not a whole number is passed over, not started again at 1.
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (602,13,'A7','2026-03-03',-4)"));
    EXPECT_EQ(next(), QStringLiteral("13"));
    // Removed so that the save below numbers from the remaining orders alone.
    store.exec(QStringLiteral("DELETE FROM OPER WHERE PRKEY=602"));

    // Saved for key 102. The line with a default quantity is left out, and each other line becomes
    // a DETAIL row of the new document.
    const std::optional<int> key
        = trade::SaveSentOrder(*dm, 102,
                               {{1, QStringLiteral("Гвозди"), Money::fromInt(3), Money(), Money()},
                                {2, QStringLiteral("Шурупы"), Money(), Money(), Money()},
                                {3, QStringLiteral("Краска"), Money::parse(QStringLiteral("1.5")), Money(), Money()}});
    ASSERT_TRUE(key);
    // The new document gets type 13, the next number 13, today's midnight as its date and the
    // passed key in LPART.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,NUM,DAT1,LPART FROM OPER WHERE PRKEY=%1").arg(*key)),
              (QList<QStringList>{{"13", "13", "2026-03-15T00:00:00", "102"}}));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR,KOL FROM DETAIL WHERE LKOP=%1 ORDER BY TVR").arg(*key)),
              (QList<QStringList>{{"1", "3"}, {"3", "1.5"}}));
    // The stock stays as it was.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT KOL FROM KARTS WHERE TVR=1")), QStringLiteral("28"));

    // Nothing ordered: no document at all.
    const QString count = store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13"));
    // With only an empty line, SaveSentOrder returns no key, and the count of type-13 documents
    // stays as it was.
    EXPECT_FALSE(trade::SaveSentOrder(*dm, -4, {{1, QStringLiteral("Гвозди"), Money(), Money(), Money()}}));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13")), count);
}

// A limit written while another workstation holds the goods row with its own
// change of the value list: the write waits, reads the list again and keeps
// the other entry.
TEST_F(DemandTradeTest, LimitMergesWithConcurrentEntries)
{
    // Writes the order entry first, so the merge below has an entry of its own side to keep.
    trade::WriteGoodsSettings(*dm, {1}, trade::DemandOrderEntry, QStringLiteral("4"));
    std::unique_ptr<TdtmdlDataStoreProto> other = openModule();
    // A second module on the same store opens its own transaction, locks goods 1's row and
    // rewrites ETC without committing, which holds the row against the write below.
    fb::Transaction tr(other->dbMain);
    {
        fb::Statement lock(tr);
        lock.prepare(QStringLiteral("SELECT ETC FROM TVR WHERE PRKEY=1 WITH LOCK"));
        lock.execute();
        ASSERT_TRUE(lock.fetch());
        // The cursor is closed before the update in the same transaction runs.
        lock.closeCursor();
        fb::Statement update(tr);
        update.prepare(QStringLiteral("UPDATE TVR SET ETC=:ETC WHERE PRKEY=1"));
        update.setParam(QStringLiteral("ETC"),
                        QStringLiteral("DEMAND_DEMAND=4\x01"
                                       "CalcDate=14.03.2026\x01"));
        update.execute();
    }
    // Commits after 400 ms on another thread while the main thread is blocked in the write below.
    // tr is captured by reference, so it must outlive the join.
    std::thread holder([&tr] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tr.commit();
    });
    // Meets the held row, so it must wait for the commit and merge into the list as committed, not
    // as read before. Without that, the other side's CalcDate would be lost.
    trade::WriteGoodsSettings(*dm, {1}, trade::DemandLimitEntry, QStringLiteral("20"));
    // Joined before reading the list, so the commit has finished.
    holder.join();
    const QString list = goodsSettings(1);
    EXPECT_EQ(ReadListValue(list, QStringLiteral("CalcDate")), QStringLiteral("14.03.2026"));
    EXPECT_EQ(ReadListValue(list, trade::DemandLimitEntry), QStringLiteral("20"));
    EXPECT_EQ(ReadListValue(list, trade::DemandOrderEntry), QStringLiteral("4"));

    // A window that read the list before: its write of another entry keeps the limit.
    trade::WriteGoodsSettings(*dm, {1, 2}, QStringLiteral("CalcDate"), QStringLiteral("15.03.2026"));
    // Writing CalcDate over goods 1 and 2 keeps goods 1's limit and gives goods 2 the entry as
    // well.
    EXPECT_EQ(ReadListValue(goodsSettings(1), trade::DemandLimitEntry), QStringLiteral("20"));
    EXPECT_EQ(ReadListValue(goodsSettings(2), QStringLiteral("CalcDate")), QStringLiteral("15.03.2026"));
}

// The costing catalog saving an article keeps the limit the ordering pane
// wrote while the article was open, and the pane keeps the costing date.
TEST_F(DemandTradeTest, CostingCatalogAndPaneKeepEachOthersEntries)
{
    // The costing catalog page is given a size before being driven, so its widgets are laid out.
    auto page = std::make_unique<TfrmVocsTvrCalc>(*dm);
    page->resize(1366, 768);
    page->showStep();
    // The article is found by name, opened, put into edit and recalculated. The recalculation is
    // what sets the CalcDate checked below.
    ASSERT_TRUE(page->qrySelect->locate(QStringLiteral("LNAM"), QStringLiteral("Шкаф")));
    page->actOpen->trigger();
    page->actEdit->trigger();
    page->actRecalc->trigger();
    // While the article is open for editing, the pane writes limit 3 to the same goods (key 5).
    // The OK click then saves the article and must show no message and keep that limit.
    trade::WriteGoodsSettings(*dm, {5}, trade::DemandLimitEntry, QStringLiteral("3"));
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList());
    QString list = goodsSettings(5);
    EXPECT_EQ(ReadListValue(list, QStringLiteral("CalcDate")), QStringLiteral("15.03.2026"));
    EXPECT_EQ(ReadListValue(list, trade::DemandLimitEntry), QStringLiteral("3"));

    // The reverse order: the pane writes after the catalog has saved, and the catalog's CalcDate
    // stays.
    trade::WriteGoodsSettings(*dm, {5}, trade::DemandOrderEntry, QStringLiteral("1"));
    list = goodsSettings(5);
    EXPECT_EQ(ReadListValue(list, QStringLiteral("CalcDate")), QStringLiteral("15.03.2026"));
    EXPECT_EQ(ReadListValue(list, trade::DemandLimitEntry), QStringLiteral("3"));
    // The page is destroyed before the fixture tears the store down.
    page.reset();
}
