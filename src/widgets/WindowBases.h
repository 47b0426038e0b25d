#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QToolBar;
class QToolButton;

// Help context numbers of controls: the number the context help popup and the
// help window use for a control. 0 means none.
void SetHelpContext(QWidget* control, int context);
int HelpContext(const QWidget* control);

// The application title: the program name and the open store ("Pantrix: Склад").
// Warning boxes carry it as their caption. Until it is set it is the
// application's display name.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// Whether the program is ending at a request of the system (a shutdown, a
// logout, a signal): windows then keep what the user wrote instead of asking
// or undoing it, as a program that was killed would have kept it.
bool SystemEnding();
void SetSystemEnding(bool ending);

// What a page is opened with. Pages that need more derive their own request
// from it; a page opened without one gets an empty one.
class TPaneInfo {
public:
    virtual ~TPaneInfo() = default;
};

// The window that shows the pages: the main window. A page attaches itself to
// it; journals share its period.
class TPaneHost {
public:
    virtual ~TPaneHost();

    // The panel that takes the tool bar of the page shown.
    virtual QWidget* browserMenuPanel() = 0;
    // The working area the page fills.
    virtual QWidget* paneParent() = 0;

    // The journal period shared by every journal: documents dated from
    // PeriodStart to PeriodEnd inclusive (moments, as document dates carry a
    // time of day).
    QDateTime PeriodStart;
    QDateTime PeriodEnd;

    // The page shown in the working area; null when none.
    virtual class TfrmPane* currentPane() const { return nullptr; }
    // Opens the help at a context number (0: contents) for a window.
    virtual void showHelpFor(QWidget* owner, int context)
    {
        (void)owner;
        (void)context;
    }
    // Whether the user may run the command that opens the page or window of
    // the class (rights switch commands off); classes without a command are allowed.
    virtual bool commandAllowed(const QString& className) const
    {
        (void)className;
        return true;
    }

    // The main window, once it has registered itself; null before.
    static TPaneHost* main();
    static void setMain(TPaneHost* host);
};

// Common base of pages and editor windows.
//
// Users' saved layouts are keyed by window class names, so every window
// reports its class name itself; the names never come from the C++ type.
class TfrmRun : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRun(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TfrmRun() override;

    virtual QString className() const { return QStringLiteral("TfrmRun"); }
};

// A page of the main window's working area: borderless, fills the working
// area; a tool bar tlbarBrowserMenu (52 px high, buttons 65 × 52, wider when their
// captions) that moves into the main window while the page is shown, and the
// client panel pnlPane that holds the page's own controls.
class TfrmPane : public TfrmRun {
    Q_OBJECT
public:
    explicit TfrmPane(QWidget* owner = nullptr);
    ~TfrmPane() override;

    QString className() const override { return QStringLiteral("TfrmPane"); }
    // The caption the main window shows above the page.
    virtual QString caption() const { return windowTitle(); }

    // Shows the page. Pages override it, for example to put the focus into their grid.
    virtual void showStep();
    // Moves the tool bar into the host's panel, puts the page into the host's
    // working area, keeps the request, shows the page and runs the show step. The host is the
    // one set with setPaneHost, else the main window.
    virtual void Attach(std::unique_ptr<TPaneInfo> info);
    // Asked before the page is destroyed because another page replaces it or
    // the program ends. May throw; the main window ignores what it throws.
    virtual void closePane() { }

    TPaneInfo* paneInfo() const { return m_info.get(); }
    void setPaneHost(TPaneHost* host) { m_host = host; }
    TPaneHost* paneHost() const;

    // A button of the tool bar for the action, in the tool bar's button size.
    QToolButton* addBrowserButton(QAction* action);

    QToolBar* tlbarBrowserMenu = nullptr;
    QWidget* pnlPane = nullptr;

private:
    std::unique_ptr<TPaneInfo> m_info;
    TPaneHost* m_host = nullptr;
    QPointer<QToolBar> m_toolbar; // lives in the host's panel once attached
};

// A window with its own task bar button (no parent window): the document
// editors. It frees itself when closed, and closes when its owner goes away.
class TfrmOnTaskBar : public TfrmRun {
    Q_OBJECT
public:
    explicit TfrmOnTaskBar(QWidget* owner = nullptr);
    ~TfrmOnTaskBar() override;

    QString className() const override { return QStringLiteral("TfrmOnTaskBar"); }
    QWidget* owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
};

// A window kept above its owner's window: dialogs, selection and progress windows.
class TfrmFormUseWndParent : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFormUseWndParent(QWidget* owner = nullptr, Qt::WindowFlags flags = {});
    ~TfrmFormUseWndParent() override;

    virtual QString className() const { return QStringLiteral("TfrmFormUseWndParent"); }
    // Moves the window to the middle of its owner's window (of the screen without one).
    void centerOnOwner();
};
