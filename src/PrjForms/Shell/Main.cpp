/*
 * Builds the store program's main window on the shared frame of TfrmMainProto: the main tool
 * buttons, their drop-down menus and the hidden key items, each command tied through the static
 * Commands table to the page or window it opens. The constructor sets the store list source,
 * builds the commands and only then calls initialize, which calls the overridden
 * BuildStoreKindToolbar, loadUserSettings and ApplyUserRights, so every button and item must
 * already exist by then. Items and buttons are found again by object name through item and
 * control. The store options shape the tool bar, and the Rights table switches controls off for
 * the logged-on user. Every command runs through runCommand, so its exceptions end in an error box
 * instead of leaving the slot.
 */
#include "Shell/Main.h"

#include "SqlConsole/SQLExec.h"
#include "SqlConsole/SQLMonitor.h"
#include "StoreAdmin/StoreCheckWindow.h"
#include "StoreAdmin/StoreCreationUi.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "trade/UserRights.h"
#include "widgets/FormRegistry.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// The main window set by registerGlobally and returned by instance; the destructor clears it only
// while it still points at the window being destroyed.
TfrmMain* g_main = nullptr;

// The one value that switches a right off. Any other value, including a name missing from the
// rights text, leaves the control on.
const QString OffValue = QStringLiteral("off");
// ApplyUserRights reads this right once more, apart from the Rights loop, to decide administrator
// status.
const QString AdministratorRight = QStringLiteral("  Пользователи");
// The class the cashier command opens; openWindow lets at most one visible window of it exist.
const QString CashierClass = QStringLiteral("TfrmIssueOperCashier");

// A gear for the service menu.
QIcon ServiceIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    const QColor metal(96, 110, 130);
    p.setPen(Qt::NoPen);
    p.setBrush(metal);
    // Eight teeth 45 degrees apart: each is drawn above the origin and then the painter turns, so
    // after 8 × 45 = 360 degrees the painter is upright again for the circles.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-3, -15, 6, 8), 1, 1);
        p.rotate(45);
    }
    // The body, radius 10.5, covers the inner ends of the teeth, which run from radius 7 to 15;
    // the light circle of radius 4.5 then draws the hole.
    p.drawEllipse(QPointF(0, 0), 10.5, 10.5);
    p.setBrush(QColor(235, 238, 242));
    p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
    return QIcon(pixmap);
}

} // namespace

