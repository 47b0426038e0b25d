/*
 * Builds the two printed forms of the rests page as band reports. LoadData reads the rows into a
 * list together with the display formats. Build lays out a title band and a ruled table whose
 * cells are lambdas that read the current row. The report engine walks those rows through the
 * rowCount and selectRow hooks set in each constructor, so the columns always show what LoadData
 * last read. AddTable splits the page width between fixed and flexible columns, and row() and
 * line() return an empty record when the selected index is outside the list.
 */
#include "Reports/KartsForms.h"

#include "core/DateFormat.h"
#include "core/NumberFormat.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"

using band::Kind;

namespace {

const auto Left = Qt::AlignLeft | Qt::AlignVCenter;
const auto Right = Qt::AlignRight | Qt::AlignVCenter;
const auto Centre = Qt::AlignCenter;
// The lines of a table: vertical lines on both sides and an underline.
constexpr int Ruled = band::Left | band::Right | band::Bottom;

// One table column: the header caption, a width in mm (0 takes a share of what the fixed columns
// leave), the callback that gives the detail cell's text for the current row, and that cell's
// alignment.
struct TableColumn {
    QString caption;
    qreal width; // mm; 0 takes the rest of the width
    std::function<QString()> value;
    Qt::Alignment alignment;
};

// The column header and the detail band of a ruled table across the page.
void AddTable(band::Report& r, const std::vector<TableColumn>& columns)
{
    // Only fixed widths add up here; zero-width columns contribute nothing.
    qreal fixed = 0;
    for (const TableColumn& c : columns)
        fixed += c.width;
    // The leftover width has a floor of 20 mm. For example, a 190 mm column width minus 14+24+26
    // mm of fixed columns leaves 126 mm for the name column.
    const qreal rest = std::max<qreal>(20, r.columnWidth() - fixed);
    band::Band& header = r.addBand(Kind::ColumnHeader, 7);
    band::Band& detail = r.addBand(Kind::Detail, 5);
    // x advances by each column's width, so every header cell sits directly above its detail cell.
    qreal x = 0;
    for (const TableColumn& c : columns) {
        const qreal w = c.width > 0 ? c.width : rest;
        header.text(QRectF(x, 0, w, 7), c.caption).boxed().align(Centre).strong();
        band::Field& f = detail.field(QRectF(x, 0, w, 5), c.value).boxed(Ruled).align(c.alignment);
        // Only left-aligned columns are marked stretching; right-aligned and centred cells are
        // not.
        if (c.alignment & Qt::AlignLeft)
            f.stretching();
        x += w;
    }
}

// Formats a Money amount with a display format string by way of its double value.
QString Number(const QString& format, Money value)
{
    return FormatFloat(format, value.toDouble());
}

} // namespace

// --- Rests ---------------------------------------------------------------

TqrepKarts::TqrepKarts(TdtmdlDataStoreProto& dm) : TqrepReport(dm)
{
    // These hooks tie the engine's walk over rows to m_row, which row() reads when the column
    // lambdas are evaluated.
    m_report.rowCount = [this] { return int(m_rows.size()); };
    m_report.selectRow = [this](int row) { m_row = row; };
}

void TqrepKarts::LoadData()
{
    // The formats come from a snapshot of the store options taken at load time; a later change
    // shows only after LoadData runs again.
    const StoreOptions options = StoreOptions::Snapshot(m_dm);
    m_fmtKol = options.DisplayFormat(RoundingRow::Quantity);
    m_fmtProd = options.DisplayFormat(RoundingRow::SalePrice);
    m_storeCaption = m_dm.StoreCaption;
    m_rows = trade::ReadPrintedRests(m_dm);
}

const trade::RestRow& TqrepKarts::row() const
{
    // An index outside the list yields a static default row, so evaluating a field with no rows
    // never indexes past m_rows.
    static const trade::RestRow empty;
    return m_row >= 0 && m_row < m_rows.size() ? m_rows[m_row] : empty;
}

