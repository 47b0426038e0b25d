#pragma once

#include "sheets/SheetBook.h"
#include "sheets/Spreadsheet.h"
#include "widgets/WindowBases.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TdtmdlDataStoreProto;

// The goods import "Импорт товара": the user names the columns of the name
// and the unit of the sheet read, "Обработать" makes the goods by the route
// of the program chosen ("Microsoft Excel": every line of the sheet as text;
// "OpenOffice Calc": cell by cell until 50 rows give nothing), in one
// transaction, under the progress window with "Отмена" when it takes longer
// than a moment. "Отмена" leaves none of the goods, says so and keeps the
// window open; otherwise the window closes.
class TfrmImportTvr : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmImportTvr(TdtmdlDataStoreProto& dm, sheets::SpreadsheetProgram route, sheets::SheetBook book, QWidget* owner = nullptr);
    ~TfrmImportTvr() override;

    QString className() const override { return QStringLiteral("TfrmImportTvr"); }

    // Asks for the program and the file, reads the file and shows the window
    // modally until it closes. False when nothing was read.
    static bool Run(TdtmdlDataStoreProto& dm, QWidget* owner);

    // "Обработать".
    void Process();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtUnit = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lblStatus = nullptr;

private:
    TdtmdlDataStoreProto& m_dm;
    sheets::SpreadsheetProgram m_route;
    sheets::SheetBook m_book;
};

// How the import asks for the program and the file: the default asks with the
// program choice and a file dialog starting in "Import_ImportDir"; tests put
// their own in place.
namespace ImportTvrModal {
using Chooser = std::function<bool(QWidget* owner, const QString& folder, sheets::SpreadsheetProgram& program, QString& file)>;
void SetChooser(Chooser chooser);
} // namespace ImportTvrModal
