// The store check: nothing to report on a store written through the program's
// own paths; each kind of difference planted behind the rules is found and
// told in Russian.
#include "TradeStore.h"

#include "trade/Payments.h"
#include "trade/Receipts.h"
#include "trade/StoreCheck.h"

#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/NewStore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const trade::PaymentKinds kSupplier{11, 11, 1};

class StoreCheckTest : public TradeStoreTest {
protected:
    void SetUp() override
    {
        TradeStoreTest::SetUp();
        // Goods 11 and 12, a service 13, an article 20 made in batches of 5
        // from 3 of goods 11 per batch.
        store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (11,'Мука','кг',0,0,0,0)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (12,'Сахар','кг',0,0,0,0)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (13,'Доставка','шт',0,0,1,0)",
                    "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS,KOL) VALUES (20,'Хлеб','шт',1,0,0,0,5)",
                    "INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (1,20,11,3)"});
        // Receipts, a sale, a production and its write-off, each line as the editor writes it,
        // the headers' sums those of their lines.
        addIncome(1, "7", "300");
        addIncome(2, "8", "40");
        store.exec({"INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM) VALUES (3,2,'2024-03-04',102,'1')",
                    "INSERT INTO OPER (PRKEY,TYP,DAT1,NUM) VALUES (5,8,'2024-03-05','1')",
                    "INSERT INTO OPER (PRKEY,TYP,DAT1,NUM,INT1) VALUES (4,7,'2024-03-05','1',5)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (101,1,11,4,10,10)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (102,2,11,10,4,4)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (103,1,12,2.5,8,8)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (104,1,13,1,240,240)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (105,3,12,1,8,9)",
                    "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (106,4,20,10,0,30)",
                    "UPDATE DETAIL SET KOL=2 WHERE PRKEY=105", "SET GENERATOR DETAIL_PRKEY_GEN TO 1000"});
        // Payments through the payment operations: two, the last cancelled; a sale paid.
        const trade::PaymentRule supplier = trade::SupplierPaymentRule(*dm);
        trade::RecordPayment(*dm, 1, supplier, QDate(2024, 3, 5), Money::fromInt(100));
        trade::RecordPayment(*dm, 1, supplier, QDate(2024, 3, 6), Money::fromInt(50));
        const auto last = trade::FindLastPayment(*dm, kSupplier, 1, 101);
        ASSERT_TRUE(last.has_value());
        trade::DeletePayment(*dm, *last, {});
        trade::PaymentRule sale = trade::SalePaymentRule();
        sale.documentKind = 2;
        store.exec("UPDATE OPER SET SUCH=16, SPROD=18 WHERE PRKEY=3");
        trade::RecordPayment(*dm, 3, sale, QDate(2024, 3, 7), Money::fromInt(18));
    }

    QStringList differences()
    {
        QStringList texts;
        for (const trade::StoreDifference& d : trade::CheckStore(dm->dbMain).differences)
            texts.append(d.text);
        return texts;
    }
};

TEST_F(StoreCheckTest, AStoreWrittenThroughTheProgramHasNoDifferences)
{
    QList<int> steps;
    int total = 0;
    const trade::StoreCheckResult result = trade::CheckStore(dm->dbMain, [&](int done, int all) {
        steps.append(done);
        total = all;
    });
    EXPECT_TRUE(result.differences.isEmpty()) << differences().join('\n').toStdString();
    EXPECT_EQ(result.differenceCount, 0);
    // The gauge goes from 0 to the end and never back.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), 0);
    EXPECT_EQ(steps.last(), total);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(result.goods, 4); // 11, 12, 13 and the article 20
    EXPECT_EQ(result.documents, 3);
    EXPECT_EQ(result.productionLines, 1);
    // The write-off took the 6 of flour from the two receipts.
    EXPECT_EQ(store.scalar("SELECT SUM(KOL) FROM DETAIL WHERE LKOP=5"), "6");
}

