/*
 * Holds a grid's cells sparsely: the records live in a deque, which never moves them as it grows,
 * and a dense row-major vector of pointers maps each position to its record or to null. at() grows
 * the index on demand and makes a record on the first write; grow lays rows out again when the
 * width changes, and InsertRows shifts index entries without touching records. TXYList keeps
 * unique position pairs.
 */
#include "reportgrid/model/DingerCells.h"

#include "core/UserError.h"
#include "reportgrid/model/DingerTexts.h"

#include <algorithm>

void TDingerCellData::CheckSize(qint64 cols, qint64 rows)
{
    // qint64 keeps cols × rows from overflowing: 16384 × 1048576 passes the separate limits but is
    // far above MaxIndexCells.
    if (cols < 0 || rows < 0 || cols > dinger::MaxCols || rows > dinger::MaxRows || cols * rows > dinger::MaxIndexCells)
        throw UserError(
            DingerMsg::TooLarge.arg(cols).arg(rows).arg(dinger::MaxCols).arg(dinger::MaxRows).arg(dinger::MaxIndexCells));
}

TDingerCellDataRecord& TDingerCellData::at(int col, int row)
{
    if (col < 0 || row < 0)
        throw UserError(DingerMsg::BadPosition.arg(col).arg(row));
    if (col >= m_cols || row >= m_rows)
        grow(std::max(col + 1, m_cols), std::max(row + 1, m_rows));
    // A reference to the slot, so a new record's address is stored in the index.
    TDingerCellDataRecord*& slot = m_index[std::size_t(col) + std::size_t(m_cols) * std::size_t(row)];
    if (!slot)
        slot = &m_records.emplace_back();
    return *slot;
}

void TDingerCellData::grow(int cols, int rows)
{
    CheckSize(cols, rows);
    // Row-major with an unchanged width means new rows simply go at the end.
    if (cols == m_cols) {
        // Same width: rows are appended in place.
        m_index.resize(std::size_t(cols) * std::size_t(rows), nullptr);
    } else {
        std::vector<TDingerCellDataRecord*> index(std::size_t(cols) * std::size_t(rows), nullptr);
        for (int r = 0; r < m_rows; ++r)
            std::copy_n(m_index.begin() + std::ptrdiff_t(r) * m_cols, m_cols, index.begin() + std::ptrdiff_t(r) * cols);
        m_index.swap(index);
    }
    m_cols = cols;
    m_rows = rows;
}

void TDingerCellData::Clear()
{
    m_records.clear();
    // shrink_to_fit returns the memory, not just the elements.
    m_records.shrink_to_fit();
    m_index.clear();
    m_index.shrink_to_fit();
    m_cols = 0;
    m_rows = 0;
}

void TDingerCellData::InsertRows(int row, int count)
{
    // row equal to m_rows appends at the end; the cells from row on move down by count because
    // their index entries shift by count × width.
    if (count <= 0 || row < 0 || row > m_rows)
        return;
    CheckSize(m_cols, qint64(m_rows) + count);
    const auto at = m_index.begin() + std::ptrdiff_t(row) * m_cols;
    m_index.insert(at, std::size_t(count) * std::size_t(m_cols), nullptr);
    m_rows += count;
}

void TXYList::Add(int col, int row)
{
    // A linear scan keeps pairs unique; adding is O(n).
    for (const auto& p : m_items)
        if (p.first == col && p.second == row)
            return;
    m_items.emplace_back(col, row);
}

void TXYList::Get(int i, int& col, int& row) const
{
    // at() throws std::out_of_range for a bad i.
    col = m_items.at(std::size_t(i)).first;
    row = m_items.at(std::size_t(i)).second;
}

void TXYList::Delete(int i)
{
    // An index outside the list is ignored.
    if (i >= 0 && i < Count())
        m_items.erase(m_items.begin() + i);
}
