// Production: a line of a production document (kind 7) adds the article to
// stock and writes its materials off into the companion document (kind 8),
// valued by the layers of past receipts, oldest layer still in stock first.

#include "support/NewStore.h"

#include "core/Money.h"
#include "db/fb/FbError.h"

#include <gtest/gtest.h>

namespace {

constexpr int Flour = 1;
constexpr int Bread = 2; // article: 3 of flour for a batch of 5
constexpr int Salt = 3;
constexpr int Nails = 4; // MINUS
constexpr int Baking = 5; // USLUG
constexpr int Pie = 6; // article: eggs and butter for a batch of 2
constexpr int Eggs = 7;
constexpr int Butter = 8;

class RulesProduction : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.exec({
            "INSERT INTO TVR (PRKEY, LNAM) VALUES (1, 'Мука')",
            "INSERT INTO TVR (PRKEY, LNAM, TYP, KOL, PROD) VALUES (2, 'Хлеб', 1, 5, 10)",
            "INSERT INTO TVR (PRKEY, LNAM) VALUES (3, 'Соль')",
            "INSERT INTO TVR (PRKEY, LNAM, MINUS) VALUES (4, 'Гвозди', 1)",
            "INSERT INTO TVR (PRKEY, LNAM, USLUG) VALUES (5, 'Выпечка', 1)",
            "INSERT INTO TVR (PRKEY, LNAM, TYP, KOL, PROD) VALUES (6, 'Пирог', 1, 2, 50)",
            "INSERT INTO TVR (PRKEY, LNAM) VALUES (7, 'Яйца')",
            "INSERT INTO TVR (PRKEY, LNAM) VALUES (8, 'Масло')",
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, UCH, LKOP) VALUES (1, 1, 3, 2, 2)",
            // eggs are entered before butter: the write-off goes by name
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, UCH, LKOP) VALUES (2, 7, 4, 1, 6)",
            "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, UCH, LKOP) VALUES (3, 8, 1, 1, 6)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (1, 1, '2024-01-01', 4)", // older receipt
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (2, 1, '2024-01-02', 4)", // newer receipt
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (3, 2, '2024-01-03', 5)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (5, 8, '2024-01-04', 0)",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, INT1) VALUES (4, 7, '2024-01-04', 0, 5)",
            "SET GENERATOR DETAIL_PRKEY_GEN TO 1000",
            // Flour: 4 at 1.5 (older) and 10 at 2.5 (newer), 2 issued: 12 in stock.
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (1, 1, 1, 4, 1, 1.5)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PROD) VALUES (2, 2, 1, 10, 2, 2.5)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (3, 3, 1, 2)",
        });
    }

    void produce(int key, int tvr, const QString& kol) const
    {
        store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (%1, 4, %2, %3, 10)")
                       .arg(key)
                       .arg(tvr)
                       .arg(kol));
    }

    // Write-off lines of a production line: "goods quantity@price", in key order.
    QStringList writeOff(int productionLine) const
    {
        QStringList out;
        for (const QStringList& r : store.rows(QStringLiteral("SELECT TVR, KOL, UCH, PROD FROM DETAIL WHERE LKOP = 5"
                                                              " AND INT1 = %1 ORDER BY PRKEY")
                                                   .arg(productionLine))) {
            EXPECT_EQ(r[2], r[3]) << "purchase and sale price are the layer's price";
            out.append(QStringLiteral("%1 %2@%3").arg(r[0], amount(r[1]), r[2].isNull() ? "NULL" : amount(r[2])));
        }
        return out;
    }

    QString stock(int tvr) const
    {
        const QString kol = store.scalar(QStringLiteral("SELECT SUM(KOL) FROM KARTS WHERE TVR = %1").arg(tvr));
        return kol.isNull() ? QStringLiteral("none") : amount(kol);
    }

    static QString amount(const QString& text) { return Money::fromDouble(text.toDouble()).toPlainText(); }

    void expectNoQuant(const QString& sql) const
    {
        const auto before = store.snapshot();
        const fb::Error e = store.failure(sql);
        EXPECT_EQ(e.exceptionName(), "E_NOQUANT") << e.text().toStdString();
        EXPECT_EQ(store.snapshot(), before) << sql.toStdString();
    }

    NewStore store;
};

