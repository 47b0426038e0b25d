#pragma once

#include "widgets/ErrorMessage.h"
#include "widgets/WindowBases.h"

#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QToolButton;
class QVBoxLayout;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// A page that lists rows of a query in a grid: the base of every journal.
//
// The grid dbgrdBrowse shows qryBrowse, which works in its own transaction
// tractBrowse; the transaction stays open between refreshes and every
// refresh commits it first, so the list shows what others have saved. Rows
// are read from the server as the grid scrolls. The tool bar and the grid's
// pop-up menu carry "Новый" (Ins) and "Открыть"; Enter and a double click in
// the grid open the current row.
//
// The column layout of the grid is the user's: loaded when the page is
// attached, saved whenever the focus leaves the grid.
class TfrmDBGridBrowser : public TfrmPane {
    Q_OBJECT
public:
    TfrmDBGridBrowser(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDBGridBrowser() override;

    QString className() const override { return QStringLiteral("TfrmDBGridBrowser"); }

    // Shows the page and puts the focus into the grid.
    void showStep() override;
    // Attaches the page, loads the grid layout, then refreshes with key 0.
    void Attach(std::unique_ptr<TPaneInfo> info) override;

    // Writes the statement into qryBrowse->sql (cleared before) and binds its
    // parameters. Every journal gives its own; it may give the statement
    // reversed (qryBrowse->reverseSql), which else is the statement with its
    // trailing ORDER BY line reversed.
    virtual void BuildQuery() = 0;
    // Reads the list again and moves to the row whose PRKEY is key; key 0
    // means the current row's key. A list read from its end (Ctrl+End) is
    // read from its end again while its statement and parameters stay the
    // same; another period or filter reads it from its start.
    virtual void Refresh(int key);

    // "Новый" and "Открыть".
    virtual void NewDocument() { }
    virtual void OpenDocument() { }

    // Adds a band to the cool bar above the grid, after the bands already there.
    void AddOptionsBand(QWidget* band);

    // PRKEY of the current row; 0 when the list is empty or not open.
    int currentKey() const;
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    // Rows beyond the last fetched row that a refresh reads at most while it
    // looks for the row to keep current. A row further down is not looked for:
    // the list shows its first row.
    static constexpr int LocateFetchMargin = 1024;

    Query* qryBrowse = nullptr;
    fb::Transaction* tractBrowse = nullptr; // qryBrowse's own transaction
    TDBGrid* dbgrdBrowse = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnOpen = nullptr;
    QMenu* pmnBrowse = nullptr;
    QAction* mnitNew = nullptr;
    QAction* mnitOpen = nullptr;
    // Bands above the grid (the period bar, the partner bar, a journal's own)
    // and below it (the totals bar).
    QWidget* clbrOptions = nullptr;
    QVBoxLayout* bottomLayout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs a command, showing what it throws.
    template <class F>
    void Guarded(F&& command)
    {
        try {
            command();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
    }
    // Moves qryBrowse to the row with the key, reading further rows only
    // within the bound; false when it is not found.
    bool LocateKey(int key, int fetchLimit);

private:
    TdtmdlDataStoreProto& m_dm;
    // The window the page is shown in: when it becomes active again the list
    // is read again, so that documents other workstations entered meanwhile
    // appear (the current row is kept).
    QPointer<QWidget> m_watchedWindow;
    bool m_windowLeft = false;
};
