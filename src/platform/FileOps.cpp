/*
 * File helpers for POSIX: copying a file or a whole tree through a temporary file renamed over
 * each target, running a child process, naming temporary files and later sweeping those left
 * behind, and setting group and mode bits from a model file, for a group or for a named account.
 * Copy failures raise through RaisePlatformError with Russian texts, while the access helpers
 * return a bool and call stat, chown and chmod directly. UniqueTempFilePath and
 * RemoveStaleTempFiles share the "~pantrix-" plus 16 hexadecimal digits naming, so the sweep
 * matches only names of that form. Account checks read the system user and group databases to find
 * which permission class applies.
 */
#include "FileOps.h"

#include "PlatformError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    // Avoids a doubled "/" when the folder already ends with one.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

[[noreturn]] void cannotCopyFile(const QString& source, const QString& target)
{
    RaisePlatformError(QStringLiteral("Не удается скопировать файл: \"%1\" -> \"%2\"\r"
                                      "Закройте все программы, перезагрузите компьютер и попробуйте еще раз!")
                           .arg(source, target));
}

void copyFile(const QString& source, const QString& target)
{
    // The temporary lies in the target's own folder, so the rename that replaces the target stays
    // on one file system.
    const QString temporary = UniqueTempFilePath(QFileInfo(target).absolutePath(), QStringLiteral(".tmp"));
    if (!QFile::copy(source, temporary))
        cannotCopyFile(source, target);
    {
        // The copy keeps the source's modification time.
        QFile copy(temporary);
        // setFileTime needs an open file; when opening fails the copy keeps the time of its own
        // creation and the step goes on.
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    }
    // On failure the temporary is removed and the target stays as it was.
    if (!ReplaceFileAtomically(temporary, target)) {
        QFile::remove(temporary);
        cannotCopyFile(source, target);
    }
}

// One CopyState is shared by the whole recursion of a CopyFolder call.
struct CopyState {
    QSet<QString> visited; // canonical folders on the current path
    QString targetRoot; // canonical target, when it lies inside the source
};

void copyFolder(const QString& source, const QString& target, CopyState& state)
{
    const QFileInfo sourceInfo(source);
    const QDir sourceDir(source);
    // Listing a folder needs both read and entry (execute) rights.
    if (!sourceInfo.isDir() || !sourceInfo.isReadable() || !sourceInfo.isExecutable())
        RaisePlatformError(QStringLiteral("Не удается скопировать каталог: \"%1\"").arg(source));
    // A folder reached again through a link is not copied into itself forever.
    const QString canonical = sourceInfo.canonicalFilePath();
    // visited holds only the folders on the current chain (each is removed when its call returns),
    // so a link back to an ancestor stops here while a folder reached through two separate links
    // is copied under each.
    if (state.visited.contains(canonical))
        return;
    state.visited.insert(canonical);

    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        RaisePlatformError(QStringLiteral("Не удается создать каталог: \"%1\"").arg(target));
    // Taken once, at the top call, after the target exists, since canonicalFilePath is empty for a
    // missing path.
    if (state.targetRoot.isEmpty())
        state.targetRoot = QFileInfo(target).canonicalFilePath();

    // Files and folders only: sockets, pipes and devices are not copied.
    const QFileInfoList entries
        = sourceDir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString from = joinPath(source, entry.fileName());
        const QString to = joinPath(target, entry.fileName());
        if (entry.isDir()) {
            // A target inside the source is not copied into itself.
            if (entry.canonicalFilePath() != state.targetRoot)
                copyFolder(from, to, state);
        } else {
            copyFile(from, to);
        }
    }
    // Leaving the chain, so a later sibling reaching the same folder through a link is copied
    // again.
    state.visited.remove(canonical);
}

} // namespace

void CopyFileOver(const QString& source, const QString& target)
{
    copyFile(source, target);
}

void CopyFolder(const QString& source, const QString& target)
{
    CopyState state;
    copyFolder(source, target, state);
}

