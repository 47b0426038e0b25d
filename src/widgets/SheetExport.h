#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace sheets {
class Spreadsheet;
}

// A document's or a card's export to a spreadsheet: asks for the program ("Microsoft
// Excel" preselected, or "OpenOffice Calc"), fills a new document of that
// program's kind, writes it into a new temporary file named after the title
// and opens it with the desktop's program. False when the user cancelled;
// "Не могу создать документ. :(" when no file could be made.
bool ExportDocumentSheet(QWidget* owner, const QString& fileTitle, const std::function<void(sheets::Spreadsheet&)>& fill);
