// Two cashiers ringing up receipts at the same moment, each on its own
// connection through a private server: every receipt gets a number of its
// own, its lines and its payment whole, and the store check finds nothing.
#include "TradeStore.h"

#include "core/Clock.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/ServerSuite.h"
#include "trade/Receipts.h"
#include "trade/StoreCheck.h"

#include <QSet>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

class TwoCashiersTest : public WithServer<TradeStoreTest> {
protected:
    // The store is reached through the private server's connection string and password instead of
    // as a plain file.
    fb::ConnectParams connection() const override
    {
        fb::ConnectParams params = store.params();
        params.database = server->connectionString(store.path());
        params.password = server->password();
        return params;
    }
    // All statements run in one transaction that is committed once at the end.
    void run(const QStringList& statements)
    {
        fb::Transaction tr(dm->dbMain);
        for (const QString& sql : statements) {
            fb::Statement st(tr);
            st.prepare(sql);
            st.execute();
        }
        tr.commit();
    }
    // Every column comes back as a string. The cursor is closed before the commit.
    QList<QStringList> rows(const QString& sql)
    {
        fb::Transaction tr(dm->dbMain);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        QList<QStringList> result;
        while (st.fetch()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.value(i).toString();
            result << row;
        }
        st.closeCursor();
        tr.commit();
        return result;
    }
};

TEST_F(TwoCashiersTest, ReceiptNumbersTakenAtOnceAreAllDistinctAndEveryReceiptIsWhole)
{
    constexpr int perCashier = 25;
    // Each cashier sells goods of its own, so that only the numbering is shared.
    run({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (11,'Молоко','л',0,0,0,0)",
         "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (12,'Хлеб','шт',0,0,0,0)",
         "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (500,1,'1','2026-03-01',101,1400,1400)",
         "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,11,100,10,0,10)",
         "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,12,100,4,0,4)",
         "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,2,'7','2026-03-01',-2)"});
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 30));
    // Both threads spin on this flag until it is set, so their receipts start at the same moment.
    std::atomic<bool> go{false};
    QStringList failures;
    std::mutex failuresLock;
    // Each cashier rings up 25 receipts of one unit each. The first exception ends that cashier's
    // loop and is recorded under the mutex.
    const auto cashier = [&](TdtmdlDataStoreProto* module, int goods, Money price) {
        while (!go)
            std::this_thread::yield();
        try {
            for (int i = 0; i < perCashier; ++i) {
                const trade::NewReceipt receipt = trade::StartReceipt(*module, true, now);
                trade::AddReceiptGoods(*module, receipt.key, {goods, Money::fromInt(1), price, Money(), price}, 0);
                trade::PayReceipt(*module, receipt.key, 1, now);
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(failuresLock);
            failures << QString::fromUtf8(e.what());
        }
    };
    // Each thread gets a module of its own and so a connection of its own.
    std::unique_ptr<TdtmdlDataStoreProto> first = openModule();
    std::unique_ptr<TdtmdlDataStoreProto> second = openModule();
    std::thread a(cashier, first.get(), 11, Money::fromInt(10));
    std::thread b(cashier, second.get(), 12, Money::fromInt(4));
    go = true;
    a.join();
    b.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('|').toStdString();
    // The modules are released before the results are read through dm.
    first.reset();
    second.reset();

    // For each new receipt, the query returns its number, the sale sum, the paid sum, its line
    // count, and the sum of the TYP 10 payment rows linked to it through LINK1.
    const QList<QStringList> receipts
        = rows("SELECT O.NUM, O.SPROD, O.SUM1, (SELECT COUNT(*) FROM DETAIL D WHERE D.LKOP=O.PRKEY),"
               " (SELECT SUM(P.SUM1) FROM OPER P WHERE P.LINK1=O.PRKEY AND P.TYP=10)"
               " FROM OPER O WHERE O.TYP=2 AND O.LPART=-2 AND O.PRKEY<>600");
    ASSERT_EQ(receipts.size(), 2 * perCashier);
    QSet<QString> numbers;
    for (const QStringList& r : receipts) {
        numbers.insert(r[0]);
        EXPECT_EQ(r[1], r[2]); // paid in full
        EXPECT_EQ(r[3], "1"); // its one line
        EXPECT_EQ(r[4], r[2]); // its payment row
    }
    EXPECT_EQ(numbers.size(), 2 * perCashier);

    // With 2 × 25 receipts, the numbers run from 8, right after the existing 7, up to 7 + 50 = 57.
    EXPECT_EQ(rows("SELECT MIN(CAST(NUM AS INTEGER)), MAX(CAST(NUM AS INTEGER)) FROM OPER "
                   "WHERE TYP=2 AND LPART=-2 AND PRKEY<>600"),
              (QList<QStringList>{{"8", QString::number(7 + 2 * perCashier)}}));
    // Finally, the store check must report no differences at all.
    const trade::StoreCheckResult check = trade::CheckStore(dm->dbMain);
    EXPECT_TRUE(check.differences.isEmpty()) << check.differences.first().text.toStdString();
}

} // namespace
