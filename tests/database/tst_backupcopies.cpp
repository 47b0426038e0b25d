// Backup copies beside a store database: when they are made, where, what a
// failure leaves, and restoring from them.
#include "core/Clock.h"
#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "db/fb/Services.h"
#include "platform/SettingsFile.h"
#include "support/TempRoot.h"
#include "support/NewStore.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace BackupCopies;

namespace {

// Each test gets its own settings root, a newly made store, a data module attached to that store,
// a fixed clock and a recorder for shown messages, so copies and messages can be checked without a
// real configuration or dialogs.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data module reads only the temporary root's settings file, so client, master and
        // standalone modes are chosen per test by writing that file.
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        // With the main connection attached, MakeBackupCopy backs up this store when no database
        // path is passed; tests that change the file on disk or restore over it detach first.
        dm->dbMain.attach(store.params());
        // age() sets file times back from this fixed now, so the hour limits in the due-rule cases
        // fall exactly where written.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
    }
    // Run after each test, even one ended by a failed assertion, so no fixed time reaches other
    // tests.
    void TearDown() override { Clock::reset(); }

    // Sets the file's modification time the given hours before Clock::now(); for example 24 puts
    // it exactly one day back, 8 * 24 eight days back.
    void age(const QString& file, int hours)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(Clock::now().addSecs(-hours * 3600), QFileDevice::FileModificationTime));
    }

    // Members are built in declaration order, so the root exists before dm reads its settings
    // path, and is destroyed after it.
    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    ScriptedMessages messages;
    // Built after messages so it can refer to it; while it lives, messages the code shows land in
    // messages.shown for the tests to inspect.
    ScriptedMessages::Install install{messages};
};

// A missing copy is due under any rule; a Daily copy is due from 24 hours, a Weekly one from 7 *
// 24, and Always at any age.
TEST_F(BackupTest, CopiesAreMadeBesideTheDatabaseOnlyWhenDue)
{
    struct Case {
        AgeRule rule;
        int ageHours;
        bool due;
    };
    const Case cases[] = {
        {AgeRule::Always, 0, true},      {AgeRule::Daily, 23, false},
        {AgeRule::Daily, 24, true},      {AgeRule::Weekly, 6 * 24 + 23, false},
        {AgeRule::Weekly, 7 * 24, true},
    };
    // The copy goes into a folder named after the copy beside the database and keeps the
    // database's base name with a .gbk suffix: store.fdb in F gives F/Yesterday/store.gbk.
    const QString target = CopyPath(store.path(), "Yesterday");
    EXPECT_EQ(target, store.folder() + "/Yesterday/store.gbk");
    EXPECT_TRUE(CopyIsDue(target, AgeRule::Weekly)); // no copy yet
    // None exists yet, so the copy is made and its folder created.
    ASSERT_TRUE(MakeBackupCopy(*dm, "Yesterday", AgeRule::Daily, false, false));
    ASSERT_TRUE(QFileInfo::exists(target));
    for (const Case& c : cases) {
        age(target, c.ageHours);
        EXPECT_EQ(CopyIsDue(target, c.rule), c.due) << int(c.rule) << " " << c.ageHours;
    }
    // A copy 5 hours old is not yet due under Daily, so MakeBackupCopy returns false without
    // showing anything; not being due is no failure.
    age(target, 5);
    EXPECT_FALSE(MakeBackupCopy(*dm, "Yesterday", AgeRule::Daily, false, false));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(BackupTest, FailedBackupKeepsThePreviousCopyAndSaysSo)
{
    // First a good copy is made, whose bytes are the yardstick for what a failed backup must
    // leave.
    const QString target = CopyPath(store.path(), "Reserv");
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false));
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A database that cannot be read makes the service fail.
    const QString broken = store.folder() + "/broken.fdb";
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("not a database");
    b.close();
    // broken.fdb lives in the store's folder, so its copy shares the Reserv folder; placing the
    // good copy there gives the failing backup a previous copy to keep.
    QDir().mkpath(store.folder() + "/Reserv");
    QFile::copy(target, CopyPath(broken, "Reserv"));
    // The last argument names the database to back up instead of the attached store.
    EXPECT_FALSE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, broken));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка архивации");
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось создать архив базы данных! (Reserv)\r\r"));
    QFile kept(CopyPath(broken, "Reserv"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    // Two files: the store's copy and broken.fdb's kept copy; any third would be a temporary the
    // failed backup left.
    EXPECT_EQ(QDir(store.folder() + "/Reserv").entryList(QDir::Files).size(), 2); // no temporary left
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(BackupTest, ACopyOfADamagedDatabaseFailsVerificationAndThePreviousCopyStays)
{
    // Enough goods for their key's index to have pages of its own at the end of the file.
    store.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                              "INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) "
                              "VALUES (:I, 'товар ' || :I, 'шт', 0, 0, 0, 0); I = I + 1; END END"));
    const QString target = CopyPath(store.path(), "Reserv");
    // Verify::Yes checks the new copy as well; on a sound store that raises no message.
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, QString(), Verify::Yes));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    const QByteArray good = Contents(target);
    // The connection is closed so the file can be damaged on disk and then backed up by its path.
    dm->dbMain.detach();
    // TVR's relation id tells DamageIndexPages whose index pages to spoil; at least one must be
    // hit for the check below to mean anything.
    const int tvr = store.scalar("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TVR'").toInt();
    ASSERT_GT(DamageIndexPages(store.path(), tvr), 0);

    // Now the copy's check fails: one message gives the caption, the copy's name and the errors
    // the check found.
    EXPECT_FALSE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path(), Verify::Yes));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка архивации");
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        "Не удалось создать архив базы данных! (Reserv)\r\rПроверка базы данных нашла ошибки:\r"))
        << messages.shown[0].text.toStdString();
    // The previous copy stays byte for byte, and only store.gbk is left in the folder, so no
    // temporary survives the failure.
    EXPECT_TRUE(Contents(target) == good);
    EXPECT_EQ(QDir(store.folder() + "/Reserv").entryList(QDir::Files), QStringList{"store.gbk"});
    // Unchecked, the engine's backup takes the damaged database without a word.
    EXPECT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path(), Verify::No));
}

