/*
 * Supplies the shared first steps and the base window for importing goods lines from a partner's
 * spreadsheet. AskImportFile gets the reading program and the file, keeps the file's folder and
 * opens the file for viewing; RunSpreadsheetImport in the header then builds a window of a
 * subclass. The subclass's Process reads rows through ReadLines and matches goods through
 * MatchGoods. Every close goes through done, which runs finish once: it may move the file aside
 * with MoveAside, stores the folder and box options, and calls the subclass's SaveColumns.
 */
#include "Doc/Import/SpreadsheetImport.h"

#include "Doc/Import/ImportGoods.h"
#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "platform/ProgramRoot.h"
#include "sheets/ImportRows.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetShow.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"
#include "widgets/RadioGroupSelect.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Qt's file dialogs take "name (patterns);;…" where the program's filters say "name|patterns|…".
QString DialogFilter(const QString& filter)
{
    // Parts come in name/patterns pairs: "Все файлы|*.*" becomes "Все файлы (*.*)", and
    // "*.xls;*.xlsx" becomes "(*.xls *.xlsx)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Because the test needs i + 1 in range, an odd trailing part is dropped, and an empty filter
    // gives one empty part and an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

} // namespace

QString AskImportFile(QWidget* owner, TdtmdlDataStoreProto& dm, ImportProgram& program,
                      const std::function<bool(QWidget*, ImportProgram&)>& chooseProgram,
                      const std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& chooseFile,
                      const std::function<void(const QString&)>& showFile)
{
    // Excel is the preset, so a chooseProgram hook starts from it and the caller's variable is set
    // even on cancel.
    program = ImportProgram::Excel;
    if (chooseProgram) {
        if (!chooseProgram(owner, program))
            return QString();
    } else {
        // Both ways of reading are always at hand: the files are read directly.
        int index = 0;
        // Index 0, Excel, is preselected; cancelling the choice cancels the import.
        if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для импортирования"),
                                          {QStringLiteral("Microsoft Excel"), QStringLiteral("OpenOffice Calc")}, index))
            return QString();
        // Any index other than 1 reads as Excel.
        program = index == 1 ? ImportProgram::Calc : ImportProgram::Excel;
    }
    // The only difference between the two filters is that the Calc one also offers *.ods.
    const QString filter = DialogFilter(program == ImportProgram::Excel
                                            ? QStringLiteral("Microsoft Excel файлы|*.xls;*.xlsx|Все файлы|*.*")
                                            : QStringLiteral("OpenOffice Calc файлы|*.xls;*.xlsx;*.ods|Все файлы|*.*"));
    const QString title = QStringLiteral("Выберите Excel файл");
    // The dialog opens in the folder stored by the last successful choice, which is written just
    // below.
    const QString folder = StoreOptions(dm).Import_ImportDir();
    const QString fileName
        = chooseFile ? chooseFile(owner, title, folder, filter) : QFileDialog::getOpenFileName(owner, title, folder, filter);
    // An empty name is a cancel; the stored folder is then left as it was.
    if (fileName.isEmpty())
        return QString();
    // Written as soon as a file is chosen, before the window runs, so even an import that is later
    // abandoned moves the next dialog to this folder.
    WriteStoreOption(dm, OptionName::ImportImportDir, QFileInfo(fileName).absolutePath());
    if (showFile) {
        showFile(fileName);
    } else {
        // Only std::exception is swallowed here; the file name is still returned.
        try {
            sheets::ShowSpreadsheetFile(fileName);
        } catch (const std::exception&) {
            // The columns can be set without seeing the file.
        }
    }
    return fileName;
}

QString MoveAside(const QString& fileName, const QString& folder)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QString();
    const QFileInfo source(fileName);
    const QString base = source.completeBaseName();
    // For "price.list.xls" the base is "price.list" and the suffix ".xls"; without a suffix no dot
    // is added.
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    // A rename never replaces a file: a taken name fails and the next number is tried.
    for (int n = 1; n < 10000; ++n) {
        // The first try uses the plain name; later tries give e.g. "price.list (2).xls",
        // "price.list (3).xls".
        const QString name = n == 1 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(fileName, target))
            return target;
        // When the source itself has gone, further numbers cannot help, so the search stops with
        // empty.
        if (!QFileInfo::exists(fileName))
            return QString();
    }
    // After 9999 names the file stays where it was.
    return QString();
}

