#include "database/BackupCopies.h"

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "database/StoreSchema.h"
#include "db/DataStoreProto.h"
#include "db/Installation.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Services.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <ibase.h>
#include <sys/stat.h>

namespace BackupCopies {

namespace {

QString plainPath(const TdtmdlDataStoreProto& dm, const QString& databasePath)
{
    return fb::DatabaseFilePath(databasePath.isEmpty() ? dm.dbMain.databaseName() : databasePath);
}

// At most this many of the engine's error lines go into a message.
QString firstLines(const QStringList& lines)
{
    return lines.mid(0, 5).join(QLatin1Char('\r'));
}

// A backup or restore the engine refused for a reason a user can mend, said
// in Russian in one sentence naming the file; the engine's own words go to
// the log. Other failures (and the program's own texts) pass as they are.
[[noreturn]] void throwServiceFailure(const fb::Error& e, const QString& file)
{
    const QString text = e.text();
    const auto says = [&text](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    QString said;
    if (e.osError() == ENOSPC || says("free disk space exhausted") || says("No space left on device"))
        said = QStringLiteral("Не хватает места на диске для файла \"%1\": освободите место и повторите.");
    else if (says("expected backup description record") || says("not a valid backup") || says("unsupported version"))
        said = QStringLiteral("Файл \"%1\" не является архивом базы данных или поврежден.");
    else if (e.osError() == EACCES || says("Permission denied"))
        said = QStringLiteral("Нет доступа к файлу \"%1\" у сервера баз данных или у этой учетной записи.");
    if (said.isEmpty())
        throw e;
    qWarning().noquote() << "database service:" << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    throw UserError(said.arg(file));
}

// Runs one service; its refusals as throwServiceFailure says them.
template <class Work>
void runService(const QString& file, const Work& work)
{
    try {
        work();
    } catch (const fb::Error& e) {
        throwServiceFailure(e, file);
    }
}

QString connectionString(const fb::ServiceConnection& conn, const QString& path)
{
    return conn.host.isEmpty() ? path : conn.host + QLatin1Char(':') + path;
}

// Refuses a database that a connection uses: it must not be replaced under it.
void requireUnused(const fb::ServiceConnection& conn, const QString& path)
{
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
        if (e.hasCode(isc_already_opened) || e.hasCode(isc_lock_timeout))
            throw UserError(inUse);
        return; // a database that cannot be opened is what a restore mends
    }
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

// Restores the copy into the scratch database and checks what came out: the
// service went to the end, the engine's validation finds nothing, and the
// database is a whole store of this program (StoreSchema). Throws UserError
// or fb::Error saying what failed; the scratch file is the caller's.
void restoreAndCheck(const fb::ServiceConnection& conn, const QString& backupFile, const QString& scratch,
                     const fb::ServiceOutput& output = {})
{
    runService(backupFile, [&] { fb::Restore(conn, backupFile, scratch, 0, output); });
    const QStringList errors = fb::Validate(conn, scratch, output);
    if (!errors.isEmpty())
        throw UserError(QStringLiteral("Проверка восстановленной базы данных нашла ошибки:\r") + firstLines(errors));
    fb::ConnectParams p;
    p.database = connectionString(conn, scratch);
    p.user = conn.user;
    p.password = conn.password;
    fb::Database db;
    db.attach(p);
    StoreSchema::RequireProgramStore(db, backupFile);
    db.detach();
}

// Gives a copy the store file's mode and group. A copy the server wrote is
// the server account's: where this user may not change it, it is written
// again as a file of this user's that takes them.
void keepLikeStore(const TdtmdlDataStoreProto& dm, const QString& copy, const QString& store)
{
    GiveStoreAccess(dm, copy, store);
    struct stat copyInfo { };
    struct stat storeInfo { };
    if (::stat(QFile::encodeName(copy).constData(), &copyInfo) != 0
        || ::stat(QFile::encodeName(store).constData(), &storeInfo) != 0)
        return;
    // Nothing more than the store gives, to nobody else than the store's group.
    const bool wider = (copyInfo.st_mode & 0777 & ~storeInfo.st_mode) != 0
        || ((copyInfo.st_mode & 0070) && copyInfo.st_gid != storeInfo.st_gid);
    if (!wider)
        return;
    const QString own = UniqueTempFilePath(QFileInfo(copy).path(), QStringLiteral(".gbk"));
    {
        QFile source(copy);
        QFile target(own);
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !target.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(own));
        while (!source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (block.isEmpty() || target.write(block) != block.size()) {
                target.close();
                QFile::remove(own);
                throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(own));
            }
        }
    }
    GiveStoreAccess(dm, own, store);
    if (!ReplaceFileAtomically(own, copy)) {
        QFile::remove(own);
        throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(copy));
    }
}

} // namespace

