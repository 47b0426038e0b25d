#pragma once

#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Database;
}

// The program's data-aware query: SQL lines with named parameters, rows fetched
// from the server as they are needed, fields by name, navigation, the states
// browse/edit/insert with post/cancel/delete, and updates written through
// insert/modify/delete/refresh statements — at once, or kept as cached updates
// until applied.
//
// In the update statements ":NAME" is the row's (new) value of field NAME and
// ":OLD_NAME" its value before the edit.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class RowStatus { Unmodified, Modified, Inserted };

    // A query with a transaction of its own.
    explicit Query(fb::Database& db, QObject* parent = nullptr);
    // A query working in the given transaction (not owned).
    Query(fb::Transaction& transaction, QObject* parent = nullptr);
    ~Query() override;

    fb::Database& database() const;
    fb::Transaction& transaction() const { return *m_tr; }

    // SQL text as lines, as windows build it.
    QStringList sql;
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
    QStringList refreshSql;
    // An insert statement may end with RETURNING the columns the refresh
    // statement reads: the row is then taken from it without a read-back.
    // When set, a row written at once whose modify statement changes no row
    // (its WHERE compares the values read, and another workstation changed
    // them since) is refused with this text: the stored row is read again
    // as the new "before" values, and the query stays editing with what the
    // user typed, so that posting again writes it over the new values.
    QString staleRowText;
    // Statements sent without parameter parsing (procedure bodies).
    bool parseParams = true;
    // The same rows as sql in the opposite order, with the same columns and
    // parameters: the statement read from its end. With it openAtEnd() reads
    // only the last rows instead of every row before them.
    QStringList reverseSql;
    // Fields whose equal values the reverse statement cannot order back: its
    // rows of one value are put in front in the order it gives them, which
    // is the statement's own order of them when both walk an index (an
    // index keeps equal entries in one order whichever way it is sorted).
    QStringList reverseTies;

    // Parameters of the main statement; kept across open/close.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QStringList paramNames(); // prepares when needed
    void clearParams() { m_params.clear(); }

    void prepare();
    void unprepare();
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Runs a statement that returns no rows (or one row of output values,
    // readable through fields afterwards). Returns the rows affected.
    qint64 execSql();
    // Closes and opens again, then moves to the row whose keyField equals the
    // key the current row had (or the first row).
    void refresh(const QString& keyField = QStringLiteral("PRKEY"));

    // Opens the statement at its end through reverseSql: its last `rows`
    // rows are read and kept in the statement's order, the last one current.
    // Rows before them are read as they are asked for (fetchBefore), so the
    // rows kept are those shown so far. False (nothing done) without reverseSql.
    bool openAtEnd(int rows);
    // Opened by openAtEnd (until the next open or close).
    bool openedAtEnd() const { return m_atEnd; }
    // Opened at the end with rows before the first one read still to come.
    bool canFetchBefore() const { return m_atEnd && !m_startFetched; }
    // Reads up to n rows before the first one read and puts them in front
    // (rowsPrepended); row numbers move by as many. Returns how many came.
    int fetchBefore(int n);

    // Rows: fetched on demand. rowCount() counts the rows fetched so far.
    int rowCount() const { return int(m_rows.size()); }
    // No rows after the last one read (opened at the end: always).
    bool allFetched() const { return m_allFetched; }
    // Fetches up to n more rows; returns how many came.
    int fetchMore(int n);
    // Every row, those before the first read included.
    void fetchAll();
    bool isEmpty();

    // Navigation. recNo() is the zero-based current row, -1 when empty.
    int recNo() const { return m_current; }
    bool moveTo(int row); // fetches as far as needed; false when there is no such row
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QString& fieldName, const QVariant& value);

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) { return *m_fields[size_t(index)]; }
    Field& field(const QString& name); // throws for an unknown name
    Field* findField(const QString& name);
    Field& operator[](const QString& name) { return field(name); }
    // Adds a calculated field (before open); its values come from onCalcFields.
    Field& addCalculatedField(const QString& name, fb::ValueKind kind);

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end (fetches all rows first)
    void post();
    void cancel();
    void deleteRow();

    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);
    bool updatesPending() const;
    // Writes every pending change through the update statements, in the order
    // the changes were made. Stops at the first failure; what was written stays
    // in the transaction and every change stays pending.
    void applyUpdates();
    // Marks the applied changes as written.
    void commitUpdates();
    // Drops every pending change and restores the rows.
    void cancelUpdates();
    RowStatus rowStatus(int row) const { return m_rows[size_t(row)].status; }
    // The changes applyUpdates writes (or has written, until commitUpdates),
    // in their order: the row's values now (empty for a deletion) and as they
    // were read (empty for a new row), by field index.
    struct PendingChange {
        std::vector<QVariant> values;
        std::vector<QVariant> old;
    };
    std::vector<PendingChange> pendingChanges() const;

    // Hooks.
    std::function<void(Query&)> onCalcFields;
    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    std::function<void(Query&)> beforeEdit;
    std::function<void(Query&)> beforeDelete;
    std::function<void(Query&)> onNewRecord;
    std::function<void(Query&)> afterScroll;
    std::function<void(Query&)> afterOpen;

    // Used by Field.
    QVariant currentValue(int index) const;
    QVariant currentOldValue(int index) const;
    void setCurrentValue(int index, const QVariant& value);
    // Value of a fetched row without moving to it (grid model); invalid for a row out of range.
    QVariant rowValue(int row, int index) const;
    // What Field::displayText() / editText() give for a fetched row, without
    // moving to it: display hooks and calculated values read that row.
    QString displayTextAt(int row, int index);
    QString editTextAt(int row, int index);

