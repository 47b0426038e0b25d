// Stock cards follow document lines: incoming goods (1) and production (7)
// add, outgoing goods (2) and production write-off (8) take away, every other
// kind moves nothing; a refused change leaves the store as it was.

#include "support/NewStore.h"

#include "db/fb/FbError.h"

#include <gtest/gtest.h>

namespace {

// These constants match the TVR keys inserted in SetUp.
constexpr int Sugar = 1; // ordinary goods
constexpr int Salt = 2; // ordinary goods
constexpr int Nails = 3; // MINUS: may go below zero
constexpr int Delivery = 4; // USLUG: a service

// Document keys equal the TYP of the OPER rows SetUp inserts, which is what the rules dispatch on.
constexpr int Income = 1; // document keys, named after their kind
constexpr int Issue = 2;

class RulesStock : public ::testing::Test {
protected:
    // Each test gets its own store, a fixture member, holding four goods and one income and one
    // issue document.
    void SetUp() override
    {
        store.exec({
            "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (1, 'Сахар', 'кг')",
            "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (2, 'Соль', 'кг')",
            "INSERT INTO TVR (PRKEY, LNAM, EI, MINUS) VALUES (3, 'Гвозди', 'шт', 1)",
            "INSERT INTO TVR (PRKEY, LNAM, EI, USLUG) VALUES (4, 'Доставка', 'раз', 1)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (1, 1, '2024-03-01', 2)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (2, 2, '2024-03-02', 5)",
        });
    }

    // Adds a line; sale price "NULL" when not given.
    void line(int key, int doc, const QString& tvr, const QString& kol, const QString& prod = "NULL") const
    {
        store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (%1, %2, %3, %4, %5)")
                       .arg(key)
                       .arg(doc)
                       .arg(tvr, kol, prod));
    }
    void line(int key, int doc, int tvr, const QString& kol, const QString& prod = "NULL") const
    {
        line(key, doc, QString::number(tvr), kol, prod);
    }

    // The goods' cards as "quantity@price", in key order.
    QStringList cards(int tvr) const
    {
        QStringList result;
        for (const QStringList& r : store.rows(QStringLiteral("SELECT KOL, PROD FROM KARTS WHERE TVR = %1"
                                                              " ORDER BY PRKEY")
                                                   .arg(tvr)))
            result.append(r[0] + QLatin1Char('@') + (r[1].isNull() ? QStringLiteral("NULL") : r[1]));
        return result;
    }

    // The statement must fail with E_NOQUANT and leave every table as it was.
    void expectNoQuant(const QString& sql) const
    {
        // Comparing full snapshots means a refused statement must also undo every change its
        // triggers made before the refusal.
        const auto before = store.snapshot();
        const fb::Error e = store.failure(sql);
        EXPECT_EQ(e.exceptionName(), "E_NOQUANT") << e.text().toStdString();
        EXPECT_EQ(e.exceptionMessage(), "Заявленного количества товара нет на складе!");
        EXPECT_EQ(store.snapshot(), before) << sql.toStdString();
    }

    NewStore store;
};

TEST_F(RulesStock, IncomeLineCreatesTheCardWithItsQuantityAndSalePrice)
{
    line(1, Income, Sugar, "5", "12.5");
    EXPECT_EQ(cards(Sugar), QStringList{"5@12.5"});
    // The second income adds to the same card and replaces its price: 5 + 3 = 8 at 14.
    line(2, Income, Sugar, "3", "14");
    EXPECT_EQ(cards(Sugar), QStringList{"8@14"}) << "one card carries the whole stock and the latest price";
}

TEST_F(RulesStock, IssueTakesTheQuantityAndKeepsThePrice)
{
    line(1, Income, Sugar, "10", "12.5");
    // The issue's own price of 20 never reaches the card.
    line(2, Issue, Sugar, "3", "20");
    EXPECT_EQ(cards(Sugar), QStringList{"7@12.5"});
    line(3, Issue, Sugar, "7", "20");
    EXPECT_EQ(cards(Sugar), QStringList{"0@12.5"}) << "the whole stock may be issued";
}

TEST_F(RulesStock, IssueBeyondTheStockIsRefused)
{
    line(1, Income, Sugar, "5", "12.5");
    expectNoQuant("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (2, 2, 1, 7)");
    // Salt has no card yet, so even one unit cannot be issued.
    expectNoQuant("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (2, 2, 2, 1)"); // no card at all
}

