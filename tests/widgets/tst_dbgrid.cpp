// The data grid over real queries: rows fetched as the view needs them, the
// grid and the query on the same row both ways, cell edits written through the
// query and refused ones kept for correction, and the column helpers.
#include "GridTestStore.h"

#include "core/MessageTexts.h"
#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "db/Dataset.h"
#include "db/Field.h"
#include "db/QueryTableModel.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// Fixture for the grid tests: opens a grid over the DETAIL query and drives it with real key and
// mouse events. Messages shown to the user go to a scripted service instead of dialogs, so a test
// can assert the text and kind of each message.
class DBGridTest : public GridTestStore {
public:
    // A shown grid over DETAIL with the columns PRKEY, KOL, PRICE.
    void openGrid(int rows, bool editable = false)
    {
        // The rows are committed before the query opens, so the query sees keys 1..rows with KOL =
        // key and PRICE = key / 2.
        fillDetail(rows);
        q = detailQuery();
        // The query is opened here, before the grid is given it, so the grid starts over an open
        // dataset.
        q->open();
        grid = std::make_unique<TDBGrid>();
        grid->setQuery(q.get());
        // These three columns fix the column numbers the tests use: 0 is PRKEY, 1 is KOL and 2 is
        // PRICE.
        SetGridColumns(grid.get(),
                       {{"PRKEY", Qt::AlignRight, "Код"}, {"KOL", Qt::AlignRight, "Кол-во"}, {"PRICE", Qt::AlignRight, "Цена"}});
        // Read-only by default; the tests of activation by Enter and double click depend on a grid
        // that does not edit.
        grid->setEditable(editable);
        grid->resize(400, 300);
        // Waits until the window is active, so the key clicks that follow reach the grid.
        ShowActive(*grid);
    }

    // Appends the row of the key through the query, as a line entered is
    // (KOL = key, PRICE = key / 2), and lets the grid show it.
    void addRow(int key)
    {
        // detailQuery gives no insert statement, so one is set here before the first append;
        // repeating it on later calls sets the same text.
        q->insertSql = {"INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE) VALUES (:PRKEY, 1, :PRKEY, :KOL, :PRICE)"};
        q->append();
        q->field("PRKEY").setValue(key);
        q->field("KOL").setValue(key);
        q->field("PRICE").setValue(key / 2.0);
        // Posting writes the row through insertSql. The single processEvents round lets the grid
        // take in the new row before the test checks paint or scroll state.
        q->post();
        QCoreApplication::processEvents();
    }

    // Indexes go through the grid's model, so a row number here is a view row. The tests compare
    // it with the query's recNo().
    QModelIndex at(int row, int column) const { return grid->model()->index(row, column); }
    // The display role gives the text as the model formats it: with the decimal comma, PRICE 0.5
    // shows as "0,5".
    QString shown(int row, int column) const { return at(row, column).data().toString(); }
    // The view's current row, kept apart from the query's recNo() so a test can check that both
    // agree.
    int gridRow() const { return grid->currentIndex().row(); }

    void key(QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The int key code is cast to Qt::Key, and events are processed once so the grid's
        // reaction to the key has run before the test checks it.
        QTest::keyClick(target, Qt::Key(k), modifiers);
        QCoreApplication::processEvents();
    }

    void click(int row, int column)
    {
        // Clicks the centre of the cell's visual rectangle, so the cell must be in view; an
        // off-screen row has no usable rectangle.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at(row, column)).center());
        QCoreApplication::processEvents();
    }