// At exit the store is backed up and checked once: every copy due gets that
// one file, and the gauge goes from 0 to its end.
TEST_F(BackupTest, ExitBackupsBackUpOnceAndGiveEveryCopyDueThatFile)
{
    // This row is in the copies; the update below changes it, and the restore must bring it back.
    store.exec("INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) VALUES (1, 'в копии', 'шт', 0, 0, 0, 0)");
    QList<int> steps;
    int total = 0;
    // The callback gets the steps done and the total; returning true lets the work go on.
    // Recording every done value lets the test check the gauge starts at 0, ends at the total and
    // never goes back.
    MakeExitBackups(*dm, true, true, true, Verify::Yes, [&](int done, int all) {
        steps.append(done);
        total = all;
        return true;
    });
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    // The Reserv copy is the reference: Yesterday and Week must match it byte for byte, which
    // shows one backup file served each copy due.
    const QByteArray made = Contents(CopyPath(store.path(), "Reserv"));
    EXPECT_TRUE(IsBackupFile(CopyPath(store.path(), "Reserv")));
    for (const char* name : {"Reserv", "Yesterday", "Week"}) {
        EXPECT_TRUE(Contents(CopyPath(store.path(), name)) == made) << name;
        // Hidden files and folders are listed too, so a temporary file or folder left beside any
        // copy fails the check.
        EXPECT_EQ(QDir(store.folder() + "/" + name).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{"store.gbk"})
            << name;
    }
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), 0);
    EXPECT_EQ(steps.last(), total);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    store.exec("UPDATE TVR SET LNAM = 'другое'");
    // Week is restored after the update, and the row reads as it did when the copies were made.
    ASSERT_TRUE(RestoreBackupCopy(*dm, store.path(), "Week", false));
    EXPECT_EQ(store.scalar("SELECT LNAM FROM TVR WHERE PRKEY=1"), QStringLiteral("в копии"));
}