TEST_F(RulesStock, GoodsMarkedMinusGoBelowZero)
{
    line(1, Income, Nails, "5", "2");
    line(2, Issue, Nails, "7");
    EXPECT_EQ(cards(Nails), QStringList{"-2@2"});
    line(3, Issue, Nails, "1");
    EXPECT_EQ(cards(Nails), QStringList{"-3@2"});
}

TEST_F(RulesStock, ServiceGetsACardWhoseQuantityStaysZero)
{
    // A service's card records the price but keeps quantity 0, even across a large issue, an
    // update and the delete of its income line.
    line(1, Income, Delivery, "5", "300");
    EXPECT_EQ(cards(Delivery), QStringList{"0@300"});
    line(2, Issue, Delivery, "1000");
    store.exec({"UPDATE DETAIL SET KOL = 7, PROD = 350 WHERE PRKEY = 1", "UPDATE DETAIL SET KOL = 1 WHERE PRKEY = 2",
                "DELETE FROM DETAIL WHERE PRKEY = 1"});
    EXPECT_EQ(cards(Delivery), QStringList{"0@350"});
}

TEST_F(RulesStock, LinesWithoutGoodsMoveNothing)
{
    // Lines whose goods are NULL or 0 create no card on insert, update or delete.
    line(1, Income, "NULL", "5", "1");
    line(2, Income, "0", "5", "1");
    line(3, Issue, "NULL", "5");
    line(4, Issue, "0", "5");
    store.exec({"UPDATE DETAIL SET KOL = 9", "DELETE FROM DETAIL"});
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM KARTS"), "0");
}

TEST_F(RulesStock, OtherKindsMoveNothing)
{
    int key = 10;
    // Every kind except 1, 2, 7 and 8, negative ones included, each on a new document from key 10
    // upwards. Deleting those documents also removes their lines, as the DETAIL count checks.
    for (int kind : {3, 4, 5, 6, 9, 10, -10, 11, 12, 13, 14, 15, 101, 103}) {
        store.exec({QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (%1, %2, '2024-03-05')").arg(key).arg(kind),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (%1, %1, 1, 5, 1)").arg(key),
                    QStringLiteral("UPDATE DETAIL SET KOL = 8, TVR = 2 WHERE PRKEY = %1").arg(key)});
        ++key;
    }
    store.exec("DELETE FROM OPER WHERE PRKEY >= 10");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM KARTS"), "0");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM DETAIL"), "0");
}

TEST_F(RulesStock, StockRulesSeeRoundedQuantities)
{
    // Quantities are rounded to 2 decimals (OPTIONS row 1 = "1") before the stock moves.
    line(1, Income, Sugar, "2.345", "1");
    EXPECT_EQ(cards(Sugar), QStringList{"2.35@1"});
    // The issue is rounded to 2.35 too, so it takes the whole stock rather than being refused.
    line(2, Issue, Sugar, "2.345");
    EXPECT_EQ(cards(Sugar), QStringList{"0@1"});
}

// lines are added before the change; an empty sugar list means the change must be refused with
// E_NOQUANT.
struct ChangeCase {
    const char* name;
    QStringList lines; // "key doc goods quantity price" added before the change
    const char* change; // the statement
    QStringList sugar; // cards afterwards; empty: the change is refused
    QStringList salt;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Reuses the RulesStock fixture, with a ChangeCase parameter for each instance.
class RulesStockChange : public RulesStock, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(RulesStockChange, MovesTheDifferenceOrRefuses)
{
    const ChangeCase& c = GetParam();
    line(100, Income, Sugar, "10", "5");
    line(101, Income, Salt, "10", "7");
    for (const QString& l : c.lines) {
        const QStringList f = l.split(QLatin1Char(' '));
        // Each line is parsed from "key doc goods quantity price"; when the price is left out it
        // becomes NULL.
        line(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3], f.value(4, "NULL"));
    }
    if (c.sugar.isEmpty()) {
        expectNoQuant(c.change);
    } else {
        store.exec(c.change);
        EXPECT_EQ(cards(Sugar), c.sugar);
        EXPECT_EQ(cards(Salt), c.salt);
    }
}

