#include "FbTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const char* const serverProgram = "/usr/sbin/firebird";

// The folder of the Firebird 3 client and server files (firebird.msg, plugins.conf, intl/).
QString firebirdLibraryDir()
{
    const QStringList candidates = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : candidates) {
        const QString dir = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(name);
        if (QFileInfo::exists(dir + QStringLiteral("/firebird.msg")))
            return dir;
    }
    return QString();
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString randomPassword()
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return password;
}

int probeFreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

bool portAcceptsConnection(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

// Whether the process holds the listening socket of the port. Another process
// may have taken the port between the probe and the server's start; the server
// then keeps running without listening. Without /proc the answer is yes.
bool processListensOn(qint64 pid, int port)
{
    QSet<QString> inodes;
    bool procReadable = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        procReadable = true;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")   // 0A: LISTEN
                continue;
            const QByteArray local = fields.at(1);
            bool ok = false;
            const int localPort = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            if (ok && localPort == port)
                inodes.insert(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields.at(9))));
        }
    }
    if (!procReadable)
        return true;

    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        char target[256];
        const QByteArray link = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && inodes.contains(QString::fromLatin1(target, length)))
            return true;
    }
    return false;
}

QString readTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.right(2000));
}

// The server's own files belong to the account it runs as.
void giveTree(const QString& path, int uid, int gid)
{
    if (::lchown(QFile::encodeName(path).constData(), uid_t(uid), gid_t(gid)) != 0)
        return;
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        giveTree(QDir(path).filePath(name), uid, gid);
}

} // namespace

FbTestServer::FbTestServer() = default;

FbTestServer::~FbTestServer()
{
    stop();
}

bool FbTestServer::available()
{
    return QFileInfo(QString::fromLatin1(serverProgram)).isExecutable() && !isqlProgram().isEmpty()
           && !firebirdLibraryDir().isEmpty();
}

QString FbTestServer::isqlProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

QString FbTestServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

QString FbTestServer::connectionString(const QString& dbPath) const
{
    return host() + QLatin1Char(':') + dbPath;
}

QString FbTestServer::dataDir() const
{
    return folder(QStringLiteral("data"));
}

QString FbTestServer::folder(const QString& name) const
{
    return dir_ ? dir_->filePath(name) : QString();
}

bool FbTestServer::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

bool FbTestServer::prepareFolder(QString* error)
{
    const QString fbLib = firebirdLibraryDir();
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pantrix-fbserver-XXXXXX"));
    if (!dir_->isValid()) {
        setError(error, QStringLiteral("cannot create a temporary folder: ") + dir_->errorString());
        dir_.reset();
        return false;
    }
    const QString root = folder(QStringLiteral("root"));
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                          | QFile::ExeOther;
    bool ok = QDir().mkpath(root + QStringLiteral("/intl")) && QDir().mkpath(folder(QStringLiteral("lock")))
              && QDir().mkpath(dataDir())
              && QFile::setPermissions(dir_->path(), everyone & ~(QFile::WriteGroup | QFile::WriteOther))
              && QFile::setPermissions(dataDir(), everyone);

    QFile databasesConf(root + QStringLiteral("/databases.conf"));
    ok = ok && databasesConf.open(QIODevice::WriteOnly);
    databasesConf.close();
    ok = ok && QFile::link(fbLib + QStringLiteral("/plugins.conf"), root + QStringLiteral("/plugins.conf"))
         && QFile::link(fbLib + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"))
         // The character sets (WIN1251) are not found through a linked libfbintl.so:
         // both files must be real copies.
         && QFile::copy(fbLib + QStringLiteral("/intl/libfbintl.so"), root + QStringLiteral("/intl/libfbintl.so"))
         && QFile::copy(fbLib + QStringLiteral("/intl/fbintl.conf"), root + QStringLiteral("/intl/fbintl.conf"));
    if (!ok) {
        setError(error, QStringLiteral("cannot prepare the server folder ") + dir_->path());
        dir_.reset();
        return false;
    }

    // FIREBIRD and FIREBIRD_LOCK only in the children's environment: the test
    // process keeps its own embedded engine and lock folder.
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("FIREBIRD"), root);
    environment_.insert(QStringLiteral("FIREBIRD_LOCK"), folder(QStringLiteral("lock")));
    environment_.remove(QStringLiteral("ISC_USER"));
    environment_.remove(QStringLiteral("ISC_PASSWORD"));
    password_ = randomPassword();
    return true;
}

