#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// A Firebird server of the program's own, for a computer without the
// distribution's service (no systemd) and for tests: the Debian server
// program (/usr/sbin/firebird) run with a folder of its own that holds its
// configuration (firebird.conf, databases.conf, the character sets), its
// security database with the administrator's password, its lock files and
// its output:
//   FOLDER/root/            firebird.conf and the rest of the configuration
//   FOLDER/security3.fdb    users and passwords (made at the first start)
//   FOLDER/SYSDBA.password  the administrator's password, for the owner alone
//   FOLDER/lock/, FOLDER/server.out, FOLDER/server.pid
// The server's own log still goes to /var/log/firebird.
class PrivateServer {
public:
    explicit PrivateServer(const QString& folder);

    // Whether the server program, isql-fb and the client's files are installed.
    static bool Installed();
    static QString ServerProgram();

    const QString& folder() const { return m_folder; }
    QString path(const QString& name) const;
    QString rootFolder() const { return path(QStringLiteral("root")); }
    QString securityDatabase() const { return path(QStringLiteral("security3.fdb")); }
    QString passwordFile() const { return path(QStringLiteral("SYSDBA.password")); }
    QString pidFile() const { return path(QStringLiteral("server.pid")); }

    // Makes the folders and writes the configuration for the port; bindAddress
    // empty: every address of the computer. Keeps a security database made
    // before. Returns false with the reason in error.
    bool prepare(int port, const QString& bindAddress, QString* error);
    // The port of the written configuration; 0 when there is none.
    int configuredPort() const;

    bool hasSecurityDatabase() const;
    // Makes the security database with the administrator (SYSDBA) and the
    // password, through isql-fb with the embedded engine under this
    // configuration (prepare first). Returns false with the reason in error.
    bool createSecurityDatabase(const QString& password, QString* error);
    // Writes the administrator's password into passwordFile, for the owner alone.
    bool writePasswordFile(const QString& password) const;

    // The environment the server and tools run with: FIREBIRD and
    // FIREBIRD_LOCK point into the folder, ISC_USER and ISC_PASSWORD removed.
    QProcessEnvironment environment() const;

    // The process recorded in server.pid when it still runs the server
    // program; 0 otherwise.
    qint64 runningPid() const;

    // Gives the folder and everything in it to the account the server will
    // run as (uid, gid).
    void giveTo(int uid, int gid) const;

    // Starts the server program as a process of its own session that goes
    // on after this one ends: under the account uid/gid when given (>= 0,
    // root only), with umask 007 (what it writes is for its group alone),
    // output into server.out, its number into server.pid. Waits up to 10 s
    // for it to listen on the configured port. Returns its process number, 0
    // with the reason in error.
    qint64 startDetached(int uid, int gid, QString* error) const;
    // Ends the running server (SIGTERM, SIGKILL after 10 s) and removes
    // server.pid; its watch (below) ends first. Returns whether none runs
    // any more.
    bool stop() const;

    // Whether the server takes a connection on its configured port (at its
    // bound address, else this computer's own) within the time: a server
    // that runs may still have closed its listening socket (a refused
    // nbackup request through the service manager does that to Firebird
    // 3.0.11, which then spins) and serve no workstation.
    bool acceptsConnections(int timeoutMs = 2000) const;
    // The address of RemoteBindAddress in the configuration (empty: every address).
    QString configuredBindAddress() const;

    // The watch of the server: a process of its own session (program with
    // arguments, the admin tool's "server watch") whose number is kept in
    // watch.pid and output in watch.out. Returns its number, 0 with the
    // reason in error.
    qint64 startWatch(const QString& program, const QStringList& arguments, QString* error) const;
    // The running watch of this folder, 0 when none.
    qint64 runningWatch() const;
    // What the watch does until the server is stopped: every few seconds it
    // asks whether the server accepts connections; after three refusals in a
    // row the server process is ended and started again as before (uid/gid
    // as for startDetached), with the same configuration. Each restart is
    // told to log. Returns when no server runs in the folder any more.
    void watch(int uid, int gid, const std::function<void(const QString&)>& log) const;

    // The process that listens on the TCP port of this computer, 0 when none
    // is found (or /proc cannot tell).
    static qint64 ListeningProcess(int port);
    // Whether the process holds a listening socket of the port.
    static bool ProcessListensOn(qint64 pid, int port);
    // The folder of the private server the process runs (its FIREBIRD
    // configuration folder's parent, where it holds this layout); empty for
    // another process, the distribution's server among them.
    static QString FolderOfProcess(qint64 pid);

private:
    QString m_folder;
};

// The computer's own Firebird server as the distribution installs it (Debian:
// the firebird3.0 service, /etc/firebird/3.0).
namespace DistributionServer {
// Whether the service's configuration is installed.
bool Installed();
// The port its configuration names (3050 by default).
int Port();
// Where the package keeps the administrator's password.
inline const QString PasswordFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password");
inline const QString ConfigurationFile = QStringLiteral("/etc/firebird/3.0/firebird.conf");
} // namespace DistributionServer
