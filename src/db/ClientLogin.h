#pragma once

#include <QString>

class SettingsFile;

namespace fb {
class Database;
}

// The clients' own login on a master's server. The clients of a master do not
// connect as the server's administrator (who may copy, restore and replace
// any database through the service manager): they get a server user of their
// own with the rights the program needs on the master's list of stores and on
// every store, and no more. The master keeps the administrator's login for
// backups, restores, creation and upgrades.

// The user name a master gives its clients unless told another.
inline const QString DefaultClientUser = QStringLiteral("PANTRIX_CLIENT");

struct ClientLogin {
    QString user;
    QString password;
};

// The clients' login kept in a master's settings file ("DB"/"ClientUser" and
// "DB"/"ClientPassword"); an empty user where the settings are not a master's
// or the master has none yet.
ClientLogin ReadClientLogin(const SettingsFile& settings);
void WriteClientLogin(SettingsFile& settings, const ClientLogin& login);

// Whether the user name is the server's administrator (SYSDBA).
bool IsServerAdministrator(const QString& user);

// A new random password of letters and digits.
QString NewClientPassword();

// Refuses (UserError, in Russian) a user name that is not a plain identifier
// of up to 31 letters, digits and "_", or that names the administrator; and a
// password that is empty or holds control characters.
void CheckClientLogin(const ClientLogin& login);

// Creates the user on the server of the attachment or sets its password
// (the attachment must be the administrator's). Throws fb::Error.
void SetServerUser(fb::Database& adminDb, const ClientLogin& login);

// A store's table of the program's users, on which the clients' login has no
// right, and the view through which it reads them.
inline const QString ProtectedUsersTable = QStringLiteral("USERS");
inline const QString UsersListView = QStringLiteral("USERS_LIST");

enum class ClientRights {
    Store, // everything on tables and views (USERS_LIST only read, USERS none), procedures,
    // functions, generators, exceptions
    ReadOnly, // reading tables and views only (the master's list of stores)
};

// Grants the user the rights on every object of the attached database that
// is not the engine's own, in a transaction of its own; grants it has already
// are given again without harm. Throws fb::Error.
void GrantClientRights(fb::Database& db, const QString& user, ClientRights rights = ClientRights::Store);

// On a master whose settings name a clients' login: GrantClientRights on the
// store attached by db. Elsewhere nothing.
void GrantClientRightsOfSettings(fb::Database& db, const SettingsFile& settings);

// Whether the user may read every table of the attached database (asked of
// the engine's list of rights). Throws fb::Error.
bool HasClientRights(fb::Database& db, const QString& user);
