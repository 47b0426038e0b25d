#pragma once

#include <QList>
#include <QString>

class SettingsFile;

namespace fb {
class Error;
}

// What stopped a connection to a database, as far as the workstation can tell.
enum class ConnectFailure {
    ServerUnreachable, // no server answers at the address and port
    LoginRefused, // the server refused the user name and password
    NoSuchFile, // the server has no such file
    AccessDenied, // the server may not open the file
    NotADatabase, // the file is no database (or a damaged one)
    Other,
};
ConnectFailure ClassifyConnectFailure(const fb::Error& error);

// What to check after a failed connection, in Russian, for a refused login, a
// server that does not answer and a file the server may not open; empty for
// other failures.
QString ConnectFailureHint(const fb::Error& error);

// One thing the check looked at: what it found and, for a problem, what to do.
struct Finding {
    bool ok = true;
    QString text;
    QString fix;
};

// Checks the installation in the program folder as its mode needs it:
// the settings file and mode keys; for a master the server's address and
// login, that the server's account ("firebird") may reach and change the
// master database, "Databases", every registered store and its backup
// folders, and that the server opens each of them; for a client the
// master's folder, the server and login, the list of stores and each store
// through the server; single-user the master database and the store files.
// Never throws: everything that goes wrong is a finding.
QList<Finding> CheckInstallation(const QString& root);

// Whether every finding is fine.
bool AllFine(const QList<Finding>& findings);

// The line a client's installation takes for this master:
// "host[/port]:<program folder>". Empty when the address cannot be found.
QString ClientMasterFolder(const QString& root);

// The Firebird server of a master, this computer's own: the distribution's
// service, or a server of the program's own ("pantrix-admin server", with its
// folder). Found by the process that listens on the master's port ("DB"/
// "MasterIP", 3050 without one); when none listens, by the folder the
// master's installation noted ("DB"/"ServerFolder") or the distribution's
// configuration for that port.
struct LocalServer {
    enum Kind { Distribution, Private, Unknown };
    Kind kind = Unknown;
    QString folder; // Private: the server's folder
    int port = 3050;
};
LocalServer FindLocalServer(const SettingsFile& settings);