signals:
    void opened();
    void closed();
    void rowsFetched(int first, int last);
    // count rows came in front of the first one (the rows after them moved down).
    void rowsPrepended(int count);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    struct Row {
        std::vector<QVariant> values;
        std::vector<QVariant> old; // values when first changed since the last write; empty when unchanged
        RowStatus status = RowStatus::Unmodified;
        quint64 seq = 0; // order of the pending change
    };
    struct PendingDelete {
        Row row;
        quint64 seq;
        int position; // where the row stood, for cancelUpdates
    };

    void watchDetach();
    void beginInsert(int position);
    void buildFields();
    void ensurePrepared();
    void bindMain();
    void calcRow(Row& row);
    fb::Statement& updateStatement(const QStringList& lines, std::unique_ptr<fb::Statement>& cache, QString& cachedText);
    // The number of rows the statement changed.
    qint64 runUpdate(const QStringList& lines, std::unique_ptr<fb::Statement>& cache, QString& cachedText, const Row& row);
    void refreshRow(Row& row);
    // An insert statement with RETURNING gives the stored row itself: its
    // values replace the row's, and no read-back is needed. False otherwise.
    bool takeReturnedValues(fb::Statement& stmt, Row& row);
    void setCurrent(int row);
    void requireBrowse(const char* action);
    template <typename F>
    QString textAt(int row, F&& text);
    bool hasUpdateSql(const QStringList& lines) const;

    std::unique_ptr<fb::Transaction> m_ownTr;
    fb::Transaction* m_tr;
    std::unique_ptr<fb::Statement> m_main;
    QString m_mainText;
    std::unique_ptr<fb::Statement> m_reverse; // reverseSql, while opened at the end
    QString m_reverseText;
    bool m_atEnd = false;
    bool m_startFetched = true;
    std::vector<Row> m_heldBefore; // a row read from the end that begins the next tie
    std::unique_ptr<fb::Statement> m_ins, m_mod, m_del, m_ref;
    QString m_insText, m_modText, m_delText, m_refText;
    QHash<QString, QVariant> m_params;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Field>> m_calcDefs; // calculated fields declared before open
    int m_dbFieldCount = 0;
    std::deque<Row> m_rows;
    std::vector<PendingDelete> m_deleted;
    quint64 m_seq = 0;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = true;
    State m_state = State::Inactive;
    bool m_cachedUpdates = false;
    bool m_calculating = false;
    Row* m_calcTarget = nullptr;
    int m_detachListener = 0; // the row whose calculated fields are being worked out
    // Edit buffer
    Row m_buffer;
    int m_editRow = -1;
};

const char* QueryStateName(Query::State state);
