/*
 * Builds and runs the selection dialogs. TfrmDBGridSelect lays out a tool bar, a grid over its own
 * query and a bottom panel that starts hidden, and TfrmDBGridSelectFilter puts a filter line into
 * that panel. ShowSelect stores the two callbacks, runs CreateHook and then RunModal, which either
 * hands the shown dialog to the runner kept in a function-local static or enters exec(). Choose
 * runs the callbacks in order behind a QPointer, because either callback may close and so destroy
 * the dialog, and it closes the dialog only when CloseAfterChoice is set. The filter variant
 * reopens the query with the MASK parameter when its edit loses focus, and with FilterFirst it
 * asks for the filter before the dialog shows.
 */
#include "Doc/Browsers/DBGridSelect.h"

#include "core/ErrorText.h"
#include "core/Messages.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// There is one runner for the whole program; the function-local static is built on first use, so
// SetRunner works before any dialog exists.
GridSelectModal::Runner& runnerSlot()
{
    static GridSelectModal::Runner runner;
    return runner;
}

} // namespace

void GridSelectModal::SetRunner(Runner runner)
{
    // Moving an empty std::function in clears the slot, and RunModal's test on it then falls back
    // to exec().
    runnerSlot() = std::move(runner);
}

TfrmDBGridSelect::TfrmDBGridSelect(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDBGridSelect"));
    setWindowTitle(QStringLiteral("Выберите"));
    // Closing destroys the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 420);

    // The query is a child of the dialog and goes with it; tractSelect points into the query and
    // is valid only while qrySelect lives.
    qrySelect = new Query(dm.dbMain, this);
    qrySelect->setObjectName(QStringLiteral("qrySelect"));
    tractSelect = &qrySelect->transaction();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tlbarSelect = new QToolBar(this);
    tlbarSelect->setObjectName(QStringLiteral("tlbarSelect"));
    tlbarSelect->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbarSelect->setMovable(false);
    actOpen = new QAction(QStringLiteral("Открыть"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    actClose = new QAction(QStringLiteral("Закрыть"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    tlbarSelect->addAction(actOpen);
    // widgetForAction returns the button the bar made for the action; the qobject_cast yields null
    // if that widget is not a QToolButton.
    btnOpen = qobject_cast<QToolButton*>(tlbarSelect->widgetForAction(actOpen));
    // "Закрыть" stands on the right.
    auto* spacer = new QWidget(tlbarSelect);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbarSelect->addWidget(spacer);
    tlbarSelect->addAction(actClose);
    btnClose = qobject_cast<QToolButton*>(tlbarSelect->widgetForAction(actClose));
    layout->addWidget(tlbarSelect);

    dbgrdSelect = new TDBGrid(this);
    dbgrdSelect->setObjectName(QStringLiteral("dbgrdSelect"));
    dbgrdSelect->setQuery(qrySelect);
    layout->addWidget(dbgrdSelect, 1);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(4, 4, 4, 4);
    // Hidden until a descendant puts its lines there, as the filter variant does.
    pnlBottom->hide();
    layout->addWidget(pnlBottom);

    connect(actOpen, &QAction::triggered, this, &TfrmDBGridSelect::Choose);
    connect(actClose, &QAction::triggered, this, &TfrmDBGridSelect::CloseSelect);
    // Enter or a double click in the grid arrives here as activated; keyPressEvent drops Enter at
    // the dialog level so the choice is not made twice.
    connect(dbgrdSelect, &TDBGrid::activated, this, &TfrmDBGridSelect::Choose);
}

TfrmDBGridSelect::~TfrmDBGridSelect() = default;

void TfrmDBGridSelect::ShowSelect(ChoiceCallback onChoice, DialogCallback onChoiceDialog)
{
    m_onChoice = std::move(onChoice);
    m_onChoiceDialog = std::move(onChoiceDialog);
    CreateHook();
    RunModal();
}

void TfrmDBGridSelect::RunModal()
{
    // Set before the dialog shows; while it is open, input to every other window of the program is
    // blocked.
    setWindowModality(Qt::ApplicationModal);
    if (ShowMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    dbgrdSelect->setFocus();
    // With a runner in place the dialog is shown without blocking and the runner works it. The
    // QPointer tells whether the runner's actions closed, and so destroyed, the dialog; a dialog
    // still visible afterwards is closed, which deletes it.
    if (const auto& runner = runnerSlot()) {
        QPointer<TfrmDBGridSelect> guard(this);
        show();
        runner(*this);
        if (guard && isVisible())
            close();
        return;
    }
    // exec() returns when the dialog closes; with WA_DeleteOnClose it also
    // destroys the dialog.
    exec();
}

void TfrmDBGridSelect::Choose()
{
    // The callbacks may take time or fail; the dialog stays until they are done.
    QPointer<TfrmDBGridSelect> guard(this);
    try {
        if (m_onChoice)
            m_onChoice();
        // If the first callback closed the dialog, guard is null and the second callback is
        // skipped, since it would get a destroyed dialog.
        if (guard && m_onChoiceDialog)
            m_onChoiceDialog(*this);
    } catch (const std::exception& e) {
        // If the dialog is already gone, the error is shown without a parent. The return keeps the
        // dialog open after a failed choice, whatever CloseAfterChoice says.
        ShowErrorMessage(guard ? this : nullptr, e);
        return;
    }
    // Without CloseAfterChoice the dialog stays open for further choices.
    if (guard && CloseAfterChoice)
        close();
}

void TfrmDBGridSelect::CloseSelect()
{
    close();
}

void TfrmDBGridSelect::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes the dialog; Esc with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseSelect();
        return;
    }
    // QDialog would take Enter for a default button: the grid's Enter is the choice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TfrmFormUseWndParent::keyPressEvent(event);
}

// --- TfrmDBGridSelectFilter

TfrmDBGridSelectFilter::TfrmDBGridSelectFilter(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDBGridSelect(dm, owner)
{
    setObjectName(QStringLiteral("frmDBGridSelectFilter"));
    // The base constructor gave pnlBottom a QHBoxLayout, so the static_cast holds.
    auto* bottom = static_cast<QHBoxLayout*>(pnlBottom->layout());
    lblFilter = new QLabel(QStringLiteral("Фильтр:"), pnlBottom);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    edtFilter = new QLineEdit(pnlBottom);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    SetHelpContext(edtFilter, 1046);
    lblFilter->setBuddy(edtFilter);
    bottom->addWidget(lblFilter);
    bottom->addWidget(edtFilter, 1);
    pnlBottom->show();
    // eventFilter below handles the edit's focus-out and its Enter key.
    edtFilter->installEventFilter(this);

    pmnSelect = new QMenu(this);
    pmnSelect->setObjectName(QStringLiteral("pmnSelect"));
    mnitFilter = pmnSelect->addAction(QStringLiteral("Фильтр..."));
    mnitFilter->setObjectName(QStringLiteral("mnitFilter"));
    mnitFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // WindowShortcut makes Ctrl+F work from anywhere in the dialog, the grid included. Adding the
    // action to the dialog makes the shortcut live even when the menu is not open.
    mnitFilter->setShortcutContext(Qt::WindowShortcut);
    mnitFilter->setStatusTip(QStringLiteral("Фильтр по имени партнера"));
    mnitFilter->setToolTip(QStringLiteral("Фильтр по имени партнера"));
    addAction(mnitFilter);
    connect(mnitFilter, &QAction::triggered, this, [this] { edtFilter->setFocus(Qt::ShortcutFocusReason); });
    dbgrdSelect->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the position in its viewport's coordinates, so the position is mapped from
    // the viewport to place the menu.
    connect(dbgrdSelect, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnSelect->popup(dbgrdSelect->viewport()->mapToGlobal(at)); });
}

TfrmDBGridSelectFilter::~TfrmDBGridSelectFilter()
{
    // The edit is destroyed later, with the other children, in the base QObject destructor.
    // Removing the filter first keeps events sent then from reaching the filter of a partly
    // destroyed object.
    edtFilter->removeEventFilter(this);
}

void TfrmDBGridSelectFilter::ApplyFilter()
{
    try {
        // The query is closed first so the new MASK value takes effect when it reopens.
        qrySelect->close();
        qrySelect->setParam(QStringLiteral("MASK"), edtFilter->text());
        qrySelect->open();
    } catch (const std::exception& e) {
        // A failed reopen is only reported, so no exception leaves ApplyFilter; the query stays as
        // the error left it.
        ShowErrorMessage(this, e);
    }
}

void TfrmDBGridSelectFilter::ShowSelect(ChoiceCallback onChoice, DialogCallback onChoiceDialog)
{
    if (FilterFirst) {
        // The edit's current text is offered as the starting value in the input box.
        QString text = edtFilter->text();
        if (!InputText(this, windowTitle(), QStringLiteral("Фильтр:"), text)) {
            // Nothing is shown; the dialog goes as if it had been closed.
            deleteLater();
            return;
        }
        edtFilter->setText(text);
        // The query is reopened before the dialog shows, so the grid comes up already filtered.
        ApplyFilter();
    }
    TfrmDBGridSelect::ShowSelect(std::move(onChoice), std::move(onChoiceDialog));
}

bool TfrmDBGridSelectFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFilter) {
        if (event->type() == QEvent::FocusOut) {
            // The visibility test keeps focus changes made while the dialog is hidden, before it
            // shows or while it closes, from reopening the query.
            if (isVisible())
                ApplyFilter();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter moves on to the grid without making a choice; the focus-out that follows
                // applies the filter.
                dbgrdSelect->setFocus(Qt::TabFocusReason);
                // Returning true keeps this Enter from reaching the edit and the dialog's own key
                // handling.
                return true;
            }
        }
    }
    return TfrmDBGridSelect::eventFilter(watched, event);
}
