/*
 * Implements the store data module, which owns the main connection, a general query with its own
 * transaction and the optional settings file, and registers itself as the global instance.
 * Connection parameters come from the settings' server login. The connection string depends on
 * whether the workstation is single-user or works through a server. Private queries get their own
 * transaction from NewQuery, and TPrivateQuery commits one on the normal path and rolls it back
 * when its scope unwinds. Table and field names that go into statement texts are checked by
 * RequireIdentifier first.
 */
#include "db/DataStoreProto.h"

#include "core/Version.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/ServerLogin.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>
#include <QRegularExpression>

namespace {
TdtmdlDataStoreProto* g_instance = nullptr;
}

void RequireIdentifier(const QString& name)
{
    // A letter or "_" must come first, then letters, digits, "_" and "$": "GOODS" passes, while
    // "1X" or "GOODS;X" throws before any text is built.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!re.match(name).hasMatch())
        throw fb::Error(QStringLiteral("Недопустимое имя в запросе: %1").arg(name));
}

TdtmdlDataStoreProto::TdtmdlDataStoreProto(const QString& settingsPath, QObject* parent) : QObject(parent)
{
    // The transaction must exist before qryAny, which is bound to it. dbMain is declared before
    // tractAny, so it is already constructed here.
    tractAny = std::make_unique<fb::Transaction>(dbMain);
    // A transaction still open when the connection closes is committed.
    tractAny->setDefaultAction(fb::EndAction::Commit);
    qryAny = new Query(*tractAny, this);
    if (!settingsPath.isEmpty())
        Settings = std::make_unique<SettingsFile>(settingsPath);
    ProgramName = ::ProgramName();
    HelpFileName = RootPath(HelpFolderName());
    // A later instance replaces an earlier one as the global; the destructor clears the global
    // only while it still points here.
    g_instance = this;
}

TdtmdlDataStoreProto::~TdtmdlDataStoreProto()
{
    if (g_instance == this)
        g_instance = nullptr;
    // Commits the general transaction before the query goes and the connection detaches. Errors
    // are swallowed because a destructor must not throw.
    try {
        if (tractAny->isActive())
            tractAny->commit();
    } catch (const fb::Error&) {
        // Closing down: the connection goes away anyway.
    }
    // The query goes before the connection detaches. Deleting it also takes it off this object's
    // list of children.
    delete qryAny;
    qryAny = nullptr;
    try {
        dbMain.detach();
    } catch (const fb::Error&) {
    }
}

TdtmdlDataStoreProto* TdtmdlDataStoreProto::instance()
{
    return g_instance;
}

bool TdtmdlDataStoreProto::IsStandalone() const
{
    // With no settings file the module counts as single-user, and a missing key defaults to 1.
    return !Settings || Settings->readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1;
}

bool TdtmdlDataStoreProto::IsLocalServer() const
{
    // Settings is read only after IsStandalone returned false, so it is never dereferenced when
    // null.
    return IsStandalone() || Settings->readInteger(QStringLiteral("Status"), QStringLiteral("bIsMaster"), 0) == 1;
}

QString TdtmdlDataStoreProto::ProgramVersion() const
{
    return ::ProgramVersion;
}

QString TdtmdlDataStoreProto::databaseUser() const
{
    // Reads the login afresh on each call, so a change to the settings shows at the next
    // connection.
    return (Settings ? ReadServerLogin(*Settings) : ServerLogin()).user;
}

QString TdtmdlDataStoreProto::databasePassword() const
{
    return (Settings ? ReadServerLogin(*Settings) : ServerLogin()).password;
}

fb::ConnectParams TdtmdlDataStoreProto::connectParams(const QString& database, int dialect) const
{
    fb::ConnectParams p;
    p.database = database;
    p.user = databaseUser();
    p.password = databasePassword();
    p.dialect = dialect;
    return p;
}