// Every command as item name, menu caption, class opened, page caption and whether it gets a
// window of its own instead of the page area. runItem, paneCaptionFor and commandAllowed search it
// one entry after another and take the first match, so a class listed twice takes its first
// entry's caption and rules. buildCommands takes the captions of the report and service items from
// it.
const QList<TfrmMain::Command>& TfrmMain::Commands()
{
    static const QList<Command> commands = {
        {"mnitIncome", "Приход", "TfrmDocBrowserIncome", "Приход", false},
        {"mnitProduced", "Произведено", "TfrmDocBrowserProduced", "Произведено", false},
        {"miPriceListUslug", "Прейскурант цен на услуги", "TfrmDocBrowserUsluga", "Прейскурант цен на услуги", false},
        {"mnitCashier", "Окно кассира", CashierClass, "Окно кассира", true},
        {"mnitDocBrowserCashier", "Чеки", "TfrmDocBrowserCashier", "Чеки", false},
        {"mnitIssue", "Расход", "TfrmDocBrowserIssue", "Расход", false},
        {"btnPayIssue", "Деньги", "TfrmPayIssueBrowser", "Расход денег", false},
        {"MenuItem_Zakaz", "Заказ товара", "TfrmDemandPane", "Заказ", false},
        {"MenuItem_ListSendZakaz", "Список отправленных заказов", "TfrmDocBrowserDemand", "Отправленные заказы", false},
        {"MenuItem_Zayavka", "Заявки покупателей", "TfrmDocBrowserOrder", "Заявки покупателей", false},
        {"MenuItem_PriceList", "Прайс-лист", "TfrmCombinePriceList", "Прайс-лист", true},
        {"mnitStoreRest", "Остатки склада", "TfrmKartBrowser", "Текущие остатки склада", false},
        {"mnitGoodsReport", "Товарный отчет", "TfrmGoodsReportBrowser", "Товарные отчёты", false},
        {"mnitOborot", "Оборотная ведомость", "TfrmOborotBrowser", "Оборотно-сальдовые ведомости", false},
        {"miInventory", "Переучет", "TfrmDocBrowserInventory", "Переучет", false},
        {"mnitIncomeReport", "Поставщики", "TfrmIncomeReportBrowser", "Отчёты по поставщикам", false},
        {"mnitIssueReport", "Покупатели", "TfrmIssueReportBrowser", "Отчёты по покупателям", false},
        {"mnitItogs", "Итоги", "TfrmItogs", "Итоги", true},
        {"N2", "Товар, полученный от поставщика", "TfrmSupplierGoods", "Товар, полученный от поставщика", true},
        {"N3", "Товар, отгруженый покупателю", "TfrmBuyerGoods", "Товар, отгруженый покупателю", true},
        {"mnitRealizUslug", "Реализация услуг", "TfrmRealizUslugBrowser", "Реализация услуг", false},
        {"mnitMovementReport", "Отчет по кассе", "TfrmMovementReportBrowser", "Отчеты по кассе", false},
        {"mnitAnalysisOfEconomicActivity", "Анализ хозяйственной деятельности", "TfrmDocsBrowserAnalysisOfEconomicActivity",
         "Анализ хозяйственной деятельности", false},
        {"mnitVocsIncome", "Справочник поставщиков", "TfrmVocsIncome", "Поставщики", false},
        {"mnitVocsIssue", "Справочник покупателей", "TfrmVocsIssue", "Покупатели", false},
        {"mnitVocsTvr", "Справочник товара", "TfrmVocsTvr", "Товары", false},
        {"mnitTvrGroups", "Справочник групп товара", "TfrmVocsGroups", "Группы товара", false},
        {"mnitVocsReasonsIssue", "Справочник типов расходов", "TfrmVocsReasonsIssue", "Типы расходов", false},
        {"mnitCalculation", "Калькуляция", "TfrmVocsTvrCalc", "Калькуляция", false},
        {"mnitOwner", "Карточка владельца", "TfrmVocsInsertOwner", "Карточка владельца", true},
        {"mnitVocsUsers", "Пользователи", "TfrmVocsUsersPantrix", "Пользователи", false},
        {"mnitOptionsPantrix", "Опции...", "TfrmOptionsPantrix", "Настройки программы", false},
    };
    return commands;
}

