#pragma once

#include "db/fb/Database.h"
#include "db/fb/Transaction.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Query;
class TdtmdlDataStoreProto;

// One store of the master list.
struct StoreListEntry {
    int key = 0; // DATABASES.PRKEY
    QString caption; // what the list shows: DBCAPTION, or DBPATH when the caption is blank
    QString storedCaption; // DBCAPTION as stored
    QString path; // DBPATH: the database file as the computer holding it sees it
};

// Texts of the questions about the master's network folder (client).
namespace MasterMsg {
inline const QString FolderHowTo
    = QStringLiteral("Чтобы его узнать выполните следующее:\r\r"
                     "1. Запустите программу-Мастер и подключитесь к какой-нибудь базе данных.\r"
                     "2. Нажмите кнопку \"Сервис\" на главном окне программы и выберите пункт меню \"Настройка\" - \"Опции\".\r"
                     "3. В появившемся окне на закладке \"Общие\" будет написан сетевой каталог Мастера.");
inline const QString FolderMissing = QStringLiteral("Не указан сетевой каталог Мастера.\r") + FolderHowTo;
inline const QString FolderWrong = QStringLiteral("Неверный сетевой каталог Мастера.\r") + FolderHowTo;
inline const QString FolderCaption = QStringLiteral("Сетевой каталог Мастера");
inline const QString FolderPrompt = QStringLiteral("Сетевой каталог Мастера:");
// The master database cannot be opened or read: %1 its path, %2 the cause.
inline const QString Unreadable
    = QStringLiteral("Не удалось открыть список складов программы \"%1\":\r%2\r\r"
                     "Папка программы не подготовлена или список складов поврежден.\r"
                     "Подготовьте папку командой \"pantrix-admin install\" (список складов с поврежденным файлом "
                     "замените копией) и запустите программу снова.");
} // namespace MasterMsg

// The master data module: the connection to the master database "fb_util.ssm"
// (dialect 3), which lists the registered stores, and what reads and writes
// that list. One per run, created by the start-up over the store data module
// (whose settings file decides the mode of operation).
//
// In single-user mode the databases are files opened by the embedded engine,
// which opens a file for one process only; the master database is then held
// open only while it is used (HoldMaster), so that other copies of the program
// and the administration tool can reach it in between. In master and client
// mode it goes through the server and stays connected for the whole run.
class TdtmdlMaster : public QObject {
    Q_OBJECT
public:
    // Connects to the master database (MasterDatabaseName). Where this
    // computer holds the databases a failure only leaves the module without
    // a master database. A client whose login the server refuses is told so
    // (Msg::MasterLoginRefused) and asked nothing; otherwise it is shown what
    // is wrong (a server that does not answer, Msg::MasterServerUnreachable,
    // else a wrong folder), asked for the master's network folder and tries
    // once more with the folder entered.
    explicit TdtmdlMaster(TdtmdlDataStoreProto& dm, QObject* parent = nullptr);
    ~TdtmdlMaster() override;

    fb::Database dbMaster;
    std::unique_ptr<fb::Transaction> tractAny;
    Query* qryAny = nullptr;

    // Whether the master database was reached (in single-user mode it is then
    // connected again whenever it is used).
    bool Connected() const { return m_reached; }
    // Why it was not reached.
    QString connectError() const { return m_error; }
    // A client was told why (the server refused its login) and asked nothing.
    bool failureShown() const { return m_failureShown; }
    // Set in single-user mode: the engine runs inside the program.
    bool embeddedServer() const { return m_embedded; }

    // The master database's connection name: single-user the program folder's
    // "fb_util.ssm"; master MasterIP + ":" + that file; client the settings'
    // "DB"/"MasterDBPath" + "/fb_util.ssm", asking for that folder while it is
    // not set (the answer is written to the settings file; a cancel gives an
    // empty name).
    QString MasterDatabaseName();
    // The name the module connects to.
    QString databaseName() const { return m_name; }
    // The master computer's address: "DB"/"MasterIP", else this computer's
    // address. Throws UserError when neither can be found.
    QString MasterIP() const;
    // How this computer reaches its own server: "localhost", with the port of
    // "DB"/"MasterIP" when that names one ("127.0.0.1/3051" → "localhost/3051").
    QString LocalServerAddress() const;

    // Single-user: connects (on) and disconnects (off) the master database;
    // nested uses keep it connected until the outermost one ends. Otherwise
    // nothing. Every reader and writer of the list holds it around its work.
    void HoldMaster(bool on);

    // Holds the master database for the lifetime of the object.
    class Hold {
    public:
        explicit Hold(TdtmdlMaster& master) : m_master(master) { m_master.HoldMaster(true); }
        ~Hold() { m_master.HoldMaster(false); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TdtmdlMaster& m_master;
    };

    // Adds a store to the list with the next key of DATABASES_PRKEY_GEN.
    virtual void RegisterStore(const QString& path, const QString& caption);

    // The list: "SELECT D.*", "FROM DATABASES D", "ORDER BY D.DBCAPTION,D.DBPATH".
    // A store's position in it (from 1) is its number for the option "B".
    QList<StoreListEntry> ReadStoreList();
    // The same list for a window that holds no master module: read through a
    // connection of its own to the master database the settings file names
    // (on a computer holding the databases as MasterDatabase::LocalDatabaseName
    // says, on a client in "DB"/"MasterDBPath"), asking nothing. Empty without
    // a settings file or a client's folder. Throws what the connection throws.
    static QList<StoreListEntry> ReadStoreListOnce(TdtmdlDataStoreProto& dm);
    // Replaces the whole list by the entries, in their order (captions as
    // stored, paths): every store gets a new key.
    void WriteStoreList(const QList<StoreListEntry>& entries);
    // Sets the caption of the store with the key.
    void RenameStore(int key, const QString& caption);

    // How this workstation connects to a store of the list: single-user the
    // path itself; master this computer's server (LocalServerAddress) + ":" +
    // path; client the master's address (the master database's connection
    // name up to its first ":") + ":" + path.
    QString StoreConnectionString(const QString& path) const;

private:
    void connectMaster();
    bool askMasterFolder(QString& folder);
    fb::ConnectParams params() const;
    void finishTransaction();

    TdtmdlDataStoreProto& m_dm;
    QString m_name;
    QString m_error;
    bool m_embedded = false;
    bool m_reached = false;
    bool m_failureShown = false;
    int m_holds = 0;
};
