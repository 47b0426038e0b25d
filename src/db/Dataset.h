#pragma once

class Query;

// Posts a pending insert or edit, applies the query's cached updates and
// commits its transaction keeping the context (commit-retaining); then marks
// the updates as applied. On any error rolls back keeping the context and
// throws the error again: the pending change stays, so the user can correct it.
void PostAndCommit(Query& query);

// Puts the query into edit state unless it is inserting or editing already.
void EnsureDatasetEditing(Query& query);