TEST_F(StoreCheckTest, DifferencesPlantedBehindTheRulesAreFound)
{
    struct Case {
        const char* name;
        QString plant;
        QString undo;
        QStringList found;
    };
    const QString lastWriteOff = "PRKEY=(SELECT MAX(PRKEY) FROM DETAIL WHERE LKOP=5)";
    const QString salePayment = store.scalar("SELECT MIN(PRKEY) FROM OPER WHERE LINK1=3");
    ASSERT_FALSE(salePayment.isEmpty());
    const Case cases[] = {
        {"card",
         "UPDATE KARTS SET KOL=KOL+1 WHERE TVR=12",
         "UPDATE KARTS SET KOL=KOL-1 WHERE TVR=12",
         {"Товар \"Сахар\" (код 12): на карточке 1.5, по строкам документов 0.5"}},
        {"service card",
         "UPDATE KARTS SET KOL=2 WHERE TVR=13",
         "UPDATE KARTS SET KOL=0 WHERE TVR=13",
         {"Товар \"Доставка\" (код 13): на карточке 2, по строкам документов 0"}},
        {"no card",
         "DELETE FROM KARTS WHERE TVR=20",
         "INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (999,20,10,30)",
         {"Товар \"Хлеб\" (код 20): нет карточки, по строкам документов остаток 10"}},
        {"paid sum",
         "UPDATE OPER SET SUM1=120 WHERE PRKEY=1",
         "UPDATE OPER SET SUM1=100 WHERE PRKEY=1",
         {"Приход № 7 от 01.03.2024 (код 1): оплачено 120, по документам оплаты 100"}},
        {"payment date",
         "UPDATE OPER SET DAT3='2024-03-09' WHERE PRKEY=3",
         "UPDATE OPER SET DAT3='2024-03-07' WHERE PRKEY=3",
         {"Расход № 1 от 04.03.2024 (код 3): дата оплаты 09.03.2024, по документам оплаты 07.03.2024"}},
        {"payment of a missing document",
         "INSERT INTO OPER (PRKEY,TYP,DAT1,NUM,SUM1,LINK1) VALUES (50,10,'2024-03-08','5',10,999)",
         "DELETE FROM OPER WHERE PRKEY=50",
         {"Оплата № 5 от 08.03.2024 (код 50): оплаченного документа (код 999) нет"}},
        {"payment of a payment",
         "INSERT INTO OPER (PRKEY,TYP,DAT1,NUM,SUM1,LINK1) VALUES (51,10,'2024-03-08','6',0," + salePayment + ")",
         "DELETE FROM OPER WHERE PRKEY=51",
         {"Оплата № 6 от 08.03.2024 (код 51): оплачивает другую оплату (код " + salePayment + ")"}},
        {"header sums",
         "UPDATE OPER SET SUCH=290, SPROD=300.01 WHERE PRKEY=1",
         "UPDATE OPER SET SUCH=300, SPROD=300 WHERE PRKEY=1",
         {"Приход № 7 от 01.03.2024 (код 1): сумма в закупочных ценах 290, по строкам 300",
          "Приход № 7 от 01.03.2024 (код 1): сумма в продажных ценах 300.01, по строкам 300"}},
        {"a line behind its header",
         "UPDATE DETAIL SET KOL=1 WHERE PRKEY=105",
         "UPDATE DETAIL SET KOL=2 WHERE PRKEY=105",
         {"Расход № 1 от 04.03.2024 (код 3): сумма в закупочных ценах 16, по строкам 8",
          "Расход № 1 от 04.03.2024 (код 3): сумма в продажных ценах 18, по строкам 9"}},
        {"write-off",
         "UPDATE DETAIL SET KOL=KOL+1 WHERE " + lastWriteOff,
         "UPDATE DETAIL SET KOL=KOL-1 WHERE " + lastWriteOff,
         {"Производство № 1 от 05.03.2024, строка 106 (\"Хлеб\"): списано материала \"Мука\" 7, по калькуляции 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.exec(c.plant);
        const QList<QStringList> planted = store.snapshot();
        EXPECT_EQ(differences(), c.found);
        // The check itself writes nothing.
        EXPECT_EQ(store.snapshot(), planted);
        store.exec(c.undo);
        EXPECT_EQ(differences(), QStringList());
    }
}

// The differences come one by one as they are found, in the order of the
// list; a result keeps the first of them and counts them all.
TEST_F(StoreCheckTest, DifferencesAreHandedOverAsFoundAndCountedBeyondTheList)
{
    store.exec({"UPDATE KARTS SET KOL=KOL+1 WHERE TVR=12", "UPDATE OPER SET SUM1=120 WHERE PRKEY=1",
                "UPDATE OPER SET SUCH=17 WHERE PRKEY=3"});
    const QStringList all = {"Товар \"Сахар\" (код 12): на карточке 1.5, по строкам документов 0.5",
                             "Приход № 7 от 01.03.2024 (код 1): оплачено 120, по документам оплаты 100",
                             "Расход № 1 от 04.03.2024 (код 3): сумма в закупочных ценах 17, по строкам 16"};
    // The same, and in the same order, when the documents are read on a
    // second connection while the goods are read on the first.
    for (const auto reading : {trade::StoreCheckReading::OneSnapshot, trade::StoreCheckReading::TwoConnections}) {
        SCOPED_TRACE(int(reading));
        QStringList found;
        fb::TransactionParams params;
        params.readOnly = true;
        fb::Transaction tr(dm->dbMain, params);
        const trade::StoreCheckCounts counts = trade::RunStoreCheck(
            tr, [&](const trade::StoreDifference& d) { found.append(d.text); }, {}, reading);
        tr.rollback();
        EXPECT_EQ(found, all);
        EXPECT_EQ(counts.differenceCount, 3);
        EXPECT_EQ(counts.documents, 3);
        EXPECT_EQ(counts.goods, 4);
    }

    const trade::StoreCheckResult listed = trade::CheckStore(dm->dbMain, {}, 2);
    ASSERT_EQ(listed.differences.size(), 2);
    EXPECT_EQ(listed.differences[0].text, all[0]);
    EXPECT_EQ(listed.differences[1].text, all[1]);
    EXPECT_EQ(listed.differenceCount, 3);
}

// The documents' half on its connection of its own ends with the check: a
// cancel from the caller's progress stops it, its failure is the check's and
// never a clean result, and its connection is closed either way.
TEST_F(StoreCheckTest, TheSecondConnectionEndsWithTheCheck)
{
    const QString attachments = "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0";
    const QString before = store.scalar(attachments);
    struct Cancelled { };
    for (const int cancelAt : {0, 400}) {
        SCOPED_TRACE(cancelAt);
        fb::Transaction tr(dm->dbMain);
        EXPECT_THROW(trade::RunStoreCheck(
                         tr, {},
                         [&](int done, int) {
                             if (done >= cancelAt)
                                 throw Cancelled();
                         },
                         trade::StoreCheckReading::TwoConnections),
                     Cancelled);
        tr.rollback();
        EXPECT_EQ(store.scalar(attachments), before);
    }

    // A line whose sum the engine cannot add up stops the documents' half.
    store.exec("UPDATE DETAIL SET KOL=2000000000, PROD=2000000000 WHERE PRKEY=101");
    fb::Transaction tr(dm->dbMain);
    EXPECT_THROW(trade::RunStoreCheck(tr, {}, {}, trade::StoreCheckReading::TwoConnections), fb::Error);
    tr.rollback();
    EXPECT_EQ(store.scalar(attachments), before);
}

// The statements that read the document lines read DETAIL once, in its
// stored order, never walking it through an index of its goods or documents,
// nor looking up each line's document by its key, and sort it once. The
// other statements never read every line: the lines of the write-offs and
// productions are found through their documents.
TEST(StoreCheckPlans, TheLinesAreReadOnceInTheirStoredOrder)
{
    NewStore store;
    store.fillForPlans();
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    const QStringList lineStatements = trade::StoreCheckLineStatements();
    for (const QString& sql : trade::StoreCheckStatements()) {
        fb::Statement st(tr);
        st.prepare(sql, false);
        const QString plan = st.plan();
        if (lineStatements.contains(sql)) {
            EXPECT_TRUE(plan.contains(QStringLiteral("D NATURAL"))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("INDEX (DETAIL_"))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("ORDER DETAIL_"))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("OPER_PK1"))) << plan.toStdString();
            EXPECT_EQ(plan.count(QStringLiteral("SORT")), 1) << plan.toStdString();
        } else {
            EXPECT_FALSE(plan.contains(QStringLiteral("D NATURAL"))) << plan.toStdString();
            if (plan.contains(QStringLiteral("DETAIL_"))) {
                EXPECT_TRUE(plan.contains(QStringLiteral("O INDEX (OPER_TYPIDX), D INDEX (DETAIL_LKOPTVR)")))
                    << plan.toStdString();
            }
        }
    }
    EXPECT_EQ(lineStatements.size(), 2);
    tr.commit();
    db.detach();
}

