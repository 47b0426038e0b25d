#include "FileOps.h"

#include "PlatformError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString joinPath(const QString& folder, const QString& name)
{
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
    const QString temporary = UniqueTempFilePath(QFileInfo(target).absolutePath(), QStringLiteral(".tmp"));
    if (!QFile::copy(source, temporary))
        cannotCopyFile(source, target);
    {
        // The copy keeps the source's modification time.
        QFile copy(temporary);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    }
    if (!ReplaceFileAtomically(temporary, target)) {
        QFile::remove(temporary);
        cannotCopyFile(source, target);
    }
}

struct CopyState {
    QSet<QString> visited;   // canonical folders on the current path
    QString targetRoot;      // canonical target, when it lies inside the source
};

void copyFolder(const QString& source, const QString& target, CopyState& state)
{
    const QFileInfo sourceInfo(source);
    const QDir sourceDir(source);
    if (!sourceInfo.isDir() || !sourceInfo.isReadable() || !sourceInfo.isExecutable())
        RaisePlatformError(QStringLiteral("Не удается скопировать каталог: \"%1\"").arg(source));
    // A folder reached again through a link is not copied into itself forever.
    const QString canonical = sourceInfo.canonicalFilePath();
    if (state.visited.contains(canonical))
        return;
    state.visited.insert(canonical);

    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        RaisePlatformError(QStringLiteral("Не удается создать каталог: \"%1\"").arg(target));
    if (state.targetRoot.isEmpty())
        state.targetRoot = QFileInfo(target).canonicalFilePath();

    // Files and folders only: sockets, pipes and devices are not copied.
    const QFileInfoList entries =
        sourceDir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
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
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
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
        const QString name = QStringLiteral("~pantrix-%1%2")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                 .arg(suffix);
        const QString path = joinPath(folder, name);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

bool TakeAccessOf(const QString& path, const QString& model)
{
    struct stat modelInfo {};
    struct stat own {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(QFile::encodeName(model).constData(), &modelInfo) != 0 || ::stat(name.constData(), &own) != 0)
        return false;
    bool taken = true;
    if (own.st_gid != modelInfo.st_gid && ::chown(name.constData(), uid_t(-1), modelInfo.st_gid) != 0)
        taken = false;
    // A file gets read and write bits only; a folder its model's bits, set-group-id included.
    const mode_t mode = modelInfo.st_mode & (S_ISDIR(own.st_mode) ? 07777 : 0666);
    if (::chmod(name.constData(), mode) != 0)
        taken = false;
    return taken;
}

bool KeepToOwner(const QString& path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), info.st_mode & 0700) == 0;
}
