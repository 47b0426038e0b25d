// Services of the store data module over a real store database.
#include "core/Cp1251.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class DataStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module gets a settings path inside the temporary folder, but no file is written
        // there, so it starts from its defaults (the credentials test below checks them).
        dm = std::make_unique<TdtmdlDataStoreProto>(dir.filePath("Pantrix.ini"));
        // Every test starts with the module's main connection attached to this fixture's own test
        // store.
        dm->dbMain.attach(store.params());
    }

    QTemporaryDir dir;
    TestStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
};

TEST_F(DataStoreTest, NextKeyTakesTheGeneratorsNextValue)
{
    // The test store's TVR generator stands at 100, so the first call gives 101 and the next 102;
    // the DETAIL generator stands at 0 and gives 1.
    EXPECT_EQ(dm->NextKey("TVR"), 101);
    EXPECT_EQ(dm->NextKey("TVR"), 102);
    EXPECT_EQ(dm->NextKey("DETAIL"), 1);
    // Read with step 0 over the store's own connection: it shows 102, so both calls above really
    // advanced the generator.
    EXPECT_EQ(store.scalar("SELECT GEN_ID(TVR_PRKEY_GEN, 0) FROM RDB$DATABASE"), "102");
    // A table name carrying SQL text must not become part of the statement: the call throws
    // instead of running it.
    EXPECT_THROW(dm->NextKey("TVR_PRKEY_GEN,1) FROM RDB$DATABASE; --"), fb::Error);
    // A table that has no generator throws as well.
    EXPECT_THROW(dm->NextKey("NOSUCH"), fb::Error);
    // No transaction of the connection stays open after it (one left open
    // keeps every later version of every row the store writes).
    fb::Transaction tr(dm->dbMain);
    // The check runs in a transaction of its own, so that transaction is the one the count of 1
    // below stands for.
    fb::Statement st(tr);
    st.prepare("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    st.execute();
    ASSERT_TRUE(st.fetch());
    // 1 means only this check's transaction is open: none of the NextKey calls, the failing ones
    // included, left one behind.
    EXPECT_EQ(st.value(0).toInt(), 1);
    st.closeCursor();
    tr.commit();
}

TEST_F(DataStoreTest, ReadFieldTextReadsTextBlobsAndValueListsAndNothingForAMissingRow)
{
    // A value list of one entry in the form WriteListValue builds, with \x01 closing the entry.
    const QString list = QStringLiteral("StoreCapt=Склад\x01");
    // Written over the store's own connection; NOTE is a text blob and keeps its line break.
    store.exec({"INSERT INTO TVR (PRKEY, NAM, NOTE, PRICE) VALUES (1, 'Мука', 'Описание\nтовара', 12.5)"});
    {
        // ETC is set through a module query with a bound parameter, so it goes into the binary
        // blob the way the module writes it; freeing the query commits it before ReadFieldText
        // runs.
        Query* q = dm->NewQuery();
        q->sql = {"UPDATE TVR SET ETC=:ETC WHERE PRKEY=1"};
        q->setParam("ETC", list);
        q->execSql();
        dm->FreeQuery(q);
    }
    EXPECT_EQ(dm->ReadFieldText("TVR", "NAM", 1), QStringLiteral("Мука"));
    EXPECT_EQ(dm->ReadFieldText("TVR", "NOTE", 1), QStringLiteral("Описание\nтовара"));
    EXPECT_EQ(dm->ReadFieldText("TVR", "ETC", 1), list);
    // A numeric column comes back as its text: 12.5 reads as "12.5".
    EXPECT_EQ(dm->ReadFieldText("TVR", "PRICE", 1), QStringLiteral("12.5"));
    // A missing row gives a null QString, not an error.
    EXPECT_EQ(dm->ReadFieldText("TVR", "NAM", 999), QString());
    // A field name carrying SQL text is refused rather than run.
    EXPECT_THROW(dm->ReadFieldText("TVR", "NAM FROM TVR --", 1), fb::Error);
}

TEST_F(DataStoreTest, PrivateQueriesCommitTheirWorkWhenFreed)
{
    Query* q = dm->NewQuery();
    q->sql = {"INSERT INTO TVR (PRKEY, NAM) VALUES (:PRKEY, :NAM)"};
    q->setParam("PRKEY", dm->NextKey("TVR"));
    q->setParam("NAM", QStringLiteral("Сахар"));
    EXPECT_EQ(q->execSql(), 1);
    // The store's own connection sees no row while the private query's transaction is still open.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR"), "0"); // not committed yet
    // Freeing the query commits its transaction; after that the other connection sees the row.
    dm->FreeQuery(q);
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR"), QStringLiteral("Сахар"));
}

TEST_F(DataStoreTest, ScopedPrivateQueryCommitsWhenFreedAndRollsBackWhenLeftByAnError)
{
    // On the normal path q.free() commits the insert; when the throw leaves the scope first, the
    // TPrivateQuery goes out of scope unfreed and its work is rolled back.
    auto insert = [&](const QString& name, bool fail) {
        TPrivateQuery q(*dm);
        q->sql = {"INSERT INTO TVR (PRKEY, NAM) VALUES (:PRKEY, :NAM)"};
        q->setParam("PRKEY", dm->NextKey("TVR"));
        q->setParam("NAM", name);
        q->execSql();
        // The insert has already run by this point, so only the rollback can keep this row out.
        if (fail)
            throw std::runtime_error("refused");
        q.free();
    };
    insert(QStringLiteral("Сахар"), false);
    EXPECT_THROW(insert(QStringLiteral("Соль"), true), std::runtime_error);
    // LIST of all names shows one name: the first insert was committed and the refused one was
    // undone.
    EXPECT_EQ(store.scalar("SELECT LIST(NAM) FROM TVR"), QStringLiteral("Сахар"));
}

TEST_F(DataStoreTest, ModeFollowsTheSettingsFile)
{
    struct Case {
        const char* contents;
        bool standalone;
        bool localServer;
        const char* connection;
    };
    // An empty file means standalone with a local server and the plain path; bStandalone=1 wins
    // over bIsMaster=0; a non-standalone master is a local server; a non-standalone client is not;
    // both non-standalone cases get the localhost: prefix.
    const Case cases[] = {
        {"", true, true, "/d/s.fdb"},
        {"[Status]\nbStandalone=1\nbIsMaster=0\n", true, true, "/d/s.fdb"},
        {"[Status]\nbStandalone=0\nbIsMaster=1\n", false, true, "localhost:/d/s.fdb"},
        {"[Status]\nbStandalone=0\n", false, false, "localhost:/d/s.fdb"},
    };
    for (const Case& c : cases) {
        // The same file serves every case; Truncate stops a shorter case from keeping the tail of
        // a longer one.
        QFile f(dir.filePath("mode.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contents);
        f.close();
        // A fresh module is built after the file is written, so it sees this case's contents.
        TdtmdlDataStoreProto module(dir.filePath("mode.ini"));
        EXPECT_EQ(module.IsStandalone(), c.standalone) << c.contents;
        EXPECT_EQ(module.IsLocalServer(), c.localServer) << c.contents;
        EXPECT_EQ(module.storeConnectionString("/d/s.fdb"), QString::fromLatin1(c.connection)) << c.contents;
    }
    dm.reset();
}

TEST_F(DataStoreTest, DatabaseCredentialsComeFromTheSettingsWithDefaults)
{
    EXPECT_EQ(dm->databaseUser(), "SYSDBA");
    EXPECT_EQ(dm->databasePassword(), "quovintal");
    // Changed through the module's Settings, the password reaches connectParams at the next call,
    // not only when the module is built.
    dm->Settings->writeString("DB", "Password", "other");
    EXPECT_EQ(dm->connectParams("/x.fdb").password, "other");
}

TEST_F(DataStoreTest, OpenStoreClosesDatasetsAndSwitchesTheConnection)
{
    // A second store whose row 7 does not exist in the first.
    TestStore second;
    second.exec({"INSERT INTO TVR (PRKEY, NAM) VALUES (7, 'второй')"});
    dm->qryAny->sql = {"SELECT PRKEY FROM TVR"};
    // A dataset left open on the old connection, which OpenStore must close before switching.
    dm->qryAny->open();
    dm->OpenStore(second.path());
    EXPECT_FALSE(dm->qryAny->isOpen());
    // Reading row 7 proves the module now reads the second store.
    EXPECT_EQ(dm->ReadFieldText("TVR", "NAM", 7), QStringLiteral("второй"));
    // Switching stores keeps this module as the one instance() returns.
    EXPECT_EQ(TdtmdlDataStoreProto::instance(), dm.get());
}

TEST(Services, BackupAndRestoreRoundTripAndFailuresAreReported)
{
    TestStore store;
    store.exec({"INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'до архива')"});
    const QString gbk = store.folder() + "/copy.gbk";
    QStringList lines;
    // The callback collects the service's output lines; a backup that printed nothing fails the
    // check below.
    fb::Backup({}, store.path(), gbk, [&](const QString& l) { lines << l; });
    ASSERT_TRUE(QFile::exists(gbk));
    EXPECT_FALSE(lines.isEmpty());

    store.exec({"UPDATE TVR SET NAM='после' WHERE PRKEY=1"});
    // Restoring over the existing file replaces its data with the copy's, so the name goes back to
    // its value at backup time.
    fb::Restore({}, gbk, store.path());
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=1"), QStringLiteral("до архива"));

    const QString restored = store.folder() + "/new.fdb";
    fb::Restore({}, gbk, restored);
    EXPECT_TRUE(QFile::exists(restored));

    // Either service throws fb::Error when a path it needs cannot be used, here a target folder
    // that does not exist.
    EXPECT_THROW(fb::Backup({}, store.path(), store.folder() + "/no/such/folder/x.gbk"), fb::Error);
    EXPECT_THROW(fb::Restore({}, store.folder() + "/missing.gbk", restored), fb::Error);
}

// A copy cut short (a copy half-written, a file cut in transfer) makes the
// service stop where the file ends, without an error status: only its own
// output tells. The restore must say so instead of leaving a database with
// part of the rows, its indexes inactive and its triggers missing; and the
// engine's question for the next volume must not wait on the terminal.
TEST(Services, ACutCopyIsARestoreThatFailedAndNobodyIsAskedForTheRest)
{
    TestStore store;
    // 3000 rows make the copy long, so each cut below ends inside the data rather than near its
    // start.
    store.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                "INSERT INTO TVR (PRKEY, NAM) VALUES (:I, 'товар ' || :I); I = I + 1; END END"});
    const QString gbk = store.folder() + "/copy.gbk";
    fb::Backup({}, store.path(), gbk);
    QFile whole(gbk);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();

    // Standard input that never answers, as a terminal nobody types into.
    int pipeEnds[2];
    // The read end becomes standard input; the write end stays open, so a read blocks instead of
    // seeing end of input.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Kept so standard input can be put back once the restores are done.
    const int savedInput = ::dup(STDIN_FILENO);
    ASSERT_GE(::dup2(pipeEnds[0], STDIN_FILENO), 0);
    // Should a restore wait for an answer, it gets the end of input after a while.
    std::atomic<bool> done{false};
    // Waits up to 300 steps of 100 ms (30 s), or less once done is set, then closes the write end
    // so any blocked read gets end of input.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(pipeEnds[1]);
    });
    for (const int percent : {10, 50, 85}) {
        SCOPED_TRACE(percent);
        const QString cut = store.folder() + QStringLiteral("/cut%1.gbk").arg(percent);
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Keeps that share of the bytes, rounded down: for 1,000,000 bytes and 85 that is 850,000.
        file.write(bytes.left(bytes.size() * percent / 100));
        file.close();
        QElapsedTimer timer;
        timer.start();
        try {
            fb::Restore({}, cut, store.folder() + "/restored.fdb");
            // Reached only when the restore returned without throwing.
            ADD_FAILURE() << "a cut copy restored";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(
                e.text().startsWith("Архив \"" + cut + "\" неполный или поврежден: восстановление из него не дошло до конца."))
                << e.text().toStdString();
        }
        // 20 s is well under the watchdog's 30 s, so a restore that sat waiting for an answer
        // until the watchdog closed the pipe still fails here.
        EXPECT_LT(timer.elapsed(), 20000);
    }
    done = true;
    watchdog.join();
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(pipeEnds[0]);
    // The whole copy still restores.
    fb::Restore({}, gbk, store.folder() + "/restored.fdb");
}

} // namespace
