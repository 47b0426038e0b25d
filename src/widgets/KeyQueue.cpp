#include "widgets/KeyQueue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The top-level widget shown in a window of the window system.
QWidget* WidgetOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window)
            return w;
    }
    return nullptr;
}

} // namespace

TKeyQueue::TKeyQueue(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("keyQueue"));
    qApp->installEventFilter(this);
}

TKeyQueue::~TKeyQueue()
{
    qApp->removeEventFilter(this);
}

TKeyQueue* TKeyQueue::Of(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* queue = w->findChild<TKeyQueue*>(QStringLiteral("keyQueue"), Qt::FindDirectChildrenOnly))
            return queue;
    }
    return nullptr;
}

TKeyQueue::Hold::Hold(const QWidget* widget) : m_queue(Of(widget))
{
    if (m_queue)
        m_queue->hold();
}

TKeyQueue::Hold::~Hold()
{
    if (m_queue)
        m_queue->release();
}

void TKeyQueue::Post(QWidget* context, std::function<void()> function)
{
    // The hold ends when the call has run, or is dropped with its context.
    auto hold = std::make_shared<Hold>(context);
    QMetaObject::invokeMethod(
        context,
        [function = std::move(function), hold]() mutable {
            function();
            hold.reset();
        },
        Qt::QueuedConnection);
}

bool TKeyQueue::owns(const QWidget* widget) const
{
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_window)
            return true;
    }
    return false;
}

QWidget* TKeyQueue::target() const
{
    if (!m_window)
        return nullptr;
    // A picking panel that is open takes the keys; else the window's own focus.
    QWidget* top = m_window;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_window && w->isVisible() && w->windowType() == Qt::Tool && owns(w))
            top = w;
    }
    QWidget* focus = top->focusWidget();
    return focus ? focus : top;
}

void TKeyQueue::hold()
{
    ++m_holds;
}

void TKeyQueue::release()
{
    if (m_holds > 0)
        --m_holds;
    if (m_holds == 0 && !m_keys.isEmpty())
        scheduleDelivery();
}

void TKeyQueue::scheduleDelivery()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
}

void TKeyQueue::deliver()
{
    m_scheduled = false;
    if (m_delivering)
        return; // the delivery under way goes on when it comes back
    while (m_holds == 0 && !m_keys.isEmpty()) {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            // A dialog asks: the keys wait for it to close.
            QMetaObject::invokeMethod(
                this, [this] { scheduleDelivery(); }, Qt::QueuedConnection);
            return;
        }
        const std::shared_ptr<QKeyEvent> key = m_keys.takeFirst();
        send(key.get());
    }
}

void TKeyQueue::send(QKeyEvent* key)
{
    QWidget* to = target();
    if (!to)
        return;
    m_delivering = true;
    // Through the window, as the window system delivers keys, so that the
    // widget with the focus gets it, and its parents when it ignores it.
    QWindow* window = to->window()->windowHandle();
    if (window && WidgetOf(window) == to->window())
        QCoreApplication::sendEvent(window, key);
    else
        QCoreApplication::sendEvent(to, key);
    m_delivering = false;
}

bool TKeyQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Keys reach a window first: that is where they are taken.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || m_delivering || !m_window)
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // The window itself and its picking panels; other windows it owns (a
    // history window, a catalog) type for themselves.
    QWidget* top = WidgetOf(window);
    if (!top || !owns(top) || (top != m_window && top->windowType() != Qt::Tool))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_holds > 0 || m_scheduled || !m_keys.isEmpty()) {
        m_keys.append(std::shared_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone())));
        if (m_holds == 0)
            scheduleDelivery();
        return true;
    }
    QWidget* to = target();
    if (to && to->window() != top) {
        // The window system has not caught up with the window the user types in.
        send(key);
        return true;
    }
    return false;
}
