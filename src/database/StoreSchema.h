#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace fb {
class Database;
}

// What a database must hold to be a store of this program: checked on every
// database restored from a copy before it may take a store's place, so that a
// copy that restored only in part (no rows, indexes left inactive, triggers
// missing) or a copy of another database (the master list) never replaces a store.
namespace StoreSchema {

struct Objects {
    QSet<QString> tables;
    QSet<QString> triggers;
    QSet<QString> procedures;
};

// The tables, triggers and procedures named in CREATE statements of a script
// (also CREATE OR ALTER, RECREATE and those inside EXECUTE STATEMENT texts).
Objects ObjectsCreatedBy(const QString& script);

// What a store of the version (its number; 0: a store too old to carry one)
// and revision holds: the objects of the creation script "SQL_NEWDB" less
// those that an upgrade step it has yet to run makes (ProgramUpgradeScriptsToRun).
Objects ObjectsOfVersion(qint64 number, int revision);

// What is wrong with the open database as a store of this program, one short
// Russian text a finding; none when it is one:
// - an index that is not active;
// - no options row (PARTS, key 0);
// - a version ("DBVersion") that is no version or is newer than the program's;
// - tables, triggers or procedures of its version that are missing.
QStringList StoreProblems(fb::Database& db);

// Throws UserError naming the copy and listing StoreProblems when there are any.
void RequireProgramStore(fb::Database& db, const QString& backupFile);

} // namespace StoreSchema
