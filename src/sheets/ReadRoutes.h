#pragma once

// The two ways the importing windows read a spreadsheet's rows.
//
// "Excel": the sheet as the lines of a tab-separated text file, each cell as it
// is shown; a line's fields are taken by column number.
// "Calc": each cell's own text (the number's value, the text, the formula),
// row by row from the first, until a gap of rows that gave nothing.

#include "sheets/SheetBook.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sheets {

// The text a cell shows: a number by its number format (dates and times
// included), a text as it is, a formula by its last result.
QString DisplayText(const SheetBook& book, const Cell& cell);

// A sheet saved as tab-separated text: one line per row up to the last row
// used, each with the cells up to the sheet's last column used. A text holding
// a tab, a double quote or a line break is enclosed in double quotes, its double
// quotes doubled. A range of more cells than the readers accept, or lines of
// more text than MaxRouteBytes, throws SheetError (SheetMsg::SheetTooLarge).
QStringList TabSeparatedLines(const SheetBook& book, int sheet = 0);
// Field n (from 1) of such a line: the text between the (n−1)-th and n-th tab
// (a tab appended to the line); empty when the line has fewer fields. A "|"
// in a text is a character like any other.
QString TabLineField(const QString& line, int n);
// A field enclosed in double quotes without them, its doubled quotes made single;
// any other field as it is.
QString UnquoteField(const QString& field);

// A cell's text for reading by cell: empty for an empty cell; a number's value
// with four decimals at most, the locale's decimal separator and no thousands
// separators ("1234,5"); a text as it is; a formula's last result as a text or
// a number is given (a price computed by a formula reads as that price).
// Outside the sheet: empty.
QString CellText(const Sheet& sheet, int row, int column);

// How the rows without a line are counted before the reading stops.
enum class GapRule {
    // Stop after `gap` rows in a row that gave no line.
    RowsWithoutLine,
    // The count starts again at a row that gave a line and counts that row too:
    // the reading stops gap − 1 rows after the last line (and after `gap` rows
    // when none gave a line).
    RowsSinceLine,
};
// Calls take(row) for rows 0, 1, 2, … (take tells whether the row gave a line)
// until the gap rule stops it. Returns the number of rows read.
int ReadRowsUntilGap(const std::function<bool(int row)>& take, GapRule rule = GapRule::RowsWithoutLine, int gap = 50);

} // namespace sheets
