#pragma once

#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <functional>

#include <utility>

class Field;
class Query;
class QueryTableModel;

// One column of a grid as windows describe it. The constructor lets column
// lists be written as brace lists that leave out the trailing members.
struct TGridColumn {
    TGridColumn() = default;
    TGridColumn(QString fieldName, Qt::Alignment alignment = Qt::AlignLeft, QString title = {}, int width = 0, QColor color = {})
        : fieldName(std::move(fieldName)), alignment(alignment), title(std::move(title)), width(width), color(color)
    {
    }

    QString fieldName;
    Qt::Alignment alignment = Qt::AlignLeft; // cells and title
    QString title; // empty: the field's label, or its name
    int width = 0; // 0 or less: the grid's default width
    QColor color; // background of the cells; invalid: none
};

// The data grid of every window: a table view over a Query.
//
// The grid and the query keep the same current row both ways: moving the
// query selects its row, and moving in the grid (mouse, keys, code) moves the
// query, which posts a pending edit first; when the post is refused the
// message is shown and the grid stays on the edited row.
//
// Columns are the grid's own list (field, title, alignment, colour, width) in
// logical order; the user may reorder them by dragging the titles, so a
// column's position is its visual index. Without a list the grid shows every
// field of the query.
//
// By default the grid selects whole rows and does not edit. Enter and a double
// click emit activated().
//
// Ctrl+End goes to the query's last row: a query with a reverse statement is
// opened at its end (only its last rows read), any other reads every row.
// Above the first row read of a query opened at its end, moving up or
// scrolling to the top reads the rows before; Ctrl+Home opens it from its
// start again.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // Stored in users' saved layouts: each grid class names itself.
    virtual QString gridClassName() const { return QStringLiteral("TDBGrid"); }
    // The grid's part of the names of its saved layout (see GridLayout.h):
    // its class name, unless a name of its own was given. A window with
    // several grids gives each further grid a name of its own, so that no
    // grid's layout overwrites another's.
    QString layoutName() const { return m_layoutName.isEmpty() ? gridClassName() : m_layoutName; }
    void setLayoutName(const QString& name) { m_layoutName = name; }

    void setQuery(Query* query);
    Query* query() const;
    QueryTableModel* queryModel() const { return m_model; }

    bool rowSelect() const { return m_rowSelect; }
    void setRowSelect(bool on);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    // A cell editor is open.
    bool isEditorOpen() const { return state() == EditingState; }
    // The open editor holds a text its field refused, kept for correction.
    bool isEditorKept() const { return !m_keptEditor.isNull(); }

    // Logical columns. A grid without a column list reports the query's fields.
    int gridColumnCount() const;
    QString columnFieldName(int logical) const;
    // The logical column of a field (its name in any letter case); -1 when the grid has none.
    int columnOf(const QString& fieldName) const;
    Field* columnField(int logical) const;
    // Column definitions in logical order, widths as currently shown.
    QList<TGridColumn> gridColumns() const;
    void clearColumns();
    void addColumns(const QList<TGridColumn>& columns);
    int visualColumn(int logical) const;
    int logicalColumn(int visual) const;

    // Colours of a row's cells (the titles and fixed cells are never painted):
    // its background and text, as it is selected or not; an invalid colour
    // keeps the grid's own.
    struct RowColors {
        QColor background;
        QColor text;
    };
    std::function<RowColors(int row, bool selected)> rowColors;

signals:
    // Enter or a double click on a row.
    void activated();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void doItemsLayout() override;
    void changeEvent(QEvent* event) override;

private:
    // Moves the query to a row; shows the error and returns false when it
    // cannot leave its row.
    bool moveQueryTo(int row);
    // Commits an open editor, then moves the query.
    bool leaveRowFor(int row);
    // Puts the view's current index on the query's row.
    void followQuery();
    void catchUpWithQuery();
    // Reads rows before the first one read (a query opened at its end),
    // keeping the rows on screen where they are.
    void readRowsAbove();

    QueryTableModel* m_model;
    QPointer<QWidget> m_editor; // the open cell editor
    QPointer<QWidget> m_keptEditor; // an editor whose text the field refused
    QPersistentModelIndex m_pressedIndex; // where the last press that the view handled was
    bool m_committing = false;
    bool m_refused = false; // set while committing, when the model refuses
    int m_following = 0; // the view is being moved to the query's row
    int m_userMove = 0; // the user's click or key moves the view itself
    int m_modelChanging = 0; // rows or columns are being inserted, removed or reset
    bool m_rowSelect = true;
    bool m_editable = false;
    QString m_layoutName;
    // Since the last layout of the rows: the first row added at the end (-1:
    // none), and whether anything else may have moved what is on screen.
    int m_appendedFrom = -1;
    bool m_wholeLayout = true;
};

// Appends one column per entry: field, alignment of cells and title, title,
// width when above 0, background colour when valid.
void AddGridColumns(TDBGrid* grid, const QList<TGridColumn>& columns);
// Removes every column of the grid, then adds the given ones.
void SetGridColumns(TDBGrid* grid, const QList<TGridColumn>& columns);
// Position (visual index) of the first column showing the field; throws
// UserError "Не могу найти колонку!" when no column shows it.
int GridColumnIndex(TDBGrid* grid, const QString& fieldName);
// Widens every column whose title does not fit in it (the titles' font and
// margins as the header draws them).
void FitColumnsToTitles(TDBGrid* grid);
// Spreads the free width of the grid evenly over the columns whose field has a
// positive minimum width; none of them gets narrower than that minimum.
void StretchGridColumns(TDBGrid* grid);
