// The main window over a real store: the tool bar shaped by the store's
// options, the rights that switch commands off, pages opened through the
// registry (placeholders for pages not built yet), page replacement, the
// journal period, the hidden keys and the shutdown sequence.
#include "tst_mainwindow_support.h"

#include "SqlConsole/SQLExec.h"
#include "SqlConsole/SQLMonitor.h"
#include "StoreAdmin/StoreCheckWindow.h"
#include "widgets/BackgroundRead.h"
#include "core/UserError.h"
#include "options/StoreOptions.h"
#include "widgets/FormRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace {

// --- the tool bar by the store's options

struct ShapeCase {
    // Passed to NewStore; by the case names, 0 is a sale-price store, 1 a purchase-price store and
    // -1 a production store.
    const char* name;
    int priceKind;
    // Name and value pairs, each written into the store's options before the window opens.
    std::vector<std::array<const char*, 2>> options;
    // Reopens the module as a client (neither standalone nor master) before the options are
    // applied.
    bool client;
    bool incomeMenu;
    bool issueMenu;
    // Expected visibility of menu items by object name; items left out are not checked.
    std::map<QString, bool> visible; // menu items
};

class ToolBarShape : public MainWindowTest {
public:
    // Applies one case to the current store and checks the income and issue buttons and the listed
    // menu items of a freshly opened window.
    void run(const ShapeCase& c)
    {
        if (c.client) {
            reopen({{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "0"}});
        }
        for (const auto& o : c.options)
            setOptions({o});
        TfrmMain& w = open();
        EXPECT_EQ(w.btnIncome->menu() != nullptr, c.incomeMenu) << c.name;
        // The drop-down uses MenuButtonPopup, so the button body still runs its own command while
        // the arrow opens the menu.
        EXPECT_EQ(w.btnIncome->popupMode() == QToolButton::MenuButtonPopup, c.incomeMenu) << c.name;
        EXPECT_EQ(w.btnIssue->menu() != nullptr, c.issueMenu) << c.name;
        // The issue button gets a menu exactly when the window uses the cashier.
        EXPECT_EQ(w.usesCashier(), c.issueMenu) << c.name;
        for (const auto& [item, shown] : c.visible) {
            // ASSERT stops the case if an item is missing instead of dereferencing null.
            ASSERT_NE(w.item(item), nullptr) << item.toStdString();
            EXPECT_EQ(w.item(item)->isVisible(), shown) << c.name << ": " << item.toStdString();
        }
    }
};

TEST_F(ToolBarShape, FollowsProductionServicesAndCashierOptions)
{
    // Services on and no production: the services items and options show, the production items do
    // not.
    const std::map<QString, bool> services = {{"miPriceListUslug", true}, {"mnitRealizUslug", true}, {"mnitCalculation", false},
                                              {"mnitProduced", false},    {"mnitOptions", true},     {"mnitItogs", false}};
    const std::map<QString, bool> plain
        = {{"miPriceListUslug", false}, {"mnitRealizUslug", false}, {"mnitCalculation", false}, {"mnitProduced", false}};
    const std::map<QString, bool> production
        = {{"miPriceListUslug", false}, {"mnitRealizUslug", false}, {"mnitCalculation", true}, {"mnitProduced", true}};
    const std::map<QString, bool> everything
        = {{"miPriceListUslug", true}, {"mnitRealizUslug", true}, {"mnitCalculation", true}, {"mnitProduced", true}};
    // Use_Usluga is off for "0" and "False" alike, while text that is no flag keeps the default of
    // on. Production_Storehouse "True" turns a sale-price store into a production one. The income
    // button loses its menu only when services are off and the store is not a production store.
    const ShapeCase cases[] = {
        {"sale prices, defaults", 0, {}, false, true, false, services},
        {"purchase prices, defaults", 1, {}, false, true, false, services},
        {"services off", 0, {{"Use_Usluga", "0"}}, false, false, false, plain},
        {"services off, written False", 0, {{"Use_Usluga", "False"}}, false, false, false, plain},
        {"services text not a flag keeps the default", 0, {{"Use_Usluga", "да"}}, false, true, false, services},
        {"production without services", -1, {{"Use_Usluga", "0"}}, false, true, false, production},
        {"production with services", -1, {}, false, true, false, everything},
        {"production written True", 0, {{"Production_Storehouse", "True"}, {"Use_Usluga", "0"}}, false, true, false, production},
        {"cashier", 0, {{"Use_Cashier", "-1"}}, false, true, true, services},
        {"cashier without services", 0, {{"Use_Cashier", "-1"}, {"Use_Usluga", "0"}}, false, false, true, plain},
        {"client",
         0,
         {},
         true,
         true,
         false,
         {{"mnitOptions", false},
          {"mnitSettingsSeparator", false},
          {"mnitOptionsPantrix", false},
          {"mnitCreateSaleStore", false},
          {"mnitCreateProductionStore", false},
          {"mnitVocsUsers", true}}},
    };
    for (const auto& c : cases) {
        // Each case on a store of its own kind.
        NewStore own(c.priceKind);
        // The window is reset before the module because the window is built over the module.
        window.reset();
        dm.reset();
        // The settings are written before the module opens so the case starts standalone; the
        // client case reopens from there.
        writeSettings({{"Status", "bStandalone", "1"}});
        dm = openModule(own.params());
        started();
        run(c);
        // Everything is torn down inside the loop so the next case and the fixture's own teardown
        // find no window or module.
        window.reset();
        dm.reset();
    }
}

