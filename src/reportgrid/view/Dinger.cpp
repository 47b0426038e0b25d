/*
 * Draws a report grid's model as a scroll area and pairs it with the frame widget that owns the
 * model. The view shows only the fixed rows and columns plus those scrolled into view, and it
 * places them by adding each cell's extent and a one-pixel line gap. The scroll bars hold the
 * offset past the fixed rows and columns. Scroll ranges are rebuilt lazily whenever the model's
 * geometry revision differs from the last one seen, and again on every resize. Every key, mouse
 * and focus event is first handed to one of the frame's virtual operations, which may veto or
 * change it. Cells are edited in place through a QLineEdit that is created on first use.
 */
#include "reportgrid/view/Dinger.h"

#include "reportgrid/view/DingerDraw.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Light grey fills the area under the cells, so the one-pixel gaps that cells leave uncovered show
// as grid lines.
const QColor LineColor(0xC0, 0xC0, 0xC0);

// The columns (rows) in view: the fixed ones, then from the first scrolled
// one while there is space; each with its position. Gives the end position.
template <typename Extent>
int InView(int fixed, int first, int count, int space, Extent extent, std::vector<std::pair<int, int>>& out)
{
    // Fixed entries always start at position 0, and scrolled ones start at max(first, fixed) so a
    // fixed index is never listed twice. The last entry may be cut off. Example: fixed 1, first 3,
    // every extent 10, space 25 gives (0,0), (3,10), (4,20) and returns 30.
    int pos = 0;
    for (int i = 0; i < std::min(fixed, count) && pos < space; ++i) {
        out.emplace_back(i, pos);
        pos += extent(i);
    }
    for (int i = std::max(first, fixed); i < count && pos < space; ++i) {
        out.emplace_back(i, pos);
        pos += extent(i);
    }
    return pos;
}

// How many scrolled columns (rows) from first fit entirely in space.
template <typename Extent>
int FitCount(int fixed, int first, int count, int space, Extent extent)
{
    // The fixed extents are counted against space but not into n. Example: a fixed extent of 10,
    // scrolled extents of 20 and space 55 give running totals 30, 50 and 70, so n is 2.
    int pos = 0;
    for (int i = 0; i < std::min(fixed, count); ++i)
        pos += extent(i);
    int n = 0;
    for (int i = std::max(first, fixed); i < count; ++i) {
        pos += extent(i);
        if (pos > space)
            break;
        ++n;
    }
    // The result is never below 1, so paging and scrolling always move, even when a single row is
    // taller than the view.
    return std::max(1, n);
}

// The first scrolled column (row) that shows the last ones entirely.
template <typename Extent>
int LastStart(int fixed, int count, int space, Extent extent)
{
    int used = 0;
    for (int i = 0; i < std::min(fixed, count); ++i)
        used += extent(i);
    // Walks back from the end while one more extent still fits. Example: a fixed extent of 10,
    // count 5, extents of 20 and space 55 give start values 4, then 3, then stop at a total of 70,
    // so the result is 3.
    int start = count;
    while (start > fixed && used + extent(start - 1) <= space) {
        used += extent(start - 1);
        --start;
    }
    // The result stays within [fixed, count - 1], so a last column wider than the view still
    // starts at itself. With count at or below fixed, the result is fixed.
    return std::max(fixed, std::min(start, count - 1));
}

} // namespace

// --- The drawn grid ------------------------------------------------------

TDingerGridView::TDingerGridView(TfrmDinger& frame) : QAbstractScrollArea(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("drgrdDinger"));
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking lets MouseMove reach the frame even when no button is held.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

int TDingerGridView::visibleRowCount() const
{
    const TDingerData& d = m_frame.data();
    // The same extent-plus-line lambda is used in every computation, so scroll ranges, hit tests
    // and painting agree on positions.
    const int hl = d.HorzLines() ? 1 : 0;
    return FitCount(d.FixedRows(), m_topRow, d.GridRowCount(), viewport()->height(), [&](int r) { return d.RowHeight(r) + hl; });
}

