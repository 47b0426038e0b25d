/*
 * Combines post, applying cached updates and a retaining commit into one step, and puts a query
 * into edit state when needed.
 */
#include "db/Dataset.h"

#include "db/Query.h"
#include "db/fb/Transaction.h"

void PostAndCommit(Query& query)
{
    fb::TransactionGuard work(query.transaction(), fb::TransactionGuard::Mode::Retaining);
    query.post();
    query.applyUpdates();
    work.commit();
    query.commitUpdates();
}

void EnsureDatasetEditing(Query& query)
{
    if (!query.isEditing())
        query.edit();
}
