/*
 * Helpers shared by the start-up, store selection and import tests. They build connection
 * parameters, place a freshly made store at a chosen path with a chosen schema version, and read
 * or write store options, single query results, the master list and the settings file. Each
 * database helper attaches its own fb::Database and detaches before returning, so no connection
 * outlives a call. A StartupSeams object is constructed at the start of a test to change the
 * start-up's seams for that test, and its destructor puts them back.
 */
#pragma once

// What the start-up, selection and import tests share: stores placed where a
// test wants them, the master list read and written directly, and the seams of
// the start-up put back as they were after each test.

#include "Shell/RunningCopies.h"
#include "Shell/Session.h"
#include "StoreAdmin/ImportDB.h"
#include "StoreAdmin/SelectStore.h"
#include "core/Clock.h"
#include "core/ScriptedMessages.h"
#include "database/Upgrade.h"
#include "db/MasterDatabase.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"
#include "support/ExecStatements.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace startuptest {

// Store connections use SQL dialect 1. The password is set only when one is given, so an empty
// argument leaves the ConnectParams default in place.
inline fb::ConnectParams storeParams(const QString& database, const QString& password = QString())
{
    fb::ConnectParams p;
    p.database = database;
    p.dialect = 1;
    if (!password.isEmpty())
        p.password = password;
    return p;
}

// The master database takes the same parameters as a store, except that it uses dialect 3.
inline fb::ConnectParams masterParams(const QString& database, const QString& password = QString())
{
    fb::ConnectParams p = storeParams(database, password);
    p.dialect = 3;
    return p;
}

// A store made by the creation script, copied to the path, with its schema
// version ("DBVersion") set to the text.
inline void placeStore(const QString& path, const QString& version = QStringLiteral("4.45"))
{
    // Creates the parent folder first, because QFile::copy does not create folders.
    QDir().mkpath(QFileInfo(path).path());
    {
        // The NewStore exists only inside this block, so it is destroyed as soon as its file has
        // been copied. QFile::copy will not overwrite an existing file, so placing a store twice
        // on the same path throws.
        NewStore made;
        if (!QFile::copy(made.path(), path))
            throw std::runtime_error(("cannot place a store at " + path).toStdString());
    }
    // Replaces the copy's permissions with owner and group read and write, whatever permissions
    // the made file had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // The made store is treated as already at 4.45, so DBVersion is written only for another
    // version. For example, placeStore(p, "4.21") attaches once and sets DBVersion to 4.21.
    if (version != QLatin1String("4.45")) {
        fb::Database db;
        db.attach(storeParams(path));
        WriteStoreOption(db, QStringLiteral("DBVersion"), version);
        db.detach();
    }
}

inline QString storeOption(const fb::ConnectParams& params, const QString& name)
{
    fb::Database db;
    db.attach(params);
    const QString value = ReadStoreOption(db, name);
    db.detach();
    return value;
}

inline void setStoreOption(const fb::ConnectParams& params, const QString& name, const QString& value)
{
    fb::Database db;
    db.attach(params);
    WriteStoreOption(db, name, value);
    db.detach();
}

inline void execStore(const fb::ConnectParams& params, const QStringList& statements)
{
    ExecStatements(params, statements, true);
}

// Returns the first column of the first row as text, or an empty string when the query yields no
// row. Later rows are never fetched. The statement and transaction are destroyed at the end of the
// block, before the detach.
inline QString storeScalar(const fb::ConnectParams& params, const QString& sql)
{
    fb::Database db;
    db.attach(params);
    QString value;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        if (st.fetch())
            value = st.value(0).toString();
        st.closeCursor();
        tr.commit();
    }
    db.detach();
    return value;
}

inline void registerStore(const fb::ConnectParams& master, const QString& path, const QString& caption)
{
    MasterDatabase::RegisterStore(master, path, caption);
}

