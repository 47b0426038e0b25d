#pragma once

#include "db/Master.h"
#include "widgets/WindowBases.h"

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TRunningCopy;
class TdtmdlDataStoreProto;

// The page shown for a command whose page is not part of the program yet.
class TfrmNotBuiltPane : public TfrmPane {
    Q_OBJECT
public:
    TfrmNotBuiltPane(const QString& className, const QString& caption, QWidget* owner = nullptr);
    ~TfrmNotBuiltPane() override;

    // It stands for the page of that class.
    QString className() const override { return m_className; }
    QString caption() const override { return m_caption; }

    // "Раздел «<caption>» пока не реализован."
    static QString MessageText(const QString& caption);

    QLabel* lblMessage = nullptr;

private:
    QString m_className;
    QString m_caption;
};

// The frame of the main window: the tool bar frame with "Переход", "Справка"
// and "Выход", the caption bar, the working area that shows one page at a
// time, the splash panel, help, store switching and the shutdown sequence.
// The concrete main window adds the commands of the trade.
//
// A concrete window builds its own controls in its constructor and then calls
// initialize(), which runs the creation steps that call the virtual operations.
class TfrmMainProto : public QMainWindow, public TPaneHost {
    Q_OBJECT
public:
    explicit TfrmMainProto(TdtmdlDataStoreProto& dm, QWidget* parent = nullptr);
    ~TfrmMainProto() override;

    TdtmdlDataStoreProto& dm() const { return m_dm; }

    // The main window of the run, once registered; null before and after.
    static TfrmMainProto* instance();

    // --- virtual operations

    // The window title without a page.
    virtual QString windowTitleText() const = 0;
    // The application title (the caption of warning boxes, what other running
    // copies read).
    virtual QString applicationTitleText() const { return windowTitleText(); }
    // Makes this window the program's main window.
    virtual void registerGlobally() = 0;
    // Sets the window caption and the application title.
    virtual void setCaptions();
    // The what's-this mode: the next click shows the popup of a control.
    virtual void enterWhatsThisMode();
    // Opens the help window at a context number (0: the contents).
    virtual void showHelp(int context);
    void showHelpFor(QWidget* owner, int context) override;
    // Shapes the tool bar by the store's kind and options.
    virtual void BuildStoreKindToolbar() { }
    // Whether the first-start page may be shown.
    virtual bool allowFirstStart() const { return false; }
    // Switches off the commands the current user may not use.
    virtual void ApplyUserRights() { }
    // The current user's personal settings: read while the window is created,
    // written back when it closes.
    virtual void loadUserSettings() { }
    virtual void saveUserSettings() { }
    // The caption a page class shows; used for pages not built yet.
    virtual QString paneCaptionFor(const QString& className) const { return className; }

    // --- pages

    // Opens the page registered for the class name (a placeholder page when
    // none is), replacing the open one. Returns the page shown.
    TfrmPane* ShowPane(const QString& className, std::unique_ptr<TPaneInfo> info = {});
    // Shows a page made by the caller (the window takes it over).
    TfrmPane* ShowPane(TfrmPane* page, std::unique_ptr<TPaneInfo> info = {});
    TfrmPane* currentPane() const override { return m_page; }
    // Asks the open page to close (what it throws is ignored) and destroys it.
    void closeCurrentPane();
    // The window's own commands whose keys the shown page's commands use give
    // those keys up while the page is shown (a key two commands share would do
    // nothing), and get them back when the page goes.
    void yieldKeysTo(TfrmPane* page);
    void takeKeysBack();

    QWidget* browserMenuPanel() override;
    QWidget* paneParent() override;

    // --- store switching

    // Reads the registered stores; by default from the master database named
    // by the settings file, in a connection held only for the read.
    using StoreListSource = std::function<QList<StoreListEntry>()>;
    void setStoreListSource(StoreListSource source) { m_storeSource = std::move(source); }
    // Reads the store list (each caption cut to 128 characters) and builds the
    // "Переход" menu: hidden for exactly one store, else one item "mnitPass<i>"
    // per store. Returns the count of stores.
    int LoadStoreList();
    QStringList storeList() const { return m_stores; }
    // Opens the store of an item of the "Переход" menu: brings the running
    // copy that shows it to the front, else starts a new copy with "B<n>".
    void SwitchStore(QAction* item);
    // Starts a copy of the program with the arguments; whether it started.
    using CopyLauncher = std::function<bool(const QStringList& arguments)>;
    void setCopyLauncher(CopyLauncher launcher) { m_launcher = std::move(launcher); }
    TRunningCopy* runningCopy() const { return m_copy; }
    // Brings this window to the front (asked by another running copy too).
    void bringToFront();

