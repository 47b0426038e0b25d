#pragma once

#include <QString>

class TdtmdlDataStoreProto;

// The three backup copies of a store, each in a folder of its own beside the
// database file: "Reserv" (current), "Yesterday" (at least a day old) and
// "Week" (at least a week old), made by the Firebird backup service.
namespace BackupCopies {

enum class AgeRule { Always = 0, Daily = 1, Weekly = 2 };

// Where the copy of a database lives: <database folder>/<copy name>/<file name>.gbk.
QString CopyPath(const QString& databasePath, const QString& copyName);

// Whether a copy is due: always when there is none; otherwise by the rule,
// comparing the copy's modification time with the clock.
bool CopyIsDue(const QString& target, AgeRule rule);

// Makes one backup copy. Acts only where this computer holds the databases.
// databasePath empty: the store connection's database. With explicitTarget the
// copy name is the target file itself. The copy is written to a temporary file
// and put in place only when the backup succeeded, so a failed backup keeps
// the previous copy. The copy gets the mode and group of the database file,
// its folder those of the database's folder (on a master: the server's group
// and modes, GiveStoreAccess). Unless silent, a failure is shown with the caption
// "Ошибка архивации". Returns whether a copy was made.
bool MakeBackupCopy(TdtmdlDataStoreProto& dm, const QString& copyName, AgeRule rule, bool explicitTarget,
                    bool silent, const QString& databasePath = QString());

// Restores a database from a copy (or from the given file with explicitFile),
// replacing the database file. Nothing happens when the copy does not exist.
// Throws fb::Error on failure. Returns whether a restore ran.
bool RestoreBackupCopy(TdtmdlDataStoreProto& dm, const QString& databasePath, const QString& copyOrFile,
                       bool explicitFile);

// At exit: closes the store connection and refreshes the copies whose flags are
// set ("Reserv" every time, "Yesterday" and "Week" by their age rules).
void MakeExitBackups(TdtmdlDataStoreProto& dm, bool reserv, bool yesterday, bool week);

// Copies the folder <root>/Databases/<name>/ into <archive folder>/<name>/.
// Nothing when the archive folder is empty; a target that cannot be created
// gives the warning "Не удается создать каталог: " + target and is skipped.
void CopyBackupFolder(const QString& name, const QString& archiveFolder);

} // namespace BackupCopies
