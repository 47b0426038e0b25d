#pragma once

#include <QString>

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
