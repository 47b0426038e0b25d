/*
 * Wraps one server transaction of a database connection. Its options become a transaction
 * parameter buffer, and the transaction is started on demand. Commit and rollback end it, while
 * their retaining forms keep it open. Each server call runs through guarded, which turns client
 * failures into Error and reports the action or the failure to the trace hook. Statements with
 * open cursors register here, so a full commit or rollback closes their cursors first.
 * TransactionGuard starts the transaction and rolls it back on scope exit unless commit was
 * called.
 */
#include "db/fb/Transaction.h"

#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Trace.h"

#include <firebird/Interface.h>

#include <QByteArray>

using namespace Firebird;

namespace fb {

// Reads one keyword per line, compared after trimming and lower-casing. Unknown lines are ignored,
// and a later line overrides an earlier one, so ["read_committed", "concurrency"] ends as
// concurrency. Isolation, record version and wait are reset to concurrency, no_rec_version and
// wait before the lines are read.
TransactionParams TransactionParams::fromLines(const QStringList& lines)
{
    TransactionParams p;
    p.isolation = Isolation::Concurrency;
    p.recVersion = false;
    p.wait = true;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed().toLower();
        // For lock_timeout, mid(13) skips the 13 characters of "lock_timeout=", so
        // "lock_timeout=5" gives 5, and a non-numeric value gives 0.
        if (line == QLatin1String("read_committed"))
            p.isolation = Isolation::ReadCommitted;
        else if (line == QLatin1String("concurrency"))
            p.isolation = Isolation::Concurrency;
        else if (line == QLatin1String("consistency"))
            p.isolation = Isolation::Consistency;
        else if (line == QLatin1String("rec_version"))
            p.recVersion = true;
        else if (line == QLatin1String("no_rec_version"))
            p.recVersion = false;
        else if (line == QLatin1String("nowait"))
            p.wait = false;
        else if (line == QLatin1String("wait"))
            p.wait = true;
        else if (line.startsWith(QLatin1String("lock_timeout=")))
            p.lockTimeout = line.mid(13).toInt();
        else if (line == QLatin1String("read"))
            p.readOnly = true;
        else if (line == QLatin1String("write"))
            p.readOnly = false;
    }
    return p;
}

// Registers with the database, and the destructor unregisters it; no server transaction is started
// here.
Transaction::Transaction(Database& db, TransactionParams params) : m_db(&db), m_params(params)
{
    m_db->registerTransaction(this);
}

Transaction::~Transaction()
{
    // A still-active transaction is rolled back. If that rollback fails, the handle is released
    // without ending the transaction on the server, so the rollback's error never leaves the
    // destructor.
    if (m_handle) {
        try {
            rollback();
        } catch (...) {
            if (m_handle)
                m_handle->release();
            m_handle = nullptr;
        }
    }
    m_db->unregisterTransaction(this);
}

namespace {
// The buffer holds, in order: the version byte, the access mode, the isolation (read committed
// adds its record-version option), then wait or nowait.
QByteArray buildTpb(const TransactionParams& p)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(p.readOnly ? isc_tpb_read : isc_tpb_write));
    switch (p.isolation) {
    case TransactionParams::Isolation::ReadCommitted:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(p.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version));
        break;
    case TransactionParams::Isolation::Concurrency:
        tpb.append(char(isc_tpb_concurrency));
        break;
    case TransactionParams::Isolation::Consistency:
        tpb.append(char(isc_tpb_consistency));
        break;
    }
    if (p.wait) {
        tpb.append(char(isc_tpb_wait));
        // The lock timeout is written only with wait and only when positive. It takes a length
        // byte of 4 followed by the value in little-endian order, so 5 is written as 04 05 00 00
        // 00.
        if (p.lockTimeout > 0) {
            tpb.append(char(isc_tpb_lock_timeout));
            tpb.append(char(4));
            const quint32 v = quint32(p.lockTimeout);
            tpb.append(char(v & 0xFF))
                .append(char((v >> 8) & 0xFF))
                .append(char((v >> 16) & 0xFF))
                .append(char((v >> 24) & 0xFF));
        }
    } else {
        tpb.append(char(isc_tpb_nowait));
    }
    return tpb;
}

