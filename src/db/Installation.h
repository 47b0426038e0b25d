#pragma once

#include "db/ClientLogin.h"

#include <QString>
#include <QStringList>

class TdtmdlDataStoreProto;

// Prepares the program's folder: the settings file with the program's version
// (and single-user mode when no mode is set yet), open to its owner only, the "Databases" folder, the
// empty master database when it is missing, and the read-only files shipped
// with the program. Keeps an existing mode and list of stores.
// Returns the path of the master database when it was created now, else empty.
// Throws fb::Error or UserError.
QString InstallProgramRoot(const QString& root);

// The database server's login to write into the settings file; empty values
// keep what the file has.
struct ServerLoginChange {
    QString user;
    QString password;
};

// Prepares the folder of a master, the computer whose server holds the
// databases for the workstations: the mode keys ("Status": "bStandalone" 0,
// "bIsMaster" 1), "DB"/"MasterIP" when server is given ("host" or
// "host/port"), the login, the "Databases" folder and the master database
// (made when missing), the root folder entered by the server's group and the
// master database and "Databases" given to it (ShareWithGroup). Keeps the list
// of stores. Returns the path of the master database when it was created now.
// Throws fb::Error or UserError.
QString InstallMasterRoot(const QString& root, const QString& server, const ServerLoginChange& login);

// What SetUpClientLogin did: the login the clients take, and the stores that
// could not be given to it (each with its reason).
struct ClientLoginSetup {
    ClientLogin login;
    QStringList failures;
};

// On a prepared master: the clients' own server login. The user is the given
// one, else the one the settings keep, else DefaultClientUser; the password
// the given one, else the kept one (for the same user), else a new one. With
// the master's (administrator's) login it creates the user on the server or
// sets its password, keeps the login in the master's settings ("DB"/
// "ClientUser", "DB"/"ClientPassword"; the file is its owner's alone), lets
// it read the list of stores and gives it the program's rights on every
// registered store (GrantClientRights). A store that cannot be opened is
// listed in failures and the others are done. Throws fb::Error or UserError
// when the user cannot be made or the list cannot be read.
ClientLoginSetup SetUpClientLogin(const QString& root, const ClientLogin& wanted);

// Prepares the folder of a client: the mode keys ("bStandalone" 0,
// "bIsMaster" 0), "DB"/"MasterDBPath" = masterFolder ("host[/port]:folder" of
// the master's program folder) and the login. A client has no master database
// of its own.
void InstallClientRoot(const QString& root, const QString& masterFolder, const ServerLoginChange& login);

// Gives a file or folder the program makes beside a store (a backup copy and
// its folder, an archive copy) the access the store has: on a master the
// server's group and modes (ShareWithGroup, folders below included), elsewhere
// the group and modes of the model (TakeAccessOf).
void GiveStoreAccess(const TdtmdlDataStoreProto& dm, const QString& path, const QString& model);