int TDingerGridView::visibleColCount() const
{
    const TDingerData& d = m_frame.data();
    const int vl = d.VertLines() ? 1 : 0;
    return FitCount(d.FixedCols(), m_leftCol, d.GridColCount(), viewport()->width(), [&](int c) { return d.ColWidth(c) + vl; });
}

void TDingerGridView::syncGeometry()
{
    const TDingerData& d = m_frame.data();
    // The revision is stored first, so the lazy checks skip re-syncing until the model changes
    // again.
    m_geometryRevision = d.GeometryRevision();
    const int hl = d.HorzLines() ? 1 : 0, vl = d.VertLines() ? 1 : 0;
    const int lastRow
        = LastStart(d.FixedRows(), d.GridRowCount(), viewport()->height(), [&](int r) { return d.RowHeight(r) + hl; });
    const int lastCol
        = LastStart(d.FixedCols(), d.GridColCount(), viewport()->width(), [&](int c) { return d.ColWidth(c) + vl; });
    // The std::max guards the case where lastRow is below the fixed count, which would otherwise
    // make std::clamp's range invalid.
    m_topRow = std::clamp(m_topRow, d.FixedRows(), std::max(d.FixedRows(), lastRow));
    m_leftCol = std::clamp(m_leftCol, d.FixedCols(), std::max(d.FixedCols(), lastCol));
    {
        // Blocking the signals keeps these value changes from reaching scrollContentsBy, which
        // would cancel an edit and call TopLeftChanged. m_topRow and m_leftCol are already set
        // above.
        QSignalBlocker bv(verticalScrollBar()), bh(horizontalScrollBar());
        // Scroll-bar values are offsets past the fixed rows and columns, so the range ends at
        // lastRow - FixedRows.
        verticalScrollBar()->setRange(0, std::max(0, lastRow - d.FixedRows()));
        verticalScrollBar()->setPageStep(visibleRowCount());
        horizontalScrollBar()->setRange(0, std::max(0, lastCol - d.FixedCols()));
        horizontalScrollBar()->setPageStep(visibleColCount());
        verticalScrollBar()->setValue(m_topRow - d.FixedRows());
        horizontalScrollBar()->setValue(m_leftCol - d.FixedCols());
    }
    // A current cell outside the scrollable range goes back to the first scrollable one. With
    // FixedCols 1 and GridColCount 1 the min picks 0, the only column.
    if (m_col < d.FixedCols() || m_col >= d.GridColCount())
        m_col = std::min(d.FixedCols(), std::max(0, d.GridColCount() - 1));
    if (m_row < d.FixedRows() || m_row >= d.GridRowCount())
        m_row = std::min(d.FixedRows(), std::max(0, d.GridRowCount() - 1));
}

void TDingerGridView::setTopLeft(int leftCol, int topRow)
{
    if (m_geometryRevision != m_frame.data().GeometryRevision())
        syncGeometry();
    const TDingerData& d = m_frame.data();
    // QScrollBar clamps the value to its range and reports the change to scrollContentsBy, so a
    // requested top beyond the last start ends at the last start.
    verticalScrollBar()->setValue(topRow - d.FixedRows());
    horizontalScrollBar()->setValue(leftCol - d.FixedCols());
}

// The scroll bars are the source of truth; the pixel deltas are unused because the view repaints
// whole cells.
void TDingerGridView::scrollContentsBy(int, int)
{
    const TDingerData& d = m_frame.data();
    const int top = d.FixedRows() + verticalScrollBar()->value();
    const int left = d.FixedCols() + horizontalScrollBar()->value();
    // Returns early when nothing changed, so an edit survives a no-op scroll and the frame is not
    // told.
    if (top == m_topRow && left == m_leftCol)
        return;
    // The editor sits over the cell's old position, so any real scroll cancels the edit without
    // saving it.
    cancelEdit();
    m_topRow = top;
    m_leftCol = left;
    viewport()->update();
    m_frame.TopLeftChanged();
}

