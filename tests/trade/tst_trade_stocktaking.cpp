// Stocktaking without windows: the lines taken from the stock cards, the
// totals of the differences and the completion that books them, all or
// nothing.
#include "support/StoreTest.h"

#include "db/fb/Transaction.h"
#include "db/fb/FbError.h"
#include "trade/Numbering.h"
#include "trade/Receipts.h"
#include "trade/Stocktaking.h"
#include "trade/TradeError.h"

#include <QDate>
#include <QDateTime>

namespace {

class StocktakingTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base class prepares the store and dm before the rows below are written into it.
        StoreTest::SetUp();
        // Milk 10 at 12.00, bread 20 at 4.00, salt (group 7) 3 at 2.50, tea
        // without a stock card, and a hidden goods item in stock.
        store.exec({QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (7,'Бакалея')"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (101,'Молоко','л',0,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (102,'Хлеб','',0,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (103,'Соль','кг',7,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (104,'Чай','',0,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (105,'?Старое','',0,0,0)"),
                    QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'Молокозавод')"),
                    QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"),
                    QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'1','2026-02-01',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,10,10,20,12)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,102,20,4,0,4)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (502,500,103,3,2.5,0,2.5)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (503,500,105,1,1,0,1)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,INT1) VALUES (900,15,'3','2026-03-10',0)")});
    }

    // The lines of a document as "TVR KOL KOL2 PROD" ("-" for NULL), by key.
    QStringList lines(int key) const
    {
        // One string per line in key order. NULL becomes "-" so a missing quantity or price
        // differs from 0.
        QStringList result;
        for (const QStringList& row : store.rows(QStringLiteral("SELECT TVR, KOL, KOL2, "
                                                                "PROD FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY")
                                                     .arg(key))) {
            QStringList cells;
            for (const QString& cell : row)
                cells << (cell.isNull() ? QStringLiteral("-") : cell);
            result << cells.join(' ');
        }
        return result;
    }

    void count(int goods, const QString& quantity) const
    {
        // Sets the counted quantity on the stocktaking's line for one goods item.
        store.exec(QStringLiteral("UPDATE DETAIL SET KOL=%1 WHERE LKOP=900 AND TVR=%2").arg(quantity).arg(goods));
    }

    trade::StocktakingCompletion complete()
    {
        // Completion runs and commits in one transaction, as the user's action would.
        fb::Transaction tr(dm->dbMain);
        const trade::StocktakingCompletion result = trade::CompleteStocktaking(tr, 900);
        tr.commit();
        return result;
    }

    // The stock card's quantity, or an empty string when the goods item has no card.
    QString stock(int goods) const { return store.scalar(QStringLiteral("SELECT KOL FROM KARTS WHERE TVR=%1").arg(goods)); }
};

