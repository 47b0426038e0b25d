#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <vector>

class Field;
class Query;

// A table model over a Query (not owned): one row per fetched row of the query,
// one column per entry of a column list that names the query's fields.
//
// Rows come from the query in batches as a view scrolls (canFetchMore/fetchMore),
// so a view over a huge query reads only what it shows. Cells show the field's
// display text and edit its edit text; an edit is written into the query's edit
// buffer (the query is moved to the row and put into edit state when needed) and
// posted by the query when it leaves the row.
//
// With an empty column list every field of the query is a column, in the
// query's order.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        QString title; // empty: the field's label, or its name
        std::optional<Qt::Alignment> alignment; // none: right for numbers, left otherwise
        QColor background; // invalid: the view's own
    };

    static constexpr int FetchBatch = 256;

    explicit QueryTableModel(QObject* parent = nullptr);

    void setQuery(Query* query);
    Query* query() const { return m_query; }

    void setColumns(const QStringList& fieldNames);
    void setColumns(const QList<Column>& columns);
    void appendColumns(const QList<Column>& columns);
    // The explicit column list (empty when the model shows every field).
    const QList<Column>& columns() const { return m_columns; }
    bool hasExplicitColumns() const { return !m_columns.isEmpty(); }

    // Field name of a column, in either mode.
    QString fieldNameAt(int column) const;
    // The query's field shown in a column; nullptr when the query lacks it.
    Field* fieldAt(int column) const;
    // Alignment of a column's cells and title.
    Qt::Alignment columnAlignment(int column) const;
    QString columnTitle(int column) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Display text of a field in a fetched row, as Field::displayText() gives it
    // for the current row.
    QString displayText(int row, Field& field) const;
    QString editText(int row, Field& field) const;

signals:
    // setData refused a value; the message has been shown.
    void editRefused(const QModelIndex& index);

private:
    void queryOpened();
    void queryClosed();
    void rowsFetched(int first, int last);
    void rowsPrepended(int count);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void queryDestroyed();

    // Brings the reported row and column counts to the query's.
    void syncRows();
    void syncColumns();
    int queryColumnCount() const;

    QPointer<Query> m_query;
    QList<Column> m_columns;
    QStringList m_keys; // upper-cased field names of m_columns
    mutable std::vector<int> m_fieldIndex; // cached field index per column, -1 unknown
    int m_rows = 0; // rows reported to views
    int m_cols = 0; // columns reported to views
    bool m_readOnly = false;
};
