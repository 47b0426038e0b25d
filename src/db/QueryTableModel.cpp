/*
 * Adapts a Query to Qt's table model. m_rows and m_cols hold the counts that views have been told,
 * and each Query signal connected in setQuery becomes an insert, remove, reset or dataChanged
 * notification, chosen by comparing those counts with the query's. Columns come either from an
 * explicit list, matched to fields by upper-cased name through a per-column index cache, or, when
 * that list is empty, straight from the query's fields in order. Cells read display and edit text
 * by row from the query. setData moves the query to the row, enters edit state and sets the
 * field's text, and reports each failure through Messages and editRefused.
 */
#include "db/QueryTableModel.h"

#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/FbError.h"

#include <QBrush>

#include <utility>


QueryTableModel::QueryTableModel(QObject* parent) : QAbstractTableModel(parent) { }

void QueryTableModel::setQuery(Query* query)
{
    // Setting the same query again returns before any reset, so views are not reset and the
    // connections are not made twice.
    if (query == m_query)
        return;
    beginResetModel();
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    // Indexes cached against the old query's fields mean nothing for the new one, so every column
    // goes back to unknown.
    m_fieldIndex.assign(size_t(m_columns.size()), -1);
    if (m_query) {
        connect(m_query, &Query::opened, this, &QueryTableModel::queryOpened);
        connect(m_query, &Query::closed, this, &QueryTableModel::queryClosed);
        connect(m_query, &Query::rowsFetched, this, &QueryTableModel::rowsFetched);
        connect(m_query, &Query::rowsPrepended, this, &QueryTableModel::rowsPrepended);
        connect(m_query, &Query::rowInserted, this, &QueryTableModel::rowInserted);
        connect(m_query, &Query::rowRemoved, this, &QueryTableModel::rowRemoved);
        connect(m_query, &Query::rowChanged, this, &QueryTableModel::rowChanged);
        connect(m_query, &QObject::destroyed, this, &QueryTableModel::queryDestroyed);
    }
    // Both counts are taken inside the reset, so views read the new shape only after
    // endResetModel.
    m_rows = m_query ? m_query->rowCount() : 0;
    m_cols = queryColumnCount();
    endResetModel();
}

void QueryTableModel::setColumns(const QStringList& fieldNames)
{
    // Each name becomes a column with no title, alignment or background, so the title and
    // alignment fall back to the field's label and numeric type.
    QList<Column> columns;
    columns.reserve(fieldNames.size());
    for (const QString& name : fieldNames)
        columns.append(Column{name, {}, {}, {}});
    setColumns(columns);
}

void QueryTableModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_keys.clear();
    // fieldAt compares these upper-cased keys with the query field's name and passes them to
    // findField.
    for (const Column& c : m_columns)
        m_keys.append(c.fieldName.toUpper());
    // One cache slot per column, all unknown, kept parallel to m_columns and m_keys.
    m_fieldIndex.assign(size_t(m_columns.size()), -1);
    // With an empty list this falls back to the query's field count.
    m_cols = queryColumnCount();
    endResetModel();
}

void QueryTableModel::appendColumns(const QList<Column>& columns)
{
    if (columns.isEmpty())
        return;
    if (m_columns.isEmpty()) {
        // The columns shown for every field give way to the explicit list.
        setColumns(columns);
        return;
    }
    // With 3 columns and 2 appended, first is 3 and views are told of columns 3 to 4.
    const int first = int(m_columns.size());
    beginInsertColumns(QModelIndex(), first, first + int(columns.size()) - 1);
    for (const Column& c : columns) {
        m_columns.append(c);
        m_keys.append(c.fieldName.toUpper());
        m_fieldIndex.push_back(-1);
    }
    // The list is not empty here, so the reported count is just its size.
    m_cols = int(m_columns.size());
    endInsertColumns();
}

void QueryTableModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // Each cell's editable flag depends on m_readOnly, so the whole table is reported changed.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

int QueryTableModel::queryColumnCount() const
{
    // An explicit list sets the count even when the query lacks some of its fields; those columns
    // then have no Field.
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return m_query ? m_query->fieldCount() : 0;
}