TEST_F(ToolBarShape, ClientHasNoSettingsSubMenu)
{
    // Client settings: neither standalone nor master.
    reopen({{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "0"}});
    TfrmMain& w = open();
    EXPECT_FALSE(w.item("mnitOptions")->isVisible());
    // A client's settings items are hidden and disabled as well.
    EXPECT_FALSE(w.item("mnitOptions")->isEnabled());
    EXPECT_FALSE(w.item("mnitOptionsPantrix")->isEnabled());
    EXPECT_FALSE(w.item("mnitCreatePurchaseStore")->isEnabled());
    // Its hidden items do nothing either.
    w.item("mnitOptionsPantrix")->trigger();
    // No page opens, so currentClass() is empty.
    EXPECT_EQ(currentClass(), QString());
}

TEST_F(ToolBarShape, IssueButtonRunsTheIssueJournalOrTheCashierWindow)
{
    {
        TfrmMain& w = open();
        w.btnIssue->click();
        // Without the cashier the issue button opens the issue journal.
        EXPECT_EQ(currentClass(), QString("TfrmDocBrowserIssue"));
    }
    setOptions({{"Use_Cashier", "-1"}});
    TfrmMain& w = open();
    w.btnIssue->click();
    // With the cashier on, the button opens the cashier window instead.
    EXPECT_EQ(currentClass(), QString("TfrmIssueOperCashier"));
    // The issue journal is reached through the menu.
    w.item("mnitIssue")->trigger();
    EXPECT_EQ(currentClass(), QString("TfrmDocBrowserIssue"));
}

// A cashier window as its part of the program registers it.
class CashierWindow : public TfrmOnTaskBar {
public:
    using TfrmOnTaskBar::TfrmOnTaskBar;
    // The window is known to the main window and the registry by this class name.
    QString className() const override { return "TfrmIssueOperCashier"; }
};

TEST_F(ToolBarShape, OneCashierWindowInTheWholeProgram)
{
    setOptions({{"Use_Cashier", "-1"}});
    int opened = 0;
    QPointer<CashierWindow> cashier;
    // The factory counts how often it is asked and makes the cashier window owned by the main
    // window.
    FormRegistry::RegisterWindow("TfrmIssueOperCashier", [&](TdtmdlDataStoreProto&, QWidget* owner) {
        ++opened;
        cashier = new CashierWindow(owner);
        cashier->show();
    });
    TfrmMain& w = open();
    w.btnIssue->click();
    // The second click finds the open cashier window and makes no new one.
    w.btnIssue->click();
    EXPECT_EQ(opened, 1);
    ASSERT_FALSE(cashier.isNull());
    EXPECT_EQ(cashier->owner(), &w);
    // The cashier is a separate window, so no page is current.
    EXPECT_EQ(currentClass(), QString()); // a window, not a page
    cashier->close();
    QCoreApplication::processEvents();
    // Closing schedules deletion; the QPointer turns null only once deferred deletes are
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cashier.isNull());
    // Once the first window is gone, the menu item makes a second one.
    w.item("mnitCashier")->trigger();
    EXPECT_EQ(opened, 2);
    // The registration is removed so later tests get the default factory again.
    FormRegistry::Unregister("TfrmIssueOperCashier");
    // delete on a null pointer does nothing, so this is harmless if the window is already gone.
    delete cashier.data();
}

TEST_F(ToolBarShape, GroupsCatalogSwitchesOffWhenTheServiceMenuDropsDown)
{
    TfrmMain& w = open();
    // The item is re-evaluated each time the Service menu is about to drop down.
    emit w.mnService->aboutToShow();
    EXPECT_TRUE(w.item("mnitTvrGroups")->isEnabled());
    setOptions({{"GroupsEnabled", "0"}});
    emit w.mnService->aboutToShow();
    // Switching groups off in the options disables the item at the next drop-down.
    EXPECT_FALSE(w.item("mnitTvrGroups")->isEnabled());
    // Once off it stays off.
    setOptions({{"GroupsEnabled", "-1"}});
    emit w.mnService->aboutToShow();
    EXPECT_FALSE(w.item("mnitTvrGroups")->isEnabled());
}

// --- rights

using Rights = MainWindowTest;

// A production store with the cashier: every command is on the tool bar
// (a hidden menu item cannot be used, so it counts as disabled).
class RightsAllCommands : public MainWindowTest {
protected:
    // -1 makes the fixture open a production store.
    RightsAllCommands() : MainWindowTest(-1) { }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The cashier is switched on so the cashier commands exist too.
        setOptions({{"Use_Cashier", "-1"}});
    }
};

