/*
 * Shows a document's lines in a grid over a query that keeps posted changes cached until they are
 * written in a transaction, either the owner's shared one or one the frame makes itself. The owner
 * resets the frame with InitFrame, sets its hooks, key table, selection column and document key,
 * and reads the lines with ReopenLines. Keys, clicks and focus changes on the grid go through
 * eventFilter to GridKey, GridEntered and GridLeft, which write a line when the user leaves it, by
 * a column move, row move, Enter or leaving the grid. The write goes through ApplyLineChanges and
 * CommitLines, and deletion through DeleteLine and CommitDeletion. A refused write returns the
 * line to editing, and the owner hears of each step through the On… hooks. The flags m_applying,
 * m_refreshing and m_inColumnEntered stop these paths from re-entering one another.
 */
#include "Doc/Editor/Detail.h"

#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/GridLayout.h"
#include "widgets/KeyQueue.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WindowBases.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Sets a flag for its lifetime.
class FlagGuard {
public:
    // The flag is set here and reset to false, not to its earlier value, on destruction, also when
    // an exception leaves the scope; each re-entrant caller checks the flag before taking a guard.
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

// With no shared transaction given, the frame makes one on the main database and owns it; either
// way every read and write of the lines goes through tractDetail.
TfrmDetail::TfrmDetail(TdtmdlDataStoreProto& dm, QWidget* parent, fb::Transaction* shared) : QWidget(parent), m_dm(dm)
{
    if (!shared) {
        m_ownTransaction = std::make_unique<fb::Transaction>(dm.dbMain);
        shared = m_ownTransaction.get();
    }
    tractDetail = shared;
    qryDetail = new Query(*tractDetail, this);
    // Cached updates keep posted lines in the query until applyUpdates writes them in CommitLines
    // or CommitDeletion, so a post alone never reaches the database.
    qryDetail->setCachedUpdates(true);
    // Every post first runs the overridable CheckLine, then the owner's OnBeforePostLine.
    qryDetail->beforePost = [this](Query& q) {
        CheckLine(q);
        if (OnBeforePostLine)
            OnBeforePostLine(q);
    };
    // A line posted by the grid itself (moving to another line) is written
    // as soon as the grid has settled.
    qryDetail->afterPost = [this](Query&) {
        // Posts made by ApplyLineChanges itself must not queue another write, and a burst of posts
        // queues only one.
        if (m_applying || m_writeQueued)
            return;
        m_writeQueued = true;
        // The write waits in TKeyQueue until the grid has finished moving rows; by then the line
        // may be in editing again or already written, so the state is checked once more.
        TKeyQueue::Post(this, [this] {
            m_writeQueued = false;
            try {
                if (qryDetail->isOpen() && !qryDetail->isEditing() && qryDetail->updatesPending() && RefreshLines())
                    RecountLines();
            } catch (const std::exception& e) {
                // The queued call has no caller to catch for it, so errors are shown here.
                ShowErrorMessage(this, e);
            }
        });
    };
    buildUi();
}

// qryDetail is a child of this widget and would otherwise outlive m_ownTransaction, a member
// destroyed just after this body, so it is deleted here explicitly.
TfrmDetail::~TfrmDetail()
{
    // The statements go before the transaction they work in.
    m_keyStatement.reset();
    delete qryDetail;
    qryDetail = nullptr;
}

void TfrmDetail::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dbgrdDetail = new TDBGrid(this);
    dbgrdDetail->setObjectName(QStringLiteral("dbgrdDetail"));
    dbgrdDetail->setQuery(qryDetail);
    dbgrdDetail->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Through these filters every key, click and focus change on the grid reaches eventFilter
    // before the grid handles it.
    dbgrdDetail->installEventFilter(this);
    dbgrdDetail->viewport()->installEventFilter(this);
    layout->addWidget(dbgrdDetail, 1);

    stbrDetail = new QWidget(this);
    stbrDetail->setObjectName(QStringLiteral("stbrDetail"));
    auto* status = new QHBoxLayout(stbrDetail);
    status->setContentsMargins(2, 1, 2, 1);
    status->setSpacing(2);
    layout->addWidget(stbrDetail);
    // Panel 0 is a caption; panel 1 holds the line count that RecountLines writes.
    setStatusPanels({QStringLiteral("Позиций:"), QString()});