QRect TDingerGridView::cellRect(int col, int row) const
{
    const TDingerData& d = m_frame.data();
    const int hl = d.HorzLines() ? 1 : 0, vl = d.VertLines() ? 1 : 0;
    std::vector<std::pair<int, int>> cols, rows;
    InView(
        d.FixedCols(), m_leftCol, d.GridColCount(), viewport()->width(), [&](int c) { return d.ColWidth(c) + vl; }, cols);
    InView(
        d.FixedRows(), m_topRow, d.GridRowCount(), viewport()->height(), [&](int r) { return d.RowHeight(r) + hl; }, rows);
    int x = -1, y = -1;
    for (const auto& [c, pos] : cols)
        if (c == col)
            x = pos;
    for (const auto& [r, pos] : rows)
        if (r == row)
            y = pos;
    if (x < 0 || y < 0)
        return {};
    // A cell cut off at the viewport's edge still gets its full size, and the line pixel is not
    // included.
    return QRect(x, y, std::max(0, d.ColWidth(col)), std::max(0, d.RowHeight(row)));
}

bool TDingerGridView::mouseToCell(QPoint pos, int& col, int& row) const
{
    const TDingerData& d = m_frame.data();
    const int hl = d.HorzLines() ? 1 : 0, vl = d.VertLines() ? 1 : 0;
    std::vector<std::pair<int, int>> cols, rows;
    InView(
        d.FixedCols(), m_leftCol, d.GridColCount(), viewport()->width(), [&](int c) { return d.ColWidth(c) + vl; }, cols);
    InView(
        d.FixedRows(), m_topRow, d.GridRowCount(), viewport()->height(), [&](int r) { return d.RowHeight(r) + hl; }, rows);
    col = row = -1;
    // The hit area takes in the line pixel to the right of each cell and below it, so a click on a
    // grid line picks the cell before the line.
    for (const auto& [c, x] : cols)
        if (pos.x() >= x && pos.x() < x + d.ColWidth(c) + vl)
            col = c;
    for (const auto& [r, y] : rows)
        if (pos.y() >= y && pos.y() < y + d.RowHeight(r) + hl)
            row = r;
    return col >= 0 && row >= 0;
}

void TDingerGridView::drawCell(QPainter& p, int col, int row, const QRect& rect)
{
    const TDingerData& d = m_frame.data();
    // A cell with no record is drawn in the window colour, with no text and no borders.
    const TDingerCellDataRecord* c = d.cell(col, row);
    p.fillRect(rect, DingerQColor(c ? c->color : clWindow));
    if (c && c->hasValue()) {
        TDingerColor color = c->textColor;
        // A non-empty cell whose H parameter is "1" shows in LinkColor, but only while its text
        // colour is the default; an explicit colour wins.
        if (color == clWindowText && !c->data.isEmpty() && d.GetCellParam(col, row, QStringLiteral("H")) == u"1")
            color = d.LinkColor;
        p.setPen(DingerQColor(color));
        DingerDrawText(p, rect, TDingerData::DisplayText(*c), c->alignment, c->wordWrap);
    } else {
        // A left-aligned text of a cell to the left runs on over empty cells:
        // drawn where it starts in its own cell, clipped to this one.
        const int vl = d.VertLines() ? 1 : 0;
        // width sums the columns between the start of cell s and this cell's left edge, line
        // pixels included.
        int width = 0;
        for (int s = col - 1; s >= 0; --s) {
            width += d.ColWidth(s) + vl;
            const TDingerCellDataRecord* sc = d.cell(s, row);
            if (!sc)
                continue;
            // A wrapped text never spills, and finding one also ends the search.
            if (sc->wordWrap)
                break;
            if (!sc->hasValue())
                continue;
            // Only the nearest non-empty cell to the left can spill. A right-aligned or centred
            // text there stops the search without drawing.
            if (sc->alignment == 0) {
                const QString text = TDingerData::DisplayText(*sc);
                // Example: one column of width 60 to the left gives width 61, and a 70-pixel text
                // is more than 57, so it runs into this cell.
                if (width - 4 < p.fontMetrics().horizontalAdvance(text)) {
                    p.setPen(DingerQColor(sc->textColor));
                    p.save();
                    p.setClipRect(rect);
                    // The rectangle is stretched left by width so the text starts where it would
                    // in its own cell; the clip keeps only the part inside this cell.
                    DingerDrawText(p, QRect(rect.x() - width, rect.y(), rect.width() + width, rect.height()), text, 0, false);
                    p.restore();
                }
            }
            break;
        }
    }
    if (c)
        DingerDrawBorders(p, rect, *c);
}

