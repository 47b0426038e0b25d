/*
 * Holds the report grid's cells in a store where a cell may be missing, and keeps the drawn grid's
 * geometry apart in per-column width and per-row height vectors, whose sizes are the grid's column
 * and row counts. Every setter goes through write() and then changed() or geometryChanged(). The
 * repaint callback fires only outside a BeginUpdate/EndUpdate bracket, while the geometry revision
 * grows either way. Getters read through find() and fall back to a shared default record, so
 * reading never makes a cell. SaveToText writes cells and sizes as command text, and LoadFromText
 * replays it through the handlers registered at construction, which write at the position set by
 * the last X and Y commands.
 */
#include "reportgrid/model/DingerData.h"

#include "core/NumberFormat.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "reportgrid/model/DingerTexts.h"

namespace {

// One default-constructed record shared by every getter of a missing cell, so a read of a missing
// cell needs no allocation and all such reads see the same defaults.
const TDingerCellDataRecord& DefaultCell()
{
    static const TDingerCellDataRecord cell;
    return cell;
}

// A number in the local notation: the plain text with the locale's decimal separator.
QString LocalNumberText(Money value, const QLocale& locale)
{
    // Each '.' in the plain text is swapped for the locale's separator, so with a comma locale a
    // plain "12.5" becomes "12,5"; when the separator already is '.', the text is left as is.
    QString text = value.toPlainText();
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString CheckedText(const QString& text)
{
    // Used only by the load commands Vs, Nf and Sd; the setters themselves accept text of any
    // length.
    if (text.size() > dinger::MaxCellText)
        throw UserError(DingerMsg::TextTooLong.arg(text.size()).arg(dinger::MaxCellText));
    return text;
}

void CheckExtent(int value)
{
    // -1 passes the check, as does anything from 0 to MaxExtent; anything below -1 or above
    // MaxExtent throws before any width or height changes.
    if (value < -1 || value > dinger::MaxExtent)
        throw UserError(DingerMsg::BadExtent.arg(value).arg(dinger::MaxExtent));
}

} // namespace

int DingerArgumentToInt(const QString& text)
{
    // The text is trimmed first, so " 7 " gives 7, while an empty text, "7x" or a value out of int
    // range leaves ok false and throws with the text in the message.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw UserError(DingerMsg::BadNumber.arg(text));
    return value;
}

TDingerData::TDingerData()
{
    // A new grid is 5 by 5 with default sizes, which with the one fixed column and row leaves 4
    // data columns and rows; the commands are registered last, so every handler sees a fully built
    // object.
    m_colWidths.assign(5, m_defaultColWidth);
    m_rowHeights.assign(5, m_defaultRowHeight);
    registerCommands();
}

TDingerData::~TDingerData() = default;

void TDingerData::changed()
{
    // Only a flag gates the callback: changes made while updating are not queued, so the single
    // changed() in EndUpdate stands for all of them.
    if (!m_updating && onRepaint)
        onRepaint();
}

void TDingerData::geometryChanged()
{
    // The revision moves on even while updating, so on its next repaint the widget can tell that
    // sizes changed without having been called for each change.
    ++m_geometryRevision;
    changed();
}

TDingerCellDataRecord& TDingerData::write(int col, int row)
{
    // The setters rely on at() to make the cell when it is missing.
    return m_cells.at(col, row);
}

// --- Cells ---------------------------------------------------------------

void TDingerData::SetCellText(int col, int row, const QString& text)
{
    TDingerCellDataRecord& c = write(col, row);
    // The kind says which of text and number holds the value; the other field is reset so it
    // carries no leftover value.
    c.kind = TDingerCellDataRecord::Kind::Text;
    c.text = text;
    c.number = Money();
    changed();
}

void TDingerData::SetCellNumber(int col, int row, Money number)
{
    TDingerCellDataRecord& c = write(col, row);
    c.kind = TDingerCellDataRecord::Kind::Number;
    c.number = number;
    c.text.clear();
    changed();
}

void TDingerData::ClearCellValue(int col, int row)
{
    TDingerCellDataRecord& c = write(col, row);
    c.kind = TDingerCellDataRecord::Kind::Empty;
    c.number = Money();
    c.text.clear();
    changed();
}

void TDingerData::SetCellNumberFormat(int col, int row, const QString& format)
{
    write(col, row).numberFormat = format;
    changed();
}

void TDingerData::SetCellAlignment(int col, int row, int alignment)
{
    // The code is stored in one byte; SaveToText writes it plus one, and the A load command
    // accepts only 1 to 3.
    write(col, row).alignment = std::uint8_t(alignment);
    changed();
}

void TDingerData::SetCellBorders(int col, int row, int left, int right, int top, int bottom)
{
    TDingerCellDataRecord& c = write(col, row);
    // -1 on an edge keeps that edge's current value, so a caller can set a single side, as the
    // underline frame does with (-1,-1,-1,1).
    if (left != -1)
        c.borderLeft = left;
    if (right != -1)
        c.borderRight = right;
    if (top != -1)
        c.borderTop = top;
    if (bottom != -1)
        c.borderBottom = bottom;
    changed();
}

void TDingerData::SetCellWordWrap(int col, int row, bool flag)
{
    write(col, row).wordWrap = flag;
    changed();
}

void TDingerData::SetCellColor(int col, int row, TDingerColor color)
{
    write(col, row).color = color;
    changed();
}

void TDingerData::SetCellTextColor(int col, int row, TDingerColor color)
{
    write(col, row).textColor = color;
    changed();
}

void TDingerData::SetCellData(int col, int row, const QString& data)
{
    write(col, row).data = data;
    changed();
}

void TDingerData::SetCellParam(int col, int row, const QString& value, const QString& name)
{
    // Stores value under name in the cell's data list; note the argument order here is value then
    // name, the reverse of WriteListValue.
    WriteListValue(write(col, row).data, name, value);
    changed();
}

QString TDingerData::GetCellText(int col, int row) const
{
    const TDingerCellDataRecord* c = m_cells.find(col, row);
    if (!c)
        return {};
    // A number comes out in the default locale's notation and ignores the cell's number format,
    // which only DisplayText applies.
    switch (c->kind) {
    case TDingerCellDataRecord::Kind::Number:
        return LocalNumberText(c->number, QLocale());
    case TDingerCellDataRecord::Kind::Text:
        return c->text;
    case TDingerCellDataRecord::Kind::Empty:
        break;
    }
    return {};
}

Money TDingerData::GetCellNumber(int col, int row) const
{
    const TDingerCellDataRecord* c = m_cells.find(col, row);
    if (!c)
        return {};
    switch (c->kind) {
    case TDingerCellDataRecord::Kind::Number:
        return c->number;
    case TDingerCellDataRecord::Kind::Text:
        // A text cell is converted on demand; per the header, a text that is not a number throws
        // UserError, which SumRange relies on to skip such cells.
        return PlainTextToCurrency(c->text);
    case TDingerCellDataRecord::Kind::Empty:
        break;
    }
    return {};
}

int TDingerData::CellValueType(int col, int row) const
{
    const TDingerCellDataRecord* c = m_cells.find(col, row);
    if (!c)
        return DingerEmpty;
    // Maps the cell's kind onto the public type codes; a missing cell and an Empty cell both
    // report DingerEmpty.
    switch (c->kind) {
    case TDingerCellDataRecord::Kind::Number:
        return DingerCurrency;
    case TDingerCellDataRecord::Kind::Text:
        return DingerString;
    case TDingerCellDataRecord::Kind::Empty:
        break;
    }
    return DingerEmpty;
}

// Expands into a whole getter body: it looks the cell up, binds c to it or to the default record,
// and returns expr, so a getter using it must have col and row parameters and must not declare its
// own found or c.
#define DINGER_GET(expr)                                                                                                         \
    const TDingerCellDataRecord* found = m_cells.find(col, row);                                                                 \
    const TDingerCellDataRecord& c = found ? *found : DefaultCell();                                                             \
    return expr;

QString TDingerData::GetCellNumberFormat(int col, int row) const
{
    DINGER_GET(c.numberFormat)
}
int TDingerData::GetCellAlignment(int col, int row) const
{
    DINGER_GET(int(c.alignment))
}
bool TDingerData::GetCellWordWrap(int col, int row) const {
    DINGER_GET(c.wordWrap)} TDingerColor TDingerData::GetCellColor(int col, int row) const {
    DINGER_GET(c.color)} TDingerColor TDingerData::GetCellTextColor(int col, int row) const {
    DINGER_GET(c.textColor)} QString TDingerData::GetCellData(int col, int row) const {
    DINGER_GET(c.data)} QString TDingerData::GetCellParam(int col, int row, const QString& name) const
{
    DINGER_GET(ReadListValue(c.data, name))
}

#undef DINGER_GET

void TDingerData::GetCellBorders(int col, int row, int& left, int& right, int& top, int& bottom) const
{
    const TDingerCellDataRecord* found = m_cells.find(col, row);
    // Same fallback as the macro: all four edges come from the default record when the cell is
    // missing.
    const TDingerCellDataRecord& c = found ? *found : DefaultCell();
    left = c.borderLeft;
    right = c.borderRight;
    top = c.borderTop;
    bottom = c.borderBottom;
}

QString TDingerData::DisplayText(const TDingerCellDataRecord& c, const QLocale& locale)
{
    switch (c.kind) {
    case TDingerCellDataRecord::Kind::Number:
        // A format of blanks only counts as none; with a format the value goes through double for
        // FormatFloat, without one the exact plain text is shown in the locale's notation.
        if (!c.numberFormat.trimmed().isEmpty())
            return FormatFloat(c.numberFormat, c.number.toDouble(), locale);
        return LocalNumberText(c.number, locale);
    case TDingerCellDataRecord::Kind::Text:
        return c.text;
    case TDingerCellDataRecord::Kind::Empty:
        break;
    }
    return {};
}

QString TDingerData::DisplayText(int col, int row) const
{
    const TDingerCellDataRecord* c = m_cells.find(col, row);
    // A missing cell shows as an empty text, the same as an Empty cell.
    return c ? DisplayText(*c) : QString();
}

// --- Store and grid ------------------------------------------------------

void TDingerData::BeginUpdate()
{
    // A single flag, not a depth count: a nested BeginUpdate/EndUpdate pair also ends the outer
    // bracket, which is why SetAreasBorders, SetAreasColor and LoadFromText save or test the flag
    // instead.
    m_updating = true;
}

void TDingerData::EndUpdate()
{
    m_updating = false;
    // Always asks for one repaint on leaving, even when nothing changed.
    changed();
}

void TDingerData::ClearCells()
{
    m_cells.Clear();
    // Only the cells go; widths, heights and fixed counts stay, so this calls changed() rather
    // than geometryChanged().
    changed();
}

void TDingerData::InsertRows(int row, int count)
{
    m_cells.InsertRows(row, count);
    changed();
}

void TDingerData::SetGridSize(int fixedCols, int fixedRows, int dataCols, int dataRows)
{
    // Sums in 64 bits so two large ints cannot wrap round to a small count that would pass the
    // limits; fixed 1 with data INT_MAX gives INT_MAX+1 and throws.
    const qint64 cols = qint64(fixedCols) + dataCols;
    const qint64 rows = qint64(fixedRows) + dataRows;
    if (fixedCols < 0 || fixedRows < 0 || dataCols < 0 || dataRows < 0 || cols > dinger::MaxCols || rows > dinger::MaxRows)
        throw UserError(
            DingerMsg::TooLarge.arg(cols).arg(rows).arg(dinger::MaxCols).arg(dinger::MaxRows).arg(dinger::MaxIndexCells));
    // Growing keeps the existing widths and heights and gives new entries the defaults, while
    // shrinking drops entries from the end; cells beyond the new size stay in the store.
    m_colWidths.resize(std::size_t(cols), m_defaultColWidth);
    m_rowHeights.resize(std::size_t(rows), m_defaultRowHeight);
    m_fixedCols = fixedCols;
    m_fixedRows = fixedRows;
    geometryChanged();
}

void TDingerData::SetGridColCount(int count)
{
    // Fixed columns shrink only when count is below them: with 1 fixed column and count 5 this
    // becomes SetGridSize(1, fixed rows, 4, current data rows), count 0 gives 0 fixed and 0 data,
    // and a negative count makes fixedCols negative and throws.
    SetGridSize(std::min(m_fixedCols, count), m_fixedRows, count - std::min(m_fixedCols, count), GridRowCount() - m_fixedRows);
}

void TDingerData::SetGridRowCount(int count)
{
    SetGridSize(m_fixedCols, std::min(m_fixedRows, count), GridColCount() - m_fixedCols, count - std::min(m_fixedRows, count));
}

void TDingerData::SetFixedCols(int count)
{
    // Clamped to the current grid so it never exceeds the column count; neither vector changes
    // size.
    m_fixedCols = std::clamp(count, 0, GridColCount());
    geometryChanged();
}

void TDingerData::SetFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, GridRowCount());
    geometryChanged();
}

