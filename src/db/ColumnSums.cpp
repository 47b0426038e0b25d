/*
 * Keeps per-column money totals of a query in step with its rows by listening to the query's
 * signals. Opening or closing counts everything again, and fetched rows are appended. Inserted,
 * removed or changed rows adjust the totals by their own amounts. Each row's values are kept as
 * integer units in one flat vector, so a removal or a change takes away exactly what was added
 * earlier. Field indexes are looked up again on each recount, because a closed query has none.
 */
#include "db/ColumnSums.h"

#include "db/Field.h"
#include "db/Query.h"

#include <cmath>

ColumnSums::ColumnSums(Query& query, const QStringList& fields, QObject* parent)
    : QObject(parent), m_query(query), m_names(fields), m_indexes(size_t(fields.size()), -1), m_totals(size_t(fields.size()), 0)
{
    connect(&query, &Query::opened, this, &ColumnSums::recount);
    connect(&query, &Query::closed, this, &ColumnSums::recount);
    connect(&query, &Query::rowsFetched, this, &ColumnSums::addRows);
    connect(&query, &Query::rowInserted, this, &ColumnSums::insertRow);
    connect(&query, &Query::rowRemoved, this, &ColumnSums::removeRow);
    connect(&query, &Query::rowChanged, this, &ColumnSums::changeRow);
    // Counts whatever rows an already open query holds, so the totals are right before the first
    // signal arrives.
    recount();
}

Money ColumnSums::total(int column) const
{
    return Money::fromUnits(m_totals[size_t(column)]);
}

Money ColumnSums::rowAmount(int row, int column) const
{
    const size_t at = size_t(row) * m_names.size() + size_t(column);
    // A row not yet read, such as one past those kept, adds nothing instead of reading outside the
    // vector.
    return at < m_rows.size() ? Money::fromUnits(m_rows[at]) : Money();
}

void ColumnSums::resolve()
{
    for (int c = 0; c < m_names.size(); ++c) {
        const Field* f = m_query.isOpen() ? m_query.findField(m_names[c]) : nullptr;
        m_indexes[size_t(c)] = f ? f->index() : -1;
    }
}

void ColumnSums::readRow(int row, qint64* into) const
{
    for (size_t c = 0; c < m_indexes.size(); ++c) {
        const int index = m_indexes[c];
        const double v = index < 0 ? 0.0 : m_query.rowValue(row, index).toDouble();
        // Converts to integer units rounded to the nearest unit: at four decimals 12.34567 becomes
        // 123457. NaN or infinity counts as 0, so one bad value cannot spoil a whole total.
        into[c] = std::isfinite(v) ? std::llround(v * Money::Scale) : 0;
    }
}

void ColumnSums::recount()
{
    resolve();
    m_rows.clear();
    std::fill(m_totals.begin(), m_totals.end(), 0);
    if (m_query.isOpen() && m_query.rowCount() > 0)
        addRows(0, m_query.rowCount() - 1);
}

void ColumnSums::addRows(int first, int last)
{
    const size_t width = m_indexes.size();
    // Rows come in order at the end; anything else is counted afresh.
    if (size_t(first) * width != m_rows.size()) {
        recount();
        return;
    }
    m_rows.resize(size_t(last + 1) * width);
    for (int row = first; row <= last; ++row) {
        qint64* values = m_rows.data() + size_t(row) * width;
        readRow(row, values);
        for (size_t c = 0; c < width; ++c)
            m_totals[c] += values[c];
    }
}

void ColumnSums::insertRow(int row)
{
    const size_t width = m_indexes.size();
    std::vector<qint64> values(width);
    readRow(row, values.data());
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(size_t(row) * width), values.begin(), values.end());
    for (size_t c = 0; c < width; ++c)
        m_totals[c] += values[c];
}

void ColumnSums::removeRow(int row)
{
    const size_t width = m_indexes.size();
    const auto at = m_rows.begin() + std::ptrdiff_t(size_t(row) * width);
    for (size_t c = 0; c < width; ++c)
        m_totals[c] -= at[std::ptrdiff_t(c)];
    m_rows.erase(at, at + std::ptrdiff_t(width));
}

void ColumnSums::changeRow(int row)
{
    const size_t width = m_indexes.size();
    // A row beyond those kept (not fetched yet) has no old values to subtract, so everything is
    // counted again.
    if (row < 0 || size_t(row + 1) * width > m_rows.size()) {
        recount();
        return;
    }
    qint64* values = m_rows.data() + size_t(row) * width;
    std::vector<qint64> fresh(width);
    readRow(row, fresh.data());
    for (size_t c = 0; c < width; ++c) {
        // Adds only the difference: an old value of 500 units and a fresh one of 700 raise the
        // total by 200 without walking the other rows.
        m_totals[c] += fresh[c] - values[c];
        values[c] = fresh[c];
    }
}
