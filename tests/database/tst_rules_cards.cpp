// One stock card per goods: two workstations receiving the same new goods at
// the same moment. Through a private Firebird server, so that two connections
// share the store.

#include "support/NewStore.h"
#include "support/ServerSuite.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <gtest/gtest.h>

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

} // namespace