    // Press, release, double click, release: the events of a real double click.
    void doubleClick(int row, int column)
    {
        // One point for all three events, so Qt treats them as a double click on the same cell.
        const QPoint pos = grid->visualRect(at(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, pos);
        QCoreApplication::processEvents();
    }

    // Opens the editor of a cell, replaces its text and presses Enter.
    void typeIntoCell(int row, int column, const QString& text)
    {
        grid->setCurrentIndex(at(row, column));
        // The current index is set first, so the edit belongs to the same row as the query's
        // current record.
        grid->edit(at(row, column));
        QLineEdit* editor = OpenEditor(*grid);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Stops when the editor closes, meaning the text was accepted, or when a message appears,
        // meaning it was refused. Without such a condition it stops after 200 rounds.
        SpinUntil([&] { return !grid->isEditorOpen() || !messages.shown.isEmpty(); });
    }

    // Collects every message shown during a test, with its kind and text; tests clear it before
    // each attempt they count.
    ScriptedMessages messages;
    // Declared after messages, so it is built after it and destroyed before it, while messages
    // still exists.
    ScriptedMessages::Install installed{messages};
    std::unique_ptr<Query> q;
    // Declared after q, so the grid is destroyed first and never outlives the query it shows.
    std::unique_ptr<TDBGrid> grid;
};

TEST_F(DBGridTest, ViewFetchesOnlyTheRowsItShows)
{
    // 3000 rows is more than one fetch batch, so the first view cannot hold the whole query.
    openGrid(3000);
    // At most 20 rounds: enough for the view to ask for the rows it shows.
    SpinUntil([&] { return q->rowCount() > 1; }, 20);
    // The opened query holds one row, and the view has asked for at most one batch more.
    EXPECT_LE(q->rowCount(), 1 + QueryTableModel::FetchBatch);
    EXPECT_FALSE(q->allFetched());
    EXPECT_EQ(grid->model()->rowCount(), q->rowCount());

    // Each scroll to the bottom makes the view ask for the next batch. 100 rounds bound the loop
    // if fetching stalls.
    for (int round = 0; round < 100 && !q->allFetched(); ++round) {
        grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(q->allFetched());
    EXPECT_EQ(grid->model()->rowCount(), 3000);
    EXPECT_EQ(shown(2999, 0), "3000");
    // Fetching and scrolling change what is loaded and shown, but the current record stays the
    // first one.
    EXPECT_EQ(q->recNo(), 0); // scrolling does not move the current row
}

TEST_F(DBGridTest, CtrlEndGoesToTheLastRowOfTheWholeQuery)
{
    openGrid(3000);
    // Ctrl+End has to fetch the rest of the query to reach its last row: 3000 rows give recNo
    // 2999.
    key(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(q->allFetched());
    EXPECT_EQ(q->recNo(), 2999);
    EXPECT_EQ(gridRow(), 2999);
    key(grid.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(q->recNo(), 0);
}

// What the viewport of the grid is asked to paint.
struct PaintedRegion : QObject {
    // Union of the regions of every paint event since the test last reset it.
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint reach the viewport, so the filter only watches.
        return false;
    }
};

// A line entered draws only the rows added at the end, not every row shown
// above it; and what is on screen stays what the grid draws when drawn anew,
// also once the rows run past the bottom and the grid scrolls after them:
// with columns that fit, and with a column wider than the grid, whose
// horizontal bar leaves the viewport a height that is no whole number of
// rows, so that the view keeps the last row at the bottom by an offset.
TEST_F(DBGridTest, RowsAddedAtTheEndDrawOnlyThemselvesAndLeaveTheScreenRight)
{
    // Two passes: 0 keeps the column widths set by openGrid; 600 is wider than the 400-pixel grid,
    // so a horizontal bar appears.
    for (const int lastColumnWidth : {0, 600}) {
        SCOPED_TRACE(lastColumnWidth);
        // Clears the rows of the previous pass, so each pass starts from keys 1..3 and addRow's
        // keys 4..40 are new again.
        store.exec({"DELETE FROM DETAIL"});
        openGrid(3);
        if (lastColumnWidth > 0)
            grid->setColumnWidth(2, lastColumnWidth);
        // What the window system really shows in the viewport, cut from a grab of the whole window
        // at the viewport's position.
        const auto onScreen = [&] {
            const QRect port(grid->viewport()->mapTo(grid.get(), QPoint(0, 0)), grid->viewport()->size());
            return grid->screen()->grabWindow(grid->winId()).toImage().copy(port).convertToFormat(QImage::Format_RGB32);
        };
        // The viewport rendered now from scratch. If it differs from onScreen, an earlier partial
        // repaint left stale pixels.
        const auto drawnAnew = [&] { return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        q->last(); // each new row takes the selection from the row before it, not from the first
        QCoreApplication::processEvents();
        PaintedRegion painted;
        grid->viewport()->installEventFilter(&painted);
        // 37 rows at the end push past the 300-pixel height, so in both passes the grid has to
        // scroll after them.
        for (int key = 4; key <= 40; ++key) {
            painted.region = QRegion();
            addRow(key);
            // The horizontal bar shown after the first row moves every row once.
            const bool barShown = lastColumnWidth > 0 && key == 4;
            // The first row is checked only while nothing has scrolled, and not on the row that
            // brings up the horizontal bar, which moves every row once.
            if (grid->verticalScrollBar()->value() == 0 && !barShown) {
                EXPECT_FALSE(painted.region.intersects(grid->visualRect(at(0, 0))))
                    << "the first row drawn again for the row " << key;
            }
            // ASSERT ends the pass on the first mismatch, so one bad frame does not produce a
            // message for every later row.
            ASSERT_EQ(onScreen(), drawnAnew()) << "after the row " << key;
        }
        // The rows ran past the bottom, so the vertical bar has moved off zero. The current row is
        // the last one added, key 40.
        EXPECT_GT(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(shown(gridRow(), 0), "40");
        // The grid goes before its query, and the next pass builds both again.
        grid.reset();
        q.reset();
    }
}

// Counts the drawings of each scroll bar.
class ScrollBarDrawings : public QProxyStyle {
public:
    // Wraps the Fusion style, so each scroll bar drawing passes through this proxy over a fixed
    // base style.
    ScrollBarDrawings() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Counts by the widget being drawn, so the horizontal and vertical bars are counted apart.
        if (control == CC_ScrollBar)
            ++drawn[widget];
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // Mutable because drawComplexControl is const.
    mutable QHash<const QWidget*, int> drawn;
};

// Rows added at the end have the vertical scroll bar drawn again but not the
// horizontal one, which looks as it did; anything that changes how a bar
// looks has it drawn again.
TEST_F(DBGridTest, AScrollBarIsDrawnAgainOnlyWhenItLooksDifferent)
{
    openGrid(3);
    // Wider than the grid, so the horizontal bar is visible and can be checked for redrawing.
    grid->setColumnWidth(2, 600); // wider than the grid: a horizontal bar
    ScrollBarDrawings style;
    QScrollBar* h = grid->horizontalScrollBar();
    QScrollBar* v = grid->verticalScrollBar();
    // Only the two bars get the counting style; the rest of the grid keeps its own.
    h->setStyle(&style);
    v->setStyle(&style);
    q->last();
    const auto addRows = [&](int from, int to) {
        for (int key = from; key <= to; ++key)
            addRow(key);
    };
    // Rows 4..30 are enough to bring up the vertical bar; the drawings they cause are then
    // cleared.
    addRows(4, 30);
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    style.drawn.clear();
    addRows(31, 40);
    EXPECT_EQ(style.drawn.value(h), 0);
    // Ten rows added, and each changes the vertical bar's range, so it is drawn at least ten
    // times. The horizontal bar is not drawn at all.
    EXPECT_GE(style.drawn.value(v), 10);
    // On screen each bar is what the style draws of it now.
    for (QScrollBar* bar : {h, v}) {
        // An option built from the bar's current state, so the style draws the bar as it should
        // look now.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        // Starts transparent, so only what the style paints ends up in the image.
        QImage drawn(bar->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            // The painter lives in its own block so it finishes before the image is compared.
            QPainter painter(&drawn);
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
        }
        const QRect where(bar->mapTo(grid.get(), QPoint(0, 0)), bar->size());
        const QImage shown = grid->screen()->grabWindow(grid->winId()).toImage().copy(where);
        // Both images go to RGB32, so a difference in alpha alone cannot fail the comparison.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32)) << bar->orientation();
    }

    // Each change alters how the horizontal bar looks. They run in order and are never undone, so
    // each one applies on top of the ones before it.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"value", [&] { h->setValue(h->value() + 1); }},
        {"range", [&] { h->setMaximum(h->maximum() + 3); }},
        {"page step", [&] { h->setPageStep(h->pageStep() + 5); }},
        {"inverted", [&] { h->setInvertedAppearance(true); }},
        {"palette",
         [&] {
             QPalette palette = h->palette();
             palette.setColor(QPalette::Button, Qt::red);
             h->setPalette(palette);
         }},
        {"right to left", [&] { grid->setLayoutDirection(Qt::RightToLeft); }},
        {"size", [&] { grid->resize(450, 300); }},
        {"disabled", [&] { grid->setEnabled(false); }},
    };
    for (const auto& c : changes) {
        style.drawn.clear();
        c.make();
        QCoreApplication::processEvents();
        // Any change to the bar's look must reach the style at least once, or the screen would
        // keep the old bar.
        EXPECT_GT(style.drawn.value(h), 0) << c.change;
    }
}

TEST_F(DBGridTest, GridAndQueryStayOnTheSameRowBothWays)
{
    openGrid(500);
    // Each step starts where the step before it left both the grid and the query. The row is what
    // recNo and the grid's current row must both be afterwards.
    const struct {
        const char* step;
        std::function<void(DBGridTest&)> act;
        int row;
    } steps[] = {
        {"query moves far", [](DBGridTest& t) { t.q->moveTo(300); }, 300},
        {"query locates", [](DBGridTest& t) { t.q->locate("PRKEY", 7); }, 6},
        {"key down", [](DBGridTest& t) { t.key(t.grid.get(), Qt::Key_Down); }, 7},
        {"key up twice",
         [](DBGridTest& t) {
             t.key(t.grid.get(), Qt::Key_Up);
             t.key(t.grid.get(), Qt::Key_Up);
         },
         5},
        {"mouse click", [](DBGridTest& t) { t.click(2, 1); }, 2},
        {"code sets the view's row", [](DBGridTest& t) { t.grid->setCurrentIndex(t.at(9, 0)); }, 9},
        {"query inserts", [](DBGridTest& t) { t.q->insert(); }, 9},
        {"query cancels the insert", [](DBGridTest& t) { t.q->cancel(); }, 9},
        {"query refreshes", [](DBGridTest& t) { t.q->refresh(); }, 9},
        {"query goes last", [](DBGridTest& t) { t.q->last(); }, 499},
        {"query goes first", [](DBGridTest& t) { t.q->first(); }, 0},
    };
    for (const auto& s : steps) {
        s.act(*this);
        // Checked on both sides, since a step may start from the query or from the view.
        EXPECT_EQ(q->recNo(), s.row) << s.step;
        EXPECT_EQ(gridRow(), s.row) << s.step;
        // Exactly one whole row is selected, and it is the current one.
        EXPECT_EQ(grid->selectionModel()->selectedRows(), QModelIndexList{at(s.row, 0)}) << s.step;
    }
    q->moveTo(4);
    // Rows count from 0 and keys from 1, so row 4 shows key 5.
    EXPECT_EQ(shown(gridRow(), 0), "5");
}

TEST_F(DBGridTest, EditedCellIsWrittenThroughTheQuery)
{
    openGrid(20, true);
    // Row 1 is key 2 and column 1 is KOL. "12,5" is entered with the decimal comma.
    typeIntoCell(1, 1, "12,5");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(q->recNo(), 1);
    // Accepting the editor only puts the record in edit state; nothing is written yet.
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(shown(1, 1), "12,5");

    key(grid.get(), Qt::Key_Down); // leaving the row posts it
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(q->recNo(), 2);
    // The commit lets the store's separate reads see what the query wrote.
    q->transaction().commitRetaining();
    // Read back with a point, "12.5", while the grid shows "12,5". Row 3's KOL is unchanged.
    EXPECT_EQ(kolOf(2), "12.5");
    EXPECT_EQ(kolOf(3), "3");
}

TEST_F(DBGridTest, TypingOnAnEditableGridStartsTheEditorWithThatText)
{
    // Two goods rows, so the grid has a first row to start on.
    store.exec({"INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'Хлеб')", "INSERT INTO TVR (PRKEY, NAM) VALUES (2, 'Соль')"});
    q = std::make_unique<Query>(db);
    q->sql = {"SELECT PRKEY, NAM FROM TVR ORDER BY PRKEY"};
    q->modifySql = {"UPDATE TVR SET NAM=:NAM WHERE PRKEY=:OLD_PRKEY"};
    q->open();
    grid = std::make_unique<TDBGrid>();
    grid->setQuery(q.get());
    // NAM is the only column, so the first typed character lands in a text column.
    SetGridColumns(grid.get(), {{"NAM", Qt::AlignLeft, "Наименование", 200}});
    grid->setEditable(true);
    ShowActive(*grid);

    const QString typed = QStringLiteral("Сыр");
    QWidget* target = grid.get();
    for (const QChar ch : typed) {
        // Key code 0 with only text, as a typed character. The first press goes to the grid, which
        // opens the editor; later ones go to that editor.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        if (QLineEdit* editor = OpenEditor(*grid))
            target = editor;
    }
    QLineEdit* editor = OpenEditor(*grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), typed);
    // Return accepts the text, and Down leaves the row, which posts it.
    key(editor, Qt::Key_Return);
    key(grid.get(), Qt::Key_Down);
    q->transaction().commitRetaining();
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=1"), typed);
}

TEST_F(DBGridTest, RefusedPostShowsTheMessageAndKeepsTheEditedRow)
{
    openGrid(20, true);
    // The post of -5 is refused with a message. The field takes the value, so the record stays in
    // edit state.
    typeIntoCell(1, 1, "-5");
    ASSERT_EQ(q->state(), Query::State::Edit);

    const struct {
        const char* attempt;
        std::function<void(DBGridTest&)> act;
    } attempts[] = {
        {"key down", [](DBGridTest& t) { t.key(t.grid.get(), Qt::Key_Down); }},
        {"mouse click on another row", [](DBGridTest& t) { t.click(5, 0); }},
        {"code sets the view's row", [](DBGridTest& t) { t.grid->setCurrentIndex(t.at(7, 1)); }},
    };
    for (const auto& a : attempts) {
        // Cleared before each attempt, so each must show exactly one message.
        messages.clear();
        a.act(*this);
        ASSERT_EQ(messages.shown.size(), 1) << a.attempt;
        EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error) << a.attempt;
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Заявленного количества товара нет на складе!")) << a.attempt;
        // After a refused post the record is still being edited on row 1, and neither the view nor
        // its selection moves away.
        EXPECT_EQ(q->state(), Query::State::Edit) << a.attempt;
        EXPECT_EQ(q->recNo(), 1) << a.attempt;
        EXPECT_EQ(gridRow(), 1) << a.attempt;
        EXPECT_EQ(grid->selectionModel()->selectedRows(), QModelIndexList{at(1, 0)}) << a.attempt;
        EXPECT_EQ(q->field("KOL").asInteger(), -5) << a.attempt;
        EXPECT_EQ(shown(1, 1), "-5") << a.attempt;
    }
    // None of the refused posts reached the database: key 2 still has KOL 2.
    EXPECT_EQ(kolOf(2), "2");

    messages.clear();
    // A value that can be posted: moving down now posts it without a message.
    typeIntoCell(1, 1, "7");
    key(grid.get(), Qt::Key_Down);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(q->recNo(), 2);
    q->transaction().commitRetaining();
    EXPECT_EQ(kolOf(2), "7");
}

TEST_F(DBGridTest, TextTheFieldRefusesStaysInItsEditor)
{
    openGrid(20, true);
    // Row 3 is key 4 and column 2 is PRICE. "12abc" is refused by the field itself, so the message
    // comes when the editor is accepted.
    typeIntoCell(3, 2, "12abc");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("'12abc' не является числом.")});
    QLineEdit* editor = OpenEditor(*grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "12abc");
    EXPECT_TRUE(grid->isEditorOpen());