TEST_F(RightsAllCommands, EachSwitchedOffNameDisablesItsControlOnly)
{
    // The rights text names and the controls they switch off.
    const std::pair<const char*, const char*> table[] = {
        {"Приход", "btnIncome"},
        {"Расход", "btnIssue"},
        {"Деньги", "btnPayIssue"},
        {"Заказ", "btnZakaz"},
        {"Заявка", "btnZayavka"},
        {"  Приход", "mnitIncome"},
        {"  Произведено", "mnitProduced"},
        {"  Окно кассира", "mnitCashier"},
        {"  Чеки", "mnitDocBrowserCashier"},
        {"  Расход", "mnitIssue"},
        {"  Остатки склада", "mnitStoreRest"},
        {"  Товарный отчет", "mnitGoodsReport"},
        {"  Оборотная ведомость", "mnitOborot"},
        {"  Реализация услуг", "mnitRealizUslug"},
        {"  Поставщики", "mnitIncomeReport"},
        {"  Покупатели", "mnitIssueReport"},
        {"  Отчет по кассе", "mnitMovementReport"},
        {"  Товар, полученный от поставщика", "N2"},
        {"  Товар, отгруженный покупателю", "N3"},
        {"  Анализ хозяйственной деятельности", "mnitAnalysisOfEconomicActivity"},
        {"  Справочник поставщиков", "mnitVocsIncome"},
        {"  Справочник покупателей", "mnitVocsIssue"},
        {"  Справочник товара", "mnitVocsTvr"},
        {"  Справочник групп товара", "mnitTvrGroups"},
        {"  Справочник типов расходов", "mnitVocsReasonsIssue"},
        {"  Калькуляция", "mnitCalculation"},
        {"  Карточка владельца", "mnitOwner"},
        {"  Пользователи", "mnitVocsUsers"},
        {"  Настройка", "mnitOptions"},
        {"  Прейскурант цен на услуги", "miPriceListUslug"},
        {"  Заявки покупателей", "MenuItem_Zayavka"},
        {"  Прайс-лист", "MenuItem_PriceList"},
        {"  Заказ товара", "MenuItem_Zakaz"},
        {"  Список отправленных заказов", "MenuItem_ListSendZakaz"},
        {"  Переучет", "miInventory"},
    };
    // Controls are actions or widgets; a name found as neither fails the test and counts as
    // disabled.
    const auto enabled = [](TfrmMain& w, const QString& name) {
        QObject* c = w.control(name);
        if (auto* a = qobject_cast<QAction*>(c))
            return a->isEnabled();
        if (auto* b = qobject_cast<QWidget*>(c))
            return b->isEnabled();
        ADD_FAILURE() << "no control " << name.toStdString();
        return false;
    };
    // Nothing switched off: everything is on.
    {
        TfrmMain& w = open();
        for (const auto& [right, control] : table)
            EXPECT_TRUE(enabled(w, control)) << control;
    }
    // Each right is tried under a fresh user key so no earlier user's rights carry over.
    int key = 100;
    for (const auto& [right, control] : table) {
        logOnAs(++key, {right});
        TfrmMain& w = open();
        // Exactly the one control switched off is disabled, and every other control in the table
        // stays on.
        for (const auto& [otherRight, other] : table)
            EXPECT_EQ(enabled(w, other), QLatin1String(other) != QLatin1String(control))
                << "off: \"" << right << "\", control " << other;
    }
}

TEST_F(Rights, OnlyTheValueOffSwitchesOff)
{
    // The rights text holds name=value entries separated by \x01, with the names' leading spaces
    // kept. Only an exact "off" switches off: "on", "OFF" and "off " with a trailing space all
    // leave the command on, while "  Чеки=off" disables the receipts item.
    execute("UPDATE OR INSERT INTO USERS (PRKEY, LNAM, ISADMIN, DATA2) VALUES (50, 'Кассир', 1, :D) MATCHING (PRKEY)",
            {{"D", QString("Деньги=on\x01  Переучет=OFF\x01Заказ=off \x01  Чеки=off\x01")}});
    // Makes user 50 the current user before the window reads the rights.
    dm->CurrentUserKey = 50;
    TfrmMain& w = open();
    EXPECT_TRUE(w.btnPayIssue->isEnabled());
    EXPECT_TRUE(w.item("miInventory")->isEnabled());
    EXPECT_TRUE(w.btnZakaz->isEnabled());
    EXPECT_FALSE(w.item("mnitDocBrowserCashier")->isEnabled());
}