    ppmnDetail = new QMenu(this);
    actDeleteLine = ppmnDetail->addAction(QStringLiteral("Удалить наименование"));
    actDeleteLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // With WidgetShortcut the keys fire only in the widget holding the action; in the grid the
    // same keys are taken by GridKey.
    actDeleteLine->setShortcutContext(Qt::WidgetShortcut);
    actAddLine = ppmnDetail->addAction(QStringLiteral("Добавить наименование"));
    actAddLine->setShortcut(QKeySequence(Qt::Key_Insert));
    actAddLine->setShortcutContext(Qt::WidgetShortcut);
    connect(actDeleteLine, &QAction::triggered, this, &TfrmDetail::DeleteLineCommand);
    connect(actAddLine, &QAction::triggered, this, &TfrmDetail::AddLine);
    dbgrdDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgrdDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ppmnDetail->popup(dbgrdDetail->viewport()->mapToGlobal(at)); });

    // A move with no new current cell is ignored; a previous index that was invalid arrives as row
    // and column -1.
    connect(dbgrdDetail->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.isValid())
                    CellChanged(current.row(), current.column(), previous.row(), previous.column());
            });
}

// Replaces every panel: the old labels are deleted and one sunken label per text is added in
// order, so panel indexes follow the list given.
void TfrmDetail::setStatusPanels(const QStringList& texts)
{
    auto* layout = static_cast<QHBoxLayout*>(stbrDetail->layout());
    for (QLabel* label : statusPanels)
        delete label;
    statusPanels.clear();
    for (const QString& text : texts) {
        auto* label = new QLabel(text, stbrDetail);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(60);
        layout->addWidget(label);
        statusPanels.append(label);
    }
}

void TfrmDetail::setStatusText(int panel, const QString& text)
{
    // An index outside the panels is ignored, and statusText returns an empty string for one.
    if (panel >= 0 && panel < statusPanels.size())
        statusPanels[panel]->setText(text);
}

QString TfrmDetail::statusText(int panel) const
{
    return panel >= 0 && panel < statusPanels.size() ? statusPanels[panel]->text() : QString();
}

int TfrmDetail::lineCount() const
{
    // A closed query counts as no lines; RecountLines fetches every row before it counts.
    return qryDetail->isOpen() ? qryDetail->rowCount() : 0;
}

bool TfrmDetail::isInserting() const
{
    // True only while an appended line is not yet posted; a posted new line waiting to be written
    // is found through its row status in pendingKind instead.
    return qryDetail->state() == Query::State::Insert;
}

// A call that comes while StartColumnEdit is already running, for example through CellChanged,
// returns at once.
void TfrmDetail::ColumnEntered(Field& field)
{
    if (m_inColumnEntered)
        return;
    FlagGuard guard(m_inColumnEntered);
    StartColumnEdit(field);
}

// Subclasses override this to start work on the entered column; the base does nothing.
void TfrmDetail::StartColumnEdit(Field&) { }

// Drops every owner hook, sets the document key to -1 and clears the failed and editable flags, so
// the frame can serve another owner; the grid keeps its editable state until SetLinesEditable.
void TfrmDetail::InitFrame()
{
    OnOwnerNotify = nullptr;
    OnLinesCounted = nullptr;
    OnEditableChanged = nullptr;
    OnBeforeDeleteLine = nullptr;
    OnBeforePostLine = nullptr;
    OnLineUpdateError = nullptr;
    OnLinesWriting = nullptr;
    OnTransactionEnded = nullptr;
    OnEnterLines = nullptr;
    m_selectionField.clear();
    m_keyTable.clear();
    m_documentKey = -1;
    m_failed = false;
    m_editable = false;
}

void TfrmDetail::NotifyOwner()
{
    // The owner is told first, then any editable-state listener.
    if (OnOwnerNotify)
        OnOwnerNotify(*this);
    if (OnEditableChanged)
        OnEditableChanged(*this);
}