TEST_F(RulesProduction, LayersOfTheCurrentStockNewestReceiptFirst)
{
    EXPECT_EQ(store.rows("SELECT RPRKEY, RPROD, RKOL FROM UCH_CARD(1)"),
              (QList<QStringList>{{"1", "2.5", "10"}, {"2", "1.5", "2"}}));
    // Stock beyond the receipts has no layer; no stock, no layers.
    store.exec("UPDATE KARTS SET KOL = 20 WHERE TVR = 1");
    EXPECT_EQ(store.rows("SELECT RPRKEY, RPROD, RKOL FROM UCH_CARD(1)"),
              (QList<QStringList>{{"1", "2.5", "10"}, {"2", "1.5", "4"}}));
    store.exec("UPDATE KARTS SET KOL = 0 WHERE TVR = 1");
    EXPECT_TRUE(store.rows("SELECT * FROM UCH_CARD(1)").isEmpty());
    EXPECT_TRUE(store.rows("SELECT * FROM UCH_CARD(3)").isEmpty());
}

TEST_F(RulesProduction, WriteOffTakesTheOldestLayerFirst)
{
    // 10 breads, batch of 5 with 3 flour: 6 flour.
    produce(10, Bread, "10");
    EXPECT_EQ(writeOff(10), (QStringList{"1 2@1.5", "1 4@2.5"}));
    EXPECT_EQ(stock(Flour), "6");
    EXPECT_EQ(store.rows("SELECT KOL, PROD FROM KARTS WHERE TVR = 2"), (QList<QStringList>{{"10", "10"}}));
}

