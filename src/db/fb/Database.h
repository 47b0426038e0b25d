#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <map>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Transaction;

// Where and how to connect. A plain file path opens the database with the
// embedded engine; "host:path" or "host/port:path" goes through a server.
struct ConnectParams {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    int dialect = 1; // store databases are dialect 1, the master database dialect 3
    QString role;
};

struct CreateParams {
    int pageSize = 8192;
    QString defaultCharset = QStringLiteral("WIN1251");
    int dialect = 1;
    // Pages of the engine's cache kept in the new database's header, taken by
    // every later connection; 0: the engine's default.
    int pageBuffers = 0;
};

// One attachment. The connection character set is always UTF8: the server
// transliterates text columns and text blobs to and from the database's
// character set and refuses characters it cannot hold.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void attach(const ConnectParams& params);
    // Creates the database through the API (no SQL text is built from the path).
    void create(const ConnectParams& params, const CreateParams& create = {});
    // Ends every open transaction of this attachment with its default action, then detaches.
    void detach();
    // Drops the attached database file.
    void drop();

    bool isConnected() const { return m_attachment != nullptr; }
    int dialect() const { return m_params.dialect; }
    const ConnectParams& params() const { return m_params; }
    // The connection string, without credentials.
    const QString& databaseName() const { return m_params.database; }

    Firebird::IAttachment* handle() const;

    // Asks the engine to stop the statement this attachment is running, from
    // any thread: the statement fails with "operation was cancelled". Nothing
    // happens when none runs or the attachment is gone.
    void cancelOperation();

    // Transactions register themselves so that detach can end them.
    void registerTransaction(Transaction* t);
    void unregisterTransaction(Transaction* t);

    // Called before the attachment goes away (datasets close themselves and
    // drop their prepared statements). Returns an id for removeDetachListener.
    int addDetachListener(std::function<void()> listener);
    void removeDetachListener(int id);

private:
    void notifyDetach();
    void endUse();
    void connect(const ConnectParams& params, bool createNew, const CreateParams& create);

    Firebird::IAttachment* m_attachment = nullptr;
    ConnectParams m_params;
    QList<Transaction*> m_transactions;
    std::map<int, std::function<void()>> m_detachListeners;
    int m_nextListenerId = 1;
};

// True when the connection string names a server ("host:path", "host/port:path").
bool IsRemoteConnectionString(const QString& database);
// The file path part of a connection string ("localhost:/a/b.fdb" → "/a/b.fdb").
QString DatabaseFilePath(const QString& database);

} // namespace fb
