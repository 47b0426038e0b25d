/*
 * Lets the user pick a stored print template of one document kind for one word-processing program,
 * and turns that pick into a configured print controller; it also adds, edits, renames and deletes
 * those templates. The dialog keeps m_rows as the list read from the store, and the grid mirrors
 * it row for row, so a grid row index is also an index into m_rows. Every change to the store
 * rereads the list and reselects a row by key. Commands run through guarded, so their exceptions
 * become error messages. SelectPrintForm runs the dialog and takes the controller;
 * PrintWithTemplate then fills the template with progress and warnings, while ChoosePrintSet and
 * ChooseTemplateProgram turn options into choices.
 */
#include "print/forms/SelectPrintForm.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "options/StoreOptions.h"
#include "platform/ProgramRoot.h"
#include "print/templates/OfficeSuite.h"
#include "print/templates/TemplateTexts.h"
#include "print/templates/ZOMGReports.h"
#include "widgets/ErrorMessage.h"
#include "widgets/ProgressMsg.h"
#include "widgets/RadioGroupSelect.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WindowBases.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A function-local static shared by every dialog of this class; while it holds no function, run()
// falls back to exec().
TfrmSelectPrintForm::Runner& RunnerHook()
{
    static TfrmSelectPrintForm::Runner runner;
    return runner;
}

// Shared in the same way as the runner; while it is empty, CreateFromFile uses QFileDialog.
TfrmSelectPrintForm::FileChooser& FileChooserHook()
{
    static TfrmSelectPrintForm::FileChooser chooser;
    return chooser;
}

constexpr int HelpContextChooser = 16;

// The file's bytes, refused with the text given (its %1 the bound in MB) when larger than a template may be.
QByteArray readBounded(const QString& fileName, const QString& tooLarge)
{
    QFile file(fileName);
    // A file that cannot be opened throws with its name and Qt's error text.
    if (!file.open(QIODevice::ReadOnly))
        throw templates::TemplateError(TemplateMsg::CannotRead.arg(fileName, file.errorString()));
    const qint64 limit = templates::DefaultPackageLimits().maxFileBytes;
    // The size is checked before reading, so an oversized file is refused without loading it;
    // limit >> 20 gives whole megabytes, e.g. a limit of 5242880 bytes shows 5.
    if (file.size() > limit)
        throw templates::TemplateError(tooLarge.arg(int(limit >> 20)));
    return file.read(limit + 1);
}

} // namespace

