/*
 * Fills a spreadsheet with one costing card, laid out row by row at fixed positions: a title on
 * row 0, the article's heading on rows 2–6, the recipe table from row 9, and the three costs one
 * empty row under the table. ExportCostingSheet hands this filler to the common document export,
 * which picks the program and opens the result. Excel and the other program differ only in the
 * sheet's name and the column widths.
 */
#include "Vocs/CostingSheet.h"

#include "sheets/Spreadsheet.h"
#include "widgets/SheetExport.h"

using sheets::CellStyle;

void FillCostingSheet(sheets::Spreadsheet& book, const CostingSheetData& data)
{
    // The sheet is renamed and columns 2 and 4 widened only for Excel.
    const bool excel = book.program() == sheets::SpreadsheetProgram::Excel;
    if (excel)
        book.SetSheetName(QStringLiteral("Калькуляция"));
    // The style indexes are made once and shared by every cell that uses them.
    const int underlined = book.AddStyle(CellStyle{QString(), CellStyle::Align::General, false, CellStyle::Bottom});
    const int underlinedNumber
        = book.AddStyle(CellStyle{QStringLiteral("0.####"), CellStyle::Align::General, false, CellStyle::Bottom});
    book.SetText(0, 0, QStringLiteral("Калькуляция на изготовление изделия"));
    const struct {
        int row;
        const char* caption;
        QString value;
    } heading[] = {{2, "Наименование изделия:", data.article},
                   {3, "Код изделия:", data.code},
                   {4, "Группа:", data.group},
                   {6, "Количество изделий в партии:", data.batchSize}};
    // Each heading fills columns 0–1 and gives column 2 the same bottom border, so the underline
    // runs under three columns.
    for (const auto& h : heading) {
        book.SetText(h.row, 0, QString::fromUtf8(h.caption), underlined);
        book.SetText(h.row, 1, h.value, underlined);
        book.SetStyle(h.row, 2, underlined);
    }
    book.SetText(8, 0, QStringLiteral("Состав комплектующих (сырья) для партии"));

    // The table's heading in a medium frame, thin lines between its columns.
    const QStringList titles{QStringLiteral("Наименование"), QStringLiteral("Кол-во"), QStringLiteral("Цена расчета"),
                             QStringLiteral("Сумма"), QStringLiteral("Последняя цена")};
    for (int c = 0; c < titles.size(); ++c) {
        CellStyle style;
        style.borders = CellStyle::All;
        // Only the outer edges get the medium line: for column 0 it is Top|Bottom|Left, for column
        // 4 Top|Bottom|Right, and columns 1–3 get just Top|Bottom.
        style.medium = CellStyle::Top | CellStyle::Bottom | (c == 0 ? CellStyle::Left : 0)
            | (c == titles.size() - 1 ? CellStyle::Right : 0);
        book.SetText(9, c, titles[c], book.AddStyle(style));
    }
    // Lines start under the heading row 9; with 3 lines they fill rows 10–12 and row ends at 13.
    int row = 10;
    const int textCell = book.AddStyle(CellStyle{QString(), CellStyle::Align::General, false, CellStyle::All});
    const int numberCell = book.AddStyle(CellStyle{QStringLiteral("0.####"), CellStyle::Align::General, false, CellStyle::All});
    for (const CostingSheetData::Line& line : data.lines) {
        book.SetText(row, 0, line.material, textCell);
        book.SetNumber(row, 1, line.quantity.toDouble(), numberCell);
        book.SetNumber(row, 2, line.calcPrice.toDouble(), numberCell);
        book.SetNumber(row, 3, line.sum.toDouble(), numberCell);
        book.SetNumber(row, 4, line.lastPrice.toDouble(), numberCell);
        ++row;
    }
    // One empty row is skipped, so with 3 lines the costs land on rows 14, 15 and 16, their values
    // in column 3 under "Сумма".
    ++row;
    const struct {
        const char* caption;
        Money value;
    } costs[] = {{"Расчетная себестоимость партии изделий:", data.batchCost},
                 {"Расчетная себестоимость единицы изделия:", data.unitCost},
                 {"Продажная цена единицы изделия:", data.salePrice}};
    for (const auto& cost : costs) {
        book.SetText(row, 0, QString::fromUtf8(cost.caption), underlined);
        book.SetStyle(row, 1, underlined);
        book.SetStyle(row, 2, underlined);
        book.SetNumber(row, 3, cost.value.toDouble(), underlinedNumber);
        ++row;
    }
    if (excel) {
        book.SetColumnWidth(0, 35);
        book.SetColumnWidth(2, 15);
        book.SetColumnWidth(4, 15);
    } else {
        // 70 mm in characters of the standard font.
        book.SetColumnWidth(0, 37);
    }
}

bool ExportCostingSheet(QWidget* owner, const CostingSheetData& data)
{
    // The reference to data stays valid because the filler is called before this function returns.
    return ExportDocumentSheet(owner, QStringLiteral("Калькуляция"),
                               [&data](sheets::Spreadsheet& book) { FillCostingSheet(book, data); });
}
