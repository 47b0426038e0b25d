/*
 * Provides the help plumbing. It finds the help folder and maps a context number to a topic file
 * through Topics.txt, and to popup text through Context.txt. One context popup and one help viewer
 * are tracked through QPointer globals, which go null once their self-deleting windows are
 * destroyed, so the next call builds a new one. TAppEventHook filters every application event. In
 * what's-this mode it swallows presses, and on a left release it shows the popup for the nearest
 * control with a context. It also answers QEvent::WhatsThis, and turns wheel steps into Up/Down
 * keys for a focused item view.
 */
#include "Shell/Help.h"

#include "core/Messages.h"
#include "platform/ProgramRoot.h"
#include "widgets/WindowBases.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// An unreadable file gives an empty list, so callers fall back to their defaults; "\r\n" is listed
// first so a Windows line break splits once, not twice.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// The popup of a context text: closes on a click anywhere or on a key.
class TContextPopup : public QLabel {
public:
    // A parentless Qt::Popup window; with WA_DeleteOnClose, closing it frees it, which nulls
    // g_popup.
    explicit TContextPopup(const QString& text) : QLabel(text, nullptr, Qt::Popup | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("ContextPopup"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWordWrap(true);
        // Plain text, so markup-like characters in the help text show literally.
        setTextFormat(Qt::PlainText);
        setFont(QFont(QStringLiteral("Arial"), 8));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(6);
        setMaximumWidth(420);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
    }

protected:
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }
};

QPointer<QLabel> g_popup;
QPointer<TfrmHelpViewer> g_viewer;

// Depth-first listing: each control with a non-zero context adds "name  number", indented two
// spaces per level, e.g. "    edtName  105" at level 2. Child windows are skipped. With
// showPopups, each visible control shows its popup, but each new popup closes the last.
void listControls(QWidget* control, int level, bool showPopups, QStringList& lines)
{
    const int context = HelpContext(control);
    if (context != 0) {
        lines << QString(2 * level, QLatin1Char(' ')) + control->objectName() + QStringLiteral("  ") + QString::number(context);
        if (showPopups && control->isVisible())
            ShowContextPopup(context, control->mapToGlobal(control->rect().center()));
    }
    for (QObject* child : control->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow())
            listControls(w, level + 1, showPopups, lines);
    }
}

} // namespace

// The folder under the program root wins when it exists as a directory; otherwise the read-only
// data directory's folder is used.
QString HelpFolder()
{
    const QString rooted = RootPath(HelpFolderName());
    if (QFileInfo(rooted).isDir())
        return rooted;
    return QDir(ReadOnlyDataDir()).filePath(HelpFolderName());
}