void TfrmDetail::SetLinesEditable(bool on)
{
    m_editable = on;
    dbgrdDetail->setEditable(on);
    // Editing works cell by cell; viewing selects whole lines.
    dbgrdDetail->setRowSelect(!on);
    if (OnEditableChanged)
        OnEditableChanged(*this);
}

// Names the kind of write that is pending, for OnLineUpdateError. An open insert, or a posted row
// still marked Inserted, is an Insert. Pending updates with no changed row found are taken as a
// Delete. Everything else is a Modify.
TfrmDetail::UpdateKind TfrmDetail::pendingKind() const
{
    if (qryDetail->state() == Query::State::Insert)
        return UpdateKind::Insert;
    const int row = pendingRow();
    if (row >= 0 && qryDetail->rowStatus(row) == Query::RowStatus::Inserted)
        return UpdateKind::Insert;
    if (row < 0 && qryDetail->updatesPending() && !qryDetail->isEditing())
        return UpdateKind::Delete;
    return UpdateKind::Modify;
}

// Returns the row being edited; otherwise the first row whose status is not Unmodified; otherwise
// -1.
int TfrmDetail::pendingRow() const
{
    if (qryDetail->isEditing())
        return qryDetail->recNo();
    for (int row = 0; row < qryDetail->rowCount(); ++row) {
        if (qryDetail->rowStatus(row) != Query::RowStatus::Unmodified)
            return row;
    }
    return -1;
}

// Writes the edited or posted line and returns whether it was written. A call made while a write
// is running, or with the lines closed, only reports the last result from m_failed.
bool TfrmDetail::ApplyLineChanges()
{
    if (!qryDetail->isOpen() || m_applying)
        return !m_failed;
    // Nothing to write counts as success and leaves m_failed as it was.
    if (!qryDetail->isEditing() && !qryDetail->updatesPending())
        return true;
    // While this is set, afterPost queues no write and CellChanged ignores the cell moves made
    // here.
    FlagGuard guard(m_applying);
    // Kind and row are read before CommitLines posts the line; after the post, pendingRow would
    // find only the first changed row.
    const UpdateKind kind = pendingKind();
    const int row = pendingRow();
    try {
        CommitLines();
        m_failed = false;
    } catch (const fb::Error& e) {
        // The owner learns that the transaction ended uncommitted before the error hook runs.
        TransactionEnded(false);
        m_failed = true;
        UpdateAction action = UpdateAction::Fail;
        // The hook may change action from Fail to take the error over; left at Fail, the database
        // message is shown.
        if (OnLineUpdateError)
            OnLineUpdateError(*qryDetail, e, action, kind);
        // The refused line goes back into editing, keeping its values, so the user can correct it.
        ReturnToFailedLine(row);
        if (action == UpdateAction::Fail)
            ShowErrorMessage(this, e);
    } catch (const UserError& e) {
        TransactionEnded(false);
        m_failed = true;
        ReturnToFailedLine(row);
        ShowWarning(this, e.message());
    }
    if (m_failed)
        return false;
    TransactionEnded(true);
    return true;
}

bool TfrmDetail::endsLineTransaction() const
{
    // A line's write also changes the document's header, which the owner
    // locked in the same transaction: the engine then reads every earlier
    // version of the header it still keeps, and a transaction committed with
    // retaining keeps all of them, so that a line cost more the longer the
    // document was. Ending the transaction lets them go. Lines not all read
    // yet keep the transaction, whose end would close their cursor.
    return qryDetail->allFetched() && !qryDetail->canFetchBefore();
}

// Posts any open edit, applies the cached changes, lets OnLinesWriting act in the same
// transaction, then commits. commitUpdates clears the cache only after the commit succeeds, so a
// failure leaves the changes pending for the next try.
void TfrmDetail::CommitLines()
{
    fb::TransactionGuard work(*tractDetail,
                              endsLineTransaction() ? fb::TransactionGuard::Mode::Ending : fb::TransactionGuard::Mode::Retaining);
    qryDetail->post();
    qryDetail->applyUpdates();
    if (OnLinesWriting)
        OnLinesWriting(*this);
    work.commit();
    qryDetail->commitUpdates();
}

