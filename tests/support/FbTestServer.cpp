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
#include <sys/stat.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Every caller may pass a null error pointer, and then the text is dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Sixteen characters from a set that leaves out look-alike letters and digits such as I, O, l, 0
// and 1.
QString randomPassword()
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return password;
}

// Port 0 lets the system choose a free port, which is read and released again; 0 is returned when
// even that fails.
int probeFreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Something listens when a connection succeeds within 200 ms; abort() drops it at once.
bool portAcceptsConnection(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

// Keeps only the last 2000 bytes of the server's output for error messages, or an empty string
// when the file cannot be opened.
QString readTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.right(2000));
}

} // namespace

FbTestServer::FbTestServer() = default;

FbTestServer::~FbTestServer()
{
    stop();
}

bool FbTestServer::available()
{
    return PrivateServer::Installed();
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

// Empty while no temporary folder exists.
QString FbTestServer::folder(const QString& name) const
{
    return dir_ ? dir_->filePath(name) : QString();
}

bool FbTestServer::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

// The top folder gets write access for the owner only, while the data folder is open to every
// account. On any failure both server_ and dir_ are dropped, so the next start() prepares from
// scratch.
bool FbTestServer::prepareFolder(QString* error)
{
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pantrix-fbserver-XXXXXX"));
    if (!dir_->isValid()) {
        setError(error, QStringLiteral("cannot create a temporary folder: ") + dir_->errorString());
        dir_.reset();
        return false;
    }
    server_ = std::make_unique<PrivateServer>(dir_->path());
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (!QDir().mkpath(dataDir()) || !QFile::setPermissions(dir_->path(), everyone & ~(QFile::WriteGroup | QFile::WriteOther))
        || !QFile::setPermissions(dataDir(), everyone)) {
        setError(error, QStringLiteral("cannot prepare the server folder ") + dir_->path());
        server_.reset();
        dir_.reset();
        return false;
    }
    // FIREBIRD and FIREBIRD_LOCK only in the children's environment: the test
    // process keeps its own embedded engine and lock folder.
    environment_ = server_->environment();
    // Made once per folder and used only when the security database is created, so restarts keep
    // it.
    password_ = randomPassword();
    return true;
}

bool FbTestServer::launch(QString* error, bool* portTaken, bool samePort)
{
    *portTaken = false;
    // With samePort the previous port is reused unless none was chosen yet.
    if (!samePort || port_ == 0)
        port_ = probeFreePort();
    if (port_ == 0) {
        setError(error, QStringLiteral("no free TCP port on 127.0.0.1"));
        return false;
    }

    // The configuration comes first: without it the embedded engine that creates
    // the security database would use the system's one.
    if (!server_->prepare(port_, QStringLiteral("127.0.0.1"), error))
        return false;
    // Created only once; a relaunch in the same folder keeps the existing one.
    if (!server_->hasSecurityDatabase() && !server_->createSecurityDatabase(password_, error))
        return false;

    // Only after runAs has set an account are the folder's files handed to it.
    if (uid_ >= 0)
        server_->giveTo(uid_, gid_);

    process_ = std::make_unique<QProcess>();
    process_->setProgram(PrivateServer::ServerProgram());
    process_->setProcessEnvironment(environment_);
    process_->setWorkingDirectory(dir_->path());
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(folder(QStringLiteral("server.out")), QIODevice::Append);
    // Read before the fork so the child can compare its parent against it.
    const pid_t parent = ::getpid();
    const int uid = uid_;
    const int gid = gid_;
    process_->setChildProcessModifier([parent, uid, gid] {
        // A session of its own (no signals from the test's terminal), and no server
        // left behind when the test process dies without stopping it.
        ::setsid();
        // As the administration tool starts it: what it writes is its group's alone.
        ::umask(007);
        if (uid >= 0) {
            const gid_t group = gid_t(gid);
            // The groups change before the user, because after setuid the process may no longer
            // change them; any failure ends the child before the server runs.
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(uid_t(uid)) != 0)
                ::_exit(1);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl sends no signal, so the child checks that it is still
        // attached to the same parent.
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
    // Polls for up to 10 s. A connection to a port the process does not listen on means another
    // program holds it; an early exit returns with the log tail.
    while (timer.elapsed() < 10000) {
        if (portAcceptsConnection(port_)) {
            if (PrivateServer::ProcessListensOn(process_->processId(), port_))
                return true;
            *portTaken = true;
            break;
        }
        if (process_->waitForFinished(50)) {
            setError(error,
                     QStringLiteral("the Firebird server ended at start (see /var/log/firebird): ")
                         + readTail(folder(QStringLiteral("server.out"))));
            process_.reset();
            return false;
        }
    }
    const bool taken = *portTaken;
    // On a timeout or a taken port the started process is stopped before the error is reported.
    stop();
    setError(error,
             taken ? QStringLiteral("port %1 was taken by another process").arg(port_)
                   : QStringLiteral("the Firebird server did not listen on port %1 within 10 s "
                                    "(see /var/log/firebird)")
                         .arg(port_));
    return false;
}

bool FbTestServer::runAs(const QString& account)
{
    // Needs an effective root user; otherwise it returns false and the server runs under the
    // test's own account.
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
            // Clears any message left by an earlier attempt that failed.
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
    // Keeps the folder, password and port, so existing connection strings stay valid; without a
    // folder it works as start().
    stop();
    if (!dir_)
        return start(error);
    bool portTaken = false;
    return launch(error, &portTaken, true);
}

qint64 FbTestServer::pid() const
{
    // Zero when no process is running.
    return process_ && process_->state() != QProcess::NotRunning ? process_->processId() : 0;
}

void FbTestServer::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // Sends a terminate request with 5 s to finish, then kills; process_ is dropped so
        // isRunning() turns false.
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}
