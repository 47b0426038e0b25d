#include "widgets/WindowBases.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const HelpContextProperty = "helpContext";

TPaneHost* g_mainHost = nullptr;
QString g_applicationTitle;

constexpr int BrowserMenuHeight = 52;
constexpr int BrowserButtonWidth = 65;

} // namespace

void SetHelpContext(QWidget* control, int context)
{
    if (control)
        control->setProperty(HelpContextProperty, context);
}

int HelpContext(const QWidget* control)
{
    return control ? control->property(HelpContextProperty).toInt() : 0;
}

QString ApplicationTitle()
{
    return g_applicationTitle.isEmpty() ? QApplication::applicationDisplayName() : g_applicationTitle;
}

void SetApplicationTitle(const QString& title)
{
    g_applicationTitle = title;
}

namespace {
bool g_systemEnding = false;
}

bool SystemEnding()
{
    return g_systemEnding;
}

void SetSystemEnding(bool ending)
{
    g_systemEnding = ending;
}

TPaneHost::~TPaneHost()
{
    if (g_mainHost == this)
        g_mainHost = nullptr;
}

TPaneHost* TPaneHost::main()
{
    return g_mainHost;
}

void TPaneHost::setMain(TPaneHost* host)
{
    g_mainHost = host;
}

TfrmRun::TfrmRun(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) { }

TfrmRun::~TfrmRun() = default;

TfrmPane::TfrmPane(QWidget* owner) : TfrmRun(owner)
{
    // A page is a child of its owner until it attaches itself to the working area.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tlbarBrowserMenu = new QToolBar(this);
    tlbarBrowserMenu->setObjectName(QStringLiteral("tlbarBrowserMenu"));
    tlbarBrowserMenu->setFixedHeight(BrowserMenuHeight);
    tlbarBrowserMenu->setIconSize(QSize(32, 32));
    tlbarBrowserMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbarBrowserMenu->setMovable(false);
    tlbarBrowserMenu->setFloatable(false);
    m_toolbar = tlbarBrowserMenu;
    layout->addWidget(tlbarBrowserMenu);

    pnlPane = new QWidget(this);
    pnlPane->setObjectName(QStringLiteral("pnlPane"));
    layout->addWidget(pnlPane, 1);
    hide();
}

TfrmPane::~TfrmPane()
{
    // The tool bar went over to the main window's panel: it goes with the page.
    delete m_toolbar.data();
}

TPaneHost* TfrmPane::paneHost() const
{
    return m_host ? m_host : TPaneHost::main();
}

void TfrmPane::showStep()
{
    setVisible(true);
}

void TfrmPane::Attach(std::unique_ptr<TPaneInfo> info)
{
    m_info = info ? std::move(info) : std::make_unique<TPaneInfo>();
    if (TPaneHost* host = paneHost()) {
        if (QWidget* panel = host->browserMenuPanel()) {
            tlbarBrowserMenu->setParent(panel);
            if (panel->layout())
                panel->layout()->addWidget(tlbarBrowserMenu);
            tlbarBrowserMenu->show();
        }
        if (QWidget* area = host->paneParent()) {
            setParent(area);
            if (area->layout())
                area->layout()->addWidget(this);
            else
                setGeometry(area->rect());
        }
    }
    // The page shows itself here, before its own show step: a page whose
    // show step does other things stays visible all the same.
    setVisible(true);
    showStep();
}

QToolButton* TfrmPane::addBrowserButton(QAction* action)
{
    tlbarBrowserMenu->addAction(action);
    auto* button = qobject_cast<QToolButton*>(tlbarBrowserMenu->widgetForAction(action));
    if (button) {
        // The usual width, wider when the caption needs it (at any font size),
        // also after the caption changes.
        const auto fit = [button] {
            const int caption = button->fontMetrics().horizontalAdvance(button->text()) + 12;
            button->setFixedSize(qMax(BrowserButtonWidth, caption), BrowserMenuHeight);
        };
        fit();
        connect(action, &QAction::changed, button, fit);
    }
    return button;
}

TfrmOnTaskBar::TfrmOnTaskBar(QWidget* owner) : TfrmRun(nullptr, Qt::Window), m_owner(owner)
{
    // No parent window: the window manager gives it a task bar button of its own.
    setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
    // Opened from a modal window (a goods card, a picker), the window would be
    // blocked by it until that closes, and closed with it: it is modal itself.
    if (QApplication::activeModalWidget())
        setWindowModality(Qt::ApplicationModal);
}

TfrmOnTaskBar::~TfrmOnTaskBar() = default;

TfrmFormUseWndParent::TfrmFormUseWndParent(QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner ? owner->window() : nullptr, flags)
{
}

TfrmFormUseWndParent::~TfrmFormUseWndParent() = default;

void TfrmFormUseWndParent::centerOnOwner()
{
    QRect area;
    if (QWidget* owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}
