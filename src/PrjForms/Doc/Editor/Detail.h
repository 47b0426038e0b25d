#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class Field;
class QAction;
class QLabel;
class QMenu;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
class UserError;

namespace fb {
class Error;
class Statement;
class Transaction;
} // namespace fb

// The lines frame of a document editor: the lines grid over the lines query,
// which has a transaction of its own, the line commands and a status bar.
//
// Lines are written and committed as soon as they are entered: the database
// moves the stock when a line row is written. A refused write shows the
// server's message and leaves the line in edit state with what the user typed.
class TfrmDetail : public QWidget {
    Q_OBJECT
public:
    // What was being written when the database refused.
    enum class UpdateKind { Insert, Modify, Delete };
    // What the frame does after OnLineUpdateError: show the message (Fail) or
    // nothing, the owner having dealt with it (Abort).
    enum class UpdateAction { Fail, Abort };

    // The lines are read and written in a transaction of the frame's own, or
    // in the owner's (shared), so that what the owner writes with a line
    // commits with it.
    TfrmDetail(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr, fb::Transaction* shared = nullptr);
    ~TfrmDetail() override;

    // Guarded against re-entry: StartColumnEdit.
    virtual void ColumnEntered(Field& field);
    virtual void StartColumnEdit(Field& field);
    // Clears the events, the selection field and the key table; no document.
    virtual void InitFrame();
    // OnOwnerNotify, then OnEditableChanged.
    virtual void NotifyOwner();
    virtual void SetLinesEditable(bool on);
    // OnBeforeDeleteLine (which may refuse), then the current line is deleted
    // and the deletion written and committed. False when the line stays.
    virtual bool DeleteLine();
    // Unless a line is being inserted: fetches every line and shows their
    // number; then OnLinesCounted.
    virtual void RecountLines();
    // Key of a new line from the key table's generator.
    virtual void InitNewLine();
    // Refuses (UserError) a line the store cannot keep, before it is written.
    virtual void CheckLine(Query& lines);
    // Posts, writes and commits (keeping the transaction open) what is
    // pending. A refusal is shown (unless the owner suppresses it) and the
    // line stays in edit state with the user's values; false then.
    virtual bool ApplyLineChanges();
    // Closes the lines, sets the document key, opens them.
    virtual void ReopenLines();

    // Writes what is pending and returns to the same line (guarded against
    // re-entry); the row written is read back from the database.
    bool RefreshLines();
    // "Добавить наименование": a new empty line at the end, the name column selected.
    void AddLine();
    // "Удалить наименование": asks, then DeleteLine.
    void DeleteLineCommand();
    // Before the document is deleted with its lines: a line being inserted
    // is dropped, what is pending is written, then each line is checked with
    // OnBeforeDeleteLine. False when a line must stay (nothing is deleted).
    bool CheckEveryLineDeletion();

    int documentKey() const { return m_documentKey; }
    void setDocumentKey(int key) { m_documentKey = key; }
    const QString& keyTable() const { return m_keyTable; }
    void setKeyTable(const QString& table) { m_keyTable = table; }
    const QString& selectionField() const { return m_selectionField; }
    void setSelectionField(const QString& field) { m_selectionField = field; }
    bool linesEditable() const { return m_editable; }
    // The last write was refused.
    bool failed() const { return m_failed; }
    // Lines fetched (every line after RecountLines).
    int lineCount() const;
    // The current line is a new one not written yet.
    bool isInserting() const;

    // Status bar panels, counted from 0.
    void setStatusPanels(const QStringList& texts);
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    int statusPanelCount() const { return int(statusPanels.size()); }

    // Events set by the owner.
    std::function<void(TfrmDetail&)> OnOwnerNotify;
    std::function<void(TfrmDetail&)> OnLinesCounted;
    std::function<void(TfrmDetail&)> OnEditableChanged;
    // Before a line is deleted: the lines and the line's key; false keeps the line.
    std::function<bool(Query&, int)> OnBeforeDeleteLine;
    std::function<void(Query&)> OnBeforePostLine;
    std::function<void(Query&, const fb::Error&, UpdateAction&, UpdateKind)> OnLineUpdateError;
    // Lines are being written (added, changed or deleted) and are not
    // committed yet: the owner writes what follows them (the header's sums)
    // in the same transaction. What it throws refuses the write.
    std::function<void(TfrmDetail&)> OnLinesWriting;
    // The lines' transaction was committed or rolled back (a write, a refused
    // write): an owner sharing it takes up again what it held in it.
    std::function<void(TfrmDetail&, bool committed)> OnTransactionEnded;
    // The focus came into the lines from outside; false keeps the frame from
    // starting a line (the owner could not save its document).
    std::function<bool(TfrmDetail&)> OnEnterLines;

    TDBGrid* dbgrdDetail = nullptr;
    QWidget* stbrDetail = nullptr;
    QList<QLabel*> statusPanels;
    QMenu* ppmnDetail = nullptr;
    QAction* actDeleteLine = nullptr;
    QAction* actAddLine = nullptr;
    Query* qryDetail = nullptr;
    fb::Transaction* tractDetail = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key pressed in the grid (or its cell editor); true when handled.
    virtual bool GridKey(int key, Qt::KeyboardModifiers modifiers);
    // The current cell moved to another column of the same line.
    void CellChanged(int row, int column, int previousRow, int previousColumn);
    // Moves the current cell to the next visible column the user can change
    // on the same line; false when there is none.
    bool MoveToNextEditableColumn();
    // Commits an open cell editor into the line.
    void CommitCellEditor();
    // The lines grid got the focus.
    virtual void GridEntered();
    // The lines grid lost the focus to a control outside it.
    virtual void GridLeft();
    // After a refused write: back to the line, in edit state, with the user's values.
    void ReturnToFailedLine(int row);
    // Posts, writes and commits the lines with what the owner writes with them.
    void CommitLines();
    // A write of lines commits by ending the transaction once every line
    // has been read (else keeping it).
    bool endsLineTransaction() const;
    void TransactionEnded(bool committed);
    std::unique_ptr<fb::Transaction> m_ownTransaction;
    // A refused deletion: rolls the lines back, marks the frame failed and
    // reports the database's message (unless the owner handles it).
    void DeletionRefused(const fb::Error& e);
    void DeletionRefused(const UserError& e);
    void CommitDeletion();
    void RollBackDeletion();

    TdtmdlDataStoreProto& dataModule() const { return m_dm; }
    // Set while a line is appended for code that fills it itself.
    bool m_quietAppend = false;

private:
    void buildUi();
    UpdateKind pendingKind() const;
    int pendingRow() const;

    TdtmdlDataStoreProto& m_dm;
    // The key generator's statement, prepared once per key table.
    std::unique_ptr<fb::Statement> m_keyStatement;
    QString m_keyStatementTable;
    QString m_keyTable;
    QString m_selectionField;
    int m_documentKey = -1;
    bool m_editable = false;
    bool m_failed = false;
    bool m_inColumnEntered = false;
    bool m_refreshing = false;
    bool m_applying = false;
    bool m_hadFocus = false;
    bool m_writeQueued = false;
};
