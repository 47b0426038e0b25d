/*
 * Sets up the program folder for single-user, master and client modes. All three go through
 * prepareRoot, which makes the folder and "Databases", copies the read-only data, writes the
 * version and then lets a mode's callback add its keys before one sync. Single-user and master
 * then create the empty master database when it is missing, reading the settings prepareRoot just
 * wrote, so that order must stay. The master also opens the folder, the master database and
 * "Databases" to the server account's group. SetUpClientLogin sets a client login on the server,
 * grants its rights in the master database and in each listed store, and collects per-store
 * failures instead of stopping.
 */
#include "db/Installation.h"

#include "core/Version.h"
#include "db/DataStoreProto.h"
#include "db/InstallCheck.h"
#include "db/MasterDatabase.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "core/UserError.h"
#include "db/fb/Database.h"
#include "platform/FileOps.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

namespace {

const QString StatusSection = QStringLiteral("Status");
const QString DbSection = QStringLiteral("DB");

// The folders, the read-only files and the settings file with the program's
// version; the file is left to its owner (it may hold the server password).
void prepareRoot(const QString& root, const std::function<void(SettingsFile&)>& writeKeys)
{
    QDir().mkpath(root);
    QDir().mkpath(QDir(root).filePath(QStringLiteral("Databases")));

    // Read-only files shipped with the program (templates, help) go into the root.
    const QString data = ReadOnlyDataDir();
    // Without a read-only data folder nothing is copied and the rest still runs.
    if (!data.isEmpty() && QFileInfo(data).isDir())
        CopyFolder(data, root);

    const QString settingsPath = QDir(root).filePath(SettingsFileName());
    SettingsFile settings(settingsPath);
    settings.writeString(QStringLiteral("Version"), QStringLiteral("CurrVersion"), ProgramVersion);
    // The mode's keys go in after the version, so one sync below writes both.
    writeKeys(settings);
    settings.sync();
    // One written by an older version may still be open to others. The
    // server never reads it.
    KeepToOwner(settingsPath);
}

// An empty user or password leaves the stored value as it was, so a reinstall without new
// credentials keeps the old login.
void writeLogin(SettingsFile& settings, const ServerLoginChange& login)
{
    if (!login.user.isEmpty())
        settings.writeString(DbSection, QStringLiteral("User"), login.user);
    if (!login.password.isEmpty())
        settings.writeString(DbSection, QStringLiteral("Password"), login.password);
}

// Creates the empty master database with the embedded engine when missing.
QString createMasterDatabase(const QString& root)
{
    const QString master = QDir(root).filePath(MasterDatabaseFileName());
    // An empty result means nothing was created; callers get the path only for a new database.
    if (QFileInfo::exists(master))
        return QString();
    const SettingsFile settings(QDir(root).filePath(SettingsFileName()));
    MasterDatabase::Create(MasterDatabase::ConnectParamsFor(settings, master));
    return master;
}

// Lets the group enter and list the folder, without writing into it; others
// keep what they had.
void letGroupIn(const QString& folder, const QString& group)
{
    struct stat info { };
    const QByteArray name = QFile::encodeName(folder);
    // When the folder cannot be read, its rights stay untouched.
    if (::stat(name.constData(), &info) != 0)
        return;
    if (ShareWithGroup(folder, group))
        ::chmod(name.constData(), S_IRWXU | S_IRGRP | S_IXGRP | (info.st_mode & S_IRWXO));
}

} // namespace

QString InstallProgramRoot(const QString& root)
{
    prepareRoot(root, [](SettingsFile& settings) {
        // An existing mode key is kept, so reinstalling over a master or client does not turn it
        // single-user.
        if (!settings.hasKey(StatusSection, QStringLiteral("bStandalone")))
            settings.writeInteger(StatusSection, QStringLiteral("bStandalone"), 1);
    });
    return createMasterDatabase(root);
}

QString InstallMasterRoot(const QString& root, const QString& server, const ServerLoginChange& login)
{
    prepareRoot(root, [&](SettingsFile& settings) {
        // Unlike single-user, both mode keys are forced here, whatever the file held.
        settings.writeInteger(StatusSection, QStringLiteral("bStandalone"), 0);
        settings.writeInteger(StatusSection, QStringLiteral("bIsMaster"), 1);
        // A blank server leaves any earlier MasterIP in place.
        if (!server.trimmed().isEmpty())
            settings.writeString(DbSection, QStringLiteral("MasterIP"), server.trimmed());
        writeLogin(settings, login);
        // A server of the program's own is noted, so that the check can say
        // how to start it while it does not run.
        const LocalServer found = FindLocalServer(settings);
        if (found.kind == LocalServer::Private)
            settings.writeString(DbSection, QStringLiteral("ServerFolder"), found.folder);
    });
    const QString created = createMasterDatabase(root);
    // The server opens the master database and writes stores and their
    // copies into "Databases".
    letGroupIn(root, DatabaseServerAccount);
    ShareWithGroup(QDir(root).filePath(MasterDatabaseFileName()), DatabaseServerAccount);
    ShareWithGroup(QDir(root).filePath(QStringLiteral("Databases")), DatabaseServerAccount);
    return created;
}

