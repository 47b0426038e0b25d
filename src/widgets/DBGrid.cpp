#include "widgets/DBGrid.h"

#include "core/MessageTexts.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/QueryTableModel.h"
#include "db/fb/FbError.h"
#include "widgets/ErrorMessage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

namespace {

// Cell editors: aligned like their cell, and reported to the grid, which needs
// the open editor to commit it before the query leaves the row.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(QObject* parent, std::function<void(QWidget*)> created)
        : QStyledItemDelegate(parent), m_created(std::move(created))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        m_created(editor);
        return editor;
    }

    // A row with colours of its own is painted in them, selected or not.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* grid = qobject_cast<const TDBGrid*>(parent());
        if (!grid || !grid->rowColors) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const TDBGrid::RowColors colors = grid->rowColors(index.row(), option.state & QStyle::State_Selected);
        QStyleOptionViewItem own(option);
        if (colors.background.isValid()) {
            painter->fillRect(option.rect, colors.background);
            own.state &= ~QStyle::State_Selected;
        }
        if (colors.text.isValid()) {
            own.palette.setColor(QPalette::Text, colors.text);
            own.palette.setColor(QPalette::HighlightedText, colors.text);
        }
        QStyledItemDelegate::paint(painter, own, index);
    }

private:
    std::function<void(QWidget*)> m_created;
};

// The column titles' header keeps its size hint until the titles, the columns
// or the font change. The view asks for it whenever it lays itself out, which
// it does for every row appended; measuring every title each time cost more
// than writing the row.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionCountChanged, this, &GridHeader::forgetSizeHint);
        // Hiding a column resizes its section to nothing.
        connect(this, &QHeaderView::sectionResized, this, &GridHeader::forgetSizeHint);
    }

    QSize sizeHint() const override
    {
        if (!m_sizeHint.isValid())
            m_sizeHint = QHeaderView::sizeHint();
        return m_sizeHint;
    }

    void setModel(QAbstractItemModel* model) override
    {
        if (QAbstractItemModel* old = this->model())
            disconnect(old, nullptr, this, nullptr);
        forgetSizeHint();
        QHeaderView::setModel(model);
        if (!model)
            return;
        connect(model, &QAbstractItemModel::headerDataChanged, this, &GridHeader::forgetSizeHint);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridHeader::forgetSizeHint);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &GridHeader::forgetSizeHint);
        connect(model, &QAbstractItemModel::columnsMoved, this, &GridHeader::forgetSizeHint);
        connect(model, &QAbstractItemModel::modelReset, this, &GridHeader::forgetSizeHint);
        connect(model, &QAbstractItemModel::layoutChanged, this, &GridHeader::forgetSizeHint);
    }

protected:
    bool event(QEvent* e) override
    {
        forgetSizeHintOn(e);
        return QHeaderView::event(e);
    }

    // The header measures itself anew when its viewport hears of a new font
    // or style, which comes after the header's own event.
    bool viewportEvent(QEvent* e) override
    {
        forgetSizeHintOn(e);
        return QHeaderView::viewportEvent(e);
    }

private:
    void forgetSizeHint() { m_sizeHint = QSize(); }

    void forgetSizeHintOn(const QEvent* e)
    {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LocaleChange:
        case QEvent::LanguageChange:
            forgetSizeHint();
            break;
        default:
            break;
        }
    }

    mutable QSize m_sizeHint;
};

