#include "database/StoreCreation.h"

#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/BackupCopies.h"
#include "db/ClientLogin.h"
#include "db/MasterDatabase.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/FileOps.h"
#include "platform/HostInfo.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

const QString StoreFilePrefix = QStringLiteral("Pantrix");
const QString StoreFileSuffix = QStringLiteral(".fdb");

QString kindText(StoreKind kind)
{
    return QString::number(static_cast<int>(kind));
}

// The named options a new store starts with, as one value list.
QString newStoreOptions(const QString& caption, StoreKind kind)
{
    QString list;
    WriteListValue(list, QStringLiteral("StoreCapt"), caption);
    WriteListValue(list, QStringLiteral("DBVersion"), DatabaseVersion);
    WriteListValue(list, QStringLiteral("DBRevision"), QString::number(DatabaseRevision));
    if (kind == StoreKind::Production) {
        WriteListValue(list, QStringLiteral("Store_Price"), QStringLiteral("1"));
        WriteListValue(list, QStringLiteral("Production_Storehouse"), QStringLiteral("-1"));
    } else {
        WriteListValue(list, QStringLiteral("Store_Price"), kindText(kind));
    }
    return list;
}

QByteArray readTemplateFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не могу открыть файл \"%1\"").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("Не могу открыть файл \"%1\"").arg(path));
    return bytes;
}

} // namespace

void LoadPrintTemplates(fb::Transaction& tr, const QString& templatesFolder, const QSet<qint64>& present)
{
    fb::Statement st(tr);
    // DATA is a binary blob: the document's bytes are stored as they are.
    st.prepare(QStringLiteral("INSERT INTO PRINTFORMS(PRKEY,LTYP,NAME,DATA,EXT)\n"
                              "VALUES(:PRKEY,:LTYP,:NAME,CAST(:DATA AS BLOB SUB_TYPE 0),:EXT)"));
    const QDir folder(templatesFolder);
    for (const StoreTemplate& t : NewStoreTemplates()) {
        if (present.contains(t.key))
            continue;
        st.setParam(QStringLiteral("PRKEY"), t.key);
        st.setParam(QStringLiteral("LTYP"), t.kind);
        st.setParam(QStringLiteral("NAME"), t.name);
        st.setParam(QStringLiteral("DATA"), readTemplateFile(folder.filePath(t.fileName)));
        st.setParam(QStringLiteral("EXT"), t.extension);
        st.execute();
    }
}

namespace {

constexpr long IoErrorCode = 335544344L; // isc_io_error
constexpr long IoCreateErrorCode = 335544733L; // isc_io_create_err: the file could not be opened as new
constexpr int NameAttempts = 100;

const QString RetryAdvice = QStringLiteral("Устраните причину или выберите другую папку и повторите создание склада.");

// Why a file or folder could not be made, as the user is told.
QString fileSystemCause(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет свободного места");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в эту папку");
    case ENOTDIR:
        return QStringLiteral("часть пути — это файл, а не папка");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинный путь");
    case ENOENT:
        return QStringLiteral("такой папки нет");
    case EEXIST:
        return QStringLiteral("файл с таким именем уже есть");
    case EIO:
        return QStringLiteral("ошибка чтения или записи диска");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

UserError folderError(const QString& folder, const QString& cause)
{
    return UserError(QStringLiteral("Не удалось создать папку \"%1\": %2. ").arg(folder, cause) + RetryAdvice);
}

void removeFolders(const QStringList& made)
{
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        QDir().rmdir(*it);
}

// Makes the folder with its missing parents; returns those it made, outermost
// first. Throws UserError naming the folder and the cause.
QStringList makeFolder(const QString& folder)
{
    QStringList missing;
    QString existing = folder;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (QFileInfo::exists(existing) && !QFileInfo(existing).isDir())
        throw folderError(folder, QStringLiteral("\"%1\" — это файл, а не папка").arg(existing));
    QStringList made;
    for (const QString& dir : missing) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0777) == 0) {
            made.append(dir);
            continue;
        }
        const int error = errno;
        if (error == EEXIST && QFileInfo(dir).isDir())
            continue; // made meanwhile by another creator
        removeFolders(made);
        throw folderError(folder, fileSystemCause(error));
    }
    return made;
}