ClientLoginSetup SetUpClientLogin(const QString& root, const ClientLogin& wanted)
{
    const QString settingsPath = QDir(root).filePath(SettingsFileName());
    TdtmdlDataStoreProto dm(settingsPath);
    SettingsFile& settings = *dm.Settings;
    const ClientLogin kept = ReadClientLogin(settings);
    ClientLoginSetup setup;
    // Wanted user, else the stored one, else the default, upper-cased: wanted empty and stored
    // "shop" gives "SHOP".
    setup.login.user = (!wanted.user.isEmpty() ? wanted.user : !kept.user.isEmpty() ? kept.user : DefaultClientUser).toUpper();
    // The stored password is reused only when the chosen user equals the stored user as written;
    // otherwise a new one is generated.
    if (!wanted.password.isEmpty())
        setup.login.password = wanted.password;
    else if (setup.login.user == kept.user && !kept.password.isEmpty())
        setup.login.password = kept.password;
    else
        setup.login.password = NewClientPassword();
    CheckClientLogin(setup.login);
    // Compared case-insensitively, so "admin" and "ADMIN" clash too.
    if (setup.login.user.compare(dm.databaseUser(), Qt::CaseInsensitive) == 0)
        throw UserError(
            QStringLiteral("Логин клиентов %1 совпадает с логином Мастера: дайте клиентам другое имя.").arg(setup.login.user));

    fb::Database db;
    MasterDatabase::Attach(db, MasterDatabase::ConnectParamsFor(settings, MasterDatabase::LocalDatabaseName(settings, root)));
    // The server user is set before the login is saved, so a failure here leaves the settings file
    // unchanged.
    SetServerUser(db, setup.login);
    WriteClientLogin(settings, setup.login);
    settings.sync();
    KeepToOwner(settingsPath);
    GrantClientRights(db, setup.login.user, ClientRights::ReadOnly);
    QStringList stores;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        // Store paths come in key order, trimmed of padding.
        st.prepare(QStringLiteral("SELECT DBPATH FROM DATABASES ORDER BY PRKEY"));
        st.execute();
        while (st.fetch())
            stores.append(st.value(0).toString().trimmed());
        st.closeCursor();
        tr.commit();
    }
    // The master connection is closed before the stores are opened one by one.
    db.detach();

    for (const QString& path : stores) {
        try {
            fb::Database store;
            store.attach(dm.connectParams(dm.storeConnectionString(path)));
            GrantClientRights(store, setup.login.user);
            store.detach();
        } catch (const fb::Error& e) {
            setup.failures.append(path + QStringLiteral(": ") + e.text().simplified());
        } catch (const UserError& e) {
            setup.failures.append(path + QStringLiteral(": ") + e.message());
        }
    }
    return setup;
}

void InstallClientRoot(const QString& root, const QString& masterFolder, const ServerLoginChange& login)
{
    prepareRoot(root, [&](SettingsFile& settings) {
        settings.writeInteger(StatusSection, QStringLiteral("bStandalone"), 0);
        settings.writeInteger(StatusSection, QStringLiteral("bIsMaster"), 0);
        // The value is the "host[/port]:folder" line a master's ClientMasterFolder gives.
        settings.writeString(DbSection, QStringLiteral("MasterDBPath"), masterFolder.trimmed());
        writeLogin(settings, login);
    });
}

void GiveStoreAccess(const TdtmdlDataStoreProto& dm, const QString& path, const QString& model)
{
    // Single-user or a remote server: the program takes the files over itself instead of sharing
    // them with the local server's group.
    if (dm.IsStandalone() || !dm.IsLocalServer()) {
        TakeAccessOf(path, model);
        return;
    }
    ShareWithGroup(path, DatabaseServerAccount);
    if (!QFileInfo(path).isDir())
        return;
    // Hidden entries are included so every file in a store's folder tree reaches the server's
    // group.
    QDirIterator below(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (below.hasNext())
        ShareWithGroup(below.next(), DatabaseServerAccount);
}