// A backup that fails its check is told once, and every copy due stays as it
// was; so does every copy when the progress asks to stop.
TEST_F(BackupTest, AFailedOrStoppedExitBackupKeepsEveryCopy)
{
    // The same 3000 goods as the verification test, so the index damage below has pages to spoil.
    store.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                              "INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) "
                              "VALUES (:I, 'товар ' || :I, 'шт', 0, 0, 0, 0); I = I + 1; END END"));
    // A first run with the defaults makes all three copies to compare against.
    MakeExitBackups(*dm, true, true, true);
    ASSERT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    const QStringList names = {"Reserv", "Yesterday", "Week"};
    QList<QByteArray> before;
    for (const QString& name : names) {
        before.append(Contents(CopyPath(store.path(), name)));
        // Eight days make each copy due, Week included, so a run that went through would replace
        // every one.
        age(CopyPath(store.path(), name), 8 * 24); // every copy due
    }
    auto unchanged = [&] {
        for (int i = 0; i < names.size(); ++i)
            EXPECT_TRUE(Contents(CopyPath(store.path(), names[i])) == before[i]) << names[i].toStdString();
    };
    // The progress answers false at once, stopping the run: no message and no copy changed.
    MakeExitBackups(*dm, true, true, true, Verify::Yes, [](int, int) { return false; });
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    unchanged();

    const int tvr = store.scalar("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TVR'").toInt();
    ASSERT_GT(DamageIndexPages(store.path(), tvr), 0);
    // With the store damaged the check fails once, the message names only Reserv, and the three
    // copies still match.
    MakeExitBackups(*dm, true, true, true, Verify::Yes);
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        "Не удалось создать архив базы данных! (Reserv)\r\rПроверка базы данных нашла ошибки:\r"))
        << messages.shown[0].text.toStdString();
    unchanged();
}

TEST_F(BackupTest, AFailedRestoreLeavesTheDatabaseAsItWas)
{
    // The store is closed so the restore may replace it and the insert below goes straight to the
    // file.
    dm->dbMain.detach();
    store.exec("INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) VALUES (1, 'остается', 'шт', 0, 0, 0, 0)");
    QDir().mkpath(store.folder() + "/Week");
    QFile bad(CopyPath(store.path(), "Week"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 50000 bytes of 'x' are no backup, so the restore throws.
    bad.write(QByteArray(50000, 'x'));
    bad.close();
    EXPECT_ANY_THROW(RestoreBackupCopy(*dm, store.path(), "Week", false));
    EXPECT_EQ(store.scalar("SELECT LNAM FROM TVR WHERE PRKEY=1"), QStringLiteral("остается"));
    // Only store.fdb is left in the store's folder: the failed restore kept the database and left
    // no temporary beside it.
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files), QStringList{"store.fdb"});

    // A store that a connection uses is not replaced under it.
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path()));
    dm->dbMain.attach(store.params());
    // With the connection attached the restore must throw a UserError naming the path instead of
    // replacing the file.
    try {
        RestoreBackupCopy(*dm, store.path(), "Reserv", false);
        ADD_FAILURE() << "restored under an open connection";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "База данных сейчас открыта: \"" + store.path() + "\". Закройте ее и повторите.");
    }
    dm->dbMain.detach();
    // Once detached, the same copy restores, again leaving only store.fdb.
    EXPECT_TRUE(RestoreBackupCopy(*dm, store.path(), "Reserv", false));
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files), QStringList{"store.fdb"});
}

