#pragma once

#include "widgets/WindowBases.h"

#include <QString>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
class TfrmDBGridSelect;

namespace fb {
class Transaction;
}

// How the selection dialogs are run modally. The default shows the dialog and
// waits until it closes; tests put their own runner in place to work the
// dialog (the runner returns when it is done; a dialog still open then is
// closed).
namespace GridSelectModal {
using Runner = std::function<void(TfrmDBGridSelect& dialog)>;
// Replaces the runner; an empty one restores the default.
void SetRunner(Runner runner);
} // namespace GridSelectModal

// The selection dialog: a grid dbgrdSelect over the query qrySelect (with its
// own transaction tractSelect), a tool bar with the choose button "Открыть"
// (callers may rename it, for example "Выбрать") and, on the right,
// "Закрыть".
//
// The caller creates it with new, sets the caption (default "Выберите"), the
// grid columns (SetGridColumns on dbgrdSelect), the SQL and parameters of
// qrySelect and opens it, then calls ShowSelect. Enter or a double click in
// the grid, and the choose button, call the first callback, then the second
// (which reads the chosen row from qrySelect), then close the dialog when
// CloseAfterChoice is set. Esc and "Закрыть" close it without a choice.
// Closing destroys the dialog.
class TfrmDBGridSelect : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    using ChoiceCallback = std::function<void()>;
    using DialogCallback = std::function<void(TfrmDBGridSelect& dialog)>;

    TfrmDBGridSelect(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDBGridSelect() override;

    QString className() const override { return QStringLiteral("TfrmDBGridSelect"); }

    // Hooks of descendants: one run by ShowSelect before the dialog shows,
    // and an empty one.
    virtual void CreateHook() { }
    virtual void EmptyHook() { }
    // Shows the dialog modally with the two choice callbacks (either may be
    // empty) and returns when it has closed; the dialog is gone by then (or
    // at the next turn of the event loop).
    virtual void ShowSelect(ChoiceCallback onChoice, DialogCallback onChoiceDialog);

    // The choice: the callbacks, then the closing when asked for.
    void Choose();
    // Closing without a choice.
    void CloseSelect();

    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    // Close the dialog after a choice.
    bool CloseAfterChoice = false;
    // Shown maximised (the default) or in its normal size.
    bool ShowMaximized = true;

    Query* qrySelect = nullptr;
    fb::Transaction* tractSelect = nullptr; // qrySelect's own transaction
    TDBGrid* dbgrdSelect = nullptr;
    QToolBar* tlbarSelect = nullptr;
    QAction* actOpen = nullptr; // "Открыть", renameable
    QAction* actClose = nullptr; // "Закрыть"
    QToolButton* btnOpen = nullptr;
    QToolButton* btnClose = nullptr;
    QWidget* pnlBottom = nullptr; // under the grid; descendants put their lines there

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Runs the dialog modally (the runner in tests).
    void RunModal();

private:
    TdtmdlDataStoreProto& m_dm;
    ChoiceCallback m_onChoice;
    DialogCallback m_onChoiceDialog;
};

// A selection dialog with a filter line at the bottom: the label "Фильтр:" and
// the edit edtFilter, bound to the query parameter MASK. Leaving the edit
// reopens qrySelect with MASK = the edit's text; Enter in the edit moves to the
// grid; Ctrl+F (pop-up item "Фильтр...") puts the focus into the edit.
//
// With FilterFirst the filter is asked for before the dialog shows
// (InputText with the dialog's caption and the prompt "Фильтр:"); Cancel
// shows nothing.
class TfrmDBGridSelectFilter : public TfrmDBGridSelect {
    Q_OBJECT
public:
    TfrmDBGridSelectFilter(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDBGridSelectFilter() override;

    QString className() const override { return QStringLiteral("TfrmDBGridSelectFilter"); }

    void ShowSelect(ChoiceCallback onChoice, DialogCallback onChoiceDialog) override;

    // Reopens qrySelect with MASK = the edit's text.
    void ApplyFilter();

    bool FilterFirst = false;

    QLabel* lblFilter = nullptr;
    QLineEdit* edtFilter = nullptr;
    QMenu* pmnSelect = nullptr;
    QAction* mnitFilter = nullptr; // "Фильтр..." (Ctrl+F)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
