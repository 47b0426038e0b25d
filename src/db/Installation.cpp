#include "db/Installation.h"

#include "core/Version.h"
#include "db/MasterDatabase.h"
#include "db/fb/Database.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

QString InstallProgramRoot(const QString& root)
{
    QDir().mkpath(root);
    QDir().mkpath(QDir(root).filePath(QStringLiteral("Databases")));

    // Read-only files shipped with the program (templates, help) go into the root.
    const QString data = ReadOnlyDataDir();
    if (!data.isEmpty() && QFileInfo(data).isDir())
        CopyFolder(data, root);

    const QString settingsPath = QDir(root).filePath(SettingsFileName());
    SettingsFile settings(settingsPath);
    settings.writeString(QStringLiteral("Version"), QStringLiteral("CurrVersion"), ProgramVersion);
    if (!settings.hasKey(QStringLiteral("Status"), QStringLiteral("bStandalone")))
        settings.writeInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1);
    settings.sync();
    // The file may hold the server password; one written by an older version
    // may still be open to others. The server never reads it.
    KeepToOwner(settingsPath);

    const QString master = QDir(root).filePath(MasterDatabaseFileName());
    if (QFileInfo::exists(master))
        return QString();
    MasterDatabase::Create(MasterDatabase::ConnectParamsFor(settings, master));
    return master;
}
