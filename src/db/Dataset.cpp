#include "db/Dataset.h"

#include "db/Query.h"

void PostAndCommit(Query& query)
{
    try {
        query.post();
        query.applyUpdates();
        query.transaction().commitRetaining();
        query.commitUpdates();
    } catch (...) {
        try {
            query.transaction().rollbackRetaining();
        } catch (...) {
            // The first error is the one the user needs to see.
        }
        throw;
    }
}

void EnsureDatasetEditing(Query& query)
{
    if (!query.isEditing())
        query.edit();
}