TEST_F(Rights, IncomeButtonWithItsMenuFollowsTheMenuItem)
{
    struct Case {
        const char* name;
        QStringList off;
        const char* services; // "Use_Usluga"
        QString opened; // after a click on the button body
    };
    // With the drop-down (services on), the button body follows the "  Приход" menu item; a plain
    // button ignores that item; the "Приход" right disables the button either way. An empty opened
    // means no page.
    const Case cases[] = {
        {"drop-down, all allowed", {}, "-1", "TfrmDocBrowserIncome"},
        {"drop-down, menu item off", {"  Приход"}, "-1", ""},
        {"plain, menu item off", {"  Приход"}, "0", "TfrmDocBrowserIncome"},
        {"button off", {"Приход"}, "-1", ""},
        {"plain button off", {"Приход"}, "0", ""},
    };
    int key = 200;
    for (const auto& c : cases) {
        setOptions({{"Use_Usluga", c.services}});
        logOnAs(++key, c.off);
        TfrmMain& w = open();
        w.btnIncome->click();
        EXPECT_EQ(currentClass(), c.opened) << c.name;
        // A click on the button body without a mouse: the same.
        window.reset();
        TfrmMain& again = open();
        showActive(again);
        // Clicking at (8, 8) hits the button body rather than its menu arrow.
        QTest::mouseClick(again.btnIncome, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_EQ(currentClass(), c.opened) << c.name << " (mouse)";
    }
}

TEST_F(Rights, F5OpensStockRestsOnlyWhileTheirItemIsEnabled)
{
    {
        TfrmMain& w = open();
        showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_EQ(currentClass(), QString("TfrmKartBrowser"));
        // F5 opens the stock rests page with its caption shown.
        EXPECT_EQ(w.pnlBrowser->text(), QString("Текущие остатки склада"));
    }
    logOnAs(300, {"  Остатки склада"});
    TfrmMain& w = open();
    showActive(w);
    QTest::keyClick(&w, Qt::Key_F5);
    // With the item disabled F5 does nothing, and shows no message either.
    EXPECT_EQ(currentClass(), QString());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A page with a command of its own on F5, in a drop-down menu of its tool bar
// as the ordering page has it.
class KeyedPage : public TfrmPane {
public:
    // A page whose F5 shortcut sits on an action inside the drop-down menu of its tool bar button.
    explicit KeyedPage(QWidget* owner) : TfrmPane(owner)
    {
        auto* layout = new QVBoxLayout(pnlPane);
        edit = new QLineEdit(pnlPane);
        layout->addWidget(edit);
        auto* menu = new QMenu(this);
        card = menu->addAction(QStringLiteral("Карточка товара"));
        card->setShortcut(QKeySequence(Qt::Key_F5));
        auto* analysis = new QAction(QStringLiteral("Анализ"), this);
        analysis->setMenu(menu);
        // InstantPopup makes the button open only its menu.
        addBrowserButton(analysis)->setPopupMode(QToolButton::InstantPopup);
        connect(card, &QAction::triggered, this, [this] { ++cards; });
    }
    QString className() const override { return QStringLiteral("KeyedPage"); }
    // showStep puts the focus in the page's edit, so keys typed there reach the page first.
    void showStep() override { edit->setFocus(); }

    QLineEdit* edit = nullptr;
    QAction* card = nullptr;
    int cards = 0;
};

TEST_F(Rights, APagesKeyWinsOverTheMainWindowsWhileThePageIsShown)
{
    TfrmMain& w = open();
    showActive(w);
    auto* page = new KeyedPage(&w);
    w.ShowPane(page);
    QApplication::processEvents();
    // F5 typed in the page goes to the page's action, not to the window's stock rests command.
    QTest::keyClick(page->edit, Qt::Key_F5);
    EXPECT_EQ(page->cards, 1);
    EXPECT_EQ(currentClass(), QString("KeyedPage"));

    // Once the page has gone, F5 is the window's again.
    w.closeCurrentPane();
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(currentClass(), QString("TfrmKartBrowser"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Rights, DocumentKindsFollowTheCommandsOfTheirJournals)
{
    struct Case {
        const char* name;
        QStringList off;
        const char* services;
        bool income, issue;
    };
    // commandAllowed takes a page's class name. The income journal follows the income button and,
    // when the button has its drop-down, the "  Приход" item too; the issue journal follows both
    // its button and its item; an unknown class is allowed.
    const Case cases[] = {
        {"all allowed", {}, "0", true, true},
        {"income button off", {"Приход"}, "0", false, true},
        {"plain income, menu item off", {"  Приход"}, "0", true, true},
        {"drop-down income, menu item off", {"  Приход"}, "-1", false, true},
        {"issue item off", {"  Расход"}, "0", true, false},
        {"issue button off", {"Расход"}, "0", true, false},
    };
    int key = 400;
    for (const Case& c : cases) {
        setOptions({{"Use_Usluga", c.services}});
        logOnAs(++key, c.off);
        TfrmMain& w = open();
        EXPECT_EQ(w.commandAllowed("TfrmDocBrowserIncome"), c.income) << c.name;
        EXPECT_EQ(w.commandAllowed("TfrmDocBrowserIssue"), c.issue) << c.name;
        EXPECT_TRUE(w.commandAllowed("TfrmNoSuchPage")) << c.name;
    }
}

// Production documents and the services price list, in a store that offers
// their commands under the income button's drop-down.
TEST_F(Rights, ProductionAndServicesDocumentsFollowTheirItems)
{
    struct Case {
        const char* name;
        QStringList off;
        bool produced, services;
    };
    const Case cases[] = {
        {"all allowed", {}, true, true},
        {"production item off", {"  Произведено"}, false, true},
        {"services item off", {"  Прейскурант цен на услуги"}, true, false},
        {"income button off", {"Приход"}, false, false},
    };
    int key = 500;
    // Production and services on, so both commands sit under the income button's drop-down.
    setOptions({{"Production_Storehouse", "-1"}, {"Use_Usluga", "-1"}});
    for (const Case& c : cases) {
        logOnAs(++key, c.off);
        TfrmMain& w = open();
        EXPECT_EQ(w.commandAllowed("TfrmDocBrowserProduced"), c.produced) << c.name;
        EXPECT_EQ(w.commandAllowed("TfrmDocBrowserUsluga"), c.services) << c.name;
    }
}

TEST_F(Rights, SqlConsoleAndMonitorOnlyForAdministrators)
{
    struct Case {
        const char* name;
        QStringList off;
        bool opens;
    };
    // Switching off "  Пользователи" makes a user no administrator; switching off other commands
    // does not.
    const Case cases[] = {
        {"administrator", {}, true},
        {"administrator without other commands", {"Приход", "  Настройка"}, true},
        {"ordinary user", {"  Пользователи"}, false},
    };
    int key = 400;
    for (const auto& c : cases) {
        logOnAs(++key, c.off);
        TfrmMain& w = open();
        EXPECT_EQ(w.isAdministrator(), c.opens) << c.name;
        showActive(w);
        // Ctrl+Alt+S is meant to open the SQL console and Ctrl+Alt+M the monitor, for
        // administrators only.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        const auto consoles = w.findChildren<TfrmSQLExec*>();
        const auto monitors = w.findChildren<TfrmSQLMonitor*>();
        EXPECT_EQ(consoles.size(), c.opens ? 1 : 0) << c.name;
        EXPECT_EQ(monitors.size(), c.opens ? 1 : 0) << c.name;
        if (c.opens) {
            EXPECT_TRUE(consoles.first()->isVisible());
            EXPECT_EQ(consoles.first()->editor()->toPlainText(), QString());
            EXPECT_TRUE(monitors.first()->isVisible());
            // A closed monitor is shown again rather than a second one.
            monitors.first()->close();
            QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
            EXPECT_EQ(w.findChildren<TfrmSQLMonitor*>().size(), 1);
            EXPECT_TRUE(monitors.first()->isVisible());
            // A press while the monitor is shown opens a second one; only a closed one is reused.
            QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
            EXPECT_EQ(w.findChildren<TfrmSQLMonitor*>().size(), 2);
        }
        // Each case ends with no window, so the next open() builds one for the new user.
        window.reset();
    }
}

TEST_F(Rights, StoreCheckOnlyForAdministratorsListsTheDifferences)
{
    // The card says 5 of goods 11 while its only document line says 4, which makes exactly one
    // difference.
    store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (11,'Мука','кг',0,0,0,0)",
                "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SUCH,SPROD) VALUES (1,1,'2024-03-01',2,'7',40,48)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (1,1,11,4,10,12)",
                "UPDATE KARTS SET KOL=5 WHERE TVR=11"});
    QStringList rows;
    QString summary;
    // The runner hook is called with the check window in place of showing it, so the test reads
    // the grid and the summary.
    TfrmStoreCheck::SetRunner([&](TfrmStoreCheck& check) {
        for (int r = 0; r < check.grdDifferences->rowCount(); ++r)
            rows.append(check.grdDifferences->item(r, 0)->text() + "|" + check.grdDifferences->item(r, 1)->text());
        summary = check.lblSummary->text();
        EXPECT_EQ(check.grdDifferences->editTriggers(), QAbstractItemView::NoEditTriggers);
    });
    logOnAs(401, {"  Пользователи"});
    // A user without "  Пользователи" is no administrator, so the check is disabled.
    EXPECT_FALSE(open().mnitStoreCheck->isEnabled());
    window.reset();
    logOnAs(402, {});
    TfrmMain& w = open();
    ASSERT_TRUE(w.mnitStoreCheck->isEnabled());
    EXPECT_EQ(w.mnitStoreCheck->text(), "Проверка склада...");
    w.mnitStoreCheck->trigger();
    // The hook is removed so later runs show the window again.
    TfrmStoreCheck::SetRunner(nullptr);
    EXPECT_EQ(rows, QStringList{"Остаток|Товар \"Мука\" (код 11): на карточке 5, по строкам документов 4"});
    EXPECT_EQ(summary, "Проверено товаров: 1, документов: 1, строк производства: 0. Расхождений: 1.");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();

    // A long check shows the progress window; "Отмена" stops it and says so.
    QString caption;
    // A delay of zero shows the progress window at once; the hook presses its Cancel button.
    SetReadProgressDelay(0);
    SetReadProgressHook([&](TfrmReadProgress& progress) {
        caption = progress.windowTitle();
        progress.btnCancel->click();
    });
    TfrmStoreCheck::SetRunner([&](TfrmStoreCheck& check) {
        summary = check.lblSummary->text();
        // A cancelled check lists no differences.
        EXPECT_EQ(check.grdDifferences->rowCount(), 0);
    });
    w.mnitStoreCheck->trigger();
    TfrmStoreCheck::SetRunner(nullptr);
    SetReadProgressHook(nullptr);
    // The delay is set back to 300 so later tests are not affected.
    SetReadProgressDelay(300);
    EXPECT_EQ(caption, "Проверка склада...");
    EXPECT_EQ(summary, "Проверка прервана.");
    window.reset();
}

// --- pages

using Pages = MainWindowTest;

TEST_F(Pages, CommandsWithoutTheirPageShowAPlaceholder)
{
    struct Case {
        const char* item;
        const char* className;
        const char* caption;
    };
    const Case cases[] = {
        {"mnitIncome", "TfrmDocBrowserIncome", "Приход"},
        {"mnitProduced", "TfrmDocBrowserProduced", "Произведено"},
        {"miPriceListUslug", "TfrmDocBrowserUsluga", "Прейскурант цен на услуги"},
        {"mnitDocBrowserCashier", "TfrmDocBrowserCashier", "Чеки"},
        {"mnitIssue", "TfrmDocBrowserIssue", "Расход"},
        {"MenuItem_Zakaz", "TfrmDemandPane", "Заказ"},
        {"MenuItem_ListSendZakaz", "TfrmDocBrowserDemand", "Отправленные заказы"},
        {"MenuItem_Zayavka", "TfrmDocBrowserOrder", "Заявки покупателей"},
        {"MenuItem_PriceList", "TfrmCombinePriceList", "Прайс-лист"},
        {"mnitStoreRest", "TfrmKartBrowser", "Текущие остатки склада"},
        {"mnitGoodsReport", "TfrmGoodsReportBrowser", "Товарные отчёты"},
        {"mnitOborot", "TfrmOborotBrowser", "Оборотно-сальдовые ведомости"},
        {"miInventory", "TfrmDocBrowserInventory", "Переучет"},
        {"mnitIncomeReport", "TfrmIncomeReportBrowser", "Отчёты по поставщикам"},
        {"mnitIssueReport", "TfrmIssueReportBrowser", "Отчёты по покупателям"},
        {"N2", "TfrmSupplierGoods", "Товар, полученный от поставщика"},
        {"N3", "TfrmBuyerGoods", "Товар, отгруженый покупателю"},
        {"mnitRealizUslug", "TfrmRealizUslugBrowser", "Реализация услуг"},
        {"mnitMovementReport", "TfrmMovementReportBrowser", "Отчеты по кассе"},
        {"mnitAnalysisOfEconomicActivity", "TfrmDocsBrowserAnalysisOfEconomicActivity", "Анализ хозяйственной деятельности"},
        {"mnitVocsIncome", "TfrmVocsIncome", "Поставщики"},
        {"mnitVocsIssue", "TfrmVocsIssue", "Покупатели"},
        {"mnitVocsTvr", "TfrmVocsTvr", "Товары"},
        {"mnitTvrGroups", "TfrmVocsGroups", "Группы товара"},
        {"mnitVocsReasonsIssue", "TfrmVocsReasonsIssue", "Типы расходов"},
        {"mnitCalculation", "TfrmVocsTvrCalc", "Калькуляция"},
        {"mnitOwner", "TfrmVocsInsertOwner", "Карточка владельца"},
        {"mnitVocsUsers", "TfrmVocsUsersPantrix", "Пользователи"},
        {"mnitOptionsPantrix", "TfrmOptionsPantrix", "Настройки программы"},
    };
    TfrmMain& w = open();
    for (const auto& c : cases) {
        // The class must not be registered, so what opens can only be the placeholder.
        for (const QString& name : FormRegistry::RegisteredNames())
            ASSERT_NE(name, QString(c.className));
        w.item(c.item)->trigger();
        ASSERT_EQ(currentClass(), QString(c.className)) << c.item;
        auto* placeholder = qobject_cast<TfrmNotBuiltPane*>(w.currentPane());
        ASSERT_NE(placeholder, nullptr) << c.item;
        // The command's caption appears in the placeholder text, the page header and the window
        // title.
        EXPECT_EQ(placeholder->lblMessage->text(), QStringLiteral("Раздел «%1» пока не реализован.").arg(c.caption));
        EXPECT_EQ(w.pnlBrowser->text(), QString(c.caption));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Pantrix: Магазин - ") + c.caption);
        // Pages are placed on the tab sheet reserved for the active browser.
        EXPECT_EQ(placeholder->parentWidget(), w.tbshtForActiveBrowser);
        EXPECT_FALSE(w.pnlSplash->isVisible());
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    // The money button opens its page too.
    w.btnPayIssue->click();
    EXPECT_EQ(currentClass(), QString("TfrmPayIssueBrowser"));
    EXPECT_EQ(w.pnlBrowser->text(), QString("Расход денег"));
}

// A page as a later part of the program registers it.
class CatalogPane : public TfrmPane {
public:
    // A test page that counts its closes and can throw from closePane.
    CatalogPane(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), dm(dm) { }
    QString className() const override { return "TfrmVocsTvr"; }
    QString caption() const override { return "Товары"; }
    void closePane() override
    {
        ++closed;
        // Throwing UserError while closing tests that the main window swallows errors while it
        // replaces a page.
        if (failOnClose)
            throw UserError("Не удалось сохранить раскладку колонок");
    }

    TdtmdlDataStoreProto& dm;
    bool failOnClose = false;
    // Shared by every instance; tests reset it before counting.
    static inline int closed = 0;
};

TEST_F(Pages, RegisteredPagesAreOpenedThroughTheRegistry)
{
    // The registry builds the page with the window's data module, as the dm check below shows.
    FormRegistry::RegisterPaneClass<CatalogPane>("TfrmVocsTvr");
    TfrmMain& w = open();
    w.item("mnitVocsTvr")->trigger();
    auto* page = dynamic_cast<CatalogPane*>(w.currentPane());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(&page->dm, dm.get());
    EXPECT_EQ(w.pnlBrowser->text(), QString("Товары"));
    // The page's own tool bar is moved into the window's browser menu panel.
    EXPECT_EQ(page->tlbarBrowserMenu->parentWidget(), w.pnlBrowserMenu);
    EXPECT_EQ(page->paneHost(), &w);
    FormRegistry::Unregister("TfrmVocsTvr");
    w.item("mnitVocsTvr")->trigger();
    // After unregistering, the same command falls back to the placeholder.
    EXPECT_NE(qobject_cast<TfrmNotBuiltPane*>(w.currentPane()), nullptr);
}

TEST_F(Pages, ShowPaneReplacesThePageAndIgnoresErrorsWhileClosing)
{
    TfrmMain& w = open();
    CatalogPane::closed = 0;
    QPointer<CatalogPane> first = new CatalogPane(*dm, &w);
    first->failOnClose = true;
    w.ShowPane(first);
    QPointer<QToolBar> firstBar = first->tlbarBrowserMenu;
    EXPECT_EQ(w.currentPane(), first.data());

    // A page that fails while closing still goes; the new one opens.
    TfrmPane* second = w.ShowPane("TfrmKartBrowser");
    EXPECT_EQ(CatalogPane::closed, 1);
    EXPECT_TRUE(first.isNull());
    // The old page's tool bar is destroyed with it, so only the new page's tool bar is left in the
    // panel.
    EXPECT_TRUE(firstBar.isNull());
    EXPECT_EQ(w.currentPane(), second);
    EXPECT_EQ(currentClass(), QString("TfrmKartBrowser"));
    // The error thrown while closing is not shown to the user.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(w.pnlBrowserMenu->findChildren<QToolBar*>().size(), 1);

    // Every page gets a request, an empty one when none is given.
    EXPECT_NE(second->paneInfo(), nullptr);
}

// A page that saves an option when it closes, and one that reads it when it is made.
class SavingPane : public TfrmPane {
public:
    SavingPane(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner), dm(dm) { }
    QString className() const override { return "TfrmOptionsPane"; }
    // Saves an option while closing, so the next page can see it.
    void closePane() override { WriteStoreOption(dm, "Use_Barcodes", "-1"); }
    TdtmdlDataStoreProto& dm;
};

class ReadingPane : public TfrmPane {
public:
    ReadingPane(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmPane(owner)
    {
        // Reads the option in its constructor, so it sees only what was saved before it was built.
        barcodes = StoreOptions::Snapshot(dm).Use_Barcodes();
    }
    QString className() const override { return "TfrmVocsTvr"; }
    bool barcodes = false;
};

TEST_F(Pages, APageOpenedAfterAnotherSeesWhatThatOneSavedOnClosing)
{
    FormRegistry::RegisterPaneClass<SavingPane>("TfrmOptionsPane");
    FormRegistry::RegisterPaneClass<ReadingPane>("TfrmVocsTvr");
    TfrmMain& w = open();
    w.ShowPane("TfrmOptionsPane");
    // The second ShowPane closes the saving page before it builds the reading one, so the reading
    // page sees "-1".
    auto* page = dynamic_cast<ReadingPane*>(w.ShowPane("TfrmVocsTvr"));
    FormRegistry::Unregister("TfrmOptionsPane");
    FormRegistry::Unregister("TfrmVocsTvr");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->barcodes);
}

TEST_F(Pages, ShutdownClosesThePageShowsTheEndAndEndsTheSessionOnce)
{
    // Records, at the moment settings are saved, whether the shutdown panel is shown and whether a
    // page is still current.
    class Window : public TfrmMain {
    public:
        using TfrmMain::TfrmMain;
        void saveUserSettings() override
        {
            steps << QStringLiteral("save:") + (pnlShotDown->isVisibleTo(this) ? "shown" : "hidden")
                    + (currentPane() ? ":page" : ":nopage");
        }
        QStringList steps;
    };
    auto w = std::make_unique<Window>(*dm);
    // The session-end callback adds "end", so the step list shows how often it runs and in what
    // order.
    w->setSessionEnd([&] { w->steps << "end"; });
    w->show();
    CatalogPane::closed = 0;
    auto* page = new CatalogPane(*dm, w.get());
    page->failOnClose = true;
    w->ShowPane(page);
    EXPECT_FALSE(w->pnlShotDown->isVisibleTo(w.get()));
    w->close();
    EXPECT_EQ(CatalogPane::closed, 1);
    // The page is closed and the shutdown panel shown before settings are saved, and the session
    // ends once, after that.
    EXPECT_EQ(w->steps, QStringList({"save:shown:nopage", "end"}));
    EXPECT_TRUE(w->pnlSplash->isVisibleTo(w.get()));
    // The label text ends in five spaces.
    EXPECT_EQ(w->findChild<QLabel*>("lblShotDown")->text(), QString("Завершение работы...     "));
    EXPECT_TRUE(messages.shown.isEmpty());
    w.reset();
}

TEST_F(Pages, ExitButtonClosesTheWindow)
{
    TfrmMain& w = open();
    w.show();
    EXPECT_EQ(w.btnExit->toolTip(), QString("Выход из программы"));
    w.btnExit->click();
    EXPECT_FALSE(w.isVisible());
    // The exit button runs the full shutdown, not just a hide.
    EXPECT_TRUE(w.isShutDown());
}

// --- period and captions

using Period = MainWindowTest;

TEST_F(Period, StartsOnTheFirstOfLastMonthAndEndsTenDaysAhead)
{
    struct Case {
        QDate today, start, end;
    };
    // The start is the first day of the previous month and the end is ten days after today, across
    // year ends and short months: the 5th of January starts on the 1st of December of the year
    // before, and the 25th of December ends on the 4th of January of the next year.
    const Case cases[] = {
        {{2026, 3, 15}, {2026, 2, 1}, {2026, 3, 25}},  {{2026, 1, 5}, {2025, 12, 1}, {2026, 1, 15}},
        {{2026, 12, 25}, {2026, 11, 1}, {2027, 1, 4}}, {{2024, 3, 31}, {2024, 2, 1}, {2024, 4, 10}},
        {{2026, 2, 28}, {2026, 1, 1}, {2026, 3, 10}},  {{2026, 3, 1}, {2026, 2, 1}, {2026, 3, 11}},
    };
    for (const auto& c : cases) {
        // A time of 23:59 checks that the time of day is dropped from both bounds.
        Clock::setFixed(QDateTime(c.today, QTime(23, 59)));
        TfrmMain& w = open();
        // From midnight of the start to midnight of the end day.
        EXPECT_EQ(w.PeriodStart, QDateTime(c.start, QTime(0, 0))) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(w.PeriodEnd, QDateTime(c.end, QTime(0, 0))) << c.today.toString(Qt::ISODate).toStdString();
        // Journals reach it through the main window.
        EXPECT_EQ(TPaneHost::main(), &w);
        EXPECT_EQ(TPaneHost::main()->PeriodStart, QDateTime(c.start, QTime(0, 0)));
    }
}

TEST_F(Period, CaptionsNameTheProgramAndTheStore)
{
    TfrmMain& w = open();
    w.show();
    EXPECT_EQ(w.windowTitle(), QString("Pantrix: Магазин"));
    // ApplicationTitle() equals the main window's title.
    EXPECT_EQ(ApplicationTitle(), QString("Pantrix: Магазин"));
    EXPECT_EQ(w.mnitHelpContents->text(), QString("Справка по Pantrix"));
    EXPECT_EQ(w.mnitHelpInternet->text(), QString("Pantrix в Интернете..."));
    EXPECT_EQ(w.mnitHelpStart->text(), QString("С чего начать ..."));
    EXPECT_EQ(w.mnitHelpSite->text(), QString("Сайт Kvarnel Soft..."));
    EXPECT_EQ(w.mnitAbout->text(), QString("О программе..."));
    EXPECT_EQ(w.lblNameProgrammFront->text(), QString("Pantrix 4.45"));
    EXPECT_TRUE(w.lblBuild->text().startsWith("Сборка: "));
    // The window opens maximized.
    EXPECT_TRUE(w.isMaximized() || (w.windowState() & Qt::WindowMaximized));
    EXPECT_EQ(TfrmMain::instance(), &w);
}

} // namespace
