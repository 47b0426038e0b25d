#pragma once

#include "Shell/MainProto.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;
class QToolButton;

// The main window of the store program: the commands of the trade, the tool
// bar shaped by the store's kind, the user's rights.
class TfrmMain : public TfrmMainProto {
    Q_OBJECT
public:
    // The main window over an open store with a logged-on user; the store
    // data module stays the caller's and must outlive the window. The store
    // list comes from the source when one is given, else from the master
    // database the settings file names.
    explicit TfrmMain(TdtmdlDataStoreProto& dm, StoreListSource storeList = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The main window as the program creates it: shows the splash window,
    // starts the session (settings, store selection, opening, logon) and
    // builds the window over it; the window keeps the session and ends it when
    // it closes. Null when the run must end (no store open).
    static std::unique_ptr<TfrmMain> CreateWithSession(const QStringList& arguments);

    // The main window of the run, or null.
    static TfrmMain* instance();

    QString windowTitleText() const override;
    void registerGlobally() override;
    void BuildStoreKindToolbar() override;
    bool allowFirstStart() const override { return true; }
    void ApplyUserRights() override;
    void loadUserSettings() override;
    void saveUserSettings() override;
    QString paneCaptionFor(const QString& className) const override;
    // The command of the class and the tool button that leads to it must both be enabled.
    bool commandAllowed(const QString& className) const override;

    // Whether the current user is an administrator (the right "  Пользователи").
    bool isAdministrator() const { return m_administrator; }
    bool usesCashier() const { return m_useCashier; }

    // One command of the tool bar and its menus.
    struct Command {
        QString item; // the menu item (or button) name
        QString caption; // as the menu shows it
        QString className; // the page or window class it opens
        QString pageCaption; // the caption of that page or window
        bool window; // a window of its own, not a page
    };
    static const QList<Command>& Commands();
    // The rights: the name in DATA2 and the control it switches off.
    struct Right {
        QString name;
        QString control;
    };
    static const QList<Right>& Rights();

    // A control or menu item by its name (buttons: QToolButton; items: QAction).
    QObject* control(const QString& name) const;
    QAction* item(const QString& name) const;

    // Opens the page or window of a command.
    void runItem(const QString& itemName);
    void openPage(const QString& className);
    void openWindow(const QString& className);

    // Main tool bar.
    QToolButton* btnIncome = nullptr;
    QToolButton* btnIssue = nullptr;
    QToolButton* btnPayIssue = nullptr;
    QToolButton* btnZakaz = nullptr;
    QToolButton* btnZayavka = nullptr;
    QToolButton* btnReports = nullptr;
    QToolButton* btnService = nullptr;
    QMenu* mnIncome = nullptr;
    QMenu* mnIssue = nullptr;
    QMenu* mnZakaz = nullptr;
    QMenu* mnZayavka = nullptr;
    QMenu* mnReports = nullptr;
    QMenu* mnService = nullptr;
    QMenu* mnSettings = nullptr;
    QAction* mnitOptions = nullptr; // "Настройка" (the sub-menu)
    QAction* mnitStoreCheck = nullptr; // "Проверка склада...", administrators only
    QAction* mnitSettingsSeparator = nullptr;
    // Hidden items.
    QAction* mnitStoreRestKey = nullptr; // F5
    QAction* mnitSQLMonitor = nullptr; // Ctrl+Alt+M
    QAction* mnitSQLExec = nullptr; // Ctrl+Alt+S

protected:
    void closeWindows() override;

private:
    void buildCommands();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    void incomeClicked();
    void issueClicked();
    void serviceMenuShown();
    void createStore(const QString& caption, int kind);
    void openSqlMonitor();
    void openSqlConsole();
    void openStoreCheck();

    bool m_useCashier = false;
    bool m_administrator = true;
    std::shared_ptr<void> m_session;
};
