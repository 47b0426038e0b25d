#pragma once

#include <QString>

namespace sheets {

// Opens a written spreadsheet file with the desktop's default program for its
// kind (no shell is involved). Throws SheetError when the file is missing or no
// program could be started.
void ShowSpreadsheetFile(const QString& fileName);

} // namespace sheets
