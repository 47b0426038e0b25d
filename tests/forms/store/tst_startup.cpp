// The start-up in single-user mode on the embedded engine: the order of its
// steps, each early end with its texts, the schema-version checks, the
// selection by window, number and management option, and the logon.
#include "tst_startup_support.h"

#include "Shell/Splash.h"
#include "Users/UserLogon.h"
#include "core/Version.h"
#include "platform/ProgramRoot.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "db/fb/Transaction.h"
#include "db/fb/Statement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace startuptest;

namespace {

// The warning shown when the master lists no store, compared whole: line breaks are '\r',
// paragraphs "\r\r", and the three store kinds are tab-indented.
const QString NoStoresLocal = QStringLiteral(
    "Сейчас в программе не зарегистрировано ни одной базы данных!\r\r"
    "Вы можете в программе создать неограниченное количество:\r\r"
    "\tскладов в продажных ценах,\r"
    "\tскладов в закупочных ценах,\r"
    "\tпроизводственных складов.\r\r"
    "Сейчас мастер предложит вам создать и зарегистрировать склад в продажных ценах.\r\r"
    "Чтобы создать и зарегистрировать другой склад запустите программу.\r"
    "Далее найдите в программе под кнопкой \"Сервис\" меню \"Настройка\", затем - подменю \"Создать склад ...\"\r"
    "и выберите один из складов.");

// Each test gets a program root of its own, scripted answers for every message, and seams that
// record each start-up step with its detail.
class StartupTest : public ::testing::Test {
protected:
    fb::ConnectParams master() const { return masterParams(root.masterPath()); }
    // Stores live in the root's Databases folder. The default file name is the one the first store
    // gets, and the backup copies are checked under it.
    QString storePath(const QString& file = QStringLiteral("Pantrix1.fdb")) const
    {
        return root.file(QStringLiteral("Databases/") + file);
    }
    // Places a store file stamped with the given schema version, then registers it in the master
    // under the caption. The default version is the one the program requires, so such a store
    // passes the version check.
    QString addStore(const QString& caption, const QString& file = QStringLiteral("Pantrix1.fdb"),
                     const QString& version = QStringLiteral("4.45"))
    {
        const QString path = storePath(file);
        placeStore(path, version);
        registerStore(master(), path, caption);
        return path;
    }
    // The key of the first master row with that caption, or -1 when no row has it.
    int keyOf(const QString& caption) const
    {
        for (const Registered& r : masterRows(master()))
            if (r.caption == caption)
                return r.key;
        return -1;
    }
    // Counts the windows the selection shows and answers them with the function.
    void answerWindow(std::function<int(TfrmSelectStore&)> answer)
    {
        // Stands in for the window's modal run: it counts the window, records whether it came up
        // for management, and returns the function's answer as the dialog's result.
        TfrmSelectStore::hooks().showModal = [this, answer](TfrmSelectStore& window) {
            ++windowsShown;
            management.append(window.isManagement());
            return answer(window);
        };
    }

