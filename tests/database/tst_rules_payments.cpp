// Payments (OPER rows with LINK1) keep the paid document's SUM1 and DAT3;
// deleting a document takes its lines and history with it unless it has
// payments.

#include "support/NewStore.h"

#include "core/Money.h"
#include "db/fb/FbError.h"

#include <gtest/gtest.h>

namespace {

class RulesPayments : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.exec({
            "INSERT INTO TVR (PRKEY, LNAM) VALUES (1, 'Сахар')",
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (1, 1, '2024-03-01', 2)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (1, 1, 1, 10, 5)",
            // the sale being paid
            "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART, SPROD) VALUES (2, 2, '2024-03-02', 5, 100)",
            "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (2, 2, 1, 4, 25)",
            "INSERT INTO HISTORY (PRKEY, TYP, LDOC, LUSER) VALUES (1, 1, 2, 1)",
            "INSERT INTO HISTORY (PRKEY, TYP, LDOC, LUSER) VALUES (2, 1, 1, 1)",
        });
    }

    // SUM1 (as a 2-decimal amount) and DAT3 of the sale.
    QStringList paid() const
    {
        QStringList r = store.rows("SELECT SUM1, DAT3 FROM OPER WHERE PRKEY = 2").value(0);
        if (!r[0].isNull())
            r[0] = Money::fromDouble(r[0].toDouble()).toPlainText();
        return r;
    }

    // A payment as the program writes it: the payment row and the sale's new paid state.
    void pay(int key, const char* date, const char* sum, int kind = 10) const
    {
        store.exec({QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1, SUM1, LINK1, LREASON) VALUES (%1, %2, '%3', %4,"
                                   " 2, 2)")
                        .arg(key)
                        .arg(kind)
                        .arg(date, sum),
                    QStringLiteral("UPDATE OPER SET SUM1 = COALESCE(SUM1, 0) + %1, DAT3 = '%2' WHERE PRKEY = 2").arg(sum, date)});
    }

    NewStore store;
};

TEST_F(RulesPayments, InsertingAPaymentChangesNothingInThePaidDocument)
{
    store.exec("INSERT INTO OPER (PRKEY, TYP, DAT1, SUM1, LINK1, LREASON) VALUES (10, 10, '2024-03-05', 30, 2, 2)");
    EXPECT_EQ(paid(), (QStringList{QString(), QString()}));
    EXPECT_EQ(store.scalar("SELECT IIF(SUM1 IS NULL AND DAT3 IS NULL, 'NULL', 'set') FROM OPER WHERE PRKEY = 2"), "NULL");
}

TEST_F(RulesPayments, ChangingAPaymentChangesThePaidSum)
{
    pay(10, "2024-03-05", "30");
    pay(11, "2024-03-06", "20");
    store.exec("UPDATE OPER SET SUM1 = 45.556 WHERE PRKEY = 10");
    // 50 - 30 + 45.56 (the payment is stored rounded to 2 decimals first)
    EXPECT_EQ(paid(), (QStringList{"65.56", "2024-03-06T00:00:00"}));
    store.exec("UPDATE OPER SET PURP1 = 'Оплата', DAT1 = '2024-03-09' WHERE PRKEY = 11");
    EXPECT_EQ(paid(), (QStringList{"65.56", "2024-03-06T00:00:00"})) << "the date follows only deletions";
}

TEST_F(RulesPayments, DeletingAPaymentTakesTheDateOfThePaymentWithTheHighestKey)
{
    pay(10, "2024-03-10", "20");
    pay(11, "2024-03-05", "30");
    pay(12, "2024-03-01", "10");
    pay(13, "2024-03-20", "5", 11); // another kind does not count for the date
    EXPECT_EQ(paid(), (QStringList{"65", "2024-03-20T00:00:00"}));

    store.exec("DELETE FROM OPER WHERE PRKEY = 10");
    EXPECT_EQ(paid(), (QStringList{"45", "2024-03-01T00:00:00"})) << "key 12, not the latest date of key 11";
    store.exec("DELETE FROM OPER WHERE PRKEY = 12");
    EXPECT_EQ(paid(), (QStringList{"35", "2024-03-05T00:00:00"}));
    store.exec("DELETE FROM OPER WHERE PRKEY = 11");
    EXPECT_EQ(paid(), (QStringList{"5", QString()}));
    EXPECT_EQ(store.scalar("SELECT IIF(DAT3 IS NULL, 'NULL', 'set') FROM OPER WHERE PRKEY = 2"), "NULL");
}

TEST_F(RulesPayments, APaidDocumentCannotBeDeleted)
{
    pay(10, "2024-03-05", "30");
    const auto before = store.snapshot();
    const fb::Error e = store.failure("DELETE FROM OPER WHERE PRKEY = 2");
    EXPECT_EQ(e.exceptionName(), "E_DOCISPAYED");
    EXPECT_EQ(e.exceptionMessage(), "Нельзя удалить этот документ. Он оплачен. Сначала отмените оплату.");
    EXPECT_EQ(store.snapshot(), before) << "lines, stock and history stay";

    // Without its payment it goes, with its lines and history; the stock comes back.
    store.exec({"DELETE FROM OPER WHERE PRKEY = 10", "DELETE FROM OPER WHERE PRKEY = 2"});
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM DETAIL WHERE LKOP = 2"), "0");
    EXPECT_EQ(store.rows("SELECT LDOC FROM HISTORY"), QList<QStringList>{{"1"}});
    EXPECT_EQ(store.scalar("SELECT KOL FROM KARTS"), "10");
}

} // namespace
