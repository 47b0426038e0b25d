/*
 * Runs spreadsheet exports under a progress window. RunSheetExport fills the document through
 * make, saves it, calls written and only then opens the file. ExportDocumentSheet first asks for
 * the target program and wraps a plain fill callback as make. A cancellation removes any saved
 * file, is shown as an error message and returns false; any other exception also removes the file
 * and is rethrown.
 */
#include "widgets/SheetExport.h"

#include "core/UserError.h"
#include "sheets/SheetShow.h"
#include "sheets/Spreadsheet.h"
#include "widgets/BackgroundRead.h"
#include "widgets/ErrorMessage.h"
#include "widgets/RadioGroupSelect.h"

#include <QFile>

bool RunSheetExport(QWidget* owner, const QString& title,
                    const std::function<sheets::Spreadsheet(const sheets::RowProgress& step)>& make,
                    const std::function<void()>& written)
{
    QString fileName;
    try {
        TStepProgress progress(owner, QStringLiteral("Экспорт..."), QStringLiteral("Экспорт прерван."));
        // The filling and the writing each take half of the gauge; a filling
        // that tells no rows leaves the whole gauge to the writing.
        bool filling = false;
        const auto fillStep = progress.part(0, 2);
        const sheets::Spreadsheet book = make([&](int done, int total) {
            filling = true;
            fillStep(done, total);
        });
        // A file of its own in the user's folder of exports, kept for the program that shows it.
        fileName = sheets::SaveExportFile(book, title, filling ? progress.part(1, 2) : progress.part(0, 1));
        progress.finish();
        if (written)
            written();
    } catch (const OperationCancelled& e) {
        if (!fileName.isEmpty())
            QFile::remove(fileName);
        ShowErrorMessage(owner, e);
        return false;
    } catch (...) {
        if (!fileName.isEmpty())
            QFile::remove(fileName);
        throw;
    }
    // Opening runs outside the try, so its errors leave the file in place.
    sheets::ShowSpreadsheetFile(fileName);
    return true;
}

bool ExportDocumentSheet(QWidget* owner, const QString& fileTitle, const std::function<void(sheets::Spreadsheet&)>& fill,
                         const std::function<void()>& written)
{
    int choice = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для экспортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, choice))
        return false;
    const auto program = choice == 1 ? sheets::SpreadsheetProgram::Calc : sheets::SpreadsheetProgram::Excel;
    return RunSheetExport(
        owner, fileTitle,
        [&](const sheets::RowProgress&) {
            sheets::Spreadsheet book(program);
            book.NewDocument();
            fill(book);
            return book;
        },
        written);
}
