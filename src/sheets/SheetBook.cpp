/*
 * Stores each sheet row as a vector of entries sorted by column, so lookups are binary searches
 * and a cell is created only when it is written. at() appends when cells arrive left to right and
 * inserts otherwise, counting every entry it creates, empty ones included. The book shares one
 * list of styles: styleIndex dedups styles by equality, and styleOf falls back to the first, plain
 * style.
 */
#include "sheets/SheetBook.h"

#include "sheets/SheetFiles.h"

#include <algorithm>

namespace sheets {

namespace {

bool ByColumn(const Sheet::Entry& e, int column)
{
    return e.column < column;
}

} // namespace

const Cell& Sheet::cell(int row, int column) const
{
    // A missing cell is returned as a reference to this one shared empty cell.
    static const Cell empty;
    if (row < 0 || row >= int(m_rows.size()))
        return empty;
    const auto& r = m_rows[std::size_t(row)];
    const auto it = std::lower_bound(r.begin(), r.end(), column, ByColumn);
    return it != r.end() && it->column == column ? it->cell : empty;
}

Cell* Sheet::find(int row, int column)
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    auto& r = m_rows[std::size_t(row)];
    const auto it = std::lower_bound(r.begin(), r.end(), column, ByColumn);
    return it != r.end() && it->column == column ? &it->cell : nullptr;
}

Cell& Sheet::at(int row, int column)
{
    if (int(m_rows.size()) <= row)
        m_rows.resize(std::size_t(row) + 1);
    auto& r = m_rows[std::size_t(row)];
    // Writing in column order takes this branch and skips the search.
    if (r.empty() || r.back().column < column) { // the usual case: left to right
        ++m_cells;
        return r.emplace_back(Entry{column, Cell{}}).cell;
    }
    // An out-of-order write either finds the existing entry or inserts a new one at its sorted
    // position.
    auto it = std::lower_bound(r.begin(), r.end(), column, ByColumn);
    if (it == r.end() || it->column != column) {
        ++m_cells;
        it = r.insert(it, Entry{column, Cell{}});
    }
    return it->cell;
}

const std::vector<Sheet::Entry>& Sheet::row(int r) const
{
    static const std::vector<Entry> none;
    return r >= 0 && r < int(m_rows.size()) ? m_rows[std::size_t(r)] : none;
}

int Sheet::columnCount(int row) const
{
    const auto& r = this->row(row);
    return r.empty() ? 0 : r.back().column + 1;
}

int Sheet::columnCount() const
{
    int n = 0;
    for (const auto& r : m_rows)
        if (!r.empty())
            n = std::max(n, r.back().column + 1);
    return n;
}

double Sheet::columnWidth(int column) const
{
    const auto it = columnWidths.find(column);
    return it == columnWidths.end() ? 0.0 : it->second;
}

int SheetBook::styleIndex(const CellStyle& style)
{
    // The search is linear, and equality compares every field, so styles that differ only in
    // borders or bold stay separate.
    const auto it = std::find(styles.begin(), styles.end(), style);
    if (it != styles.end())
        return int(it - styles.begin());
    styles.push_back(style);
    return int(styles.size()) - 1;
}

const CellStyle& SheetBook::styleOf(const Cell& c) const
{
    // An index outside the list gives the first style, the plain one the book always starts with.
    return c.style >= 0 && c.style < int(styles.size()) ? styles[std::size_t(c.style)] : styles.front();
}

} // namespace sheets

namespace sheets {

QString ValidSheetName(const QString& name)
{
    QString s;
    for (QChar ch : name)
        s += QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20 ? QChar(u'_') : ch;
    s = s.left(31);
    if (s.trimmed().isEmpty() || s.startsWith(u'\'') || s.endsWith(u'\''))
        s = s.trimmed().isEmpty() ? QStringLiteral("Лист1") : QString(s).replace(u'\'', u'_');
    return s;
}

} // namespace sheets

namespace sheets::files {

int BookRowCount(const SheetBook& book)
{
    int rows = 0;
    for (const Sheet& sheet : book.sheets)
        rows += sheet.rowCount();
    return rows;
}

} // namespace sheets::files
