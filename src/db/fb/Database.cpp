/*
 * Wraps one Firebird attachment. connect builds a DPB with the user, the optional password and
 * role, the UTF8 connection character set and, for a new database, page size, dialect, character
 * set and page buffers, then attaches or creates through the dispatcher and traces the outcome.
 * Before detaching or dropping, endUse calls every detach listener and then ends each registered
 * transaction. Status objects are disposed on every path, and a failed detach still releases the
 * attachment so the object can connect again. Two helpers tell server connection strings apart
 * from local paths.
 */
#include "db/fb/Database.h"

#include "db/fb/FbEnvironment.h"
#include "db/fb/FbError.h"
#include "db/fb/Trace.h"
#include "db/fb/Transaction.h"

#include <firebird/Interface.h>

#include <QElapsedTimer>

using namespace Firebird;

namespace fb {

namespace {

// RAII owner of an XPB builder.
struct Xpb {
    IXpbBuilder* b;
    explicit Xpb(ThrowStatusWrapper& st, unsigned kind) : b(Util()->getXpbBuilder(&st, kind, nullptr, 0)) { }
    // Runs on any exit from connect's try block, including a throw from an insert.
    ~Xpb() { b->dispose(); }
};

} // namespace

Database::~Database()
{
    try {
        detach();
    } catch (...) {
        // A failing detach in a destructor has nobody to report to.
    }
}

IAttachment* Database::handle() const
{
    // Every use of the handle goes through here, so any call on an unconnected object throws.
    if (!m_attachment)
        throw Error(QStringLiteral("База данных не подключена."));
    return m_attachment;
}

void Database::attach(const ConnectParams& params)
{
    connect(params, false, {});
}

void Database::create(const ConnectParams& params, const CreateParams& create)
{
    connect(params, true, create);
}

void Database::connect(const ConnectParams& params, bool createNew, const CreateParams& create)
{
    // A second connect is refused; detach must come first.
    if (m_attachment)
        throw Error(QStringLiteral("База данных уже подключена."));
    PrepareEnvironment();
    // The throwing wrapper turns any failed API call below into an FbException, caught at the end
    // of the block.
    ThrowStatusWrapper st(Master()->getStatus());
    QElapsedTimer timer;
    timer.start();
    try {
        Xpb dpb(st, IXpbBuilder::DPB);
        dpb.b->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
        // An empty password or role is left out of the DPB.
        if (!params.password.isEmpty())
            dpb.b->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
        if (!params.role.isEmpty())
            dpb.b->insertString(&st, isc_dpb_sql_role_name, params.role.toUtf8().constData());
        dpb.b->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        if (createNew) {
            dpb.b->insertInt(&st, isc_dpb_page_size, create.pageSize);
            dpb.b->insertInt(&st, isc_dpb_sql_dialect, create.dialect);
            dpb.b->insertString(&st, isc_dpb_set_db_charset, create.defaultCharset.toUtf8().constData());
            // A page buffer count of 0 leaves the engine's default.
            if (create.pageBuffers > 0)
                dpb.b->insertInt(&st, isc_dpb_set_page_buffers, create.pageBuffers);
        }
        // The UTF-8 bytes stay alive in this array while the call reads constData.
        const QByteArray name = params.database.toUtf8();
        IProvider* provider = Master()->getDispatcher();
        if (createNew)
            m_attachment = provider->createDatabase(&st, name.constData(), dpb.b->getBufferLength(&st), dpb.b->getBuffer(&st));
        else
            m_attachment = provider->attachDatabase(&st, name.constData(), dpb.b->getBufferLength(&st), dpb.b->getBuffer(&st));
        provider->release();
        st.dispose();
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        // The error is built from the status before the status is disposed.
        st.dispose();
        Trace({TraceEvent::Kind::Error, params.database, QString(), 0, err.text()});
        throw err;
    }
    // Only local attachments call HoldEngine.
    if (!IsRemoteConnectionString(params.database))
        HoldEngine();
    m_params = params;
    // A new database records the dialect it was created with, which the connect params may not
    // match.
    if (createNew)
        m_params.dialect = create.dialect;
    // nsecsElapsed divided by 1000 gives microseconds for the trace.
    Trace({TraceEvent::Kind::Connect, m_params.database, QString(), timer.nsecsElapsed() / 1000, QString()});
}

void Database::cancelOperation()
{
    IAttachment* att = m_attachment;
    if (!att)
        return;
    // The checking wrapper does not throw, so a cancel error is simply dropped.
    CheckStatusWrapper st(Master()->getStatus());
    att->cancelOperation(&st, fb_cancel_raise);
    // "Nothing to cancel" is no failure here.
    st.dispose();
}

void Database::detach()
{
    if (!m_attachment)
        return;
    // Listeners and transactions finish before the detach call.
    endUse();
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        m_attachment->detach(&st);
        // Cleared only after a successful detach.
        m_attachment = nullptr;
        st.dispose();
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        st.dispose();
        Trace({TraceEvent::Kind::Error, m_params.database, QString(), 0, err.text()});
        // The attachment is unusable either way; free it so that the object can connect again.
        m_attachment->release();
        m_attachment = nullptr;
        throw err;
    }
    Trace({TraceEvent::Kind::Disconnect, m_params.database, QString(), 0, QString()});
}

