#pragma once

#include <QList>
#include <QStringList>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;
class Statement;

// Transaction parameters. The default is what every private query of the
// program uses: read_committed, rec_version, nowait, so that a conflicting
// change fails at once with the server's message.
struct TransactionParams {
    enum class Isolation { ReadCommitted, Concurrency, Consistency };
    Isolation isolation = Isolation::ReadCommitted;
    bool recVersion = true;
    bool wait = false;
    int lockTimeout = 0; // seconds, with wait; 0 = wait without limit
    bool readOnly = false;

    // Reads parameter lines as windows describe them: "read_committed",
    // "rec_version", "no_rec_version", "nowait", "wait", "lock_timeout=N",
    // "concurrency", "consistency", "read", "write". Unknown lines are ignored.
    static TransactionParams fromLines(const QStringList& lines);
};

// What happens to a transaction still open when its database detaches.
enum class EndAction { Commit, Rollback };

// A transaction on one attachment. It starts on first use; the destructor
// rolls back a transaction that is still open.
class Transaction {
public:
    explicit Transaction(Database& db, TransactionParams params = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return *m_db; }
    const TransactionParams& params() const { return m_params; }
    void setParams(const TransactionParams& params) { m_params = params; }

    bool isActive() const { return m_handle != nullptr; }
    void start();
    void startIfNeeded()
    {
        if (!m_handle)
            start();
    }
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    EndAction defaultAction() const { return m_defaultAction; }
    void setDefaultAction(EndAction action) { m_defaultAction = action; }

    // Started on demand.
    Firebird::ITransaction* handle();

    // Statements with an open cursor register themselves: a hard commit or
    // rollback closes their cursors first.
    void registerCursor(Statement* s);
    void unregisterCursor(Statement* s);

    // Called by Database::detach.
    void endOnDetach();

private:
    void closeCursors();

    Database* m_db;
    TransactionParams m_params;
    Firebird::ITransaction* m_handle = nullptr;
    EndAction m_defaultAction = EndAction::Rollback;
    QList<Statement*> m_cursors;
};

// Holds a transaction that belongs to somebody else (a dataset's, an
// editor's) for one unit of work: starts it when needed; commit() ends the
// work; a scope left without commit (by an exception) rolls the work back
// quietly, so that the first error is the one reported. With Retaining the
// transaction's context survives both ways (an editor's open datasets stay
// open). With Ending the commit ends the transaction (the next statement
// starts another), so that the versions of the rows it replaced can go once
// no other transaction needs them, while a rollback keeps the context: for
// an owner that writes the same rows again and again and whose open
// datasets have every row read. A transaction object of one's own needs no
// guard: its destructor rolls back what was not committed.
class TransactionGuard {
public:
    enum class Mode { Hard, Retaining, Ending };
    explicit TransactionGuard(Transaction& tr, Mode mode = Mode::Hard);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();

private:
    Transaction& m_tr;
    Mode m_mode;
    bool m_done = false;
};

} // namespace fb
