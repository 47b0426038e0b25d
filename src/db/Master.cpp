/*
 * Connects to the master database that lists the registered stores, and reads and writes that
 * list. The constructor works out the connection name from the mode in the store module's settings
 * and attaches through MasterDatabase::Attach. When a client cannot attach, it shows the cause
 * and, unless the login was refused, asks once for the master's network folder and tries again. In
 * single-user mode the connection is dropped after construction, and each list operation
 * reconnects through a Hold, which counts nesting in m_holds; in the other modes Hold does nothing
 * and the connection stays open. The instance list operations share the transaction tractAny and
 * the query qryAny on it, and each closes the query before reusing it.
 */
#include "db/Master.h"

#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/InstallCheck.h"
#include "db/MasterDatabase.h"
#include "db/Query.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/HostInfo.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

namespace {

// Settings key that holds a client's master folder, given as "host[/port]:folder". askMasterFolder
// writes it, and MasterDatabaseName and ReadStoreListOnce read it.
const QString FolderSection = QStringLiteral("DB");
const QString FolderKey = QStringLiteral("MasterDBPath");

QString withoutTrailingSeparators(QString folder)
{
    // Removes every trailing slash or backslash, so "C:/Prog/" and "C:/Prog\" both give "C:/Prog".
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

QString masterFileIn(const QString& folder)
{
    // Joins with exactly one '/': "srv:C:/Prog\" gives "srv:C:/Prog/" followed by the master file
    // name.
    return withoutTrailingSeparators(folder) + QLatin1Char('/') + MasterDatabaseFileName();
}

// The master's address in a connection name: what stands before the first ":".
QString serverPart(const QString& name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // A name with no colon is returned whole. "srv/3051:C:/Prog/x" gives "srv/3051".
    return colon < 0 ? name : name.left(colon);
}

QString errorText(const std::exception& e)
{
    // Uses the engine's own text for fb::Error and the user message for UserError, and falls back
    // to what() read as UTF-8.
    if (const auto* fbError = dynamic_cast<const fb::Error*>(&e))
        return fbError->text();
    if (const auto* userError = dynamic_cast<const UserError*>(&e))
        return userError->message();
    return QString::fromUtf8(e.what());
}

// The list in the given transaction of the master database.
QList<StoreListEntry> readStoreEntries(fb::Transaction& tr)
{
    QList<StoreListEntry> entries;
    fb::Statement st(tr);
    // Sorting by caption and then path fixes the positions that ReadStoreList numbers from 1.
    st.prepare(QStringLiteral("SELECT D.PRKEY, D.DBCAPTION, D.DBPATH\nFROM DATABASES D\nORDER BY D.DBCAPTION,D.DBPATH"));
    st.execute();
    while (st.fetch()) {
        StoreListEntry entry;
        entry.key = st.value(0).toInt();
        entry.storedCaption = st.value(1).toString();
        entry.path = st.value(2).toString();
        // A blank or whitespace-only caption shows the path instead. storedCaption keeps the raw
        // value, so WriteStoreList writes back exactly what was stored.
        entry.caption = entry.storedCaption.trimmed().isEmpty() ? entry.path : entry.storedCaption;
        entries.append(entry);
    }
    // The cursor is closed before the caller commits the transaction.
    st.closeCursor();
    return entries;
}

} // namespace

TdtmdlMaster::TdtmdlMaster(TdtmdlDataStoreProto& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    tractAny = std::make_unique<fb::Transaction>(dbMaster);
    tractAny->setDefaultAction(fb::EndAction::Commit);
    qryAny = new Query(*tractAny, this);
    // The mode is read once here; HoldMaster relies on this flag for the rest of the run.
    m_embedded = m_dm.IsStandalone();

    try {
        // MasterDatabaseName can throw, for instance when MasterIP finds no settings. The error is
        // kept, and m_reached stays false.
        m_name = MasterDatabaseName();
    } catch (const std::exception& e) {
        m_error = errorText(e);
        return;
    }
    // An empty name means a client cancelled the folder question. No attach is tried, and m_error
    // stays empty.
    if (m_name.isEmpty())
        return;

    try {
        connectMaster();
    } catch (const std::exception& e) {
        m_error = errorText(e);
        // When IsLocalServer holds, nothing is asked; only the error is recorded.
        if (m_dm.IsLocalServer())
            return;
        // A refused login or a silent server is told apart from a wrong folder.
        const auto* fbError = dynamic_cast<const fb::Error*>(&e);
        const ConnectFailure failure = fbError ? ClassifyConnectFailure(*fbError) : ConnectFailure::Other;
        // A new folder would not change the login, so nothing is asked. m_failureShown lets
        // callers skip a second message.
        if (failure == ConnectFailure::LoginRefused) {
            Messages().warning(nullptr, Msg::MasterLoginRefused.arg(m_dm.Settings ? m_dm.Settings->path() : QString()));
            m_failureShown = true;
            return;
        }
        if (failure == ConnectFailure::ServerUnreachable)
            Messages().warning(nullptr, Msg::MasterServerUnreachable.arg(serverPart(m_name)));
        else
            Messages().warning(nullptr, MasterMsg::FolderWrong);
        // The question starts with the folder now stored, or with an empty text when there is no
        // settings file.
        QString folder = m_dm.Settings ? m_dm.Settings->readString(FolderSection, FolderKey) : QString();
        if (!askMasterFolder(folder))
            return;
        // askMasterFolder has already saved the entered folder, so later runs start with it.
        m_name = masterFileIn(folder);
        try {
            connectMaster();
        } catch (const std::exception& again) {
            // A second failure is only recorded; the question is not repeated.
            m_error = errorText(again);
            return;
        }
    }
    // Clears the error left by a first attempt that the retry recovered.
    m_error.clear();
    m_reached = true;
    if (m_embedded) {
        // Held only while it is used from now on.
        finishTransaction();
        // m_holds is 0 here, so the next Hold attaches again.
        dbMaster.detach();
    }
}

TdtmdlMaster::~TdtmdlMaster()
{
    // Deleted here rather than left to QObject's child cleanup, which would run after tractAny and
    // dbMaster are destroyed. Deleting a child removes it from its parent, and the null pointer
    // makes finishTransaction skip it.
    delete qryAny;
    qryAny = nullptr;
    // Errors at shutdown are swallowed so that the destructor never throws.
    try {
        finishTransaction();
    } catch (const fb::Error&) {
    }
    try {
        dbMaster.detach();
    } catch (const fb::Error&) {
    }
}

fb::ConnectParams TdtmdlMaster::params() const
{
    fb::ConnectParams p = m_dm.connectParams(m_name, 3);
    // Dialect 3 is forced whatever the store module's parameters say.
    p.dialect = 3;
    return p;
}

void TdtmdlMaster::connectMaster()
{
    // Attach keeps retrying while another process's embedded engine has the file open.
    MasterDatabase::Attach(dbMaster, params());
}

void TdtmdlMaster::finishTransaction()
{
    // The query's cursor is closed before the commit.
    if (qryAny)
        qryAny->close();
    if (tractAny->isActive())
        tractAny->commit();
}

bool TdtmdlMaster::askMasterFolder(QString& folder)
{
    // A cancel returns false and leaves the settings as they are. A confirmed answer is trimmed,
    // written and synced at once, even when it is empty.
    if (!Messages().inputText(nullptr, MasterMsg::FolderCaption, MasterMsg::FolderPrompt, folder))
        return false;
    folder = folder.trimmed();
    if (m_dm.Settings) {
        m_dm.Settings->writeString(FolderSection, FolderKey, folder);
        m_dm.Settings->sync();
    }
    return true;
}

QString TdtmdlMaster::MasterDatabaseName()
{
    const QString file = RootPath(MasterDatabaseFileName());
    if (m_dm.IsStandalone())
        return file;
    if (m_dm.IsLocalServer())
        return MasterIP() + QLatin1Char(':') + file;

    QString folder = m_dm.Settings ? m_dm.Settings->readString(FolderSection, FolderKey).trimmed() : QString();
    // A confirmed empty answer warns and asks again. Only a cancel ends with an empty name.
    while (folder.isEmpty()) {
        Messages().warning(nullptr, MasterMsg::FolderMissing);
        if (!askMasterFolder(folder))
            return QString();
    }
    return masterFileIn(folder);
}

QString TdtmdlMaster::MasterIP() const
{
    if (!m_dm.Settings)
        throw UserError(HostNotRespondingText());
    return MasterAddress(*m_dm.Settings);
}

QString TdtmdlMaster::LocalServerAddress() const
{
    return m_dm.localServerHost();
}

void TdtmdlMaster::HoldMaster(bool on)
{
    // Outside single-user mode the connection lasts the whole run, so holds are not counted.
    if (!m_embedded)
        return;
    if (on) {
        // Only the step from 0 to 1 attaches. If the attach fails, the count goes back to 0,
        // because the Hold whose constructor threw never runs its destructor.
        if (m_holds++ == 0 && !dbMaster.isConnected()) {
            try {
                connectMaster();
            } catch (...) {
                m_holds = 0;
                throw;
            }
        }
        return;
    }
    // An extra release is ignored, so the count never goes below 0.
    if (m_holds == 0)
        return;
    // The step from 1 to 0 commits pending work and detaches. If the commit fails, the work is
    // rolled back and the file is still released before the error is passed on.
    if (--m_holds == 0 && dbMaster.isConnected()) {
        try {
            finishTransaction();
        } catch (const fb::Error&) {
            tractAny->rollback();
            dbMaster.detach();
            throw;
        }
        dbMaster.detach();
    }
}

void TdtmdlMaster::RegisterStore(const QString& path, const QString& caption)
{
    // The Hold is declared before the guard, so the transaction work ends while the connection is
    // still attached.
    Hold hold(*this);
    fb::TransactionGuard work(*tractAny);
    qryAny->close();
    qryAny->clearParams();
    // Keys come from the generator, so they keep rising and are not reused after deletions.
    qryAny->sql = QStringList{QStringLiteral("INSERT INTO DATABASES (PRKEY, DBCAPTION, DBPATH)"),
                              QStringLiteral("VALUES (GEN_ID(DATABASES_PRKEY_GEN,1), :DBCAPTION, :DBPATH)")};
    qryAny->setParam(QStringLiteral("DBCAPTION"), caption);
    qryAny->setParam(QStringLiteral("DBPATH"), path);
    qryAny->execSql();
    work.commit();
}

QList<StoreListEntry> TdtmdlMaster::ReadStoreList()
{
    Hold hold(*this);
    qryAny->close();
    const QList<StoreListEntry> entries = readStoreEntries(*tractAny);
    // The commit ends the shared transaction, which lets a single-user Hold detach cleanly.
    tractAny->commit();
    return entries;
}

QList<StoreListEntry> TdtmdlMaster::ReadStoreListOnce(TdtmdlDataStoreProto& dm)
{
    // With no settings file, or a client with no folder, the result is empty and nothing is asked.
    if (!dm.Settings)
        return {};
    const SettingsFile& settings = *dm.Settings;
    QString name;
    if (dm.IsLocalServer()) {
        name = MasterDatabase::LocalDatabaseName(settings, ProgramRoot());
    } else {
        const QString folder = settings.readString(FolderSection, FolderKey);
        if (folder.isEmpty())
            return {};
        name = folder + QLatin1Char('/') + MasterDatabaseFileName();
    }
    // A connection of its own leaves any master module's connection untouched. db.attach is called
    // once, without Attach's waiting.
    fb::Database db;
    db.attach(MasterDatabase::ConnectParamsFor(settings, name));
    QList<StoreListEntry> entries;
    {
        // The block destroys the transaction before detaching.
        fb::Transaction tr(db);
        entries = readStoreEntries(tr);
        tr.commit();
    }
    db.detach();
    return entries;
}

void TdtmdlMaster::WriteStoreList(const QList<StoreListEntry>& entries)
{
    Hold hold(*this);
    qryAny->close();
    // Work left open in the shared transaction is committed first, so the delete and the inserts
    // form a unit of their own.
    if (tractAny->isActive())
        tractAny->commit();
    fb::TransactionGuard work(*tractAny);
    qryAny->clearParams();
    // The delete and every insert run in one transaction that is committed at the end. Each entry
    // gets a fresh generator key in list order.
    qryAny->sql = QStringList{QStringLiteral("DELETE FROM DATABASES")};
    qryAny->execSql();
    qryAny->sql = QStringList{QStringLiteral("INSERT INTO DATABASES(PRKEY,DBCAPTION,DBPATH)"),
                              QStringLiteral("VALUES(GEN_ID(DATABASES_PRKEY_GEN,1),:DBCAPTION,:DBPATH)")};
    for (const StoreListEntry& entry : entries) {
        // storedCaption is written rather than caption, so a blank caption stays blank instead of
        // becoming the path.
        qryAny->setParam(QStringLiteral("DBCAPTION"), entry.storedCaption);
        qryAny->setParam(QStringLiteral("DBPATH"), entry.path);
        qryAny->execSql();
    }
    work.commit();
}

void TdtmdlMaster::RenameStore(int key, const QString& caption)
{
    Hold hold(*this);
    fb::TransactionGuard work(*tractAny);
    qryAny->close();
    qryAny->clearParams();
    qryAny->sql = QStringList{QStringLiteral("UPDATE DATABASES SET DBCAPTION=:DBCAPTION WHERE PRKEY=:PRKEY")};
    qryAny->setParam(QStringLiteral("DBCAPTION"), caption);
    qryAny->setParam(QStringLiteral("PRKEY"), key);
    // An unknown key updates no row and raises no error.
    qryAny->execSql();
    work.commit();
}

QString TdtmdlMaster::StoreConnectionString(const QString& path) const
{
    if (m_dm.IsStandalone())
        return path;
    if (m_dm.IsLocalServer())
        return LocalServerAddress() + QLatin1Char(':') + path;
    // For a client whose m_name is "srv/3051:C:/Prog/fb_util.ssm", the path "D:/db/a.fdb" gives
    // "srv/3051:D:/db/a.fdb".
    return serverPart(m_name) + QLatin1Char(':') + path;
}