// The view lays out its scroll bars after every change of its rows (a line
// entered, rows fetched), and each layout raises both of them, which has each
// drawn again although only the vertical one changed. A bar that looks as it
// did is drawn from the picture of its last drawing instead (the style takes
// several times longer). A bar under the mouse or held is drawn anew: its
// parts light up and sink; so is a bar that a style fades in and out.
class GridScrollBar : public QScrollBar {
public:
    explicit GridScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) { }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        if (underMouse() || isSliderDown() || style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this)) {
            m_picture = QPixmap();
            QScrollBar::paintEvent(event);
            return;
        }
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        const Look look{size(),          devicePixelRatio(), option.minimum,    option.maximum,        option.sliderPosition,
                        option.pageStep, option.upsideDown,  int(option.state), int(option.direction), palette().cacheKey(),
                        style()};
        if (m_picture.isNull() || !(look == m_look)) {
            m_picture = QPixmap(size() * look.pixelRatio);
            m_picture.setDevicePixelRatio(look.pixelRatio);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
            m_look = look;
        }
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    // What the style draws a bar from.
    struct Look {
        QSize size;
        qreal pixelRatio = 0;
        int minimum = 0;
        int maximum = 0;
        int position = 0;
        int pageStep = 0;
        bool upsideDown = false;
        int state = 0;
        int direction = 0;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };
    QPixmap m_picture;
    Look m_look;
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), m_model(new QueryTableModel(this))
{
    m_model->setReadOnly(true);
    setHorizontalHeader(new GridHeader(this));
    setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical));
    setItemDelegate(new GridDelegate(this, [this](QWidget* editor) { m_editor = editor; }));

    // Inserting, removing and resetting rows move the view's current index by
    // themselves; those moves are not the user's and the query must not follow
    // them. The guard opens before the view hears of a change (connected before
    // setModel) and closes after it has dealt with it (connected after).
    const auto opening = [this] { ++m_modelChanging; };
    const auto closing = [this] { --m_modelChanging; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, opening);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, opening);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeInserted, this, opening);
    connect(m_model, &QAbstractItemModel::columnsAboutToBeRemoved, this, opening);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, opening);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, closing);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, closing);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, closing);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, closing);
    connect(m_model, &QAbstractItemModel::modelReset, this, closing);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::followQuery);
    connect(m_model, &QueryTableModel::editRefused, this, [this] { m_refused = true; });
    // Rows added at the end (a line entered, rows fetched) leave every row
    // above where it was; any other change of rows or columns may move them.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (last != m_model->rowCount() - 1)
            m_wholeLayout = true;
        else if (m_appendedFrom < 0 || first < m_appendedFrom)
            m_appendedFrom = first;
    });
    const auto moved = [this] { m_wholeLayout = true; };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, moved);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, moved);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, moved);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, moved);
    connect(m_model, &QAbstractItemModel::columnsMoved, this, moved);
    connect(m_model, &QAbstractItemModel::modelReset, this, moved);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, moved);
    // Scrolled to the top of the rows read from the end: the rows before come
    // once the scroll is over.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        Query* q = query();
        if (value == verticalScrollBar()->minimum() && q && q->canFetchBefore())
            QMetaObject::invokeMethod(this, &TDBGrid::readRowsAbove, Qt::QueuedConnection);
    });

    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);

    verticalHeader()->hide();
    const int lineHeight = fontMetrics().height();
    verticalHeader()->setMinimumSectionSize(lineHeight + 2);
    verticalHeader()->setDefaultSectionSize(lineHeight + 6);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    QFont titleFont = titles->font();
    titleFont.setBold(true);
    titles->setFont(titleFont);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::setQuery(Query* query)
{
    if (Query* old = m_model->query())
        disconnect(old, nullptr, this, nullptr);
    // The model hears the query first, so its rows are in place when the grid follows.
    m_model->setQuery(query);
    if (query) {
        connect(query, &Query::currentChanged, this, &TDBGrid::followQuery);
        connect(query, &Query::opened, this, &TDBGrid::followQuery);
    }
    followQuery();
}

Query* TDBGrid::query() const
{
    return m_model->query();
}

void TDBGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? SelectRows : SelectItems);
    followQuery();
}

void TDBGrid::setEditable(bool on)
{
    m_editable = on;
    m_model->setReadOnly(!on);
    setEditTriggers(on ? EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed) : EditTriggers(NoEditTriggers));
}

int TDBGrid::gridColumnCount() const
{
    return m_model->columnCount();
}

QString TDBGrid::columnFieldName(int logical) const
{
    return m_model->fieldNameAt(logical);
}