// Topics.txt holds "number = file" lines. Blank and '#' lines are skipped, as are lines with no
// '=' or a leading one, or a non-numeric number. Given "0=start.htm", "12=a.htm" and "12=b.htm",
// context 12 gives a.htm (first match) and context 7 gives start.htm. The last 0 line sets the
// default, which is index.html when no 0 line exists.
QString HelpTopicPath(const QString& folder, int context)
{
    QString contents = QStringLiteral("index.html");
    QString found;
    for (const QString& raw : readLines(QDir(folder).filePath(QStringLiteral("Topics.txt")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        bool ok = false;
        const int number = line.left(eq).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const QString topic = line.mid(eq + 1).trimmed();
        if (number == 0)
            contents = topic;
        if (number == context && found.isEmpty())
            found = topic;
    }
    return QDir(folder).filePath(found.isEmpty() ? contents : found);
}

// Context.txt is split into blocks, each started by a ".topic N" line. Only the first block whose
// N matches is read, up to the next marker. Its lines join with spaces and blank lines separate
// paragraphs. For example, ".topic 5", "Saves the", "file.", "", "Esc cancels." gives "Saves the
// file.\nEsc cancels."
QString ContextPopupText(const QString& folder, int context)
{
    static const QString marker = QStringLiteral(".topic");
    QStringList paragraphs;
    QString paragraph;
    bool inTopic = false;
    for (const QString& raw : readLines(QDir(folder).filePath(QStringLiteral("Context.txt")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(marker)) {
            if (inTopic)
                break;
            bool ok = false;
            const int number = line.mid(marker.size()).trimmed().toInt(&ok);
            inTopic = ok && number == context;
            continue;
        }
        if (!inTopic)
            continue;
        if (line.isEmpty()) {
            if (!paragraph.isEmpty())
                paragraphs << paragraph;
            paragraph.clear();
            continue;
        }
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line;
    }
    if (!paragraph.isEmpty())
        paragraphs << paragraph;
    return paragraphs.join(QLatin1Char('\n'));
}

bool ShowContextPopup(int context, const QPoint& at)
{
    // Context 0 or missing text returns false and leaves any open popup in place.
    if (context == 0)
        return false;
    const QString text = ContextPopupText(HelpFolder(), context);
    if (text.isEmpty())
        return false;
    CloseContextPopup();
    auto* popup = new TContextPopup(text);
    // The size is settled before clamping, so width() and height() are the real ones.
    popup->adjustSize();
    QPoint pos = at;
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Clamp: e.g. area right 1919, x 1800 and width 300 give x 1619; qMax then keeps the
        // top-left corner inside the area.
        if (pos.x() + popup->width() > area.right())
            pos.setX(area.right() - popup->width());
        if (pos.y() + popup->height() > area.bottom())
            pos.setY(area.bottom() - popup->height());
        pos.setX(qMax(pos.x(), area.left()));
        pos.setY(qMax(pos.y(), area.top()));
    }
    popup->move(pos);
    popup->show();
    popup->raise();
    g_popup = popup;
    return true;
}

QLabel* ContextPopup()
{
    return g_popup.data();
}

void CloseContextPopup()
{
    if (g_popup)
        g_popup->close();
    // close() with WA_DeleteOnClose only schedules deletion, so the pointer is cleared explicitly
    // and ContextPopup() returns null at once.
    g_popup = nullptr;
}

QString HelpContextList(QWidget* window, bool showPopups)
{
    if (!window)
        return {};
    QStringList lines;
    listControls(window, 0, showPopups, lines);
    // Lines are joined with '\r' only.
    return lines.join(QLatin1Char('\r'));
}

// A separate top-level window even with an owner; deleting itself on close nulls g_viewer.
TfrmHelpViewer::TfrmHelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Справка по ") + ProgramName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("brwsHelp"));
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
    resize(760, 560);
}

TfrmHelpViewer::~TfrmHelpViewer() = default;

TfrmHelpViewer* TfrmHelpViewer::current()
{
    return g_viewer.data();
}

TfrmHelpViewer* TfrmHelpViewer::ShowHelp(QWidget* owner, int context)
{
    // One shared viewer: owner matters only when it is created; later calls retarget it and bring
    // it to the front.
    if (!g_viewer)
        g_viewer = new TfrmHelpViewer(owner ? owner->window() : nullptr);
    g_viewer->showContext(context);
    g_viewer->show();
    g_viewer->raise();
    g_viewer->activateWindow();
    return g_viewer;
}

void TfrmHelpViewer::showContext(int context)
{
    m_topic = HelpTopicPath(HelpFolder(), context);
    // A topic may carry "#anchor". Only the part before the first '#' becomes the file URL and the
    // rest becomes the fragment, so "sales.htm#grouping" opens sales.htm at grouping.
    const int hash = int(m_topic.indexOf(QLatin1Char('#')));
    QUrl url = QUrl::fromLocalFile(hash < 0 ? m_topic : m_topic.left(hash));
    if (hash >= 0)
        url.setFragment(m_topic.mid(hash + 1));
    m_browser->setSource(url);
}

TAppEventHook::TAppEventHook(QObject* parent) : QObject(parent) { }

TAppEventHook& TAppEventHook::instance()
{
    // Created once and parented to the application, which then owns it; the QPointer lets a
    // deleted hook be rebuilt and filtered again.
    static QPointer<TAppEventHook> hook;
    if (!hook) {
        hook = new TAppEventHook(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(hook);
    }
    return *hook;
}

void TAppEventHook::enterWhatsThisMode()
{
    // The guard pairs each setOverrideCursor with one restoreOverrideCursor, since override
    // cursors stack.
    if (m_whatsThis)
        return;
    m_whatsThis = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void TAppEventHook::leaveWhatsThisMode()
{
    if (!m_whatsThis)
        return;
    m_whatsThis = false;
    QApplication::restoreOverrideCursor();
}

int TAppEventHook::ContextFor(const QWidget* control)
{
    // The climb stops at the control's own window, so an owning window's context never answers for
    // a dialog; 0 means none found.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (const int context = HelpContext(w))
            return context;
        if (w->isWindow())
            break;
    }
    return 0;
}

bool TAppEventHook::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Inside the mode the click only points at a control.
        return m_whatsThis && watched->isWidgetType();
    case QEvent::MouseButtonRelease: {
        if (!m_whatsThis || !watched->isWidgetType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return true;
        const QPoint at = mouse->globalPosition().toPoint();
        QWidget* control = QApplication::widgetAt(at);
        if (!control)
            control = static_cast<QWidget*>(watched);
        // The mode ends before the popup shows, restoring the cursor.
        leaveWhatsThisMode();
        ShowContextPopup(ContextFor(control), at);
        return true;
    }
    case QEvent::KeyRelease: {
        if (!m_whatsThis)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Releasing any key other than F1 or Shift ends the mode; the event still passes on.
        if (key != Qt::Key_F1 && key != Qt::Key_Shift)
            leaveWhatsThisMode();
        return false;
    }
    case QEvent::Wheel: {
        auto* focus = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
        if (!focus || !watched->isWidgetType())
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        // One arrow key per wheel step (120 eighths of a degree); smaller
        // turns add up.
        m_wheelRest += delta;
        // m_wheelRest keeps the remainder across events: 240 gives two Ups, and two turns of 60
        // give one Up on the second.
        while (qAbs(m_wheelRest) >= 120) {
            const bool up = m_wheelRest > 0;
            m_wheelRest += up ? -120 : 120;
            const Qt::Key key = up ? Qt::Key_Up : Qt::Key_Down;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QApplication::sendEvent(focus, &release);
        }
        return true;
    }
    case QEvent::WhatsThis: {
        if (!watched->isWidgetType())
            return false;
        const int context = ContextFor(static_cast<QWidget*>(watched));
        // No context returns false, so the event gets its normal handling.
        if (context == 0)
            return false;
        ShowContextPopup(context, static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    default:
        return false;
    }
}
