#pragma once

#include "sheets/Spreadsheet.h"

class TDingerData;

// A rectangle of the grid as a spreadsheet document, cell by cell with its
// borders, alignment, number format and wrap; column widths × 0.15 characters.
// Cells keep their grid positions. A border of width 1 is thin on the left
// and medium on the other edges in .xlsx, thin in .ods; widths 2 to 4 are
// thick; other widths give no line. Each row of the rectangle filled is told
// to progress (which may stop the filling by throwing).
sheets::Spreadsheet DingerToSpreadsheet(const TDingerData& grid, int col1, int row1, int col2, int row2, const QString& sheetName,
                                        sheets::SpreadsheetProgram program, const sheets::RowProgress& progress = {});

// Writes the rectangle to a new file of its own in the user's folder of
// exports and gives its name (the user's program opens it from there).
QString WriteDingerSpreadsheet(const TDingerData& grid, int col1, int row1, int col2, int row2, const QString& sheetName,
                               sheets::SpreadsheetProgram program);
