/*
 * A picking list made of a Qt model and a view. TKibitzRowsModel exposes a chosen subset of a
 * Query's fetched rows by query row number, and its columns by field name, looking up field
 * indexes lazily and caching them. TKibitzGrid shows this model with single, whole-row selection,
 * drawing the selection only while m_shown is set. It turns double clicks and focus into its own
 * signals and offers key-driven moves for the panel. Replacing the rows or the query resets the
 * model, which clears the selection through the modelReset connection, while appending rows keeps
 * it. An empty list paints the empty-text message instead of the table.
 */
#include "Pick/KibitzGrid.h"

#include "db/Field.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Draws cells without the focus frame; the row highlight comes from the
// selection, which the grid keeps only while the panel's selection is active.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Removing HasFocus drops the focus frame around the current cell.
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

TKibitzRowsModel::TKibitzRowsModel(QObject* parent) : QAbstractTableModel(parent) { }

void TKibitzRowsModel::setQuery(Query* query)
{
    beginResetModel();
    m_query = query;
    m_rows.clear();
    // Cached field indexes are reset to -2, so the next read looks fields up again in the new
    // query.
    for (Column& c : m_columns)
        c.fieldIndex = -2;
    endResetModel();
}

void TKibitzRowsModel::setColumns(const QList<TGridColumn>& columns)
{
    beginResetModel();
    m_columns.clear();
    // An empty title makes headerData fall back to the field's label or name.
    for (const TGridColumn& c : columns)
        m_columns.append(Column{c.fieldName, c.alignment, c.title});
    endResetModel();
}

void TKibitzRowsModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // A new row set may come from a reopened query whose fields differ, so the cached indexes are
    // dropped here too.
    for (Column& c : m_columns)
        c.fieldIndex = -2;
    endResetModel();
}

void TKibitzRowsModel::appendRows(const std::vector<int>& rows)
{
    // An empty insert would give a range whose last row comes before its first, so it is skipped.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    // For example, 10 listed rows and 3 new ones insert list rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    endInsertRows();
}

int TKibitzRowsModel::sourceRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

int TKibitzRowsModel::fieldIndex(int column) const
{
    // The column must be in range; columnField checks this, and data receives valid indexes from
    // the view.
    const Column& c = m_columns[column];
    // The lookup is done once and stored in the mutable member. A result of -1 (no query or no
    // field) stays until the next reset.
    if (c.fieldIndex == -2) {
        const Field* f = m_query ? m_query->findField(c.fieldName) : nullptr;
        c.fieldIndex = f ? f->index() : -1;
    }
    return c.fieldIndex;
}

Field* TKibitzRowsModel::columnField(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return nullptr;
    const int index = fieldIndex(column);
    return index >= 0 ? &m_query->field(index) : nullptr;
}

int TKibitzRowsModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TKibitzRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TKibitzRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query || index.row() >= int(m_rows.size()))
        return QVariant();
    const int field = fieldIndex(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A column whose field is missing shows an empty cell; other cells show the field's
        // display text for the mapped query row.
        return field >= 0 ? m_query->displayTextAt(m_rows[size_t(index.row())], field) : QString();
    case Qt::TextAlignmentRole:
        // Vertical centring is added to the column's own horizontal alignment.
        return int(m_columns[index.column()].alignment | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TKibitzRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QVariant();
    // Header text comes from the explicit title first, then the field's display label, then the
    // field name.
    if (!m_columns[section].title.isEmpty())
        return m_columns[section].title;
    const Field* f = columnField(section);
    return f && !f->displayLabel.isEmpty() ? f->displayLabel : m_columns[section].fieldName;
}

TKibitzGrid::TKibitzGrid(QWidget* parent) : QTableView(parent), m_model(new TKibitzRowsModel(this))
{
    setModel(m_model);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(SingleSelection);
    // One whole row at a time, read-only, with no cell grid lines.
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    // Tab leaves the grid instead of moving between its cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows of one height: the view never measures rows, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The model is replaced as the user types: whatever was selected goes too.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showCurrentSelection(); });
}

void TKibitzGrid::setSelectionShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    showCurrentSelection();
    // The highlight is drawn from the selection, so the viewport is repainted.
    viewport()->update();
}

int TKibitzGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TKibitzGrid::setCurrentRow(int row)
{
    // An out-of-range row, or a model without columns, clears everything and emits -1 even when
    // nothing was current before.
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clear();
        emit currentRowChanged(-1);
        return;
    }
    // The current column is kept; when there is none (-1), column 0 is used.
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    // NoUpdate leaves the selection to showCurrentSelection, which honours m_shown.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    showCurrentSelection();
    scrollTo(index);
}

void TKibitzGrid::moveByKey(int key)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    int row = currentRow();
    // A page is the number of visible rows minus one, and at least 1. For example, a 200-pixel
    // viewport with 20-pixel rows gives 10 - 1 = 9.
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    switch (key) {
    case Qt::Key_Up:
        // Without a current row, each of the four keys goes to row 0.
        row = row < 0 ? 0 : row - 1;
        break;
    case Qt::Key_Down:
        row = row < 0 ? 0 : row + 1;
        break;
    case Qt::Key_PageUp:
        row = row < 0 ? 0 : row - page;
        break;
    case Qt::Key_PageDown:
        row = row < 0 ? 0 : row + page;
        break;
    default:
        return;
    }
    // For example, row 3 with Page Up of 9 gives -6, which is clamped to 0.
    setCurrentRow(std::clamp(row, 0, count - 1));
}

void TKibitzGrid::stretchColumns()
{
    const int count = m_model->columnCount();
    int used = 0;
    QList<int> stretched;
    // Every column's width counts as used, but only columns whose field has a minimum width grow.
    for (int c = 0; c < count; ++c) {
        used += columnWidth(c);
        if (const Field* f = m_model->columnField(c); f && f->minWidth > 0)
            stretched.append(c);
    }
    if (stretched.isEmpty())
        return;
    int free = viewport()->width() - used;
    if (verticalScrollBar() && !verticalScrollBar()->isVisible())
        free -= style()->pixelMetric(QStyle::PM_ScrollBarExtent); // room for the scroll bar that may come
    // The free width is shared evenly, and integer division drops the remainder. For example, 91
    // pixels over 2 columns gives 45 each. A negative share shrinks those columns, but never below
    // their minimum.
    const int share = free / int(stretched.size());
    for (int c : stretched)
        setColumnWidth(c, std::max(columnWidth(c) + share, m_model->columnField(c)->minWidth));
}

void TKibitzGrid::showCurrentSelection()
{
    const QModelIndex current = currentIndex();
    // While hidden, the current index stays and only the highlight goes, so keyboard moves still
    // track a row.
    if (m_shown && current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
}

void TKibitzGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    showCurrentSelection();
    // Column-only moves emit nothing.
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        emit currentRowChanged(current.isValid() ? current.row() : -1);
}

void TKibitzGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit entered();
}

void TKibitzGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Only left double clicks on a row count; a click on empty space below the rows does not.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowActivated();
}

void TKibitzGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    stretchColumns();
}

void TKibitzGrid::paintEvent(QPaintEvent* event)
{
    // With no rows, the table is not painted; the message is drawn centred in a fixed italic
    // Verdana 8.
    if (m_model->rowCount() > 0) {
        QTableView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    QFont font(QStringLiteral("Verdana"), 8);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText());
}