// Held by every creator while it takes a name in the folder and creates the
// file, so that the name stays free between the choice and the create, and a
// file left under the name after a failed create is known to be its own.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// Creates the database under a temporary name of the folder, so that a
// creation that is killed leaves a file recognised as a leftover
// (RemoveStaleTempFiles), never a half-made store under a store's name.
// Returns its path, with params.database set to its connection name.
QString createUnderTempName(fb::Database& db, const StoreCreationRequest& request, const QString& folder,
                            fb::ConnectParams& params)
{
    fb::CreateParams create;
    create.dialect = 1;
    create.defaultCharset = QStringLiteral("WIN1251");
    create.pageBuffers = StorePageBuffers;

    for (int attempt = 1;; ++attempt) {
        const QString path = UniqueTempFilePath(folder, StoreFileSuffix);
        params.database = request.singleUser ? path : request.serverAddress + QLatin1Char(':') + path;
        try {
            db.create(params, create);
            return path;
        } catch (const fb::Error& e) {
            // The engine opens a new file exclusively: when that open fails, the
            // file is not ours; a failure after it leaves a file that is.
            const bool notOpened = e.hasCode(IoCreateErrorCode);
            const bool taken = notOpened && (e.osError() == EEXIST || (e.osError() == 0 && QFileInfo::exists(path)));
            if (taken && attempt < NameAttempts)
                continue; // made meanwhile by somebody else: another name
            if (!notOpened)
                QFile::remove(path);
            if (e.hasCode(IoErrorCode) && e.osError() != 0) {
                throw UserError(
                    QStringLiteral("Не удалось создать файл базы данных \"%1\": %2. ").arg(path, fileSystemCause(e.osError()))
                    + RetryAdvice);
            }
            throw;
        }
    }
}

// Gives the finished database (detached) the next free store name of the
// folder, taken under the folder lock and never over an existing file.
QString moveToNextName(const QString& tempPath, const QString& folder)
{
    const FolderLock lock(folder);
    const QByteArray from = QFile::encodeName(tempPath);
    for (int attempt = 1;; ++attempt) {
        const QString path = NextStoreFileName(folder);
        const QByteArray to = QFile::encodeName(path);
        int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that kind of rename: the name was free
            // under the lock, and creators take it only under the lock.
            errno = EEXIST;
            result = QFileInfo::exists(path) ? -1 : ::rename(from.constData(), to.constData());
        }
        if (result == 0)
            return path;
        const int error = errno;
        if (error == EEXIST && attempt < NameAttempts)
            continue; // made meanwhile by a creator outside the lock: the next number
        throw UserError(QStringLiteral("Не удалось дать файлу базы данных имя \"%1\": %2. ").arg(path, fileSystemCause(error))
                        + RetryAdvice);
    }
}

// Removes a database this run created and could not finish. The file must go
// even when the engine cannot drop it any more.
void discardNewDatabase(fb::Database& db, const QString& path)
{
    try {
        if (db.isConnected())
            db.drop();
    } catch (const fb::Error&) {
        try {
            db.detach();
        } catch (const fb::Error&) {
        }
    }
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

QString NextStoreFileName(const QString& folder)
{
    const QDir dir(folder);
    // Any entry counts, whatever its kind or attributes: the new name must be free.
    const QStringList names = dir.entryList({StoreFilePrefix + QLatin1Char('*') + StoreFileSuffix},
                                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    qint64 largest = 0;
    for (const QString& name : names) {
        const QString middle = name.mid(StoreFilePrefix.size(), name.size() - StoreFilePrefix.size() - StoreFileSuffix.size());
        bool ok = false;
        const int number = middle.toInt(&ok);
        if (ok && number > largest)
            largest = number;
    }
    return dir.filePath(StoreFilePrefix + QString::number(largest + 1) + StoreFileSuffix);
}

const QList<StoreTemplate>& NewStoreTemplates()
{
    static const QList<StoreTemplate> templates = [] {
        const QString incoming = QStringLiteral("Приходная накладная");
        const QString outgoing = QStringLiteral("Расходная накладная");
        const QString outgoingVat = QStringLiteral("Расходная накладная НДС");
        const QString priceTags = QStringLiteral("Ценники");
        const QString request = QStringLiteral("Заявка");
        QList<StoreTemplate> list;
        for (const QString& ext : {QStringLiteral("docx"), QStringLiteral("odt")}) {
            const int base = ext == QLatin1String("docx") ? 0 : 60;
            const QString suffix = QLatin1Char('.') + ext;
            list.append({base + 10, 1, incoming, incoming + suffix, ext});
            list.append({base + 20, 2, outgoing, outgoing + suffix, ext});
            list.append({base + 30, 2, outgoingVat, outgoingVat + suffix, ext});
            list.append({base + 40, 1, priceTags, priceTags + suffix, ext});
            list.append({base + 50, 9, request, request + suffix, ext});
            list.append({base + 60, 14, priceTags, priceTags + suffix, ext});
        }
        return list;
    }();
    return templates;
}

void InitializeNewStore(fb::Database& db, const QString& caption, StoreKind kind, const QString& templatesFolder)
{
    RunScript(db, ScriptResource(QStringLiteral("SQL_NEWDB")));

    fb::Transaction tr(db);
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("UPDATE PARTS SET\n ETC=:ETC\n WHERE PRKEY=:PRKEY"));
        st.setParam(QStringLiteral("ETC"), newStoreOptions(caption, kind));
        st.setParam(QStringLiteral("PRKEY"), 0);
        st.execute();
    }
    {
        // Rounding codes of quantities, purchase prices, sale prices and percents.
        static const QStringList rounding = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")};
        fb::Statement st(tr);
        st.prepare(QStringLiteral("UPDATE OPTIONS O\nSET O.VAL=:VAL\nWHERE PRKEY=:PRKEY"));
        for (int i = 0; i < rounding.size(); ++i) {
            st.setParam(QStringLiteral("VAL"), rounding[i]);
            st.setParam(QStringLiteral("PRKEY"), i + 1);
            st.execute();
        }
    }
    LoadPrintTemplates(tr, templatesFolder);
    tr.commit();
}

