#pragma once

#include <QStringList>
#include <QTextStream>

#include <stdexcept>

// Subcommands of the administration tool. Each returns the process exit status:
// 0 done, 1 failed, 2 wrong arguments.
namespace admin {

// Wrong arguments (an option without its value, an empty one): status 2.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// install [--root DIR]: writes the settings file, creates the empty master
// database and copies the read-only files into the root.
// install --master [--server HOST[/PORT]]: prepares a master (mode keys, the
// master database and "Databases" given to the server's group), checks it as
// doctor does and prints the line a client's installation takes.
// install --client --master HOST[/PORT]:FOLDER: prepares a client (mode keys,
// the master's folder, no master database) and checks it as doctor does.
// Both take --user and --password (or PANTRIX_DB_PASSWORD) for the settings
// file; 1 when a check failed (the settings are written all the same).
int Install(const QStringList& args, QTextStream& out, QTextStream& err);

// doctor [--root DIR]: checks the installation (CheckInstallation) and prints
// each finding, a problem with its fix; 1 when anything is wrong.
int Doctor(const QStringList& args, QTextStream& out, QTextStream& err);

// sql DBFILE: runs the statements read from input (each ended by ";") on a
// store in dialect 1 and prints result rows tab-separated.
int Sql(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

// run-script [--root DIR] [--user U] [--password P] DBFILE SCRIPTFILE: runs a
// script of the program's command language on a store, as the script console
// does. On an error prints its cause, the files it came through and
// "Exception at line N", and returns 1.
int RunScriptFile(const QStringList& args, QTextStream& out, QTextStream& err);

// create-store --caption TEXT --kind sale|purchase|production [--folder DIR]
// [--root DIR]: creates, fills and registers a new store as the program's
// window does (default folder: the root's "Databases") and prints the new
// database's path as the last line.
int CreateStoreCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// upgrade [--root DIR] [--user U] [--password P] [--from VERSION] DBFILE:
// brings a store to the program's schema version through the upgrade steps
// above its own version ("DBVersion"; --from gives it for a store without
// one). Prints the store's version, each step as it succeeded and the version
// reached. On an error prints its text and returns 1: the store keeps the
// version of its last good step, and running the command again goes on from
// there.
int UpgradeStoreCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// check [--user U] [--password P] DBFILE: recomputes the stock cards, the
// paid sums and payment dates and the production write-offs of a store and
// prints each difference in Russian, one a line. Writes nothing. Returns 1
// when there is a difference, 0 when there is none.
int CheckStoreCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// backup [--root DIR] DBFILE [--to FILE [--replace]] [--verify]: a backup
// copy as the program makes it, into "Reserv" beside the store unless --to
// names the file; with --verify the copy must restore and pass validation,
// and the store must pass it, before it replaces the previous copy. A --to
// file that is a database, the store itself or a store of the list is
// refused, and so is an existing file that is not a backup copy unless
// --replace is given (status 1, the store and the file untouched).
int BackupCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// restore [--root DIR] BACKUP DBFILE: restores into a new file beside the
// store, validates it and only then puts it in the store's place; a failed
// restore leaves the store as it was.
int RestoreCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// server start --port N --folder DIR [--password P] [--bind ADDRESS]: a
// Firebird server of the program's own (PrivateServer) for a computer without
// the distribution's service: prepares the folder, sets the administrator's
// password at the first start (the given one or a new one, kept in
// DIR/SYSDBA.password) and starts the server in the background (as the
// account "firebird" when run by root). server stop --folder DIR ends it;
// server status --folder DIR says whether it runs (0) or not (3).
int ServerCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// Splits a script into statements ended by ";" outside string literals and comments.
QStringList SplitStatements(const QString& script);

} // namespace admin