TEST_F(RulesProduction, MaterialsAreWrittenOffInTheOrderOfTheirNames)
{
    store.exec({"INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (4, 1, 7, 100, 0.5)",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (5, 1, 8, 100, 3)"});
    produce(10, Pie, "3");
    EXPECT_EQ(writeOff(10), (QStringList{"8 1.5@3", "7 6@0.5"})); // butter, then eggs
    EXPECT_EQ(stock(Eggs), "94");
    EXPECT_EQ(stock(Butter), "98.5");
}

TEST_F(RulesProduction, NotEnoughMaterialRefusesTheProductionLine)
{
    expectNoQuant("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (10, 4, 2, 25, 10)");
    produce(10, Bread, "10");
    expectNoQuant("UPDATE DETAIL SET KOL = 25 WHERE PRKEY = 10");
    // Articles already sold cannot be un-produced.
    store.exec("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (11, 3, 2, 8)");
    expectNoQuant("DELETE FROM DETAIL WHERE PRKEY = 10");
    expectNoQuant("UPDATE DETAIL SET KOL = 1 WHERE PRKEY = 10");
}

TEST_F(RulesProduction, UpdateRevaluesFromTheCurrentLayers)
{
    produce(10, Bread, "10");
    const QString oldKeys = store.scalar("SELECT LIST(PRKEY) FROM DETAIL WHERE LKOP = 5");
    store.exec("UPDATE DETAIL SET KOL = 5 WHERE PRKEY = 10");
    // The 6 flour came back first, then 3 were taken again from the oldest layer.
    EXPECT_EQ(writeOff(10), (QStringList{"1 2@1.5", "1 1@2.5"}));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE PRKEY IN (%1)").arg(oldKeys)), "0");
    EXPECT_EQ(stock(Flour), "9");
    EXPECT_EQ(stock(Bread), "5");

    // A newer receipt becomes the newest layer; the write-off still starts at the oldest.
    store.exec({"INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (6, 1, '2024-01-05', 4)",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (6, 6, 1, 3, 4)",
                "UPDATE DETAIL SET KOL = 15 WHERE PRKEY = 10"});
    // stock 15 before: layers 3@4, 10@2.5, 2@1.5; 9 needed.
    EXPECT_EQ(writeOff(10), (QStringList{"1 2@1.5", "1 7@2.5"}));
    EXPECT_EQ(stock(Flour), "6");
}

TEST_F(RulesProduction, ChangingTheArticleMovesTheWriteOff)
{
    store.exec("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (4, 1, 7, 100, 0.5)");
    store.exec("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (5, 1, 8, 100, 3)");
    produce(10, Bread, "10");
    store.exec("UPDATE DETAIL SET TVR = 6, KOL = 2 WHERE PRKEY = 10");
    EXPECT_EQ(writeOff(10), (QStringList{"8 1@3", "7 4@0.5"}));
    EXPECT_EQ(stock(Flour), "12");
    EXPECT_EQ(stock(Bread), "0");
    EXPECT_EQ(stock(Pie), "2");
}

TEST_F(RulesProduction, ALineThatNoLongerProducesAnArticleLosesItsWriteOff)
{
    produce(10, Bread, "10");
    store.exec("UPDATE DETAIL SET TVR = 3 WHERE PRKEY = 10");
    EXPECT_TRUE(writeOff(10).isEmpty());
    EXPECT_EQ(stock(Flour), "12");
    EXPECT_EQ(stock(Bread), "0");
    EXPECT_EQ(stock(Salt), "10");
}

TEST_F(RulesProduction, DeletingTheLineOrTheDocumentGivesTheMaterialsBack)
{
    produce(10, Bread, "10");
    produce(11, Bread, "5");
    store.exec("DELETE FROM DETAIL WHERE PRKEY = 10");
    EXPECT_TRUE(writeOff(10).isEmpty());
    EXPECT_EQ(writeOff(11), QStringList{"1 3@2.5"});
    EXPECT_EQ(stock(Flour), "9");
    EXPECT_EQ(stock(Bread), "5");

    store.exec("DELETE FROM OPER WHERE PRKEY = 4");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM DETAIL WHERE LKOP IN (4, 5)"), "0");
    EXPECT_EQ(stock(Flour), "12");
    EXPECT_EQ(stock(Bread), "0");
    // The companion header stays: it belongs to the production editor.
    EXPECT_EQ(store.scalar("SELECT TYP FROM OPER WHERE PRKEY = 5"), "8");
}

TEST_F(RulesProduction, MaterialsThatMayGoNegativeOrAreServices)
{
    store.exec({"INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (4, 4, 1, 2)",
                "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (5, 5, 2, 2)"});
    produce(10, Bread, "5");
    // No receipts and no card: one line for the whole need, without a price.
    EXPECT_EQ(writeOff(10), (QStringList{"5 2@NULL", "4 1@NULL", "1 2@1.5", "1 1@2.5"}));
    EXPECT_EQ(stock(Nails), "-1");
    EXPECT_EQ(stock(Baking), "0");
}

TEST_F(RulesProduction, StockBeyondTheReceiptsIsPricedAtTheLastPriceSeen)
{
    // Salt becomes an article without a recipe: producing it adds stock that no receipt covers.
    store.exec({"UPDATE TVR SET TYP = 1, KOL = 1 WHERE PRKEY = 3",
                "INSERT INTO CALC_DETAIL (PRKEY, TVR, KOL, LKOP) VALUES (4, 3, 1.5, 2)",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (5, 4, 3, 4, 10)"});
    EXPECT_TRUE(store.rows("SELECT * FROM DETAIL WHERE INT1 = 5").isEmpty()) << "salt has no recipe";

    // No layers at all: the card's price.
    produce(10, Bread, "10");
    EXPECT_EQ(writeOff(10), (QStringList{"1 2@1.5", "1 4@2.5", "3 3@10"}));
    store.exec("DELETE FROM DETAIL WHERE PRKEY = 10");

    // A receipt of 2 at 3 covers part of the stock; the rest goes at the price of that last layer.
    store.exec({"INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (4, 1, 3, 2, 3)",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (6, 4, 3, 1, 10)"});
    EXPECT_EQ(stock(Salt), "7");
    produce(10, Bread, "20");
    EXPECT_EQ(writeOff(10), (QStringList{"1 2@1.5", "1 10@2.5", "3 2@3", "3 4@3"}));
    EXPECT_EQ(stock(Salt), "1");
    EXPECT_EQ(stock(Flour), "0");
}

TEST_F(RulesProduction, WithoutABatchSizeNothingIsWrittenOff)
{
    for (const char* batch : {"0", "NULL"}) {
        SCOPED_TRACE(batch);
        store.exec(QStringLiteral("UPDATE TVR SET KOL = %1 WHERE PRKEY = 2").arg(batch));
        produce(10, Bread, "10");
        EXPECT_TRUE(writeOff(10).isEmpty());
        EXPECT_EQ(stock(Bread), "10");
        store.exec("DELETE FROM DETAIL WHERE PRKEY = 10");
    }
    EXPECT_EQ(stock(Flour), "12");
}

TEST_F(RulesProduction, NoQuantityNeedsNothingAndANegativeOneGivesBack)
{
    produce(10, Bread, "NULL");
    EXPECT_TRUE(writeOff(10).isEmpty());
    produce(11, Bread, "10");
    produce(12, Bread, "-5");
    // The 6 flour left are one layer (the newer receipt); it takes the 3 back.
    EXPECT_EQ(writeOff(12), QStringList{"1 -3@2.5"});
    EXPECT_EQ(stock(Flour), "9");
    EXPECT_EQ(stock(Bread), "5");
}

} // namespace
