#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QSizeGrip;
class QLineEdit;
class QVBoxLayout;
class TdtmdlDataStoreProto;

// A picking panel: a small borderless window laid exactly over the cell being
// typed in, with a search edit (edtFilter on pnlTop) and, below it, the list
// of a descendant. It narrows the list as the user types and hands the choice
// back through the callbacks.
//
// The caller creates the panel with its own window as owner, sets the
// callbacks and calls OpenPanel. When the panel closes (Enter accepts, Esc
// cancels, and activating another window cancels) it hides, calls back once —
// picked or cancelled, or not-found with the typed text when nothing was
// chosen and the caller gave that callback — and destroys itself (deleteLater).
// Errors thrown by the callbacks are swallowed: the panel always closes.
// Characters typed while the list has the focus go on in the search edit.
class TfrmKibitz : public QWidget {
    Q_OBJECT
public:
    TfrmKibitz(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TfrmKibitz() override;

    virtual QString className() const { return QStringLiteral("TfrmKibitz"); }

    std::function<void(TfrmKibitz&)> OnPicked;
    std::function<void(TfrmKibitz&)> OnCancelled;
    // Returns true when the caller handled the text (for example by creating
    // the goods); otherwise the panel goes on to the cancelled callback.
    std::function<bool(TfrmKibitz&, const QString& text)> OnNotFound;

    // Covers a cell of the given width and height whose top-left corner is at
    // (left, top) in global screen coordinates, with the text in the search
    // edit, and shows the panel. When the list cannot be read, the database's
    // message is shown and the panel closes as cancelled.
    virtual void OpenPanel(int width, int height, const QString& text, int top, int left);

    // Closes the panel: accepted (Enter) or not (Esc, another window activated).
    void ClosePanel(bool accept);

    // The last text of the search edit.
    const QString& filterText() const { return m_filterText; }
    bool isAccepted() const { return m_accepted; }
    // The panel opened upwards: the search edit lies at its bottom over the cell.
    bool opensUpwards() const { return m_upwards; }
    // Half of what the window's outer width adds to its client width: the
    // window system's frame and the frame the panel draws.
    int border() const;
    TdtmdlDataStoreProto& dataModule() const { return m_dm; }

    QWidget* pnlTop = nullptr;
    QLineEdit* edtFilter = nullptr;
    // The client panel below the search edit: descendants put their list here.
    QWidget* pnlClient = nullptr;

    // Height of a newly opened panel, search edit included.
    static constexpr int DefaultHeight = 260;

protected:
    // Puts the text into the search edit, sizes the panel to the cell's width
    // and places it over the cell, downwards or, near the bottom of the
    // screen, upwards.
    virtual void PlacePanel(int width, int height, const QString& text, int top, int left);
    // Focuses the search edit and shows the panel.
    virtual void ShowPanel();
    // The search edit's text changed: keeps it as the filter text.
    virtual void FilterChanged();
    // Closing accepted: calls the picked callback.
    virtual void AcceptPanel();
    // Closing not accepted: calls the cancelled callback.
    virtual void CancelPanel();
    // Loads the list (grid panels: opens the query; list panels: loads the items).
    virtual void OpenList() { }
    // After the list has been opened or loaded (list panels: fills the list).
    virtual void AfterOpenList() { }
    // List panels: sizes the list's column to the list.
    virtual void SizeListColumn() { }
    // A key pressed in the search edit, before the edit handles it; true when
    // the panel used it. Enter and Esc are handled before this.
    virtual bool FilterKey(QKeyEvent* event);
    // The path of a panel that chose nothing: the not-found callback with the
    // filter text when both are there (stops when it handled the text), else
    // CancelPanel.
    void NotFound();
    // Windows of the panel whose Enter and Esc close it (besides the search edit).
    void watchKeys(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TdtmdlDataStoreProto& m_dm;
    QVBoxLayout* m_layout = nullptr;
    QSizeGrip* m_grip = nullptr;
    QString m_filterText;
    bool m_accepted = false;
    bool m_closing = false;
    bool m_wasActive = false;
    bool m_upwards = false;
};