// Pairs of a right name as it appears in the user's rights text and the object name of the button
// or item it switches off. Entries indented by two blanks name menu items, the others tool
// buttons. control resolves each object name, and a name that resolves to nothing is passed over.
const QList<TfrmMain::Right>& TfrmMain::Rights()
{
    static const QList<Right> rights = {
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
        {"  Итоги", "mnitItogs"},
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
    return rights;
}

// The store list source is set before initialize, which loads the list through it. buildCommands
// also runs first because BuildStoreKindToolbar and ApplyUserRights look buttons and items up by
// name and use the results directly.
TfrmMain::TfrmMain(TdtmdlDataStoreProto& dm, StoreListSource storeList, QWidget* parent) : TfrmMainProto(dm, parent)
{
    setStoreListSource(std::move(storeList));
    buildCommands();
    initialize();
}

TfrmMain::~TfrmMain()
{
    // Runs here as well as on close; its own flag turns the second call into a no-op. m_session is
    // released only after the page, the store windows and the settings have been dealt with.
    shutDown();
    if (g_main == this)
        g_main = nullptr;
    m_session.reset();
}

TfrmMain* TfrmMain::instance()
{
    return g_main;
}

QString TfrmMain::windowTitleText() const
{
    // Program name and store caption; ShowPane appends " - " and the page caption when a page has
    // one.
    return dm().ProgramName + QStringLiteral(": ") + dm().StoreCaption;
}

void TfrmMain::registerGlobally()
{
    // The frame registers itself first, then this window becomes the one instance returns.
    TfrmMainProto::registerGlobally();
    g_main = this;
}

QAction* TfrmMain::addItem(QMenu* menu, const QString& name, const QString& caption)
{
    // QMenu::addAction makes the menu the item's parent. Being in the window's own actions list is
    // also what lets item find the action by name.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // Menus of tool buttons are not part of the window: the items are added to
    // it as well so that their keys work.
    addAction(action);
    return action;
}

void TfrmMain::buildCommands()
{
    // Each button's last number is its help context.
    QStyle* s = style();
    btnIncome = addMainButton("btnIncome", "Приход", s->standardIcon(QStyle::SP_ArrowDown), 5000);
    btnIssue = addMainButton("btnIssue", "Расход", s->standardIcon(QStyle::SP_ArrowUp), 5001);
    btnPayIssue = addMainButton("btnPayIssue", "Деньги", s->standardIcon(QStyle::SP_DialogApplyButton), 5070);
    btnZakaz = addMainButton("btnZakaz", "Заказ", s->standardIcon(QStyle::SP_FileDialogDetailedView), 5068);
    btnZayavka = addMainButton("btnZayavka", "Заявка", s->standardIcon(QStyle::SP_FileDialogContentsView), 5069);
    btnReports = addMainButton("btnReports", "Отчеты", s->standardIcon(QStyle::SP_FileDialogListView), 5002);
    btnService = addMainButton("btnService", "Сервис", ServiceIcon(), 5003);

    // Not attached to btnIncome here: BuildStoreKindToolbar attaches it only for production or
    // service stores.
    mnIncome = new QMenu(this);
    mnIncome->setObjectName("mnIncome");
    mnIncome->setDefaultAction(addItem(mnIncome, "mnitIncome", "Приход"));
    addItem(mnIncome, "mnitProduced", "Произведено");
    addItem(mnIncome, "miPriceListUslug", "Прейскурант цен на услуги");

    // Attached to btnIssue by BuildStoreKindToolbar only when the cashier is used.
    mnIssue = new QMenu(this);
    mnIssue->setObjectName("mnIssue");
    mnIssue->setDefaultAction(addItem(mnIssue, "mnitCashier", "Окно кассира"));
    addItem(mnIssue, "mnitDocBrowserCashier", "Чеки");
    addItem(mnIssue, "mnitIssue", "Расход");

    mnZakaz = new QMenu(this);
    mnZakaz->setObjectName("mnZakaz");
    mnZakaz->setDefaultAction(addItem(mnZakaz, "MenuItem_Zakaz", "Заказ товара"));
    addItem(mnZakaz, "MenuItem_ListSendZakaz", "Список отправленных заказов");
    btnZakaz->setMenu(mnZakaz);
    // In this mode the button part emits clicked, which is connected below to the default item,
    // and only the arrow opens the menu.
    btnZakaz->setPopupMode(QToolButton::MenuButtonPopup);

    mnZayavka = new QMenu(this);
    mnZayavka->setObjectName("mnZayavka");
    mnZayavka->setDefaultAction(addItem(mnZayavka, "MenuItem_Zayavka", "Заявки покупателей"));
    addItem(mnZayavka, "MenuItem_PriceList", "Прайс-лист");
    btnZayavka->setMenu(mnZayavka);
    btnZayavka->setPopupMode(QToolButton::MenuButtonPopup);

    mnReports = new QMenu(this);
    mnReports->setObjectName("mnReports");
    // The reports appear in this list's order with the captions from Commands; a name with no
    // command adds nothing.
    for (const char* name :
         {"mnitStoreRest", "mnitGoodsReport", "mnitOborot", "miInventory", "mnitIncomeReport", "mnitIssueReport", "mnitItogs",
          "N2", "N3", "mnitRealizUslug", "mnitMovementReport", "mnitAnalysisOfEconomicActivity"}) {
        for (const Command& c : Commands()) {
            if (c.item == QLatin1String(name))
                addItem(mnReports, c.item, c.caption);
        }
    }
    btnReports->setMenu(mnReports);
    // The whole button opens the menu, so the button runs no command of its own.
    btnReports->setPopupMode(QToolButton::InstantPopup);
    // The totals report is not offered.
    item("mnitItogs")->setVisible(false);
    item("mnitItogs")->setEnabled(false);

    mnService = new QMenu(this);
    mnService->setObjectName("mnService");
    // Built like the reports menu, from Commands in the listed order.
    for (const char* name : {"mnitVocsIncome", "mnitVocsIssue", "mnitVocsTvr", "mnitTvrGroups", "mnitVocsReasonsIssue",
                             "mnitCalculation", "mnitOwner", "mnitVocsUsers"}) {
        for (const Command& c : Commands()) {
            if (c.item == QLatin1String(name))
                addItem(mnService, c.item, c.caption);
        }
    }
    // Not in Commands, so it gets its own connection; openStoreCheck also checks administrator
    // status itself.
    mnitStoreCheck = addItem(mnService, "mnitStoreCheck", "Проверка склада...");
    connect(mnitStoreCheck, &QAction::triggered, this, &TfrmMain::openStoreCheck);
    // The separator and the settings sub-menu are not among the window's actions, so item checks
    // these two fields by name. BuildStoreKindToolbar hides both on a store whose server is not
    // local.
    mnitSettingsSeparator = mnService->addSeparator();
    mnitSettingsSeparator->setObjectName("mnitSettingsSeparator");
    mnSettings = new QMenu(QStringLiteral("Настройка"), this);
    mnSettings->setObjectName("mnSettings");
    // The sub-menu's own action; the Rights entry for "mnitOptions" switches the whole sub-menu
    // off.
    mnitOptions = mnService->addMenu(mnSettings);
    mnitOptions->setObjectName("mnitOptions");
    // This item is in Commands and gets connected by the loop below. The three store-creation
    // items are not, so each is connected on its own.
    addItem(mnSettings, "mnitOptionsPantrix", "Опции...");
    QAction* createSale = addItem(mnSettings, "mnitCreateSaleStore", "Создать склад в продажных ценах...");
    QAction* createPurchase = addItem(mnSettings, "mnitCreatePurchaseStore", "Создать склад в закупочных ценах...");
    QAction* createProduction = addItem(mnSettings, "mnitCreateProductionStore", "Создать производственный склад...");
    btnService->setMenu(mnService);
    btnService->setPopupMode(QToolButton::InstantPopup);
    connect(mnService, &QMenu::aboutToShow, this, &TfrmMain::serviceMenuShown);

    // Every command that opens a page or a window.
    for (const Command& c : Commands()) {
        // item finds no action for btnPayIssue, which is a tool button, so the loop passes over it
        // and the button is connected to its own clicked signal below.
        if (QAction* action = item(c.item)) {
            const QString name = c.item;
            // Only the name is captured; runItem looks the command up again on each trigger.
            connect(action, &QAction::triggered, this, [this, name] { runItem(name); });
        }
    }
    // The kind passes through int and back to StoreKind in createStore.
    connect(createSale, &QAction::triggered, this,
            [this] { createStore(QStringLiteral("Новый склад в продажных ценах"), int(StoreKind::SalePrices)); });
    connect(createPurchase, &QAction::triggered, this,
            [this] { createStore(QStringLiteral("Новый склад в закупочных ценах"), int(StoreKind::PurchasePrices)); });
    connect(createProduction, &QAction::triggered, this,
            [this] { createStore(QStringLiteral("Новый производственный склад "), int(StoreKind::Production)); });

    // Income and issue clicks go through handlers because what they run depends on whether their
    // menus are attached. The order buttons trigger their default item, so a disabled item also
    // quiets its button, since a disabled QAction ignores trigger.
    connect(btnIncome, &QToolButton::clicked, this, &TfrmMain::incomeClicked);
    connect(btnIssue, &QToolButton::clicked, this, &TfrmMain::issueClicked);
    connect(btnPayIssue, &QToolButton::clicked, this, [this] { runItem("btnPayIssue"); });
    connect(btnZakaz, &QToolButton::clicked, this, [this] { item("MenuItem_Zakaz")->trigger(); });
    connect(btnZayavka, &QToolButton::clicked, this, [this] { item("MenuItem_Zayavka")->trigger(); });

    // Hidden items.
    mnitStoreRestKey = addHiddenItem("mnitStoreRestKey", QKeySequence(Qt::Key_F5));
    connect(mnitStoreRestKey, &QAction::triggered, this, [this] { item("mnitStoreRest")->trigger(); });
    // ApplyUserRights enables these for administrators only, and the slots check again.
    mnitSQLMonitor = addHiddenItem("mnitSQLMonitor", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    connect(mnitSQLMonitor, &QAction::triggered, this, &TfrmMain::openSqlMonitor);
    mnitSQLExec = addHiddenItem("mnitSQLExec", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    connect(mnitSQLExec, &QAction::triggered, this, &TfrmMain::openSqlConsole);
}

QObject* TfrmMain::control(const QString& name) const
{
    // Items are searched before buttons, so a name used by both resolves to the item. The search
    // returns null when neither exists.
    if (QAction* action = item(name))
        return action;
    return findChild<QToolButton*>(name);
}

QAction* TfrmMain::item(const QString& name) const
{
    // A linear search of the actions added to the window. An unknown name gives null, and callers
    // that pass fixed names use the result without a check.
    for (QAction* action : actions()) {
        if (action->objectName() == name)
            return action;
    }
    if (mnitOptions && mnitOptions->objectName() == name)
        return mnitOptions;
    if (mnitSettingsSeparator && mnitSettingsSeparator->objectName() == name)
        return mnitSettingsSeparator;
    return nullptr;
}

QString TfrmMain::paneCaptionFor(const QString& className) const
{
    // An unknown class falls back to its own name, which TfrmNotBuiltPane then shows as the
    // caption.
    for (const Command& c : Commands()) {
        if (c.className == className)
            return c.pageCaption;
    }
    return className;
}

bool TfrmMain::commandAllowed(const QString& className) const
{
    // Menu items reached only through a tool button's drop-down.
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("mnitIncome"), QStringLiteral("btnIncome")},
        {QStringLiteral("mnitProduced"), QStringLiteral("btnIncome")},
        {QStringLiteral("miPriceListUslug"), QStringLiteral("btnIncome")},
        {QStringLiteral("mnitIssue"), QStringLiteral("btnIssue")},
        {QStringLiteral("mnitDocBrowserCashier"), QStringLiteral("btnIssue")},
    };
    // A name that resolves to nothing counts as enabled. btnPayIssue has no action and resolves to
    // its tool button.
    const auto enabled = [this](const QString& name) {
        const QObject* target = control(name);
        if (const auto* action = qobject_cast<const QAction*>(target))
            return action->isEnabled();
        if (const auto* widget = qobject_cast<const QWidget*>(target))
            return widget->isEnabled();
        return true;
    };
    for (const Command& c : Commands()) {
        if (c.className != className)
            continue;
        // Without its drop-down the income button runs the journal whatever the item says.
        if (c.item == QLatin1String("mnitIncome") && !btnIncome->menu())
            return btnIncome->isEnabled();
        // For TfrmDocBrowserIssue, both mnitIssue and btnIssue must be enabled. For TfrmDemandPane
        // only MenuItem_Zakaz counts, because it is not in the map.
        return enabled(c.item) && (!buttons.contains(c.item) || enabled(buttons.value(c.item)));
    }
    // A class with no command is not restricted.
    return true;
}

void TfrmMain::BuildStoreKindToolbar()
{
    // The options are read once for the whole layout.
    const StoreOptions options = StoreOptions::Snapshot(dm());

    // The plain layout.
    btnIncome->setMenu(nullptr);
    btnIncome->setPopupMode(QToolButton::DelayedPopup);
    btnIssue->setMenu(nullptr);
    btnIssue->setPopupMode(QToolButton::DelayedPopup);
    // issueClicked reads this flag to choose between the cashier window and the issue journal.
    m_useCashier = false;
    for (const char* hidden : {"mnitCalculation", "mnitProduced", "mnitRealizUslug", "miPriceListUslug"})
        item(hidden)->setVisible(false);

    if (options.Production_Storehouse()) {
        btnIncome->setMenu(mnIncome);
        btnIncome->setPopupMode(QToolButton::MenuButtonPopup);
        item("mnitCalculation")->setVisible(true);
        item("mnitProduced")->setVisible(true);
    }
    // Production and services share mnIncome; each option makes only its own items visible.
    if (options.Use_Usluga()) {
        btnIncome->setMenu(mnIncome);
        btnIncome->setPopupMode(QToolButton::MenuButtonPopup);
        item("miPriceListUslug")->setVisible(true);
        item("mnitRealizUslug")->setVisible(true);
    }
    if (options.Use_Cashier()) {
        btnIssue->setMenu(mnIssue);
        btnIssue->setPopupMode(QToolButton::MenuButtonPopup);
        m_useCashier = true;
    }
    // On a store whose server is not local, the settings sub-menu and its separator are hidden.
    if (!dm().IsLocalServer()) {
        HideMenuTree(mnitSettingsSeparator);
        HideMenuTree(mnitOptions);
    }
}

void TfrmMain::ApplyUserRights()
{
    // The rights text of the current user from the DATA2 field of USERS_LIST. This method only
    // ever disables controls and never enables one again.
    const QString rights = dm().ReadFieldText("USERS_LIST", "DATA2", dm().CurrentUserKey);
    for (const Right& r : Rights()) {
        // Only an exact "off" switches the control off; for example, "  Расход" set to off
        // disables mnitIssue.
        if (ReadListValue(rights, r.name) != OffValue)
            continue;
        QObject* target = control(r.control);
        if (auto* action = qobject_cast<QAction*>(target))
            action->setEnabled(false);
        else if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setEnabled(false);
    }
    // The SQL console and monitor are for administrators only.
    m_administrator = ReadListValue(rights, AdministratorRight) != OffValue;
    mnitSQLMonitor->setEnabled(m_administrator);
    mnitSQLExec->setEnabled(m_administrator);
    mnitStoreCheck->setEnabled(m_administrator);
}

void TfrmMain::incomeClicked()
{
    // With its drop-down menu the button follows the menu item's state.
    if (btnIncome->menu() && !item("mnitIncome")->isEnabled())
        return;
    runItem("mnitIncome");
}

void TfrmMain::issueClicked()
{
    // trigger leaves a disabled item idle, so the issue right also governs the button.
    item(m_useCashier ? "mnitCashier" : "mnitIssue")->trigger();
}

void TfrmMain::serviceMenuShown()
{
    // Checked each time the menu opens, so it follows the current options; it only ever disables
    // the item.
    if (!StoreOptions(dm()).GroupsEnabled())
        item("mnitTvrGroups")->setEnabled(false);
}

void TfrmMain::runItem(const QString& itemName)
{
    // An unknown name does nothing. Commands with their own window go to openWindow, and all
    // others replace the page.
    for (const Command& c : Commands()) {
        if (c.item != itemName)
            continue;
        if (c.window)
            openWindow(c.className);
        else
            openPage(c.className);
        return;
    }
}

void TfrmMain::openPage(const QString& className)
{
    // The capture by reference holds because runCommand calls the lambda before it returns.
    runCommand([&] { ShowPane(className); });
}

void TfrmMain::openWindow(const QString& className)
{
    runCommand([&] {
        // A visible cashier window anywhere in the program is brought forward instead of opening a
        // second one.
        if (className == CashierClass) {
            // One cashier window in the whole program.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* run = qobject_cast<TfrmRun*>(w);
                if (run && run->className() == CashierClass && run->isVisible()) {
                    run->raise();
                    run->activateWindow();
                    run->setFocus();
                    return;
                }
            }
        }
        // A class with no window opener falls back to a page, and to TfrmNotBuiltPane when the
        // registry has no page factory either.
        if (const FormRegistry::WindowOpener opener = FormRegistry::Window(className))
            opener(dm(), this);
        else
            ShowPane(className);
    });
}

