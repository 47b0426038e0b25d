// Several workstations on one store through a real Firebird server.
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "support/ServerSuite.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Skipped when no server is available. Each test creates a new database file whose name comes from
// the shared counter. Schema statements are committed one at a time, so each later statement sees
// the objects created before it. Then one row is added: key 1 with KOL 10.
class ServerTest : public ServerSuite {
protected:
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no Firebird server installed";
        path = server->dataDir() + QStringLiteral("/store%1.fdb").arg(++counter);
        fb::Database db;
        db.create(params());
        fb::Transaction tr(db);
        for (const QString& sql : TestStore::schema()) {
            fb::Statement st(tr);
            st.prepare(sql, false);
            st.execute();
            tr.commit();
        }
        fb::Statement ins(tr);
        ins.prepare("INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, 10)");
        ins.execute();
        tr.commit();
        db.detach();
    }

    fb::ConnectParams params() const
    {
        fb::ConnectParams p;
        p.database = server->connectionString(path);
        p.user = server->user();
        p.password = server->password();
        return p;
    }

    // Shared by every test in the process, so no two tests ever reuse a database file name.
    static inline int counter = 0;
    QString path;
};

// While a's update is uncommitted, b's update of the same row fails at once instead of waiting.
// The error counts both as an update conflict and as a lock conflict.
TEST_F(ServerTest, SecondWorkstationGetsAnUpdateConflictAtOnce)
{
    fb::Database a, b;
    a.attach(params());
    b.attach(params());
    fb::Transaction ta(a), tb(b);
    fb::Statement ua(ta), ub(tb);
    ua.prepare("UPDATE DETAIL SET KOL=11 WHERE PRKEY=1");
    ua.execute();
    ub.prepare("UPDATE DETAIL SET KOL=12 WHERE PRKEY=1");
    try {
        ub.execute();
        FAIL() << "no conflict";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.isUpdateConflict()) << e.text().toStdString();
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_TRUE(e.text().contains("update conflicts with concurrent update")) << e.text().toStdString();
    }
    ta.commit();
    tb.rollback();
}

// b's refused post leaves its dataset in Edit with the user's 30 still in the field. Once a has
// committed, the same PostAndCommit succeeds, and a fresh read shows 30.
TEST_F(ServerTest, ConflictingEditInADatasetKeepsTheUsersValue)
{
    fb::Database a, b;
    a.attach(params());
    b.attach(params());
    Query qa(a), qb(b);
    for (Query* q : {&qa, &qb}) {
        q->sql = {"SELECT PRKEY, KOL FROM DETAIL"};
        q->modifySql = {"UPDATE DETAIL SET KOL=:KOL WHERE PRKEY=:OLD_PRKEY"};
        q->open();
        q->edit();
    }
    qa.field("KOL").setValue(20);
    qa.post(); // written, not yet committed
    qb.field("KOL").setValue(30);
    EXPECT_THROW(PostAndCommit(qb), fb::Error);
    EXPECT_EQ(qb.state(), Query::State::Edit);
    EXPECT_EQ(qb.field("KOL").asInteger(), 30);
    qa.transaction().commit();
    // Once the other workstation is done, the same edit goes through.
    PostAndCommit(qb);
    qb.transaction().commit();
    Query check(a);
    check.sql = {"SELECT KOL FROM DETAIL WHERE PRKEY=1"};
    check.open();
    EXPECT_EQ(check.field("KOL").asInteger(), 30);
}

// A refused login throws and leaves the Database disconnected.
TEST_F(ServerTest, WrongPasswordIsRefused)
{
    fb::ConnectParams p = params();
    p.password = "wrong";
    fb::Database db;
    EXPECT_THROW(db.attach(p), fb::Error);
    EXPECT_FALSE(db.isConnected());
}

// The backup file and the restored database are both created in the server's data folder through
// the services connection. Reading key 1 back from the restored copy checks the data survived the
// round trip.
TEST_F(ServerTest, BackupAndRestoreThroughTheServer)
{
    const fb::ServiceConnection conn{server->host(), server->user(), server->password()};
    const QString gbk = server->dataDir() + "/remote.gbk";
    fb::Backup(conn, path, gbk);
    EXPECT_TRUE(QFile::exists(gbk));
    const QString restored = server->dataDir() + "/restored.fdb";
    fb::Restore(conn, gbk, restored);
    fb::ConnectParams p = params();
    p.database = server->connectionString(restored);
    fb::Database db;
    db.attach(p);
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare("SELECT KOL FROM DETAIL WHERE PRKEY=1");
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 10);
}

} // namespace
