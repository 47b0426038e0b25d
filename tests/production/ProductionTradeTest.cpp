// Costing computations on real stores: the last price of a material, the
// cost of a recipe and the shortage of a production line.
#include "core/Money.h"
#include "support/StoreTest.h"
#include "trade/Production.h"

#include <gtest/gtest.h>

namespace {

struct PriceCase {
    int priceKind; // NewStore's: 0 sale prices, -1 production (purchase prices)
    int material;
    const char* price;
};

class MaterialLastPriceTest : public StoreTest, public ::testing::WithParamInterface<PriceCase> {
protected:
    MaterialLastPriceTest() : StoreTest(GetParam().priceKind) { }

    void SetUp() override
    {
        StoreTest::SetUp();
        store.exec({
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP) VALUES (1,'Мука','кг',0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP) VALUES (2,'Соль','кг',0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL) VALUES (3,'Тесто','кг',1,1)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL) VALUES (4,'Хлеб','шт',1,1)",
            // Same date: key 11 is later than key 10, though entered first.
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (11,1,'2026-03-02',0)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (10,1,'2026-03-02',0)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (12,1,'2026-03-01',0)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (100,11,1,1,3,3.5)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (101,10,1,1,4,4.5)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (102,12,1,1,5,5.5)",
            // Dough is only made here: its production line gives its price.
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (21,8,'2026-03-03',0)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,INT1) VALUES (20,7,'2026-03-03',0,21)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (103,20,3,2,7,8)",
        });
    }
};

TEST_P(MaterialLastPriceTest, TakesTheLatestReceiptThenProductionElseZero)
{
    EXPECT_EQ(trade::MaterialLastPrice(*dm, GetParam().material).toPlainText(), QString::fromUtf8(GetParam().price));
}

INSTANTIATE_TEST_SUITE_P(Stores, MaterialLastPriceTest,
                         ::testing::Values(PriceCase{0, 1, "3"}, PriceCase{-1, 1, "3.5"}, // higher key of the day
                                           PriceCase{0, 3, "7"}, PriceCase{-1, 3, "8"}, // produced, never bought
                                           PriceCase{0, 2, "0"}, PriceCase{-1, 4, "0"})); // neither

class ProductionTradeTest : public StoreTest {
protected:
    ProductionTradeTest() : StoreTest(-1) { }

    void SetUp() override
    {
        StoreTest::SetUp();
        store.exec({
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP) VALUES (1,'Мука','кг',0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP) VALUES (2,'Соль','кг',0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL) VALUES (3,'Хлеб','шт',1,5)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL) VALUES (4,'Пустой','шт',1,2)",
            "INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (1,3,1,3,0)",
            "INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (2,3,2,0.5,0)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (10,1,'2026-03-02',0)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (100,10,1,4,1.25,1.25)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (101,10,2,1,0.33,0.33)",
        });
    }
};

TEST_F(ProductionTradeTest, CostingSumsQuantitiesAtLastPrices)
{
    const trade::Costing c
        = trade::CalculateCosting(*dm, {{1, Money::fromDouble(3)}, {2, Money::fromDouble(0.5)}}, Money::fromDouble(5));
    // Salt came in at 0.33 (the store rounds the price): 3.75 + 0.165.
    EXPECT_EQ(c.batchCost.toPlainText(), "3.915");
    EXPECT_EQ(c.unitCost.toPlainText(), "0.783");
    const trade::Costing empty = trade::CalculateCosting(*dm, {}, Money::fromDouble(2));
    EXPECT_EQ(empty.batchCost.toPlainText(), "0");
    EXPECT_EQ(empty.unitCost.toPlainText(), "0");
    EXPECT_EQ(trade::CalculateCosting(*dm, {{1, Money::fromDouble(1)}}, Money()).unitCost.toPlainText(), "0");
}

TEST_F(ProductionTradeTest, ShortageListsOnlyWhatIsShort)
{
    // 10 units in batches of 5: 6 of flour (4 in stock), 1 of salt (1 in stock).
    const QList<trade::Shortage> s = trade::ProductionShortages(*dm, 3, Money::fromDouble(10));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].name, "Мука");
    EXPECT_EQ(s[0].stock.toPlainText(), "4");
    EXPECT_EQ(s[0].need.toPlainText(), "6");
    EXPECT_EQ(trade::ShortageText(s, "0.###"),
              "Не хватает составляющих для товара \r   Мука,кг: есть 4, надо 6\rВводите строку заново!");
    EXPECT_TRUE(trade::ProductionShortages(*dm, 3, Money::fromDouble(5)).isEmpty());
    EXPECT_TRUE(trade::ProductionShortages(*dm, 4, Money::fromDouble(5)).isEmpty());
    // A material without a stock card has none.
    store.exec("DELETE FROM DETAIL WHERE PRKEY=101");
    const QList<trade::Shortage> noCard = trade::ProductionShortages(*dm, 3, Money::fromDouble(1));
    ASSERT_EQ(noCard.size(), 1);
    EXPECT_EQ(noCard[0].name, "Соль");
    EXPECT_EQ(noCard[0].stock.toPlainText(), "0");
    EXPECT_EQ(noCard[0].need.toPlainText(), "0.1");
}

// The price a new production line starts with, by "Option.TypeProducedUchPrice".
TEST_F(ProductionTradeTest, ProducedLineStartsAtTheOptionsPrice)
{
    store.exec({"UPDATE TVR SET UCH=2.5, PROD=10 WHERE PRKEY=3", "INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (50,3,1,7.25)"});
    const std::pair<int, const char*> cases[] = {{0, "2.5"}, {1, "10"}, {2, "7.25"}, {-1, "7.25"}};
    for (const auto& [option, price] : cases)
        EXPECT_EQ(trade::ProducedLinePrice(*dm, 3, option).toPlainText(), QString::fromUtf8(price)) << option;
    // An article without a stock card has no stock price.
    EXPECT_EQ(trade::ProducedLinePrice(*dm, 4, 2).toPlainText(), "0");
}

} // namespace
