/*
 * Provides the frame every main window shares: the tool bars, a caption bar, a page area with its
 * one tab hidden, the splash panel, the help menu and the store switch menu, together with the
 * life cycle of the page shown. A subclass adds its own commands between construction and
 * initialize. initialize registers the window and calls the virtuals BuildStoreKindToolbar,
 * loadUserSettings, LoadStoreList and ApplyUserRights in that order. ShowPane closes the current
 * page, attaches the new one and takes the keys it uses away from the window's items;
 * closeCurrentPane hands them back and shows the splash. shutDown runs once, from closeEvent or
 * the subclass destructor, and closes the page, saves the settings, closes the windows working on
 * the store and then ends the session.
 */
#include "Shell/MainProto.h"

#include "Shell/AboutNew.h"
#include "Shell/FirstStart.h"
#include "Shell/Help.h"
#include "Shell/RunningCopies.h"
#include "core/Clock.h"
#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/fb/FbError.h"
#include "platform/EndProblems.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormRegistry.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Set by registerGlobally; the destructor clears it only while it still points at the window being
// destroyed.
TfrmMainProto* g_mainWindow = nullptr;

// Each store caption in the switch menu is cut to this many characters.
constexpr int StoreCaptionLength = 128;
// Switch menu items are named this prefix plus the store's index, so "mnitPass2" stands for the
// third store; SwitchStore reads the index back from the name.
const QString PassItemPrefix = QStringLiteral("mnitPass");

// The splash panel places its centred panel at half the free height and the
// shutdown panel right under it whenever it is resized.
class TSplashPanel : public QWidget {
public:
    using QWidget::QWidget;
    // buildFrame sets this to placeSplash.
    std::function<void()> placed;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (placed)
            placed();
    }
};