TfrmSelectPrintForm::TfrmSelectPrintForm(TdtmdlDataStoreProto& dm, int programKind, int documentKind,
                                         const QString& controllerClass, QWidget* owner)
    : QDialog(owner), m_dm(dm), m_program(programKind), m_kind(documentKind), m_controllerClass(controllerClass)
{
    setObjectName(QStringLiteral("frmSelectPrintForm"));
    setWindowTitle(TemplateMsg::ChooserCaption);
    resize(520, 360);

    m_commands = new QToolBar(this);
    m_commands->setObjectName(QStringLiteral("tlbarCommands"));
    m_commands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actPrint = m_commands->addAction(QStringLiteral("Печать"));
    actPreview = m_commands->addAction(QStringLiteral("Просмотр"));
    actEdit = m_commands->addAction(QStringLiteral("Изменить"));
    actEdit->setCheckable(true);
    actHelp = m_commands->addAction(QStringLiteral("Справка"));
    actClose = m_commands->addAction(QStringLiteral("Закрыть"));

    m_editBar = new QToolBar(this);
    m_editBar->setObjectName(QStringLiteral("tlbarEdit"));
    m_editBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actCreate = m_editBar->addAction(QStringLiteral("Создать"));
    actCreate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    actCorrect = m_editBar->addAction(QStringLiteral("Коррекция"));
    actCorrect->setShortcut(QKeySequence(Qt::Key_F4));
    actRename = m_editBar->addAction(QStringLiteral("Название"));
    actRename->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    actDelete = m_editBar->addAction(QStringLiteral("Удалить"));
    actDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Window context lets these shortcuts fire while the grid has focus; setEditing disables the
    // actions outside edit mode, so the keys do nothing then.
    for (QAction* a : {actCreate, actCorrect, actRename, actDelete})
        a->setShortcutContext(Qt::WindowShortcut);

    m_menu = new QMenu(this);
    // These menu entries are never disabled; the menu only pops up in edit mode, and each command
    // checks editing() itself.
    m_menu->addAction(QStringLiteral("Создать из файла"), this, [this] { guarded([this] { CreateFromFile(); }); });
    m_menu->addAction(QStringLiteral("Коррекция"), this, [this] { guarded([this] { EditInPlace(); }); });
    m_menu->addAction(QStringLiteral("Переименовать"), this, [this] { guarded([this] { Rename(); }); });
    m_menu->addAction(QStringLiteral("Удалить"), this, [this] { guarded([this] { Delete(); }); });

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdForms"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("EXT")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_grid->setColumnWidth(1, 60);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter turns an unmodified Enter on the grid into printing; see eventFilter.
    m_grid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_commands);
    layout->addWidget(m_editBar);
    layout->addWidget(m_grid, 1);

    connect(actPrint, &QAction::triggered, this, [this] { guarded([this] { PrintChosen(true); }); });
    connect(actPreview, &QAction::triggered, this, [this] { guarded([this] { PrintChosen(false); }); });
    // Connected to toggled, so checking the action by click or by code both update the bar;
    // setEditing skips setChecked when the state already matches, which keeps this from looping.
    connect(actEdit, &QAction::toggled, this, &TfrmSelectPrintForm::setEditing);
    connect(actHelp, &QAction::triggered, this, [this] {
        if (TPaneHost* host = TPaneHost::main())
            host->showHelpFor(this, HelpContextChooser);
    });
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(actCreate, &QAction::triggered, this, [this] { guarded([this] { CreateFromFile(); }); });
    connect(actCorrect, &QAction::triggered, this, [this] { guarded([this] { EditInPlace(); }); });
    connect(actRename, &QAction::triggered, this, [this] { guarded([this] { Rename(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { guarded([this] { Delete(); }); });
    // A double-click prints the current row, the same as Enter and Печать.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { PrintChosen(true); }); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (editing())
            m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });

    // Starts outside edit mode; Refresh then finds currentKey 0 on the empty grid, so it selects
    // the first row unless some row has key 0.
    setEditing(false);
    Refresh();
}

TfrmSelectPrintForm::~TfrmSelectPrintForm() = default;

template <class F>
void TfrmSelectPrintForm::guarded(F&& command)
{
    // Only std::exception and its subclasses become messages; any other exception leaves the slot.
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmSelectPrintForm::SetRunner(Runner runner)
{
    RunnerHook() = std::move(runner);
}

void TfrmSelectPrintForm::SetFileChooser(FileChooser chooser)
{
    FileChooserHook() = std::move(chooser);
}

int TfrmSelectPrintForm::run()
{
    if (RunnerHook())
        return RunnerHook()(*this);
    return exec();
}

bool TfrmSelectPrintForm::editing() const
{
    // Edit mode is the check state of the Изменить action itself; no separate flag is kept.
    return actEdit->isChecked();
}

void TfrmSelectPrintForm::setEditing(bool on)
{
    if (actEdit->isChecked() != on)
        actEdit->setChecked(on);
    m_editBar->setVisible(on);
    for (QAction* a : {actCreate, actCorrect, actRename, actDelete})
        a->setEnabled(on);
}

int TfrmSelectPrintForm::currentKey() const
{
    const int row = m_grid->currentRow();
    // 0 stands for no current row, for example while the grid is empty.
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : 0;
}

void TfrmSelectPrintForm::selectKey(int key)
{
    // If the key is not listed, e.g. after its template was deleted, the first row becomes
    // current; with no rows nothing is selected.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key) {
            m_grid->setCurrentCell(i, 0);
            return;
        }
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void TfrmSelectPrintForm::showRows()
{
    // setRowCount drops surplus rows with their items, then every cell gets a fresh item.
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* name = new QTableWidgetItem(m_rows[i].name);
        auto* ext = new QTableWidgetItem(m_rows[i].ext);
        ext->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(i, 0, name);
        m_grid->setItem(i, 1, ext);
    }
}

void TfrmSelectPrintForm::Refresh()
{
    // The key is read before the list is replaced, since currentKey indexes the old m_rows.
    const int key = currentKey();
    m_rows = templates::ListPrintTemplates(m_dm, m_kind, m_program);
    showRows();
    selectKey(key);
}

void TfrmSelectPrintForm::PrintChosen(bool print)
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    std::unique_ptr<TZOMGReportsController> controller = CreatePrintController(m_controllerClass, m_dm);
    // When the factory gives nothing for this class name, the base controller is used, so the
    // template is still printed.
    if (!controller)
        controller = std::make_unique<TZOMGReportsController>(m_dm);
    controller->printFlag = print;
    controller->programKind = m_program;
    controller->templateData = templates::ReadPrintTemplateData(m_dm, m_rows[row].key);
    controller->templateExt = m_rows[row].ext;
    controller->templateName = m_rows[row].name;
    // Kept until takeController; accept() closes the dialog with Accepted, which SelectPrintForm
    // checks before taking it.
    m_controller = std::move(controller);
    accept();
}

