/*
 * Makes, checks and restores backup copies of a store through the server's backup, restore and
 * validation services. Every copy and every restore is first written to a uniquely named temporary
 * file in the target's folder and only then moved over the target with ReplaceFileAtomically, so a
 * failure leaves the previous file as it was. CopyPath and CopyIsDue decide where a named copy
 * lives and whether it is old enough to be refreshed. MakeBackupCopy and RestoreBackupCopy act
 * only where dm reports a local server, and they reach it through the login built by LocalService.
 */
#include "db/BackupCopies.h"

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Installation.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

namespace BackupCopies {

namespace {

QString plainPath(const TdtmdlDataStoreProto& dm, const QString& databasePath)
{
    // An empty path means the database of the store connection, so dm.dbMain must still know its
    // database name at this point.
    return fb::DatabaseFilePath(databasePath.isEmpty() ? dm.dbMain.databaseName() : databasePath);
}

// At most this many of the engine's error lines go into a message.
QString firstLines(const QStringList& lines)
{
    // Takes up to five lines joined with '\r'; a shorter list is joined as it is.
    return lines.mid(0, 5).join(QLatin1Char('\r'));
}

QString connectionString(const fb::ServiceConnection& conn, const QString& path)
{
    // With no host the plain file path is used; otherwise "host:path", for example
    // "srv:/data/shop.fdb".
    return conn.host.isEmpty() ? path : conn.host + QLatin1Char(':') + path;
}

// Refuses a database that a connection uses: it must not be replaced under it.
void requireUnused(const fb::ServiceConnection& conn, const QString& path)
{
    // A missing file cannot be in use, so a restore may create it.
    if (!QFileInfo::exists(path))
        return;
    const QString inUse = QStringLiteral("База данных сейчас открыта: \"%1\". Закройте ее и повторите.").arg(path);
    fb::ConnectParams p;
    p.database = connectionString(conn, path);
    p.user = conn.user;
    p.password = conn.password;
    fb::Database db;
    try {
        db.attach(p);
    } catch (const fb::Error& e) {
        // Only these two codes mean another process holds the file; any other attach failure lets
        // the restore go ahead.
        if (e.hasCode(isc_already_opened) || e.hasCode(isc_lock_timeout))
            throw UserError(inUse);
        return;   // a database that cannot be opened is what a restore mends
    }
    // Other user connections are counted through the monitoring table; this connection and system
    // attachments are left out, so only a foreign user connection blocks the restore.
    int others = 0;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                  "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"),
                   false);
        st.execute();
        if (st.fetch())
            others = st.value(0).toInt();
        st.closeCursor();
        tr.commit();
    }
    db.detach();
    if (others > 0)
        throw UserError(inUse);
}

} // namespace

// The host stays empty on a standalone installation, so the services work on the plain local path.
fb::ServiceConnection LocalService(const TdtmdlDataStoreProto& dm)
{
    fb::ServiceConnection c;
    if (!dm.IsStandalone())
        c.host = dm.localServerHost();
    c.user = dm.databaseUser();
    c.password = dm.databasePassword();
    return c;
}

void VerifyBackup(const fb::ServiceConnection& conn, const QString& databasePath, const QString& backupFile)
{
    // The live database is validated before its backup is checked, so a copy of an already damaged
    // store is refused.
    const QStringList damaged = fb::Validate(conn, databasePath);
    if (!damaged.isEmpty())
        throw UserError(QStringLiteral("Проверка базы данных нашла ошибки:\r") + firstLines(damaged));
    // The test restore goes beside the backup and is removed on success and on an engine error
    // alike; only its validation result is kept.
    const QString scratch = UniqueTempFilePath(QFileInfo(backupFile).path(), QStringLiteral(".fdb"));
    QStringList errors;
    try {
        fb::Restore(conn, backupFile, scratch);
        errors = fb::Validate(conn, scratch);
    } catch (const fb::Error& e) {
        QFile::remove(scratch);
        throw UserError(QStringLiteral("Архив не восстанавливается:\r") + e.text());
    }
    QFile::remove(scratch);
    if (!errors.isEmpty())
        throw UserError(QStringLiteral("Проверка восстановленного архива нашла ошибки:\r") + firstLines(errors));
}

void RestoreOver(const fb::ServiceConnection& conn, const QString& backupFile, const QString& databasePath)
{
    // The check runs before anything is written, so a refused restore leaves no scratch file
    // behind.
    requireUnused(conn, databasePath);
    const QString scratch = UniqueTempFilePath(QFileInfo(databasePath).path(), QStringLiteral(".fdb"));
    try {
        fb::Restore(conn, backupFile, scratch);
        const QStringList errors = fb::Validate(conn, scratch);
        if (!errors.isEmpty())
            throw UserError(QStringLiteral("Проверка восстановленной базы данных нашла ошибки:\r") + firstLines(errors));
        // TakeAccessOf runs only when a database file exists to take its access from.
        if (QFileInfo::exists(databasePath))
            TakeAccessOf(scratch, databasePath);
        if (!ReplaceFileAtomically(scratch, databasePath))
            throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(databasePath));
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
}

QString CopyPath(const QString& databasePath, const QString& copyName)
{
    const QFileInfo db(databasePath);
    // completeBaseName keeps all dots but the last: "/data/shop.v2.fdb" with "Week" gives
    // "/data/Week/shop.v2.gbk".
    return db.dir().filePath(copyName + QLatin1Char('/') + db.completeBaseName() + QStringLiteral(".gbk"));
}

