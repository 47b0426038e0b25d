// The end of a session: the backup copies refreshed by their flags and age
// rules, a failing copy that keeps its predecessor, and the archive folder.
#include "tst_startup_support.h"

#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace startuptest;

namespace {

// Fixed instant that SetUp installs as the clock's now, so the hours given to age() count back
// from a known moment instead of the wall clock.
const QDateTime Now(QDate(2026, 12, 13), QTime(12, 0));

// Fixture: one store file under the root's Databases folder, registered in the master database,
// with scripted messages and start-up seams in place for every test.
class ExitBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies are expected in sibling folders of this file, one per copy name (see copy()).
        path = root.file("Databases/Pantrix1.fdb");
        placeStore(path);
        // Registered in the master database under a caption, so that StartSession({}, nullptr)
        // opens this store without asking which one to use.
        registerStore(masterParams(root.masterPath()), path, QStringLiteral("Склад"));
        // Set before any session starts, so the age rules applied at session end and the times set
        // by age() share the same now.
        Clock::setFixed(Now);
    }

    // For example, copy("Week") gives the root's Databases/Week/Pantrix1.gbk; every test touches
    // these files only after StartSession has run.
    QString copy(const QString& name) const { return root.file("Databases/" + name + "/Pantrix1.gbk"); }

    // Sets the copy's modification time to the given age before the clock's now.
    void age(const QString& name, qint64 hours)
    {
        // The file must already exist; age() writes nothing to it and changes only its timestamp.
        QFile f(copy(name));
        // setFileTime needs an open file; a failed ASSERT here leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Goes back hours*3600 seconds, so a negative age dates the copy in the future; for
        // example, -25 gives 25 hours after Now.
        ASSERT_TRUE(f.setFileTime(Clock::now().addSecs(-hours * 3600), QFileDevice::FileModificationTime));
    }
    // A copy that is rewritten gets a new modification time, which is the only sign remadeAfter
    // uses.
    QDateTime modified(const QString& name) const { return QFileInfo(copy(name)).lastModified(); }

    // Starts a session, ages the copies, ends the session; reports which copies were made anew.
    QStringList remadeAfter(qint64 reservAge, qint64 yesterdayAge, qint64 weekAge)
    {
        std::unique_ptr<Session> session = StartSession({}, nullptr);
        // ADD_FAILURE rather than ASSERT because this helper returns a value; the empty list it
        // returns then fails every case that expects at least one copy to be remade.
        if (!session) {
            ADD_FAILURE() << "the session did not start";
            return {};
        }
        // The fixed order Reserv, Yesterday, Week is also the order of the returned list, so it
        // can be compared directly with a case's expected list.
        const QList<std::pair<QString, qint64>> ages = {{"Reserv", reservAge}, {"Yesterday", yesterdayAge}, {"Week", weekAge}};
        QMap<QString, QDateTime> before;
        // The times are read back after ageing, because the file system may keep them at a coarser
        // precision than the one set.
        for (const auto& [name, hours] : ages) {
            age(name, hours);
            before[name] = modified(name);
        }
        // Ending the session is what refreshes the due copies; afterwards the main database must
        // be disconnected.
        EndSession(*session);
        EXPECT_FALSE(session->store->dbMain.isConnected());
        QStringList remade;
        // A copy counts as remade only if its modification time differs from the one taken just
        // before EndSession.
        for (const auto& [name, hours] : ages)
            if (modified(name) != before[name])
                remade.append(name);
        return remade;
    }

    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
    QString path;
};

// One age case: the Yesterday and Week ages in hours and the copies expected to be remade; Reserv
// is always aged 1 hour.
struct AgeCase {
    const char* name;
    qint64 yesterdayHours;
    qint64 weekHours;
    QStringList remade;
};
// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const AgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExitBackupAges : public ExitBackupTest, public ::testing::WithParamInterface<AgeCase> { };