void TfrmMain::createStore(const QString& caption, int kind)
{
    // The data module reference is taken outside the lambda so the backup callback can capture it
    // on its own.
    TdtmdlDataStoreProto& module = dm();
    runCommand([&] {
        CreateStoreInteractive(this, caption, StoreKind(kind),
                               [&module](const QString& path) { MakeNewStoreBackupCopies(module, path); });
    });
}

void TfrmMain::closeWindows()
{
    // The console and the monitors hold on to the store connection.
    qDeleteAll(findChildren<TfrmSQLExec*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<TfrmSQLMonitor*>(Qt::FindDirectChildrenOnly));
    TfrmMainProto::closeWindows();
}

void TfrmMain::openSqlMonitor()
{
    if (!m_administrator)
        return;
    // A hidden monitor is reused first. Visible monitors are left alone and a new one is opened
    // beside them.
    for (TfrmSQLMonitor* monitor : findChildren<TfrmSQLMonitor*>()) {
        if (!monitor->isVisible()) {
            monitor->show();
            monitor->raise();
            return;
        }
    }
    auto* monitor = new TfrmSQLMonitor(dm().dbMain, this);
    monitor->show();
}

void TfrmMain::openSqlConsole()
{
    if (!m_administrator)
        return;
    // Runs through runCommand, so a failure to open shows as an error box.
    runCommand([this] { TfrmSQLExec::RunScript(dm().dbMain, QString(), false, this); });
}

void TfrmMain::openStoreCheck()
{
    if (!m_administrator)
        return;
    runCommand([this] { TfrmStoreCheck::Execute(dm().dbMain, this); });
}

void TfrmMain::loadUserSettings()
{
    // Called by initialize and, through runCommand, by shutDown.
    trade::LoadUserSettings(dm());
}

void TfrmMain::saveUserSettings()
{
    trade::SaveUserSettings(dm());
}
