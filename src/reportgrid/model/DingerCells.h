#pragma once

#include "core/Money.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

// Colours are 32-bit values in the Windows encoding: 0x00BBGGRR for plain
// colours, the high bit set for system colours.
using TDingerColor = std::uint32_t;
inline constexpr TDingerColor clWindow = 0x80000005;
inline constexpr TDingerColor clWindowText = 0x80000008;
inline constexpr TDingerColor clBlack = 0x00000000;
inline constexpr TDingerColor clBlue = 0x00FF0000;

// Bounds of a grid. Texts loaded from saved reports and exchange files are
// refused beyond them, so a hostile text cannot make the grid allocate
// gigabytes.
namespace dinger {
inline constexpr int MaxCols = 16384;
inline constexpr int MaxRows = 1048576;
// Positions of the dense cell index (8 bytes each): 64 MB at most.
inline constexpr qint64 MaxIndexCells = 8388608;
// One text value, number format or parameter list.
inline constexpr int MaxCellText = 1048576;
// A whole text given to LoadFromText.
inline constexpr qint64 MaxLoadText = 128LL * 1024 * 1024;
// Column widths and row heights in pixels.
inline constexpr int MaxExtent = 10000;
} // namespace dinger

// Value type codes as the grid reports them.
enum : int { DingerEmpty = 0, DingerCurrency = 6, DingerString = 256 };

// One cell: created on its first write with these defaults.
struct TDingerCellDataRecord {
    enum class Kind : std::uint8_t { Empty, Number, Text };

    Kind kind = Kind::Empty;
    std::uint8_t alignment = 0; // 0 left, 1 right, 2 centre
    bool wordWrap = false;
    Money number;
    QString text;
    QString data; // the cell's parameters: a value list
    QString numberFormat;
    std::int32_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    TDingerColor color = clWindow;
    TDingerColor textColor = clWindowText;

    bool hasValue() const { return kind != Kind::Empty; }
};

// The cells of a grid: the records and a dense index of them, row after row
// (position = column + DataColCount × row). Reading outside the index, or at a
// position without a cell, gives no cell.
class TDingerCellData {
public:
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    std::size_t cellCount() const { return m_records.size(); }

    const TDingerCellDataRecord* find(int col, int row) const
    {
        if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
            return nullptr;
        return m_index[std::size_t(col) + std::size_t(m_cols) * std::size_t(row)];
    }
    // The cell, made with the defaults when missing; the index grows to hold it.
    // Throws UserError beyond the grid's bounds.
    TDingerCellDataRecord& at(int col, int row);

    void Clear();
    // Count empty rows before row; the rows from there move down.
    void InsertRows(int row, int count);

    // Throws UserError when an index of cols × rows is beyond the bounds.
    static void CheckSize(qint64 cols, qint64 rows);

private:
    void grow(int cols, int rows);

    // A deque keeps the records where they are while it grows.
    std::deque<TDingerCellDataRecord> m_records;
    std::vector<TDingerCellDataRecord*> m_index;
    int m_cols = 0;
    int m_rows = 0;
};

// Distinct (column, row) pairs in the order of their first addition.
class TXYList {
public:
    void Add(int col, int row);
    int Count() const { return int(m_items.size()); }
    void Get(int i, int& col, int& row) const;
    void Delete(int i);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<int, int>> m_items;
};