// Runs one client call with a throwing status wrapper and disposes the status on both paths. On a
// client failure it emits an Error trace event and throws Error. The event of the given kind is
// emitted only after success.
template <typename F>
void guarded(const Database& db, TraceEvent::Kind kind, F&& f)
{
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        f(st);
        st.dispose();
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        st.dispose();
        Trace({TraceEvent::Kind::Error, db.databaseName(), QString(), 0, err.text()});
        throw err;
    }
    Trace({kind, db.databaseName(), QString(), 0, QString()});
}
} // namespace

void Transaction::start()
{
    // Repeated calls do nothing once a handle exists.
    if (m_handle)
        return;
    IAttachment* att = m_db->handle();
    const QByteArray tpb = buildTpb(m_params);
    guarded(*m_db, TraceEvent::Kind::StartTransaction, [&](ThrowStatusWrapper& st) {
        // m_handle is assigned only if startTransaction returns, so after a failure it stays null
        // and a later call tries again.
        m_handle = att->startTransaction(&st, unsigned(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
    });
}

ITransaction* Transaction::handle()
{
    // Runs startIfNeeded before handing out the handle.
    startIfNeeded();
    return m_handle;
}

void Transaction::commit()
{
    if (!m_handle)
        return;
    // Cursors are closed before the server ends the transaction. The handle is cleared only after
    // the commit succeeds, so a failed commit leaves the transaction active and open to rollback.
    closeCursors();
    guarded(*m_db, TraceEvent::Kind::Commit, [&](ThrowStatusWrapper& st) {
        m_handle->commit(&st);
        m_handle = nullptr;
    });
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        return;
    // The handle and any open cursors stay in place, because the transaction continues after this
    // commit.
    guarded(*m_db, TraceEvent::Kind::CommitRetaining, [&](ThrowStatusWrapper& st) { m_handle->commitRetaining(&st); });
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    closeCursors();
    guarded(*m_db, TraceEvent::Kind::Rollback, [&](ThrowStatusWrapper& st) {
        m_handle->rollback(&st);
        m_handle = nullptr;
    });
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        return;
    guarded(*m_db, TraceEvent::Kind::RollbackRetaining, [&](ThrowStatusWrapper& st) { m_handle->rollbackRetaining(&st); });
}

void Transaction::registerCursor(Statement* s)
{
    if (!m_cursors.contains(s))
        m_cursors.append(s);
}

void Transaction::unregisterCursor(Statement* s)
{
    m_cursors.removeAll(s);
}

void Transaction::closeCursors()
{
    // Iterates over a copy, so the loop is unaffected if closing a cursor removes its statement
    // from the list.
    const QList<Statement*> open = m_cursors;
    for (Statement* s : open)
        s->closeCursor();
    m_cursors.clear();
}

// Ends the transaction with its default action before the connection goes away. If that fails
// while the handle is still set, a rollback is tried. If the rollback fails too, the handle is
// released without ending the transaction on the server.
void Transaction::endOnDetach()
{
    if (!m_handle)
        return;
    try {
        if (m_defaultAction == EndAction::Commit)
            commit();
        else
            rollback();
    } catch (const Error&) {
        if (m_handle) {
            try {
                rollback();
            } catch (const Error&) {
                m_handle->release();
                m_handle = nullptr;
            }
        }
    }
}

TransactionGuard::TransactionGuard(Transaction& tr, Mode mode) : m_tr(tr), m_mode(mode)
{
    m_tr.startIfNeeded();
}

TransactionGuard::~TransactionGuard()
{
    // Does nothing after commit or once the transaction is inactive. Otherwise hard mode rolls
    // back fully, retaining mode rolls back retaining, and any std::exception raised is swallowed.
    if (m_done || !m_tr.isActive())
        return;
    try {
        if (m_mode == Mode::Hard)
            m_tr.rollback();
        else
            m_tr.rollbackRetaining();
    } catch (const std::exception&) {
        // Leaving by an error already: that error is the one to report.
    }
}

void TransactionGuard::commit()
{
    // m_done is set only after the commit returns, so a failed commit still leaves the rollback to
    // the destructor.
    if (m_mode == Mode::Retaining)
        m_tr.commitRetaining();
    else
        m_tr.commit();
    m_done = true;
}

} // namespace fb
