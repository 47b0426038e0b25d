// A master and a client set up with the administration tool alone, on a
// private Firebird server: the tool, the doctor and the program each run as a
// process of their own, as a shop's administrator runs them.
#include "platform/FileOps.h"
#include "platform/SettingsFile.h"
#include "support/BuiltPrograms.h"
#include "support/FbTestServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Starts the program on the folder, waits for its main window, then asks it
// to end as the system does; returns its exit status.
int runProgram(const QString& root)
{
    QTemporaryDir runtime;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PANTRIX_HOME", root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(BuiltProgram("PANTRIX_TEST_PROGRAM"), {});
    if (!program.waitForStarted(20000))
        return -1;
    // The main window is up once the program answers other copies.
    const QDir sockets(QDir(runtime.path()).filePath("Pantrix"));
    for (int i = 0; i < 300 && sockets.entryList(QDir::System).isEmpty() && program.state() == QProcess::Running; ++i)
        QThread::msleep(100);
    if (sockets.entryList(QDir::System).isEmpty()) {
        program.kill();
        program.waitForFinished(10000);
        return -2;
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return -3;
    return program.exitCode();
}

struct Access {
    QString group;
    mode_t mode = 0;
};
Access accessOf(const QString& path)
{
    struct stat info {};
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

// A fault planted into a working installation: doctor on that side names it
// and says what to do.
struct Fault {
    const char* name;
    bool onClient;
    bool needsServerAccount;
    std::function<void(const QString& master, const QString& client, const QString& store)> plant;
    QStringList problem;   // parts of the problem line
    QStringList fix;       // parts of its fix
};

void setKey(const QString& root, const char* section, const char* key, const QString& value)
{
    SettingsFile settings(QDir(root).filePath("Pantrix.ini"));
    settings.writeString(section, key, value);
    settings.sync();
}

TEST(SeveralWorkstations, AMasterAndAClientAreSetUpAndCheckedWithoutAManualStep)
{
    if (BuiltProgram("PANTRIX_TEST_ADMIN").isEmpty() || BuiltProgram("PANTRIX_TEST_PROGRAM").isEmpty())
        GTEST_SKIP() << "the program is not built";
    if (!FbTestServer::available())
        GTEST_SKIP() << "no Firebird server installed";
    if (!mayGiveToServerGroup())
        GTEST_SKIP() << "giving files to the group " << DatabaseServerAccount.toStdString()
                     << " needs root or membership in it";
    FbTestServer server;
    // As root the server runs as an installed one does, so that what its
    // account may not reach fails for real.
    if (::geteuid() == 0)
        server.runAs(DatabaseServerAccount);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    // Both folders lie where the server's account may enter.
    QTemporaryDir base;
    ASSERT_TRUE(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther));
    const QString master = base.filePath("master");
    const QString client = base.filePath("client");

    const ToolRun installMaster = admin({"install", "--master", "--server", server.host(), "--password",
                                     server.password(), "--root", master});
    ASSERT_EQ(installMaster.status, 0) << installMaster.output.toStdString();
    const QString clientLine = "Clients: pantrix-admin install --client --master " + server.host() + ":" + master;
    EXPECT_TRUE(installMaster.output.contains(clientLine)) << installMaster.output.toStdString();

    const ToolRun created = admin({"create-store", "--caption", "Магазин", "--kind", "sale", "--root", master});
    ASSERT_EQ(created.status, 0) << created.output.toStdString();
    const QString store = created.output.trimmed().section('\n', -1);
    ASSERT_TRUE(QFileInfo::exists(store)) << created.output.toStdString();

    const ToolRun installClient = admin({"install", "--client", "--master", server.host() + ":" + master, "--password",
                                     server.password(), "--root", client});
    ASSERT_EQ(installClient.status, 0) << installClient.output.toStdString();
    EXPECT_TRUE(installClient.output.contains("Сервер открывает склад \"Магазин\"")) << installClient.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(client).filePath("fb_util.ssm")));

    for (const QString& root : {master, client}) {
        const ToolRun doctor = admin({"doctor", "--root", root});
        EXPECT_EQ(doctor.status, 0) << doctor.output.toStdString();
        EXPECT_FALSE(doctor.output.contains("[!!]")) << doctor.output.toStdString();
    }

    // The client opens the store through the master's server; the master's
    // exit backups go through it too, kept like the store.
    EXPECT_EQ(runProgram(client), 0);
    const QString reserv = QFileInfo(store).dir().filePath("Reserv/" + QFileInfo(store).completeBaseName() + ".gbk");
    const QDateTime before = QFileInfo(reserv).lastModified();
    QThread::msleep(1100);   // file times count in seconds on some file systems
    EXPECT_EQ(runProgram(master), 0);
    EXPECT_GT(QFileInfo(reserv).lastModified(), before) << "no exit backup on the master";
    if (AccountExists(DatabaseServerAccount)) {
        for (const auto& [path, mode] : {std::pair{store, mode_t(0660)}, std::pair{reserv, mode_t(0660)},
                                         std::pair{QFileInfo(reserv).path(), mode_t(02770)},
                                         std::pair{QDir(master).filePath("fb_util.ssm"), mode_t(0660)},
                                         std::pair{QDir(master).filePath("Databases"), mode_t(02770)}}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(accessOf(path).group, DatabaseServerAccount);
            EXPECT_EQ(accessOf(path).mode, mode);
        }
    }

    const QList<Fault> faults = {
        {"wrong password", true, false,
         [](const QString&, const QString& c, const QString&) { setKey(c, "DB", "Password", "wrong"); },
         {"не принял имя пользователя и пароль"},
         {"Pantrix.ini, раздел [DB], ключи User и Password"}},
        {"unreadable store", false, true,
         [](const QString&, const QString&, const QString& s) {
             // As a file copied back by hand: this user's own, for nobody else.
             ::chmod(QFile::encodeName(s).constData(), 0600);
             ASSERT_EQ(::chown(QFile::encodeName(s).constData(), ::getuid(), ::getgid()), 0);
         },
         {"не может читать и менять склад \"Магазин\""},
         {"chgrp " + DatabaseServerAccount + " " + store + " && chmod 660 " + store}},
        {"wrong folder", true, false,
         [&server, &base](const QString&, const QString& c, const QString&) {
             setKey(c, "DB", "MasterDBPath", server.host() + ":" + base.path());
         },
         {"нет файла " + base.filePath("fb_util.ssm")},
         {"не папка программы-Мастера", "pantrix-admin install --client --master"}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        if (fault.needsServerAccount && !AccountExists(DatabaseServerAccount))
            continue;
        const QString side = fault.onClient ? client : master;
        const QString ini = QDir(side).filePath("Pantrix.ini");
        QFile::copy(ini, ini + ".good");
        const Access storeAccess = accessOf(store);
        fault.plant(master, client, store);

        const ToolRun doctor = admin({"doctor", "--root", side});
        EXPECT_EQ(doctor.status, 1) << doctor.output.toStdString();
        const QString problem = doctor.output.section("[!!] ", 1, 1);
        for (const QString& part : fault.problem)
            EXPECT_TRUE(problem.section("\n", 0, 0).contains(part)) << doctor.output.toStdString();
        const QString fix = problem.section("     -> ", 1, 1).section("\n", 0, 0);
        for (const QString& part : fault.fix)
            EXPECT_TRUE(fix.contains(part)) << doctor.output.toStdString();

        QFile::remove(ini);
        QFile::rename(ini + ".good", ini);
        ShareWithGroup(store, DatabaseServerAccount);
        EXPECT_EQ(accessOf(store).mode, storeAccess.mode);
        EXPECT_EQ(admin({"doctor", "--root", side}).status, 0);
    }
}

} // namespace