int TDBGrid::columnOf(const QString& fieldName) const
{
    for (int c = 0; c < gridColumnCount(); ++c) {
        if (columnFieldName(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

Field* TDBGrid::columnField(int logical) const
{
    return m_model->fieldAt(logical);
}

QList<TGridColumn> TDBGrid::gridColumns() const
{
    QList<TGridColumn> result;
    const QList<QueryTableModel::Column>& defined = m_model->columns();
    for (int c = 0; c < gridColumnCount(); ++c) {
        TGridColumn column;
        column.fieldName = m_model->fieldNameAt(c);
        column.alignment = m_model->columnAlignment(c);
        column.title = c < defined.size() ? defined[c].title : QString();
        if (column.title.isEmpty())
            column.title = m_model->columnTitle(c);
        column.width = columnWidth(c);
        if (c < defined.size())
            column.color = defined[c].background;
        result.append(column);
    }
    return result;
}

void TDBGrid::clearColumns()
{
    m_model->setColumns(QList<QueryTableModel::Column>());
}

void TDBGrid::addColumns(const QList<TGridColumn>& columns)
{
    QList<QueryTableModel::Column> added;
    added.reserve(columns.size());
    for (const TGridColumn& c : columns)
        added.append({c.fieldName, c.title, c.alignment, c.color});
    const int first = int(m_model->columns().size());
    m_model->appendColumns(added);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            setColumnWidth(first + i, columns[i].width);
    }
}

int TDBGrid::visualColumn(int logical) const
{
    return horizontalHeader()->visualIndex(logical);
}

int TDBGrid::logicalColumn(int visual) const
{
    return horizontalHeader()->logicalIndex(visual);
}

bool TDBGrid::moveQueryTo(int row)
{
    Query* q = query();
    if (!q || !q->isOpen() || row == q->recNo())
        return true;
    try {
        return q->moveTo(row);
    } catch (const std::exception& e) {
        // Exceptions must not cross the event loop.
        ShowErrorMessage(this, e);
    }
    return false;
}

bool TDBGrid::leaveRowFor(int row)
{
    if (m_keptEditor)
        return false;
    if (m_editor && state() == EditingState) {
        QWidget* editor = m_editor;
        commitData(editor);
        if (m_keptEditor)
            return false;
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return moveQueryTo(row);
}

// After rows are added or removed the view lays out its scroll bars and
// headers and repaints every row it shows: drawing some thirty rows of text
// costs several times what writing a line to the store does, and a clerk
// waits for it after every line. Rows added at the end move nothing above
// them, so then only they are drawn.
void TDBGrid::doItemsLayout()
{
    const int appendedFrom = std::exchange(m_appendedFrom, -1);
    const bool whole = std::exchange(m_wholeLayout, false);
    QWidget* port = viewport();
    if (whole || appendedFrom < 0 || port->testAttribute(Qt::WA_UpdatesDisabled)) {
        QTableView::doItemsLayout();
        return;
    }
    // The view's own update of the whole viewport is held back while it lays
    // out (the attribute alone, without the repaint of everything that
    // enabling updates again through setUpdatesEnabled would ask for).
    //
    // As it lays out, the view may set the offset of the rows anew (to keep
    // the last row at the bottom when the rows do not fill the viewport
    // evenly), and with updates held back what is on screen stays where it
    // was: it is moved here by as much, which draws the strip it uncovers.
    // A viewport of a new size is drawn whole.
    const QPoint offset(horizontalHeader()->offset(), verticalHeader()->offset());
    const QSize size = port->size();
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (size != port->size()) {
        port->update();
        return;
    }
    const QPoint moved = offset - QPoint(horizontalHeader()->offset(), verticalHeader()->offset());
    if (!moved.isNull())
        port->scroll(moved.x(), moved.y());
    const int top = std::max(0, rowViewportPosition(appendedFrom));
    if (top < port->height())
        port->update(QRect(0, top, port->width(), port->height() - top));
}

void TDBGrid::changeEvent(QEvent* event)
{
    // A new font or style changes the height of every row.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_wholeLayout = true;
    QTableView::changeEvent(event);
}

void TDBGrid::followQuery()
{
    QItemSelectionModel* selection = selectionModel();
    Query* q = query();
    if (!selection || m_userMove)
        return;
    ++m_following;
    const int row = q && q->isOpen() ? q->recNo() : -1;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selection->clear();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : logicalColumn(0);
        if (column < 0)
            column = 0;
        const QModelIndex index = m_model->index(row, column);
        const auto rows = m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | rows);
        scrollTo(index);
    }
    --m_following;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || m_modelChanging || !current.isValid())
        return;
    Query* q = query();
    if (!q || !q->isOpen() || current.row() == q->recNo())
        return;
    if (!moveQueryTo(current.row()))
        followQuery();
}

QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (m_keptEditor)
        return currentIndex();
    Query* q = query();
    const bool control = modifiers & Qt::ControlModifier;
    if (q && cursorAction == MoveEnd && control && m_model->canFetchMore(QModelIndex())) {
        // The last row of the query, not of the rows fetched so far: read
        // from the end when the query can, else every row.
        try {
            if (q->isEditing() || !q->openAtEnd(QueryTableModel::FetchBatch))
                q->fetchAll();
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
        if (q->openedAtEnd())
            return currentIndex(); // the grid follows the query to its last row
    } else if (q && cursorAction == MoveHome && control && q->canFetchBefore()) {
        try {
            q->first(); // from the start again
        } catch (const std::exception& e) {
            ShowErrorMessage(this, e);
        }
        return currentIndex();
    } else if (q && (cursorAction == MoveUp || cursorAction == MovePageUp) && q->canFetchBefore()) {
        const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
        if (currentIndex().row() <= page)
            readRowsAbove();
    }
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (next.isValid() && q && next.row() != q->recNo()) {
        // The view moves itself to the returned index; selecting the row
        // ahead of it would change what the key does.
        ++m_userMove;
        const bool left = leaveRowFor(next.row());
        --m_userMove;
        if (!left)
            return currentIndex();
    }
    return next;
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (state() != EditingState) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (currentIndex().isValid())
                emit activated();
            event->accept();
            return;
        case Qt::Key_Escape:
            if (Query* q = query(); q && q->isEditing()) {
                q->cancel();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
    catchUpWithQuery();
}

void TDBGrid::readRowsAbove()
{
    Query* q = query();
    if (!q || !q->canFetchBefore())
        return;
    const int top = rowAt(0);
    int got = 0;
    try {
        got = q->fetchBefore(QueryTableModel::FetchBatch);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
        return;
    }
    if (got > 0 && top >= 0)
        scrollTo(m_model->index(top + got, std::max(0, currentIndex().column())), PositionAtTop);
}

// After the view moved itself for the user, a scroll hook may have taken the
// query elsewhere.
void TDBGrid::catchUpWithQuery()
{
    Query* q = query();
    if (q && q->isOpen() && q->recNo() != currentIndex().row())
        followQuery();
}

void TDBGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressedIndex = QPersistentModelIndex();
    if (m_keptEditor) {
        // A refused value waits for correction in its editor.
        m_keptEditor->setFocus();
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // The view selects the clicked row as it always does; selecting it
        // ahead would make the press one on an already selected row.
        ++m_userMove;
        const bool left = leaveRowFor(index.row());
        --m_userMove;
        if (!left) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
    m_pressedIndex = index;
    catchUpWithQuery();
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_keptEditor) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click without its first press on the same cell counts as a press.
    const bool paired = index.isValid() && index == m_pressedIndex;
    QTableView::mouseDoubleClickEvent(event);
    if (!paired || event->button() != Qt::LeftButton || state() == EditingState)
        return;
    // A double click whose press could not move to the row opens nothing.
    if (Query* q = query(); q && q->isOpen() && q->recNo() != index.row())
        return;
    emit activated();
}

void TDBGrid::commitData(QWidget* editor)
{
    // A message box shown while the value is refused takes the focus from the
    // editor, whose delegate then commits again: the first commit answers.
    if (m_committing)
        return;
    m_committing = true;
    m_refused = false;
    QTableView::commitData(editor);
    m_committing = false;
    if (m_refused)
        m_keptEditor = editor;
    else if (m_keptEditor == editor)
        m_keptEditor = nullptr;
    m_refused = false;
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_committing)
        return; // the commit under way decides whether the editor closes
    if (editor && editor == m_keptEditor) {
        if (hint != QAbstractItemDelegate::RevertModelCache) {
            // The field refused the text: the editor stays open, with the text, for correction.
            QMetaObject::invokeMethod(
                editor, [editor] { editor->setFocus(); }, Qt::QueuedConnection);
            return;
        }
        m_keptEditor = nullptr;
    }
    // The view gives the focus back only in the active window; when the
    // window system lags behind, the window would be left without a focus.
    QWidget* focus = window()->focusWidget();
    const bool hadFocus = editor && focus && (focus == editor || editor->isAncestorOf(focus));
    QTableView::closeEditor(editor, hint);
    focus = window()->focusWidget();
    if (hadFocus && (!focus || focus == editor || editor->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

void AddGridColumns(TDBGrid* grid, const QList<TGridColumn>& columns)
{
    grid->addColumns(columns);
}

void SetGridColumns(TDBGrid* grid, const QList<TGridColumn>& columns)
{
    grid->clearColumns();
    AddGridColumns(grid, columns);
}

int GridColumnIndex(TDBGrid* grid, const QString& fieldName)
{
    const int count = grid->gridColumnCount();
    for (int visual = 0; visual < count; ++visual) {
        if (grid->columnFieldName(grid->logicalColumn(visual)).compare(fieldName, Qt::CaseInsensitive) == 0)
            return visual;
    }
    throw UserError(Msg::GridColumnMissing);
}

void StretchGridColumns(TDBGrid* grid)
{
    const int count = grid->gridColumnCount();
    int used = 0;
    QList<int> stretched;
    for (int c = 0; c < count; ++c) {
        used += grid->columnWidth(c);
        if (const Field* f = grid->columnField(c); f && f->minWidth > 0)
            stretched.append(c);
    }
    if (stretched.isEmpty())
        return;
    if (grid->showGrid())
        used += count; // a line between columns
    const int share = (grid->viewport()->width() - used) / int(stretched.size());
    for (int c : stretched)
        grid->setColumnWidth(c, std::max(grid->columnWidth(c) + share, grid->columnField(c)->minWidth));
}

void FitColumnsToTitles(TDBGrid* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics titles(header->font());
    const int margins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        const int title = titles.horizontalAdvance(grid->model()->headerData(c, Qt::Horizontal).toString()) + margins;
        if (grid->columnWidth(c) < title)
            grid->setColumnWidth(c, title);
    }
}
