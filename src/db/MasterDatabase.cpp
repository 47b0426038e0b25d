/*
 * Creates the master database, attaches to it and adds stores to it with direct fb calls, and
 * builds its connection name and parameters from a settings file. Attach is the only entry that
 * waits: while another process's embedded engine has the file open, it retries every AttachRetryMs
 * until AttachWaitMs has passed. RegisterStore goes through Attach and also waits on row locks for
 * up to LockWaitSeconds. Create and RegisterStore each open and close a connection of their own.
 */
#include "db/MasterDatabase.h"

#include "db/ServerLogin.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/HostInfo.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace MasterDatabase {

namespace {

constexpr long AlreadyOpenedCode = 335545107L; // isc_already_opened
constexpr int AttachWaitMs = 30000;
constexpr int AttachRetryMs = 100;
constexpr int LockWaitSeconds = 10;

} // namespace

void Attach(fb::Database& db, const fb::ConnectParams& params)
{
    // With a 30000 ms deadline and a 100 ms pause, this makes roughly 300 attempts at most. Any
    // other error, or the error after the deadline, is passed on.
    const QDeadlineTimer deadline(AttachWaitMs);
    for (;;) {
        try {
            db.attach(params);
            return;
        } catch (const fb::Error& e) {
            // The embedded engine opens a file for one process at a time: the
            // other one lets go as soon as its short piece of work is done.
            if (!e.hasCode(AlreadyOpenedCode) || deadline.hasExpired())
                throw;
        }
        QThread::msleep(AttachRetryMs);
    }
}

void Create(const fb::ConnectParams& params)
{
    // The parameters are copied, so dialect 3 is forced without changing the caller's.
    fb::ConnectParams p = params;
    p.dialect = 3;
    fb::Database db;
    fb::CreateParams cp;
    cp.dialect = 3;
    // Text columns made without their own character set default to WIN1251.
    cp.defaultCharset = QStringLiteral("WIN1251");
    db.create(p, cp);
    fb::Transaction tr(db);
    const QString ddl[] = {
        QStringLiteral("CREATE TABLE DATABASES (PRKEY INTEGER NOT NULL PRIMARY KEY, DBCAPTION VARCHAR(%1), "
                       "DBPATH VARCHAR(255))")
            .arg(CaptionMaxLength),
        QStringLiteral("CREATE GENERATOR DATABASES_PRKEY_GEN"),
    };
    for (const QString& sql : ddl) {
        fb::Statement st(tr);
        st.prepare(sql, false);
        st.execute();
        // Each DDL statement is committed as soon as it runs, and the transaction is kept open for
        // the next one.
        tr.commitRetaining();
    }
    tr.commit();
    db.detach();
}

void RegisterStore(const fb::ConnectParams& params, const QString& path, const QString& caption)
{
    fb::ConnectParams p = params;
    p.dialect = 3;
    fb::Database db;
    Attach(db, p);
    {
        fb::TransactionParams waiting;
        // A lock held by another writer of the list is waited on for up to 10 seconds instead of
        // failing at once.
        waiting.wait = true;
        waiting.lockTimeout = LockWaitSeconds;
        fb::Transaction tr(db, waiting);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("INSERT INTO DATABASES (PRKEY, DBCAPTION, DBPATH)\n"
                                  "VALUES (GEN_ID(DATABASES_PRKEY_GEN,1), :DBCAPTION, :DBPATH)"));
        st.setParam(QStringLiteral("DBCAPTION"), caption);
        st.setParam(QStringLiteral("DBPATH"), path);
        st.execute();
        tr.commit();
    }
    try {
        db.detach();
    } catch (const fb::Error&) {
        // The store is registered once the commit went through.
    }
}

QString LocalDatabaseName(const SettingsFile& settings, const QString& programRoot)
{
    const QString file = QDir(programRoot).filePath(MasterDatabaseFileName());
    // A missing key counts as 1, meaning single-user. Any other value goes through the server, for
    // example "srv:" followed by the file.
    if (settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1)
        return file;
    return MasterAddress(settings) + QLatin1Char(':') + file;
}

fb::ConnectParams ConnectParamsFor(const SettingsFile& settings, const QString& database)
{
    fb::ConnectParams p;
    p.database = database;
    // The login comes from the settings file, so this works without a master module.
    const ServerLogin login = ReadServerLogin(settings);
    p.user = login.user;
    p.password = login.password;
    p.dialect = 3;
    return p;
}

} // namespace MasterDatabase
