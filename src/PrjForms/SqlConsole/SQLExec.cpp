/*
 * Provides a window that edits, loads, saves and runs SQL scripts against one database through a
 * ScriptRunner. The editor subclass reports every possible caret move, which keeps the line/column
 * panel current. Buttons and context menu share the load, save and execute slots. execute() splits
 * the text into lines, drives the progress bar from the runner's callback and, on a ScriptError,
 * shows the window with the include trail and the message before rethrowing. executeCommand
 * catches that error for interactive use, and RunScript runs a script from code with or without
 * showing the window.
 */
#include "SqlConsole/SQLExec.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "database/ScriptRunner.h"
#include "db/fb/Database.h"
#include "platform/ProgramRoot.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <functional>

namespace {

// The editor tells the window whenever the caret may have been moved by the
// user: after each key press and release, mouse click and on getting the focus.
class ScriptEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Called after each handled event; left empty it does nothing.
    std::function<void()> caretTouched;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The base handler runs first, so the callback sees the caret already moved.
        QPlainTextEdit::keyPressEvent(e);
        touched();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QPlainTextEdit::keyReleaseEvent(e);
        touched();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QPlainTextEdit::mousePressEvent(e);
        touched();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QPlainTextEdit::mouseReleaseEvent(e);
        touched();
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusInEvent(e);
        touched();
    }

private:
    void touched()
    {
        if (caretTouched)
            caretTouched();
    }
};

} // namespace

