#pragma once

#include <QStringList>

class Query;

namespace trade {

// The statements that write a document's header row in OPER, built from the
// columns a kind writes (PRKEY first): insert, change by the old key, and the
// read-back of the written columns.
QStringList InsertHeaderSql(const QStringList& columns);
QStringList ModifyHeaderSql(const QStringList& columns);
QStringList RefreshHeaderSql(const QStringList& columns);

// The columns every document editor writes.
QStringList HeaderColumns();

// A document editor's header query: the document of a key and kind, written
// through the statements of the columns (HeaderColumns() and what the kind adds).
void SetDocumentHeaderStatements(Query& q, const QStringList& columns = HeaderColumns());

} // namespace trade
