/*
 * Lays out the outgoing waybill in a spreadsheet book. FillIssueSheet writes the title, the buyer,
 * a table of lines with their sums and a totals row, then the signature lines, and picks captions,
 * row offsets, styles and column widths by whether the book belongs to Calc. ExportIssueSheet
 * passes the filling to ExportDocumentSheet as a callback.
 */
#include "Doc/Issue/IssueSheet.h"

#include "widgets/SheetExport.h"

#include "core/DateFormat.h"
#include "sheets/Spreadsheet.h"

namespace {

using sheets::CellStyle;

} // namespace

void FillIssueSheet(sheets::Spreadsheet& book, const IssueSheetData& data)
{
    const bool calc = book.program() == sheets::SpreadsheetProgram::Calc;
    if (!calc)
        book.SetSheetName(QStringLiteral("Расходная накладная"));
    // In Calc everything from "Кому:" down moves one row lower while the title stays on row 0:
    // Calc puts "Кому:" on row 2, the titles on row 5 and the first line on row 6; otherwise they
    // land on rows 1, 4 and 5.
    const int shift = calc ? 1 : 0;

    book.SetText(0, 1, QStringLiteral("Расходная накладная № %1 от %2").arg(data.number, DateText(data.date)));
    CellStyle underlined;
    underlined.borders = CellStyle::Bottom;
    book.SetText(1 + shift, 0, QStringLiteral("Кому:"));
    // Calc gets style index 0 here instead of the underlined style.
    book.SetText(1 + shift, 1, data.buyer, calc ? 0 : book.AddStyle(underlined));

    QStringList titles{QStringLiteral("№"), QStringLiteral("Наименование"),
                       calc ? QStringLiteral("Е.и.") : QStringLiteral("Ед. изм.")};
    // The code column sits between the unit and the quantity, so every later column moves right by
    // one when codes are shown.
    if (data.withCodes)
        titles << QStringLiteral("Код товара");
    titles << QStringLiteral("Кол-во") << (calc ? QStringLiteral("Прод.цена") : QStringLiteral("Прод. цена"))
           << QStringLiteral("Сумма");
    const CellStyle boxed = CellStyle::Boxed();
    CellStyle title = boxed;
    title.bold = true;
    title.align = CellStyle::Align::Center;
    const int titleStyle = book.AddStyle(title);
    const int textStyle = book.AddStyle(boxed);
    const int numberStyle = book.AddStyle(CellStyle::Boxed(QStringLiteral("0.####")));
    const int moneyStyle = book.AddStyle(CellStyle::Boxed(QStringLiteral("#0.00")));
    const int codeStyle = book.AddStyle(CellStyle::Boxed(QStringLiteral("@")));

    const int titleRow = 4 + shift;
    for (int c = 0; c < titles.size(); ++c)
        book.SetText(titleRow, c, titles[c], titleStyle);
    // The sum is the last title: column 5 without codes (6 titles), column 6 with them (7 titles).
    const int sumColumn = int(titles.size()) - 1;

    int row = titleRow + 1;
    Money total;
    // The row advances together with i, so after the loop it is the first row under the table;
    // with no lines the totals row comes right under the titles with a zero total.
    for (int i = 0; i < data.lines.size(); ++i, ++row) {
        const IssueSheetData::Line& line = data.lines[i];
        int c = 0;
        book.SetNumber(row, c++, i + 1, numberStyle);
        book.SetText(row, c++, line.name, textStyle);
        book.SetText(row, c++, line.unit, textStyle);
        if (data.withCodes)
            book.SetText(row, c++, line.code, codeStyle);
        // The total adds the Money sums, not the doubles written into the cells.
        const Money sum = line.quantity * line.price;
        total += sum;
        book.SetNumber(row, c++, line.quantity.toDouble(), numberStyle);
        book.SetNumber(row, c++, line.price.toDouble(), moneyStyle);
        book.SetNumber(row, c++, sum.toDouble(), moneyStyle);
    }
    book.SetText(row, 2, QStringLiteral("Итого:"));
    // The totals cell has only the number format, with no box borders.
    book.SetNumber(row, sumColumn, total.toDouble(), book.AddStyle(CellStyle{QStringLiteral("#0.00")}));

    const QString line = QStringLiteral("________________________________");
    row += 2;
    book.SetText(row, 2, QStringLiteral("Отпустил") + line);
    row += 2;
    book.SetText(row, 2, QStringLiteral("Получил") + line);
    book.SetText(row, 1, QStringLiteral("М.П."));
    row += 2;
    book.SetText(row, 2, QStringLiteral("Гл. бухгалтер") + line);

    if (calc) {
        // 10 mm, 100 mm, 10 mm and 38 mm in characters of the standard font.
        book.SetColumnWidth(0, 5);
        book.SetColumnWidth(1, 52);
        book.SetColumnWidth(2, 5);
        if (data.withCodes)
            book.SetColumnWidth(3, 20);
    } else {
        book.SetColumnWidth(1, 40);
        if (data.withCodes)
            book.SetColumnWidth(3, 15);
    }
}

bool ExportIssueSheet(QWidget* owner, const IssueSheetData& data)
{
    // data is captured by reference, so the callback has to run before ExportIssueSheet returns.
    return ExportDocumentSheet(owner, QStringLiteral("Расходная накладная"),
                               [&data](sheets::Spreadsheet& book) { FillIssueSheet(book, data); });
}
