#pragma once

#include "db/Query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <vector>

struct TGridColumn;

// The rows a grid panel lists: a chosen subset of the fetched rows of its
// query, in the query's order, shown through the fields' display texts.
// Narrowing the list replaces the subset; the query itself is not touched, so
// typing never runs the statement again.
class TKibitzRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKibitzRowsModel(QObject* parent = nullptr);

    void setQuery(Query* query);
    Query* query() const { return m_query; }
    // Columns by field name (fields missing in the query show nothing).
    void setColumns(const QList<TGridColumn>& columns);
    // The listed rows: row numbers of the query.
    void setRows(std::vector<int> rows);
    // Adds rows at the end (rows read after the list was first shown).
    void appendRows(const std::vector<int>& rows);
    const std::vector<int>& rows() const { return m_rows; }
    // The query's row shown at a list row; -1 out of range.
    int sourceRow(int row) const;
    // Field of a column; nullptr when the query lacks it.
    class Field* columnField(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Column {
        QString fieldName;
        Qt::Alignment alignment;
        QString title;
        mutable int fieldIndex = -2; // -2 not looked up yet, -1 missing
    };
    int fieldIndex(int column) const;

    QPointer<Query> m_query;
    QList<Column> m_columns;
    std::vector<int> m_rows;
};

// The grid of a grid panel (dbgrdSelect): one row per listed row, whole rows
// selected. The current row is drawn highlighted only while the panel's
// selection is active; an empty list shows "Нет наименований, соответвующих
// фильтру" in its middle.
class TKibitzGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKibitzGrid(QWidget* parent = nullptr);

    TKibitzRowsModel* rowsModel() const { return m_model; }

    bool selectionShown() const { return m_shown; }
    // Shows or hides the highlight of the current row.
    void setSelectionShown(bool shown);
    // The current list row; -1 when none.
    int currentRow() const;
    // Makes a list row current (scrolling to it); -1 clears.
    void setCurrentRow(int row);
    // Moves the current row the way the key does (Up, Down, Page Up, Page Down).
    void moveByKey(int key);
    // Spreads the free width over the columns whose field has a minimum
    // width, none narrower than its minimum; again whenever the grid is resized.
    void stretchColumns();

    static QString emptyText() { return QStringLiteral("Нет наименований, соответвующих фильтру"); }

signals:
    // The current list row changed (the user's move or the program's).
    void currentRowChanged(int row);
    // Double click on a row.
    void rowActivated();
    // The grid got the focus.
    void entered();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCurrentSelection();

    TKibitzRowsModel* m_model;
    bool m_shown = false;
};