    // --- session

    // Run at the end of the shutdown: closes the store and refreshes its
    // backup copies.
    void setSessionEnd(std::function<void()> end) { m_sessionEnd = std::move(end); }
    // Run once the window was first shown: releases the splash window.
    void setSplashRelease(std::function<void()> release) { m_splashRelease = std::move(release); }
    // The shutdown sequence (run when the window closes; runs once).
    void shutDown();
    bool isShutDown() const { return m_shutDown; }

    // Opens a web page or a mail address with the system's programs.
    using UrlOpener = std::function<void(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    void openUrl(const QUrl& url);

    // Endpoints of the help menu and the about box.
    static QUrl ProductPage();
    static QUrl MakerSite();
    static QUrl SupportMail();

    // --- controls

    QWidget* pnlMain = nullptr;
    QToolBar* tlbarMainMenu = nullptr;
    QWidget* pnlBrowserMenu = nullptr;
    QToolBar* tlbarExit = nullptr;
    QToolButton* btnPass = nullptr;
    QToolButton* btnHelp = nullptr;
    QToolButton* btnExit = nullptr;
    QMenu* mnPass = nullptr;
    QMenu* mnHelp = nullptr;
    QAction* mnitHelpContents = nullptr;
    QAction* mnitHelpStart = nullptr;
    QAction* mnitHelpInternet = nullptr;
    QAction* mnitHelpSite = nullptr;
    QAction* mnitAbout = nullptr;
    QWidget* pnlTop = nullptr;
    QLabel* pnlBrowser = nullptr;
    QTabWidget* pgctrlBrowserPages = nullptr;
    QWidget* tbshtForActiveBrowser = nullptr;
    QWidget* pnlSplash = nullptr;
    QWidget* pnlSplashCenter = nullptr;
    QLabel* lblNameProgrammFront = nullptr;
    QLabel* lblBuild = nullptr;
    QWidget* pnlShotDown = nullptr;
    // Hidden items: their keys work although they are never shown.
    QAction* mnitWhatsThis = nullptr; // Shift+F1
    QAction* mnitHelpContextTest = nullptr; // Ctrl+Alt+W

    // "Сборка: <executable's date, dd/mm/yyyy>"
    static QString BuildLabelText();

protected:
    // The creation steps after the session started: help captions, period,
    // tool bar shape, personal settings, store list, rights, running copy.
    void initialize();

    // A tool button of the main tool bar (52 high, at least 51 wide, the caption
    // under a 32 × 32 image).
    QToolButton* addMainButton(const QString& name, const QString& caption, const QIcon& icon, int helpContext);
    // A hidden item with a key.
    QAction* addHiddenItem(const QString& name, const QKeySequence& key);
    // Destroys the windows of its own this window opened (help, service
    // windows) during the shutdown, before the store closes.
    virtual void closeWindows();
    // Runs a command; what it throws is shown in the standard error box.
    void runCommand(const std::function<void()>& command);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Shows (once) the problems recorded when the system last ended the program.
    void showEndProblems();

private:
    void buildFrame();
    void placeSplash();
    void showFirstStart();
    void helpContextTest();

    TdtmdlDataStoreProto& m_dm;
    QPointer<TfrmPane> m_page;
    QList<QPair<QPointer<QAction>, QList<QKeySequence>>> m_yieldedKeys; // a command and all its keys
    QString storeFileOf(const QString& path) const;
    QStringList m_stores;
    QStringList m_storeFiles; // each store's file as this workstation connects to it
    StoreListSource m_storeSource;
    CopyLauncher m_launcher;
    UrlOpener m_urlOpener;
    TRunningCopy* m_copy = nullptr;
    std::function<void()> m_sessionEnd;
    std::function<void()> m_splashRelease;
    bool m_shown = false;
    bool m_shutDown = false;
};
