#pragma once

#include "sheets/SheetBook.h"

#include <QString>

namespace sheets {

// Reads a spreadsheet file into cells: .xlsx and .csv (liborcus), .ods (our
// reader), .xls (FreeXL). The kind is told by the file's content (a .csv or .txt by its
// name). Numbers keep their number formats (.xlsx, .ods), formula cells their
// text and last result, sheets their names and column widths (.xlsx, .ods).
// A missing, unreadable, damaged, oversized or foreign file throws SheetError
// with the Russian text for the user.
SheetBook ReadSpreadsheetFile(const QString& fileName);

} // namespace sheets