// Drill: copies cut at a tenth, a half and 85 % of their length (a copy
// half-written when the computer went off, a file cut in transfer), and a
// sound copy of another database, the master list. None may take the store's
// place: each is refused with its reason, the store keeps every row, index
// and trigger, and nothing is left beside it.
TEST_F(BackupTest, ACutCopyOrACopyOfAnotherDatabaseNeverReplacesTheStore)
{
    dm->dbMain.detach();
    // Goods, a document and one of its lines, so the snapshot and the restore cover more than one
    // table.
    store.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                "INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) VALUES (:I, 'товар ' || :I, 'шт', 0, 0, 0, 0); "
                "I = I + 1; END END",
                "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM) VALUES (1,1,'2024-03-01',2,'7')",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (1,1,11,4,10,12)"});
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path()));
    const QByteArray good = Contents(CopyPath(store.path(), "Reserv"));
    // The snapshot holds every row, and objects counts user triggers and active indexes; together
    // they show a refused restore took nothing away.
    const QList<QStringList> before = store.snapshot();
    const QString objects = "SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0) || ' ' || "
                            "(SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 0 OR RDB$INDEX_INACTIVE IS NULL) "
                            "FROM RDB$DATABASE";
    const QString objectsBefore = store.scalar(objects);

    QTemporaryDir other;
    struct Case {
        QString name;
        QString reason; // the message holds it
    };
    QList<Case> cases;
    // Integer arithmetic cuts the good copy: a 1,000,000-byte copy would give files of 100,000,
    // 500,000 and 850,000 bytes. Each must be refused because its restore does not reach the end.
    for (const int percent : {10, 50, 85}) {
        const QString cut = other.filePath(QStringLiteral("cut%1.gbk").arg(percent));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good.left(good.size() * percent / 100));
        file.close();
        cases.append({cut, "неполный или поврежден: восстановление из него не дошло до конца."});
    }
    // A file that is no copy at all.
    const QString garbage = other.filePath("garbage.gbk");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'x'));
    }
    cases.append({garbage, "не является архивом базы данных или поврежден."});
    // The master list: a sound database, and no store.
    fb::ConnectParams master;
    master.database = other.filePath("fb_util.ssm");
    master.dialect = 3;
    // A master list registered with the store and backed up by the engine gives a sound copy that
    // is not a store; its refusal names the missing settings row and tables.
    MasterDatabase::Create(master);
    MasterDatabase::RegisterStore(master, store.path(), "Склад");
    fb::Backup({}, master.database, other.filePath("master.gbk"));
    cases.append({other.filePath("master.gbk"),
                  "не получилась база данных склада этой программы:\rнет строки настроек склада;\r"
                  "нет таблиц: "});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        try {
            // RestoreOver is called directly through a local service; the exception text must name
            // the file and carry the case's reason.
            RestoreOver(LocalService(*dm), c.name, store.path());
            ADD_FAILURE() << "restored";
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(text.contains(c.name)) << text.toStdString();
            EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        }
        // The check of a new copy goes the same way.
        try {
            // VerifyBackup must refuse the same file with a UserError that starts with the
            // cannot-restore line and holds the same reason.
            VerifyBackup(LocalService(*dm), store.path(), c.name);
            ADD_FAILURE() << "verified";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().startsWith("Архив не восстанавливается:\r")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        // After each case: only store.fdb beside the store, no .fdb left in the other folder by a
        // trial restore, and the same objects and rows.
        EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files), QStringList{"store.fdb"});
        EXPECT_EQ(QDir(other.path()).entryList({"*.fdb"}, QDir::Files), QStringList{});
        EXPECT_EQ(store.scalar(objects), objectsBefore);
        EXPECT_TRUE(store.snapshot() == before);
    }
    // The same through the store selection's path.
    QFile::remove(CopyPath(store.path(), "Week"));
    QDir().mkpath(store.folder() + "/Week");
    ASSERT_TRUE(QFile::copy(cases[1].name, CopyPath(store.path(), "Week")));
    EXPECT_ANY_THROW(RestoreBackupCopy(*dm, store.path(), "Week", false));
    EXPECT_TRUE(store.snapshot() == before);

    // The whole copy restores.
    store.exec("UPDATE TVR SET LNAM = 'после' WHERE PRKEY = 5");
    ASSERT_TRUE(RestoreBackupCopy(*dm, store.path(), "Reserv", false));
    EXPECT_TRUE(store.snapshot() == before);
    EXPECT_EQ(store.scalar(objects), objectsBefore);
}