std::unique_ptr<TZOMGReportsController> TfrmSelectPrintForm::takeController()
{
    // Leaves m_controller empty, so a second call returns null.
    return std::move(m_controller);
}

void TfrmSelectPrintForm::CreateFromFile()
{
    if (!editing())
        return;
    const QString folder = RootPath(QStringLiteral("PrintTemplates"));
    const QString filter
        = m_program == TZOMGReportsController::OpenOfficeWriter ? TemplateMsg::WriterFilter : TemplateMsg::WordFilter;
    const QString file = FileChooserHook() ? FileChooserHook()(this, TemplateMsg::AddCaption, folder, filter)
                                           : QFileDialog::getOpenFileName(this, TemplateMsg::AddCaption, folder, filter);
    // Empty means the file chooser was cancelled.
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    const QString ext = info.suffix().trimmed().toLower();
    templates::CheckProgramFile(m_program, file);
    // The file is checked and read before the name prompt, so a refused file never asks for a name
    // and a cancelled prompt stores nothing.
    const QByteArray data = readBounded(file, TemplateMsg::TooLargeToAdd);
    QString name = info.completeBaseName();
    if (!InputText(this, TemplateMsg::NewNameCaption, TemplateMsg::NamePrompt, name))
        return;
    const int key = templates::AddPrintTemplate(m_dm, m_kind, m_program, name, data, ext);
    // The list is reread here instead of through Refresh, so that the new key, not the earlier
    // selection, becomes current.
    m_rows = templates::ListPrintTemplates(m_dm, m_kind, m_program);
    showRows();
    selectKey(key);
}

void TfrmSelectPrintForm::EditInPlace()
{
    const int row = m_grid->currentRow();
    if (!editing() || row < 0 || row >= m_rows.size())
        return;
    const templates::PrintTemplateRow chosen = m_rows[row];
    // The extension from the store is only accepted from the known list, so
    // the copy is always a plain file in the temporary folder.
    const QString ext = templates::ExtensionOf(templates::FormatOfExtension(chosen.ext));
    const QByteArray data = templates::ReadPrintTemplateData(m_dm, chosen.key);
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("~pantrix-XXXXXX.") + ext));
    // The copy has to outlive this object so the desktop program can open it after close(); it is
    // removed only once the edit has been stored.
    copy.setAutoRemove(false);
    // A failed open, a short write or a failed flush all throw, with the file name in the text.
    if (!copy.open() || copy.write(data) != data.size() || !copy.flush())
        throw templates::TemplateError(TemplateMsg::CannotWrite.arg(copy.fileName(), copy.errorString()));
    copy.close();
    const QString fileName = copy.fileName();
    templates::OpenWithDesktop(fileName);
    // The desktop's program may hand the file to a copy already running, so
    // the end of the process it starts says nothing: the user says when the
    // document is done.
    const int answer
        = Messages().question(this, windowTitle(), TemplateMsg::EditOpened.arg(chosen.name) + TemplateMsg::SaveEdited,
                              MessageService::Yes | MessageService::No, MessageService::Yes);
    // On No the stored template stays as it was and the copy remains in the temporary folder.
    if (answer != MessageService::Yes)
        return;
    // The edited copy is held to the same size bound as a new file, with its own message.
    const QByteArray edited = readBounded(fileName, TemplateMsg::TooLargeToStore);
    templates::StorePrintTemplateData(m_dm, chosen.key, edited);
    QFile::remove(fileName);
    Refresh();
}

void TfrmSelectPrintForm::Rename()
{
    const int row = m_grid->currentRow();
    if (!editing() || row < 0 || row >= m_rows.size())
        return;
    QString name = m_rows[row].name;
    // A cancelled prompt leaves the template's name as it was.
    if (!InputText(this, TemplateMsg::RenameCaption, TemplateMsg::NamePrompt, name))
        return;
    templates::RenamePrintTemplate(m_dm, m_rows[row].key, name);
    Refresh();
}

