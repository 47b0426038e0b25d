#pragma once

#include "sheets/SheetBook.h"

#include <QString>

namespace sheets {

class Spreadsheet;

// Opens a written spreadsheet file with the desktop's default program for its
// kind (no shell is involved). Throws SheetError when the file is missing or no
// program could be started.
void ShowSpreadsheetFile(const QString& fileName);

// A new file for a spreadsheet written to be shown: in the user's own folder
// of exported files (open to the user alone), named after the title with a
// number that makes it unique and the suffix (".xlsx"). Exports older than a
// day that no office program holds open (no lock file beside them) are
// removed first. Throws SheetError when the folder cannot be made.
QString NewExportFilePath(const QString& title, const QString& suffix);
// The folder those files are written into.
QString ExportFolder();

// Writes the document into a new file of that folder named after the title
// (NewExportFilePath) and gives its name. Each row written is told to
// progress; when the writing stops (an error, or what progress throws, which
// passes on as it is) no file is left.
QString SaveExportFile(const Spreadsheet& doc, const QString& title, const RowProgress& progress = {});

} // namespace sheets
