#pragma once

#include "core/Money.h"

#include <QObject>
#include <QStringList>

#include <vector>

class Query;

// Sums of some columns of a query, kept as rows are read, added, changed and
// removed (the row being edited counts with its typed values), so that a
// total after each change costs no walk over every row. The rows read so far
// are counted once when the query opens. Each value counts as a money value
// rounded to four decimals.
class ColumnSums : public QObject {
    Q_OBJECT
public:
    ColumnSums(Query& query, const QStringList& fields, QObject* parent = nullptr);

    // The sum of the column given by its place in the field list.
    Money total(int column) const;
    // What one row adds to that sum.
    Money rowAmount(int row, int column) const;

private:
    void recount();
    void resolve();
    void readRow(int row, qint64* into) const;
    void addRows(int first, int last);
    void insertRow(int row);
    void removeRow(int row);
    void changeRow(int row);

    Query& m_query;
    QStringList m_names;
    std::vector<int> m_indexes; // field indexes; -1 while the query is closed
    std::vector<qint64> m_rows; // units, row by row, column by column
    std::vector<qint64> m_totals; // units per column
};
