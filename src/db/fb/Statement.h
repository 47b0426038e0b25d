#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

class Transaction;

// What kind of value a column or parameter holds, as the program sees it.
enum class ValueKind {
    Text, // CHAR, VARCHAR → QString (CHAR trimmed on the right)
    Integer, // SMALLINT, INTEGER, BIGINT without scale → qint64
    Float, // DOUBLE, FLOAT, and NUMERIC: in dialect 1 NUMERIC(15,4) is a double,
    // NUMERIC(p<=9,s) a scaled integer; both arrive as double
    Timestamp, // TIMESTAMP (a dialect-1 DATE) → QDateTime
    Date, // DATE (dialect 3) → QDate
    Time, // TIME → QTime
    TextBlob, // BLOB SUB_TYPE 1 → QString (the server transliterates it)
    BinaryBlob, // BLOB SUB_TYPE 0 and others → QByteArray as stored
    Boolean, // BOOLEAN → bool
    Binary, // CHAR/VARCHAR CHARACTER SET OCTETS → QByteArray
    Other
};

struct ColumnInfo {
    QString name; // alias as the statement names it
    QString field; // underlying field, empty for expressions
    QString relation; // underlying table, empty for expressions
    ValueKind kind = ValueKind::Other;
    unsigned sqlType = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0; // bytes in the message
    unsigned charset = 0;
    bool nullable = true;
    unsigned offset = 0; // position of the value in the message buffer
    unsigned nullOffset = 0; // position of its null flag
};

enum class StatementType {
    Unknown,
    Select,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    SelectForUpdate,
    Commit,
    Rollback,
    StartTransaction,
    Other
};

// A prepared statement with named parameters. Rows of a SELECT are fetched one
// at a time from the server. Blob columns are read whole at fetch.
class Statement {
public:
    explicit Statement(Transaction& transaction);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Transaction& transaction() const { return *m_tr; }

    // parseParams = false sends the text as it is (procedure and trigger bodies,
    // where ":NAME" refers to a local variable).
    void prepare(const QString& sql, bool parseParams = true);
    bool isPrepared() const { return m_stmt != nullptr; }
    void unprepare();
    const QString& sql() const { return m_sql; }
    StatementType type() const { return m_type; }
    // The engine's plan of the prepared statement ("PLAN (T ORDER TVR_LNAM_EI)"),
    // without the leading line break; empty for a statement without one.
    // detailed: the explained form, one line per step, which tells an index
    // read over a range ("Range Scan (lower bound: 2/2, upper bound: 2/2)")
    // from one over the whole index ("Full Scan").
    QString plan(bool detailed = false) const;

    int paramCount() const { return int(m_params.size()); }
    // Distinct parameter names in order of first appearance.
    const QStringList& paramNames() const { return m_paramNames; }
    bool hasParam(const QString& name) const;
    const ColumnInfo& paramInfo(int index) const { return m_params[size_t(index)]; }
    // Sets every occurrence of the named parameter. Throws for an unknown name.
    void setParam(const QString& name, const QVariant& value);
    void setParam(int index, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    // Runs the statement. A SELECT opens a cursor (read rows with fetch);
    // a statement with output values (EXECUTE PROCEDURE, RETURNING) makes one row.
    // COMMIT and ROLLBACK (with WORK, RETAIN) end the statement's transaction
    // through its object, which starts again on its next use; SET TRANSACTION
    // is refused.
    void execute();
    bool fetch();
    bool cursorOpen() const { return m_cursor != nullptr || m_pendingSingleton; }
    void closeCursor();
    // Rows inserted, updated or deleted by the last execute.
    qint64 rowsAffected() const { return m_rowsAffected; }

    int columnCount() const { return int(m_columns.size()); }
    const ColumnInfo& column(int index) const { return m_columns[size_t(index)]; }
    int columnIndex(const QString& name) const; // -1 when absent; case-insensitive
    QVariant value(int index) const { return m_row[size_t(index)]; }
    QVariant value(const QString& name) const;
    const std::vector<QVariant>& row() const { return m_row; }

private:
    void endTransaction();
    void readRow();
    void writeParams();
    QVariant readBlob(const unsigned char* id, bool text) const;
    void writeBlob(unsigned char* id, const QByteArray& bytes);

    Transaction* m_tr;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    QString m_sql;
    StatementType m_type = StatementType::Unknown;
    std::vector<ColumnInfo> m_params;
    QStringList m_paramPositionNames; // name of each "?"
    QStringList m_paramNames;
    std::vector<QVariant> m_paramValues;
    std::vector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex;
    std::vector<unsigned char> m_inBuf;
    std::vector<unsigned char> m_outBuf;
    std::vector<QVariant> m_row;
    bool m_pendingSingleton = false;
    qint64 m_rowsAffected = 0;
};

} // namespace fb
