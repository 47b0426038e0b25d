#include "widgets/SheetExport.h"

#include "core/UserError.h"
#include "sheets/SheetShow.h"
#include "sheets/Spreadsheet.h"
#include "widgets/RadioGroupSelect.h"


bool ExportDocumentSheet(QWidget* owner, const QString& fileTitle, const std::function<void(sheets::Spreadsheet&)>& fill)
{
    int choice = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для экспортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, choice))
        return false;
    sheets::Spreadsheet book(choice == 1 ? sheets::SpreadsheetProgram::Calc : sheets::SpreadsheetProgram::Excel);
    book.NewDocument();
    fill(book);
    // A file of its own in the user's folder of exports, kept for the program that shows it.
    const QString fileName = sheets::NewExportFilePath(fileTitle, book.fileExtension());
    book.SaveAs(fileName);
    sheets::ShowSpreadsheetFile(fileName);
    return true;
}