    TempRoot root;
    ScriptedMessages messages;
    // Declared after messages, so it is built after it and destroyed before it; messages stays
    // installed for the fixture's whole life.
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
    int windowsShown = 0;
    // One entry per window shown, true when it was in management mode.
    QList<bool> management;
};

TEST_F(StartupTest, TheOnlyStoreOpensAfterEveryStepInOrder)
{
    const QString path = addStore(QStringLiteral("Склад на Садовой"));
    // Rejected would end the run, so a session proves that no window is shown for a single store.
    answerWindow([](TfrmSelectStore&) { return int(QDialog::Rejected); });
    TfrmSplash splash;

    std::unique_ptr<Session> session = StartSession({}, &splash);

    ASSERT_TRUE(session);
    EXPECT_EQ(windowsShown, 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    // Ten steps; the three BackupCopy steps, one per copy, fall between Selection and Connected,
    // so the copies are made before the store is opened.
    EXPECT_EQ(seams.stepKinds(),
              (QList<StartupStep>{StartupStep::Settings, StartupStep::Mode, StartupStep::Master, StartupStep::Selection,
                                  StartupStep::BackupCopy, StartupStep::BackupCopy, StartupStep::BackupCopy,
                                  StartupStep::Connected, StartupStep::DatabaseVersion, StartupStep::Logon}));
    EXPECT_EQ(seams.details(StartupStep::BackupCopy), (QStringList{"Reserv", "Yesterday", "Week"}));
    EXPECT_EQ(seams.details(StartupStep::Selection), QStringList{path});
    EXPECT_EQ(seams.details(StartupStep::Mode), QStringList{"Программа работает в однопользовательском режиме."});
    EXPECT_EQ(splash.modeLabel()->text(), "Программа работает в однопользовательском режиме.");

    TdtmdlDataStoreProto& dm = *session->store;
    EXPECT_TRUE(dm.dbMain.isConnected());
    EXPECT_EQ(dm.dbMain.databaseName(), path);
    EXPECT_EQ(dm.StoreKey, 0);
    EXPECT_EQ(dm.StoreCaption, "Склад на Садовой");
    // The logon let in the administrator, the only user of a new store.
    EXPECT_EQ(dm.CurrentUserKey, 1);
    EXPECT_EQ(dm.Settings->path(), root.settingsPath());
    EXPECT_TRUE(session->master->Connected());
    EXPECT_FALSE(session->master->dbMaster.isConnected()); // single-user: held only while used
    // Each copy is a .gbk file named after the store, in a folder of its own under Databases.
    for (const QString& copy : QStringList{"Reserv", "Yesterday", "Week"})
        EXPECT_TRUE(QFileInfo::exists(root.file("Databases/" + copy + "/Pantrix1.gbk"))) << copy.toStdString();
}

TEST_F(StartupTest, AStoreShownByAnotherCopyBringsThatCopyToTheFrontAndEndsQuietly)
{
    addStore(QStringLiteral("Склад А"));
    const QString shown = addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix2.fdb"));
    // Another store with the same caption in a file of its own.
    addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix3.fdb"));
    // A copy showing the second store, as the program answers other copies.
    TRunningCopy other(RunningCopiesFolder());
    // The running copy answers with this caption and this file; a start is ended only when both
    // match.
    other.storeCaption = QStringLiteral("Склад Б");
    other.storeFile = shown;
    int raised = 0;
    // Counts the requests to come to the front.
    other.raise = [&] { ++raised; };
    // Must be listening before the start so the start can find it.
    ASSERT_TRUE(other.listen());

    // B2 picks the second entry, the store that copy shows. The start raises the copy and returns
    // no session, without counting as failed, showing a message, or reaching the backup copies or
    // the connect.
    EXPECT_FALSE(StartSession({QStringLiteral("B2")}, nullptr));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(StartupFailed());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(seams.reached(StartupStep::OtherCopyRaised));
    EXPECT_FALSE(seams.reached(StartupStep::BackupCopy));
    EXPECT_FALSE(seams.reached(StartupStep::Connected));

    // The store of the same caption in another file is not the one shown: it opens.
    seams.steps.clear();
    // B3 is the other "Склад Б": same caption, different file, so it opens.
    EXPECT_TRUE(StartSession({QStringLiteral("B3")}, nullptr));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(seams.reached(StartupStep::OtherCopyRaised));
    EXPECT_EQ(seams.details(StartupStep::Connected), QStringList{storePath(QStringLiteral("Pantrix3.fdb"))});

    // The first store is shown by nobody: it opens.
    EXPECT_TRUE(StartSession({QStringLiteral("B1")}, nullptr));
    EXPECT_EQ(raised, 1);
}

TEST_F(StartupTest, LaterStartsMakeOnlyTheCopiesThatAreMissing)
{
    addStore(QStringLiteral("Склад"));
    // The first start makes all three copies.
    ASSERT_TRUE(StartSession({}, nullptr));
    EXPECT_EQ(seams.details(StartupStep::BackupCopy).size(), 3);

    seams.steps.clear();
    // The second start finds them all and makes none.
    ASSERT_TRUE(StartSession({}, nullptr));
    EXPECT_FALSE(seams.reached(StartupStep::BackupCopy));

    // Only Week is gone, so only Week is made again, with no message.
    ASSERT_TRUE(QFile::remove(root.file("Databases/Week/Pantrix1.gbk")));
    seams.steps.clear();
    ASSERT_TRUE(StartSession({}, nullptr));
    EXPECT_EQ(seams.details(StartupStep::BackupCopy), QStringList{"Week"});
    EXPECT_TRUE(messages.shown.isEmpty());
}

struct ModeCase {
    const char* name;
    QString settings; // the whole settings file
    // What ModeText must return for these settings.
    QString text;
};
// Prints the case by its name in failure output.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupMode : public ::testing::TestWithParam<ModeCase> { };

TEST_P(StartupMode, TheSettingsFileDecidesTheMode)
{
    // A root of its own; no start-up runs, only the settings are read.
    TempRoot root;
    QFile file(root.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(GetParam().settings.toUtf8());
    file.close();
    TdtmdlDataStoreProto dm(root.settingsPath());
    EXPECT_EQ(ModeText(dm), GetParam().text);
}

// A missing Status section, or bStandalone=1, means single-user even with bIsMaster=1. With
// bStandalone=0, bIsMaster=1 means master, and 0 or a missing key means client.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupMode,
    ::testing::Values(ModeCase{"NoStatusSection", "[Version]\nCurrVersion=4.45\n",
                               "Программа работает в однопользовательском режиме."},
                      ModeCase{"StandaloneEvenWithMaster", "[Status]\nbStandalone=1\nbIsMaster=1\n",
                               "Программа работает в однопользовательском режиме."},
                      ModeCase{"Master", "[Status]\nbStandalone=0\nbIsMaster=1\n", "Программа работает в режиме Мастера."},
                      ModeCase{"Client", "[Status]\nbStandalone=0\nbIsMaster=0\n", "Программа работает в режиме Клиента."},
                      ModeCase{"ClientWithoutMasterKey", "[Status]\nbStandalone=0\n", "Программа работает в режиме Клиента."}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SettingsWithoutStatusStartSingleUser)
{
    addStore(QStringLiteral("Склад"));
    // Overwrites the settings with the version alone, so there is no Status section. The version
    // matches the program's, so the start goes past the update check.
    QFile file(root.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Version]\nCurrVersion=4.45\n");
    file.close();
    ASSERT_TRUE(StartSession({}, nullptr));
    EXPECT_EQ(seams.details(StartupStep::Mode), QStringList{"Программа работает в однопользовательском режиме."});
}

// A master database that cannot be read ends the run with a message that
// says what is wrong and what to do, and the start-up counts as failed.
class StartupBrokenMaster : public StartupTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(StartupBrokenMaster, EndsTheRunSayingWhatToDo)
{
    addStore(QStringLiteral("Склад"));
    const QString how = QString::fromLatin1(GetParam());
    // Four ways: the file removed, truncated to nothing, overwritten with 4096 bytes of 'x', or
    // stripped of its DATABASES table.
    if (how == "missing") {
        ASSERT_TRUE(QFile::remove(root.masterPath()));
    } else if (how == "without its table") {
        // A connection of its own, released at the end of the block, so the start opens the master
        // alone.
        fb::Database db;
        db.attach(master());
        fb::Transaction tr(db);
        fb::Statement drop(tr);
        drop.prepare(QStringLiteral("DROP TABLE DATABASES"));
        drop.execute();
        tr.commit();
    } else {
        // Truncated; only "garbage" writes after that, so "empty" leaves a zero-length file.
        QFile file(root.masterPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (how == "garbage")
            file.write(QByteArray(4096, 'x'));
    }

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_TRUE(StartupFailed());
    // Exactly one error. It begins with the master's path in quotes and names the install command
    // to run.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Не удалось открыть список складов программы \"")
                                                  + root.masterPath() + "\""))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("pantrix-admin install"));
    // No backup folder: the run ended before any store was touched.
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv")));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupBrokenMaster, ::testing::Values("missing", "empty", "garbage", "without its table"),
                         [](const auto& info) {
                             // Blanks are not allowed in test names, so "without its table"
                             // becomes "without_its_table".
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

struct VersionCase {
    const char* name;
    QString settings; // the whole settings file
    QString previous; // what the update is told
};
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupProgramVersion : public StartupTest, public ::testing::WithParamInterface<VersionCase> { };

TEST_P(StartupProgramVersion, OtherVersionRunsTheUpdateBeforeAnyStoreIsSelected)
{
    addStore(QStringLiteral("Первый"), QStringLiteral("Pantrix1.fdb"));
    addStore(QStringLiteral("Второй"), QStringLiteral("Pantrix2.fdb"));
    // An accepting window would pick a store, so windowsShown staying 0 proves the update ends the
    // start before selection.
    answerWindow([](TfrmSelectStore&) { return int(QDialog::Accepted); });
    QFile file(root.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(GetParam().settings.toUtf8());
    file.close();

    EXPECT_FALSE(StartSession({}, nullptr));

    // The update is run once and handed the settings' CurrVersion text as it stands.
    EXPECT_EQ(seams.updates, QStringList{GetParam().previous});
    EXPECT_EQ(windowsShown, 0);
    EXPECT_EQ(seams.stepKinds(),
              (QList<StartupStep>{StartupStep::Settings, StartupStep::Mode, StartupStep::Master, StartupStep::ProgramUpdate}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv")));
}

// Any text but the program's version runs the update: "4.450" differs from "4.45" only as text,
// and an empty or missing CurrVersion hands over "".
INSTANTIATE_TEST_SUITE_P(Cases, StartupProgramVersion,
                         ::testing::Values(VersionCase{"Older", "[Version]\nCurrVersion=4.37\n", "4.37"},
                                           VersionCase{"Newer", "[Version]\nCurrVersion=4.50\n", "4.50"},
                                           VersionCase{"SameNumberOtherText", "[Version]\nCurrVersion=4.450\n", "4.450"},
                                           VersionCase{"Empty", "[Version]\nCurrVersion=\n", ""},
                                           VersionCase{"Absent", "[Status]\nbStandalone=1\n", ""}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, NoStoreRegisteredOffersToCreateOneAndEnds)
{
    QStringList created;
    // Records "caption|kind" and reports success without making anything.
    TfrmSelectStore::hooks().createStore = [&](QWidget*, const QString& caption, StoreKind kind, auto) {
        created.append(caption + "|" + QString::number(int(kind)));
        return true;
    };

    // Ends even though the hook reports a created store.
    EXPECT_FALSE(StartSession({}, nullptr));

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, NoStoresLocal);
    // Offered once, with the default caption and kind 0.
    EXPECT_EQ(created, QStringList{"Новый склад в продажных ценах|0"});
    EXPECT_FALSE(seams.reached(StartupStep::Selection));
}

TEST_F(StartupTest, AStoreCreatedAtTheFirstStartIsUsedAtTheNextOne)
{
    // Creates the store for real and hands it the function that makes the backup copies.
    TfrmSelectStore::hooks().createStore
        = [](QWidget*, const QString& caption, StoreKind kind, std::function<void(const QString&)> copies) {
              StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), caption, kind);
              request.makeBackupCopies = std::move(copies);
              CreateStore(request);
              return true;
          };
    // The first start ends after the creation, which has already made the Reserv copy.
    EXPECT_FALSE(StartSession({}, nullptr));
    EXPECT_TRUE(QFileInfo::exists(root.file("Databases/Reserv/Pantrix1.gbk")));

    // The second start finds the created store as the only one and opens it.
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->store->StoreCaption, "Новый склад в продажных ценах");
}

struct BrokenCase {
    const char* name;
    QByteArray content; // empty: no file at all
};
void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupBrokenStore : public StartupTest, public ::testing::WithParamInterface<BrokenCase> { };

TEST_P(StartupBrokenStore, AStoreThatCannotBeOpenedEndsTheRunWithTwoMessages)
{
    const QString path = storePath();
    if (!GetParam().content.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    // Registered either way, so the master lists a store that cannot be opened.
    registerStore(master(), path, QStringLiteral("Склад"));

    EXPECT_FALSE(StartSession({}, nullptr));
    EXPECT_TRUE(StartupFailed());

    // Two messages: first the failed connection, then "error:" followed by the server's text.
    ASSERT_EQ(messages.shown.size(), 2) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.shown[0].text, "Не удалось подключиться к базе данных.");
    EXPECT_TRUE(messages.shown[1].text.startsWith("Возникла ошибка:\r\r"));
    // Something follows the prefix, so the server's text is not empty.
    EXPECT_GT(messages.shown[1].text.size(), QString("Возникла ошибка:\r\r").size());
    EXPECT_FALSE(seams.reached(StartupStep::Connected));
    EXPECT_FALSE(seams.reached(StartupStep::BackupCopy));
    // No copy is made of a store that cannot be opened.
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv/Pantrix1.gbk")));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupBrokenStore,
                         ::testing::Values(BrokenCase{"MissingFile", {}}, BrokenCase{"NotADatabase", QByteArray(20000, 'x')}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AnEmptySchemaVersionIsStampedAndAccepted)
{
    // Stamped with an empty DBVersion.
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"), QString(""));
    ASSERT_EQ(storeOption(storeParams(path), "DBVersion"), "");
    {
        // The start stamps the program's version and reports it as the DatabaseVersion detail.
        std::unique_ptr<Session> session = StartSession({}, nullptr);
        ASSERT_TRUE(session);
        EXPECT_EQ(seams.details(StartupStep::DatabaseVersion), QStringList{"4.45"});
    }
    // Read after the block, once the session and its connection are gone.
    EXPECT_EQ(storeOption(storeParams(path), "DBVersion"), "4.45");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StartupTest, ANewerDatabaseIsAcceptedWhereTheDatabasesAre)
{
    // Newer than the program's version: accepted without a question and left as it is.
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"), QStringLiteral("4.50"));
    {
        std::unique_ptr<Session> session = StartSession({}, nullptr);
        ASSERT_TRUE(session);
        EXPECT_TRUE(seams.reached(StartupStep::Logon));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(storeOption(storeParams(path), "DBVersion"), "4.50");
}

TEST_F(StartupTest, AStoreOfTheCurrentVersionFromAnEarlierLastStepRunsItAgainAndStarts)
{
    // Stamped 4.45 before the last step made the goods' indexes.
    const QString path = addStore(QStringLiteral("Склад"));
    // Drops the two indexes and blanks DBRevision, as a store stamped before the last step would
    // be.
    execStore(storeParams(path), {"DROP INDEX DETAIL_TVR", "DROP INDEX TVR_LNAM_EI"});
    setStoreOption(storeParams(path), "DBRevision", "");
    {
        std::unique_ptr<Session> session = StartSession({}, nullptr);
        ASSERT_TRUE(session);
        // The Upgrade step runs and the logon follows, with no question asked.
        EXPECT_TRUE(seams.reached(StartupStep::Upgrade));
        EXPECT_TRUE(seams.reached(StartupStep::Logon));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    // Both indexes exist again, and the revision is the program's DatabaseRevision.
    EXPECT_EQ(storeScalar(storeParams(path),
                          "SELECT COUNT(*) FROM RDB$INDICES"
                          " WHERE RDB$INDEX_NAME IN ('DETAIL_TVR', 'TVR_LNAM_EI')"),
              "2");
    EXPECT_EQ(storeOption(storeParams(path), "DBRevision"), QString::number(DatabaseRevision));
}

struct UpgradeCase {
    const char* name;
    // The button that answers the upgrade question.
    int answer;
    // DBVersion after the run.
    QString versionAfter;
    // NoStartupDialog in the settings after the run; "" when it was never written.
    QString noStartupDialogAfter;
};
void PrintTo(const UpgradeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupOlderDatabase : public StartupTest, public ::testing::WithParamInterface<UpgradeCase> { };

TEST_P(StartupOlderDatabase, AnOlderDatabaseAsksToUpgradeAndEndsEitherWay)
{
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"), QStringLiteral("4.40"));
    // Answers the first question with the case's button.
    messages.answer(GetParam().answer);

    EXPECT_FALSE(StartSession({}, nullptr));

    ASSERT_GE(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Question);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    // A store stamped 4.40 gets a question naming both its version and the required one.
    EXPECT_EQ(messages.shown[0].text,
              "Неверная версия базы данных!\rВерсия базы данных: 4.40\rНеобходима версия: "
              "4.45\r\rПроводить обновление базы данных?");
    // Ok upgrades to 4.45, writes NoStartupDialog=0 and asks for a restart. Cancel leaves the
    // store at 4.40 and the setting unwritten. Either way there is no session and no logon.
    if (GetParam().answer == MessageService::Ok) {
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[1].text, "Обновление завершено.\r\rПерезапустите программу.");
        EXPECT_TRUE(seams.reached(StartupStep::Upgrade));
    } else {
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_FALSE(seams.reached(StartupStep::Upgrade));
    }
    EXPECT_FALSE(seams.reached(StartupStep::Logon));
    EXPECT_EQ(storeOption(storeParams(path), "DBVersion"), GetParam().versionAfter);
    EXPECT_EQ(readSetting(root.settingsPath(), "Startup", "NoStartupDialog"), GetParam().noStartupDialogAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupOlderDatabase,
                         ::testing::Values(UpgradeCase{"OkUpgrades", MessageService::Ok, "4.45", "0"},
                                           UpgradeCase{"CancelEnds", MessageService::Cancel, "4.40", ""}),
                         [](const ::testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, WithSeveralStoresTheWindowChoosesOne)
{
    // Б goes into the first file and А into the second, so the list's caption order differs from
    // the file order.
    addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix1.fdb"));
    const QString a = addStore(QStringLiteral("Склад А"), QStringLiteral("Pantrix2.fdb"));
    const QString b = storePath(QStringLiteral("Pantrix1.fdb"));
    QStringList listed;
    answerWindow([&](TfrmSelectStore& window) {
        for (const StoreListEntry& e : window.entries())
            listed.append(e.caption);
        // The first entry is selected when the window opens.
        EXPECT_EQ(window.selectedIndex(), 0);
        window.selectIndex(1);
        // Index 1 is "Склад Б" in the sorted list; its file is the first one, b.
        window.okButton()->click();
        return window.result();
    });

    std::unique_ptr<Session> session = StartSession({}, nullptr);

    ASSERT_TRUE(session);
    EXPECT_EQ(windowsShown, 1);
    // One window, not in management mode.
    EXPECT_EQ(management, QList<bool>{false});
    EXPECT_EQ(listed, (QStringList{"Склад А", "Склад Б"}));
    EXPECT_EQ(session->store->StoreCaption, "Склад Б");
    EXPECT_EQ(session->store->StoreKey, keyOf("Склад Б"));
    EXPECT_EQ(session->store->dbMain.databaseName(), b);
    Q_UNUSED(a);
}

TEST_F(StartupTest, DoubleClickChoosesLikeOk)
{
    addStore(QStringLiteral("Склад А"), QStringLiteral("Pantrix1.fdb"));
    addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix2.fdb"));
    answerWindow([](TfrmSelectStore& window) {
        QTreeWidgetItem* item = window.list()->topLevelItem(1);
        window.selectIndex(1);
        // Emitted directly, as the list does on a double click; it accepts like OK.
        emit window.list()->itemDoubleClicked(item, 0);
        return window.result();
    });
    std::unique_ptr<Session> session = StartSession({}, nullptr);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->store->StoreCaption, "Склад Б");
}

TEST_F(StartupTest, CancellingTheWindowEndsTheRun)
{
    addStore(QStringLiteral("Склад А"), QStringLiteral("Pantrix1.fdb"));
    addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix2.fdb"));
    answerWindow([](TfrmSelectStore& window) {
        window.cancelButton()->click();
        return window.result();
    });
    EXPECT_FALSE(StartSession({}, nullptr));
    EXPECT_FALSE(StartupFailed()) << "the user's own choice";
    // Not reached, because the cancel comes before the selection is taken.
    EXPECT_FALSE(seams.reached(StartupStep::Selection));
    EXPECT_FALSE(seams.reached(StartupStep::BackupCopy));
    EXPECT_TRUE(messages.shown.isEmpty());
}

struct NumberCase {
    const char* name;
    QStringList arguments;
    QString caption; // empty: the number does not exist
};
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupByNumber : public StartupTest, public ::testing::WithParamInterface<NumberCase> { };

TEST_P(StartupByNumber, TheOptionBChoosesByPositionInTheList)
{
    addStore(QStringLiteral("Гамма"), QStringLiteral("Pantrix1.fdb"));
    addStore(QStringLiteral("Альфа"), QStringLiteral("Pantrix2.fdb"));
    addStore(QStringLiteral("Бета"), QStringLiteral("Pantrix3.fdb"));
    answerWindow([](TfrmSelectStore&) { return int(QDialog::Rejected); });
    QStringList arguments;
    // "<program>" stands for the program's own path, which is the first argument of a real run.
    for (const QString& a : GetParam().arguments)
        arguments.append(a == "<program>" ? QCoreApplication::arguments().value(0) : a);

    std::unique_ptr<Session> session = StartSession(arguments, nullptr);

    // No window in any case: a valid number picks the store, and an invalid one ends the start.
    EXPECT_EQ(windowsShown, 0);
    if (GetParam().caption.isEmpty()) {
        EXPECT_FALSE(session);
        EXPECT_EQ(messages.texts(), QStringList{"В параметре \"B\" указан несуществующий номер базы данных!"});
        return;
    }
    ASSERT_TRUE(session);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(session->store->StoreCaption, GetParam().caption);
    EXPECT_EQ(session->store->StoreKey, keyOf(GetParam().caption));
}

// The three stores sort by caption as Альфа, Бета, Гамма, so B1, B2 and B3 pick them in that order
// whatever their files. Blanks around the option are ignored, and the program path before it is
// skipped. B4, B0 and Bx each end with one message and no session.
INSTANTIATE_TEST_SUITE_P(Cases, StartupByNumber,
                         ::testing::Values(NumberCase{"Second", {"B2"}, "Бета"}, NumberCase{"First", {"B1"}, "Альфа"},
                                           NumberCase{"BlanksAround", {" B3 "}, "Гамма"},
                                           NumberCase{"AfterTheProgram", {"<program>", "B3"}, "Гамма"},
                                           NumberCase{"BeyondTheList", {"B4"}, ""}, NumberCase{"Zero", {"B0"}, ""},
                                           NumberCase{"NotANumber", {"Bx"}, ""}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, OtherArgumentsShowTheWindow)
{
    addStore(QStringLiteral("Альфа"), QStringLiteral("Pantrix1.fdb"));
    addStore(QStringLiteral("Бета"), QStringLiteral("Pantrix2.fdb"));
    answerWindow([](TfrmSelectStore&) { return int(QDialog::Rejected); });
    // Lower-case "b2" is not the option, and two B options are not one, so the window shows each
    // time and its rejection ends the start.
    EXPECT_FALSE(StartSession({"b2"}, nullptr));
    EXPECT_FALSE(StartSession({"B2", "B1"}, nullptr));
    EXPECT_EQ(management, (QList<bool>{false, false}));
}

TEST_F(StartupTest, TheManagementOptionShowsTheListEvenWithOneStore)
{
    addStore(QStringLiteral("Склад"));
    answerWindow([](TfrmSelectStore& window) {
        window.cancelButton()->click();
        return window.result();
    });

    // -dbcontrol shows the list even for one store, in management mode; cancelling it ends
    // quietly.
    EXPECT_FALSE(StartSession({"-dbcontrol"}, nullptr));

    EXPECT_EQ(management, QList<bool>{true});
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(StartupTest, TheManagementOptionWithAnEmptyListShowsTheWindow)
{
    bool created = false;
    // Records any call; none may come.
    TfrmSelectStore::hooks().createStore = [&](QWidget*, const QString&, StoreKind, auto) { return created = true; };
    answerWindow([](TfrmSelectStore&) { return int(QDialog::Rejected); });
    // With -dbcontrol and no store, the window shows in place of the creation offer, and no
    // warning appears.
    EXPECT_FALSE(StartSession({"-dbcontrol"}, nullptr));
    EXPECT_EQ(management, QList<bool>{true});
    EXPECT_FALSE(created);
    EXPECT_TRUE(messages.shown.isEmpty());
}

struct LogonCase {
    const char* name;
    // Run on the store before the start.
    QStringList statements;
    // The user expected to be let in; 0 when nobody is.
    int key;
};
void PrintTo(const LogonCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupLogon : public StartupTest, public ::testing::WithParamInterface<LogonCase> { };

TEST_P(StartupLogon, TheVisibleUserIsLetIn)
{
    const QString path = addStore(QStringLiteral("Склад"));
    execStore(storeParams(path), GetParam().statements);
    // With several visible users the logon dialog asks; here the user picks
    // the expected one (no user has a password).
    TfrmUserLogon::SetRunner([](TfrmUserLogon& dialog) {
        // GetParam is static in googletest, so the capture-less runner can call it; findData looks
        // the user up by key.
        dialog.cbbxUser->setCurrentIndex(dialog.cbbxUser->findData(GetParam().key));
        dialog.btnOK->click();
        // When OK did not accept, Cancel closes the dialog, so the run never waits.
        if (dialog.result() != QDialog::Accepted)
            dialog.btnCancel->click();
        return dialog.result();
    });

    std::unique_ptr<Session> session = StartSession({}, nullptr);
    // Reset so that later tests do not use this runner.
    TfrmUserLogon::SetRunner({});

    ASSERT_TRUE(session);
    EXPECT_EQ(session->store->CurrentUserKey, GetParam().key);
    EXPECT_EQ(seams.details(StartupStep::Logon), QStringList{QString::number(GetParam().key)});
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Names starting with '?' are hidden. The administrator alone, with a hidden user, or beside
// another visible user is let in as key 1. With the administrator hidden, the only visible user,
// or the one the runner picks of two, gets in. With nobody visible the session still starts, with
// key 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLogon,
    ::testing::Values(
        LogonCase{"OnlyTheAdministrator", {}, 1},
        LogonCase{"SeveralVisibleUsers", {"INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, 'Кассир', 0)"}, 1},
        LogonCase{"HiddenUsersDoNotCount", {"INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, '?Наладчик', 0)"}, 1},
        LogonCase{"TheOnlyVisibleUser",
                  {"INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, 'Кассир', 0)",
                   "UPDATE USERS SET LNAM = '?Администратор' WHERE PRKEY = 1"},
                  10001},
        LogonCase{"SeveralWithoutTheAdministrator",
                  {"INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10002, 'Кассир', 0)",
                   "INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (10001, 'Кладовщик', 0)",
                   "UPDATE USERS SET LNAM = '?Администратор' WHERE PRKEY = 1"},
                  10001},
        LogonCase{"NoVisibleUser", {"UPDATE USERS SET LNAM = '?Администратор' WHERE PRKEY = 1"}, 0}),
    [](const ::testing::TestParamInfo<LogonCase>& info) { return std::string(info.param.name); });

TEST(Splash, ShowsTheProgramItsVersionTheBuildAndTheWaitText)
{
    TfrmSplash splash;
    EXPECT_EQ(splash.programNameLabel()->text(), "Pantrix");
    EXPECT_EQ(splash.detailedNameLabel()->text(), "Pantrix 4.45");
    // Built from the program file's modification date, day/month/year.
    const QString built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString("dd/MM/yyyy");
    EXPECT_EQ(splash.buildLabel()->text(), "Сборка: " + built);
    EXPECT_TRUE(splash.modeLabel()->text().isEmpty());
    EXPECT_EQ(splash.waitLabel()->text(), "Идет загрузка. Подождите...");
    // Frameless, and hidden until shown.
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(splash.isVisible());

    splash.setModeText("Программа работает в режиме Мастера.");
    EXPECT_EQ(splash.modeLabel()->text(), "Программа работает в режиме Мастера.");
}

TEST(Splash, BuildTextUsesTheFilesDate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("program");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A known modification time, so the text can be compared exactly.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 7), QTime(9, 30)), QFileDevice::FileModificationTime));
    file.close();
    // The date in day/month/year after the same prefix as the splash's build label.
    EXPECT_EQ(TfrmSplash::BuildText(path), "Сборка: 07/03/2026");
}

TEST(SplashPause, IsSettable)
{
    // Saved so the pause can be put back for other tests.
    const int before = SplashPause();
    SetSplashPause(0);
    EXPECT_EQ(SplashPause(), 0);
    // A negative pause is stored as 0.
    SetSplashPause(-5);
    EXPECT_EQ(SplashPause(), 0);
    // Restored even when a check above failed, since EXPECT does not return.
    SetSplashPause(before);
}

} // namespace