TfrmSpreadsheetImport::TfrmSpreadsheetImport(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    auto* layout = new QVBoxLayout(this);
    // A short read-only memo without focus, so the keyboard stays on the column fields; SetFile
    // writes the partner into it.
    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    memInfo->setFixedHeight(48);
    memInfo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(memInfo);

    // Hidden until a subclass shows it during Process; the button handler hides it again on an
    // error.
    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    auto* progressLayout = new QHBoxLayout(pnlProgress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(new QLabel(QStringLiteral("Записей:"), pnlProgress));
    lblCount = new QLabel(QStringLiteral("0"), pnlProgress);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    progressLayout->addWidget(lblCount);
    prgbrRead = new QProgressBar(pnlProgress);
    prgbrRead->setObjectName(QStringLiteral("prgbrRead"));
    progressLayout->addWidget(prgbrRead, 1);
    pnlProgress->hide();
    layout->addWidget(pnlProgress);

    layout->addWidget(new QLabel(QStringLiteral("   Настройка импортера:"), this));
    // Empty here; AddColumnField and the subclasses fill it with rows.
    m_fields = new QFormLayout;
    layout->addLayout(m_fields);

    layout->addWidget(new QLabel(QStringLiteral("* - обязательные для заполнения поля"), this));
    chkRemove = new QCheckBox(QStringLiteral("Удалить после импротирования"), this);
    chkRemove->setObjectName(QStringLiteral("chkRemove"));
    layout->addWidget(chkRemove);

    AddButtonRow(this, layout,
                 {{&btnProcess, QStringLiteral("Обработать"), QStringLiteral("btnProcess")},
                  {&btnExit, QStringLiteral("Выход"), QStringLiteral("btnExit")}});
    new TFormKeys(this, btnProcess, btnExit);

    // An exception from Process hides the progress panel and shows the error, but the window stays
    // open so the columns can be corrected.
    connect(btnProcess, &QPushButton::clicked, this, [this] {
        try {
            Process();
        } catch (const std::exception& e) {
            pnlProgress->hide();
            ShowErrorMessage(this, e);
        }
    });
    // Rejecting still passes through done, so "Выход" also runs finish.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A small window beside the spreadsheet, as large as its fields need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // With the fixed-size constraint the window's width comes from this memo and the fields'
    // widths.
    memInfo->setFixedWidth(400);
}

TfrmSpreadsheetImport::~TfrmSpreadsheetImport() = default;

QLineEdit* TfrmSpreadsheetImport::AddColumnField(const QString& caption, const QString& name)
{
    // Parented to the window; the returned pointer is what the subclass keeps for reading and
    // saving the column.
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setToolTip(QStringLiteral("Номер колонки (число или буква)"));
    // A column or a few joined: no need for the window's whole width.
    edit->setMaximumWidth(220);
    m_fields->addRow(caption, edit);
    return edit;
}

void TfrmSpreadsheetImport::AddGoodsColumnFields()
{
    edtName = AddColumnField(QStringLiteral("* Наименование товара"), QStringLiteral("edtName"));
    edtUnit = AddColumnField(QStringLiteral("Единица измерения"), QStringLiteral("edtUnit"));
    edtQuantity = AddColumnField(QStringLiteral("* Количество"), QStringLiteral("edtQuantity"));
}

void TfrmSpreadsheetImport::SetFile(int partner, const QString& partnerName, const QString& fileName, ImportProgram program)
{
    // Must run before the window is shown: while m_file is empty, finish does nothing.
    m_partner = partner;
    m_file = fileName;
    m_program = program;
    // The box starts from the stored option, which finish writes back from the box.
    chkRemove->setChecked(StoreOptions(m_dm).Import_RemoveWhenDoneFlag());
    memInfo->setPlainText(QStringLiteral("Поставщик: ") + partnerName);
}

void TfrmSpreadsheetImport::WarnBadColumns()
{
    Messages().question(this, QStringLiteral("Ошибка!"), QStringLiteral("Неправильно указаны необходимые колонки!"),
                        MessageService::Ok, MessageService::Ok, MessageService::Kind::Warning);
}

QList<trade::ImportedLine> TfrmSpreadsheetImport::ReadLines(const sheets::ImportColumns& columns,
                                                            QList<sheets::NoNumberCell>* noNumber,
                                                            sheets::ImportTally* tally) const
{
    // The whole file is read again on every call.
    const sheets::SheetBook book = sheets::ReadSpreadsheetFile(m_file);
    // Calc reads cell by cell, every other program line by line; noNumber and tally are passed
    // through and may be null.
    return trade::ImportedLinesOf(m_program == ImportProgram::Calc
                                      ? sheets::ReadImportRowsByCells(book, columns, noNumber, tally)
                                      : sheets::ReadImportRowsByLines(book, columns, noNumber, tally));
}

bool TfrmSpreadsheetImport::MatchGoods(QList<trade::ImportedLine>& lines)
{
    // chooseGoods is copied from the hooks by RunSpreadsheetImport; when empty the goods dialog
    // runs with this window as owner.
    return chooseGoods ? chooseGoods(m_dm, lines, m_partner) : MatchImportedGoods(m_dm, lines, m_partner, this);
}

void TfrmSpreadsheetImport::done(int result)
{
    // finish runs first, while the window is still open, so its error message has a live owner.
    finish();
    TfrmFormUseWndParent::done(result);
}

void TfrmSpreadsheetImport::finish()
{
    // The flag keeps a second done from moving the file or saving twice; a window never given a
    // file saves nothing, not even its columns.
    if (m_finished || m_file.isEmpty())
        return;
    m_finished = true;
    try {
        // The source folder is taken from the path string, so it names the original folder whether
        // or not the file is moved.
        const QString folder = QFileInfo(m_file).absolutePath();
        if (chkRemove->isChecked())
            m_movedTo = MoveAside(m_file, RootPath(QStringLiteral("ImportTresh")));
        WriteStoreOptions(
            m_dm,
            {{OptionName::ImportSourceDir, folder},
             {OptionName::ImportRemoveWhenDoneFlag, chkRemove->isChecked() ? QStringLiteral("-1") : QStringLiteral("0")}});
        SaveColumns();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}
