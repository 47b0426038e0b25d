/*
 * Writes a stocktaking counting list into a spreadsheet: a title row with the number and date, the
 * comment below it, a heading row and one boxed row per goods line. The column layout shifts by
 * one when codes are included. The book-quantity column is filled only when quantities are wanted
 * and is otherwise given zero width. Some heading texts and the first column's width differ when
 * the program is Calc.
 */
#include "Doc/Inventory/InventorySheet.h"

#include "core/DateFormat.h"
#include "sheets/Spreadsheet.h"

void FillInventorySheet(sheets::Spreadsheet& book, const InventorySheetData& data)
{
    using sheets::CellStyle;
    const bool calc = book.program() == sheets::SpreadsheetProgram::Calc;
    if (!calc)
        book.SetSheetName(QStringLiteral("Переучет"));
    // Rows and columns are zero-based here, so the title goes to row 0 and the comment to row 1;
    // row 2 stays empty.
    book.SetText(0, 1, QStringLiteral("Список товара для переучета № %1 от %2").arg(data.number, DateText(data.date)));
    book.SetText(1, 1, data.comment);

    const CellStyle boxed = CellStyle::Boxed();
    CellStyle heading = boxed;
    heading.medium = CellStyle::Top | CellStyle::Bottom;
    const int headingStyle = book.AddStyle(heading);
    CellStyle headingFirst = heading;
    // Only the first and last heading cells get a medium left or right edge, so the heading row
    // reads as one framed band.
    headingFirst.medium |= CellStyle::Left;
    CellStyle headingLast = heading;
    headingLast.medium |= CellStyle::Right;
    const int textStyle = book.AddStyle(boxed);
    const int numberStyle = book.AddStyle(CellStyle::Boxed(QStringLiteral("0.####")));
    const int codeStyle = book.AddStyle(CellStyle::Boxed(QStringLiteral("@")));

    // Columns: №, goods, [code], book quantity (empty in Calc without
    // quantities), counted quantity.
    const int codeColumn = data.withCodes ? 2 : -1;
    // With codes the columns are 0 №, 1 goods, 2 code, 3 book, 4 counted, so the heading list
    // holds five entries; without codes the code column is -1 and book and counted move to 2 and
    // 3.
    const int bookColumn = data.withCodes ? 3 : 2;
    const int countColumn = bookColumn + 1;
    // In Calc, without quantities, the book column's heading stays empty; other programs always
    // title it.
    const bool bookHeading = !calc || data.withQuantities;
    QStringList headings(countColumn + 1);
    headings[0] = QStringLiteral("№");
    headings[1] = QStringLiteral("Наименование товара");
    if (codeColumn >= 0)
        headings[codeColumn] = QStringLiteral("Код товара");
    if (bookHeading)
        headings[bookColumn] = calc ? QStringLiteral("Расчет.кол-во") : QStringLiteral("Расчет. кол-во");
    headings[countColumn] = calc ? QStringLiteral("Фактич.кол-во") : QStringLiteral("Фактич. кол-во");
    const int headingRow = 3;
    for (int c = 0; c <= countColumn; ++c) {
        const int style = c == 0 ? book.AddStyle(headingFirst) : c == countColumn ? book.AddStyle(headingLast) : headingStyle;
        book.SetText(headingRow, c, headings[c], style);
    }

    int row = headingRow + 1;
    for (int i = 0; i < data.lines.size(); ++i, ++row) {
        const InventorySheetData::Line& line = data.lines[i];
        book.SetNumber(row, 0, i + 1, numberStyle);
        book.SetText(row, 1, line.name, textStyle);
        if (codeColumn >= 0)
            book.SetText(row, codeColumn, line.code, codeStyle);
        // The book column takes the line's counted value only with quantities; otherwise it just
        // gets the boxed style, like the counted column left for writing in.
        if (data.withQuantities)
            book.SetNumber(row, bookColumn, line.counted.toDouble(), numberStyle);
        else
            book.SetStyle(row, bookColumn, textStyle);
        book.SetStyle(row, countColumn, textStyle);
    }

    book.SetColumnWidth(0, calc ? 5 : 4);
    book.SetColumnWidth(1, 60);
    if (codeColumn >= 0)
        book.SetColumnWidth(codeColumn, 15);
    // A width of 0 hides the book column whenever quantities are not shown.
    book.SetColumnWidth(bookColumn, data.withQuantities ? 13 : 0);
    book.SetColumnWidth(countColumn, 13);
}