QString QueryTableModel::fieldNameAt(int column) const
{
    if (column < 0)
        return QString();
    if (!m_columns.isEmpty())
        return column < m_columns.size() ? m_columns[column].fieldName : QString();
    if (m_query && column < m_query->fieldCount())
        return m_query->field(column).fieldName();
    return QString();
}

Field* QueryTableModel::fieldAt(int column) const
{
    if (!m_query || column < 0)
        return nullptr;
    // In field mode the column number is the field index itself.
    if (m_columns.isEmpty())
        return column < m_query->fieldCount() ? &m_query->field(column) : nullptr;
    if (column >= m_columns.size())
        return nullptr;
    // Fields are rebuilt whenever the query prepares a new text, so the cached
    // index is checked against the name before use.
    int& cached = m_fieldIndex[size_t(column)];
    const QString& key = m_keys[column];
    // A slot is used only while it is in range and still names the same field, so a rebuilt field
    // list falls through to a fresh lookup.
    if (cached >= 0 && cached < m_query->fieldCount() && m_query->field(cached).fieldName() == key)
        return &m_query->field(cached);
    Field* f = m_query->findField(key);
    // A missing field stores -1, so it is looked up again on the next call.
    cached = f ? f->index() : -1;
    return f;
}

Qt::Alignment QueryTableModel::columnAlignment(int column) const
{
    // An explicit alignment wins; otherwise numeric fields go right, and any other or missing
    // field goes left.
    if (column >= 0 && column < m_columns.size() && m_columns[column].alignment)
        return *m_columns[column].alignment;
    const Field* f = fieldAt(column);
    return f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

QString QueryTableModel::columnTitle(int column) const
{
    // Order of choice: the column's own title, then the field's display label, then the field
    // name.
    if (column >= 0 && column < m_columns.size() && !m_columns[column].title.isEmpty())
        return m_columns[column].title;
    if (const Field* f = fieldAt(column); f && !f->displayLabel.isEmpty())
        return f->displayLabel;
    return fieldNameAt(column);
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an item under a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QString QueryTableModel::displayText(int row, Field& field) const
{
    // Works by row and field index, so the field must belong to the current query.
    return m_query ? m_query->displayTextAt(row, field.index()) : QString();
}

QString QueryTableModel::editText(int row, Field& field) const
{
    return m_query ? m_query->editTextAt(row, field.index()) : QString();
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    // The bounds are the counts views were told, not the query's live counts.
    if (!index.isValid() || !m_query || index.row() >= m_rows || index.column() >= m_cols)
        return QVariant();
    Field* f = fieldAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (!f)
            return QString();
        try {
            return displayText(index.row(), *f);
        } catch (const std::exception&) {
            // A failing display hook must not break painting.
            return QString();
        }
    case Qt::EditRole:
        return f ? editText(index.row(), *f) : QString();
    case Qt::TextAlignmentRole:
        // Horizontal alignment is joined with vertical centring and passed as an int, the form
        // QVariant carries for this role.
        return int(columnAlignment(index.column()) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A background comes only from an explicit column with a valid colour; otherwise the
        // view's own is used.
        if (index.column() < m_columns.size() && m_columns[index.column()].background.isValid())
            return QBrush(m_columns[index.column()].background);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's default row numbering.
    if (orientation == Qt::Vertical || section < 0 || section >= m_cols)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::TextAlignmentRole: {
        const bool set = section < m_columns.size() && m_columns[section].alignment;
        // Unlike cells, a title follows only an explicit alignment and is left-aligned otherwise,
        // so the title of a numeric column stays left unless set.
        return int((set ? *m_columns[section].alignment : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Field* f = fieldAt(index.column());
    // Editable only when the model is not read-only and the column has a field that is neither
    // read-only nor calculated; a column whose field is missing is never editable.
    if (!m_readOnly && f && !f->readOnly && !f->isCalculated())
        result |= Qt::ItemIsEditable;
    return result;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags check guarantees that fieldAt returns a field below.
    if (role != Qt::EditRole || !index.isValid() || !m_query || !m_query->isOpen() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field* f = fieldAt(index.column());
    const int row = index.row();
    const QString text = value.toString();
    // An editor closed without a change leaves the row as it is.
    if (text == editText(row, *f))
        return true;
    try {
        // The query moves only when it sits on another row; a failed move returns false without a
        // message.
        if (m_query->recNo() != row && !m_query->moveTo(row))
            return false;
        // An edit already in progress keeps its buffer, so several cells of one row go into one
        // edit.
        if (!m_query->isEditing())
            m_query->edit();
        f->setText(text);
    } catch (const UserError& e) {
        Messages().error(nullptr, QString(), e.message());
        emit editRefused(index);
        return false;
    } catch (const fb::Error& e) {
        Messages().error(nullptr, QString(), e.userMessage());
        emit editRefused(index);
        return false;
    } catch (const std::exception& e) {
        // A field's hook that failed (a worked-out value out of range): the
        // text stays in its editor, as for a refusal.
        Messages().error(nullptr, QString(), ErrorText(e));
        emit editRefused(index);
        return false;
    }
    return true;
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level fetches, and only while the query is open and still has rows to read.
    return !parent.isValid() && m_query && m_query->isOpen() && !m_query->allFetched();
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_query->fetchMore(FetchBatch); // rowsFetched brings the rows in
    } catch (const fb::Error& e) {
        // Only database errors are shown here; any other exception propagates to the caller.
        Messages().error(nullptr, QString(), e.userMessage());
    }
}

void QueryTableModel::syncRows()
{
    const int target = m_query ? m_query->rowCount() : 0;
    if (target > m_rows) {
        // When the query holds 512 rows and 256 were reported, rows 256 to 511 are announced.
        beginInsertRows(QModelIndex(), m_rows, target - 1);
        m_rows = target;
        endInsertRows();
    } else if (target < m_rows) {
        // Rows are taken off the end; when the query closes, a target of 0 removes them all.
        beginRemoveRows(QModelIndex(), target, m_rows - 1);
        m_rows = target;
        endRemoveRows();
    }
}

void QueryTableModel::syncColumns()
{
    const int target = queryColumnCount();
    if (target > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, target - 1);
        m_cols = target;
        endInsertColumns();
    } else if (target < m_cols) {
        beginRemoveColumns(QModelIndex(), target, m_cols - 1);
        m_cols = target;
        endRemoveColumns();
    }
}

// Opening and closing change rows, not the model's shape: a view keeps its
// column widths and order across a refresh.
void QueryTableModel::queryOpened()
{
    // The query's fields may have been rebuilt, so cached indexes are cleared before columns are
    // counted.
    m_fieldIndex.assign(size_t(m_columns.size()), -1);
    syncColumns();
    syncRows();
    if (m_cols > 0) {
        // Kept rows now hold new data, so every cell and every header title is reported changed.
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }
}

void QueryTableModel::queryClosed()
{
    syncRows();
}

void QueryTableModel::rowsFetched(int, int)
{
    syncRows();
}

void QueryTableModel::rowsPrepended(int count)
{
    // Unless the query grew by exactly count rows, the count is brought in line through syncRows
    // instead.
    if (!m_query || count <= 0 || m_query->rowCount() != m_rows + count) {
        syncRows();
        return;
    }
    // With count 10, rows 0 to 9 are inserted and the earlier rows shift down.
    beginInsertRows(QModelIndex(), 0, count - 1);
    m_rows += count;
    endInsertRows();
}

void QueryTableModel::rowInserted(int row)
{
    // The row may equal m_rows, which appends; the query must have grown by exactly one.
    if (m_query && m_query->rowCount() == m_rows + 1 && row >= 0 && row <= m_rows) {
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
        return;
    }
    syncRows();
    // The position is unknown after the fallback, so every cell is reported changed.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void QueryTableModel::rowRemoved(int row)
{
    // The query must have shrunk by exactly one and the row must lie among the reported ones.
    if (m_query && m_query->rowCount() == m_rows - 1 && row >= 0 && row < m_rows) {
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
        return;
    }
    syncRows();
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
}

void QueryTableModel::rowChanged(int row)
{
    // Rows outside the reported range are ignored.
    if (row >= 0 && row < m_rows && m_cols > 0)
        emit dataChanged(index(row, 0), index(row, m_cols - 1));
}

void QueryTableModel::queryDestroyed()
{
    beginResetModel();
    m_rows = 0;
    // An explicit column list keeps its columns after the query is gone.
    m_cols = queryColumnCount();
    endResetModel();
}