int TdtmdlDataStoreProto::NextKey(const QString& table)
{
    RequireIdentifier(table);
    qryAny->close();
    // For table "GOODS" this is SELECT GEN_ID(GOODS_PRKEY_GEN,1) FROM RDB$DATABASE, which moves
    // the generator on by one and returns the new value.
    qryAny->sql = QStringList{QStringLiteral("SELECT GEN_ID(%1_PRKEY_GEN,1)").arg(table), QStringLiteral("FROM RDB$DATABASE")};
    // Generators stand outside transactions: the transaction ends at once.
    // Left open, it would keep every version of every row written after it
    // began from going (a document's header rewritten with each of its lines).
    fb::TransactionGuard work(*tractAny);
    qryAny->open();
    const int key = int(qryAny->field(0).asInteger());
    qryAny->close();
    // Commits only after the cursor is closed and the key is read.
    work.commit();
    return key;
}

QString TdtmdlDataStoreProto::ReadFieldText(const QString& table, const QString& field, qint64 key)
{
    RequireIdentifier(table);
    RequireIdentifier(field);
    TPrivateQuery q(*this);
    QString text;
    q->sql = QStringList{QStringLiteral("SELECT ") + field, QStringLiteral("FROM ") + table,
                         QStringLiteral("WHERE PRKEY=") + QString::number(key)};
    q->open();
    if (!q->isEmpty())
        text = q->field(0).asString();
    q->close();
    // Commits the private transaction on the normal path; if the scope were left holding the
    // query, the destructor would roll it back instead.
    q.free();
    return text;
}

Query* TdtmdlDataStoreProto::NewQuery(QObject* owner)
{
    return new Query(dbMain, owner);
}

std::unique_ptr<fb::Transaction> TdtmdlDataStoreProto::NewTransaction()
{
    return std::make_unique<fb::Transaction>(dbMain);
}

void TdtmdlDataStoreProto::FreeQuery(Query* query)
{
    if (!query)
        return;
    // The query goes whatever happens; a failed commit is rolled back by the
    // transaction itself as it is destroyed with the query.
    std::unique_ptr<Query> owned(query);
    owned->close();
    if (owned->transaction().isActive())
        owned->transaction().commit();
}

TPrivateQuery::TPrivateQuery(TdtmdlDataStoreProto& dm) : m_dm(dm), m_query(dm.NewQuery(nullptr)) { }

TPrivateQuery::~TPrivateQuery()
{
    if (!m_query)
        return;
    try {
        m_query->close();
        if (m_query->transaction().isActive())
            m_query->transaction().rollback();
    } catch (const std::exception&) {
        // Leaving by an error already: that error is the one to report.
    }
    delete m_query;
}

void TPrivateQuery::free()
{
    // m_query is nulled before it is handed over, so the destructor does nothing even if FreeQuery
    // throws.
    m_dm.FreeQuery(std::exchange(m_query, nullptr));
}

void TdtmdlDataStoreProto::PostAndCommit(Query& query)
{
    ::PostAndCommit(query);
}

void TdtmdlDataStoreProto::EnsureDatasetEditing(Query& query)
{
    ::EnsureDatasetEditing(query);
}

QString TdtmdlDataStoreProto::DateFieldText(const Field& field)
{
    return ::DateFieldText(field);
}

QString TdtmdlDataStoreProto::localServerHost() const
{
    const QString configured
        = Settings ? Settings->readString(QStringLiteral("DB"), QStringLiteral("MasterIP")).trimmed() : QString();
    const qsizetype slash = configured.indexOf(QLatin1Char('/'));
    // "server/3051" in MasterIP gives "localhost/3051"; a value without "/", or an empty one,
    // gives plain "localhost".
    return slash < 0 ? QStringLiteral("localhost") : QStringLiteral("localhost") + configured.mid(slash);
}

QString TdtmdlDataStoreProto::storeConnectionString(const QString& databasePath) const
{
    // Single-user opens the file path directly; otherwise the name looks like
    // "localhost/3051:/data/store.fdb".
    return IsStandalone() ? databasePath : localServerHost() + QLatin1Char(':') + databasePath;
}

void TdtmdlDataStoreProto::closeStore()
{
    qryAny->close();
    dbMain.detach();
}

void TdtmdlDataStoreProto::OpenStore(const QString& databasePath)
{
    // Detaching first means that calling this a second time never leaves two stores attached.
    closeStore();
    dbMain.attach(connectParams(storeConnectionString(databasePath)));
}
