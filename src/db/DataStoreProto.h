#pragma once

#include "db/fb/Database.h"
#include "db/fb/Transaction.h"

#include <QObject>
#include <QString>

#include <memory>

class Field;
class Query;
class SettingsFile;

// The store data module: one per run. Holds the store connection, the general
// query qryAny with its transaction, the workstation's settings file and the
// identity of the current user and store, and offers the services that nearly
// every window uses (keys, one-field reads, private queries, commits).
class TdtmdlDataStoreProto : public QObject {
    Q_OBJECT
public:
    // settingsPath: the workstation's settings file (empty: none is opened).
    explicit TdtmdlDataStoreProto(const QString& settingsPath = QString(), QObject* parent = nullptr);
    ~TdtmdlDataStoreProto() override;

    // The global instance (the last one created and not yet destroyed), or null.
    static TdtmdlDataStoreProto* instance();

    fb::Database dbMain;
    std::unique_ptr<fb::Transaction> tractAny;
    Query* qryAny = nullptr;
    std::unique_ptr<SettingsFile> Settings;

    int CurrentUserKey = 0;
    // The logged-on user's password proof (PasswordHash::Proof): what the
    // store's user procedures compare with the stored hash. Empty for a user
    // without a password; never written anywhere.
    QString CurrentUserProof;
    QString StoreCaption;
    int StoreKey = 0;
    QString ProgramName;
    QString HelpFileName;

    QString userSettingsText() const { return m_userSettings; }
    void setUserSettingsText(const QString& text) { m_userSettings = text; }
    // The settings as they were read from the store or last written to it:
    // what this workstation changed since is what it writes back.
    QString userSettingsStored() const { return m_userSettingsStored; }
    void setUserSettingsStored(const QString& text) { m_userSettingsStored = text; }

    // Settings "Status"/"bStandalone" = 1 (default 1).
    bool IsStandalone() const;
    // Single-user, or "Status"/"bIsMaster" = 1: this computer holds the databases.
    bool IsLocalServer() const;
    QString ProgramVersion() const;

    // User and password for database connections from the settings file
    // (ReadServerLogin); the defaults without one.
    QString databaseUser() const;
    QString databasePassword() const;
    fb::ConnectParams connectParams(const QString& database, int dialect = 1) const;

    // The next value of the generator <table>_PRKEY_GEN.
    int NextKey(const QString& table);
    // The first column of "SELECT field FROM table WHERE PRKEY=key" as text
    // (blob text included; binary blobs read in code page 1251); empty when no row.
    QString ReadFieldText(const QString& table, const QString& field, qint64 key);
    // A query on dbMain with a transaction of its own, owned by owner (may be null).
    Query* NewQuery(QObject* owner = nullptr);
    std::unique_ptr<fb::Transaction> NewTransaction();
    // Ends the query's transaction (committing) and frees the query.
    void FreeQuery(Query* query);
    void PostAndCommit(Query& query);
    void EnsureDatasetEditing(Query& query);
    static QString DateFieldText(const Field& field);

    // Closes the open datasets, disconnects and connects to another store:
    // single-user by the path itself, otherwise through "localhost:" + path.
    void OpenStore(const QString& databasePath);
    // Closes the open datasets and the store connection (the general
    // transaction is committed).
    void closeStore();
    // This computer's own server as connection strings name it: "localhost",
    // with the port of "DB"/"MasterIP" when that names one ("localhost/3051").
    QString localServerHost() const;
    // The connection string for a store path in the current mode.
    QString storeConnectionString(const QString& databasePath) const;

private:
    QString m_userSettings;
    QString m_userSettingsStored;
};

// A private query (NewQuery) held by a scope. free() commits its transaction
// and frees it, passing a failed commit on; the normal path calls it. A query
// still held when the scope ends (left by an exception) is rolled back and
// freed quietly, so that the first error is the one reported.
class TPrivateQuery {
public:
    explicit TPrivateQuery(TdtmdlDataStoreProto& dm);
    ~TPrivateQuery();
    TPrivateQuery(const TPrivateQuery&) = delete;
    TPrivateQuery& operator=(const TPrivateQuery&) = delete;

    Query& operator*() const { return *m_query; }
    Query* operator->() const { return m_query; }
    void free();

private:
    TdtmdlDataStoreProto& m_dm;
    Query* m_query;
};

// Throws fb::Error unless the text is a plain SQL identifier (table and field
// names that go into statement texts come from the program, never from input).
void RequireIdentifier(const QString& name);