// File dialogs start in the program root until a file is chosen.
TfrmSQLExec::TfrmSQLExec(fb::Database& db, QWidget* parent)
    : QWidget(parent, Qt::Window), m_runner(std::make_unique<ScriptRunner>(db)), m_folder(ProgramRoot())
{
    setObjectName(QStringLiteral("frmSQLExec"));
    // Closing the window deletes it, so a window shown by RunScript needs no owner.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(db.databaseName());
    resize(760, 520);

    auto* editor = new ScriptEditor(this);
    editor->caretTouched = [this] { updateCaretPanel(); };
    m_editor = editor;
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_progress = new QProgressBar(this);
    // A 0..1 range keeps the bar idle at 0 instead of showing a busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    m_loadButton = new QPushButton(QStringLiteral("&Load"), this);
    m_executeButton = new QPushButton(QStringLiteral("&Execute"), this);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    m_caretPanel = new QLabel(m_status);
    m_caretPanel->setMinimumWidth(160);
    m_infoPanel = new QLabel(m_status);
    m_status->addWidget(m_caretPanel);
    m_status->addWidget(m_infoPanel, 1);

    m_menu = new QMenu(this);
    m_actLoad = m_menu->addAction(QStringLiteral("&Load"));
    m_actSave = m_menu->addAction(QStringLiteral("&Save"));
    m_menu->addSeparator();
    m_actExecute = m_menu->addAction(QStringLiteral("&Execute"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_loadButton);
    buttons->addWidget(m_executeButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    connect(m_loadButton, &QPushButton::clicked, this, &TfrmSQLExec::load);
    connect(m_executeButton, &QPushButton::clicked, this, &TfrmSQLExec::executeCommand);
    connect(m_actLoad, &QAction::triggered, this, &TfrmSQLExec::load);
    connect(m_actSave, &QAction::triggered, this, &TfrmSQLExec::save);
    connect(m_actExecute, &QAction::triggered, this, &TfrmSQLExec::executeCommand);

    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The editor's menu maps from its viewport's coordinates, the window's from its own.
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_editor->viewport()->mapToGlobal(pos)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { m_menu->popup(mapToGlobal(pos)); });

    updateCaretPanel();
}

TfrmSQLExec::~TfrmSQLExec() = default;

TfrmSQLExec* TfrmSQLExec::RunScript(fb::Database& db, const QString& script, bool executeNow, QWidget* parent)
{
    // Without executeNow the window is shown and returned. After a successful run it is deleted
    // and nullptr is returned. A ScriptError leaves it on screen with the error; any other
    // exception deletes it before rethrowing.
    auto* window = new TfrmSQLExec(db, parent);
    window->m_editor->setPlainText(script);
    window->updateCaretPanel();
    if (!executeNow) {
        window->show();
        return window;
    }
    try {
        window->execute();
    } catch (const ScriptError&) {
        // execute() has shown the window with the script and the line.
        throw;
    } catch (...) {
        delete window;
        throw;
    }
    delete window;
    return nullptr;
}

QLabel* TfrmSQLExec::statusPanel(int index) const
{
    // Index 0 is the caret panel, 1 the info panel; any other index gives nullptr.
    switch (index) {
    case 0:
        return m_caretPanel;
    case 1:
        return m_infoPanel;
    default:
        return nullptr;
    }
}

void TfrmSQLExec::updateCaretPanel()
{
    const QTextCursor cursor = m_editor->textCursor();
    // Shows the caret's block number and its column counted from 1.
    m_caretPanel->setText(QStringLiteral("Line %1 / %2").arg(cursor.blockNumber()).arg(cursor.positionInBlock() + 1));
}

void TfrmSQLExec::execute()
{
    const QString text = m_editor->toPlainText();
    // An empty script does nothing, and the bar is left as it was.
    if (text.isEmpty())
        return;
    const QStringList lines = ScriptRunner::splitLines(text);
    // The bar runs over the line indexes, 0 to the last one; a range of 0..0
    // would turn it into a busy indicator, so a one-line script gets 0..1.
    m_progress->setRange(0, qMax(1, int(lines.size()) - 1));
    m_progress->setValue(0);
    // Only the line index is used; the second argument is ignored.
    m_runner->progress = [this](int index, int) { m_progress->setValue(index); };

    // The wait cursor is released before any message box, so boxes show the normal cursor.
    TCursorGuard wait;
    try {
        m_runner->run(lines);
    } catch (const ScriptError& e) {
        // The callback is cleared on both paths, so the runner no longer refers to this bar.
        m_runner->progress = nullptr;
        wait.release();
        show();
        raise();
        // One message per include level, then the error itself, and the exception goes on to the
        // caller.
        for (const QString& where : e.includeTrail())
            Messages().error(this, QString(), where);
        Messages().error(this, QString(), e.message());
        throw;
    }
    m_runner->progress = nullptr;
    m_progress->setValue(0);
}

void TfrmSQLExec::executeCommand()
{
    try {
        execute();
    } catch (const ScriptError& e) {
        // execute() has already shown the details; the cause is added here and the error stops at
        // this slot.
        Messages().error(this, QString(), e.cause());
    }
}

QString TfrmSQLExec::FileFilter()
{
    // Pairs of "name|patterns" separated by bars; DialogFilter converts them for QFileDialog.
    return QStringLiteral("UQL&SQL Files|*.UQL;*.SQL|UQL Files|*.UQL|All Files|*.*");
}

QString TfrmSQLExec::DefaultExtension()
{
    return QStringLiteral("uql");
}

// "Name|*.A;*.B|..." becomes "Name (*.A *.B);;...".
QString TfrmSQLExec::DialogFilter(const QString& filter)
{
    // For example, "UQL Files|*.UQL|All Files|*.*" gives "UQL Files (*.UQL);;All Files (*.*)". A
    // trailing name without patterns is dropped by the i + 1 test.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Empty patterns are skipped, and blanks around each one are trimmed.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return result.join(QStringLiteral(";;"));
}

QString TfrmSQLExec::chooseOpenFile()
{
    QFileDialog dialog(this, QString(), m_folder, DialogFilter(FileFilter()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancel or no selection returns an empty string, which load and save treat as doing nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString TfrmSQLExec::chooseSaveFile()
{
    QFileDialog dialog(this, QString(), m_folder, DialogFilter(FileFilter()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog's default suffix may not apply everywhere, so save() adds the extension again
    // when it is missing.
    dialog.setDefaultSuffix(DefaultExtension());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TfrmSQLExec::rememberFolder(const QString& path)
{
    // Only the folder is kept, and only once a file was chosen, for both loading and saving.
    m_folder = QFileInfo(path).absolutePath();
}

void TfrmSQLExec::load()
{
    const QString path = chooseOpenFile();
    if (path.isEmpty())
        return;
    rememberFolder(path);
    loadFile(path);
}

void TfrmSQLExec::save()
{
    QString path = chooseSaveFile();
    if (path.isEmpty())
        return;
    // For example, "init" becomes "init.uql"; a name that has any extension keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + DefaultExtension();
    rememberFolder(path);
    saveFile(path);
}

bool TfrmSQLExec::loadFile(const QString& path)
{
    QByteArray bytes;
    try {
        // Only a script is loaded: no device, pipe or huge file.
        CheckScriptFileKind(path, QDir::toNativeSeparators(path));
        QFile file(path);
        bool ok = file.open(QIODevice::ReadOnly);
        if (ok) {
            // ReadScriptBytes may throw a UserError too; a device error after reading is shown
            // with its errorString.
            bytes = ReadScriptBytes(file, QDir::toNativeSeparators(path));
            ok = file.error() == QFileDevice::NoError;
        }
        if (!ok) {
            Messages().error(this, QString(), file.errorString());
            return false;
        }
    } catch (const UserError& e) {
        Messages().error(this, QString(), e.message());
        return false;
    }
    // The editor's text is replaced only after a successful read, so any failure keeps the current
    // script.
    m_editor->setPlainText(DecodeScriptText(bytes));
    updateCaretPanel();
    return true;
}

bool TfrmSQLExec::saveFile(const QString& path)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // unchanged. The text is always written as UTF-8, however it was loaded.
    QSaveFile file(path);
    const QByteArray bytes = m_editor->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        Messages().error(this, QString(), file.errorString());
        return false;
    }
    return true;
}