void TqrepKarts::Build()
{
    band::Band& title = m_report.addBand(Kind::Title, 16);
    title.text(QRectF(0, 0, 0, 8), QStringLiteral("Остатки склада")).align(Centre).size(13).strong();
    title.field(QRectF(0, 8, 0, 6), [this] { return m_storeCaption; }).align(Centre).size(10);
    // The name column takes the leftover width; unit, quantity and price are fixed at 14, 24 and
    // 26 mm.
    AddTable(m_report,
             {{QStringLiteral("Наименование товара"), 0, [this] { return row().name; }, Left},
              {QStringLiteral("Е.и."), 14, [this] { return row().unit; }, Centre},
              {QStringLiteral("Кол-во"), 24, [this] { return Number(m_fmtKol, row().quantity); }, Right},
              {QStringLiteral("Прод. цена"), 26, [this] { return Number(m_fmtProd, row().price); }, Right}});
    AddPageNumbers();
}

// --- Card history --------------------------------------------------------

TqrepKartHistory::TqrepKartHistory(TdtmdlDataStoreProto& dm) : TqrepReport(dm)
{
    m_report.rowCount = [this] { return int(m_lines.size()); };
    m_report.selectRow = [this](int row) { m_row = row; };
}

void TqrepKartHistory::LoadData(int goodsKey, const QString& name, const QString& rest)
{
    m_fmtKol = StoreOptions::Snapshot(m_dm).DisplayFormat(RoundingRow::Quantity);
    m_name = name;
    m_rest = rest;
    // The goods key selects the card; name and rest are printed exactly as passed, not recomputed
    // here.
    m_lines = trade::StockCardHistory(m_dm, goodsKey);
}

const trade::CardLine& TqrepKartHistory::line() const
{
    static const trade::CardLine empty;
    return m_row >= 0 && m_row < m_lines.size() ? m_lines[m_row] : empty;
}

void TqrepKartHistory::Build()
{
    band::Band& title = m_report.addBand(Kind::Title, 22);
    title.text(QRectF(0, 0, 0, 8), QStringLiteral("История товара")).align(Centre).size(13).strong();
    title.text(QRectF(0, 9, 28, 6), QStringLiteral("Наименование")).align(Left);
    title.field(QRectF(28, 9, 0, 6), [this] { return m_name; }).align(Left).strong();
    title.text(QRectF(0, 15, 28, 6), QStringLiteral("Остаток=")).align(Left);
    title.field(QRectF(28, 15, 60, 6), [this] { return m_rest; }).align(Left).strong();
    // amount returns an empty string when its flag is false, so each line fills only the column
    // that matches its operation kind.
    const auto amount = [this](Money value, bool shown) { return shown ? Number(m_fmtKol, value) : QString(); };
    AddTable(m_report,
             {{QStringLiteral("Дата"), 22, [this] { return DateText(line().date); }, Left},
              {QStringLiteral("№ накл."), 22, [this] { return line().number; }, Left},
              {QStringLiteral("Партнер"), 0, [this] { return trade::CardPartnerText(line().kind, line().partnerName); }, Left},
              {QStringLiteral("Приход"), 24,
               [this, amount] {
                   // Income and produced lines count as arrivals; issue and written-off lines go
                   // under Расход. Any other kind shows its quantity in neither column, though
                   // Остаток always appears.
                   const int k = line().kind;
                   return amount(line().quantity, k == trade::OperIncome || k == trade::OperProduced);
               },
               Right},
              {QStringLiteral("Расход"), 24,
               [this, amount] {
                   const int k = line().kind;
                   return amount(line().quantity, k == trade::OperIssue || k == trade::OperWrittenOff);
               },
               Right},
              {QStringLiteral("Остаток"), 24, [this, amount] { return amount(line().stock, true); }, Right}});
    AddPageNumbers();
}