namespace {

QByteArray firstBytes(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(count);
}

// The same file, also through links or another spelling of its path.
QString samePathKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

bool IsBackupFile(const QString& path)
{
    // The engine's backup files open with their format record: record type 0,
    // the attribute "backup format" (2) of 4 bytes, a small version number.
    const QByteArray b = firstBytes(path, 7);
    return b.size() == 7 && b[0] == 0 && b[1] == 2 && b[2] == 4 && b[3] > 0 && b[4] == 0 && b[5] == 0 && b[6] == 0;
}

bool IsDatabaseFile(const QString& path)
{
    // A database opens with its header page: page type 1, the page size at
    // byte 16 and the on-disk structure version, marked as the engine's, at byte 18.
    const QByteArray b = firstBytes(path, 20);
    if (b.size() < 20 || b[0] != 1)
        return false;
    const int pageSize = quint8(b[16]) | (quint8(b[17]) << 8);
    const int ods = quint8(b[18]) | (quint8(b[19]) << 8);
    const bool sizeKnown = pageSize >= 1024 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return sizeKnown && (ods & 0x8000) != 0;
}

void CheckBackupTarget(const QString& target, const QString& databasePath, const QStringList& registeredStores, bool replaceOther)
{
    const QString key = samePathKey(target);
    const QFileInfo info(target);
    if (info.isDir())
        throw UserError(QStringLiteral("Нельзя записать архив в \"%1\": это папка.").arg(target));
    if (key == samePathKey(databasePath))
        throw UserError(QStringLiteral("Нельзя записать архив в файл \"%1\": это сама база данных.").arg(target));
    for (const QString& store : registeredStores) {
        if (!store.trimmed().isEmpty() && key == samePathKey(fb::DatabaseFilePath(store)))
            throw UserError(
                QStringLiteral("Нельзя записать архив в файл \"%1\": это база данных из списка складов.").arg(target));
    }
    if (!info.exists())
        return;
    if (IsDatabaseFile(target))
        throw UserError(QStringLiteral("Нельзя записать архив в файл \"%1\": это база данных.").arg(target));
    if (!replaceOther && !IsBackupFile(target))
        throw UserError(
            QStringLiteral("Файл \"%1\" уже существует и не является архивом базы данных: он не заменяется.").arg(target));
}

fb::ServiceConnection LocalService(const TdtmdlDataStoreProto& dm)
{
    fb::ServiceConnection c;
    if (!dm.IsStandalone())
        c.host = dm.localServerHost();
    c.user = dm.databaseUser();
    c.password = dm.databasePassword();
    return c;
}

void VerifyBackup(const fb::ServiceConnection& conn, const QString& databasePath, const QString& backupFile,
                  const fb::ServiceOutput& output)
{
    const QStringList damaged = fb::Validate(conn, databasePath, output);
    if (!damaged.isEmpty())
        throw UserError(QStringLiteral("Проверка базы данных нашла ошибки:\r") + firstLines(damaged));
    RemoveStaleTempFiles(QFileInfo(backupFile).path());
    const QString scratch = UniqueTempFilePath(QFileInfo(backupFile).path(), QStringLiteral(".fdb"));
    try {
        restoreAndCheck(conn, backupFile, scratch, output);
    } catch (const fb::Error& e) {
        QFile::remove(scratch);
        throw UserError(QStringLiteral("Архив не восстанавливается:\r") + e.text());
    } catch (const UserError& e) {
        QFile::remove(scratch);
        throw UserError(QStringLiteral("Архив не восстанавливается:\r") + e.message());
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    QFile::remove(scratch);
}

void RestoreOver(const fb::ServiceConnection& conn, const QString& backupFile, const QString& databasePath)
{
    requireUnused(conn, databasePath);
    RemoveStaleTempFiles(QFileInfo(databasePath).path());
    const QString scratch = UniqueTempFilePath(QFileInfo(databasePath).path(), QStringLiteral(".fdb"));
    try {
        restoreAndCheck(conn, backupFile, scratch);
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
    return db.dir().filePath(copyName + QLatin1Char('/') + db.completeBaseName() + QStringLiteral(".gbk"));
}

bool CopyIsDue(const QString& target, AgeRule rule)
{
    const QFileInfo copy(target);
    if (!copy.exists())
        return true;
    const qint64 days = qAbs(copy.lastModified().secsTo(Clock::now())) / 86400;
    switch (rule) {
    case AgeRule::Always:
        return true;
    case AgeRule::Daily:
        return days > 0;
    case AgeRule::Weekly:
        return days / 7 > 0;
    }
    return true;
}

namespace {

// The shares of the gauge (BackupProgress) of each part of the work.
constexpr int BackupShare = 4;
constexpr int VerifyShare = 6;
constexpr int CopyShare = 1;

// Tells the progress and remembers a request to stop; the work stops at the
// end of the part under way (a service is never left half-way).
struct Steps {
    const BackupProgress& progress;
    int total = 0;
    int done = 0;
    bool stopped = false;

    void tell(int at)
    {
        if (progress && !progress(at, total))
            stopped = true;
    }
    // The service's lines keep the gauge at the part's start.
    fb::ServiceOutput ticks()
    {
        if (!progress)
            return {};
        return [this](const QString&) { tell(done); };
    }
    void finishPart(int share)
    {
        done += share;
        tell(done);
        if (stopped)
            throw OperationCancelled();
    }
};

void showCopyFailure(const QString& copyName, const QString& text)
{
    Messages().error(nullptr, QStringLiteral("Ошибка архивации"),
                     QStringLiteral("Не удалось создать архив базы данных! (") + copyName + QStringLiteral(")\r\r") + text);
}

// The folder of a copy beside the store, made when missing, as private as the
// store; returns the copy's path in it.
QString prepareCopyFolder(const TdtmdlDataStoreProto& dm, const QString& path, const QString& copyName)
{
    const QString target = CopyPath(path, copyName);
    const QString folder = QFileInfo(target).path();
    QDir().mkdir(folder);
    // The copies are as private as the store itself: the folder like the store's folder.
    GiveStoreAccess(dm, folder, QFileInfo(path).path());
    // ... but never more than the store file's own: a world-writable
    // folder of stores does not make the copies world-readable.
    LimitFolderAccessTo(folder, path);
    return target;
}

// Writes the copy of the store at path into target (see MakeBackupCopy).
// Throws what failed; OperationCancelled when steps were told to stop.
void writeCopy(TdtmdlDataStoreProto& dm, const QString& path, const QString& target, Verify verify, Steps* steps)
{
    RemoveStaleTempFiles(QFileInfo(target).path());
    // The server writes the copy with its own file mode (its umask): the copy
    // is written into a folder of its own beside the target that only this
    // user (and on a master the server's group) may enter, and comes out
    // only with the store file's mode and group.
    const QString privateFolder = UniqueTempFilePath(QFileInfo(target).path(), QStringLiteral(".dir"));
    QString temp;
    const auto removePrivateFolder = [&] {
        if (!temp.isEmpty())
            QFile::remove(temp);
        QDir(privateFolder).removeRecursively();
    };
    try {
        if (!QDir().mkdir(privateFolder)
            || !QFile::setPermissions(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            throw UserError(QStringLiteral("Не удается создать каталог: \"%1\"").arg(privateFolder));
        // On a master the server writes into it: its group may. Where the
        // folder cannot be given to that group, the server may only put a
        // file of an unguessable name there, which nobody can list.
        if (!dm.IsStandalone() && !ShareWithGroup(privateFolder, DatabaseServerAccount))
            ::chmod(QFile::encodeName(privateFolder).constData(), S_ISVTX | S_IRWXU | S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH);
        temp = UniqueTempFilePath(privateFolder, QStringLiteral(".gbk"));
        runService(target, [&] { fb::Backup(LocalService(dm), path, temp, steps ? steps->ticks() : fb::ServiceOutput()); });
        if (steps)
            steps->finishPart(BackupShare);
        if (verify == Verify::Yes) {
            VerifyBackup(LocalService(dm), path, temp, steps ? steps->ticks() : fb::ServiceOutput());
            if (steps)
                steps->finishPart(VerifyShare);
        }
        // The copy holds the whole store: it gets the store file's mode and group.
        keepLikeStore(dm, temp, path);
        if (!ReplaceFileAtomically(temp, target))
            throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(target));
        removePrivateFolder();
    } catch (...) {
        removePrivateFolder();
        throw;
    }
}

// Puts a copy of the file made (and checked) for one copy in the place of
// another: written beside the target under a temporary name, given the store
// file's mode and group, then renamed over it, so a failure keeps the
// previous copy. The copy is dated now, as a new backup would be.
void copyMadeCopy(const TdtmdlDataStoreProto& dm, const QString& made, const QString& target, const QString& store)
{
    const QString folder = QFileInfo(target).path();
    RemoveStaleTempFiles(folder);
    const QString temp = UniqueTempFilePath(folder, QStringLiteral(".gbk"));
    try {
        {
            QFile source(made);
            QFile copy(temp);
            if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                || !copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
                throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(temp));
            while (!source.atEnd()) {
                const QByteArray block = source.read(4 << 20);
                if (block.isEmpty() || copy.write(block) != block.size())
                    throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(temp));
            }
            if (!copy.flush())
                throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(temp));
        }
        GiveStoreAccess(dm, temp, store);
        if (!ReplaceFileAtomically(temp, target))
            throw UserError(QStringLiteral("Не удается записать файл: \"%1\"").arg(target));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

} // namespace

bool MakeBackupCopy(TdtmdlDataStoreProto& dm, const QString& copyName, AgeRule rule, bool explicitTarget, bool silent,
                    const QString& databasePath, Verify verify)
{
    if (!dm.IsLocalServer())
        return false;
    const QString path = plainPath(dm, databasePath);
    QString target;
    if (explicitTarget) {
        target = copyName;
        try {
            // A named file may be anything: never a database.
            CheckBackupTarget(target, path, {}, true);
        } catch (const UserError& e) {
            if (!silent)
                showCopyFailure(copyName, e.message());
            return false;
        }
    } else {
        if (!QFileInfo::exists(path))
            return false;
        target = prepareCopyFolder(dm, path, copyName);
    }
    if (!CopyIsDue(target, rule))
        return false;
    try {
        writeCopy(dm, path, target, verify, nullptr);
    } catch (const std::exception& e) {
        // fb::Error and UserError both carry their full text in what().
        if (!silent)
            showCopyFailure(copyName, QString::fromUtf8(e.what()));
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
    RestoreOver(LocalService(dm), backup, path);
    return true;
}

void MakeExitBackups(TdtmdlDataStoreProto& dm, bool reserv, bool yesterday, bool week, Verify verify,
                     const BackupProgress& progress)
{
    const QString path = plainPath(dm, QString());
    try {
        dm.closeStore();
        if (!dm.IsLocalServer() || !QFileInfo::exists(path))
            return;
        struct Copy {
            QString name;
            AgeRule rule;
            QString target;
        };
        QList<Copy> due;
        const QList<Copy> wanted = {{QStringLiteral("Reserv"), AgeRule::Always, QString()},
                                    {QStringLiteral("Yesterday"), AgeRule::Daily, QString()},
                                    {QStringLiteral("Week"), AgeRule::Weekly, QString()}};
        const bool flags[] = {reserv, yesterday, week};
        for (int i = 0; i < wanted.size(); ++i) {
            if (!flags[i])
                continue;
            Copy copy = wanted[i];
            copy.target = prepareCopyFolder(dm, path, copy.name);
            if (CopyIsDue(copy.target, copy.rule))
                due.append(copy);
        }
        if (due.isEmpty())
            return;
        // One backup, checked once; the other copies due are that file.
        Steps steps{progress};
        steps.total = BackupShare + (verify == Verify::Yes ? VerifyShare : 0) + CopyShare * int(due.size() - 1);
        steps.tell(0);
        try {
            writeCopy(dm, path, due.first().target, verify, &steps);
        } catch (const OperationCancelled&) {
            return; // stopped: every copy stays as it was
        } catch (const std::exception& e) {
            showCopyFailure(due.first().name, QString::fromUtf8(e.what()));
            return;
        }
        for (int i = 1; i < due.size(); ++i) {
            try {
                copyMadeCopy(dm, due.first().target, due[i].target, path);
                steps.finishPart(CopyShare);
            } catch (const OperationCancelled&) {
                return;
            } catch (const std::exception& e) {
                showCopyFailure(due[i].name, QString::fromUtf8(e.what()));
            }
        }
    } catch (const fb::Error& e) {
        Messages().error(nullptr, QString(), QStringLiteral("Ошибка при архивации:\r\r") + e.text());
    }
}

void CopyBackupFolder(const QString& name, const QString& archiveFolder, const QString& databasePath)
{
    const QString folder = archiveFolder.trimmed();
    if (folder.isEmpty())
        return;
    const QString source = CopyPath(fb::DatabaseFilePath(databasePath), name);
    const QString target = QDir(folder).filePath(name) + QLatin1Char('/');
    if (!QDir(target).exists() && !QDir().mkpath(target)) {
        Messages().warning(nullptr, QStringLiteral("Не удается создать каталог: ") + target);
        return;
    }
    if (QFileInfo::exists(source))
        CopyFileOver(source, target + QFileInfo(source).fileName());
}

} // namespace BackupCopies