// Drill of killed backups and restores: their temporary files stay beside the
// store and in the copies' folders. The next backup or restore there removes
// those nobody has written for a day, and nothing else.
TEST_F(BackupTest, TemporaryFilesOfKilledBackupsAndRestoresAreRemovedWhenStale)
{
    dm->dbMain.detach();
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path()));
    // The ages below are set from the real current time.
    const QDateTime now = QDateTime::currentDateTime();
    auto leave = [](const QString& path, const QDateTime& written) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left behind");
        f.flush();
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    };
    const QString reserv = store.folder() + "/Reserv/";
    const QString folder = store.folder() + "/";
    // Names with the temporary prefix and sixteen hex digits are the code's own; those older than
    // a day go, the hour-old one stays, and other names and old.fdb are kept whatever their age.
    leave(reserv + "~pantrix-00112233445566ff.gbk", now.addDays(-2)); // stale
    leave(reserv + "~pantrix-0011223344556600.gbk", now.addSecs(-3600)); // being written
    leave(folder + "~pantrix-a0b1c2d3e4f50617.fdb", now.addDays(-3)); // stale
    leave(folder + "~pantrix-notours.fdb", now.addDays(-3)); // another name
    leave(folder + "old.fdb", now.addDays(-30));

    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false, store.path()));
    // The backup cleaned only the copies' folder: the two-day-old temporary is gone, the hour-old
    // one stays.
    EXPECT_EQ(QDir(reserv).entryList(QDir::Files | QDir::Hidden), (QStringList{"store.gbk", "~pantrix-0011223344556600.gbk"}));
    ASSERT_TRUE(RestoreBackupCopy(*dm, store.path(), "Reserv", false));
    // The restore cleaned the store's folder: the three-day-old temporary with sixteen hex digits
    // is gone, the other prefixed name and old.fdb remain.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"old.fdb", "store.fdb", "~pantrix-notours.fdb"}));
}

TEST_F(BackupTest, SilentFailureShowsNothingAndMissingDatabaseIsSkipped)
{
    // A database that does not exist gives false, and not even the Week folder is made.
    EXPECT_FALSE(MakeBackupCopy(*dm, "Week", AgeRule::Weekly, false, false, store.folder() + "/missing.fdb"));
    EXPECT_FALSE(QFileInfo::exists(store.folder() + "/Week"));
    // A full path into folders that do not exist fails; with both flags true nothing is shown.
    EXPECT_FALSE(MakeBackupCopy(*dm, store.folder() + "/no/such/dir/x.gbk", AgeRule::Always, true, true));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(BackupTest, ExitBackupsCloseTheStoreAndRestoreBringsBackTheCopy)
{
    store.exec("INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) VALUES (1, 'в копии', 'шт', 0, 0, 0, 0)");
    // With the third flag false no Week copy is made; after the run the main connection is closed.
    MakeExitBackups(*dm, true, true, false);
    EXPECT_FALSE(dm->dbMain.isConnected());
    EXPECT_TRUE(QFileInfo::exists(CopyPath(store.path(), "Reserv")));
    EXPECT_TRUE(QFileInfo::exists(CopyPath(store.path(), "Yesterday")));
    EXPECT_FALSE(QFileInfo::exists(CopyPath(store.path(), "Week")));

    store.exec("UPDATE TVR SET LNAM = 'другое'");
    ASSERT_TRUE(RestoreBackupCopy(*dm, store.path(), "Yesterday", false));
    EXPECT_EQ(store.scalar("SELECT LNAM FROM TVR WHERE PRKEY=1"), QStringLiteral("в копии"));
    // With no Week copy the restore returns false rather than throwing.
    EXPECT_FALSE(RestoreBackupCopy(*dm, store.path(), "Week", false));
}

TEST_F(BackupTest, ClientMakesNoCopies)
{
    // bStandalone 0 makes a client; its MakeBackupCopy returns false and writes no copy.
    SettingsFile(root.settingsPath()).writeInteger("Status", "bStandalone", 0);
    TdtmdlDataStoreProto client(root.settingsPath());
    EXPECT_FALSE(MakeBackupCopy(client, "Reserv", AgeRule::Always, false, false, store.path()));
    EXPECT_FALSE(QFileInfo::exists(CopyPath(store.path(), "Reserv")));
}

TEST_F(BackupTest, CopiesTakeTheModeAndGroupOfTheStore)
{
    struct Case {
        mode_t folder, file, copyFolder;
    };
    // A world-writable (sticky) folder of stores gives the copies' folder no
    // more than the store file's own access.
    const Case cases[] = {{0770, 0660, 0770}, {0700, 0600, 0700}, {02750, 0640, 02750}, {01777, 0660, 0770}, {0777, 0600, 0700}};
    // Root may give any group; another user its own.
    const gid_t group = geteuid() == 0 ? 1 : getegid();
    const QByteArray folder = QFile::encodeName(store.folder());
    const QByteArray file = QFile::encodeName(store.path());
    // A uid of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(folder.constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chown(file.constData(), uid_t(-1), group), 0);
    const QString target = CopyPath(store.path(), "Reserv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(::chmod(folder.constData(), c.folder), 0);
        ASSERT_EQ(::chmod(file.constData(), c.file), 0);
        ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false));
        struct stat copy {
        }, copyFolder{};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &copy), 0);
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(target).path()).constData(), &copyFolder), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type.
        EXPECT_EQ(copy.st_mode & 07777, c.file);
        EXPECT_EQ(copy.st_gid, group);
        EXPECT_EQ(copyFolder.st_mode & 07777, c.copyFolder);
        EXPECT_EQ(copyFolder.st_gid, group);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(BackupTest, ArchiveFolderGetsACopyOfTheCopies)
{
    ASSERT_TRUE(MakeBackupCopy(*dm, "Reserv", AgeRule::Always, false, false));
    // Another store's copy in the same folder stays where it is.
    QFile other(store.folder() + "/Reserv/other.gbk");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("gbk");
    other.close();
    const QString archive = root.file("archive");
    // Only the store's own copy goes to the archive; other.gbk stays behind.
    CopyBackupFolder("Reserv", archive, store.path());
    EXPECT_EQ(QDir(archive + "/Reserv").entryList(QDir::Files), QStringList{"store.gbk"});
    CopyBackupFolder("Week", archive, store.path()); // no such copy: an empty folder
    EXPECT_TRUE(QDir(archive + "/Week").entryList(QDir::Files).isEmpty());
    CopyBackupFolder("Reserv", "   ", store.path()); // no archive folder: nothing
    // A target occupied by a file cannot be created.
    QFile blocker(root.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A file named like the archive folder stops the folder's creation; one message names the
    // folder path.
    CopyBackupFolder("Reserv", root.file("blocked"), store.path());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Не удается создать каталог: " + root.file("blocked") + "/Reserv/");
    // A copy that cannot be written (a folder holds its name) says so.
    QDir().mkpath(root.file("held/Reserv/store.gbk/inside"));
    EXPECT_THROW(CopyBackupFolder("Reserv", root.file("held"), store.path()), UserError);
}

} // namespace