void TDingerGridView::paintEvent(QPaintEvent*)
{
    if (m_geometryRevision != m_frame.data().GeometryRevision())
        syncGeometry();
    const TDingerData& d = m_frame.data();
    QPainter p(viewport());
    p.setFont(font());
    const QRect area = viewport()->rect();
    p.fillRect(area, palette().color(QPalette::Window));
    const int hl = d.HorzLines() ? 1 : 0, vl = d.VertLines() ? 1 : 0;
    std::vector<std::pair<int, int>> cols, rows; // index and position
    const int x = InView(
        d.FixedCols(), m_leftCol, d.GridColCount(), area.width(), [&](int c) { return d.ColWidth(c) + vl; }, cols);
    const int y = InView(
        d.FixedRows(), m_topRow, d.GridRowCount(), area.height(), [&](int r) { return d.RowHeight(r) + hl; }, rows);
    // The grid lines are what the cells leave uncovered.
    p.fillRect(QRect(0, 0, std::min(x, area.width()), std::min(y, area.height())), LineColor);
    for (const auto& [r, ry] : rows)
        for (const auto& [c, cx] : cols) {
            const QRect rect(cx, ry, std::max(0, d.ColWidth(c)), std::max(0, d.RowHeight(r)));
            if (rect.isEmpty())
                continue;
            drawCell(p, c, r, rect);
            // The current cell is inverted by XOR with white. Fixed cells are never marked, and
            // during an edit the mark is skipped because the editor covers the cell.
            if (c == m_col && r == m_row && c >= d.FixedCols() && r >= d.FixedRows() && !editing()) {
                p.save();
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.fillRect(rect, Qt::white);
                p.restore();
            }
        }
}

void TDingerGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes how many rows and columns fit, so the scroll ranges are rebuilt at once
    // rather than lazily.
    syncGeometry();
}

void TDingerGridView::setCurrentCell(int col, int row)
{
    if (m_geometryRevision != m_frame.data().GeometryRevision())
        syncGeometry();
    const TDingerData& d = m_frame.data();
    // Fixed cells and positions off the grid are ignored silently; after that, SelectCell may
    // still veto the move.
    if (col < d.FixedCols() || row < d.FixedRows() || col >= d.GridColCount() || row >= d.GridRowCount())
        return;
    bool can = true;
    m_frame.SelectCell(col, row, can);
    if (!can)
        return;
    // A running edit is saved into its own cell before the current cell moves.
    if (editing())
        commitEdit();
    m_col = col;
    m_row = row;
    int top = m_topRow, left = m_leftCol;
    // Scrolls only as far as needed, using the count that fits from the current top. Example: top
    // 1, 10 rows fitting and row 15 give a top of 6.
    if (row < top)
        top = row;
    else if (row >= top + visibleRowCount())
        top = row - visibleRowCount() + 1;
    if (col < left)
        left = col;
    else if (col >= left + visibleColCount())
        left = col - visibleColCount() + 1;
    setTopLeft(left, top);
    viewport()->update();
}