// A receipt without a payment yet (here one written as older versions wrote
// them, dated as paid when started): no difference, listed apart.
TEST_F(StoreCheckTest, OpenReceiptsAreListedApartFromDifferences)
{
    store.exec({"INSERT INTO OPER (PRKEY,TYP,NUM,LPART,DAT1,DAT2,DAT3,SUCH,SPROD) "
                "VALUES (60,2,'2',-2,'2024-03-09','2024-03-09 10:15:00','2024-03-09',10,12)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (160,60,11,1,10,12)"});
    const trade::StoreCheckResult result = trade::CheckStore(dm->dbMain);
    EXPECT_EQ(differences(), QStringList());
    ASSERT_EQ(result.openReceipts.size(), 1);
    EXPECT_EQ(result.openReceipts.first().key, 60);
    EXPECT_EQ(result.openReceipts.first().text, "Чек № 2 от 09.03.2024 (код 60): не оплачен, строк 1 на сумму 12");
}

// A receipt being rung up, or left unpaid by a cashier's workstation that
// died, has no payment and so no payment date: the check finds nothing in
// it, and paying it gives it the date of its payment.
TEST_F(StoreCheckTest, AnUnpaidReceiptHasNoPaymentDateUntilItIsPaid)
{
    const QDateTime now(QDate(2024, 3, 8), QTime(10, 30));
    const trade::NewReceipt receipt = trade::StartReceipt(*dm, true, now);
    trade::AddReceiptGoods(*dm, receipt.key, {11, Money::fromInt(1), Money::fromInt(12), Money(), Money::fromInt(12)}, 0);
    const QString dates = QStringLiteral("SELECT DAT1, DAT3 FROM OPER WHERE PRKEY=%1").arg(receipt.key);
    EXPECT_EQ(store.rows(dates), (QList<QStringList>{{"2024-03-08T00:00:00", QString()}}));
    EXPECT_EQ(differences(), QStringList());
    trade::PayReceipt(*dm, receipt.key, 1, now.addSecs(60));
    EXPECT_EQ(store.rows(dates), (QList<QStringList>{{"2024-03-08T00:00:00", "2024-03-08T00:00:00"}}));
    EXPECT_EQ(differences(), QStringList());
}

} // namespace
