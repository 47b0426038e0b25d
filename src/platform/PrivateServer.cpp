/*
 * Runs a private Firebird 3 Super server out of one folder and keeps track of it through files
 * there. prepare() writes firebird.conf and links or copies the distribution files into the root
 * folder. createSecurityDatabase() creates the Srp user database with isql-fb. startDetached()
 * forks the server under the chosen user and waits until it listens on the configured port,
 * writing its pid file. startWatch() forks a watcher process whose watch() loop restarts the
 * server when it stops answering. stop() ends the watcher first, then the server. Running
 * processes are recognized through /proc: pid files are trusted only when the process there still
 * belongs to this folder.
 */
#include "PrivateServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder of the Firebird 3 client and server files (firebird.msg, plugins.conf, intl/).
QString firebirdLibraryDir()
{
    // Scans each /usr/lib subfolder (one per architecture triplet) and takes the first, in listing
    // order, that has firebird/3.0/firebird.msg; an empty result means Firebird 3 is not
    // installed.
    const QStringList candidates = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : candidates) {
        const QString dir = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(name);
        if (QFileInfo::exists(dir + QStringLiteral("/firebird.msg")))
            return dir;
    }
    return QString();
}

QString isqlProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Replaces the file with the text (a link left by an older start included).
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile::remove(path);
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QByteArray readProcFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the process runs (one that ended and waits for its parent to
// collect it does not).
bool alive(qint64 pid)
{
    // Signal 0 checks only that the process exists and may be signalled; either failure counts as
    // not running.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // In /proc/<pid>/stat the state letter follows the ") " that closes the command name, for
    // example "812 (firebird) S ..." gives 'S'. The last ')' is used because the name itself may
    // contain one, and an unreadable stat counts as running.
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}

// In a child after fork: standard input from the empty device, output and
// errors appended to the file (made with the mode), every other descriptor
// closed. Only what is safe after fork is called.
bool detachStreams(const char* output, mode_t mode)
{
    // Any failure here makes the caller end the child with exit code 126 before exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_APPEND, mode);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
        return false;
    // Descriptors 3 through 1023 are closed so the exec'd program inherits none of the parent's
    // files or sockets.
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    return true;
}

} // namespace

// The folder is made absolute and cleaned once, so it compares exactly with the path
// FolderOfProcess() derives from a process.
PrivateServer::PrivateServer(const QString& folder) : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) { }

QString PrivateServer::ServerProgram()
{
    return QStringLiteral("/usr/sbin/firebird");
}

bool PrivateServer::Installed()
{
    // All three pieces are needed: the server binary, isql-fb for the security database, and the
    // library folder that prepare() links from.
    return QFileInfo(ServerProgram()).isExecutable() && !isqlProgram().isEmpty() && !firebirdLibraryDir().isEmpty();
}