bool CopyIsDue(const QString& target, AgeRule rule)
{
    const QFileInfo copy(target);
    if (!copy.exists())
        return true;
    // The age is counted in whole days and made positive, so a clock set back still gives an age.
    // For example, a copy written 30 hours ago gives 108000 s / 86400 = 1 day, which makes a Daily
    // copy due. A Weekly copy of 6 days gives 6 / 7 = 0 and is not due, while one of 13 days gives
    // 1 and is due.
    const qint64 days = qAbs(copy.lastModified().secsTo(Clock::now())) / 86400;
    switch (rule) {
    case AgeRule::Always: return true;
    case AgeRule::Daily: return days > 0;
    case AgeRule::Weekly: return days / 7 > 0;
    }
    // Reached only by a value outside the enum; such a copy is treated as due.
    return true;
}

bool MakeBackupCopy(TdtmdlDataStoreProto& dm, const QString& copyName, AgeRule rule, bool explicitTarget, bool silent,
                    const QString& databasePath, Verify verify)
{
    // Returns false without a message when this computer does not hold the databases.
    if (!dm.IsLocalServer())
        return false;
    const QString path = plainPath(dm, databasePath);
    QString target;
    // With an explicit target, the database file is not checked for existence and no copy folder
    // is created.
    if (explicitTarget) {
        target = copyName;
    } else {
        if (!QFileInfo::exists(path))
            return false;
        target = CopyPath(path, copyName);
        const QString folder = QFileInfo(target).path();
        // mkdir makes a single level, which is enough because the copy folder sits directly beside
        // the database file.
        QDir().mkdir(folder);
        // The copies are as private as the store itself: the folder like the store's folder.
        GiveStoreAccess(dm, folder, QFileInfo(path).path());
    }
    // A copy that is not yet due counts as "not made" and returns false without any message.
    if (!CopyIsDue(target, rule))
        return false;
    const QString temp = UniqueTempFilePath(QFileInfo(target).path(), QStringLiteral(".gbk"));
    try {
        fb::Backup(LocalService(dm), path, temp);
        if (verify == Verify::Yes)
            VerifyBackup(LocalService(dm), path, temp);
        // The copy holds the whole store: it gets the store file's mode and group.
        GiveStoreAccess(dm, temp, path);
        if (!ReplaceFileAtomically(temp, target))
            throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(target));
    } catch (const std::exception& e) {
        QFile::remove(temp);
        if (!silent) {
            // fb::Error and UserError both carry their full text in what().
            const QString text = QString::fromUtf8(e.what());
            Messages().error(nullptr, QStringLiteral("Ошибка архивации"),
                             QStringLiteral("Не удалось создать архив базы данных! (") + copyName + QStringLiteral(")\r\r") + text);
        }
        return false;
    }
    return true;
}

bool RestoreBackupCopy(TdtmdlDataStoreProto& dm, const QString& databasePath, const QString& copyOrFile, bool explicitFile)
{
    if (!dm.IsLocalServer())
        return false;
    // Unlike MakeBackupCopy, an empty databasePath is not replaced with the connection's database
    // here.
    const QString path = fb::DatabaseFilePath(databasePath);
    const QString backup = explicitFile ? copyOrFile : CopyPath(path, copyOrFile);
    if (!QFileInfo::exists(backup))
        return false;
    RestoreOver(LocalService(dm), backup, path);
    return true;
}

void MakeExitBackups(TdtmdlDataStoreProto& dm, bool reserv, bool yesterday, bool week, Verify verify)
{
    // The path is read before closeStore, while the connection still names its database.
    const QString path = plainPath(dm, QString());
    try {
        dm.closeStore();
        if (reserv)
            MakeBackupCopy(dm, QStringLiteral("Reserv"), AgeRule::Always, false, false, path, verify);
        if (yesterday)
            MakeBackupCopy(dm, QStringLiteral("Yesterday"), AgeRule::Daily, false, false, path, verify);
        if (week)
            MakeBackupCopy(dm, QStringLiteral("Week"), AgeRule::Weekly, false, false, path, verify);
    } catch (const fb::Error& e) {
        // Only fb::Error is reported here, because MakeBackupCopy already reports its own
        // failures.
        Messages().error(nullptr, QString(), QStringLiteral("Ошибка при архивации:\r\r") + e.text());
    }
}

void CopyBackupFolder(const QString& name, const QString& archiveFolder, const QString& databasePath)
{
    // An archive folder made only of spaces counts as empty and nothing is copied.
    const QString folder = archiveFolder.trimmed();
    if (folder.isEmpty())
        return;
    const QString source = CopyPath(fb::DatabaseFilePath(databasePath), name);
    const QString target = QDir(folder).filePath(name) + QLatin1Char('/');
    if (!QDir(target).exists() && !QDir().mkpath(target)) {
        Messages().warning(nullptr, QStringLiteral("Не удается создать каталог: ") + target);
        return;
    }
    // Only the .gbk file of that copy is copied; a missing copy is skipped silently.
    if (QFileInfo::exists(source))
        CopyFileOver(source, target + QFileInfo(source).fileName());
}

} // namespace BackupCopies