void TfrmSelectPrintForm::Delete()
{
    const int row = m_grid->currentRow();
    if (!editing() || row < 0 || row >= m_rows.size())
        return;
    // No is the default answer, so pressing Enter at the question keeps the template.
    const int answer = Messages().question(this, TemplateMsg::DeleteCaption, TemplateMsg::DeleteQuestion.arg(m_rows[row].name),
                                           MessageService::Yes | MessageService::No, MessageService::No);
    if (answer != MessageService::Yes)
        return;
    templates::DeletePrintTemplate(m_dm, m_rows[row].key);
    // The deleted key is gone, so Refresh lands on the first row.
    Refresh();
}

bool TfrmSelectPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Enter without modifiers prints; returning true keeps the key press from reaching
        // the grid and the dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            guarded([this] { PrintChosen(true); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::unique_ptr<TZOMGReportsController> SelectPrintForm(QWidget* owner, const QString& caption, int programKind, int documentKind,
                                                        const QString& controllerClass, TdtmdlDataStoreProto& dm)
{
    // The dialog lives on this stack frame; the controller is moved out before the dialog is
    // destroyed.
    TfrmSelectPrintForm chooser(dm, programKind, documentKind, controllerClass, owner);
    chooser.setWindowTitle(caption);
    if (chooser.run() != QDialog::Accepted)
        return nullptr;
    return chooser.takeController();
}

bool PrintWithTemplate(TdtmdlDataStoreProto& dm, QWidget* owner, int programKind, int documentKind,
                       const QString& controllerClass, int documentKey)
{
    std::unique_ptr<TZOMGReportsController> controller
        = SelectPrintForm(owner, TemplateMsg::ChooserCaption, programKind, documentKind, controllerClass, dm);
    if (!controller)
        return false;
    controller->documentKey = documentKey;
    TfrmNoProgressMsg progress(owner);
    progress.setWindowTitle(TemplateMsg::ProgressCaption);
    progress.setFixedHeight(75);
    progress.show();
    // Both callbacks capture locals by reference; the controller holding them is destroyed at the
    // end of this function, together with those locals.
    controller->onStep = [&progress](const QString& text) { progress.showStep(text); };
    QStringList warnings;
    controller->onWarning = [&warnings](const QString& text) { warnings << text; };
    controller->PrintTemplate();
    progress.close();
    // Warnings are shown only after the progress window has closed; if PrintTemplate throws, they
    // are dropped and the exception goes to the caller.
    for (const QString& w : warnings)
        ShowWarning(owner, w);
    return true;
}

PrintSet ChoosePrintSet(QWidget* owner, const StoreOptions& options)
{
    const bool standard = options.Print_UseQReports();
    const bool templates = options.Print_UseZOMGReports();
    if (standard && templates) {
        int index = 0;
        // Index 0 is preselected; 1 picks the editable templates, and any other index picks the
        // standard forms.
        if (!TfrmRadioGroupSelect::Select(
                owner, QStringLiteral("Выберите набор печатных форм"),
                {QStringLiteral("Стандартные печатные формы"), QStringLiteral("Редактируемые печатные формы")}, index))
            return PrintSet::Cancelled;
        return index == 1 ? PrintSet::Templates : PrintSet::Standard;
    }
    if (standard)
        return PrintSet::Standard;
    return templates ? PrintSet::Templates : PrintSet::None;
}

int ChooseTemplateProgram(QWidget* owner, const StoreOptions& options)
{
    const bool word = options.Print_UseZOMGReports_MOW_Option();
    const bool writer = options.Print_UseZOMGReports_OOW_Option();
    if (!word && !writer)
        throw UserError(QStringLiteral("Использование редактируемых печатных форм запрещено в настройках программы!"));
    // With exactly one option on, that program is used without asking.
    if (word != writer)
        return word ? TZOMGReportsController::MicrosoftWord : TZOMGReportsController::OpenOfficeWriter;
    int index = 0;
    if (!TfrmRadioGroupSelect::Select(owner, QStringLiteral("Выберите программу для печатания"),
                                      {QStringLiteral("Microsoft Word"), QStringLiteral("OpenOffice.org Writer")}, index))
        return 0;
    // The list order maps index 0 to 1 and index 1 to 2, the header's Word and Writer numbers; a
    // cancelled choice has already returned 0.
    return index + 1;
}