int TDingerData::ColWidth(int col) const
{
    // Columns out of range, negative ones included, read the default width, the same value
    // SetGridSize gives a new column.
    return col >= 0 && col < GridColCount() ? m_colWidths[std::size_t(col)] : m_defaultColWidth;
}

int TDingerData::RowHeight(int row) const
{
    return row >= 0 && row < GridRowCount() ? m_rowHeights[std::size_t(row)] : m_defaultRowHeight;
}

void TDingerData::SetColWidth(int col, int width)
{
    // The value is checked before the index, so a bad width throws even for a column outside the
    // grid, while a good width for such a column is dropped without error.
    CheckExtent(width);
    if (col < 0 || col >= GridColCount())
        return;
    m_colWidths[std::size_t(col)] = width;
    geometryChanged();
}

void TDingerData::SetRowHeight(int row, int height)
{
    CheckExtent(height);
    if (row < 0 || row >= GridRowCount())
        return;
    m_rowHeights[std::size_t(row)] = height;
    geometryChanged();
}

void TDingerData::SetDefaultColWidth(int width)
{
    CheckExtent(width);
    m_defaultColWidth = width;
    // A new default overwrites every existing width, custom ones included, besides serving columns
    // added later.
    std::fill(m_colWidths.begin(), m_colWidths.end(), width);
    geometryChanged();
}

