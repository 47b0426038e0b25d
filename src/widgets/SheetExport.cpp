#include "widgets/SheetExport.h"

#include "core/UserError.h"
#include "sheets/SheetShow.h"
#include "sheets/Spreadsheet.h"
#include "widgets/RadioGroupSelect.h"

#include <QDir>
#include <QTemporaryFile>

bool ExportDocumentSheet(QWidget* owner, const QString& fileTitle, const std::function<void(sheets::Spreadsheet&)>& fill)
{
    int choice = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для экспортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, choice))
        return false;
    sheets::Spreadsheet book(choice == 1 ? sheets::SpreadsheetProgram::Calc : sheets::SpreadsheetProgram::Excel);
    book.NewDocument();
    fill(book);
    // A file of its own in the temporary folder, kept for the program that shows it.
    QTemporaryFile file(QDir::temp().filePath(fileTitle + QStringLiteral(" XXXXXX") + book.fileExtension()));
    file.setAutoRemove(false);
    if (!file.open())
        throw UserError(QStringLiteral("Не могу создать документ. :("));
    const QString fileName = file.fileName();
    file.close();
    book.SaveAs(fileName);
    sheets::ShowSpreadsheetFile(fileName);
    return true;
}
