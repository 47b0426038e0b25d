// A master and a client set up with the administration tool alone, on the
// tool's own Firebird server: the tool, the doctor and the program each run as
// a process of their own, as a shop's administrator runs them. The client gets
// a login of its own that works in the stores but cannot copy or restore them.
#include "core/Money.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/FileOps.h"
#include "platform/PrivateServer.h"
#include "platform/SettingsFile.h"
#include "support/BuiltPrograms.h"
#include "passwords/PasswordHash.h"
#include "trade/UserRights.h"
#include "trade/Payments.h"
#include "trade/StoreCheck.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct ToolRun {
    int status = -1;
    QString output;
};

ToolRun admin(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BuiltProgram("PANTRIX_TEST_ADMIN"), arguments);
    ToolRun run;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

// Starts the program on each folder, waits for every main window, then asks
// them all to end as the system does, at the same moment (a shop closing its
// computers); returns each one's exit status, or a negative number when it
// did not start, did not show its window or did not end within 15 s.
QList<int> runPrograms(const QStringList& roots)
{
    struct Run {
        QTemporaryDir runtime;
        QProcess program;
        int status = 0;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const QString& root : roots) {
        auto run = std::make_unique<Run>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PANTRIX_HOME", root);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", run->runtime.path());
        run->program.setProcessEnvironment(env);
        run->program.setProcessChannelMode(QProcess::ForwardedChannels);
        run->program.start(BuiltProgram("PANTRIX_TEST_PROGRAM"), {});
        if (!run->program.waitForStarted(20000))
            run->status = -1;
        runs.push_back(std::move(run));
    }
    // A main window is up once its program answers other copies.
    for (auto& run : runs) {
        const QDir sockets(QDir(run->runtime.path()).filePath("Pantrix"));
        for (int i = 0; i < 300 && run->status == 0 && sockets.entryList(QDir::System).isEmpty()
             && run->program.state() == QProcess::Running;
             ++i)
            QThread::msleep(100);
        if (run->status == 0 && sockets.entryList(QDir::System).isEmpty())
            run->status = -2;
    }
    for (auto& run : runs)
        if (run->program.state() == QProcess::Running)
            ::kill(pid_t(run->program.processId()), SIGTERM);
    QElapsedTimer ending;
    ending.start();
    QList<int> statuses;
    for (auto& run : runs) {
        const bool ended = run->program.waitForFinished(int(std::max<qint64>(0, 15000 - ending.elapsed())));
        if (!ended) {
            run->program.kill();
            run->program.waitForFinished(10000);
            statuses << (run->status < 0 ? run->status : -3);
        } else {
            statuses << (run->status < 0                                         ? run->status
                             : run->program.exitStatus() == QProcess::NormalExit ? run->program.exitCode()
                                                                                 : -4);
        }
    }
    return statuses;
}

struct Access {
    QString group;
    mode_t mode = 0;
};
Access accessOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const struct group* g = ::getgrgid(info.st_gid);
    return {g ? QString::fromLocal8Bit(g->gr_name) : QString(), mode_t(info.st_mode & 07777)};
}

bool mayGiveToServerGroup()
{
    if (!AccountExists(DatabaseServerAccount) || ::geteuid() == 0)
        return true;
    const struct group* g = ::getgrnam(DatabaseServerAccount.toLocal8Bit().constData());
    if (!g)
        return true;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == g->gr_gid)
            return true;
    return false;
}

void setKey(const QString& root, const char* section, const char* key, const QString& value)
{
    SettingsFile settings(QDir(root).filePath("Pantrix.ini"));
    settings.writeString(section, key, value);
    settings.sync();
}

QString readKey(const QString& root, const char* section, const char* key)
{
    return SettingsFile(QDir(root).filePath("Pantrix.ini")).readString(section, key);
}

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A command as the doctor advises it, run at a shell where pantrix-admin is
// the built one.
ToolRun shell(const QString& command)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QFileInfo(BuiltProgram("PANTRIX_TEST_ADMIN")).path() + ":" + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/bin/sh", {"-c", command});
    ToolRun run;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

