#pragma once

#include <QString>

class SettingsFile;

namespace fb {
class Database;
struct ConnectParams;
} // namespace fb

// The master database "fb_util.ssm": the list of registered stores.
// Created by the installation only; the program itself never creates it.
namespace MasterDatabase {

// The longest caption the list holds (DATABASES.DBCAPTION).
inline constexpr int CaptionMaxLength = 150;

// Attaches to the master database. While the embedded engine of another
// process has the file open (single-user mode: another copy of the program or
// the administration tool), tries again for up to half a minute. Throws fb::Error.
void Attach(fb::Database& db, const fb::ConnectParams& params);

// Creates an empty master database (dialect 3) with the table DATABASES and
// its generator at the given path. Throws fb::Error.
void Create(const fb::ConnectParams& params);

// Adds a store to the list with the next key of DATABASES_PRKEY_GEN, in a
// connection and transaction of its own; waits for other writers of the list
// (Attach, and a lock wait of a bounded time). Throws fb::Error.
void RegisterStore(const fb::ConnectParams& params, const QString& path, const QString& caption);

// The master database's connection name on the computer that holds the
// databases: the file in the program's folder in single-user mode
// ("Status"/"bStandalone" = 1, the default), otherwise that file through the
// server at the master's address ("DB"/"MasterIP", else this computer's
// address). Throws UserError when the address cannot be found.
QString LocalDatabaseName(const SettingsFile& settings, const QString& programRoot);

// Connection parameters for the master database (dialect 3) with the database
// user and password of the settings file ("DB"/"User", "DB"/"Password").
fb::ConnectParams ConnectParamsFor(const SettingsFile& settings, const QString& database);

} // namespace MasterDatabase