StoreCreationRequest StoreCreationRequestFor(const QString& programRoot, const QString& caption, StoreKind kind)
{
    const QDir root(programRoot);
    SettingsFile settings(root.filePath(SettingsFileName()));
    StoreCreationRequest request;
    request.caption = caption;
    request.kind = kind;
    request.folder = root.filePath(QStringLiteral("Databases"));
    request.templatesFolder = root.filePath(QStringLiteral("PrintTemplates"));
    request.singleUser = settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1;
    if (!request.singleUser)
        request.serverAddress = MasterAddress(settings);
    request.master = MasterDatabase::ConnectParamsFor(settings, MasterDatabase::LocalDatabaseName(settings, programRoot));
    request.user = request.master.user;
    request.password = request.master.password;
    request.clientUser = ReadClientLogin(settings).user;
    return request;
}

void CheckStoreCaption(const QString& caption)
{
    if (caption.size() > MasterDatabase::CaptionMaxLength) {
        throw UserError(QStringLiteral("Название склада слишком длинное: %1 символов, а можно не больше %2. "
                                       "Сократите название и повторите создание склада.")
                            .arg(caption.size())
                            .arg(MasterDatabase::CaptionMaxLength));
    }
}

namespace {

// A master keeps its stores to the server's group alone.
void giveToServer(const StoreCreationRequest& request, const QString& path)
{
    if (request.singleUser)
        GrantGroupAccess(path, DatabaseServerGroup);
    else
        ShareWithGroup(path, DatabaseServerGroup);
}

} // namespace

QString CreateStore(const StoreCreationRequest& request)
{
    CheckStoreCaption(request.caption);
    const QString folder = QDir::cleanPath(QDir(request.folder).absolutePath());
    const QStringList madeFolders = makeFolder(folder);
    // In master mode the server writes the new file into the folder.
    giveToServer(request, folder);

    fb::ConnectParams params;
    params.user = request.user;
    params.password = request.password;
    params.dialect = 1;

    // What killed creations left here more than a day ago goes.
    RemoveStaleTempFiles(folder);
    fb::Database db;
    QString tempPath;
    try {
        tempPath = createUnderTempName(db, request, folder, params);
    } catch (...) {
        removeFolders(madeFolders);
        throw;
    }
    QString path;
    try {
        InitializeNewStore(db, request.caption, request.kind, request.templatesFolder);
        if (!request.clientUser.isEmpty())
            GrantClientRights(db, request.clientUser);
        db.detach();
        path = moveToNextName(tempPath, folder);
    } catch (...) {
        discardNewDatabase(db, tempPath);
        removeFolders(madeFolders);
        throw;
    }
    params.database = request.singleUser ? path : request.serverAddress + QLatin1Char(':') + path;
    try {
        MasterDatabase::RegisterStore(request.master, path, request.caption);
    } catch (...) {
        // A finished store that is not in the list goes too.
        if (!QFile::remove(path)) {
            try {
                db.attach(params);
            } catch (const fb::Error&) {
            }
            discardNewDatabase(db, path);
        }
        removeFolders(madeFolders);
        throw;
    }

    if (request.makeBackupCopies)
        request.makeBackupCopies(params.database);
    giveToServer(request, path);
    return path;
}

void MakeNewStoreBackupCopies(TdtmdlDataStoreProto& dm, const QString& dbPath)
{
    BackupCopies::MakeBackupCopy(dm, QStringLiteral("Reserv"), BackupCopies::AgeRule::Always, false, false, dbPath);
    BackupCopies::MakeBackupCopy(dm, QStringLiteral("Yesterday"), BackupCopies::AgeRule::Daily, false, false, dbPath);
    BackupCopies::MakeBackupCopy(dm, QStringLiteral("Week"), BackupCopies::AgeRule::Weekly, false, false, dbPath);
}

void GrantGroupAccess(const QString& path, const QString& groupName)
{
    const QByteArray group = groupName.toLocal8Bit();
    struct group entry { };
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrnam_r(group.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return;
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return;
    // Failures are not reported: where the group cannot be given access, the
    // server usually has it already (single-user mode needs none).
    if (::chown(name.constData(), uid_t(-1), found->gr_gid) != 0) {
        // ignored
    }
    mode_t mode = info.st_mode | S_IRGRP | S_IWGRP;
    if (S_ISDIR(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        mode |= S_IXGRP;
    ::chmod(name.constData(), mode & 07777);
}
