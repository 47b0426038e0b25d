#include "db/BackupCopies.h"

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Installation.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BackupCopies {

namespace {

// The service manager that reaches the databases of this computer: the
// embedded one in single-user mode, this computer's server otherwise.
fb::ServiceConnection serviceFor(const TdtmdlDataStoreProto& dm)
{
    fb::ServiceConnection c;
    if (!dm.IsStandalone())
        c.host = dm.localServerHost();
    c.user = dm.databaseUser();
    c.password = dm.databasePassword();
    return c;
}

QString plainPath(const TdtmdlDataStoreProto& dm, const QString& databasePath)
{
    return fb::DatabaseFilePath(databasePath.isEmpty() ? dm.dbMain.databaseName() : databasePath);
}

} // namespace

QString CopyPath(const QString& databasePath, const QString& copyName)
{
    const QFileInfo db(databasePath);
    return db.dir().filePath(copyName + QLatin1Char('/') + db.completeBaseName() + QStringLiteral(".gbk"));
}

bool CopyIsDue(const QString& target, AgeRule rule)
{
    const QFileInfo copy(target);
    if (!copy.exists())
        return true;
    const qint64 days = qAbs(copy.lastModified().secsTo(Clock::now())) / 86400;
    switch (rule) {
    case AgeRule::Always: return true;
    case AgeRule::Daily: return days > 0;
    case AgeRule::Weekly: return days / 7 > 0;
    }
    return true;
}

bool MakeBackupCopy(TdtmdlDataStoreProto& dm, const QString& copyName, AgeRule rule, bool explicitTarget, bool silent,
                    const QString& databasePath)
{
    if (!dm.IsLocalServer())
        return false;
    const QString path = plainPath(dm, databasePath);
    QString target;
    if (explicitTarget) {
        target = copyName;
    } else {
        if (!QFileInfo::exists(path))
            return false;
        target = CopyPath(path, copyName);
        const QString folder = QFileInfo(target).path();
        QDir().mkdir(folder);
        // The copies are as private as the store itself: the folder like the store's folder.
        GiveStoreAccess(dm, folder, QFileInfo(path).path());
    }
    if (!CopyIsDue(target, rule))
        return false;
    const QString temp = UniqueTempFilePath(QFileInfo(target).path(), QStringLiteral(".gbk"));
    try {
        fb::Backup(serviceFor(dm), path, temp);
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
    const QString path = fb::DatabaseFilePath(databasePath);
    const QString backup = explicitFile ? copyOrFile : CopyPath(path, copyOrFile);
    if (!QFileInfo::exists(backup))
        return false;
    fb::Restore(serviceFor(dm), backup, path);
    return true;
}

void MakeExitBackups(TdtmdlDataStoreProto& dm, bool reserv, bool yesterday, bool week)
{
    const QString path = plainPath(dm, QString());
    try {
        dm.closeStore();
        if (reserv)
            MakeBackupCopy(dm, QStringLiteral("Reserv"), AgeRule::Always, false, false, path);
        if (yesterday)
            MakeBackupCopy(dm, QStringLiteral("Yesterday"), AgeRule::Daily, false, false, path);
        if (week)
            MakeBackupCopy(dm, QStringLiteral("Week"), AgeRule::Weekly, false, false, path);
    } catch (const fb::Error& e) {
        Messages().error(nullptr, QString(), QStringLiteral("Ошибка при архивации:\r\r") + e.text());
    }
}

void CopyBackupFolder(const QString& name, const QString& archiveFolder)
{
    const QString folder = archiveFolder.trimmed();
    if (folder.isEmpty())
        return;
    const QString source = RootPath(QStringLiteral("Databases/") + name + QLatin1Char('/'));
    const QString target = QDir(folder).filePath(name) + QLatin1Char('/');
    if (!QDir(target).exists() && !QDir().mkpath(target)) {
        Messages().warning(nullptr, QStringLiteral("Не удается создать каталог: ") + target);
        return;
    }
    CopyFolder(source, target);
}

} // namespace BackupCopies
