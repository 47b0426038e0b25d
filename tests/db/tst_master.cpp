// The master data module: where the master database is in each mode, how a
// client is asked for it, holding it only while it is used in single-user
// mode, and reading, writing and renaming the list of stores.
#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "db/MasterDatabase.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/HostInfo.h"
#include "platform/SettingsFile.h"
#include "support/ServerSuite.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Builds connection parameters that open the master database file directly, with SQL dialect 3.
// The password is set only when one is given, so calling it with no password leaves the
// ConnectParams default in place. The single-user tests use it through master() to seed and read
// the master database without going through the module.
fb::ConnectParams masterParams(const QString& database, const QString& password = QString())
{
    fb::ConnectParams p;
    p.database = database;
    p.dialect = 3;
    if (!password.isEmpty())
        p.password = password;
    return p;
}

// Each inner list is section, key, value, in that order. value(i) gives an empty QString for a
// missing entry, so a shorter list writes empty strings. sync() flushes, so a SettingsFile opened
// on the same path afterwards reads the new values.
void writeSettings(const QString& path, const QList<QStringList>& values)
{
    SettingsFile settings(path);
    for (const QStringList& v : values)
        settings.writeString(v.value(0), v.value(1), v.value(2));
    settings.sync();
}

// One row of the DATABASES table as rows() reads it. The defaulted == lets EXPECT_EQ compare whole
// lists of rows.
struct Row {
    int key;
    QString caption;
    QString path;
    bool operator==(const Row&) const = default;
};
// gtest finds this overload through argument-dependent lookup and uses it to print a Row readably
// in failure messages.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.key << " " << r.caption.toStdString() << " " << r.path.toStdString();
}

// Reads every DATABASES row, ordered by key, through a separate attachment that has nothing to do
// with the module's dbMaster. The tests therefore see what was really committed, not what the
// module holds in memory.
QList<Row> rows(const fb::ConnectParams& params)
{
    fb::Database db;
    db.attach(params);
    QList<Row> result;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("SELECT PRKEY, DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY");
        st.execute();
        while (st.fetch())
            result.append({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString()});
        st.closeCursor();
        tr.commit();
    }
    db.detach();
    return result;
}

// Shared fixture. root provides a temporary settings file and master database path. install routes
// the module's warnings and prompts into messages, so a test can script the answers and inspect
// shown. install refers to messages, so messages has to be declared, and therefore constructed,
// before it.
class MasterTest : public ::testing::Test {
protected:
    // Parameters with no password, matching how the master database is opened in single-user mode.
    fb::ConnectParams master() const { return masterParams(root.masterPath()); }

    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
};