    // While refused text waits in the editor, Down moves neither the query nor the editor.
    key(grid.get(), Qt::Key_Down); // no leaving the row while the text waits
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(OpenEditor(*grid), editor);

    messages.clear();
    editor->selectAll();
    QTest::keyClicks(editor, "2,25");
    key(editor, Qt::Key_Return);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(grid->isEditorOpen());
    EXPECT_EQ(shown(3, 2), "2,25");

    // Esc drops the row's changes: key 4's PRICE goes back to 4 / 2 = 2.
    key(grid.get(), Qt::Key_Escape); // Esc outside an editor drops the row's changes
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(shown(3, 2), "2");
}

TEST_F(DBGridTest, NewGridSelectsWholeRowsDoesNotEditAndHasBoldTitles)
{
    openGrid(10);
    EXPECT_EQ(grid->gridClassName(), "TDBGrid");
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    // A new grid does not edit and selects whole rows. Clicking a cell selects all three of its
    // cells.
    EXPECT_FALSE(grid->model()->flags(at(0, 1)) & Qt::ItemIsEditable);
    click(3, 2);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 3);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(3, {}));

    // With row selection off, a click selects only that cell.
    grid->setRowSelect(false);
    click(4, 2);
    EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{at(4, 2)});
}

TEST_F(DBGridTest, EnterAndDoubleClickActivateTheRowOfAReadOnlyGrid)
{
    openGrid(10);
    QSignalSpy activated(grid.get(), &TDBGrid::activated);
    // Return activates the current row 0 once; the double click moves to row 6 and activates
    // again.
    key(grid.get(), Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    doubleClick(6, 1);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(q->recNo(), 6);

    // Once editable, a double click opens the editor instead of activating the row.
    grid->setEditable(true);
    doubleClick(2, 1);
    EXPECT_EQ(activated.count(), 2); // the double click opened the editor instead
    EXPECT_TRUE(grid->isEditorOpen());
}

TEST_F(DBGridTest, SetGridColumnsDefinesTitlesAlignmentWidthsAndColours)
{
    openGrid(10);
    // The order of this list, not the query's, fixes the columns. A width of 0 leaves PRKEY at the
    // header's default section size.
    SetGridColumns(grid.get(),
                   {
                       {"PRICE", Qt::AlignRight, "Цена", 90, QColor(Qt::yellow)},
                       {"PRKEY", Qt::AlignCenter, "Код", 0},
                       {"KOL", Qt::AlignLeft, "Количество", 130},
                   });
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->columnCount(), 3);
    const struct {
        const char* field;
        const char* title;
        Qt::Alignment alignment;
        int width;
        QColor colour;
        const char* firstCell;
    } expected[] = {
        {"PRICE", "Цена", Qt::AlignRight, 90, QColor(Qt::yellow), "0,5"},
        {"PRKEY", "Код", Qt::AlignHCenter, grid->horizontalHeader()->defaultSectionSize(), QColor(), "1"},
        {"KOL", "Количество", Qt::AlignLeft, 130, QColor(), "1"},
    };
    for (int c = 0; c < 3; ++c) {
        const auto& e = expected[c];
        EXPECT_EQ(grid->columnFieldName(c), e.field);
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), e.title);
        // Header alignment and cell alignment are masked to the horizontal bits, as the expected
        // values hold only those.
        EXPECT_EQ(Qt::Alignment(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                  e.alignment);
        EXPECT_EQ(Qt::Alignment(at(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, e.alignment);
        EXPECT_EQ(grid->columnWidth(c), e.width) << e.field;
        const QVariant background = at(0, c).data(Qt::BackgroundRole);
        // A cell without a colour gives no valid background, compared as QColor().
        EXPECT_EQ(background.isValid() ? background.value<QBrush>().color() : QColor(), e.colour) << e.field;
        EXPECT_EQ(shown(0, c), e.firstCell);
        EXPECT_EQ(GridColumnIndex(grid.get(), e.field), c);
    }

    // Appending keeps the earlier columns and their widths. The lowercase "tvr" also finds TVR, at
    // 3.
    AddGridColumns(grid.get(), {{"TVR", Qt::AlignRight, "Товар", 70}});
    EXPECT_EQ(m->columnCount(), 4);
    EXPECT_EQ(grid->columnWidth(0), 90); // earlier columns keep their widths
    EXPECT_EQ(grid->columnWidth(3), 70);
    EXPECT_EQ(GridColumnIndex(grid.get(), "tvr"), 3);

    // Setting replaces the whole list, so one column is left, and the current row stays the
    // query's.
    SetGridColumns(grid.get(), {{"KOL", Qt::AlignRight, "Кол-во", 60}});
    EXPECT_EQ(m->columnCount(), 1);
    EXPECT_EQ(grid->columnWidth(0), 60);
    EXPECT_EQ(gridRow(), q->recNo()); // new columns, same row
}

// The titles' header keeps its measured size while rows come and go, and
// measures again when the titles or its font change.
TEST_F(DBGridTest, TitlesHeaderHeightFollowsTitlesAndFontNotRows)
{
    openGrid(3);
    QHeaderView* titles = grid->horizontalHeader();
    // The header lays itself out on events, so they are processed before its height is read.
    const auto laidOut = [&] {
        QCoreApplication::processEvents();
        return titles->height();
    };
    const int oneLine = laidOut();
    EXPECT_EQ(oneLine, titles->sizeHint().height());

    // Closing and reopening the query changes the rows but not the header's height.
    q->close();
    EXPECT_EQ(laidOut(), oneLine);
    q->open();
    EXPECT_EQ(laidOut(), oneLine);

    // The two-line title makes the header measure again and grow.
    SetGridColumns(grid.get(), {{"PRKEY", Qt::AlignRight, "Код"}, {"KOL", Qt::AlignRight, "Кол-во\nв упаковке"}});
    const int twoLines = laidOut();
    EXPECT_GT(twoLines, oneLine);

    QFont larger = titles->font();
    // A pixel-sized font has no point size (pointSizeF is -1), so the size is doubled in whichever
    // unit is set.
    if (larger.pointSizeF() > 0)
        larger.setPointSizeF(larger.pointSizeF() * 2);
    else
        larger.setPixelSize(larger.pixelSize() * 2);
    titles->setFont(larger);
    EXPECT_GT(laidOut(), twoLines);
}

TEST_F(DBGridTest, GridColumnIndexGivesThePositionAfterTheUserMovedColumns)
{
    openGrid(10);
    // KOL appears twice, so GridColumnIndex has to choose between two columns of the same field.
    SetGridColumns(grid.get(),
                   {
                       {"KOL", Qt::AlignRight, "Первое количество", 80},
                       {"PRKEY", Qt::AlignRight, "Код", 60},
                       {"PRICE", Qt::AlignRight, "Цена", 70},
                       {"KOL", Qt::AlignRight, "Второе количество", 90},
                   });
    // Visual order becomes second KOL, first KOL, PRKEY, PRICE. The next move puts PRKEY last:
    // second KOL, first KOL, PRICE, PRKEY.
    grid->horizontalHeader()->moveSection(3, 0); // the second KOL column dragged to the front
    grid->horizontalHeader()->moveSection(2, 3); // PRKEY dragged to the end

    const struct {
        const char* field;
        int position;
    } cases[] = {{"KOL", 0}, {"PRICE", 2}, {"PRKEY", 3}, {"prkey", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(GridColumnIndex(grid.get(), c.field), c.position) << c.field;
    EXPECT_EQ(grid->gridColumns()[grid->logicalColumn(0)].title, "Второе количество");

    // A field without a column throws UserError with the message text from Msg, rather than
    // returning a position.
    try {
        GridColumnIndex(grid.get(), "TVR");
        FAIL() << "a field without a column was found";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу найти колонку!"));
        EXPECT_EQ(e.message(), Msg::GridColumnMissing);
    }

    // Reopening the query keeps the layout the user made.
    q->refresh();
    EXPECT_EQ(GridColumnIndex(grid.get(), "PRKEY"), 3);
    EXPECT_EQ(grid->columnWidth(grid->logicalColumn(0)), 90);
    EXPECT_EQ(grid->columnWidth(grid->logicalColumn(3)), 60);
}

TEST_F(DBGridTest, GridWithoutColumnListShowsEveryField)
{
    openGrid(10);
    // An empty list gives one column per query field, in field order, so a column's index equals
    // its field's index.
    SetGridColumns(grid.get(), {});
    EXPECT_EQ(grid->gridColumnCount(), q->fieldCount());
    EXPECT_EQ(GridColumnIndex(grid.get(), "KOL"), q->field("KOL").index());
    EXPECT_EQ(grid->gridColumns()[q->field("PRICE").index()].alignment, Qt::AlignRight);
}

TEST_F(DBGridTest, StretchSpreadsTheFreeWidthOverColumnsWithAMinimum)
{
    openGrid(5);
    // No frame and no scroll bars, so the viewport width equals the fixed width asserted below.
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A minimum section size of 5 lets widths such as 10 through unchanged.
    grid->horizontalHeader()->setMinimumSectionSize(5);

    const struct {
        int clientWidth;
        QList<int> widths;
        QList<int> minimums; // minimum widths of the fields KOL, PRICE, TVR
        bool lines;
        QList<int> result;
    } cases[] = {
        {500, {100, 100, 100}, {50, 0, 50}, true, {198, 100, 198}}, // free 197, 98 each
        {500, {100, 100, 100}, {50, 0, 50}, false, {200, 100, 200}}, // free 200
        {400, {100, 50, 50}, {10, 10, 10}, true, {165, 115, 115}}, // free 197, 65 each
        {600, {120, 80, 10}, {0, 60, 0}, false, {120, 470, 10}},
        {200, {100, 100, 100}, {80, 0, 30}, true, {80, 100, 49}}, // free -103, -51 each
        {500, {100, 100}, {0, 0}, true, {100, 100}}, // nothing to stretch
    };
    const QStringList fields = {"KOL", "PRICE", "TVR"};
    for (const auto& c : cases) {
        QList<TGridColumn> columns;
        for (int i = 0; i < c.widths.size(); ++i) {
            columns.append({fields[i], Qt::AlignRight, fields[i], c.widths[i]});
            // The minimum belongs to the query field, not to the column. Its value stays on the
            // field for later cases that leave that field out.
            q->field(fields[i]).minWidth = c.minimums[i];
        }
        SetGridColumns(grid.get(), columns);
        grid->setShowGrid(c.lines);
        grid->setFixedWidth(c.clientWidth);
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->viewport()->width(), c.clientWidth);

        // In the shrinking case the -103 free pixels give -51 each. KOL's 49 is raised to its
        // minimum of 80, while TVR keeps 49, above its minimum of 30.
        StretchGridColumns(grid.get());
        QList<int> widths;
        for (int i = 0; i < c.widths.size(); ++i)
            widths << grid->columnWidth(i);
        EXPECT_EQ(widths, c.result) << "client width " << c.clientWidth;
    }
}

} // namespace
