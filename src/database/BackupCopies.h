#pragma once

#include "db/fb/Services.h"

#include <QString>

#include <functional>

class TdtmdlDataStoreProto;

// The three backup copies of a store, each in a folder of its own beside the
// database file: "Reserv" (current), "Yesterday" (at least a day old) and
// "Week" (at least a week old), made by the Firebird backup service.
namespace BackupCopies {

enum class AgeRule { Always = 0, Daily = 1, Weekly = 2 };

// Whether a copy is checked before it replaces the previous one (VerifyBackup).
enum class Verify { No, Yes };

// Where the copy of a database lives: <database folder>/<copy name>/<file name>.gbk.
QString CopyPath(const QString& databasePath, const QString& copyName);

// Whether the file begins as the engine's backup files do.
bool IsBackupFile(const QString& path);
// Whether the file begins with a database's header page.
bool IsDatabaseFile(const QString& path);

// Refuses a file named as the target of a backup copy, with UserError saying
// why: a folder; the database being copied or a database of the list of
// stores (registeredStores: their paths), also through links; any existing
// database file; and, unless replaceOther, any existing file that is not a
// backup copy. A missing file or an older copy is fine.
void CheckBackupTarget(const QString& target, const QString& databasePath, const QStringList& registeredStores,
                       bool replaceOther);

// Whether a copy is due: always when there is none; otherwise by the rule,
// comparing the copy's modification time with the clock.
bool CopyIsDue(const QString& target, AgeRule rule);

// Makes one backup copy. Acts only where this computer holds the databases.
// databasePath empty: the store connection's database. With explicitTarget the
// copy name is the target file itself, which must pass CheckBackupTarget (any
// file but a database may be replaced). The copy is written to a temporary file
// and put in place only when the backup succeeded, so a failed backup keeps
// the previous copy; with verify, so does a copy that fails VerifyBackup. The
// copy gets the mode and group of the database file, its folder those of the
// database's folder (on a master: the server's group and modes,
// GiveStoreAccess). Unless silent, a failure is shown with the caption
// "Ошибка архивации". Returns whether a copy was made.
bool MakeBackupCopy(TdtmdlDataStoreProto& dm, const QString& copyName, AgeRule rule, bool explicitTarget, bool silent,
                    const QString& databasePath = QString(), Verify verify = Verify::No);

// Checks a backup file before it takes a copy's place: the database it was
// made from passes the engine's validation, and the file restores into a
// scratch database beside it as RestoreOver checks a restore (the scratch
// file is removed). Throws UserError saying what failed, with the engine's
// first error lines.
// output receives the services' lines.
void VerifyBackup(const fb::ServiceConnection& conn, const QString& databasePath, const QString& backupFile,
                  const fb::ServiceOutput& output = {});

// Restores the backup file into a new database beside the target, checks it,
// and only then renames it over the target (which keeps its mode and group),
// so a failed restore leaves the target as it was. The check: the service
// says it went to the end without an error (fb::Restore), the engine's
// validation finds nothing, and the database is a whole store of this
// program (StoreSchema::RequireProgramStore: every index active, the options
// row, a version the program knows, the tables, triggers and procedures of
// that version). A target that a connection uses is refused. Throws
// UserError or fb::Error with the reason in Russian.
void RestoreOver(const fb::ServiceConnection& conn, const QString& backupFile, const QString& databasePath);

// Restores a database from a copy (or from the given file with explicitFile)
// through RestoreOver. Nothing happens when the copy does not exist.
// Throws on failure. Returns whether a restore ran.
bool RestoreBackupCopy(TdtmdlDataStoreProto& dm, const QString& databasePath, const QString& copyOrFile, bool explicitFile);

// The service manager that reaches the databases of this computer: the
// embedded one in single-user mode, this computer's server otherwise.
fb::ServiceConnection LocalService(const TdtmdlDataStoreProto& dm);

// The progress of the exit backups: done of total steps, told between the
// parts of the work and with every line of a service. Returning false asks
// to stop: the work stops at the end of the part under way, and copies not
// yet replaced stay as they were.
using BackupProgress = std::function<bool(int done, int total)>;

// At exit: closes the store connection and refreshes the copies whose flags are
// set ("Reserv" every time, "Yesterday" and "Week" by their age rules). The
// store is backed up (and with verify checked, VerifyBackup) once, into the
// first copy due; every other copy due gets that file, written beside it and
// renamed over it. A failure is shown with the caption "Ошибка архивации"
// and keeps the copies that were not replaced.
void MakeExitBackups(TdtmdlDataStoreProto& dm, bool reserv, bool yesterday, bool week, Verify verify = Verify::No,
                     const BackupProgress& progress = {});

// Copies the store's own copy <database folder>/<name>/<file name>.gbk into
// <archive folder>/<name>/, wherever the store lives; copies of other stores
// in the same folders are left alone. Nothing when the archive folder is empty
// or the store has no such copy; a target that cannot be created gives the
// warning "Не удается создать каталог: " + target and is skipped; a copy that
// cannot be written throws UserError with its text.
void CopyBackupFolder(const QString& name, const QString& archiveFolder, const QString& databasePath);

} // namespace BackupCopies