void Database::drop()
{
    IAttachment* att = handle();
    endUse();
    ThrowStatusWrapper st(Master()->getStatus());
    try {
        att->dropDatabase(&st);
        // On failure the attachment stays set and the error propagates.
        m_attachment = nullptr;
        st.dispose();
    } catch (const FbException& e) {
        Error err = Error::fromStatus(e.getStatus());
        st.dispose();
        throw err;
    }
}

int Database::addDetachListener(std::function<void()> listener)
{
    // Ids start at 1 and only grow, so a removed id is never reused.
    const int id = m_nextListenerId++;
    m_detachListeners.emplace(id, std::move(listener));
    return id;
}

void Database::removeDetachListener(int id)
{
    // Erasing an unknown id has no effect.
    m_detachListeners.erase(id);
}

void Database::endUse()
{
    notifyDetach();
    // An attachment with open transactions can neither detach nor drop its database.
    const QList<Transaction*> open = m_transactions;
    for (Transaction* t : open)
        t->endOnDetach();
}

void Database::notifyDetach()
{
    // A listener may remove itself while being called.
    std::vector<int> ids;
    // A snapshot of the ids; entries erased during the calls are skipped through the find below.
    for (const auto& [id, f] : m_detachListeners)
        ids.push_back(id);
    for (int id : ids) {
        auto it = m_detachListeners.find(id);
        if (it != m_detachListeners.end())
            it->second();
    }
}

void Database::registerTransaction(Transaction* t)
{
    m_transactions.append(t);
}

void Database::unregisterTransaction(Transaction* t)
{
    // removeAll also removes duplicate registrations.
    m_transactions.removeAll(t);
}

bool IsRemoteConnectionString(const QString& database)
{
    // Stored paths are absolute POSIX paths; anything else with a colon names a server.
    if (database.startsWith(QLatin1Char('/')))
        return false;
    // "srv:/db.fdb" has its colon at 3, so it is remote; ":x" has its colon at 0, so it is not.
    return database.indexOf(QLatin1Char(':')) > 0;
}

QString DatabaseFilePath(const QString& database)
{
    if (database.startsWith(QLatin1String("inet://"))) {
        const qsizetype slash = database.indexOf(QLatin1Char('/'), 7);
        return slash < 0 ? QString() : database.mid(slash + 1);
    }
    if (!IsRemoteConnectionString(database))
        return database;
    // Everything after the first colon, so "host/3050:/a.fdb" gives "/a.fdb".
    return database.mid(database.indexOf(QLatin1Char(':')) + 1);
}

} // namespace fb
