/*
 * Provides the key-generator read and a retry loop for statements that run into a row locked by
 * another transaction.
 */
#include "trade/Statements.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/FbError.h"

#include <QElapsedTimer>
#include <QThread>

int trade::NextKey(Query& q, const QString& table)
{
    // The table name is spliced into the generator name, so it is checked as an identifier first.
    RequireIdentifier(table);
    Select(q, {QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN,1) FROM RDB$DATABASE").arg(table)});
    const int key = int(q.field(0).asInteger());
    q.close();
    return key;
}

void trade::RetryWhileHeld(const std::function<void()>& attempt, int waitMilliseconds)
{
    QElapsedTimer waited;
    waited.start();
    for (int n = 0;; ++n) {
        try {
            attempt();
            return;
        } catch (const fb::Error& e) {
            if (!e.isLockConflict() || waited.elapsed() >= waitMilliseconds)
                throw;
        }
        // The wait cycles through 5, 10, 15 and 20 ms. The time limit is checked only after a
        // failed attempt, so at least one attempt is made even with a zero wait.
        QThread::msleep(static_cast<unsigned long>(5 + n % 4 * 5));
    }
}

void trade::ExecuteWhenFree(Query& q, const QStringList& sql, std::initializer_list<Param> params, int waitMilliseconds)
{
    RetryWhileHeld(
        [&] {
            try {
                Execute(q, sql, params);
            } catch (const fb::Error&) {
                q.close();
                throw;
            }
        },
        waitMilliseconds);
}
