#pragma once

namespace fb {
class Database;
}

// The engine chooses how to read a table by the selectivity of its indexes,
// which it computes when an index is made and keeps until it is asked again:
// a store whose indexes were made on empty tables and then filled for years
// keeps the figures of its empty tables, and the plans of its statements
// are left to chance. A restore computes them afresh (it builds the indexes
// after the rows).
//
// Recomputes the selectivity of every active index of the store's own
// tables, in a transaction of its own: after an upgrade of the store and
// after a store check. A few seconds for a million lines.
void RecomputeIndexStatistics(fb::Database& db);