void TDingerGridView::moveBy(int dCol, int dRow)
{
    const TDingerData& d = m_frame.data();
    // Clamping keeps arrow keys at the grid's edges; std::max keeps the range valid when no
    // scrollable row or column exists.
    setCurrentCell(std::clamp(m_col + dCol, d.FixedCols(), std::max(d.FixedCols(), d.GridColCount() - 1)),
                   std::clamp(m_row + dRow, d.FixedRows(), std::max(d.FixedRows(), d.GridRowCount() - 1)));
}

bool TDingerGridView::editing() const
{
    return m_editor && m_editor->isVisible();
}

void TDingerGridView::startEdit(const QString& initial, bool replace)
{
    // Editing needs both the view's switch and the frame's CanEditCell, which answers false in the
    // base frame.
    if (!m_editingAllowed || !m_frame.CanEditCell(m_col, m_row))
        return;
    const QRect rect = cellRect(m_col, m_row);
    if (rect.isEmpty())
        return;
    // The editor is created once, as a child of the viewport, with this view filtering its events
    // so keys reach eventFilter.
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setObjectName(QStringLiteral("InplaceEdit"));
        m_editor->setFrame(false);
        m_editor->installEventFilter(this);
    }
    QString text;
    m_frame.GetEditText(m_col, m_row, text);
    QString mask;
    m_frame.GetEditMask(m_col, m_row, mask);
    m_editor->setInputMask(mask);
    // With replace, the typed character becomes the whole text; otherwise the frame's text is
    // shown fully selected.
    m_editor->setText(replace ? initial : text);
    // Saving writes to the cell where the edit began, which these fields keep.
    m_editCol = m_col;
    m_editRow = m_row;
    m_editor->setGeometry(rect);
    m_editor->show();
    m_editor->setFocus();
    if (!replace)
        m_editor->selectAll();
}

void TDingerGridView::commitEdit()
{
    if (!editing())
        return;
    const QString text = m_editor->text();
    // The editor is hidden before SetEditText, so editing() is already false if hiding fires a
    // focus-out; eventFilter then does not commit a second time.
    m_editor->hide();
    m_frame.SetEditText(m_editCol, m_editRow, text);
    // Focus goes back to the grid so that the next keys reach keyPressEvent.
    setFocus();
    viewport()->update();
}

void TDingerGridView::cancelEdit()
{
    if (!editing())
        return;
    m_editor->hide();
    setFocus();
    viewport()->update();
}