void TDingerData::SetDefaultRowHeight(int height)
{
    CheckExtent(height);
    m_defaultRowHeight = height;
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), height);
    geometryChanged();
}

void TDingerData::SetHorzLines(bool on)
{
    m_horzLines = on;
    // Grid lines count as geometry here, so toggling them bumps the revision too.
    geometryChanged();
}

void TDingerData::SetVertLines(bool on)
{
    m_vertLines = on;
    geometryChanged();
}

// --- Areas ---------------------------------------------------------------

void TDingerData::AddArea(int col1, int row1, int col2, int row2)
{
    // Areas are stored as given, without checks or normalising; the loops below run from col1 to
    // col2 and row1 to row2 inclusive, so an area with col2 < col1 or row2 < row1 touches nothing.
    m_areas.push_back({col1, row1, col2, row2});
}

void TDingerData::SetAreasBorders(int left, int right, int top, int bottom)
{
    // The caller's updating state is saved and restored so only one repaint comes at the end and
    // an outer batch keeps its bracket; when the caller was already updating, the final changed()
    // does nothing.
    const bool wasUpdating = m_updating;
    m_updating = true;
    for (const Area& a : m_areas)
        for (int r = a.row1; r <= a.row2; ++r)
            for (int c = a.col1; c <= a.col2; ++c)
                SetCellBorders(c, r, left, right, top, bottom);
    m_updating = wasUpdating;
    changed();
}

