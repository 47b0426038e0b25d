/*
 * Imports goods from a spreadsheet file. Run gets the program and file, either from the chooser
 * set with SetChooser or from dialogs, reads the whole book, and then shows the window modally. In
 * that window the user types which columns hold the name and the unit. Process checks those
 * columns and imports every goods line in one step with progress, using tab-separated lines for
 * Excel or the first sheet's cells otherwise. It then reports the tally and either closes the
 * window or keeps it open for another try.
 */
#include "Vocs/ImportTvr.h"

#include "Vocs/Vocs.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "options/StoreOptions.h"
#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetShow.h"
#include "trade/GoodsImport.h"
#include "widgets/BackgroundRead.h"
#include "widgets/ErrorMessage.h"
#include "widgets/RadioGroupSelect.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A function-local static that is empty until SetChooser fills it; while it is empty, Run falls
// back to the dialogs.
ImportTvrModal::Chooser& chooserSlot()
{
    static ImportTvrModal::Chooser chooser;
    return chooser;
}

// Returns false when the program choice or the file dialog is cancelled. Index 1 gives Calc and
// any other index gives Excel.
bool AskProgramAndFile(QWidget* owner, const QString& folder, sheets::SpreadsheetProgram& program, QString& file)
{
    int index = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для импортирования"),
                                      {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, index))
        return false;
    program = index == 1 ? sheets::SpreadsheetProgram::Calc : sheets::SpreadsheetProgram::Excel;
    const QString filter = program == sheets::SpreadsheetProgram::Excel
        ? QStringLiteral("Microsoft Excel файлы (*.xls *.xlsx);;Все файлы (*)")
        : QStringLiteral("OpenOffice Calc файлы (*.xls *.xlsx *.ods);;Все файлы (*)");
    file = QFileDialog::getOpenFileName(owner, QStringLiteral("Выберите Excel файл"), folder, filter);
    if (file.isEmpty())
        return false;
    // The user looks at the sheet while naming the columns.
    try {
        // If the sheet cannot be shown, the failure is ignored: the import still goes on from the
        // book that Run reads.
        sheets::ShowSpreadsheetFile(file);
    } catch (const std::exception&) {
    }
    return true;
}

} // namespace

void ImportTvrModal::SetChooser(Chooser chooser)
{
    // An empty Chooser brings back the dialogs.
    chooserSlot() = std::move(chooser);
}

TfrmImportTvr::TfrmImportTvr(TdtmdlDataStoreProto& dm, sheets::SpreadsheetProgram route, sheets::SheetBook book, QWidget* owner)
    : TfrmFormUseWndParent(owner, Qt::WindowStaysOnTopHint), m_dm(dm), m_route(route), m_book(std::move(book))
{
    setObjectName(QStringLiteral("frmImportTvr"));
    setWindowTitle(QStringLiteral("Импорт товара"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtUnit = new QLineEdit(this);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    fields->addRow(QStringLiteral("Наименование товара"), edtName);
    fields->addRow(QStringLiteral("Ед. изм"), edtUnit);
    connect(edtName, &QLineEdit::returnPressed, edtUnit, [this] { edtUnit->setFocus(); });
    connect(edtUnit, &QLineEdit::returnPressed, this, [this] { btnProcess->setFocus(); });

    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    btnProcess = new QPushButton(QStringLiteral("Обработать"), this);
    btnProcess->setObjectName(QStringLiteral("btnProcess"));
    // Neither button is auto-default, so Enter in the edits only moves the focus along name → unit
    // → "Обработать", as connected above.
    btnProcess->setAutoDefault(false);
    btnExit = new QPushButton(QStringLiteral("Выход"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAutoDefault(false);
    buttons->addWidget(btnProcess);
    buttons->addWidget(btnExit);
    lblStatus = new QLabel(QStringLiteral("Настройка"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::StyledPanel);
    lblStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(lblStatus);
    connect(btnProcess, &QPushButton::clicked, this, &TfrmImportTvr::Process);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    resize(420, sizeHint().height());
}

TfrmImportTvr::~TfrmImportTvr() = default;

// Returns false when the choice was cancelled or the file could not be read (the error is shown).
// Otherwise it returns true once the modal window is closed, whatever the import did.
bool TfrmImportTvr::Run(TdtmdlDataStoreProto& dm, QWidget* owner)
{
    const QString folder = StoreOptions(dm).Import_ImportDir();
    sheets::SpreadsheetProgram program = sheets::SpreadsheetProgram::Excel;
    QString file;
    const auto& chooser = chooserSlot();
    if (!(chooser ? chooser(owner, folder, program, file) : AskProgramAndFile(owner, folder, program, file)))
        return false;
    sheets::SheetBook book;
    try {
        // The whole file is read before the window opens, so a bad file never shows the window.
        book = sheets::ReadSpreadsheetFile(file);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    TfrmImportTvr window(dm, program, std::move(book), owner);
    VocsModal::Run(window);
    return true;
}

void TfrmImportTvr::Process()
{
    const auto columns = trade::ImportColumnsOf(edtName->text(), edtUnit->text());
    // Columns that cannot be parsed leave the window open for the user to correct.
    if (!columns) {
        Messages().information(this, QStringLiteral("Ошибка!"), QStringLiteral("Неправильно указаны необходимые колонки!"));
        return;
    }
    // A book with no sheets has nothing to import, so the window just closes.
    if (m_book.sheets.empty()) {
        close();
        return;
    }
    lblStatus->setText(QStringLiteral("Импорт"));
    try {
        // The import is one transaction: "Отмена" leaves none of its goods.
        TStepProgress progress(this, QStringLiteral("Импорт товара..."),
                               QStringLiteral("Импорт прерван. Товары из файла не добавлены."));
        const auto step = [&progress](int done, int total) { progress.step(done, total); };
        trade::GoodsImportTally tally;
        // For Excel the whole book is turned into tab-separated lines; otherwise only the cells of
        // the first sheet are read.
        if (m_route == sheets::SpreadsheetProgram::Excel)
            trade::ImportGoodsLines(m_dm, sheets::TabSeparatedLines(m_book), *columns, step, &tally);
        else
            trade::ImportGoodsCells(m_dm, m_book.sheets.front(), *columns, step, &tally);
        progress.finish();
        const QString told = trade::GoodsImportText(tally, m_book.sheets.front().name, edtName->text(), edtUnit->text());
        if (tally.made == 0) {
            // Nothing made: the window stays for the columns to be put right.
            lblStatus->setText(QString());
            Messages().warning(this, told);
            return;
        }
        // The report is shown only when the tally gave some text.
        if (!told.isEmpty())
            Messages().information(this, windowTitle(), told);
    } catch (const OperationCancelled& e) {
        // The window stays: the import may be run again or left with "Выход".
        lblStatus->setText(QStringLiteral("Импорт прерван"));
        ShowErrorMessage(this, e);
        return;
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    // Reached after an import that made at least one item, or after an error other than
    // cancellation.
    close();
}
