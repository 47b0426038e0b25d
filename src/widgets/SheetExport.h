#pragma once

#include "sheets/SheetBook.h"

#include <QString>

#include <functional>

class QWidget;

namespace sheets {
class Spreadsheet;
}

// A spreadsheet export under the progress window: make fills the document
// (telling the rows it has filled to the step it is given), the document is
// written into a new file of the user's folder of exports named after the
// title, then written runs (when given) and the file is opened with the
// desktop's program. When this takes longer than a moment the progress window
// ("Экспорт...") shows its gauge (the filling and the writing each half of
// it; all of it the writing's when make tells no rows) and "Отмена": that stops the export between two rows, leaves no file (nor
// what written does) and says "Экспорт прерван.". False then; errors of make,
// of the writing and of written pass on (the file removed), those of opening
// the file too (the file kept).
bool RunSheetExport(QWidget* owner, const QString& title,
                    const std::function<sheets::Spreadsheet(const sheets::RowProgress& step)>& make,
                    const std::function<void()>& written = {});

// A document's or a card's export to a spreadsheet: asks for the program ("Microsoft
// Excel" preselected, or "OpenOffice Calc"), fills a new document of that
// program's kind and exports it as RunSheetExport does (written: after the
// file is complete). False when the user cancelled the choice or the export;
// a file that cannot be made passes on its SheetError.
bool ExportDocumentSheet(QWidget* owner, const QString& fileTitle, const std::function<void(sheets::Spreadsheet&)>& fill,
                         const std::function<void()>& written = {});