// `group` empty means all groups. `countedFromBook` chooses whether the counted KOL starts at the
// book quantity or at 0.
struct FillCase {
    const char* name;
    std::optional<int> group;
    bool countedFromBook;
    QStringList lines;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

class StocktakingFillTest : public StocktakingTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(StocktakingFillTest, EveryVisibleGoodsItemTakesOneLineByName)
{
    const FillCase& c = GetParam();
    QList<int> told;
    // The callback receives the lines done and the total. Only the count done is kept.
    const int written = trade::FillStocktakingLines(*dm, 900, c.group, c.countedFromBook, [&](int done, int) { told << done; });
    EXPECT_EQ(written, c.lines.size());
    EXPECT_EQ(lines(900), c.lines);
    ASSERT_FALSE(told.isEmpty());
    // The last report equals the lines written, so progress reaches its end.
    EXPECT_EQ(told.last(), written);
}

// Lines come in name order: milk, salt, bread, tea. KOL2 is the book quantity and PROD the
// receipt's price, 12 for milk. Tea has no card, so KOL2 and PROD are NULL. The hidden item is
// left out although it is in stock.
INSTANTIATE_TEST_SUITE_P(
    Fill, StocktakingFillTest,
    ::testing::Values(
        FillCase{"AllGoodsCountedFromBook", std::nullopt, true, {"101 10 10 12", "103 3 3 2.5", "102 20 20 4", "104 0 - -"}},
        FillCase{"AllGoodsCountedFromZero", std::nullopt, false, {"101 0 10 12", "103 0 3 2.5", "102 0 20 4", "104 0 - -"}},
        FillCase{"OneGroup", 7, true, {"103 3 3 2.5"}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(StocktakingTest, AGroupWithoutGoodsWritesNothing)
{
    store.exec(QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (8,'Пустая')"));
    // Without a callback, a group with no goods writes no lines.
    EXPECT_EQ(trade::FillStocktakingLines(*dm, 900, 8, true), 0);
    EXPECT_EQ(lines(900), QStringList());
}

// SurplusOf gives the first amount minus the second when the first is larger, otherwise zero.
// ShortageOf gives the reverse, so equal amounts give zero for both.
TEST(StocktakingDifferences, SurplusAndShortageAreNeverBothAboveZero)
{
    const Money five = Money::fromDouble(5), three = Money::fromDouble(3);
    EXPECT_EQ(trade::SurplusOf(five, three), Money::fromDouble(2));
    EXPECT_EQ(trade::ShortageOf(five, three), Money());
    EXPECT_EQ(trade::SurplusOf(three, five), Money());
    EXPECT_EQ(trade::ShortageOf(three, five), Money::fromDouble(2));
    EXPECT_EQ(trade::SurplusOf(five, five), Money());
    EXPECT_EQ(trade::ShortageOf(five, five), Money());
}

TEST_F(StocktakingTest, TotalsValueEachDifferenceAtItsLinePrice)
{
    // Lines start at the book quantities, so only the counts changed below differ.
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    count(101, "12.5"); // 2.5 over at 12.00
    count(102, "17"); // 3 short at 4.00
    count(104, "2"); // over, at no price
    fb::Transaction tr(dm->dbMain);
    const trade::StocktakingTotals totals = trade::ReadStocktakingTotals(tr, 900);
    // Surplus: milk 2.5 × 12 = 30, plus tea's 2 at no price, which adds 0.
    EXPECT_EQ(totals.surplus, Money::fromDouble(30));
    // Shortage: bread 3 × 4 = 12.
    EXPECT_EQ(totals.shortage, Money::fromDouble(12));
}

TEST_F(StocktakingTest, CompletingWithoutDifferencesWritesNoDocumentsAndClosesTheStocktaking)
{
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    // The OPER row count before completing, to prove no document is added.
    const QString documents = store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER"));
    const trade::StocktakingCompletion result = complete();
    // A key of 0 means no document was written for that side.
    EXPECT_EQ(result.incomeKey, 0);
    EXPECT_EQ(result.issueKey, 0);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER")), documents);
    // Completion still marks the stocktaking done (INT1 1) and stores zero totals.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT INT1, SUCH, SPROD "
                                        "FROM OPER WHERE PRKEY=900")),
              (QList<QStringList>{{"1", "0", "0"}}));
}

TEST_F(StocktakingTest, CompletingBooksSurplusesAsIncomeAndShortagesAsWriteOff)
{
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    count(101, "12.5");
    count(102, "17");
    count(104, "2");
    const trade::StocktakingCompletion result = complete();
    ASSERT_NE(result.incomeKey, 0);
    ASSERT_NE(result.issueKey, 0);
    // The comment as stored, in the form "COMMENT=…" ending with the character U+0001.
    const QString comment = QStringLiteral("COMMENT=по документу \"Переучет\" №3 от 10.03.2026") + QChar(0x01);
    // Ordered by TYP: income 1 before write-off 2. Both are numbered "переучет" and dated on the
    // stocktaking's date. Only the income gets DAT2. LPART is 2 for the income and 5 for the
    // write-off. SUCH and SPROD are the surplus 30 and the shortage 12.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, NUM, DAT1, DAT2, LPART, "
                                        "SUCH, SPROD, ETC "
                                        "FROM OPER WHERE PRKEY IN (%1,%2) ORDER BY TYP")
                             .arg(result.incomeKey)
                             .arg(result.issueKey)),
              (QList<QStringList>{{"1", "переучет", "2026-03-10T00:00:00", "2026-03-10T00:00:00", "2", "30", "30", comment},
                                  {"2", "переучет", "2026-03-10T00:00:00", QString(), "5", "12", "12", comment}}));
    // Surpluses enter at the line price as both bought and sold price, with PERC 0. Tea enters at
    // 0.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR, KOL, UCH, "
                                        "PERC, PROD "
                                        "FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY")
                             .arg(result.incomeKey)),
              (QList<QStringList>{{"101", "2.5", "12", "0", "12"}, {"104", "2", "0", "0", "0"}}));
    // The write-off holds only bread's shortage of 3.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR, KOL FROM DETAIL WHERE LKOP=%1").arg(result.issueKey)),
              (QList<QStringList>{{"102", "3"}}));
    // The stock cards follow the counts.
    EXPECT_EQ(stock(101), "12.5");
    // Bread's card goes from 20 to 17. Tea gets a card holding 2.
    EXPECT_EQ(stock(102), "17");
    EXPECT_EQ(stock(104), "2");
    // Salt was counted as in the book and is untouched.
    EXPECT_EQ(stock(103), "3");
    // The stocktaking stores the surplus in SUCH and the shortage in SPROD.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT INT1, SUCH, SPROD "
                                        "FROM OPER WHERE PRKEY=900")),
              (QList<QStringList>{{"1", "30", "12"}}));
}

