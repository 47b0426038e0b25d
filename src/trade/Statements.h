#pragma once

#include "db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

// Statement helpers of the trade operations: one statement at a time on a
// query, with its named parameters.
namespace trade {

using Param = std::pair<QString, QVariant>;

// Puts a statement with its parameters on the query (closing what it had open).
inline Query& Prepare(Query& q, const QStringList& sql, std::initializer_list<Param> params)
{
    q.close();
    q.clearParams();
    q.sql = sql;
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    return q;
}

// Opens a select on the query.
inline Query& Select(Query& q, const QStringList& sql, std::initializer_list<Param> params = {})
{
    Prepare(q, sql, params).open();
    return q;
}

// Runs a statement that returns no rows.
inline void Execute(Query& q, const QStringList& sql, std::initializer_list<Param> params = {})
{
    Prepare(q, sql, params).execSql();
}

// Runs an attempt that takes a row another workstation may hold for a
// moment: while the row is held (a lock conflict) the attempt is made again,
// for up to the given time; then the conflict (fb::Error) goes to the caller.
// A failed statement is undone alone; the transaction goes on.
void RetryWhileHeld(const std::function<void()>& attempt, int waitMilliseconds);

// RetryWhileHeld of one statement (no rows) on the query.
void ExecuteWhenFree(Query& q, const QStringList& sql, std::initializer_list<Param> params, int waitMilliseconds);

// The next value of the generator <table>_PRKEY_GEN, taken in the query's
// transaction (generators are outside transactions: a rollback keeps the gap).
int NextKey(Query& q, const QString& table);

} // namespace trade