void TDingerData::SetAreasColor(TDingerColor color)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    for (const Area& a : m_areas)
        for (int r = a.row1; r <= a.row2; ++r)
            for (int c = a.col1; c <= a.col2; ++c)
                SetCellColor(c, r, color);
    m_updating = wasUpdating;
    changed();
}

// --- Text format ---------------------------------------------------------

QString TDingerData::SaveToText(int col1, int row1, int col2, int row2) const
{
    QString out;
    const auto num = [](qint64 v) { return QString::number(v); };
    // RS gives the fixed and data counts of the whole grid, not of the saved range, and on load RS
    // resizes and then clears all cells, so it has to come first; a 5 by 5 grid with one fixed
    // column and row starts "RS(1,1,4,4) ".
    out += QLatin1String("RS(") + num(m_fixedCols) + u',' + num(m_fixedRows) + u',' + num(GridColCount() - m_fixedCols) + u','
        + num(GridRowCount() - m_fixedRows) + QLatin1String(") ");
    // Cells are written column by column, and a column gets its X only when it holds at least one
    // cell; X and Y are relative to col1 and row1 so LoadFromText can place them at any offset.
    for (int col = col1; col <= col2; ++col) {
        bool columnStarted = false;
        for (int row = row1; row <= row2; ++row) {
            const TDingerCellDataRecord* c = m_cells.find(col, row);
            if (!c)
                continue;
            if (!columnStarted) {
                out += QLatin1String("X(") + num(col - col1) + QLatin1String(") ");
                columnStarted = true;
            }
            out += QLatin1String("Y(") + num(row - row1) + QLatin1String(") ");
            // An Empty cell writes no value command, but its formatting commands still follow.
            if (c->kind == TDingerCellDataRecord::Kind::Number)
                out += QLatin1String("Vn(") + CurrencyToPlainText(c->number) + QLatin1String(") ");
            else if (c->kind == TDingerCellDataRecord::Kind::Text)
                out += QLatin1String("Vs(") + TCommandList::escape(c->text) + QLatin1String(") ");
            // Borders and alignment are always written, while format, data, wrap and colours
            // appear only when they differ from blank, false, clWindow or clWindowText; alignment
            // is written one up, so 0 becomes A(1).
            out += QLatin1String("B(") + num(c->borderLeft) + u',' + num(c->borderRight) + u',' + num(c->borderTop) + u','
                + num(c->borderBottom) + QLatin1String(") ");
            out += QLatin1String("A(") + num(c->alignment + 1) + QLatin1String(") ");
            if (!c->numberFormat.trimmed().isEmpty())
                out += QLatin1String("Nf(") + TCommandList::escape(c->numberFormat) + QLatin1String(") ");
            if (!c->data.trimmed().isEmpty())
                out += QLatin1String("Sd(") + TCommandList::escape(c->data) + QLatin1String(") ");
            if (c->wordWrap)
                out += QLatin1String("WW() ");
            if (c->color != clWindow)
                out += QLatin1String("CC(") + num(std::int32_t(c->color)) + QLatin1String(") ");
            if (c->textColor != clWindowText)
                out += QLatin1String("TC(") + num(std::int32_t(c->textColor)) + QLatin1String(") ");
        }
    }
    // Unlike X and Y, CW and RH carry absolute indices and go through ColWidth and RowHeight, so
    // indices outside the grid save the default size.
    for (int col = col1; col <= col2; ++col)
        out += QLatin1String("CW(") + num(col) + u',' + num(ColWidth(col)) + QLatin1String(") ");
    for (int row = row1; row <= row2; ++row)
        out += QLatin1String("RH(") + num(row) + u',' + num(RowHeight(row)) + QLatin1String(") ");
    // A subclass's extra commands go last, after the sizes.
    if (m_saveHook)
        out += m_saveHook();
    return out;
}

