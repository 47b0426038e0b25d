#include "widgets/BackgroundRead.h"

#include "core/UserError.h"
#include "db/fb/Database.h"
#include "db/fb/Transaction.h"
#include "widgets/ProgressMsg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>

namespace {

std::function<void(TfrmReadProgress&)> g_hook;
int g_delay = 300;

// The read stops here when the user cancelled between two statements.
struct ReadCancelled : std::exception {
    const char* what() const noexcept override { return "read cancelled"; }
};

// What the window's thread and the reading thread share. The connection is
// made, used and closed by the reader; a cancel from the window's thread
// stops its statement under the mutex, only while it is attached.
struct ReadState {
    fb::Database db;
    QMutex mutex;
    bool attached = false;
    std::atomic<bool> cancelled{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::exception_ptr error;

    void cancel()
    {
        cancelled = true;
        QMutexLocker lock(&mutex);
        if (attached)
            db.cancelOperation();
    }
};

// The progress window shown over the owner; "Отмена" (or Esc) disables the
// button and calls cancel once.
TfrmReadProgress* ShowProgressWindow(QWidget* owner, const QString& caption, const std::function<void()>& cancel)
{
    auto* progress = new TfrmReadProgress(owner);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(caption);
    progress->lblText->setText(caption);
    QObject::connect(progress, &TfrmReadProgress::cancelRequested, progress, [cancel, progress] {
        if (!progress->btnCancel->isEnabled())
            return;
        progress->btnCancel->setEnabled(false);
        cancel();
    });
    progress->centerOnOwner();
    progress->show();
    progress->raise();
    progress->activateWindow();
    if (g_hook)
        g_hook(*progress);
    return progress;
}

} // namespace

TfrmReadProgress::TfrmReadProgress(QWidget* owner) : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmReadProgress"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    layout->addWidget(lblText);
    gauge = new TBGauge(this);
    gauge->setForeColor(QColor(0, 0, 128));
    gauge->setMinimumWidth(360);
    layout->addWidget(gauge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmReadProgress::cancelRequested);
}

void TfrmReadProgress::reject()
{
    // Esc (and closing the window) cancels the read; the window closes when
    // the read has stopped.
    if (m_finished)
        TfrmFormUseWndParent::reject();
    else
        emit cancelRequested();
}

void TfrmReadProgress::finish()
{
    m_finished = true;
    close();
}

bool RunBackgroundRead(QWidget* owner, const fb::ConnectParams& params, const QString& caption, const ReadWork& work)
{
    auto state = std::make_shared<ReadState>();
    QThread* thread = QThread::create([state, params, work] {
        try {
            {
                QMutexLocker lock(&state->mutex);
                state->db.attach(params);
                state->attached = true;
            }
            fb::TransactionParams tp;
            tp.isolation = fb::TransactionParams::Isolation::Concurrency;
            tp.readOnly = true;
            fb::Transaction tr(state->db, tp);
            work(tr, [state](int done, int total) {
                if (state->cancelled)
                    throw ReadCancelled();
                state->done = done;
                state->total = total;
            });
            tr.commit();
        } catch (...) {
            state->error = std::current_exception();
        }
        QMutexLocker lock(&state->mutex);
        if (state->attached) {
            state->attached = false;
            try {
                state->db.detach();
            } catch (...) {
                // The read is over; nothing to tell about its connection.
            }
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);

    QPointer<TfrmReadProgress> progress;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop,
                     [&] { progress = ShowProgressWindow(owner, caption, [state] { state->cancel(); }); });
    QTimer gaugeTimer;
    QObject::connect(&gaugeTimer, &QTimer::timeout, &loop, [&] {
        if (progress)
            progress->gauge->setRange(0, std::max(1, state->total.load()), state->done.load());
    });
    gaugeTimer.start(100);
    showTimer.start(g_delay);
    thread->start();
    loop.exec();
    // At the system's request to end every event loop returns: the read stops.
    if (SystemEnding() && thread->isRunning())
        state->cancel();
    thread->wait();
    delete thread;
    showTimer.stop();
    gaugeTimer.stop();
    // Decided before the window goes: its end must not count as "Отмена".
    const bool cancelled = state->cancelled;
    if (progress)
        progress->finish();
    if (cancelled)
        return false;
    if (state->error)
        std::rethrow_exception(state->error);
    return true;
}

TStepProgress::TStepProgress(QWidget* owner, const QString& caption, const QString& cancelledText)
    : m_owner(owner), m_caption(caption), m_cancelledText(cancelledText)
{
    m_started.start();
}

TStepProgress::~TStepProgress()
{
    finish();
}

void TStepProgress::show()
{
    m_window = ShowProgressWindow(m_owner, m_caption, [this] { m_cancelled = true; });
    // The window paints itself at once; the events wait for the next moment.
    QCoreApplication::processEvents();
    m_events.start();
}

void TStepProgress::step(qint64 done, qint64 total)
{
    if (!m_window && !m_finished && !m_cancelled && m_started.elapsed() >= g_delay)
        show();
    if (m_window) {
        m_window->gauge->setRange(0, 1000, int(std::clamp<qint64>(total > 0 ? done * 1000 / total : 0, 0, 1000)));
        if (m_events.elapsed() >= 50) {
            QCoreApplication::processEvents();
            m_events.start();
        }
    }
    // At the system's request to end the work stops as after "Отмена",
    // unless it is the work of the end itself.
    if (m_cancelled || (SystemEnding() && !m_goesOnAtSystemEnd))
        throw OperationCancelled(m_cancelledText);
}

std::function<void(int done, int total)> TStepProgress::part(int index, int count)
{
    return [this, index, count](int done, int total) {
        // In thousandths of the whole, each part an equal share.
        const qint64 share = total > 0 ? qint64(done) * 1000 / total : 0;
        step(qint64(index) * 1000 + std::clamp<qint64>(share, 0, 1000), qint64(std::max(1, count)) * 1000);
    };
}

void TStepProgress::finish()
{
    m_finished = true;
    if (m_window)
        m_window->finish();
    m_window = nullptr;
}

TfrmReadProgress* TStepProgress::window() const
{
    return m_window;
}

void SetReadProgressHook(std::function<void(TfrmReadProgress&)> hook)
{
    g_hook = std::move(hook);
}

void SetReadProgressDelay(int milliseconds)
{
    g_delay = milliseconds;
}