QString PrivateServer::path(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

// An empty bindAddress leaves RemoteBindAddress out of the file, and acceptsConnections() then
// probes 127.0.0.1.
bool PrivateServer::prepare(int port, const QString& bindAddress, QString* error)
{
    // The library folder is checked before anything is created, so a missing install leaves the
    // folder untouched.
    const QString fbLib = firebirdLibraryDir();
    const QString root = rootFolder();
    if (fbLib.isEmpty()) {
        setError(error, QStringLiteral("the Firebird 3 files are not installed"));
        return false;
    }
    // For port 3050 the file starts with "RemoteServicePort = 3050".
    QByteArray conf = QStringLiteral("RemoteServicePort = %1\n").arg(port).toUtf8();
    if (!bindAddress.isEmpty())
        conf += "RemoteBindAddress = " + bindAddress.toUtf8() + '\n';
    conf += QStringLiteral("SecurityDatabase = %1\n"
                           "ServerMode = Super\n"
                           "AuthServer = Srp\n"
                           "UserManager = Srp\n"
                           "WireCrypt = Enabled\n")
                .arg(securityDatabase())
                .toUtf8();
    const QString intl = root + QStringLiteral("/intl");
    // The steps run in order and stop at the first failure. An existing databases.conf is kept,
    // and links and copies are made only when missing. QFile::link fails when the name already
    // exists as another kind of file, and the whole chain then reports failure.
    const bool ok = QDir().mkpath(intl) && QDir().mkpath(path(QStringLiteral("lock")))
        && writeFile(root + QStringLiteral("/firebird.conf"), conf)
        && (QFileInfo::exists(root + QStringLiteral("/databases.conf"))
            || writeFile(root + QStringLiteral("/databases.conf"), QByteArray()))
        && (QFileInfo(root + QStringLiteral("/plugins.conf")).isSymLink()
            || QFile::link(fbLib + QStringLiteral("/plugins.conf"), root + QStringLiteral("/plugins.conf")))
        && (QFileInfo(root + QStringLiteral("/firebird.msg")).isSymLink()
            || QFile::link(fbLib + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg")))
        // The character sets (WIN1251) are not found through a linked
        // libfbintl.so: both files must be real copies.
        && (QFileInfo::exists(intl + QStringLiteral("/libfbintl.so"))
            || QFile::copy(fbLib + QStringLiteral("/intl/libfbintl.so"), intl + QStringLiteral("/libfbintl.so")))
        && (QFileInfo::exists(intl + QStringLiteral("/fbintl.conf"))
            || QFile::copy(fbLib + QStringLiteral("/intl/fbintl.conf"), intl + QStringLiteral("/fbintl.conf")));
    if (!ok)
        setError(error, QStringLiteral("cannot prepare the server folder ") + m_folder);
    return ok;
}

// Takes the first RemoteServicePort line, so "RemoteServicePort = 3051" gives 3051. A missing file
// or line gives 0, which acceptsConnections() treats as not accepting.
int PrivateServer::configuredPort() const
{
    QFile conf(rootFolder() + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression line(QStringLiteral("^\\s*RemoteServicePort\\s*=\\s*(\\d+)"),
                                         QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(conf.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool PrivateServer::hasSecurityDatabase() const
{
    return QFileInfo::exists(securityDatabase());
}

bool PrivateServer::createSecurityDatabase(const QString& password, QString* error)
{
    // Made with the embedded engine under the server's configuration; the Srp
    // plugin creates its user table itself.
    QProcess isql;
    // The same environment as the server, so isql-fb reads this folder's configuration and lock
    // folder.
    isql.setProcessEnvironment(environment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(10000)) {
        setError(error, QStringLiteral("cannot start isql-fb: ") + isql.errorString());
        return false;
    }
    // Doubles apostrophes for an SQL string literal: a'b becomes 'a''b' in the script.
    const auto quoted = [](QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); };
    isql.write(QStringLiteral("CREATE DATABASE '%1';\n"
                              "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                              "COMMIT;\n")
                   .arg(quoted(securityDatabase()), quoted(password))
                   .toUtf8());
    // Closing standard input gives isql-fb end of input, so it runs the script and exits.
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(30000);
    const QString output = QString::fromUtf8(isql.readAll());
    // Success needs a normal exit with code 0 and the database file present. Any failure removes a
    // partly made file, so hasSecurityDatabase() stays false and a later attempt starts fresh.
    if (!finished || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !hasSecurityDatabase()) {
        if (!finished)
            isql.kill();
        QFile::remove(securityDatabase());
        setError(error, QStringLiteral("cannot create the security database: ") + output);
        return false;
    }
    return true;
}

bool PrivateServer::writePasswordFile(const QString& password) const
{
    QFile file(passwordFile());
    // Removed first so that the new file is created with the restricted permissions set next, not
    // with those of an older file or link's target.
    QFile::remove(passwordFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Reports success when any byte was written.
    return file.write(password.toUtf8() + '\n') > 0;
}

QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points the engine at this instance's root folder, and FIREBIRD_LOCK keeps its lock
    // files inside this folder, apart from any other server's.
    env.insert(QStringLiteral("FIREBIRD"), rootFolder());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), path(QStringLiteral("lock")));
    // Inherited ISC_USER and ISC_PASSWORD are dropped so they cannot take the place of the
    // credentials given to isql-fb.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

// Returns 0 when the pid file is missing, holds no positive number, or names a process that is
// gone or a zombie.
qint64 PrivateServer::runningPid() const
{
    QFile file(pidFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = file.readAll().trimmed().toLongLong();
    if (pid <= 0 || !alive(pid))
        return 0;
    // A number taken again by another program is not the server.
    return FolderOfProcess(pid) == m_folder ? pid : 0;
}

void PrivateServer::giveTo(int uid, int gid) const
{
    // lchown changes a link itself, not its target, and recursion stops at symlinked folders. A
    // path whose owner cannot be changed is skipped together with everything below it.
    const std::function<void(const QString&)> give = [&](const QString& p) {
        if (::lchown(QFile::encodeName(p).constData(), uid_t(uid), gid_t(gid)) != 0)
            return;
        const QFileInfo info(p);
        if (!info.isDir() || info.isSymLink())
            return;
        for (const QString& name : QDir(p).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            give(QDir(p).filePath(name));
    };
    give(m_folder);
}

// Blocks up to 10 s and returns the child's pid only once that process holds a listening socket on
// the configured port; on any failure it returns 0 with the reason in error.
qint64 PrivateServer::startDetached(int uid, int gid, QString* error) const
{
    const int port = configuredPort();
    // Everything the child needs is made before fork: it only calls what is
    // safe there.
    const QByteArray program = QFile::encodeName(ServerProgram());
    const QByteArray output = QFile::encodeName(path(QStringLiteral("server.out")));
    const QByteArray workDir = QFile::encodeName(m_folder);
    // The envp pointers point into envText, which the forked child inherits as a copy, so they
    // stay valid until execve.
    QList<QByteArray> envText;
    for (const QString& entry : environment().toStringList())
        envText.append(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // execve wants non-const strings; the arguments are only read.
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        setError(error, QStringLiteral("cannot start a process"));
        return 0;
    }
    // setsid detaches the server from this process's session and terminal. umask 007 leaves the
    // files it creates readable and writable by the group.
    if (child == 0) {
        ::setsid();
        ::umask(007);
        // A negative uid keeps the current user. setgroups and setgid must come before setuid,
        // because after dropping to the user the process may no longer change its groups.
        if (uid >= 0) {
            const gid_t group = gid_t(gid);
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(uid_t(uid)) != 0)
                ::_exit(126);
        }
        if (!detachStreams(output.constData(), 0660) || ::chdir(workDir.constData()) != 0)
            ::_exit(126);
        ::execve(program.constData(), argv, envp.data());
        ::_exit(127);
    }
    // Written by the parent as soon as the pid is known, so runningPid() and the watch can find
    // the server while it starts.
    QFile pid(pidFile());
    if (pid.open(QIODevice::WriteOnly | QIODevice::Truncate))
        pid.write(QByteArray::number(child) + '\n');
    pid.close();

    QElapsedTimer timer;
    timer.start();
    // Polled every 50 ms. A process that has exited is collected here with waitpid, and its last
    // 2000 bytes of server.out go into the error text.
    while (timer.elapsed() < 10000) {
        if (ProcessListensOn(child, port))
            return child;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            QFile::remove(pidFile());
            QFile out(path(QStringLiteral("server.out")));
            const QString tail = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll().right(2000)) : QString();
            setError(error, QStringLiteral("the Firebird server ended at start (see also /var/log/firebird): ") + tail);
            return 0;
        }
        QThread::msleep(50);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After a failed start the pid file is gone, which tells watch() that no server is wanted.
    QFile::remove(pidFile());
    setError(error,
             QStringLiteral("the Firebird server did not listen on port %1 within 10 s (is the port taken? "
                            "see also /var/log/firebird)")
                 .arg(port));
    return 0;
}

namespace {

// Ends a process (SIGTERM, SIGKILL after 10 s); whether it is gone.
bool endProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    // Waits up to 10 s after SIGTERM, collecting the process when it is this process's child,
    // since a zombie would otherwise stay in /proc.
    QElapsedTimer timer;
    timer.start();
    while (alive(pid) && timer.elapsed() < 10000) {
        ::waitpid(pid_t(pid), nullptr, WNOHANG); // a child of this process when it started it
        QThread::msleep(50);
    }
    // After SIGKILL it waits only 200 ms before the final check, so a process slow to die counts
    // as not gone.
    if (alive(pid)) {
        ::kill(pid_t(pid), SIGKILL);
        QThread::msleep(200);
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
    }
    return !alive(pid);
}

} // namespace

// Returns false only when the server process could not be ended. The pid file is removed in every
// other case, even when no server was running.
bool PrivateServer::stop() const
{
    // The watch first: it would start the server again.
    if (const qint64 watcher = runningWatch()) {
        // The watch's own result is ignored; its pid file is removed either way.
        endProcess(watcher);
        QFile::remove(path(QStringLiteral("watch.pid")));
    }
    const qint64 pid = runningPid();
    if (pid > 0 && !endProcess(pid))
        return false;
    QFile::remove(pidFile());
    return true;
}

// The first RemoteBindAddress value up to the first whitespace, or empty when the file or line is
// missing.
QString PrivateServer::configuredBindAddress() const
{
    QFile conf(rootFolder() + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression line(QStringLiteral("^\\s*RemoteBindAddress\\s*=\\s*(\\S+)"),
                                         QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(conf.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

bool PrivateServer::acceptsConnections(int timeoutMs) const
{
    const int port = configuredPort();
    if (port <= 0)
        return false;
    // A wildcard or missing bind address is probed on the loopback address. inet_pton accepts only
    // dotted IPv4, so a host name or IPv6 value counts as not accepting.
    QString address = configuredBindAddress();
    if (address.isEmpty() || address == QLatin1String("0.0.0.0"))
        address = QStringLiteral("127.0.0.1");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1)
        return false;
    // Non-blocking, so connect returns at once and poll bounds the wait by timeoutMs.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool accepted = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        accepted = true;
    } else if (errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        accepted
            = ::poll(&waiting, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
    return accepted;
}

qint64 PrivateServer::startWatch(const QString& program, const QStringList& arguments, QString* error) const
{
    // argv[0] is the program path itself; execv keeps this process's environment.
    const QByteArray file = QFile::encodeName(program);
    const QByteArray output = QFile::encodeName(path(QStringLiteral("watch.out")));
    // runningWatch() recognizes the watcher only when its command line holds an argument "watch"
    // and the exact folder path, so arguments must contain both.
    QList<QByteArray> args{file};
    for (const QString& a : arguments)
        args.append(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        setError(error, QStringLiteral("cannot start a process"));
        return 0;
    }
    // The child gets its own session and writes to watch.out, created with mode 0600.
    if (child == 0) {
        ::setsid();
        if (!detachStreams(output.constData(), 0600))
            ::_exit(126);
        ::execv(file.constData(), argv.data());
        ::_exit(127);
    }
    // The parent records the pid right away; whether the exec succeeded is not checked here.
    QFile pid(path(QStringLiteral("watch.pid")));
    if (pid.open(QIODevice::WriteOnly | QIODevice::Truncate))
        pid.write(QByteArray::number(child) + '\n');
    return child;
}

qint64 PrivateServer::runningWatch() const
{
    QFile file(path(QStringLiteral("watch.pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = file.readAll().trimmed().toLongLong();
    if (pid <= 0 || !alive(pid))
        return 0;
    // A number taken again by another program is not the watch.
    const QList<QByteArray> args = readProcFile(pid, "cmdline").split('\0');
    // /proc/<pid>/cmdline separates arguments with NUL bytes, so each split part is one whole
    // argument.
    return args.contains("watch") && args.contains(QFile::encodeName(m_folder)) ? pid : 0;
}

// Checks the server every 5 s and returns when there is no running server and no pid file, which
// is the state that stop() or a failed start leaves.
void PrivateServer::watch(int uid, int gid, const std::function<void(const QString&)>& log) const
{
    int refused = 0;
    for (;;) {
        QThread::sleep(5);
        const qint64 pid = runningPid();
        if (pid == 0 && !QFileInfo::exists(pidFile()))
            return; // stopped
        // A healthy check resets the count; three failed checks in a row (about 15 s) lead to a
        // restart.
        if (pid != 0 && acceptsConnections()) {
            refused = 0;
            continue;
        }
        if (++refused < 3)
            continue;
        refused = 0;
        log(pid != 0 ? QStringLiteral("Сервер (процесс %1) не принимает подключений на порту %2: перезапуск.")
                           .arg(pid)
                           .arg(configuredPort())
                     : QStringLiteral("Сервер перестал работать: запуск."));
        // A server that runs but does not answer is ended before the new start.
        if (pid != 0)
            endProcess(pid);
        QString error;
        // When this start fails, it removes the pid file, so the next round ends the watch.
        const qint64 started = startDetached(uid, gid, &error);
        log(started ? QStringLiteral("Сервер запущен снова (процесс %1).").arg(started)
                    : QStringLiteral("Сервер не запустился: ") + error);
    }
}

// True when the process holds a socket that listens on the port, over IPv4 or IPv6.
bool PrivateServer::ProcessListensOn(qint64 pid, int port)
{
    QSet<QString> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A") // 0A: LISTEN
                continue;
            const QByteArray local = fields.at(1);
            bool ok = false;
            const int localPort = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
            if (ok && localPort == port)
                inodes.insert(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields.at(9))));
        }
    }
    if (inodes.isEmpty())
        return false;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    // The fd entries are symbolic links; QDir::System is needed to list them.
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        char target[256];
        const QByteArray link = QFile::encodeName(fdDir + QLatin1Char('/') + fd);
        // readlink does not add a terminating NUL, so only the returned length is compared. Links
        // this process may not read are skipped.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        if (length > 0 && inodes.contains(QString::fromLatin1(target, int(length))))
            return true;
    }
    return false;
}

// Scans the numeric /proc entries and returns the first process found listening on the port, or 0
// when none is; processes whose descriptors cannot be read are never found.
qint64 PrivateServer::ListeningProcess(int port)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && ProcessListensOn(pid, port))
            return pid;
    }
    return 0;
}

QString PrivateServer::FolderOfProcess(qint64 pid)
{
    const QByteArray command = readProcFile(pid, "cmdline");
    // Only processes whose program file name starts with "firebird" are considered.
    if (!QFileInfo(QFile::decodeName(command.left(command.indexOf('\0')))).fileName().startsWith(QLatin1String("firebird")))
        return QString();
    for (const QByteArray& entry : readProcFile(pid, "environ").split('\0')) {
        if (!entry.startsWith("FIREBIRD="))
            continue;
        // 9 is the length of "FIREBIRD=". With FIREBIRD=/srv/x/root the folder is /srv/x, and it
        // is returned only when the root is named "root" and /srv/x/security3.fdb exists.
        const QString root = QDir::cleanPath(QFile::decodeName(entry.mid(9)));
        const QString folder = QFileInfo(root).path();
        if (QFileInfo(root).fileName() == QLatin1String("root")
            && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("security3.fdb"))))
            return folder;
    }
    return QString();
}

namespace DistributionServer {

// Installed exactly when the distribution configuration file exists.
bool Installed()
{
    return QFileInfo::exists(ConfigurationFile);
}

int Port()
{
    QFile conf(ConfigurationFile);
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^\\s*RemoteServicePort\\s*=\\s*(\\d+)"),
                                             QRegularExpression::MultilineOption);
        const auto m = line.match(QString::fromUtf8(conf.readAll()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    // 3050 is returned when the file cannot be read or has no RemoteServicePort line.
    return 3050;
}

} // namespace DistributionServer