void TDingerData::LoadFromText(int colOffset, int rowOffset, const QString& text)
{
    // The length is checked before any state changes, so an oversize text loads nothing.
    if (text.size() > dinger::MaxLoadText)
        throw UserError(DingerMsg::LoadTooLong.arg(text.size()).arg(dinger::MaxLoadText));
    // X and Y are shifted by the offsets; until the first X or Y the write position sits at the
    // offsets themselves.
    m_loadColOffset = colOffset;
    m_loadRowOffset = rowOffset;
    m_loadCol = colOffset;
    m_loadRow = rowOffset;
    // When a caller already brackets updates, the text runs inside that bracket and the caller's
    // EndUpdate repaints; otherwise the bracket opened here is closed on success and on failure
    // alike, so m_updating never stays set after an error and whatever loaded before it is
    // painted.
    const bool ownUpdate = !m_updating;
    if (!ownUpdate) {
        m_commands.runLine(text);
        return;
    }
    BeginUpdate();
    try {
        m_commands.runLine(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TDingerData::loadInt(const QString& arguments, int n) const
{
    // n picks the argument; a malformed one throws through DingerArgumentToInt, which ends the
    // load.
    return DingerArgumentToInt(TCommandList::argument(arguments, n));
}

void TDingerData::registerCommands()
{
    // Adds in 64 bits so value plus offset cannot wrap: offset 10 and X(5) give column 15, valid
    // while below MaxCols, and a negative result throws; the message puts the position in the
    // column or row slot and 0 in the other.
    const auto position = [](qint64 value, int offset, int limit, bool column) {
        const qint64 p = value + offset;
        if (p < 0 || p >= limit)
            throw UserError(DingerMsg::BadPosition.arg(column ? p : 0).arg(column ? 0 : p));
        return int(p);
    };
    m_commands.add(QStringLiteral("X"), [this, position](const QString& a) {
        m_loadCol = position(loadInt(a, 1), m_loadColOffset, dinger::MaxCols, true);
    });
    m_commands.add(QStringLiteral("Y"), [this, position](const QString& a) {
        m_loadRow = position(loadInt(a, 1), m_loadRowOffset, dinger::MaxRows, false);
    });
    m_commands.add(QStringLiteral("Vn"), [this](const QString& a) {
        SetCellNumber(m_loadCol, m_loadRow, PlainTextToCurrency(TCommandList::argument(a, 1)));
    });
    m_commands.add(QStringLiteral("Vs"),
                   [this](const QString& a) { SetCellText(m_loadCol, m_loadRow, CheckedText(TCommandList::argument(a, 1))); });
    m_commands.add(QStringLiteral("B"), [this](const QString& a) {
        const int left = loadInt(a, 1), right = loadInt(a, 2), top = loadInt(a, 3), bottom = loadInt(a, 4);
        SetCellBorders(m_loadCol, m_loadRow, left, right, top, bottom);
    });
    m_commands.add(QStringLiteral("A"), [this](const QString& a) {
        // Codes outside 1 to 3 are skipped without error, so the cell keeps its current alignment.
        const int code = loadInt(a, 1);
        if (code >= 1 && code <= 3)
            SetCellAlignment(m_loadCol, m_loadRow, code - 1);
    });
    m_commands.add(QStringLiteral("Nf"), [this](const QString& a) {
        SetCellNumberFormat(m_loadCol, m_loadRow, CheckedText(TCommandList::argument(a, 1)));
    });
    m_commands.add(QStringLiteral("Sd"),
                   [this](const QString& a) { SetCellData(m_loadCol, m_loadRow, CheckedText(TCommandList::argument(a, 1))); });
    m_commands.add(QStringLiteral("CW"), [this](const QString& a) {
        const int col = loadInt(a, 1);
        const int width = loadInt(a, 2);
        // Indices outside the current grid are ignored, but the width is read first, so a
        // malformed number throws anyway; the index is used as written, without the load offset.
        if (col >= 0 && col < GridColCount())
            SetColWidth(col, width);
    });
    m_commands.add(QStringLiteral("RH"), [this](const QString& a) {
        const int row = loadInt(a, 1);
        const int height = loadInt(a, 2);
        if (row >= 0 && row < GridRowCount())
            SetRowHeight(row, height);
    });
    // WW takes no argument and only turns wrapping on; SaveToText omits it for cells that do not
    // wrap.
    m_commands.add(QStringLiteral("WW"), [this](const QString&) { SetCellWordWrap(m_loadCol, m_loadRow, true); });
    m_commands.add(QStringLiteral("RS"), [this](const QString& a) {
        const int fixedCols = loadInt(a, 1), fixedRows = loadInt(a, 2), dataCols = loadInt(a, 3), dataRows = loadInt(a, 4);
        // Resizes first and then clears every cell, so cells loaded before RS in the same text are
        // lost.
        SetGridSize(fixedCols, fixedRows, dataCols, dataRows);
        ClearCells();
    });
    m_commands.add(QStringLiteral("CC"),
                   [this](const QString& a) { SetCellColor(m_loadCol, m_loadRow, TDingerColor(std::int32_t(loadInt(a, 1)))); });
    m_commands.add(QStringLiteral("TC"), [this](const QString& a) {
        SetCellTextColor(m_loadCol, m_loadRow, TDingerColor(std::int32_t(loadInt(a, 1))));
    });
}
