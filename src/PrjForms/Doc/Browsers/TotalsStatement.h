#pragma once

#include <QList>
#include <QStringList>

// Aggregate statements for journal totals: the sums of some columns over every
// row a journal's statement lists, computed by the server.

// The direct form: the journal's own FROM, WHERE and joins with a select list
// of sums of the expressions behind the named columns ("S.OOSPROD SPROD",
// "O.SPROD"), without the ORDER BY. Columns the journal computes but the sums
// do not need (sub-selects of names, blobs) are never evaluated. Empty when the
// statement is not a plain select whose columns it can tell apart (UNION,
// GROUP BY, DISTINCT, FIRST/SKIP, a column not found by name).
QStringList DirectTotalsStatement(const QStringList& journalSql, const QStringList& columns);

// The general form: the sums over the journal's statement as a derived table
// (its trailing ORDER BY line dropped).
QStringList WrappedTotalsStatement(const QStringList& journalSql, const QStringList& columns);

// The sums over the rows of several statements listed one after the other (a
// journal read in parts): each part summed in the direct form (direct) or the
// general one, and the parts' sums added. Empty when a part has no direct form.
QStringList PartsTotalsStatement(const QList<QStringList>& parts, const QStringList& columns, bool direct);