TEST_F(MasterTest, SingleUserHoldsTheMasterDatabaseOnlyWhileItIsUsed)
{
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    // Connected() is true even though dbMaster is not attached: in single-user mode construction
    // only checks that the master database can be reached and does not keep it open.
    EXPECT_TRUE(module.Connected());
    EXPECT_TRUE(module.embeddedServer());
    EXPECT_EQ(module.databaseName(), root.masterPath());
    EXPECT_FALSE(module.dbMaster.isConnected());
    EXPECT_EQ(module.dbMaster.dialect(), 3);

    // The holds nest like a counter. Two holds followed by one release stay attached, and the
    // second release detaches. The third, surplus release is harmless: the Hold further down still
    // attaches, so that release did not push the count below zero.
    module.HoldMaster(true);
    EXPECT_TRUE(module.dbMaster.isConnected());
    module.HoldMaster(true);
    module.HoldMaster(false);
    EXPECT_TRUE(module.dbMaster.isConnected());
    module.HoldMaster(false);
    EXPECT_FALSE(module.dbMaster.isConnected());
    module.HoldMaster(false);
    EXPECT_FALSE(module.dbMaster.isConnected());

    // Outside a hold, each call attaches, does its work and detaches again, so dbMaster is found
    // disconnected between calls.
    module.RegisterStore("/stores/a.fdb", "А");
    EXPECT_FALSE(module.dbMaster.isConnected());
    EXPECT_EQ(module.ReadStoreList().size(), 1);
    EXPECT_FALSE(module.dbMaster.isConnected());
    {
        // Hold is scoped. It takes a hold on construction and releases it when the block ends, so
        // calls inside the block share one attachment.
        TdtmdlMaster::Hold hold(module);
        EXPECT_EQ(module.ReadStoreList().size(), 1);
        EXPECT_TRUE(module.dbMaster.isConnected());
    }
    EXPECT_FALSE(module.dbMaster.isConnected());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// With the master file removed, construction reports failure through Connected() and
// connectError() rather than by throwing, and it shows the user nothing.
TEST_F(MasterTest, AMissingMasterDatabaseLeavesTheModuleWithoutOneAndSaysNothing)
{
    ASSERT_TRUE(QFile::remove(root.masterPath()));
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    EXPECT_FALSE(module.Connected());
    EXPECT_FALSE(module.connectError().isEmpty());
    EXPECT_FALSE(module.dbMaster.isConnected());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// settings holds the section, key and value triples written after the module already exists.
// expected is the name MasterDatabaseName() must return for them.
struct NameCase {
    const char* name;
    QList<QStringList> settings;
    QString expected; // "<root>" stands for the program folder
};
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterName : public MasterTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(MasterName, DependsOnTheMode)
{
    TdtmdlDataStoreProto dm(root.settingsPath());
    // The module is built while the settings file still holds its defaults, so it comes up in
    // single-user mode and needs no server. The settings are then rewritten and dm.Settings is
    // replaced, and MasterDatabaseName() must reflect the new mode. This shows the name is worked
    // out on every call, not fixed when the module is constructed.
    TdtmdlMaster module(dm); // single-user while it is created
    writeSettings(root.settingsPath(), GetParam().settings);
    dm.Settings = std::make_unique<SettingsFile>(root.settingsPath());
    QString expected = GetParam().expected;
    // root.path() differs on each run, so the placeholder is substituted only here, at run time.
    expected.replace("<root>", root.path());
    EXPECT_EQ(module.MasterDatabaseName(), expected);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Single-user ignores MasterIP and uses the program folder. Master prefixes MasterIP, keeping a
// host/port suffix unchanged. Client takes the MasterDBPath folder and adds the file name with
// exactly one separator, even when the folder already ends in one. The last case never sets
// bIsMaster, yet it is still treated as a client.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterName,
    ::testing::Values(
        NameCase{"SingleUser", {{"Status", "bStandalone", "1"}, {"DB", "MasterIP", "10.0.0.5"}}, "<root>/fb_util.ssm"},
        NameCase{"Master",
                 {{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "1"}, {"DB", "MasterIP", "10.0.0.5"}},
                 "10.0.0.5:<root>/fb_util.ssm"},
        NameCase{"MasterWithPort",
                 {{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "1"}, {"DB", "MasterIP", "127.0.0.1/3051"}},
                 "127.0.0.1/3051:<root>/fb_util.ssm"},
        NameCase{
            "Client",
            {{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "0"}, {"DB", "MasterDBPath", "192.168.0.5:/srv/pantrix"}},
            "192.168.0.5:/srv/pantrix/fb_util.ssm"},
        NameCase{"ClientFolderWithTrailingSeparator",
                 {{"Status", "bStandalone", "0"}, {"DB", "MasterDBPath", "192.168.0.5:/srv/pantrix/"}},
                 "192.168.0.5:/srv/pantrix/fb_util.ssm"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A module made in single-user mode, then switched to client mode without a folder.
class MasterClientName : public MasterTest {
protected:
    // The module is created in single-user mode, then switched to client mode with no
    // MasterDBPath. Every MasterDatabaseName() call in these tests therefore has to ask the user
    // for the folder.
    void SetUp() override
    {
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        module = std::make_unique<TdtmdlMaster>(*dm);
        writeSettings(root.settingsPath(), {{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "0"}});
        dm->Settings = std::make_unique<SettingsFile>(root.settingsPath());
    }
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    std::unique_ptr<TdtmdlMaster> module;
};

// The warning shown when no folder is set. It is compared verbatim, including its \r line breaks.
const QString FolderMissing
    = QStringLiteral("Не указан сетевой каталог Мастера.\rЧтобы его узнать выполните следующее:\r\r"
                     "1. Запустите программу-Мастер и подключитесь к какой-нибудь базе данных.\r"
                     "2. Нажмите кнопку \"Сервис\" на главном окне программы и выберите пункт меню \"Настройка\" - \"Опции\".\r"
                     "3. В появившемся окне на закладке \"Общие\" будет написан сетевой каталог Мастера.");

// The answer is padded with spaces. It is trimmed both before it is used to build the name and
// before it is written back to MasterDBPath. The warning always comes before the input prompt.
TEST_F(MasterClientName, AnEnteredFolderIsWrittenBackAndUsed)
{
    messages.answerInput(true, "  10.0.0.9:/srv/shop  ");
    EXPECT_EQ(module->MasterDatabaseName(), "10.0.0.9:/srv/shop/fb_util.ssm");
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, FolderMissing);
    EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Input);
    EXPECT_EQ(messages.shown[1].caption, "Сетевой каталог Мастера");
    EXPECT_EQ(messages.shown[1].text, "Сетевой каталог Мастера:");
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("DB", "MasterDBPath"), "10.0.0.9:/srv/shop");
}

// Cancelling gives an empty name and leaves MasterDBPath absent from the settings, rather than
// written as an empty value.
TEST_F(MasterClientName, CancellingLeavesTheNameEmpty)
{
    messages.answerInput(false);
    EXPECT_EQ(module->MasterDatabaseName(), "");
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_FALSE(SettingsFile(root.settingsPath()).hasKey("DB", "MasterDBPath"));
}

// An answer of spaces only counts as empty, so the whole warning-and-prompt pair repeats. The two
// scripted answers are used in order, and the second one gives the name.
TEST_F(MasterClientName, AnEmptyAnswerIsAskedForAgain)
{
    messages.answerInput(true, "   ");
    messages.answerInput(true, "10.0.0.9:/srv/shop");
    EXPECT_EQ(module->MasterDatabaseName(), "10.0.0.9:/srv/shop/fb_util.ssm");
    EXPECT_EQ(messages.texts(),
              (QStringList{FolderMissing, "Сетевой каталог Мастера:", FolderMissing, "Сетевой каталог Мастера:"}));
}

// masterIP is what the MasterIP key holds. local is the LocalServerAddress() expected for it.
struct AddressCase {
    const char* name;
    QString masterIP;
    QString local;
};
void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterAddresses : public MasterTest, public ::testing::WithParamInterface<AddressCase> { };

// LocalServerAddress() replaces the host with localhost but keeps any /port suffix of MasterIP: a
// MasterIP ending in /3051 gives localhost/3051.
TEST_P(MasterAddresses, TheMastersAddressAndThisComputersServer)
{
    writeSettings(root.settingsPath(), {{"DB", "MasterIP", GetParam().masterIP}});
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    EXPECT_EQ(module.LocalServerAddress(), GetParam().local);
    // When MasterIP is blank, MasterIP() falls back to this computer's own address. That is
    // checked only when LocalHostAddress() succeeds, because otherwise there is nothing to compare
    // against.
    if (GetParam().masterIP.trimmed().isEmpty()) {
        const LocalHostResult local = LocalHostAddress();
        if (local.ok) {
            EXPECT_EQ(module.MasterIP(), local.address);
        }
    } else {
        EXPECT_EQ(module.MasterIP(), GetParam().masterIP.trimmed());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MasterAddresses,
                         ::testing::Values(AddressCase{"Configured", "192.168.1.7", "localhost"},
                                           AddressCase{"ConfiguredWithPort", "127.0.0.1/3051", "localhost/3051"},
                                           AddressCase{"Blank", "   ", "localhost"}),
                         [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

// The stores are registered in reverse path order, so keys 1 to 4 go to paths 3, 2, 1 and 0.
// Reading sorts the blank-captioned store first and the two equal captions by path. The displayed
// caption of the blank entry is its path, while storedCaption keeps the raw spaces. list[3] is the
// first store registered, which is why its key is 1.
TEST_F(MasterTest, TheListIsOrderedByCaptionThenPathAndABlankCaptionShowsThePath)
{
    MasterDatabase::RegisterStore(master(), "/s/3.fdb", "Бета");
    MasterDatabase::RegisterStore(master(), "/s/2.fdb", "Альфа");
    MasterDatabase::RegisterStore(master(), "/s/1.fdb", "Альфа");
    MasterDatabase::RegisterStore(master(), "/s/0.fdb", "  ");
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);

    const QList<StoreListEntry> list = module.ReadStoreList();

    QStringList shown, paths, stored;
    for (const StoreListEntry& e : list) {
        shown.append(e.caption);
        paths.append(e.path);
        stored.append(e.storedCaption);
    }
    EXPECT_EQ(shown, (QStringList{"/s/0.fdb", "Альфа", "Альфа", "Бета"}));
    EXPECT_EQ(paths, (QStringList{"/s/0.fdb", "/s/1.fdb", "/s/2.fdb", "/s/3.fdb"}));
    EXPECT_EQ(stored, (QStringList{"  ", "Альфа", "Альфа", "Бета"}));
    EXPECT_EQ(list[3].key, 1);
}

// On an empty table the first key is 1, and each later registration takes the next one.
TEST_F(MasterTest, RegisteringAppendsWithTheNextKey)
{
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    module.RegisterStore("/s/a.fdb", "Склад А");
    module.RegisterStore("/s/b.fdb", "Склад Б");
    EXPECT_EQ(rows(master()), (QList<Row>{{1, "Склад А", "/s/a.fdb"}, {2, "Склад Б", "/s/b.fdb"}}));
}

// Three stores get keys 1 to 3. Writing the list back replaces the whole table and numbers the
// entries from 4, so keys continue after those already issued. Writing again unchanged gives 6 and
// 7. dbMaster ends detached because single-user mode holds nothing between calls.
TEST_F(MasterTest, WritingTheListBackGivesEveryStoreANewKey)
{
    MasterDatabase::RegisterStore(master(), "/s/a.fdb", "А");
    MasterDatabase::RegisterStore(master(), "/s/b.fdb", "");
    MasterDatabase::RegisterStore(master(), "/s/c.fdb", "В");
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    QList<StoreListEntry> list = module.ReadStoreList();
    ASSERT_EQ(list.size(), 3);
    // The blank caption belongs to the store at /s/b.fdb, so that is the store this removes.
    list.removeAt(0); // the blank caption sorts first

    module.WriteStoreList(list);

    EXPECT_EQ(rows(master()), (QList<Row>{{4, "А", "/s/a.fdb"}, {5, "В", "/s/c.fdb"}}));
    module.WriteStoreList(module.ReadStoreList());
    EXPECT_EQ(rows(master()), (QList<Row>{{6, "А", "/s/a.fdb"}, {7, "В", "/s/c.fdb"}}));
    EXPECT_FALSE(module.dbMaster.isConnected());
}

// The read list shows the path as the caption, but write-back stores storedCaption, so the row
// keeps an empty caption. It is renumbered to key 2 like any written-back row.
TEST_F(MasterTest, ABlankCaptionStaysBlankWhenTheListIsWrittenBack)
{
    MasterDatabase::RegisterStore(master(), "/s/a.fdb", "");
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    module.WriteStoreList(module.ReadStoreList());
    EXPECT_EQ(rows(master()), (QList<Row>{{2, "", "/s/a.fdb"}}));
}

// Renaming updates only the caption of the given key. The other row and both paths keep their
// values.
TEST_F(MasterTest, RenamingChangesTheCaptionOfThatKeyOnly)
{
    MasterDatabase::RegisterStore(master(), "/s/a.fdb", "А");
    MasterDatabase::RegisterStore(master(), "/s/b.fdb", "Б");
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    module.RenameStore(2, "Склад на Садовой");
    EXPECT_EQ(rows(master()), (QList<Row>{{1, "А", "/s/a.fdb"}, {2, "Склад на Садовой", "/s/b.fdb"}}));
}

// In single-user mode a store's connection string is its file path, unchanged.
TEST_F(MasterTest, SingleUserConnectsToAStoreByItsPath)
{
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    EXPECT_EQ(module.StoreConnectionString("/s/a.fdb"), "/s/a.fdb");
}

// ------------------------------------------------------------ through a server

class MasterOnServer : public ServerSuite {
protected:
    // Writes client-mode settings pointing at folder, with the server's password, so the client
    // can log in.
    void asClient(const QString& folder)
    {
        writeSettings(root.settingsPath(),
                      {{"Status", "bStandalone", "0"},
                       {"Status", "bIsMaster", "0"},
                       {"DB", "MasterDBPath", folder},
                       {"DB", "Password", server->password()}});
    }
    // The folder in which the master database really lives, reached through the server's host.
    QString goodFolder() const { return server->host() + ":" + root.path(); }

    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
};

// The warning for a folder that is set but holds no master database. It is compared verbatim.
const QString FolderWrong
    = QStringLiteral("Неверный сетевой каталог Мастера.\rЧтобы его узнать выполните следующее:\r\r"
                     "1. Запустите программу-Мастер и подключитесь к какой-нибудь базе данных.\r"
                     "2. Нажмите кнопку \"Сервис\" на главном окне программы и выберите пункт меню \"Настройка\" - \"Опции\".\r"
                     "3. В появившемся окне на закладке \"Общие\" будет написан сетевой каталог Мастера.");

// In master mode through a server, the attachment stays open for the module's lifetime, so
// dbMaster is still connected after calls that detach in single-user mode. Store connection
// strings go through localhost with the server's port.
TEST_F(MasterOnServer, TheMasterKeepsItsConnectionThroughTheServer)
{
    writeSettings(root.settingsPath(),
                  {{"Status", "bStandalone", "0"},
                   {"Status", "bIsMaster", "1"},
                   {"DB", "MasterIP", server->host()},
                   {"DB", "Password", server->password()}});
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    ASSERT_TRUE(module.Connected()) << module.connectError().toStdString();
    EXPECT_FALSE(module.embeddedServer());
    EXPECT_EQ(module.databaseName(), server->connectionString(root.masterPath()));
    EXPECT_TRUE(module.dbMaster.isConnected());
    module.RegisterStore("/s/a.fdb", "А");
    EXPECT_EQ(module.ReadStoreList().size(), 1);
    EXPECT_TRUE(module.dbMaster.isConnected());
    EXPECT_EQ(module.StoreConnectionString("/s/a.fdb"), "localhost/" + QString::number(server->port()) + ":/s/a.fdb");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A master that fails to log in only reports it through Connected(). No warning is shown, unlike
// the client cases below.
TEST_F(MasterOnServer, AMasterThatCannotReachItsDatabaseSaysNothing)
{
    writeSettings(root.settingsPath(),
                  {{"Status", "bStandalone", "0"},
                   {"Status", "bIsMaster", "1"},
                   {"DB", "MasterIP", server->host()},
                   {"DB", "Password", "wrong"}});
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    EXPECT_FALSE(module.Connected());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A client builds the master database name from the folder plus the fixed file name, wrapped in
// the server's connection string.
TEST_F(MasterOnServer, TheClientReachesTheMastersFolder)
{
    asClient(goodFolder());
    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);
    ASSERT_TRUE(module.Connected()) << module.connectError().toStdString();
    EXPECT_EQ(module.databaseName(), server->connectionString(root.path() + "/fb_util.ssm"));
    EXPECT_TRUE(module.dbMaster.isConnected());
    EXPECT_EQ(module.StoreConnectionString("/srv/s.fdb"), server->connectionString("/srv/s.fdb"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// answers are scripted input replies, consumed in order. shown is the number of messages expected
// in total.
struct WrongFolderCase {
    const char* name;
    QList<std::pair<bool, QString>> answers; // "<good>" stands for the right folder
    bool connected;
    int shown;
};
void PrintTo(const WrongFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterWrongFolder : public MasterOnServer, public ::testing::WithParamInterface<WrongFolderCase> { };

// A wrong folder brings up the warning and one prompt, and the module retries with the answer. If
// the retry also fails, it does not ask again, so the second scripted answer in the last case is
// never used and shown stays 2. An accepted answer is written to MasterDBPath even when it turns
// out wrong; a cancelled prompt leaves the original wrong folder in place.
TEST_P(MasterWrongFolder, AWrongFolderIsAskedForOnce)
{
    const QString wrong = server->host() + ":" + root.path() + "/nowhere";
    asClient(wrong);
    for (const auto& [accepted, value] : GetParam().answers)
        messages.answerInput(accepted, value == "<good>" ? goodFolder() : value);

    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);

    EXPECT_EQ(module.Connected(), GetParam().connected);
    ASSERT_EQ(messages.shown.size(), GetParam().shown);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, FolderWrong);
    EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Input);
    EXPECT_EQ(messages.shown[1].caption, "Сетевой каталог Мастера");
    const QString stored = SettingsFile(root.settingsPath()).readString("DB", "MasterDBPath");
    if (GetParam().answers.first().first) {
        const QString answer = GetParam().answers.first().second;
        EXPECT_EQ(stored, answer == "<good>" ? goodFolder() : answer);
    } else {
        EXPECT_EQ(stored, wrong);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MasterWrongFolder,
    ::testing::Values(WrongFolderCase{"RightFolderEntered", {{true, "<good>"}}, true, 2},
                      WrongFolderCase{"Cancelled", {{false, ""}}, false, 2},
                      WrongFolderCase{"WrongAgainIsNotAskedTwice", {{true, "127.0.0.1/1:/nowhere"}, {true, "<good>"}}, false, 2}),
    [](const ::testing::TestParamInfo<WrongFolderCase>& info) { return std::string(info.param.name); });

// A client tells a refused login and a server that does not answer apart
// from a wrong folder; only a refused login asks nothing.
struct ClientFailureCase {
    // password and folder use placeholders that the test resolves before writing the settings.
    // firstText may contain <ini>, which is replaced by the settings path. asked tells whether an
    // input prompt follows the warning. shownWithoutAsking is the expected failureShown().
    const char* name;
    const char* password; // "<good>": the server's
    const char* folder; // "<good>": the master's folder; "<closed>": a port where nothing listens
    QString firstText;
    bool asked;
    bool shownWithoutAsking;
};
void PrintTo(const ClientFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterClientFailure : public MasterOnServer, public ::testing::WithParamInterface<ClientFailureCase> { };

TEST_P(MasterClientFailure, SaysWhatToCheck)
{
    const ClientFailureCase& c = GetParam();
    const QString folder = QString(c.folder) == "<good>" ? goodFolder()
        : QString(c.folder) == "<closed>"                ? "127.0.0.1/1:" + root.path()
                                                         : server->host() + ":" + root.path() + "/nowhere";
    asClient(folder);
    // Written after asClient(), this overrides only the Password key and leaves the other client
    // settings in place.
    if (QString(c.password) != "<good>")
        writeSettings(root.settingsPath(), {{"DB", "Password", c.password}});
    // One cancelling answer. Only the cases that ask use it, and cancelling keeps the module
    // disconnected in every case.
    messages.answerInput(false, QString());

    TdtmdlDataStoreProto dm(root.settingsPath());
    TdtmdlMaster module(dm);

    EXPECT_FALSE(module.Connected());
    EXPECT_EQ(module.failureShown(), c.shownWithoutAsking);
    ASSERT_EQ(messages.shown.size(), c.asked ? 2 : 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, QString(c.firstText).replace("<ini>", root.settingsPath()));
    if (c.asked) {
        EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Input);
    }
}

// A refused login takes precedence over a wrong folder: with both wrong, only the login message
// appears, nothing is asked, and failureShown() is true. A server that does not answer is reported
// with the host and port from the folder, and then the folder is asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, MasterClientFailure,
    ::testing::Values(
        ClientFailureCase{"WrongPassword", "wrong", "<good>",
                          "Сервер баз данных Мастера не принял имя пользователя и пароль.\r\r"
                          "Проверьте в файле настроек <ini>, в разделе [DB], ключи User и Password: они должны "
                          "совпадать с пользователем и паролем сервера баз данных на Мастере (SYSDBA и его пароль).",
                          false, true},
        ClientFailureCase{"WrongPasswordAndFolder", "wrong", "<wrong>",
                          "Сервер баз данных Мастера не принял имя пользователя и пароль.\r\r"
                          "Проверьте в файле настроек <ini>, в разделе [DB], ключи User и Password: они должны "
                          "совпадать с пользователем и паролем сервера баз данных на Мастере (SYSDBA и его пароль).",
                          false, true},
        ClientFailureCase{"ServerDoesNotAnswer", "<good>", "<closed>",
                          "Сервер баз данных Мастера 127.0.0.1/1 не отвечает.\r\r"
                          "Проверьте:\r"
                          "- включен ли компьютер-Мастер и запущен ли на нем сервер Firebird;\r"
                          "- верны ли адрес и порт в сетевом каталоге Мастера;\r"
                          "- открыт ли этот порт в брандмауэре Мастера.",
                          true, false},
        ClientFailureCase{"WrongFolder", "<good>", "<wrong>", FolderWrong, true, false}),
    [](const ::testing::TestParamInfo<ClientFailureCase>& info) { return std::string(info.param.name); });

} // namespace
