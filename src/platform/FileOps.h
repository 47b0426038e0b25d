#pragma once

#include <QString>
#include <QStringList>

// Copies every file and subfolder of the source folder into the target folder,
// overwriting files and creating missing folders (the target itself included).
// A file is first copied beside its target and then renamed over it, so a failed
// copy leaves the previous file in place. Throws UserError with one of the texts
//   Не удается скопировать каталог: "<source folder>"
//   Не удается создать каталог: "<target folder>"
//   Не удается скопировать файл: "<source file>" -> "<target file>"\rЗакройте все программы, ...
// Paths in the texts are the given folders joined with the entries' names.
void CopyFolder(const QString& source, const QString& target);

// Copies one file over target the same way: beside it first, then renamed over
// it, keeping the source's modification time. Throws UserError with the text
//   Не удается скопировать файл: "<source file>" -> "<target file>"\rЗакройте все программы, ...
void CopyFileOver(const QString& source, const QString& target);

// Runs the program with the arguments (no shell) in the current folder, with the
// standard output and error of this process, and waits for it to end. Returns
// its exit code; -1 when it cannot be started or crashed.
int RunAndWait(const QString& program, const QStringList& args);

// Renames tempFile over target in one step (same file system). Returns false and
// leaves both files as they were on failure.
bool ReplaceFileAtomically(const QString& tempFile, const QString& target);

// A path in the folder, ending with the suffix, where no file exists yet:
// "~pantrix-" and 16 hexadecimal digits, then the suffix, so that a file left
// by a process that was killed can be recognised (RemoveStaleTempFiles).
QString UniqueTempFilePath(const QString& folder, const QString& suffix);

// Removes the files and folders of the folder named as UniqueTempFilePath
// names them that nobody has written for more than a day (a backup or restore
// being written changes its file all the time): what killed backups, restores
// and imports left, a backup's own folder with what is in it. Other files are
// never touched. Returns how many were removed.
int RemoveStaleTempFiles(const QString& folder);

// Gives the path the access bits and the group of the model, so that a copy is
// open to exactly whom the original is: a file takes the read and write bits of
// owner, group and others, a folder all the bits of a model folder. Where the group cannot be given (the file is
// somebody else's, this user is not in the group) the path keeps its own; the
// bits are set whenever this user may set them. Returns whether both were taken.
bool TakeAccessOf(const QString& path, const QString& model);

// Takes from a folder every access the file does not give: a class that may
// not read the file may not list the folder, one that may not write it may
// not write the folder; the sticky bit goes too (set-group-id stays). A
// world-writable folder of a store thus gives its copies' folder no more
// than the store file's own access. Returns whether it succeeded.
bool LimitFolderAccessTo(const QString& folder, const QString& file);

// Takes every access of the group and of others away from the file.
// Returns whether the file is now open to its owner only.
bool KeepToOwner(const QString& path);

// The account and group the database server runs as (Debian's Firebird server).
inline const QString DatabaseServerAccount = QStringLiteral("firebird");

// Gives a file or folder to the group the way a master keeps its stores for
// the server: group ownership, read and write for owner and group (a folder
// also entry, and set-group-id so that what is made inside keeps the group),
// nothing for others. Returns false, changing nothing, when the group does not
// exist or the path is missing; false also when the group or the modes could
// not be given (somebody else's file).
bool ShareWithGroup(const QString& path, const QString& group);

// Whether the account exists on this computer.
bool AccountExists(const QString& account);

// Where the account is stopped on its way to the path, judged by the owners
// and modes of the path and of every folder above it: the first folder above
// that it cannot enter, or the path itself when it cannot read it (or write it
// when asked; a folder needs entry too). Empty when the account gets through,
// when it is root, or when it does not exist.
QString AccountBlockedAt(const QString& path, const QString& account, bool write);

// Which class of the path's access bits the system applies to the account:
// 'u' when it owns the path, 'g' when it is in the path's group, else 'o';
// 0 when the account or the path is missing. A command that opens the path to
// the account changes that class's bits ("chmod g+x", never "o+x" for an
// account of the group: the group's bits are the ones that count).
char AccountClassAt(const QString& path, const QString& account);