int RunAndWait(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // The child writes to this process's output and error, and reads an empty standard input, so
    // it never waits for typed input.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // -1 waits without a time limit, both here and for the end.
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool ReplaceFileAtomically(const QString& tempFile, const QString& target)
{
    const QByteArray from = QFile::encodeName(tempFile);
    const QByteArray to = QFile::encodeName(target);
    // The data reaches the disk before the name does, so a power failure cannot
    // leave an empty file under the target's name.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fsync(fd);
    ::close(fd);
    return std::rename(from.constData(), to.constData()) == 0;
}

QString UniqueTempFilePath(const QString& folder, const QString& suffix)
{
    for (;;) {
        // A random 64-bit number written as 16 lowercase hexadecimal digits, zero-padded, the form
        // RemoveStaleTempFiles matches.
        const QString name
            = QStringLiteral("~pantrix-%1%2").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')).arg(suffix);
        const QString path = joinPath(folder, name);
        // exists is false for a dangling link, so isSymLink keeps a name taken by such a link from
        // being chosen.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

int RemoveStaleTempFiles(const QString& folder)
{
    // The suffix may be a dot and one to four letters, so ".tmp" and a missing suffix both match.
    static const QRegularExpression name(QStringLiteral("^~pantrix-[0-9a-f]{16}(\\.[A-Za-z]{1,4})?$"));
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("~pantrix-*")},
                                                             QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are skipped, so nothing is ever removed through one.
        if (entry.isSymLink() || !name.match(entry.fileName()).hasMatch())
            continue;
        if (entry.isFile()) {
            if (entry.lastModified() <= dayAgo && QFile::remove(entry.absoluteFilePath()))
                ++removed;
            continue;
        }
        // A backup's own folder: gone when neither it nor a file in it was
        // written for a day.
        QDateTime newest = entry.lastModified();
        // Only the folder's direct entries are looked at, not those of deeper folders.
        for (const QFileInfo& inner :
             QDir(entry.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            newest = std::max(newest, inner.lastModified());
        if (newest <= dayAgo && QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

bool TakeAccessOf(const QString& path, const QString& model)
{
    struct stat modelInfo { };
    struct stat own { };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(QFile::encodeName(model).constData(), &modelInfo) != 0 || ::stat(name.constData(), &own) != 0)
        return false;
    bool taken = true;
    // uid_t(-1) leaves the owner as it is; chown is called only when the group differs.
    if (own.st_gid != modelInfo.st_gid && ::chown(name.constData(), uid_t(-1), modelInfo.st_gid) != 0)
        taken = false;
    // A file gets read and write bits only; a folder its model's bits, set-group-id included.
    const mode_t mode = modelInfo.st_mode & (S_ISDIR(own.st_mode) ? 07777 : 0666);
    if (::chmod(name.constData(), mode) != 0)
        taken = false;
    return taken;
}

bool LimitFolderAccessTo(const QString& folder, const QString& file)
{
    struct stat fileInfo { };
    struct stat own { };
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(QFile::encodeName(file).constData(), &fileInfo) != 0 || ::stat(name.constData(), &own) != 0)
        return false;
    // S_ISGID is always allowed, while sticky and set-user-id bits are never kept; the loop looks
    // at owner, group and others in turn.
    mode_t allowed = S_ISGID;
    for (const int shift : {6, 3, 0}) {
        const mode_t bits = (fileInfo.st_mode >> shift) & 07;
        // Example: file 0640 and folder 0777 give allowed 02750, and the folder becomes 0750.
        if (bits & 04)
            allowed |= mode_t(05) << shift; // read and enter
        if (bits & 02)
            allowed |= mode_t(02) << shift;
    }
    const mode_t mode = own.st_mode & 07777 & allowed;
    // chmod is called only when a bit would actually change.
    return mode == (own.st_mode & 07777) || ::chmod(name.constData(), mode) == 0;
}

bool KeepToOwner(const QString& path)
{
    struct stat info { };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return false;
    // Already closed to group and others: true without a chmod. Otherwise & 0700 also drops the
    // set-id and sticky bits.
    if ((info.st_mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), info.st_mode & 0700) == 0;
}

namespace {

struct Account {
    bool found = false;
    uid_t uid = 0;
    QList<gid_t> groups;
};

Account lookUpAccount(const QString& name)
{
    Account account;
    const QByteArray user = name.toLocal8Bit();
    struct passwd entry { };
    struct passwd* found = nullptr;
    // A fixed 16 KiB buffer; an entry that does not fit makes getpwnam_r fail, and the account
    // then counts as missing.
    std::vector<char> buffer(16384);
    if (::getpwnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return account;
    account.found = true;
    account.uid = found->pw_uid;
    // When 64 groups are too few, getgrouplist returns -1 and sets count to the number needed, so
    // the list is resized and fetched again.
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(user.constData(), found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        ::getgrouplist(user.constData(), found->pw_gid, groups.data(), &count);
    }
    for (int i = 0; i < count; ++i)
        account.groups.append(groups[size_t(i)]);
    // The primary group is added when getgrouplist did not list it.
    if (!account.groups.contains(found->pw_gid))
        account.groups.append(found->pw_gid);
    return account;
}

bool groupId(const QString& name, gid_t& gid)
{
    const QByteArray group = name.toLocal8Bit();
    struct group entry { };
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrnam_r(group.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    gid = found->gr_gid;
    return true;
}

// The permission bits (read 4, write 2, entry 1) the account has on the file.
int accountBits(const Account& account, const struct stat& info)
{
    // Only one class applies, checked in this order: an owner gets the owner bits even when the
    // group or other bits give more.
    if (info.st_uid == account.uid)
        return (info.st_mode >> 6) & 7;
    if (account.groups.contains(info.st_gid))
        return (info.st_mode >> 3) & 7;
    return info.st_mode & 7;
}

} // namespace

bool ShareWithGroup(const QString& path, const QString& group)
{
    gid_t gid = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (!groupId(group, gid) || ::stat(name.constData(), &info) != 0)
        return false;
    // chown only when the group differs, so a path already in the group needs no ownership rights
    // for this step.
    bool shared = info.st_gid == gid || ::chown(name.constData(), uid_t(-1), gid) == 0;
    // A folder becomes 02770 and a file 0660; chmod is skipped when the mode already matches.
    const mode_t mode = S_ISDIR(info.st_mode) ? (S_ISGID | S_IRWXU | S_IRWXG) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
    if ((info.st_mode & 07777) != mode && ::chmod(name.constData(), mode) != 0)
        shared = false;
    return shared;
}

bool AccountExists(const QString& account)
{
    return lookUpAccount(account).found;
}

char AccountClassAt(const QString& path, const QString& accountName)
{
    const Account account = lookUpAccount(accountName);
    struct stat info { };
    if (!account.found || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    if (info.st_uid == account.uid)
        return 'u';
    return account.groups.contains(info.st_gid) ? 'g' : 'o';
}

QString AccountBlockedAt(const QString& path, const QString& accountName, bool write)
{
    const Account account = lookUpAccount(accountName);
    // root is never stopped by modes, so the check returns empty for it as for a missing account.
    if (!account.found || account.uid == 0)
        return QString();
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Every folder above the path must let the account in.
    QStringList above;
    // Walks up to "/" and prepends each folder, so the list runs from the top: "/srv/a/b.fdb"
    // gives "/", "/srv", "/srv/a".
    for (QString folder = QFileInfo(target).path();; folder = QFileInfo(folder).path()) {
        above.prepend(folder);
        if (QFileInfo(folder).isRoot() || folder == QFileInfo(folder).path())
            break;
    }
    for (const QString& folder : above) {
        struct stat info { };
        // A folder that cannot be looked at is reported as the stop too.
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !(accountBits(account, info) & 1))
            return folder;
    }
    struct stat info { };
    if (::stat(QFile::encodeName(target).constData(), &info) != 0)
        return target;
    // Read is always needed, write only when asked, and entry only when the path is a folder.
    int needed = 4 | (write ? 2 : 0) | (S_ISDIR(info.st_mode) ? 1 : 0);
    return (accountBits(account, info) & needed) == needed ? QString() : target;
}
