// Stock cards under workstations acting at the same moment: one card per
// goods when two receive the same new goods, and every line counted when
// several write lines of the same goods at once. Through a private Firebird
// server, so that several connections share the store.

#include "support/NewStore.h"
#include "support/ServerSuite.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <gtest/gtest.h>

#include <QMutex>

#include <random>
#include <thread>

namespace {

class RulesCards : public ServerSuite {
protected:
    fb::ConnectParams throughServer() const
    {
        fb::ConnectParams params = store.params();
        params.database = server->connectionString(store.path());
        params.password = server->password();
        return params;
    }
    static void insertLine(fb::Transaction& tr, int key, int doc, int tvr)
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (%1, %2, %3, 5, 7)")
                       .arg(key)
                       .arg(doc)
                       .arg(tvr));
        st.execute();
    }

    NewStore store;
};

TEST_F(RulesCards, TheSecondFirstReceiptAtTheSameMomentGetsAConflict)
{
    struct Case {
        const char* name;
        int minus; // goods that may go below zero take the other way to their card
    };
    const Case cases[] = {{"ordinary", 0}, {"minus", 1}};
    // Goods 1, 2, ... each with two incoming documents 10k and 10k+1.
    int tvr = 0;
    for (const Case& c : cases) {
        ++tvr;
        store.exec(
            {QStringLiteral("INSERT INTO TVR (PRKEY, LNAM, EI, MINUS) VALUES (%1, 'Товар %1', 'шт', %2)").arg(tvr).arg(c.minus),
             QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (%1, 1, '2024-03-01', 2)").arg(10 * tvr),
             QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (%1, 1, '2024-03-01', 2)").arg(10 * tvr + 1)});
    }
    fb::Database first, second;
    first.attach(throughServer());
    second.attach(throughServer());
    tvr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++tvr;
        fb::Transaction one(first);
        fb::Transaction two(second);
        insertLine(one, 10 * tvr, 10 * tvr, tvr);
        // The first card is not committed yet: the second writer cannot see it.
        try {
            insertLine(two, 10 * tvr + 1, 10 * tvr + 1, tvr);
            ADD_FAILURE() << "a second card was made";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.isLockConflict()) << e.text().toStdString();
        }
        one.commit();
        // Written again, the line lands on the committed card.
        insertLine(two, 10 * tvr + 1, 10 * tvr + 1, tvr);
        two.commit();
    }
    first.detach();
    second.detach();
    EXPECT_EQ(store.rows("SELECT TVR, KOL, PROD FROM KARTS ORDER BY TVR"),
              (QList<QStringList>{{"1", "10", "7"}, {"2", "10", "7"}}));
}

// Four workstations write lines of the same goods as fast as they can:
// incomes, sales, production write-offs, quantities changed and lines deleted,
// each in a transaction of its own, tried again after a conflict as a clerk
// would. Afterwards each card holds exactly what its committed lines add up to.
TEST_F(RulesCards, EveryLineCountsWhenWorkstationsWriteTheSameGoodsAtOnce)
{
    constexpr int Workers = 4;
    const int rounds
        = qEnvironmentVariableIntValue("PANTRIX_CARD_ROUNDS") > 0 ? qEnvironmentVariableIntValue("PANTRIX_CARD_ROUNDS") : 300;
    // Goods 1 ordinary (its stock starts high enough for every sale), goods 2
    // may go below zero; documents 1 income, 2 outgoing, 8 production write-off.
    store.exec({"INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (1, 'Кефир', 'шт')",
                "INSERT INTO TVR (PRKEY, LNAM, EI, MINUS) VALUES (2, 'Хлеб', 'шт', 1)",
                "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (1, 1, '2024-03-01', 2)",
                "INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (2, 2, '2024-03-01', 5)",
                "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (8, 8, '2024-03-01')",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (1, 1, 1, 100000, 3)",
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (2, 1, 2, 10, 3)"});

    QMutex failuresLock;
    QStringList failures;
    auto work = [&](int worker) {
        try {
            fb::Database db;
            db.attach(throughServer());
            std::mt19937 random(unsigned(worker) * 7919u + 1u);
            QList<int> own; // keys of this workstation's lines still in the store
            int nextKey = 1000000 * (worker + 1);
            for (int i = 0; i < rounds; ++i) {
                const int goods = 1 + int(random() % 2);
                const int op = int(random() % 5);
                const int doc = op == 0 ? 1 : (op == 1 ? 8 : 2);
                const int changed = own.isEmpty() ? 0 : own[int(random() % unsigned(own.size()))];
                QString sql;
                if (op <= 2 || changed == 0)
                    sql = QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, PROD) VALUES (%1, %2, %3, %4, 4)")
                              .arg(nextKey)
                              .arg(doc)
                              .arg(goods)
                              .arg(1 + int(random() % 3));
                else if (op == 3)
                    sql = QStringLiteral("UPDATE DETAIL SET KOL = KOL + 1 WHERE PRKEY = %1").arg(changed);
                else
                    sql = QStringLiteral("DELETE FROM DETAIL WHERE PRKEY = %1").arg(changed);
                for (int attempt = 0;; ++attempt) {
                    fb::Transaction tr(db);
                    try {
                        fb::Statement st(tr);
                        st.prepare(sql);
                        st.execute();
                        tr.commit();
                        break;
                    } catch (const fb::Error& e) {
                        if (!e.isLockConflict() || attempt > 10000)
                            throw;
                        tr.rollback();
                        std::this_thread::yield();
                    }
                }
                if (sql.startsWith(QLatin1String("INSERT")))
                    own.append(nextKey++);
                else if (sql.startsWith(QLatin1String("DELETE")))
                    own.removeOne(changed);
            }
            db.detach();
        } catch (const std::exception& e) {
            const QMutexLocker locked(&failuresLock);
            failures.append(QString::fromUtf8(e.what()));
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
        workers.emplace_back(work, w);
    for (std::thread& t : workers)
        t.join();
    ASSERT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();

    // Each goods: its card, then what its lines add up to.
    for (const QStringList& r :
         store.rows("SELECT T.PRKEY, (SELECT KOL FROM KARTS K WHERE K.TVR = T.PRKEY),"
                    " (SELECT SUM(CASE WHEN O.TYP = 1 THEN D.KOL ELSE -D.KOL END) FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP"
                    "  WHERE D.TVR = T.PRKEY), (SELECT COUNT(*) FROM DETAIL D WHERE D.TVR = T.PRKEY)"
                    " FROM TVR T ORDER BY T.PRKEY"))
        EXPECT_EQ(r[1], r[2]) << "goods " << r[0].toStdString() << ", " << r[3].toStdString() << " lines";
}

} // namespace
