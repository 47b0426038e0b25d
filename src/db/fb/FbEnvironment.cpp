#include "db/fb/FbEnvironment.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PANTRIX_FB_ENGINE_PLUGIN
#define PANTRIX_FB_ENGINE_PLUGIN "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so"
#endif
#define PANTRIX_FB_ENGINE_NAME "Engine12"

namespace fb {

namespace {

// A real directory of this user that nobody else can write into: the engine
// follows whatever it finds in its lock folder.
bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QString ChooseLockFolder(const QString& runtimeDir, const QString& tempDir)
{
    const QString base = isPrivateFolder(runtimeDir) ? runtimeDir : tempDir;
    const QString name = QStringLiteral("pantrix-fblock-%1").arg(geteuid());
    const QString folder = QDir(base).filePath(name);
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(folder))
            return folder;
    }
    // Somebody else's folder, a link or an open one: a folder of our own
    // beside it, the same for every process of this user (the first private
    // one by name), made once rather than one more for every start.
    // Processes that end up with different folders still cannot share a
    // database, as the engine opens its files exclusively.
    const QDir baseDir(base);
    for (const QString& entry :
         baseDir.entryList({name + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString candidate = baseDir.filePath(entry);
        if (isPrivateFolder(candidate))
            return candidate;
    }
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(name + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

namespace {

// The plugin set names the engine's plugin entry, which keeps the engine
// loaded; holding a provider instance instead makes the shutdown at exit wait
// for ever.
Firebird::IPluginSet* heldEngine = nullptr;

void releaseEngine()
{
    if (heldEngine)
        heldEngine->release();
    heldEngine = nullptr;
}

} // namespace

void HoldEngine()
{
    if (heldEngine)
        return;
    Firebird::IStatus* status = Master()->getStatus();
    Firebird::CheckStatusWrapper st(status);
    heldEngine
        = Master()->getPluginManager()->getPlugins(&st, Firebird::IPluginManager::TYPE_PROVIDER, PANTRIX_FB_ENGINE_NAME, nullptr);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        heldEngine = nullptr; // without the engine (a client-only installation) there is nothing to hold
    // Registered once the engine and the plugins it loads on its first
    // connection are in, so that it runs before their exit handlers, whose
    // shutdown waits for every held plugin.
    if (heldEngine)
        std::atexit(releaseEngine);
    status->dispose();
}

void PrepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The lock folder is read when the engine starts: choose it first.
    if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lockDir = ChooseLockFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
        if (!lockDir.isEmpty())
            qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    }
    // Every timestamp read from a store becomes a local date and time, which
    // asks the C library for the time zone; with TZ unset it looks at
    // /etc/localtime on the disk each time, a stat that costs more than the
    // whole row. Naming that same file in TZ lets it read the zone once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    // RTLD_NODELETE keeps the engine mapped after the client library unloads it.
    dlopen(PANTRIX_FB_ENGINE_PLUGIN, RTLD_NOW | RTLD_NODELETE);
}

Firebird::IMaster* Master()
{
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util()
{
    return Master()->getUtilInterface();
}

} // namespace fb
