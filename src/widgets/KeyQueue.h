#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

// Type-ahead for a window: keys are never lost nor sent to the wrong field,
// however fast they come (a bar-code scanner types faster than any hand).
//
// The window system hands a key to the window it thinks is active, which
// lags behind the program: a picking panel just shown, or just closed, is not
// yet the active window, and work the program queued for itself (a cell
// editor's text being committed, a line being written) has not run yet when
// the next keys arrive. The queue owns the keys of its window and of the
// windows it owns (picking panels):
//
// - a key is sent to where the user is typing now: the focus widget of the
//   picking panel that is open, else of the window;
// - while the program holds the keys (Hold, Post), they wait in order and are
//   delivered, one by one, once nothing holds them any more; a key that makes
//   the program hold them again stops the delivery until then.
//
// Modal dialogs and pop-up lists get their keys as usual.
class TKeyQueue : public QObject {
    Q_OBJECT
public:
    explicit TKeyQueue(QWidget* window);
    ~TKeyQueue() override;

    // The queue of the window that holds the widget (or owns that window); nullptr when none.
    static TKeyQueue* Of(const QWidget* widget);

    // Keys wait while a hold lives.
    class Hold {
    public:
        explicit Hold(const QWidget* widget);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<TKeyQueue> m_queue;
    };

    // Runs the function after the events already posted (as a queued call on
    // the context), the keys waiting until it has run; without a queue it is
    // just a queued call.
    static void Post(QWidget* context, std::function<void()> function);

    // Where a key goes now.
    QWidget* target() const;
    // Keys waiting.
    int pending() const { return int(m_keys.size()); }
    bool isHeld() const { return m_holds > 0; }
    // A key that waited is being handed on now (it came through the window before).
    bool delivering() const { return m_delivering; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool owns(const QWidget* widget) const;
    void hold();
    void release();
    void scheduleDelivery();
    void deliver();
    void send(QKeyEvent* key);

    QPointer<QWidget> m_window;
    QList<std::shared_ptr<QKeyEvent>> m_keys;
    int m_holds = 0;
    bool m_scheduled = false;
    bool m_delivering = false;
};
