#pragma once

#include "db/fb/Database.h"
#include "platform/FileOps.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace fb {
class Transaction;
}

class TdtmdlDataStoreProto;

// Creating a new store: the database file, its content (the creation script,
// the store's options and the print templates) and its entry in the master list.

// Price kinds of a store, as kept in its option "Store_Price" (the production
// store keeps "1" there and is marked by "Production_Storehouse").
enum class StoreKind { SalePrices = 0, PurchasePrices = 1, Production = -1 };

// The engine's page cache of a store, kept in its header: 16,384 pages of
// 8 KB. A document's lines touch the cards and lines of goods all over the
// store; with the engine's default of 2,048 pages a long transaction spends
// its time writing out and reading back the same pages.
inline constexpr int StorePageBuffers = 16384;

// The path of the next store file in the folder: "Pantrix" + (largest number
// of the existing "Pantrix<n>.fdb" entries + 1) + ".fdb". Names whose middle
// part is not a number count as 0, so an empty folder gives "Pantrix1.fdb".
QString NextStoreFileName(const QString& folder);

// One print template a new store starts with.
struct StoreTemplate {
    int key; // PRINTFORMS.PRKEY
    int kind; // PRINTFORMS.LTYP: the document kind it prints
    QString name; // PRINTFORMS.NAME
    QString fileName; // the file in the templates folder
    QString extension; // PRINTFORMS.EXT
};

// The twelve templates, in the order they are loaded.
const QList<StoreTemplate>& NewStoreTemplates();

// Inserts the twelve templates into PRINTFORMS, each file read whole into DATA and
// stored byte for byte (DATA is cast to bytes, so an older text column takes
// them unchanged); keys in `present` are left out. Throws UserError naming a
// file that cannot be read, or fb::Error.
void LoadPrintTemplates(fb::Transaction& tr, const QString& templatesFolder, const QSet<qint64>& present = {});

// Fills a freshly created, empty store database: runs the creation script
// "SQL_NEWDB", writes the named options into PARTS row 0 ("StoreCapt",
// "DBVersion" = DatabaseVersion, "Store_Price" and, for a production
// store, "Production_Storehouse"), sets the rounding codes of OPTIONS rows 1 to 4 and
// loads the print templates from templatesFolder. Everything after the script
// is committed at once or not at all.
// Throws ScriptError, fb::Error, or UserError naming a template file that
// cannot be read.
void InitializeNewStore(fb::Database& db, const QString& caption, StoreKind kind, const QString& templatesFolder);

// What CreateStore needs to know.
struct StoreCreationRequest {
    QString caption;
    StoreKind kind = StoreKind::SalePrices;
    // Where the database file goes; made when missing.
    QString folder;
    // Where the print templates are read from.
    QString templatesFolder;

    // Single-user: the embedded engine creates the file by its path. Otherwise
    // (master) the server at serverAddress ("host" or "host/port") creates it.
    bool singleUser = true;
    QString serverAddress;
    // Credentials for creating the database.
    QString user = QStringLiteral("SYSDBA");
    QString password;

    // On a master: the clients' server login, given the program's rights on
    // the new store (GrantClientRights). Empty: none.
    QString clientUser;

    // The master database the new store is registered in (dialect 3).
    fb::ConnectParams master;

    // Asked for the backup copies of the new store once it is registered; gets
    // the database's connection name (its file path in single-user mode,
    // "host:path" otherwise). May be empty.
    std::function<void(const QString& dbPath)> makeBackupCopies;
};

// The request for a store created where this computer holds the databases,
// as the program's folder describes it: mode, server address, credentials and
// master database from its settings file, the folder "Databases" and the
// templates in "PrintTemplates". Throws UserError when the master's address
// cannot be found.
StoreCreationRequest StoreCreationRequestFor(const QString& programRoot, const QString& caption, StoreKind kind);

// Throws UserError (in Russian) when the caption is longer than the master
// list holds (MasterDatabase::CaptionMaxLength characters).
void CheckStoreCaption(const QString& caption);

// Creates the database file, fills it (InitializeNewStore), registers it in the
// master list, asks for its backup copies and gives the server's group access
// to the folder and the file (GrantGroupAccess; for a master ShareWithGroup,
// which also shuts others out). Returns the new database's file path.
// A caption that is too long is refused before anything is made. The next
// free name is taken by the engine's exclusive create, under a lock of the
// folder that other creators share; a name whose file appeared meanwhile
// gives way to the next number. A folder or file that cannot be made is
// reported as a UserError naming the path and the cause.
// When anything before the registration fails, nothing is registered and the
// new file (also one the engine left half-made) and the folders made for it
// are removed again; the error is passed on (fb::Error, ScriptError, UserError).
QString CreateStore(const StoreCreationRequest& request);

// The backup copies of a new store, as the program makes them after the
// creation: "Reserv", "Yesterday" and "Week" (BackupCopies::MakeBackupCopy
// through the data module's settings). dbPath is the database's connection name.
void MakeNewStoreBackupCopies(TdtmdlDataStoreProto& dm, const QString& dbPath);

// Gives the group read and write access to the path (and entry to a folder):
// group ownership and g+rwX. Does nothing when the group does not exist;
// failures are ignored.
void GrantGroupAccess(const QString& path, const QString& groupName);

// The group the Firebird server runs in.
inline const QString& DatabaseServerGroup = DatabaseServerAccount;