bool TDingerGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                commitEdit();
                return true;
            case Qt::Key_Escape:
                cancelEdit();
                return true;
            // Up and Down save the edit and move; Left and Right stay with the line edit for
            // moving its cursor.
            case Qt::Key_Up:
                commitEdit();
                moveBy(0, -1);
                return true;
            case Qt::Key_Down:
                commitEdit();
                moveBy(0, 1);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && editing() && !m_detached) {
            commitEdit();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TDingerGridView::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // The key is passed by reference; the frame may set it to 0 to swallow it.
    m_frame.KeyDown(key, event->modifiers());
    if (key == 0)
        return;
    const TDingerData& d = m_frame.data();
    switch (key) {
    case Qt::Key_Left:
        moveBy(-1, 0);
        return;
    case Qt::Key_Right:
        moveBy(1, 0);
        return;
    case Qt::Key_Up:
        moveBy(0, -1);
        return;
    case Qt::Key_Down:
        moveBy(0, 1);
        return;
    // The page is counted from the current top before scrolling; the view moves first, then the
    // current cell moves by the same count, clamped at the last row.
    case Qt::Key_PageDown: {
        const int page = visibleRowCount();
        setTopLeft(m_leftCol, m_topRow + page);
        moveBy(0, page);
        return;
    }
    case Qt::Key_PageUp: {
        const int page = visibleRowCount();
        setTopLeft(m_leftCol, m_topRow - page);
        moveBy(0, -page);
        return;
    }
    case Qt::Key_Home:
        // Ctrl+Home first moves to the first scrollable row, then both forms move to the first
        // scrollable column of the now current row; End works the same way.
        if (event->modifiers() & Qt::ControlModifier)
            setCurrentCell(m_col, d.FixedRows());
        setCurrentCell(d.FixedCols(), m_row);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            setCurrentCell(m_col, d.GridRowCount() - 1);
        setCurrentCell(d.GridColCount() - 1, m_row);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        startEdit();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // The frame may change the character or set it to null to drop it; otherwise it starts an edit
    // that replaces the cell's text.
    if (!text.isEmpty() && text[0].isPrint()) {
        QChar ch = text[0];
        m_frame.KeyPress(ch);
        if (!ch.isNull())
            startEdit(QString(ch), true);
        return;
    }
    // Keys not handled above go to the base class.
    QAbstractScrollArea::keyPressEvent(event);
}

void TDingerGridView::keyReleaseEvent(QKeyEvent* event)
{
    int key = event->key();
    m_frame.KeyUp(key, event->modifiers());
}

void TDingerGridView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const QPoint pos = event->position().toPoint();
    int col, row;
    // Only the left button moves the current cell, and it does so before MouseDown, so the frame
    // sees the clicked cell as current.
    if (event->button() == Qt::LeftButton && mouseToCell(pos, col, row))
        setCurrentCell(col, row);
    m_frame.MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TDingerGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_frame.MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
    // Click follows MouseUp, for the left button only.
    if (event->button() == Qt::LeftButton)
        m_frame.Click();
}

void TDingerGridView::mouseDoubleClickEvent(QMouseEvent*)
{
    m_frame.DblClick();
}

void TDingerGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_frame.MouseMove(event->modifiers(), pos.x(), pos.y());
}

void TDingerGridView::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    const QPoint pos = event->position().toPoint();
    // A negative vertical delta counts as wheel down; anything else, including 0, as wheel up.
    // Unhandled wheel events scroll the bars, which reach scrollContentsBy.
    if (event->angleDelta().y() < 0)
        m_frame.MouseWheelDown(event->modifiers(), pos, handled);
    else
        m_frame.MouseWheelUp(event->modifiers(), pos, handled);
    if (!handled)
        QAbstractScrollArea::wheelEvent(event);
}

void TDingerGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // After detach the frame is being destroyed, so its virtual operations are not called.
    if (!m_detached)
        m_frame.Enter();
}

void TDingerGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Focus moving into the in-place editor does not count as leaving the grid.
    if (!editing() && !m_detached)
        m_frame.Exit();
}

void TDingerGridView::contextMenuEvent(QContextMenuEvent* event)
{
    bool handled = false;
    m_frame.ContextPopup(event->pos(), handled);
    if (!handled)
        QAbstractScrollArea::contextMenuEvent(event);
}

// --- The frame -----------------------------------------------------------

TfrmDinger::TfrmDinger(QWidget* parent) : TfrmDinger(parent, std::make_unique<TDingerData>()) { }

// The frame owns the model; a derived layer may pass its own through the protected constructor.
TfrmDinger::TfrmDinger(QWidget* parent, std::unique_ptr<TDingerData> data) : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("frmDinger"));
    m_grid = new TDingerGridView(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // Any model change that asks for a repaint redraws the viewport; the hook is cleared in the
    // destructor.
    m_data->onRepaint = [this] { m_grid->viewport()->update(); };
}

TfrmDinger::~TfrmDinger()
{
    // Clearing the hook and detaching stop model repaints and focus events from reaching this
    // frame while it is torn down.
    m_data->onRepaint = nullptr;
    m_grid->detach();
    // Deleted here because m_data is destroyed before QWidget deletes its children, and the view
    // must not outlive the model it reads.
    delete m_grid;
}