// (key, caption, path) of every registered store, by key.
struct Registered {
    int key;
    QString caption;
    QString path;
    // Defaulted equality compares key, caption and path, so a test can compare a whole masterRows
    // list with an expected list.
    bool operator==(const Registered&) const = default;
};

// Rows are ordered by PRKEY, so two reads of an unchanged master give equal lists. An empty
// DATABASES table gives an empty list.
inline QList<Registered> masterRows(const fb::ConnectParams& master)
{
    fb::Database db;
    db.attach(master);
    QList<Registered> rows;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT PRKEY, DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY"));
        st.execute();
        while (st.fetch())
            rows.append({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString()});
        st.closeCursor();
        tr.commit();
    }
    db.detach();
    return rows;
}

// Each inner list is section, key, value, for example {"Version", "CurrVersion", "4.37"}. Missing
// items become empty strings through QStringList::value. The file is synced once, after all the
// writes.
inline void writeSettings(const QString& path, const QList<QStringList>& values)
{
    SettingsFile settings(path);
    for (const QStringList& v : values)
        settings.writeString(v.value(0), v.value(1), v.value(2));
    settings.sync();
}

inline QString readSetting(const QString& path, const QString& section, const QString& key)
{
    return SettingsFile(path).readString(section, key);
}

// The seams of the start-up for one test: no pause on the splash, the steps
// recorded, the program update recorded instead of shown; everything put
// back at the end.
class StartupSeams {
public:
    // The observer lambda appends each reported step with its detail to steps. The update lambda
    // records the previous version in updates and shows nothing.
    StartupSeams()
    {
        SetSplashPause(0);
        SetStartupObserver([this](StartupStep step, const QString& detail) { steps.append({step, detail}); });
        SetProgramUpdateDialog([this](TdtmdlDataStoreProto&, const QString& previous) { updates.append(previous); });
        TfrmSelectStore::hooks() = {};
        TfrmImportDB::SetFilePicker({});
        // Running copies of the test's own: none but those the test starts.
        SetRunningCopiesFolder(m_copies.path());
    }
    // The running-copies folder is unset in the destructor body, which runs before the m_copies
    // member is destroyed and removes its folder.
    ~StartupSeams()
    {
        SetRunningCopiesFolder(QString());
        SetSplashPause(2000);
        SetStartupObserver({});
        SetProgramUpdateDialog({});
        TfrmSelectStore::hooks() = {};
        TfrmImportDB::SetFilePicker({});
        Clock::reset();
    }
    // Copying is disabled because the installed lambdas capture this; a copy would leave them
    // recording into the original object.
    StartupSeams(const StartupSeams&) = delete;
    StartupSeams& operator=(const StartupSeams&) = delete;

    // Keeps the order in which the steps were reported, repeats included.
    QList<StartupStep> stepKinds() const
    {
        QList<StartupStep> kinds;
        for (const auto& s : steps)
            kinds.append(s.first);
        return kinds;
    }
    QStringList details(StartupStep kind) const
    {
        QStringList result;
        for (const auto& s : steps)
            if (s.first == kind)
                result.append(s.second);
        return result;
    }
    bool reached(StartupStep kind) const { return stepKinds().contains(kind); }

    // Filled in the order the start-up reports steps. Tests read it directly or through the
    // helpers above.
    QList<QPair<StartupStep, QString>> steps;
    QStringList updates;

private:
    // An empty temporary folder handed to SetRunningCopiesFolder. It exists only as long as this
    // object does.
    QTemporaryDir m_copies;
};

} // namespace startuptest

// gtest calls this to print StartupStep values in failure messages. The names array is indexed by
// the enum's integer value, starting at 0.
inline void PrintTo(StartupStep step, std::ostream* os)
{
    static const char* const names[]
        = {"Settings",  "Master",          "Mode",    "ProgramUpdate", "Selection", "OtherCopyRaised", "BackupCopy",
           "Connected", "DatabaseVersion", "Upgrade", "Logon"};
    *os << names[int(step)];
}