// The first problem of a doctor's output: its line and its fix.
struct Problem {
    QString text;
    QString fix;
};
Problem firstProblem(const QString& output)
{
    const QString problem = output.section("[!!] ", 1, 1);
    return {problem.section("\n", 0, 0), problem.section("     -> ", 1, 1).section("\n", 0, 0)};
}

// The command a fix gives: after its last "Выполните:", up to the
// explanation that follows it.
QString advisedCommand(const QString& fix)
{
    const qsizetype at = std::max(fix.lastIndexOf("Выполните: "), fix.lastIndexOf("выполните: "));
    if (at < 0)
        return QString();
    QString command = fix.mid(at + QString("Выполните: ").size());
    for (const QString& end : {QString(", затем"), QString(" (")})
        if (command.contains(end))
            command = command.left(command.indexOf(end));
    command = command.trimmed();
    if (command.endsWith('.'))
        command.chop(1);
    return command;
}

// The line for clients that the master's installation prints.
QString clientsLine(const QString& output)
{
    return output.section("Clients: ", 1, 1).section("\n", 0, 0).trimmed();
}

// The tool's own server in a folder of the test, stopped at its end.
struct ToolServer {
    QTemporaryDir dir;
    QString folder = dir.filePath("server");
    int port = freePort();
    ToolRun start()
    {
        // The server's account enters the test's folder.
        QFile::setPermissions(dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                  | QFile::ReadOther | QFile::ExeOther);
        return admin({"server", "start", "--port", QString::number(port), "--folder", folder});
    }
    ~ToolServer() { admin({"server", "stop", "--folder", folder}); }
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(port); }
    QString password() const
    {
        QFile file(QDir(folder).filePath("SYSDBA.password"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
};

// A fault planted into a working installation: doctor on that side names it
// and advises what mends it; the advice, applied, mends it.
struct Fault {
    const char* name;
    bool onClient;
    bool needsServerAccount;
    std::function<void()> plant;
    QStringList problem; // parts of the problem line
    QStringList fix; // parts of its fix
    std::function<void(const QString& fix)> apply;
};

TEST(SeveralWorkstations, AMasterAndAClientAreSetUpAndCheckedWithoutAManualStep)
{
    if (BuiltProgram("PANTRIX_TEST_ADMIN").isEmpty() || BuiltProgram("PANTRIX_TEST_PROGRAM").isEmpty())
        GTEST_SKIP() << "the program is not built";
    if (!PrivateServer::Installed())
        GTEST_SKIP() << "no Firebird server installed";
    if (!mayGiveToServerGroup())
        GTEST_SKIP() << "giving files to the group " << DatabaseServerAccount.toStdString() << " needs root or membership in it";

    // Both folders and the server's lie where the server's account may enter.
    QTemporaryDir base;
    ASSERT_TRUE(QFile::setPermissions(base.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther));
    const QString master = base.filePath("master");
    const QString client = base.filePath("client");

    // The tool's own server: the administrator's password is set at the
    // first start and kept for the owner; as root the server runs as the
    // installed one does, so that what its account may not reach fails for real.
    ToolServer server;
    ASSERT_NE(server.port, 0);
    const ToolRun started = server.start();
    ASSERT_EQ(started.status, 0) << started.output.toStdString();
    ASSERT_FALSE(server.password().isEmpty());
    EXPECT_EQ(accessOf(QDir(server.folder).filePath("SYSDBA.password")).mode, mode_t(0600));
    EXPECT_EQ(admin({"server", "status", "--folder", server.folder}).status, 0);
    EXPECT_EQ(server.start().status, 0) << "a second start finds the running server";

    const ToolRun installMaster
        = admin({"install", "--master", "--server", server.host(), "--password", server.password(), "--root", master});
    ASSERT_EQ(installMaster.status, 0) << installMaster.output.toStdString();
    const QString clientLine = clientsLine(installMaster.output);
    // The clients' password reaches the tool through standard input, never as an argument.
    EXPECT_TRUE(clientLine.startsWith("printf '%s\\n' '")) << installMaster.output.toStdString();
    EXPECT_TRUE(clientLine.endsWith(" | pantrix-admin install --client --master " + server.host() + ":" + master
                                    + " --user PANTRIX_CLIENT --password-file -"))
        << installMaster.output.toStdString();
    ASSERT_FALSE(clientLine.contains(server.password()));

    const ToolRun created = admin({"create-store", "--caption", "Магазин", "--kind", "sale", "--root", master});
    ASSERT_EQ(created.status, 0) << created.output.toStdString();
    const QString store = created.output.trimmed().section('\n', -1);
    ASSERT_TRUE(QFileInfo::exists(store)) << created.output.toStdString();

    const ToolRun installClient = shell(clientLine + " --root " + client);
    ASSERT_EQ(installClient.status, 0) << installClient.output.toStdString();
    EXPECT_TRUE(installClient.output.contains("Сервер открывает склад \"Магазин\"")) << installClient.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(client).filePath("fb_util.ssm")));

    // The client's settings hold its own login, nothing of the administrator's.
    const QString clientUser = readKey(client, "DB", "User");
    const QString clientPassword = readKey(client, "DB", "Password");
    EXPECT_EQ(clientUser, "PANTRIX_CLIENT");
    {
        QFile ini(QDir(client).filePath("Pantrix.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        EXPECT_FALSE(text.contains(server.password()));
        EXPECT_FALSE(text.contains("SYSDBA", Qt::CaseInsensitive));
    }
    EXPECT_EQ(readKey(master, "DB", "Password"), server.password());

    // The doctor says which login each side uses and which server runs.
    const ToolRun masterDoctor = admin({"doctor", "--root", master});
    EXPECT_EQ(masterDoctor.status, 0) << masterDoctor.output.toStdString();
    EXPECT_TRUE(masterDoctor.output.contains("[ok] Мастер входит на сервер как SYSDBA")) << masterDoctor.output.toStdString();
    EXPECT_TRUE(masterDoctor.output.contains("[ok] Клиенты входят на сервер как PANTRIX_CLIENT"));
    EXPECT_TRUE(masterDoctor.output.contains("[ok] Сервер: свой сервер программы, папка " + server.folder));
    const ToolRun clientDoctor = admin({"doctor", "--root", client});
    EXPECT_EQ(clientDoctor.status, 0) << clientDoctor.output.toStdString();
    EXPECT_TRUE(clientDoctor.output.contains("[ok] Клиент входит на сервер как PANTRIX_CLIENT"))
        << clientDoctor.output.toStdString();

    // The client's login through the server's service manager: no backup, no
    // restore over the store, no reading a backup into a new database.
    const fb::ServiceConnection asClient{server.host(), clientUser, clientPassword};
    const QString reserv = QFileInfo(store).dir().filePath("Reserv/" + QFileInfo(store).completeBaseName() + ".gbk");
    ASSERT_TRUE(QFileInfo::exists(reserv));
    const QString stolen = QFileInfo(store).dir().filePath("stolen.gbk");
    EXPECT_THROW(fb::Backup(asClient, store, stolen), fb::Error);
    EXPECT_FALSE(QFileInfo::exists(stolen));
    const QString readBack = QFileInfo(store).dir().filePath("read-back.fdb");
    EXPECT_THROW(fb::Restore(asClient, reserv, readBack), fb::Error);
    EXPECT_FALSE(QFileInfo::exists(readBack));
    const QDateTime storeTime = QFileInfo(store).lastModified();
    EXPECT_THROW(fb::Restore(asClient, reserv, store), fb::Error);
    EXPECT_EQ(QFileInfo(store).lastModified(), storeTime);

    // An nbackup request of the clients' login is refused, and the refusal
    // leaves Firebird 3.0.11 without its listening socket: "server status"
    // says so at once, and the server's watch starts it again by itself.
    if (const QString svcmgr = QStandardPaths::findExecutable("fbsvcmgr"); !svcmgr.isEmpty()) {
        QProcess nbak;
        nbak.setProcessChannelMode(QProcess::MergedChannels);
        nbak.start(svcmgr,
                   {server.host() + ":service_mgr", "user", clientUser, "password", clientPassword, "action_nbak", "dbname",
                    store, "nbk_file", QFileInfo(store).dir().filePath("x.nbk"), "nbk_level", "0"});
        ASSERT_TRUE(nbak.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(nbak.readAll()).contains("no permission"));
        // The socket goes within moments; the watch waits three checks five seconds apart.
        QElapsedTimer waited;
        waited.start();
        ToolRun deaf = admin({"server", "status", "--folder", server.folder});
        while (deaf.status == 0 && waited.elapsed() < 5000) {
            QThread::msleep(200);
            deaf = admin({"server", "status", "--folder", server.folder});
        }
        EXPECT_EQ(deaf.status, 4) << deaf.output.toStdString();
        EXPECT_TRUE(deaf.output.contains("не принимает подключений")) << deaf.output.toStdString();
        waited.restart();
        ToolRun back = admin({"server", "status", "--folder", server.folder});
        while (back.status != 0 && waited.elapsed() < 90000) {
            QThread::msleep(1000);
            back = admin({"server", "status", "--folder", server.folder});
        }
        EXPECT_EQ(back.status, 0) << back.output.toStdString();
    }

    // ... and does in the store what the program does: writes a partner and a
    // document, reads the journal and the stock cards.
    const QString clientStore = server.host() + ":" + store;
    {
        TdtmdlDataStoreProto dm(QDir(client).filePath("Pantrix.ini"));
        dm.dbMain.attach(dm.connectParams(clientStore));
        const int partner = dm.NextKey("PARTS");
        {
            fb::Transaction tr(dm.dbMain);
            fb::Statement st(tr);
            st.prepare("INSERT INTO PARTS (PRKEY, TYP, LNAM) VALUES (:K, 1, 'Молокозавод')");
            st.setParam("K", partner);
            st.execute();
            tr.commit();
        }
        trade::RecordPrepayment(dm, trade::PaymentKinds{}, partner, "аванс", QDate(2026, 12, 1), Money::fromInt(250));
        {
            fb::Transaction tr(dm.dbMain);
            fb::Statement st(tr);
            st.prepare("SELECT COUNT(*), SUM(SUM1) FROM OPER WHERE LPART = :K");
            st.setParam("K", partner);
            st.execute();
            ASSERT_TRUE(st.fetch());
            EXPECT_EQ(st.value(0).toInt(), 1);
            EXPECT_DOUBLE_EQ(st.value(1).toDouble(), 250.0);
            st.closeCursor();
            tr.commit();
        }
        EXPECT_TRUE(trade::CheckStore(dm.dbMain).differences.isEmpty());

        // The program's users are out of the login's reach: read without
        // their password hashes, changed only through the procedures, which
        // take an administrator's password proof.
        const auto refused = [&](const QString& sql) {
            fb::Transaction tr(dm.dbMain);
            fb::Statement st(tr);
            try {
                st.prepare(sql);
                st.execute();
                tr.commit();
                return false;
            } catch (const fb::Error&) {
                return true;
            }
        };
        for (const char* sql : {"UPDATE USERS SET PASSW = NULL, ISADMIN = 1", "SELECT PASSW FROM USERS",
                                "INSERT INTO USERS (PRKEY, LNAM, ISADMIN) VALUES (99, 'Чужой', 1)", "DELETE FROM USERS",
                                "UPDATE USERS_LIST SET ISADMIN = 1"})
            EXPECT_TRUE(refused(sql)) << sql;
        // Statements of the master's own login (the administrator's).
        const auto asMaster = [&](const QString& sql, const QVariant& value = {}) {
            fb::Database own;
            own.attach({clientStore, "SYSDBA", server.password(), 1, {}});
            fb::Transaction tr(own);
            fb::Statement st(tr);
            st.prepare(sql);
            if (st.hasParam("P"))
                st.setParam("P", value);
            st.execute();
            const QString first = st.columnCount() > 0 && st.fetch() ? st.value(QStringLiteral("V")).toString() : QString();
            st.closeCursor();
            tr.commit();
            return first;
        };
        // The administrator gets a password.
        asMaster("UPDATE USERS SET PASSW = :P WHERE PRKEY = 1", PasswordHash::Hash("секрет"));
        EXPECT_TRUE(refused("EXECUTE PROCEDURE USER_SETTINGS_WRITE(1, '', 1, NULL)"));
        const QString write = "EXECUTE PROCEDURE USER_WRITE(1, '%1', NULL, 98, 'Новый', NULL, 1, NULL)";
        EXPECT_TRUE(refused(write.arg("")));
        EXPECT_TRUE(refused(write.arg(PasswordHash::Proof(trade::ReadUserPasswordSalt(dm, 1).salt, "неверный"))));
        dm.CurrentUserKey = 1;
        dm.CurrentUserProof = PasswordHash::Proof(trade::ReadUserPasswordSalt(dm, 1).salt, "секрет");
        EXPECT_TRUE(trade::CheckUserProof(dm, 1, dm.CurrentUserProof));
        EXPECT_FALSE(refused(write.arg(dm.CurrentUserProof)));
        EXPECT_FALSE(refused("SELECT LNAM, PASSW, PASSWSALT FROM USERS_LIST"));
        // The user's own settings go through as the program writes them.
        QString own;
        WriteListValue(own, "Window", "1");
        dm.setUserSettingsText(own);
        trade::SaveUserSettings(dm);
        const QString settings = asMaster("SELECT CAST(DATA1 AS VARCHAR(100)) V FROM USERS WHERE PRKEY = 1");
        EXPECT_TRUE(settings.startsWith("Window=1")) << settings.toStdString();
        // As it was for the programs below: one user, no password.
        asMaster("DELETE FROM USERS WHERE PRKEY = 98");
        asMaster("UPDATE USERS SET PASSW = NULL WHERE PRKEY = 1");
        dm.closeStore();
    }

    // The server writes for its group alone: a copy it makes straight is
    // nobody else's to read, even in a folder open to all.
    {
        const QString open = base.filePath("open");
        ASSERT_TRUE(QDir().mkpath(open));
        ::chmod(QFile::encodeName(open).constData(), 0777);
        const QString copy = open + "/straight.gbk";
        fb::Backup({server.host(), "SYSDBA", server.password()}, store, copy);
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(accessOf(copy).mode & 07, mode_t(0)) << std::oct << accessOf(copy).mode;
        // The tool's own copy there takes the store's mode and group.
        const QString made = open + "/made.gbk";
        const ToolRun backup = admin({"backup", "--root", master, store, "--to", made});
        ASSERT_EQ(backup.status, 0) << backup.output.toStdString();
        EXPECT_EQ(accessOf(made).mode, accessOf(store).mode);
        EXPECT_EQ(accessOf(made).group, accessOf(store).group);
        EXPECT_EQ(QDir(open).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2)
            << "nothing of the copy's writing is left";
    }

    // The client opens the store through the master's server with its own
    // login; the master's exit backups go through it with the administrator's,
    // kept like the store.
    // Both run at once as the same user and are ended by the system at the
    // same moment: each writes its settings in turn, nothing waits for a person.
    const QDateTime before = QFileInfo(reserv).lastModified();
    QThread::msleep(1100); // file times count in seconds on some file systems
    EXPECT_EQ(runPrograms({client, master}), (QList<int>{0, 0}));
    EXPECT_GT(QFileInfo(reserv).lastModified(), before) << "no exit backup on the master";
    if (AccountExists(DatabaseServerAccount)) {
        for (const auto& [path, mode] :
             {std::pair{store, mode_t(0660)}, std::pair{reserv, mode_t(0660)}, std::pair{QFileInfo(reserv).path(), mode_t(02770)},
              std::pair{QDir(master).filePath("fb_util.ssm"), mode_t(0660)},
              std::pair{QDir(master).filePath("Databases"), mode_t(02770)}}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(accessOf(path).group, DatabaseServerAccount);
            EXPECT_EQ(accessOf(path).mode, mode);
        }
    }

    // A store made later is the clients' to use at once (made after the
    // program's runs: with two stores the program asks which one to open).
    const ToolRun second = admin({"create-store", "--caption", "Склад", "--kind", "purchase", "--root", master});
    ASSERT_EQ(second.status, 0) << second.output.toStdString();
    {
        TdtmdlDataStoreProto dm(QDir(client).filePath("Pantrix.ini"));
        dm.dbMain.attach(dm.connectParams(server.host() + ":" + second.output.trimmed().section('\n', -1)));
        fb::Transaction tr(dm.dbMain);
        fb::Statement st(tr);
        EXPECT_NO_THROW({
            st.prepare("SELECT COUNT(*) FROM OPER");
            st.execute();
            st.fetch();
        });
        st.closeCursor();
        tr.commit();
        dm.closeStore();
    }

    // An upgrade gives the clients' login the rights on what it brings: here
    // a right taken away comes back.
    {
        const auto readOper = [&] {
            TdtmdlDataStoreProto dm(QDir(client).filePath("Pantrix.ini"));
            dm.dbMain.attach(dm.connectParams(clientStore));
            bool read = true;
            try {
                fb::Transaction tr(dm.dbMain);
                fb::Statement st(tr);
                st.prepare("SELECT COUNT(*) FROM OPER");
                st.execute();
                st.fetch();
                st.closeCursor();
                tr.commit();
            } catch (const fb::Error&) {
                read = false;
            }
            dm.closeStore();
            return read;
        };
        fb::Database db;
        db.attach({clientStore, "SYSDBA", server.password(), 1, QString()});
        {
            fb::Transaction tr(db);
            fb::Statement st(tr);
            st.prepare("REVOKE ALL ON OPER FROM USER PANTRIX_CLIENT", false);
            st.execute();
            tr.commit();
        }
        db.detach();
        ASSERT_FALSE(readOper());
        const ToolRun upgrade
            = admin({"upgrade", "--root", master, "--user", "SYSDBA", "--password", server.password(), clientStore});
        ASSERT_EQ(upgrade.status, 0) << upgrade.output.toStdString();
        EXPECT_TRUE(readOper());
    }

    // Each fault's advice is a command; run as advised, it mends the fault.
    const auto runAdvice = [](const QString& fix) {
        const QString command = advisedCommand(fix);
        ASSERT_FALSE(command.isEmpty()) << fix.toStdString();
        const ToolRun run = shell(command);
        EXPECT_EQ(run.status, 0) << command.toStdString() << "\n" << run.output.toStdString();
    };
    // On the master, then the line it prints here.
    const auto runAdviceThenClientsLine = [&](const QString& fix) {
        const QString command = advisedCommand(fix);
        ASSERT_TRUE(command.startsWith("pantrix-admin install --master")) << fix.toStdString();
        const ToolRun onMaster = shell(command);
        ASSERT_EQ(onMaster.status, 0) << onMaster.output.toStdString();
        const QString line = clientsLine(onMaster.output);
        ASSERT_FALSE(line.isEmpty()) << onMaster.output.toStdString();
        EXPECT_EQ(shell(line + " --root " + client).status, 0);
    };
    // The master's own doctor, whose advice is run in turn.
    const auto runMastersAdvice = [&](const QString& fix) {
        const QString command = advisedCommand(fix);
        ASSERT_TRUE(command.startsWith("pantrix-admin doctor --root " + master)) << fix.toStdString();
        const ToolRun onMaster = shell(command);
        EXPECT_EQ(onMaster.status, 1);
        runAdvice(firstProblem(onMaster.output).fix);
    };
    const QList<Fault> faults = {
        {"the client logs in as the administrator",
         true,
         false,
         [&] {
             setKey(client, "DB", "User", "SYSDBA");
             setKey(client, "DB", "Password", server.password());
         },
         {"входит на сервер администратором SYSDBA"},
         {"pantrix-admin install --master --root " + master, "Clients: ..."},
         runAdviceThenClientsLine},
        // A master installed before the clients had a login of their own.
        {"an older master without the clients' login",
         false,
         false,
         [&] {
             setKey(master, "DB", "ClientUser", "");
             setKey(master, "DB", "ClientPassword", "");
         },
         {"У клиентов нет своего логина на сервере"},
         {"pantrix-admin install --master --root " + master},
         runAdviceThenClientsLine},
        {"wrong password",
         true,
         false,
         [&] { setKey(client, "DB", "Password", "wrong"); },
         {"не принял имя пользователя и пароль"},
         {"pantrix-admin install --master --root " + master},
         runAdviceThenClientsLine},
        {"wrong folder",
         true,
         false,
         [&] { setKey(client, "DB", "MasterDBPath", server.host() + ":" + base.path()); },
         {"нет файла " + base.filePath("fb_util.ssm")},
         {"не папка программы-Мастера", "pantrix-admin install --client --master"},
         // The line the master prints is the one meant.
         [&](const QString&) {
             const ToolRun onMaster = admin({"install", "--master", "--root", master});
             EXPECT_EQ(shell(clientsLine(onMaster.output) + " --root " + client).status, 0);
         }},
        {"the master's wrong administrator password",
         false,
         false,
         [&] { setKey(master, "DB", "Password", "wrong"); },
         {"не принял имя пользователя и пароль"},
         {QDir(server.folder).filePath("SYSDBA.password")},
         runAdvice},
        {"unreadable store",
         false,
         true,
         [&] {
             // As a file copied back by hand: this user's own, for nobody else.
             ::chmod(QFile::encodeName(store).constData(), 0600);
             ASSERT_EQ(::chown(QFile::encodeName(store).constData(), ::getuid(), ::getgid()), 0);
         },
         {"не может читать и менять склад \"Магазин\""},
         {"chgrp " + DatabaseServerAccount + " " + store + " && chmod 660 " + store},
         runAdvice},
        // The master's folder belongs to the server's group: its group's bits count.
        {"master folder closed",
         false,
         true,
         [&] { ::chmod(QFile::encodeName(master).constData(), 0700); },
         {"не может войти в папку " + master},
         {"chmod g+x " + master},
         runAdvice},
        {"master folder closed, seen from the client",
         true,
         true,
         [&] { ::chmod(QFile::encodeName(master).constData(), 0700); },
         {"нет доступа"},
         {"pantrix-admin doctor --root " + master},
         runMastersAdvice},
        {"server stopped",
         false,
         false,
         [&] {
             ASSERT_EQ(admin({"server", "stop", "--folder", server.folder}).status, 0);
         },
         {"не отвечает"},
         {"pantrix-admin server start --port " + QString::number(server.port) + " --folder " + server.folder},
         runAdvice},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        if (fault.needsServerAccount && (!AccountExists(DatabaseServerAccount) || ::geteuid() != 0))
            continue;
        const QString side = fault.onClient ? client : master;
        fault.plant();

        const ToolRun doctor = admin({"doctor", "--root", side});
        EXPECT_EQ(doctor.status, 1) << doctor.output.toStdString();
        const Problem problem = firstProblem(doctor.output);
        for (const QString& part : fault.problem)
            EXPECT_TRUE(problem.text.contains(part)) << doctor.output.toStdString();
        for (const QString& part : fault.fix)
            EXPECT_TRUE(problem.fix.contains(part)) << doctor.output.toStdString();

        fault.apply(problem.fix);
        const ToolRun again = admin({"doctor", "--root", side});
        EXPECT_EQ(again.status, 0) << again.output.toStdString();
        EXPECT_FALSE(again.output.contains("[!!]")) << again.output.toStdString();
    }
}

} // namespace