TEST_F(StocktakingTest, AShortageBeyondTheStockLeavesNothingWritten)
{
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    count(101, "12"); // a surplus: its income document is written first
    // Counted 15 against a book of 20 makes a shortage of 5.
    count(102, "15");
    // Meanwhile bread was sold: the shortage of 5 is more than the 3 left.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,2,'9','2026-03-11',201)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (600,600,102,17,4,0,4)")});
    // Snapshot after the sale, to be compared after the failed completion.
    const QList<QStringList> before = store.snapshot();
    fb::Transaction tr(dm->dbMain);
    try {
        trade::CompleteStocktaking(tr, 900);
        ADD_FAILURE() << "the shortage was booked";
    } catch (const fb::Error& e) {
        // The engine's exception E_NOQUANT stops the write-off.
        EXPECT_EQ(e.exceptionName(), "E_NOQUANT");
    }
    // The transaction is committed rather than rolled back. An unchanged store therefore shows
    // that CompleteStocktaking itself undid the income it had already written in this transaction.
    tr.commit();
    EXPECT_EQ(store.snapshot(), before);
}

TEST_F(StocktakingTest, ACompletedStocktakingIsNotCompletedAgain)
{
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    // A surplus of 1, so the first completion writes documents.
    count(101, "11");
    complete();
    const QList<QStringList> before = store.snapshot();
    // The second completion is refused by the trade code and changes nothing.
    EXPECT_THROW(complete(), trade::TradeError);
    EXPECT_EQ(store.snapshot(), before);
}

// The write-offs of a stocktaking are numbered "переучет", documents from
// other stores or typed by hand may carry "б/н": numbering passes over them
// and goes on from the last number, so no number comes twice in a year.
TEST_F(StocktakingTest, NumbersAfterACompletedStocktakingGoOnFromTheLastNumber)
{
    // An earlier write-off numbered 7 and a payment numbered 12 set the numbers to follow.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,2,'7','2026-03-01',5)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1) VALUES (601,11,'12','2026-03-01',10)")});
    trade::FillStocktakingLines(*dm, 900, std::nullopt, true);
    count(101, "12.5");
    count(102, "17");
    const trade::StocktakingCompletion done = complete();
    // Asserted so that a "переучет" write-off really exists for the numbering to pass over.
    ASSERT_NE(done.issueKey, 0);
    // A fixed time keeps the receipts' dates independent of the clock.
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0));
    QStringList numbers{trade::StartReceipt(*dm, true, now).number};
    // Rows numbered "б/н" are added after the first receipt, so the next numbers must pass over
    // them too.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (1500,2,'б/н','2026-03-15',5)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1) VALUES (1501,11,'б/н','2026-03-15',10)")});
    numbers << trade::StartReceipt(*dm, true, now).number << trade::StartReceipt(*dm, true, now).number;
    // 8, 9 and 10 follow the write-off's 7, passing over "переучет" and "б/н".
    EXPECT_EQ(numbers, (QStringList{"8", "9", "10"}));
    TPrivateQuery q(*dm);
    // The next number after the receipts' 10.
    EXPECT_EQ(trade::NextNumberAfterNumbered(*q, 2, 0), "11");
    // Kind 11 continues from the payment's 12, passing over "б/н".
    EXPECT_EQ(trade::NextDigitsNumber(*q, 11), "13");
    // Payment numbering agrees with NextDigitsNumber for kind 11.
    EXPECT_EQ(trade::NextPaymentNumber(*q), "13");
    // Releases the private query taken at construction.
    q.free();
}

} // namespace