bool FbTestServer::createSecurityDatabase(QString* error)
{
    // Made with the embedded engine under the server's configuration; the Srp
    // plugin creates its user table itself.
    QProcess isql;
    isql.setProcessEnvironment(environment_);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(10000)) {
        setError(error, QStringLiteral("cannot start isql-fb: ") + isql.errorString());
        return false;
    }
    const QString securityDb = folder(QStringLiteral("security3.fdb"));
    isql.write(QStringLiteral("CREATE DATABASE '%1';\n"
                              "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                              "COMMIT;\n")
                   .arg(QString(securityDb).replace(QLatin1Char('\''), QStringLiteral("''")), password_)
                   .toUtf8());
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(30000);
    const QString output = QString::fromUtf8(isql.readAll());
    if (!finished || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0
        || !QFileInfo::exists(securityDb)) {
        if (!finished)
            isql.kill();
        setError(error, QStringLiteral("cannot create the security database: ") + output);
        return false;
    }
    return true;
}

bool FbTestServer::writeConfiguration(QString* error)
{
    QFile conf(folder(QStringLiteral("root/firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(error, QStringLiteral("cannot write ") + conf.fileName());
        return false;
    }
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "ServerMode = Super\n"
                              "AuthServer = Srp\n"
                              "UserManager = Srp\n"
                              "WireCrypt = Enabled\n")
                   .arg(port_)
                   .arg(folder(QStringLiteral("security3.fdb")))
                   .toUtf8());
    conf.close();
    return true;
}

bool FbTestServer::launch(QString* error, bool* portTaken, bool samePort)
{
    *portTaken = false;
    if (!samePort || port_ == 0)
        port_ = probeFreePort();
    if (port_ == 0) {
        setError(error, QStringLiteral("no free TCP port on 127.0.0.1"));
        return false;
    }

    // The configuration comes first: without it the embedded engine that creates
    // the security database would use the system's one.
    if (!writeConfiguration(error))
        return false;
    if (!QFileInfo::exists(folder(QStringLiteral("security3.fdb"))) && !createSecurityDatabase(error))
        return false;

    if (uid_ >= 0)
        giveTree(dir_->path(), uid_, gid_);

    process_ = std::make_unique<QProcess>();
    process_->setProgram(QString::fromLatin1(serverProgram));
    process_->setProcessEnvironment(environment_);
    process_->setWorkingDirectory(dir_->path());
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(folder(QStringLiteral("server.out")), QIODevice::Append);
    const pid_t parent = ::getpid();
    const int uid = uid_;
    const int gid = gid_;
    process_->setChildProcessModifier([parent, uid, gid] {
        // A session of its own (no signals from the test's terminal), and no server
        // left behind when the test process dies without stopping it.
        ::setsid();
        if (uid >= 0) {
            const gid_t group = gid_t(gid);
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(uid_t(uid)) != 0)
                ::_exit(1);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    process_->start();
    if (!process_->waitForStarted(10000)) {
        setError(error, QStringLiteral("cannot start the Firebird server: ") + process_->errorString());
        process_.reset();
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (portAcceptsConnection(port_)) {
            if (processListensOn(process_->processId(), port_))
                return true;
            *portTaken = true;
            break;
        }
        if (process_->waitForFinished(50)) {
            setError(error, QStringLiteral("the Firebird server ended at start (see /var/log/firebird): ")
                                + readTail(folder(QStringLiteral("server.out"))));
            process_.reset();
            return false;
        }
    }
    const bool taken = *portTaken;
    stop();
    setError(error, taken ? QStringLiteral("port %1 was taken by another process").arg(port_)
                          : QStringLiteral("the Firebird server did not listen on port %1 within 10 s "
                                           "(see /var/log/firebird)")
                                .arg(port_));
    return false;
}

bool FbTestServer::runAs(const QString& account)
{
    const struct passwd* entry = ::getpwnam(account.toLocal8Bit().constData());
    if (!entry || ::geteuid() != 0)
        return false;
    uid_ = int(entry->pw_uid);
    gid_ = int(entry->pw_gid);
    return true;
}

bool FbTestServer::start(QString* error)
{
    if (isRunning())
        return true;
    if (!available()) {
        setError(error, QStringLiteral("the Firebird server or isql-fb is not installed"));
        return false;
    }
    if (!dir_ && !prepareFolder(error))
        return false;

    // The port is free when probed; another process may take it before the server
    // binds it, then another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        if (launch(error, &portTaken)) {
            setError(error, QString());
            return true;
        }
        if (!portTaken)
            return false;
    }
    return false;
}

bool FbTestServer::restart(QString* error)
{
    stop();
    if (!dir_)
        return start(error);
    bool portTaken = false;
    return launch(error, &portTaken, true);
}

qint64 FbTestServer::pid() const
{
    return process_ && process_->state() != QProcess::NotRunning ? process_->processId() : 0;
}

void FbTestServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}
