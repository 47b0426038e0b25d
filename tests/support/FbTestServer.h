#pragma once

#include "platform/PrivateServer.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QProcess;
class QTemporaryDir;

// A private Firebird SuperServer for tests, laid out as the administration
// tool's own server (PrivateServer): its own configuration, security
// database, lock folder and data folder inside a temporary folder, listening on
// 127.0.0.1 at a free port. Several can run at once. The test process itself
// keeps using the embedded engine with its own lock folder.
class FbTestServer {
public:
    FbTestServer();
    ~FbTestServer(); // stops the server and removes its folder

    FbTestServer(const FbTestServer&) = delete;
    FbTestServer& operator=(const FbTestServer&) = delete;

    // Whether the server and isql-fb are installed.
    static bool available();

    // Runs the server as this account (and its group), as an installed
    // server runs; only root may. Call before start(). Returns whether the
    // account exists and this process may switch to it.
    bool runAs(const QString& account);

    // Starts the server and waits until it accepts connections. A server stopped
    // before starts again with the same folder, password and databases.
    bool start(QString* error = nullptr);
    // SIGTERM, then SIGKILL after 5 s.
    void stop();
    bool isRunning() const;
    // Stops the server and starts it again on the same port, so that the
    // connection strings clients hold stay right (false when the port was
    // taken meanwhile or the server did not come back).
    bool restart(QString* error = nullptr);
    // The server's process id, 0 when it is not running.
    qint64 pid() const;

    int port() const { return port_; }
    QString host() const; // "127.0.0.1/<port>"
    QString connectionString(const QString& dbPath) const; // "127.0.0.1/<port>:<dbPath>"
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return password_; }
    // A folder the server can write to, for database files.
    QString dataDir() const;

    // isql-fb, or an empty text when not installed.
    static QString isqlProgram();

private:
    bool prepareFolder(QString* error);
    bool launch(QString* error, bool* portTaken, bool samePort = false);
    QString folder(const QString& name) const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PrivateServer> server_;
    std::unique_ptr<QProcess> process_;
    QProcessEnvironment environment_;
    QString password_;
    int port_ = 0;
    int uid_ = -1; // the account to run as; -1: this process's
    int gid_ = -1;
};
