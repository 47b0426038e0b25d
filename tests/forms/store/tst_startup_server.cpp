// The start-up in master and client mode through a private Firebird server.
#include "tst_startup_support.h"

#include "Shell/Splash.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace startuptest;

namespace {

// Fixture built on ServerSuite, whose server provides the host, port, password and connection
// strings used below; each test gets a fresh root, scripted messages and start-up seams.
class ServerStartupTest : public ServerSuite {
protected:
    // The dialect is set by the caller; the tests read the DBVersion option with dialect 1.
    fb::ConnectParams overServer(const QString& path, int dialect) const
    {
        fb::ConnectParams p = storeParams(server->connectionString(path), server->password());
        p.dialect = dialect;
        return p;
    }
    // A store in the root's "Databases", registered while the server is not using the master database.
    QString addStore(const QString& caption, const QString& file, const QString& version = QStringLiteral("4.45"))
    {
        const QString path = root.file("Databases/" + file);
        // The default of 4.45 is the only version a client accepts in ClientDatabaseVersion; an
        // older one makes the master upgrade.
        placeStore(path, version);
        registerStore(masterParams(root.masterPath()), path, caption);
        return path;
    }
    // Master mode: not standalone, the master flag set, and the server's host and password.
    void asMaster()
    {
        writeSettings(root.settingsPath(),
                      {{"Status", "bStandalone", "0"},
                       {"Status", "bIsMaster", "1"},
                       {"DB", "MasterIP", server->host()},
                       {"DB", "Password", server->password()}});
    }
    // Client mode: the master's folder is given as host:path, and the master database is then
    // expected at that path's fb_util.ssm.
    void asClient()
    {
        writeSettings(root.settingsPath(),
                      {{"Status", "bStandalone", "0"},
                       {"Status", "bIsMaster", "0"},
                       {"DB", "MasterDBPath", server->host() + ":" + root.path()},
                       {"DB", "Password", server->password()}});
    }

    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
};

// A master reaches its own stores through the server as localhost/<port>:<path>, while its master
// database uses the server's connection string; for example, port 3050 gives
// localhost/3050:<path>.
TEST_F(ServerStartupTest, TheMasterReachesItsOwnDatabasesThroughTheServer)
{
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asMaster();
    TfrmSplash splash;

    // The splash is passed so that its mode label can be checked afterwards.
    std::unique_ptr<Session> session = StartSession({}, &splash);

    ASSERT_TRUE(session) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(splash.modeLabel()->text(), "Программа работает в режиме Мастера.");
    const QString local = "localhost/" + QString::number(server->port()) + ":" + path;
    // The Selection step must record the server form of the path, not the bare file path.
    EXPECT_EQ(seams.details(StartupStep::Selection), QStringList{local});
    EXPECT_EQ(session->store->dbMain.databaseName(), local);
    EXPECT_EQ(session->master->databaseName(), server->connectionString(root.masterPath()));
    EXPECT_TRUE(session->master->dbMaster.isConnected());
    // After logon the current user key is 1.
    EXPECT_EQ(session->store->CurrentUserKey, 1);
    EXPECT_TRUE(seams.reached(StartupStep::Logon));
}

// A 4.40 store on a master is upgraded; StartSession then returns no session, and the DBVersion
// read back through the server is 4.45.
TEST_F(ServerStartupTest, AnOlderDatabaseOnTheMasterIsUpgradedThroughTheServer)
{
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"), QStringLiteral("4.40"));
    asMaster();
    // The scripted Ok answers the first message; the second message, at index 1, is the completion
    // notice checked below.
    messages.answer(MessageService::Ok);

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_EQ(messages.texts().value(1), "Обновление завершено.\r\rПерезапустите программу.");
    EXPECT_EQ(storeOption(overServer(path, 1), "DBVersion"), "4.45");
}

TEST_F(ServerStartupTest, AMasterThatCannotReachItsDatabaseSaysSo)
{
    addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asMaster();
    // Written after asMaster, so that the wrong password is the one in effect.
    writeSettings(root.settingsPath(), {{"DB", "Password", "wrong"}});
    EXPECT_FALSE(StartSession({}, nullptr));
    // StartupFailed marks an end on an error that was shown; no step runs after Mode.
    EXPECT_TRUE(StartupFailed());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось открыть список складов программы"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(seams.stepKinds(), (QList<StartupStep>{StartupStep::Settings, StartupStep::Mode}));
}

// A client opens the store and the master database through the server, reaches no BackupCopy step,
// and leaves no Reserv folder either before or after EndSession.
TEST_F(ServerStartupTest, TheClientReachesTheStoreAtTheMastersAddressAndMakesNoCopies)
{
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asClient();
    TfrmSplash splash;

    std::unique_ptr<Session> session = StartSession({}, &splash);

    ASSERT_TRUE(session) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(splash.modeLabel()->text(), "Программа работает в режиме Клиента.");
    EXPECT_EQ(session->store->dbMain.databaseName(), server->connectionString(path));
    EXPECT_EQ(session->master->databaseName(), server->connectionString(root.path() + "/fb_util.ssm"));
    EXPECT_FALSE(seams.reached(StartupStep::BackupCopy));
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv")));

    EndSession(*session);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv")));
}

struct ClientVersionCase {
    const char* name;
    QString version;
};
void PrintTo(const ClientVersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClientDatabaseVersion : public ServerStartupTest, public ::testing::WithParamInterface<ClientVersionCase> { };

// Both a newer and an older version are refused with a single message; neither Logon nor Upgrade
// is reached, and the stored version stays as it was.
TEST_P(ClientDatabaseVersion, AClientRefusesAnyOtherDatabaseVersion)
{
    const QString path = addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"), GetParam().version);
    asClient();

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_EQ(messages.texts(),
              QStringList{"Несовместимая версия базы данных!\rТекущая версия базы данных: " + GetParam().version
                          + "\rДля работы требуется версия: 4.45\r\r"
                            "Надо провести обновление программы на Мастере или Клиенте!"});
    EXPECT_FALSE(seams.reached(StartupStep::Logon));
    EXPECT_FALSE(seams.reached(StartupStep::Upgrade));
    EXPECT_EQ(storeOption(overServer(path, 1), "DBVersion"), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientDatabaseVersion,
                         ::testing::Values(ClientVersionCase{"Newer", "4.50"}, ClientVersionCase{"Older", "4.40"}),
                         [](const ::testing::TestParamInfo<ClientVersionCase>& info) { return std::string(info.param.name); });

// With no stores registered, a client shows one message and must not offer to create a store.
TEST_F(ServerStartupTest, AClientWithAnEmptyListIsToldToAskTheMaster)
{
    asClient();
    bool created = false;
    // The hook both marks the call and returns true, so any call to it would be noticed.
    TfrmSelectStore::hooks().createStore = [&](QWidget*, const QString&, StoreKind, auto) { return created = true; };

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_EQ(messages.texts(),
              QStringList{"Не зарегистрировано ни одной базы данных!\rЗапустите программу-Мастер и добавте базы данных!"});
    EXPECT_FALSE(created);
}

// Under -dbcontrol, the hook records whether the window opened in management mode, picks the
// second store and clicks OK.
TEST_F(ServerStartupTest, AClientIgnoresTheManagementOption)
{
    addStore(QStringLiteral("Склад А"), QStringLiteral("Pantrix1.fdb"));
    const QString b = addStore(QStringLiteral("Склад Б"), QStringLiteral("Pantrix2.fdb"));
    asClient();
    QList<bool> management;
    TfrmSelectStore::hooks().showModal = [&](TfrmSelectStore& window) {
        management.append(window.isManagement());
        window.selectIndex(1);
        window.okButton()->click();
        return window.result();
    };

    std::unique_ptr<Session> session = StartSession({"-dbcontrol"}, nullptr);

    ASSERT_TRUE(session);
    // Exactly one window, opened without management, and the session uses the store that was
    // picked.
    EXPECT_EQ(management, QList<bool>{false});
    EXPECT_EQ(session->store->dbMain.databaseName(), server->connectionString(b));
}

// With an empty MasterDBPath, the client first shows a notice and then asks for input; the
// scripted answer is saved back to the settings file.
TEST_F(ServerStartupTest, AClientAsksForTheMastersFolderAndRemembersIt)
{
    addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asClient();
    writeSettings(root.settingsPath(), {{"DB", "MasterDBPath", ""}});
    messages.answerInput(true, server->host() + ":" + root.path());

    std::unique_ptr<Session> session = StartSession({}, nullptr);

    ASSERT_TRUE(session);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не указан сетевой каталог Мастера.\r"));
    EXPECT_EQ(messages.shown[1].kind, MessageService::Kind::Input);
    EXPECT_EQ(readSetting(root.settingsPath(), "DB", "MasterDBPath"), server->host() + ":" + root.path());
}

// Declining the folder prompt ends with two messages and no step past Mode.
TEST_F(ServerStartupTest, AClientThatDeclinesTheFolderEndsSilently)
{
    addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asClient();
    writeSettings(root.settingsPath(), {{"DB", "MasterDBPath", ""}});
    messages.answerInput(false);

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(seams.stepKinds(), (QList<StartupStep>{StartupStep::Settings, StartupStep::Mode}));
}

// A client whose login the server refuses is told so, asked nothing, and the
// start-up ends as on an error it has shown; one that declines the folder
// after a wrong one ends as by its own choice.
struct ClientEndCase {
    const char* name;
    const char* password; // "<good>": the server's
    // False points MasterDBPath at a folder named nowhere under the root.
    bool folderRight;
    // The value StartupFailed() is expected to return.
    bool failed;
    // The number of messages expected, and the prefix the first one must begin with.
    int shown;
    const char* firstStart;
};
void PrintTo(const ClientEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClientStartupEnd : public ServerStartupTest, public ::testing::WithParamInterface<ClientEndCase> { };

// answerInput(false) declines any folder prompt; a refused login gives one message and a failed
// start, while a wrong folder gives two messages and no failure.
TEST_P(ClientStartupEnd, TellsARefusedLoginApartFromAWrongFolder)
{
    const ClientEndCase& c = GetParam();
    addStore(QStringLiteral("Склад"), QStringLiteral("Pantrix1.fdb"));
    asClient();
    if (QString(c.password) != "<good>")
        writeSettings(root.settingsPath(), {{"DB", "Password", c.password}});
    if (!c.folderRight)
        writeSettings(root.settingsPath(), {{"DB", "MasterDBPath", server->host() + ":" + root.file("nowhere")}});
    messages.answerInput(false);

    EXPECT_FALSE(StartSession({}, nullptr));

    EXPECT_EQ(StartupFailed(), c.failed);
    ASSERT_EQ(messages.shown.size(), c.shown);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString::fromUtf8(c.firstStart))) << messages.shown[0].text.toStdString();
    EXPECT_EQ(seams.stepKinds(), (QList<StartupStep>{StartupStep::Settings, StartupStep::Mode}));
}

// The second case keeps the server's password, so that only the folder is wrong.
INSTANTIATE_TEST_SUITE_P(Cases, ClientStartupEnd,
                         ::testing::Values(ClientEndCase{"WrongPassword", "wrong", true, true, 1,
                                                         "Сервер баз данных Мастера не принял имя пользователя и пароль.\r\r"},
                                           ClientEndCase{"WrongFolderDeclined", "<good>", false, false, 2,
                                                         "Неверный сетевой каталог Мастера.\r"}),
                         [](const ::testing::TestParamInfo<ClientEndCase>& info) { return std::string(info.param.name); });

} // namespace