// Reserv, only an hour old, is remade in every case, so its refresh does not depend on age;
// Yesterday and Week each depend on their own age.
TEST_P(ExitBackupAges, YesterdayAndWeekAreRemadeOnlyByTheirAge)
{
    // Any message shown, such as an archiving error, fails the case, and its texts are printed.
    EXPECT_EQ(remadeAfter(1, GetParam().yesterdayHours, GetParam().weekHours), GetParam().remade);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

// The cases sit on the boundaries: Yesterday is kept at 23 hours and remade at 24, Week is kept at
// 167 hours (7*24-1) and remade at 168; copies dated in the future are remade as well.
INSTANTIATE_TEST_SUITE_P(Cases, ExitBackupAges,
                         ::testing::Values(AgeCase{"AllFresh", 23, 7 * 24 - 1, {"Reserv"}},
                                           AgeCase{"ADayOld", 24, 7 * 24 - 1, {"Reserv", "Yesterday"}},
                                           AgeCase{"AWeekOld", 24, 7 * 24, {"Reserv", "Yesterday", "Week"}},
                                           AgeCase{"OnlyTheWeekIsOld", 2, 30 * 24, {"Reserv", "Week"}},
                                           AgeCase{"CopiesFromTheFuture", -25, -8 * 24, {"Reserv", "Yesterday", "Week"}}),
                         [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// Store options written before the session, and the copies expected to be remade when every copy
// is 30 days old.
struct FlagCase {
    const char* name;
    QList<QPair<QString, QString>> options;
    QStringList remade;
};
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExitBackupFlags : public ExitBackupTest, public ::testing::WithParamInterface<FlagCase> { };

TEST_P(ExitBackupFlags, TheOptionFlagsSwitchCopiesOff)
{
    // The options are written into the store database itself, through storeParams(path), before
    // any session opens it.
    for (const auto& [name, value] : GetParam().options)
        setStoreOption(storeParams(path), name, value);
    // Every copy is old enough to be remade when its flag is set.
    EXPECT_EQ(remadeAfter(30 * 24, 30 * 24, 30 * 24), GetParam().remade);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// From the cases: "-1" and "True" count as on, "0" and "False" as off, a missing option counts as
// on, and a value that is not recognised leaves the default, which is on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitBackupFlags,
    ::testing::Values(FlagCase{"DefaultsAreSet", {}, {"Reserv", "Yesterday", "Week"}},
                      FlagCase{"ExplicitlySet",
                               {{"ReservBackupFlag", "-1"}, {"YesterdayBackupFlag", "True"}, {"WeekBackupFlag", "-1"}},
                               {"Reserv", "Yesterday", "Week"}},
                      FlagCase{"ReservOff", {{"ReservBackupFlag", "0"}}, {"Yesterday", "Week"}},
                      FlagCase{"YesterdayOff", {{"YesterdayBackupFlag", "0"}}, {"Reserv", "Week"}},
                      FlagCase{"WeekOff", {{"WeekBackupFlag", "False"}}, {"Reserv", "Yesterday"}},
                      FlagCase{"AllOff", {{"ReservBackupFlag", "0"}, {"YesterdayBackupFlag", "0"}, {"WeekBackupFlag", "0"}}, {}},
                      FlagCase{"UnreadableValueKeepsTheDefault", {{"WeekBackupFlag", "нет"}}, {"Reserv", "Yesterday", "Week"}}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// The store file is swapped for 20000 bytes of 'x' before EndSession; one error message naming
// Reserv is expected, and the Reserv copy must be left untouched, with no other file beside it.
TEST_F(ExitBackupTest, AFailingCopyKeepsThePreviousOneAndSaysSo)
{
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    QFile reserv(copy("Reserv"));
    ASSERT_TRUE(reserv.open(QIODevice::ReadOnly));
    // The Reserv copy's bytes are taken right after start, to compare them after the failed
    // refresh.
    const QByteArray before = reserv.readAll();
    reserv.close();
    // Yesterday and Week are only an hour old and so not due, which leaves Reserv as the only copy
    // attempted and hence exactly one message.
    age("Yesterday", 1);
    age("Week", 1);

    // The database file is replaced by something the backup cannot read.
    ASSERT_TRUE(QFile::rename(path, path + ".moved"));
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(20000, 'x'));
    broken.close();

    EndSession(*session);

    // Exactly one message; the texts are printed if the count differs.
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка архивации");
    // Only the start of the text is fixed; what follows it is not checked.
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось создать архив базы данных! (Reserv)\r\r"));
    ASSERT_TRUE(reserv.open(QIODevice::ReadOnly));
    EXPECT_EQ(reserv.readAll(), before);
    // The folder holds only the previous copy, with no partial or temporary file left next to it.
    EXPECT_EQ(QDir(root.file("Databases/Reserv")).entryList(QDir::Files), QStringList{"Pantrix1.gbk"});
}

// With an archive folder set, each copy must also appear there under the same name, byte for byte
// equal to the copy beside the store.
TEST_F(ExitBackupTest, TheCopiesGoToTheArchiveFolder)
{
    const QString archive = root.file("archive");
    // The value is padded with spaces, and the copies are looked for under the unpadded path, so
    // the option is expected to be trimmed.
    setStoreOption(storeParams(path), "RezFolder", "  " + archive + "  ");
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    EndSession(*session);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"}) {
        QFile original(copy(name));
        QFile archived(archive + "/" + name + "/Pantrix1.gbk");
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(archived.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(archived.readAll(), original.readAll()) << name.toStdString();
    }
}

// A store kept outside the program folder: the archive receives its own
// copies, made beside its file, and nothing of a store in the program folder.
TEST(ExitBackupElsewhere, TheArchiveGetsTheOpenStoresOwnCopies)
{
    // This test builds its own setup instead of using the fixture, because its store lives outside
    // the root.
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
    Clock::setFixed(Now);
    // The temporary folder and everything in it, the store and the restored databases included,
    // are removed when the test ends.
    QTemporaryDir elsewhere;
    // The store is named Pantrix7, so that its copies cannot be confused with the Pantrix1.gbk
    // files planted in the root.
    const QString path = elsewhere.filePath("Магазин/Pantrix7.fdb");
    placeStore(path);
    registerStore(masterParams(root.masterPath()), path, QStringLiteral("Магазин"));
    const QString archive = root.file("archive");
    setStoreOption(storeParams(path), "RezFolder", archive);
    // Another store's copies in the program folder, where the copies used to be taken from.
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"}) {
        QDir().mkpath(root.file("Databases/" + name));
        QFile other(root.file("Databases/" + name + "/Pantrix1.gbk"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another store");
    }

    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    // Confirms that the session opened the store kept elsewhere, not some store in the root.
    ASSERT_EQ(session->store->dbMain.databaseName(), path);
    EndSession(*session);
    // Restored here because no fixture does it for this test.
    Clock::reset();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    // findExecutable returns an empty string when gbak is not on the PATH, and the restore check
    // below is then skipped.
    const QString gbak = QStandardPaths::findExecutable("gbak");
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"}) {
        SCOPED_TRACE(name.toStdString());
        // Each archive folder holds only this store's copy; the other store's Pantrix1.gbk must
        // not have been carried over.
        EXPECT_EQ(QDir(archive + "/" + name).entryList(QDir::Files), QStringList{"Pantrix7.gbk"});
        // CopyPath gives the copy made beside the store's own file.
        QFile original(BackupCopies::CopyPath(path, name));
        QFile archived(archive + "/" + name + "/Pantrix7.gbk");
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        ASSERT_TRUE(archived.open(QIODevice::ReadOnly));
        EXPECT_EQ(archived.readAll(), original.readAll());
        if (gbak.isEmpty())
            continue;
        // The engine's own tool restores the archived copy.
        const QString restored = elsewhere.filePath(name + ".fdb");
        QProcess tool;
        // -rep replaces any existing target, and each copy is restored into its own file in the
        // temporary folder.
        tool.start(gbak, {"-rep", "-user", "SYSDBA", archived.fileName(), restored});
        // Waits up to 60 seconds for the restore to finish.
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // The restored database still carries this store's RezFolder value, which shows that the
        // archived copy is a copy of this store.
        EXPECT_EQ(storeOption(storeParams(restored), "RezFolder"), archive);
    }
}

// An option holding only spaces counts as no archive folder, so nothing is copied and nothing is
// reported.
TEST_F(ExitBackupTest, WithoutAnArchiveFolderNothingIsCopied)
{
    setStoreOption(storeParams(path), "RezFolder", "   ");
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    EndSession(*session);
    EXPECT_TRUE(messages.shown.isEmpty());
    // No folder named archive may appear in the root.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains("archive"), false);
}

// A plain file named blocked stands where the archive folder should go, so its subfolders cannot
// be made; one warning is expected for each copy, in the order Reserv, Yesterday, Week, each
// naming the folder with a trailing slash.
TEST_F(ExitBackupTest, AnArchiveFolderThatCannotBeMadeIsReportedForEachCopy)
{
    QFile blocker(root.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setStoreOption(storeParams(path), "RezFolder", root.file("blocked"));
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    EndSession(*session);

    QStringList expected;
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"})
        expected.append("Не удается создать каталог: " + root.file("blocked/" + name) + "/");
    EXPECT_EQ(messages.texts(), expected);
    for (const auto& shown : messages.shown)
        EXPECT_EQ(shown.kind, MessageService::Kind::Warning);
}

// The store is closed before EndSession; the Yesterday copy must keep its time and no message may
// be shown.
TEST_F(ExitBackupTest, EndingASessionWhoseStoreIsClosedAlreadyKeepsTheCopies)
{
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    session->store->closeStore();
    age("Yesterday", 2);
    const QDateTime before = modified("Yesterday");
    EndSession(*session);
    EXPECT_EQ(modified("Yesterday"), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
