/*
 * Resolves and caches the folder that holds the workstation's files, and finds the folder of the
 * read-only installed data; the file names are fixed constants. ProgramRoot resolves the root on
 * first use under a mutex and keeps it until SetProgramRoot replaces or clears it. ReadOnlyDataDir
 * is worked out again on every call.
 */
#include "ProgramRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

QString ProgramName()
{
    return QStringLiteral("Pantrix");
}
QString SettingsFileName()
{
    return QStringLiteral("Pantrix.ini");
}
QString MasterDatabaseFileName()
{
    return QStringLiteral("fb_util.ssm");
}
QString HelpFolderName()
{
    return QStringLiteral("help");
}

namespace {

QMutex rootMutex;
QString cachedRoot; // empty until resolved or set

// A relative path is taken against the current working folder: "data/../root" run from /srv gives
// "/srv/root".
QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString applicationDir()
{
    // Without an application object there is no executable folder to look at.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

QString ResolveProgramRoot(const QString& applicationDir)
{
    const QString fromEnvironment = qEnvironmentVariable("PANTRIX_HOME");
    if (!fromEnvironment.isEmpty())
        return absoluteClean(fromEnvironment);

    if (!applicationDir.isEmpty() && QFileInfo(QDir(applicationDir).filePath(SettingsFileName())).isFile())
        return absoluteClean(applicationDir);

    // The last choice is built from the home folder alone, without checking that it exists.
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share/") + ProgramName());
}

QString ResolveProgramRoot()
{
    return ResolveProgramRoot(applicationDir());
}

QString ProgramRoot()
{
    QMutexLocker lock(&rootMutex);
    // An empty cache means not yet resolved, so after an empty SetProgramRoot this call resolves
    // the root again.
    if (cachedRoot.isEmpty())
        cachedRoot = ResolveProgramRoot();
    return cachedRoot;
}

void SetProgramRoot(const QString& root)
{
    QMutexLocker lock(&rootMutex);
    cachedRoot = root.isEmpty() ? QString() : absoluteClean(root);
}

QString RootPath(const QString& relative)
{
    return QDir::cleanPath(QDir(ProgramRoot()).filePath(relative));
}

QString ReadOnlyDataDir()
{
    const QString fromEnvironment = qEnvironmentVariable("PANTRIX_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return absoluteClean(fromEnvironment);

    const QString appDir = applicationDir();
    // This is empty without an application object, and then the check below is skipped.
    const QString installed = appDir.isEmpty() ? QString() : QDir::cleanPath(appDir + QStringLiteral("/../share/pantrix"));
    if (!installed.isEmpty() && QFileInfo(installed).isDir())
        return installed;

#ifdef PANTRIX_SOURCE_DATA_DIR
    return QDir::cleanPath(QString::fromUtf8(PANTRIX_SOURCE_DATA_DIR));
#else
    return installed;
#endif
}