#include "support/FbTestServer.h"

namespace {

// In master mode the copies are made by this computer's server, reached at
// the port that "DB"/"MasterIP" names.
TEST(BackupCopiesOnServer, MasterModeUsesTheLocalServerAtTheConfiguredPort)
{
    if (!FbTestServer::available())
        GTEST_SKIP() << "no Firebird server installed";
    FbTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    TempRoot root;
    {
        // Written in its own block, so the SettingsFile is gone before the data module reads the
        // same file.
        SettingsFile ini(root.settingsPath());
        ini.writeInteger("Status", "bStandalone", 0);
        ini.writeInteger("Status", "bIsMaster", 1);
        ini.writeString("DB", "MasterIP", server.host());
        ini.writeString("DB", "Password", server.password());
    }
    TdtmdlDataStoreProto dm(root.settingsPath());
    const QString path = server.dataDir() + "/master.fdb";
    // In master mode the store is reached as localhost, the server's port and the path.
    EXPECT_EQ(dm.storeConnectionString(path), "localhost/" + QString::number(server.port()) + ":" + path);
    // A store of the program: only such a copy is restored.
    const NewStore source;
    // The file must be a store of this program, or its copy would be refused on restore.
    ASSERT_TRUE(QFile::copy(source.path(), path));
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    EXPECT_TRUE(MakeBackupCopy(dm, "Reserv", AgeRule::Always, false, false, path));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(CopyPath(path, "Reserv")));
    // The copy made through the server restores over the same path.
    EXPECT_TRUE(RestoreBackupCopy(dm, path, "Reserv", false));
}

} // namespace