// Example: in IncomeLoweredToWhatIsLeft, 10 came in and 7 went out, so lowering the income to 7
// leaves 0, while 6 would leave -1 and is refused. In IncomeGoodsChanged, sugar drops to 0 and
// salt rises to 20 at the new price 8.
INSTANTIATE_TEST_SUITE_P(
    RulesStockLines, RulesStockChange,
    ::testing::Values(
        ChangeCase{"IssueRaisedTakesTheDifference", {"1 2 1 3"}, "UPDATE DETAIL SET KOL = 5 WHERE PRKEY = 1", {"5@5"}, {"10@7"}},
        ChangeCase{"IssueLoweredGivesBack", {"1 2 1 3"}, "UPDATE DETAIL SET KOL = 1 WHERE PRKEY = 1", {"9@5"}, {"10@7"}},
        ChangeCase{"IssueRaisedBeyondStock", {"1 2 1 3"}, "UPDATE DETAIL SET KOL = 14 WHERE PRKEY = 1", {}, {}},
        ChangeCase{"IssueGoodsChanged", {"1 2 1 3"}, "UPDATE DETAIL SET TVR = 2, KOL = 5 WHERE PRKEY = 1", {"10@5"}, {"5@7"}},
        ChangeCase{"IssueGoodsChangedBeyondStock", {"1 2 1 3"}, "UPDATE DETAIL SET TVR = 2, KOL = 11 WHERE PRKEY = 1", {}, {}},
        ChangeCase{"IssueGoodsRemoved", {"1 2 1 3"}, "UPDATE DETAIL SET TVR = NULL WHERE PRKEY = 1", {"10@5"}, {"10@7"}},
        ChangeCase{"IncomeLoweredToWhatIsLeft", {"1 2 1 7"}, "UPDATE DETAIL SET KOL = 7 WHERE PRKEY = 100", {"0@5"}, {"10@7"}},
        ChangeCase{"IncomeLoweredBelowWhatWasIssued", {"1 2 1 7"}, "UPDATE DETAIL SET KOL = 6 WHERE PRKEY = 100", {}, {}},
        ChangeCase{"IncomeRaisedSetsItsPrice", {}, "UPDATE DETAIL SET KOL = 12, PROD = 6 WHERE PRKEY = 100", {"12@6"}, {"10@7"}},
        ChangeCase{"IncomeGoodsChanged", {}, "UPDATE DETAIL SET TVR = 2, PROD = 8 WHERE PRKEY = 100", {"0@5"}, {"20@8"}},
        ChangeCase{"IncomeGoodsChangedAfterIssue", {"1 2 1 3"}, "UPDATE DETAIL SET TVR = 2 WHERE PRKEY = 100", {}, {}},
        // A line moved to a document of the other direction: the income is
        // taken back and the line is issued.
        ChangeCase{"IncomeMovedToAnIssue", {"1 1 1 4 5"}, "UPDATE DETAIL SET LKOP = 2 WHERE PRKEY = 1", {"6@5"}, {"10@7"}},
        ChangeCase{
            "IssueMovedToAnIncome", {"1 2 1 4"}, "UPDATE DETAIL SET LKOP = 1, PROD = 9 WHERE PRKEY = 1", {"14@9"}, {"10@7"}},
        ChangeCase{"IssueDeletedGivesBack", {"1 2 1 3"}, "DELETE FROM DETAIL WHERE PRKEY = 1", {"10@5"}, {"10@7"}},
        ChangeCase{"IncomeDeletedWhileInStock", {"1 1 1 4 6"}, "DELETE FROM DETAIL WHERE PRKEY = 1", {"10@6"}, {"10@7"}},
        ChangeCase{"IncomeDeletedAfterIssue", {"1 2 1 7"}, "DELETE FROM DETAIL WHERE PRKEY = 100", {}, {}},
        ChangeCase{"DocumentDeletedWithItsLines", {"1 2 1 3", "2 2 2 4"}, "DELETE FROM OPER WHERE PRKEY = 2", {"10@5"}, {"10@7"}},
        ChangeCase{"IncomeDocumentDeletedAfterIssue", {"1 2 1 3"}, "DELETE FROM OPER WHERE PRKEY = 1", {}, {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });


} // namespace
