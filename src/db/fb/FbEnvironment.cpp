#include "db/fb/FbEnvironment.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

#include <dlfcn.h>
#include <unistd.h>

#ifndef PANTRIX_FB_ENGINE_PLUGIN
#define PANTRIX_FB_ENGINE_PLUGIN "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so"
#endif

namespace fb {

void PrepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // RTLD_NODELETE keeps the engine mapped after the client library unloads it.
    dlopen(PANTRIX_FB_ENGINE_PLUGIN, RTLD_NOW | RTLD_NODELETE);
    if (geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        const QString lockDir = QDir::tempPath() + QStringLiteral("/pantrix-fblock-%1").arg(geteuid());
        QDir().mkpath(lockDir);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    }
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