QLabel* newLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The page ShowPane shows when the registry has no factory for a class or the factory returns
// null: a centred, word-wrapped message naming the caption, two points larger than the label's own
// font.
TfrmNotBuiltPane::TfrmNotBuiltPane(const QString& className, const QString& caption, QWidget* owner)
    : TfrmPane(owner), m_className(className), m_caption(caption)
{
    setObjectName(QStringLiteral("frmNotBuilt"));
    auto* layout = new QVBoxLayout(pnlPane);
    lblMessage = newLabel(MessageText(caption), pnlPane, QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    QFont f = lblMessage->font();
    f.setPointSize(f.pointSize() + 2);
    lblMessage->setFont(f);
    layout->addWidget(lblMessage);
}

TfrmNotBuiltPane::~TfrmNotBuiltPane() = default;

QString TfrmNotBuiltPane::MessageText(const QString& caption)
{
    return QStringLiteral("Раздел «%1» пока не реализован.").arg(caption);
}

// The frame is built here; initialize is left for the subclass to call once its own buttons exist.
TfrmMainProto::TfrmMainProto(TdtmdlDataStoreProto& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmMain"));
    buildFrame();
}

TfrmMainProto::~TfrmMainProto()
{
    // The page may hold queries of the store: it goes before the session does.
    delete m_page.data();
    // The global pointers are cleared only while they still point at this window.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (TPaneHost::main() == this)
        TPaneHost::setMain(nullptr);
}

TfrmMainProto* TfrmMainProto::instance()
{
    return g_mainWindow;
}

void TfrmMainProto::registerGlobally()
{
    g_mainWindow = this;
    TPaneHost::setMain(this);
}

QUrl TfrmMainProto::ProductPage()
{
    return QUrl(QStringLiteral("https://www.example.org/pantrix/"));
}

QUrl TfrmMainProto::MakerSite()
{
    return QUrl(QStringLiteral("https://www.example.org/"));
}

QUrl TfrmMainProto::SupportMail()
{
    return QUrl(QStringLiteral("mailto:support@example.org"));
}

QString TfrmMainProto::BuildLabelText()
{
    // The build date shown is the executable's last-modified time, printed as day/month/year.
    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return QStringLiteral("Сборка: %1").arg(built.toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmMainProto::buildFrame()
{
    // From top to bottom: pnlMain (main tool bar, a vertical line, the page's menu panel taking
    // the spare width, the exit tool bar), then the caption bar, then the page area taking the
    // spare height.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tool bars.
    pnlMain = new QWidget(central);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* bar = new QHBoxLayout(pnlMain);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    tlbarMainMenu = new QToolBar(pnlMain);
    tlbarMainMenu->setObjectName(QStringLiteral("tlbarMainMenu"));
    tlbarMainMenu->setIconSize(QSize(32, 32));
    tlbarMainMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbarMainMenu->setMovable(false);
    bar->addWidget(tlbarMainMenu);
    auto* line = new QFrame(pnlMain);
    line->setObjectName(QStringLiteral("bvlMain"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->addWidget(line);
    pnlBrowserMenu = new QWidget(pnlMain);
    pnlBrowserMenu->setObjectName(QStringLiteral("pnlBrowserMenu"));
    auto* browserMenu = new QHBoxLayout(pnlBrowserMenu);
    browserMenu->setContentsMargins(0, 0, 0, 0);
    browserMenu->setSpacing(0);
    bar->addWidget(pnlBrowserMenu, 1);
    tlbarExit = new QToolBar(pnlMain);
    tlbarExit->setObjectName(QStringLiteral("tlbarExit"));
    tlbarExit->setIconSize(QSize(32, 32));
    tlbarExit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbarExit->setMovable(false);
    tlbarExit->addSeparator();
    bar->addWidget(tlbarExit);

    // Builds the Pass, Help and Exit buttons of the exit tool bar.
    const auto exitButton = [this](const QString& name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(tlbarExit);
        button->setObjectName(name);
        button->setText(caption);
        button->setIcon(style()->standardIcon(icon));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedHeight(52);
        button->setMinimumWidth(51);
        button->setAutoRaise(true);
        // A tool bar shows or hides its widgets through their actions.
        button->setProperty("toolBarAction", QVariant::fromValue(tlbarExit->addWidget(button)));
        return button;
    };
    // Its menu stays empty until LoadStoreList fills it with the stores.
    btnPass = exitButton(QStringLiteral("btnPass"), QStringLiteral("Переход"), QStyle::SP_BrowserReload);
    mnPass = new QMenu(this);
    mnPass->setObjectName(QStringLiteral("mnPass"));
    btnPass->setMenu(mnPass);
    btnPass->setPopupMode(QToolButton::InstantPopup);

    btnHelp = exitButton(QStringLiteral("btnHelp"), QStringLiteral("Справка"), QStyle::SP_MessageBoxQuestion);
    btnHelp->setToolTip(QStringLiteral("Сведения о программе"));
    // The numbers given to SetHelpContext are help context numbers, used by the popups and the
    // what's-this mode.
    SetHelpContext(btnHelp, 1020);
    mnHelp = new QMenu(this);
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnitHelpContents = mnHelp->addAction(QStringLiteral("Справка по ") + m_dm.ProgramName);
    mnitHelpContents->setObjectName(QStringLiteral("mnitHelpContents"));
    mnitHelpStart = mnHelp->addAction(QStringLiteral("С чего начать ..."));
    mnitHelpStart->setObjectName(QStringLiteral("mnitHelpStart"));
    mnitHelpInternet = mnHelp->addAction(m_dm.ProgramName + QStringLiteral(" в Интернете..."));
    mnitHelpInternet->setObjectName(QStringLiteral("mnitHelpInternet"));
    mnitHelpSite = mnHelp->addAction(QStringLiteral("Сайт Kvarnel Soft..."));
    mnitHelpSite->setObjectName(QStringLiteral("mnitHelpSite"));
    mnHelp->addSeparator();
    mnitAbout = mnHelp->addAction(QStringLiteral("О программе..."));
    mnitAbout->setObjectName(QStringLiteral("mnitAbout"));
    btnHelp->setMenu(mnHelp);
    btnHelp->setPopupMode(QToolButton::InstantPopup);
    // Context 0 opens the help contents, and context 1 opens the topic the help folder lists under
    // that number.
    connect(mnitHelpContents, &QAction::triggered, this, [this] { showHelp(0); });
    connect(mnitHelpStart, &QAction::triggered, this, [this] { showHelp(1); });
    connect(mnitHelpInternet, &QAction::triggered, this, [this] { openUrl(ProductPage()); });
    connect(mnitHelpSite, &QAction::triggered, this, [this] { openUrl(MakerSite()); });
    connect(mnitAbout, &QAction::triggered, this, [this] {
        // A modal dialog on the stack that is handed openUrl, so its links use the same opener as
        // the help menu.
        TfrmAboutNew about(m_dm, this, [this](const QUrl& url) { openUrl(url); });
        about.exec();
    });

    btnExit = exitButton(QStringLiteral("btnExit"), QStringLiteral("Выход"), QStyle::SP_DialogCloseButton);
    btnExit->setToolTip(QStringLiteral("Выход из программы"));
    SetHelpContext(btnExit, 1021);
    // Closing runs closeEvent, which runs shutDown.
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
    column->addWidget(pnlMain);

    // The caption bar.
    pnlTop = new QWidget(central);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    // Shows the page caption; ShowPane sets it, and closeCurrentPane and shutDown clear it.
    pnlBrowser = newLabel(QString(), pnlTop, QStringLiteral("pnlBrowser"));
    pnlBrowser->setFixedHeight(25);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setBold(true);
    captionFont.setPixelSize(16);
    pnlBrowser->setFont(captionFont);
    pnlBrowser->setStyleSheet(QStringLiteral("color: maroon; padding-left: 6px;"));
    pnlBrowser->setFrameShape(QFrame::StyledPanel);
    SetHelpContext(pnlBrowser, 1023);
    top->addWidget(pnlBrowser);
    column->addWidget(pnlTop);

    // The working area: one page, its tab hidden.
    pgctrlBrowserPages = new QTabWidget(central);
    pgctrlBrowserPages->setObjectName(QStringLiteral("pgctrlBrowserPages"));
    pgctrlBrowserPages->setDocumentMode(true);
    tbshtForActiveBrowser = new QWidget(pgctrlBrowserPages);
    tbshtForActiveBrowser->setObjectName(QStringLiteral("tbshtForActiveBrowser"));
    auto* host = new QVBoxLayout(tbshtForActiveBrowser);
    host->setContentsMargins(0, 0, 0, 0);
    host->setSpacing(0);
    pgctrlBrowserPages->addTab(tbshtForActiveBrowser, QString());
    HideAllTabs(pgctrlBrowserPages);
    column->addWidget(pgctrlBrowserPages, 1);

    // The splash fills the page area while no page is shown. Its two panels are not in a layout,
    // so placeSplash positions them on every resize.
    auto* splash = new TSplashPanel(tbshtForActiveBrowser);
    pnlSplash = splash;
    pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
    SetHelpContext(pnlSplash, 1022);
    host->addWidget(pnlSplash);

    pnlSplashCenter = new QFrame(pnlSplash);
    pnlSplashCenter->setObjectName(QStringLiteral("pnlSplashCenter"));
    auto* center = new QVBoxLayout(pnlSplashCenter);
    lblNameProgrammFront = newLabel(m_dm.ProgramName + QLatin1Char(' ') + m_dm.ProgramVersion(), pnlSplashCenter,
                                    QStringLiteral("lblNameProgrammFront"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(36);
    nameFont.setBold(true);
    lblNameProgrammFront->setFont(nameFont);
    lblNameProgrammFront->setAlignment(Qt::AlignCenter);
    center->addWidget(lblNameProgrammFront);
    lblBuild = newLabel(BuildLabelText(), pnlSplashCenter, QStringLiteral("lblBuild"));
    lblBuild->setAlignment(Qt::AlignCenter);
    center->addWidget(lblBuild);
    // adjustSize lets the panel's size hint reflect its labels before placeSplash first uses it.
    pnlSplashCenter->adjustSize();

    pnlShotDown = new QWidget(pnlSplash);
    pnlShotDown->setObjectName(QStringLiteral("pnlShotDown"));
    auto* down = new QHBoxLayout(pnlShotDown);
    auto* downIcon = new QLabel(pnlShotDown);
    downIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    down->addWidget(downIcon);
    auto* downText = newLabel(QStringLiteral("Завершение работы...     "), pnlShotDown, QStringLiteral("lblShotDown"));
    QFont downFont(QStringLiteral("Arial"));
    downFont.setPixelSize(16);
    downFont.setBold(true);
    downText->setFont(downFont);
    down->addWidget(downText);
    pnlShotDown->adjustSize();
    // Shown only by shutDown, under the centred panel.
    pnlShotDown->hide();
    splash->placed = [this] { placeSplash(); };

    setCentralWidget(central);

    // Hidden items of the frame.
    mnitWhatsThis = addHiddenItem(QStringLiteral("mnitWhatsThis"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    mnitWhatsThis->setText(QStringLiteral("Что это такое?"));
    connect(mnitWhatsThis, &QAction::triggered, this, [this] { enterWhatsThisMode(); });
    mnitHelpContextTest = addHiddenItem(QStringLiteral("mnitHelpContextTest"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    connect(mnitHelpContextTest, &QAction::triggered, this, [this] { helpContextTest(); });

    // Calling instance installs the application's event hook the first time it runs.
    TAppEventHook::instance();
    // The starting size before initialize maximizes the window.
    resize(1024, 700);
}

QToolButton* TfrmMainProto::addMainButton(const QString& name, const QString& caption, const QIcon& icon, int helpContext)
{
    auto* button = new QToolButton(tlbarMainMenu);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // 51 px wide at least; wider when the caption and the menu arrow need it.
    button->setFixedHeight(52);
    // The caption and the menu arrow can make the button wider than 51 pixels; the height stays
    // 52.
    button->setMinimumWidth(51);
    button->setAutoRaise(true);
    SetHelpContext(button, helpContext);
    tlbarMainMenu->addWidget(button);
    return button;
}

QAction* TfrmMainProto::addHiddenItem(const QString& name, const QKeySequence& key)
{
    // WindowShortcut makes the key work while any widget of the main window has focus, with no
    // menu needed because the action belongs to the window. These window actions are also the ones
    // whose keys yieldKeysTo may take away.
    auto* item = new QAction(this);
    item->setObjectName(name);
    item->setShortcut(key);
    item->setShortcutContext(Qt::WindowShortcut);
    addAction(item);
    return item;
}

void TfrmMainProto::runCommand(const std::function<void()>& command)
{
    // Only std::exception is caught; any other thrown type passes on to the caller.
    try {
        command();
    } catch (const std::exception& e) {
        // At the system's request to end nobody is there to answer a box.
        if (SystemEnding())
            qWarning().noquote() << ErrorText(e);
        else
            ShowErrorMessage(this, e);
    }
}

void TfrmMainProto::initialize()
{
    registerGlobally();
    mnitHelpInternet->setText(m_dm.ProgramName + QStringLiteral(" в Интернете..."));
    mnitHelpContents->setText(QStringLiteral("Справка по ") + m_dm.ProgramName);

    // The default period runs from the first day of the previous month to ten days after today.
    // For example, today 15 March gives 1 February 00:00 to 25 March 00:00, and 10 January gives 1
    // December of the year before.
    const QDate today = Clock::today();
    const QDate previousMonth = today.addMonths(-1);
    PeriodStart = QDateTime(QDate(previousMonth.year(), previousMonth.month(), 1), QTime(0, 0));
    PeriodEnd = QDateTime(today.addDays(10), QTime(0, 0));

    // The virtuals run in this order: layout, user settings, store list, then rights.
    BuildStoreKindToolbar();
    loadUserSettings();
    LoadStoreList();
    ApplyUserRights();

    // storeFile is the open store's connection name, in the same form storeFileOf gives the list
    // entries, so SwitchStore can compare the two; raise brings this window forward when another
    // copy asks.
    m_copy = new TRunningCopy(RunningCopiesFolder(), this);
    m_copy->storeCaption = m_dm.StoreCaption;
    m_copy->storeFile = m_dm.dbMain.databaseName();
    m_copy->raise = [this] { bringToFront(); };
    m_copy->listen();

    // The maximized flag is added on top of the current state, not in place of it.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMainProto::setCaptions()
{
    setWindowTitle(windowTitleText());
    // Both the main window title and the application title are set here.
    SetApplicationTitle(applicationTitleText());
}

void TfrmMainProto::enterWhatsThisMode()
{
    TAppEventHook::instance().enterWhatsThisMode();
}

void TfrmMainProto::showHelp(int context)
{
    showHelpFor(this, context);
}

void TfrmMainProto::showHelpFor(QWidget* owner, int context)
{
    TfrmHelpViewer::ShowHelp(owner, context);
}

void TfrmMainProto::helpContextTest()
{
    // The test lists the active window, or the main window when no window is active.
    QWidget* window = QApplication::activeWindow();
    if (!window)
        window = this;
    Messages().information(window, QString(), HelpContextList(window, true));
}

QWidget* TfrmMainProto::browserMenuPanel()
{
    return pnlBrowserMenu;
}

QWidget* TfrmMainProto::paneParent()
{
    return tbshtForActiveBrowser;
}

void TfrmMainProto::yieldKeysTo(TfrmPane* page)
{
    // Collects every non-empty key of the page's actions.
    QList<QKeySequence> pageKeys;
    for (QAction* action : page->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            if (!key.isEmpty())
                pageKeys << key;
        }
    }
    if (pageKeys.isEmpty())
        return;
    // Each window action that shares one of these keys loses it. For example, a page with its own
    // F5 action takes F5 from mnitStoreRestKey until the page closes.
    for (QAction* action : actions()) {
        const QList<QKeySequence> keys = action->shortcuts();
        QList<QKeySequence> kept;
        for (const QKeySequence& key : keys) {
            if (!pageKeys.contains(key))
                kept << key;
        }
        if (kept.size() == keys.size())
            continue;
        // The full original key list is saved, and the QPointer lets takeKeysBack pass over an
        // action deleted in the meantime.
        m_yieldedKeys.append({QPointer<QAction>(action), keys});
        action->setShortcuts(kept);
    }
}

void TfrmMainProto::takeKeysBack()
{
    // Each window action gets its full original key list back.
    for (const auto& [action, keys] : m_yieldedKeys) {
        if (action)
            action->setShortcuts(keys);
    }
    m_yieldedKeys.clear();
}

void TfrmMainProto::closeCurrentPane()
{
    // Keys come back first, so they return even when there is no page to close.
    takeKeysBack();
    TfrmPane* page = m_page;
    if (!page)
        return;
    // m_page is cleared before closePane runs, so the window no longer treats the page as current
    // while it closes.
    m_page = nullptr;
    try {
        page->closePane();
    } catch (...) {
        // A page that fails while closing still goes.
    }
    delete page;
    pnlBrowser->clear();
    setWindowTitle(windowTitleText());
    pnlSplash->show();
}

TfrmPane* TfrmMainProto::ShowPane(const QString& className, std::unique_ptr<TPaneInfo> info)
{
    // The page shown now closes first: what it saves on closing (the options
    // page its options) is there when the new page reads it.
    closeCurrentPane();
    TfrmPane* page = nullptr;
    // A missing factory, or one that returns null, gives TfrmNotBuiltPane with the caption from
    // paneCaptionFor.
    if (const FormRegistry::PaneFactory factory = FormRegistry::Pane(className))
        page = factory(m_dm, this);
    if (!page)
        page = new TfrmNotBuiltPane(className, paneCaptionFor(className), this);
    return ShowPane(page, std::move(info));
}

TfrmPane* TfrmMainProto::ShowPane(TfrmPane* page, std::unique_ptr<TPaneInfo> info)
{
    // Showing the page already shown leaves everything as it is.
    if (page == m_page)
        return page;
    closeCurrentPane();
    const QString caption = page->caption();
    pnlBrowser->setText(caption);
    setWindowTitle(caption.isEmpty() ? windowTitleText() : windowTitleText() + QStringLiteral(" - ") + caption);
    page->setPaneHost(this);
    pnlSplash->hide();
    m_page = page;
    try {
        // If Attach throws, the page is deleted, the caption and splash are restored and the
        // exception goes on to the caller, usually runCommand. Keys are taken only after a
        // successful attach.
        page->Attach(std::move(info));
    } catch (...) {
        m_page = nullptr;
        delete page;
        pnlBrowser->clear();
        setWindowTitle(windowTitleText());
        pnlSplash->show();
        throw;
    }
    yieldKeysTo(page);
    return page;
}

// The connection name of a store of the list, as the open store's: its path
// in single-user mode, else the open store's server and the path (all the
// stores of the list live on one server).
QString TfrmMainProto::storeFileOf(const QString& path) const
{
    if (m_dm.IsStandalone())
        return path;
    const QString open = m_dm.dbMain.databaseName();
    // The open store's name is searched for a server prefix. For example, an open store
    // "srv:/data/a.fdb" has its colon at 3, so path "/data/b.fdb" becomes "srv:/data/b.fdb". A
    // name starting with '/' or having no colon goes through storeConnectionString instead.
    const qsizetype colon = open.startsWith(QLatin1Char('/')) ? -1 : open.indexOf(QLatin1Char(':'));
    return colon < 0 ? m_dm.storeConnectionString(path) : open.left(colon + 1) + path;
}

int TfrmMainProto::LoadStoreList()
{
    m_stores.clear();
    m_storeFiles.clear();
    QList<StoreListEntry> entries;
    try {
        // A failing read is reported in an error box and leaves the list empty.
        entries = m_storeSource ? m_storeSource() : TdtmdlMaster::ReadStoreListOnce(m_dm);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    for (const StoreListEntry& e : entries) {
        // A blank caption is replaced by the store's path.
        const QString caption = e.caption.trimmed().isEmpty() ? e.path : e.caption.trimmed();
        m_stores << caption.left(StoreCaptionLength);
        m_storeFiles << storeFileOf(e.path);
    }

    mnPass->clear();
    const int count = int(m_stores.size());
    // With exactly one store the Pass button is hidden; with none or several it is shown, one menu
    // item per store. It is hidden through its tool bar action when it has one.
    if (auto* action = btnPass->property("toolBarAction").value<QAction*>())
        action->setVisible(count != 1);
    else
        btnPass->setVisible(count != 1);
    if (count != 1) {
        const QIcon icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
        for (int i = 0; i < count; ++i) {
            QString text = m_stores.at(i);
            // A single '&' would mark a menu mnemonic, so each is doubled to show as itself.
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = mnPass->addAction(icon, text);
            item->setObjectName(PassItemPrefix + QString::number(i));
            connect(item, &QAction::triggered, this, [this, item] { SwitchStore(item); });
        }
    }
    return count;
}

// Ignores items that are not store items or whose index is out of range. If another running copy
// already shows that store, it is brought forward; otherwise a new copy is started on store index
// + 1, counting from one.
void TfrmMainProto::SwitchStore(QAction* item)
{
    if (!item || !item->objectName().startsWith(PassItemPrefix))
        return;
    bool ok = false;
    const int index = item->objectName().mid(PassItemPrefix.size()).toInt(&ok);
    if (!ok || index < 0 || index >= m_stores.size())
        return;
    if (RaiseCopyShowing(m_storeFiles.at(index), m_copy))
        return;
    if (!StartCopyOnStore(index + 1, m_launcher))
        Messages().error(this, QString(),
                         QStringLiteral("Не удается запустить программу: ") + QCoreApplication::applicationFilePath());
}

void TfrmMainProto::bringToFront()
{
    // Only the minimized flag is taken away, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmMainProto::openUrl(const QUrl& url)
{
    // An injected opener, when set, takes the place of the desktop services.
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

// For example, an area of 800×600 with a 300×100 centre panel puts that panel at (250, 250) and
// the shutdown panel centred below it at y = 350.
void TfrmMainProto::placeSplash()
{
    const QSize area = pnlSplash->size();
    const QSize center = pnlSplashCenter->sizeHint();
    pnlSplashCenter->resize(center);
    const int top = (area.height() - center.height()) / 2;
    pnlSplashCenter->move((area.width() - center.width()) / 2, top);
    const QSize down = pnlShotDown->sizeHint();
    pnlShotDown->resize(down);
    pnlShotDown->move((area.width() - down.width()) / 2, top + center.height());
}

void TfrmMainProto::showFirstStart()
{
    // Runs only when the subclass allows it and the first-start page says it should be shown at
    // start; the page then opens like any other.
    if (allowFirstStart() && TfrmFirstStart::ShownAtStart(m_dm))
        runCommand([this] { ShowPane(new TfrmFirstStart(m_dm, this)); });
}

void TfrmMainProto::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Everything below runs on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    setCaptions();
    placeSplash();
    showFirstStart();
    if (m_splashRelease) {
        // The release callback is moved out and cleared before it is called, so it can never run a
        // second time.
        const auto release = std::move(m_splashRelease);
        m_splashRelease = nullptr;
        release();
    }
    // What went wrong when the system last ended the program, once the window is up.
    QTimer::singleShot(0, this, [this] { showEndProblems(); });
}

void TfrmMainProto::showEndProblems()
{
    const QStringList problems = TakeEndProblems();
    if (problems.isEmpty())
        return;
    // Nothing is shown when the list is empty; otherwise the problems appear in one warning,
    // separated by blank lines.
    Messages().warning(this,
                       QStringLiteral("Когда система в прошлый раз завершала программу, не всё удалось:\r\r")
                           + problems.join(QStringLiteral("\r\r")));
}

void TfrmMainProto::shutDown()
{
    // The flag makes every later call, from the destructor after closeEvent for example, a no-op.
    if (m_shutDown)
        return;
    m_shutDown = true;

    closeCurrentPane();
    pnlBrowser->clear();
    pnlSplash->show();
    pnlShotDown->show();
    placeSplash();
    repaint();
    // Processing events without user input paints the shutdown panel while clicks and keys stay
    // unhandled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    runCommand([this] { saveUserSettings(); });
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Windows that work on the store go before its connection does.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Other top-level TfrmRun windows close first, then the window's own child windows through
        // closeWindows, and only then does the session end, because all of them use the store.
        if (w != this && qobject_cast<TfrmRun*>(w))
            w->close();
    }
    closeWindows();

    if (m_sessionEnd) {
        const auto end = std::move(m_sessionEnd);
        m_sessionEnd = nullptr;
        // The end callback is moved out before it runs, and its errors go through runCommand.
        runCommand(end);
    }
    // deleteLater is used because shutDown can run from inside the window's own event handling.
    if (m_copy)
        m_copy->deleteLater();
    m_copy = nullptr;
}

void TfrmMainProto::closeWindows()
{
    // Only help windows that are direct children of the main window are deleted.
    qDeleteAll(findChildren<TfrmHelpViewer*>(Qt::FindDirectChildrenOnly));
}

void TfrmMainProto::closeEvent(QCloseEvent* event)
{
    shutDown();
    // The close is always accepted once shutDown has run.
    event->accept();
}
