#include "db/BackgroundSelect.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

// The engine's "operation was cancelled".
constexpr long CancelledCode = 335544794L;

} // namespace

// What the window's thread and the worker share. The connection is made,
// used and closed in the worker; cancelOperation comes from the window's
// thread, under the mutex, and only while the run to be dropped is running.
struct BackgroundSelect::Shared {
    fb::ConnectParams params;
    fb::Database db;
    QMutex mutex;
    std::atomic<int> latest{0};
    int running = 0; // run whose statement the connection is executing

    bool stale(int run) const { return run != latest.load(); }

    // Cancels the statement under way when it belongs to a run that is no
    // longer wanted.
    void cancelStale()
    {
        QMutexLocker lock(&mutex);
        if (running != 0 && stale(running))
            db.cancelOperation();
    }

    void setRunning(int run)
    {
        QMutexLocker lock(&mutex);
        running = run;
    }

    // Reads the row: the first statement the server accepts gives it.
    bool read(int run, const QList<QStringList>& statements, const QHash<QString, QVariant>& values, QVariantList& row,
              QString& error)
    {
        if (!db.isConnected()) {
            QMutexLocker lock(&mutex);
            db.attach(params);
        }
        fb::TransactionParams tp;
        tp.readOnly = true;
        fb::Transaction tr(db, tp);
        for (const QStringList& sql : statements) {
            if (sql.isEmpty())
                continue;
            // A cancel meant for the previous run may still be pending on the
            // connection: such a failure of a wanted run is tried once more.
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (stale(run))
                    return false;
                try {
                    setRunning(run);
                    fb::Statement st(tr);
                    st.prepare(sql.join(QLatin1Char('\n')));
                    for (const QString& name : st.paramNames())
                        st.setParam(name, values.value(name));
                    st.execute();
                    row.clear();
                    if (st.fetch())
                        for (int i = 0; i < st.columnCount(); ++i)
                            row << st.value(i);
                    st.closeCursor();
                    setRunning(0);
                    return true;
                } catch (const fb::Error& e) {
                    setRunning(0);
                    error = e.text();
                    if (!e.hasCode(CancelledCode))
                        break; // the next form
                }
            }
        }
        return false;
    }
};

BackgroundSelect::BackgroundSelect(fb::ConnectParams params, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->params = std::move(params);
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("BackgroundSelect"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

BackgroundSelect::~BackgroundSelect()
{
    cancel();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    // The connection goes with the shared state, in this thread, the worker
    // being over.
    try {
        m_shared->db.detach();
    } catch (const fb::Error&) {
        // Nobody to tell.
    }
}

int BackgroundSelect::start(const QList<QStringList>& statements, const QHash<QString, QVariant>& params)
{
    const int run = ++m_latest;
    m_shared->latest = run;
    m_shared->cancelStale();
    m_waiting = run;
    std::shared_ptr<Shared> shared = m_shared;
    QMetaObject::invokeMethod(
        m_worker,
        [this, shared, run, statements, params] {
            if (shared->stale(run))
                return;
            QVariantList row;
            QString error;
            bool ok = false;
            try {
                ok = shared->read(run, statements, params, row, error);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            if (shared->stale(run))
                return;
            // Queued to the window's thread; dropped there when this object is gone.
            QMetaObject::invokeMethod(
                this, [this, run, ok, row, error] { deliver(run, ok, row, error); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return run;
}

void BackgroundSelect::cancel()
{
    // No run has number -1: whatever runs is stale.
    m_shared->latest = -1;
    m_shared->cancelStale();
    m_waiting = 0;
}

void BackgroundSelect::deliver(int run, bool ok, const QVariantList& row, const QString& error)
{
    if (run != m_waiting)
        return;
    m_waiting = 0;
    emit finished(run, ok, row, error);
}
