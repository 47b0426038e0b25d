/*
 * Shared helpers for building report grids. ReportLayout wraps one grid for the length of a build:
 * Start clears the grid inside a batch update, the New* and cell methods add tagged columns, rows
 * and formatted cells, and Finish sizes the grid to what was added. The destructor ends the update
 * only if Start began it. Free functions find columns and rows by tag and read numbers back, while
 * DayText and MonthName format dates for titles and headings.
 */
#include "reports/ReportLayout.h"

#include "core/UserError.h"
#include "core/ValueList.h"

namespace reports {

QString DayText(const QDate& day)
{
    // By hand: reports write a date in every row, and the locale's formatter
    // costs more than the rest of the row.
    if (!day.isValid())
        return QString();
    // E.g. day 5 and month 3 give "05.03."; the year is padded to four digits.
    const auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return two(day.day()) + QLatin1Char('.') + two(day.month()) + QLatin1Char('.')
        + QString::number(day.year()).rightJustified(4, QLatin1Char('0'));
}

QString MonthName(int month)
{
    static const char* const names[]
        = {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};
    // Months outside 1 to 12 give an empty string rather than reading past the table.
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(names[month - 1]);
}

ReportLayout::~ReportLayout()
{
    // A caller already in an update keeps ownership of it; only an update begun in Start is ended
    // here.
    if (m_ownUpdate)
        m_grid.EndUpdate();
}

void ReportLayout::Start()
{
    if (!m_grid.IsUpdating()) {
        m_grid.BeginUpdate();
        m_ownUpdate = true;
    }
    // Start wipes all cells, counters and the grid size, so each build begins from an empty grid.
    m_grid.ClearCells();
    m_grid.ResetCounters();
    m_grid.SetGridSize(0, 0, 0, 0);
    m_grid.SetHorzLines(false);
    m_grid.SetVertLines(false);
}

void ReportLayout::Finish()
{
    // Counters are synced before sizing so that DataColCount and DataRowCount include every column
    // and row added.
    m_grid.SyncCounters();
    m_grid.SetGridSize(0, 0, m_grid.DataColCount(), m_grid.DataRowCount());
}

int ReportLayout::NewTaggedCol(const QString& tag)
{
    const int col = m_grid.NewCol();
    m_grid.T_Set_TechnoParam_byCol(col, {tag}, {TagYes});
    return col;
}

int ReportLayout::NewTaggedRow(const QString& tag)
{
    return NewRow({tag}, {TagYes});
}

int ReportLayout::NewRow(const QStringList& tags, const QStringList& values)
{
    const int row = m_grid.NewRow();
    // A new row's header cell holds nothing yet: its list is written whole
    // (a report lays out tens of thousands of rows).
    if (m_grid.GetCellData(0, row).isEmpty() && tags.size() == values.size()) {
        QString data;
        for (int i = 0; i < tags.size(); ++i)
            AppendListValue(data, tags[i], values[i]);
        m_grid.SetCellData(0, row, data);
    } else {
        m_grid.T_Set_TechnoParam_byRow(row, tags, values);
    }
    return row;
}

void ReportLayout::Text(int col, int row, const QString& text, int align)
{
    m_grid.PutCellText(col, row, text, align);
}

void ReportLayout::Number(int col, int row, Money value, const QString& format)
{
    m_grid.PutCellNumber(col, row, 1, format, value);
}

void ReportLayout::Box(int col1, int col2, int row)
{
    for (int col = col1; col <= col2; ++col)
        m_grid.SetCellBorders(col, row, 1, 1, 1, 1);
}

void ReportLayout::Edges(int col1, int col2, int row, int left, int right, int top, int bottom)
{
    for (int col = col1; col <= col2; ++col)
        m_grid.SetCellBorders(col, row, left, right, top, bottom);
}

void ReportLayout::OpensDocuments(int col, int row)
{
    // Built once and reused: an empty cell receives the whole list, while a cell that already has
    // data gets the parameter set into it.
    static const QString opens = [] {
        QString data;
        WriteListValue(data, OpensDocument, QStringLiteral("1"));
        return data;
    }();
    if (m_grid.GetCellData(col, row).isEmpty())
        m_grid.SetCellData(col, row, opens);
    else
        m_grid.SetCellParam(col, row, QStringLiteral("1"), OpensDocument);
}

int TaggedCol(const TDingerDataIntermediate& grid, const QString& tag)
{
    int col = 0;
    return grid.FindColFirst_byTechnoParamsAndValues(col, {tag}, {TagYes}) ? col : -1;
}

int TaggedRow(const TDingerDataIntermediate& grid, const QString& tag)
{
    int row = 0;
    return grid.FindRowFirst_byTechnoParamsAndValues(row, {tag}, {TagYes}) ? row : -1;
}

Money NumberIn(const TDingerDataIntermediate& grid, int col, int row)
{
    if (col < 0 || row < 0)
        return {};
    // A cell holding no number raises UserError, which is read as zero, as are the negative
    // indexes left by failed tag lookups.
    try {
        return grid.GetCellNumber(col, row);
    } catch (const UserError&) {
        return {};
    }
}

} // namespace reports