// Errors in the owner's hook are shown here and not passed on, so a failing hook cannot make a
// committed write look refused.
void TfrmDetail::TransactionEnded(bool committed)
{
    if (!OnTransactionEnded)
        return;
    try {
        OnTransactionEnded(*this, committed);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

// Moves back to the refused row and reopens it for editing; nothing moves while still editing or
// for row -1. Errors are swallowed because the values stay in the query anyway.
void TfrmDetail::ReturnToFailedLine(int row)
{
    try {
        if (qryDetail->isEditing() || row < 0)
            return;
        if (qryDetail->recNo() != row)
            qryDetail->moveTo(row);
        qryDetail->edit();
    } catch (const std::exception&) {
        // The line keeps its values in the query either way.
    }
}

// Writes pending changes unless a refresh is already running, in which case it returns the last
// result. The callers use it as a gate before adding, deleting, recounting or leaving the grid.
bool TfrmDetail::RefreshLines()
{
    if (m_refreshing)
        return !m_failed;
    FlagGuard guard(m_refreshing);
    return ApplyLineChanges();
}

// The query is closed before the key parameter changes, and the transaction is started only if it
// is not already running, before the lines are read again.
void TfrmDetail::ReopenLines()
{
    qryDetail->close();
    qryDetail->setParam(QStringLiteral("PRKEY"), m_documentKey);
    tractDetail->startIfNeeded();
    qryDetail->open();
}

void TfrmDetail::CheckLine(Query&) { }

// Counts nothing while a new line is unposted, so the count never includes it. Every row is
// fetched first, then panel 1 and OnLinesCounted get the total.
void TfrmDetail::RecountLines()
{
    if (isInserting() || !qryDetail->isOpen())
        return;
    qryDetail->fetchAll();
    setStatusText(1, QString::number(qryDetail->rowCount()));
    if (OnLinesCounted)
        OnLinesCounted(*this);
}

// Fills the new line's PRKEY from the generator named after m_keyTable: a key table ABC reads
// ABC_PRKEY_GEN.
void TfrmDetail::InitNewLine()
{
    // The generator's next value, read through a statement kept prepared
    // (generators stand outside transactions).
    if (!m_keyStatement || m_keyStatementTable != m_keyTable) {
        RequireIdentifier(m_keyTable);
        auto statement = std::make_unique<fb::Statement>(*tractDetail);
        statement->prepare(QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN,1) FROM RDB$DATABASE").arg(m_keyTable));
        m_keyStatement = std::move(statement);
        m_keyStatementTable = m_keyTable;
    }
    tractDetail->startIfNeeded();
    m_keyStatement->execute();
    const bool fetched = m_keyStatement->fetch();
    // With no row fetched, PRKEY is set to a null value.
    const QVariant key = fetched ? m_keyStatement->value(0) : QVariant();
    // The cursor is closed so that the next execute can reuse the prepared statement.
    m_keyStatement->closeCursor();
    qryDetail->field(QStringLiteral("PRKEY")).setValue(key);
}

// Deletes the current line and writes the deletion at once. It returns false when there is nothing
// to delete, a pending write fails, the owner's hook refuses, the line cannot be found again, or
// the database refuses.
bool TfrmDetail::DeleteLine()
{
    if (!qryDetail->isOpen() || qryDetail->isEmpty())
        return false;
    // An unposted new line is cancelled first; if that leaves no lines, there is nothing to
    // delete.
    if (qryDetail->isEditing() && isInserting()) {
        qryDetail->cancel();
        if (qryDetail->isEmpty())
            return false;
    }
    // Pending edits are written first, so the deletion commits on its own.
    if (!RefreshLines())
        return false;
    // The key is read before the hook runs, so the line can be found again afterwards.
    const int key = int(qryDetail->field(QStringLiteral("PRKEY")).asInteger());
    if (OnBeforeDeleteLine && !OnBeforeDeleteLine(*qryDetail, key))
        return false;
    // The line may have moved while the owner looked at the database.
    if (qryDetail->field(QStringLiteral("PRKEY")).asInteger() != key && !qryDetail->locate(QStringLiteral("PRKEY"), key))
        return false;
    try {
        qryDetail->deleteRow();
        CommitDeletion();
    } catch (const fb::Error& e) {
        DeletionRefused(e);
        return false;
    } catch (const UserError& e) {
        DeletionRefused(e);
        return false;
    }
    return true;
}

// Asks OnBeforeDeleteLine about each line in turn and stops at the first refusal; nothing is
// deleted here. Without a hook every line passes.
bool TfrmDetail::CheckEveryLineDeletion()
{
    if (!qryDetail->isOpen())
        return true;
    if (isInserting())
        qryDetail->cancel();
    if (!RefreshLines())
        return false;
    if (!OnBeforeDeleteLine)
        return true;
    qryDetail->fetchAll();
    for (int row = 0; row < qryDetail->rowCount(); ++row) {
        qryDetail->moveTo(row);
        const int key = int(qryDetail->field(QStringLiteral("PRKEY")).asInteger());
        if (!OnBeforeDeleteLine(*qryDetail, key))
            return false;
        // The owner may have read the lines again.
        qryDetail->fetchAll();
        // When the line just checked is gone, the rows after it have moved up by one, so the same
        // index is checked again: with key 17 at row 2 removed, --row and then ++row give row 2
        // again, which now holds the old row 3.
        if (!qryDetail->locate(QStringLiteral("PRKEY"), key))
            --row;
    }
    return true;
}

// The row is already deleted in the cache; this writes it, lets OnLinesWriting act in the same
// transaction, commits, then clears the cache. Only success resets m_failed.
void TfrmDetail::CommitDeletion()
{
    fb::TransactionGuard work(*tractDetail,
                              endsLineTransaction() ? fb::TransactionGuard::Mode::Ending : fb::TransactionGuard::Mode::Retaining);
    qryDetail->applyUpdates();
    if (OnLinesWriting)
        OnLinesWriting(*this);
    work.commit();
    qryDetail->commitUpdates();
    m_failed = false;
    TransactionEnded(true);
}

void TfrmDetail::RollBackDeletion()
{
    // Nothing of the deletion stays: the lines come back as they were.
    try {
        // A rollback error is ignored, because the cached deletion is cancelled either way.
        tractDetail->rollbackRetaining();
    } catch (const fb::Error&) {
    }
    qryDetail->cancelUpdates();
    // Marking the frame failed makes re-entrant ApplyLineChanges and RefreshLines calls report
    // false until a later write succeeds.
    m_failed = true;
    TransactionEnded(false);
}

void TfrmDetail::DeletionRefused(const fb::Error& e)
{
    RollBackDeletion();
    UpdateAction action = UpdateAction::Fail;
    // As with line writes, the hook may set an action other than Fail to take over the message.
    if (OnLineUpdateError)
        OnLineUpdateError(*qryDetail, e, action, UpdateKind::Delete);
    if (action == UpdateAction::Fail)
        ShowErrorMessage(this, e);
}

void TfrmDetail::DeletionRefused(const UserError& e)
{
    RollBackDeletion();
    // Errors from the program's own checks go straight to the message, without the hook.
    ShowErrorMessage(this, e);
}

// Adds a line only when editable, open and not already inserting, and only after pending changes
// are written.
void TfrmDetail::AddLine()
{
    if (!m_editable || !qryDetail->isOpen() || isInserting())
        return;
    if (!RefreshLines())
        return;
    try {
        qryDetail->append();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    // The name column of the new line is selected; entering it starts picking.
    Field* field = m_selectionField.isEmpty() ? nullptr : qryDetail->findField(m_selectionField);
    if (!field)
        return;
    int column = -1;
    // The last grid column whose field name matches, ignoring case, is the one selected.
    for (int c = 0; c < dbgrdDetail->gridColumnCount(); ++c) {
        if (dbgrdDetail->columnFieldName(c).compare(m_selectionField, Qt::CaseInsensitive) == 0)
            column = c;
    }
    if (column >= 0 && qryDetail->recNo() >= 0) {
        const QModelIndex index = dbgrdDetail->model()->index(qryDetail->recNo(), column);
        // The guard stops the cell move from running ColumnEntered through CellChanged, so
        // ColumnEntered runs just once, below.
        FlagGuard guard(m_inColumnEntered);
        dbgrdDetail->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // ColumnEntered runs even when no grid column shows the field.
    ColumnEntered(*field);
}

// An unposted new line is dropped without asking; any other line needs the user's Yes, with No as
// the default button.
void TfrmDetail::DeleteLineCommand()
{
    if (!m_editable || !qryDetail->isOpen() || qryDetail->isEmpty())
        return;
    if (isInserting()) {
        qryDetail->cancel();
        return;
    }
    const int answer
        = Messages().question(this, QStringLiteral("Удаление"), QStringLiteral("Вы уверенны, что хотите удалить запись?"),
                              MessageService::Yes | MessageService::No, MessageService::No);
    if (answer != MessageService::Yes)
        return;
    try {
        // The lines are recounted only when the deletion went through.
        if (DeleteLine())
            RecountLines();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

// Pushes the open cell editor's text into the model and closes it, so that a key handled by
// GridKey acts on the value just typed.
void TfrmDetail::CommitCellEditor()
{
    if (!dbgrdDetail->isEditorOpen())
        return;
    // The open cell editor is the visible child of the grid's viewport.
    QWidget* editor = nullptr;
    // Only visible direct children of the viewport are considered; when several are visible, the
    // last one is taken.
    for (QWidget* child : dbgrdDetail->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            editor = child;
    }
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = dbgrdDetail->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmDetail::CellChanged(int row, int column, int previousRow, int previousColumn)
{
    // Row moves made while a write or refresh is running come from the write itself and are
    // ignored.
    if (m_applying || m_refreshing || !qryDetail->isOpen())
        return;
    // Columns without a field give null.
    Field* field = dbgrdDetail->columnField(column);
    if (row == previousRow && column != previousColumn && qryDetail->state() == Query::State::Edit) {
        // Leaving a column of an edited line writes the change.
        if (ApplyLineChanges())
            RecountLines();
        return;
    }
    // Reaching the selection column of an unposted new line starts work there through
    // ColumnEntered.
    if (field && isInserting() && field->fieldName().compare(m_selectionField, Qt::CaseInsensitive) == 0)
        ColumnEntered(*field);
}

// Returns true when the key was handled here and must not reach the grid; false lets the grid
// handle it as usual.
bool TfrmDetail::GridKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Insert:
        // Insert with Ctrl or Shift is left to the grid.
        if (ctrl || shift)
            return false;
        CommitCellEditor();
        AddLine();
        return true;
    case Qt::Key_Delete:
        // Delete without Ctrl reaches the grid.
        if (!ctrl)
            return false;
        CommitCellEditor();
        DeleteLineCommand();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (dbgrdDetail->isEditorOpen()) {
            // The cell editor's delegate commits the text on its own, queued;
            // moving on waits for it, and so do the keys typed meanwhile.
            TKeyQueue::Post(this, [this, key, modifiers] {
                try {
                    // A refused text keeps its editor open for correction: the
                    // Enter ends there (taking it again would post it again, for
                    // ever, and hold every key typed after it).
                    if (dbgrdDetail->isEditorKept())
                        return;
                    // The closed editor leaves the focus with the grid.
                    if (!dbgrdDetail->isEditorOpen())
                        dbgrdDetail->setFocus();
                    // The same key is taken again, now mostly with the editor closed, so it goes
                    // on to the column move below.
                    GridKey(key, modifiers);
                } catch (const std::exception& e) {
                    ShowErrorMessage(this, e);
                }
            });
            return true;
        }
        // Enter moves on to the next column the user can change, and recounts.
        const QModelIndex current = dbgrdDetail->currentIndex();
        // When no editable column is left to the right, an edited line is written and counted:
        // Enter in the last editable column of a changed line writes it.
        if (current.isValid() && !MoveToNextEditableColumn() && qryDetail->isEditing() && ApplyLineChanges())
            RecountLines();
        // Whenever no line is being edited, even right after a refused write has been cancelled,
        // the count is refreshed.
        if (!qryDetail->isEditing())
            RecountLines();
        return true;
    }
    case Qt::Key_Escape:
        // With an open editor, Escape goes to the editor to drop the typed text.
        if (dbgrdDetail->isEditorOpen())
            return false;
        if (qryDetail->isEditing() || qryDetail->updatesPending()) {
            // Drops the change that could not be written.
            qryDetail->cancel();
            qryDetail->cancelUpdates();
            // The cleared flag stops later calls from reporting the dropped failure.
            m_failed = false;
            RecountLines();
            return true;
        }
        return false;
    case Qt::Key_Down:
        // Down in an empty list, or on the last line once every line is fetched, adds a new line
        // instead of moving. Otherwise Down falls through to the other moving keys.
        if (m_editable && !isInserting() && qryDetail->isOpen()
            && (qryDetail->isEmpty() || (qryDetail->allFetched() && qryDetail->recNo() == qryDetail->rowCount() - 1))) {
            CommitCellEditor();
            AddLine();
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The line is written before the grid leaves it; a refusal keeps it.
        if (qryDetail->isEditing() && !isInserting()) {
            CommitCellEditor();
            if (!ApplyLineChanges())
                return true;
            RecountLines();
        }
        // Returning false lets the grid move after the write succeeded.
        return false;
    default:
        return false;
    }
}

// Walks the columns in on-screen order, starting right of the current cell and skipping hidden and
// read-only ones; it returns false when none is left in the line.
bool TfrmDetail::MoveToNextEditableColumn()
{
    const QModelIndex current = dbgrdDetail->currentIndex();
    if (!current.isValid())
        return false;
    for (int v = dbgrdDetail->visualColumn(current.column()) + 1; v < dbgrdDetail->gridColumnCount(); ++v) {
        const int logical = dbgrdDetail->logicalColumn(v);
        const QModelIndex next = dbgrdDetail->model()->index(current.row(), logical);
        if (!dbgrdDetail->isColumnHidden(logical) && (next.flags() & Qt::ItemIsEditable)) {
            dbgrdDetail->setCurrentIndex(next);
            return true;
        }
    }
    return false;
}

void TfrmDetail::GridEntered()
{
    // OnEnterLines can veto entering; otherwise an empty editable list gets its first line at
    // once.
    if (OnEnterLines && !OnEnterLines(*this))
        return;
    if (m_editable && qryDetail->isOpen() && qryDetail->isEmpty() && !isInserting())
        AddLine();
}

void TfrmDetail::GridLeft()
{
    // Leaving the grid writes the edited line; an unposted new line stays as it is.
    if (qryDetail->isOpen() && !isInserting()) {
        CommitCellEditor();
        if (ApplyLineChanges())
            RecountLines();
    }
    // The user's column widths and order are kept under the window's class name.
    if (auto* owner = qobject_cast<TfrmRun*>(window()))
        SaveGridLayout(owner->className(), *dbgrdDetail, m_dm);
}

bool TfrmDetail::eventFilter(QObject* watched, QEvent* event)
{
    try {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == dbgrdDetail || watched == dbgrdDetail->viewport()) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (GridKey(key->key(), key->modifiers())) {
                    event->accept();
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonPress:
            // A click on another row first writes the edited line; a refused write swallows the
            // click, so the refused line stays current.
            if (watched == dbgrdDetail->viewport() && qryDetail->isEditing() && !isInserting()) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                const QModelIndex at = dbgrdDetail->indexAt(mouse->position().toPoint());
                if (at.isValid() && at.row() != qryDetail->recNo()) {
                    CommitCellEditor();
                    if (!ApplyLineChanges())
                        return true;
                }
            }
            break;
        case QEvent::FocusIn:
            // Entering counts only once per visit, so focus coming back from the grid's own cell
            // editor or from another window does not run GridEntered again.
            if (watched == dbgrdDetail && !m_hadFocus) {
                m_hadFocus = true;
                GridEntered();
            }
            break;
        case QEvent::FocusOut:
            if (watched == dbgrdDetail) {
                QWidget* next = QApplication::focusWidget();
                // The grid counts as left only when focus goes nowhere or to another widget of the
                // same window; moving into a cell editor or to another window keeps it entered.
                if (!next
                    || (!dbgrdDetail->isAncestorOf(next) && next != dbgrdDetail && next->window() == dbgrdDetail->window())) {
                    m_hadFocus = false;
                    GridLeft();
                }
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // Nothing may cross the event loop.
        ShowErrorMessage(this, e);
        // After an error the event is swallowed and does not reach the grid.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
