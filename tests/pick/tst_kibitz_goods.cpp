/*
 * Tests the goods picker panels that CreateGoodsPicker builds from a class name. The fixture's
 * open() attaches callbacks that record into Calls, then opens the panel 300 wide with a 22-high
 * edit at the given cell position. Tests type into the filter edit, press keys or click in the
 * grid, and then check the listed keys, the highlight state and the callback order. Tests that
 * close a panel through a pick or cancel then settle and expect the QPointer to become null, so
 * such a panel deletes itself. A second fixture adds 1200 goods so that the list is read in parts.
 */
#include "PickTestStore.h"

#include "PrjForms/Pick/KibitzDBGrid.h"
#include "PrjForms/Pick/KibitzGrid.h"
#include "db/Query.h"
#include "options/StoreOptions.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <stdexcept>

namespace {

// What the panel called back, in order.
struct Calls {
    // order records callbacks as they fire. pickedKey comes from chosenKey and queryKey from the
    // query's current PRKEY, and tests expect the two to agree.
    QStringList order;
    int pickedKey = 0;
    int queryKey = 0;
    QString notFoundText;
};

class GoodsPanelTest : public PickStoreTest {
protected:
    // A goods panel of the class, over a cell at (left, top), its callbacks recorded.
    QPointer<TfrmKibitzDBGrid> open(const QString& className, const QString& text = QString(), int top = 100, int left = 50,
                                    bool withNotFound = false, bool handled = false)
    {
        // Returns nullptr for an unknown class name.
        TfrmKibitzDBGrid* panel = CreateGoodsPicker(className, *dm, owner.get());
        EXPECT_NE(panel, nullptr) << className.toStdString();
        panel->OnPicked = [this](TfrmKibitz& p) {
            auto& grid = static_cast<TfrmKibitzDBGrid&>(p);
            calls.order << "picked";
            calls.pickedKey = grid.chosenKey();
            calls.queryKey = grid.qrySelect->field("PRKEY").asInteger();
        };
        panel->OnCancelled = [this](TfrmKibitz&) { calls.order << "cancelled"; };
        if (withNotFound) {
            // The returned flag says whether the typed text was dealt with. When it is false, the
            // panel goes on to cancel.
            panel->OnNotFound = [this, handled](TfrmKibitz&, const QString& typed) {
                calls.order << "notfound";
                calls.notFoundText = typed;
                return handled;
            };
        }
        // Width 300 and edit height 22, as the geometry tests check.
        panel->OpenPanel(300, 22, text, top, left);
        return panel;
    }

    // Reads keys through the panel's own list, while listedTexts reads the grid model's first
    // column.
    static QList<int> listedKeys(const TfrmKibitzDBGrid& panel)
    {
        QList<int> keys;
        for (int row = 0; row < panel.listedCount(); ++row)
            keys << panel.listedKey(row);
        return keys;
    }

    static QStringList listedTexts(const TfrmKibitzDBGrid& panel)
    {
        QStringList texts;
        QAbstractItemModel* model = panel.dbgrdSelect->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // True only when a row is visibly selected. The grid can have a current row without one.
    static bool highlighted(const TfrmKibitzDBGrid& panel)
    {
        return !panel.dbgrdSelect->selectionModel()->selectedRows().isEmpty();
    }

    Calls calls;
};

struct ListCase {
    const char* panelClass;
    QList<int> keys;
    const char* typed;
    QList<int> narrowed;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.panelClass;
}

class GoodsPanelListTest : public GoodsPanelTest, public ::testing::WithParamInterface<ListCase> { };

// Keys come in name order (3, 6, 1, 5, 2), and goods 4, whose name starts with '?', never appears.
// Income leaves out the service, Rest keeps goods with nonzero stock, Usluga keeps only the
// service, and Calc keeps only goods 5. The panel opens without an active selection, stays on top
// and is a child of the owner.
TEST_P(GoodsPanelListTest, ListsItsGoodsWithoutHiddenOnes)
{
    QPointer<TfrmKibitzDBGrid> panel = open(GetParam().panelClass);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->className(), GetParam().panelClass);
    EXPECT_EQ(panel->objectName(), GetParam().panelClass);
    EXPECT_EQ(listedKeys(*panel), GetParam().keys);
    EXPECT_FALSE(panel->selectionActive());
    EXPECT_FALSE(highlighted(*panel));
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), owner.get());
    TypeText(panel->edtFilter, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(listedKeys(*panel), GetParam().narrowed);
    PressKey(panel->edtFilter, Qt::Key_Escape);
    EXPECT_EQ(calls.order, QStringList{"cancelled"});
}

INSTANTIATE_TEST_SUITE_P(Panels, GoodsPanelListTest,
                         ::testing::Values(ListCase{"TfrmKibitzDBGridTvr", {3, 6, 1, 5, 2}, "сок", {6, 1}},
                                           ListCase{"TfrmKibitzDBGridTvrIncome", {6, 1, 5, 2}, "т", {6, 5}},
                                           ListCase{"TfrmKibitzDBGridTvrRest", {1, 2}, "хл", {2}},
                                           ListCase{"TfrmKibitzDBGridTvrUsluga", {3}, "сок", {}},
                                           ListCase{"TfrmKibitzDBGridTvrCalc", {5}, "ТОр", {5}}));

TEST_F(GoodsPanelTest, UnknownPickerClassGivesNothing)
{
    EXPECT_EQ(CreateGoodsPicker("TfrmKibitzDBGridNothing", *dm, owner.get()), nullptr);
}

TEST_F(GoodsPanelTest, NamesShowUnitWhenThereIsOneAndRestShowsStock)
{
    QPointer<TfrmKibitzDBGrid> goods = open("TfrmKibitzDBGridTvr", "сок");
    // A unit is appended as ", л" when EI is set. Goods 6, with a NULL EI, shows just its name.
    EXPECT_EQ(listedTexts(*goods), (QStringList{"Сок томатный", "Сок яблочный, л"}));
    goods->ClosePanel(false);
    QPointer<TfrmKibitzDBGrid> rest = open("TfrmKibitzDBGridTvrRest");
    QAbstractItemModel* model = rest->dbgrdSelect->model();
    ASSERT_EQ(model->columnCount(), 2);
    // The name takes the width the quantity leaves.
    EXPECT_GT(rest->dbgrdSelect->columnWidth(0), rest->dbgrdSelect->columnWidth(1));
    EXPECT_GE(rest->dbgrdSelect->columnWidth(0) + rest->dbgrdSelect->columnWidth(1)
                  + rest->dbgrdSelect->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
              rest->dbgrdSelect->viewport()->width());
    EXPECT_EQ(model->index(0, 0).data().toString(), "Сок яблочный, л");
    // The quantity display format of the store: rounding code 1, "#0.00".
    EXPECT_EQ(model->index(0, 1).data().toString(), "-3,00");
    EXPECT_EQ(model->index(1, 1).data().toString(), "5,00");
    rest->ClosePanel(false);
}

struct NarrowCase {
    const char* typed;
    int backspaces;
    QList<int> keys;
};

void PrintTo(const NarrowCase& c, std::ostream* os)
{
    *os << c.typed << " less " << c.backspaces;
}

class GoodsPanelNarrowTest : public GoodsPanelTest, public ::testing::WithParamInterface<NarrowCase> { };

// Matching is by substring anywhere in the name, case aside: "ок я" keeps goods 1. Backspacing
// restores the wider list. "старый" finds only hidden goods 4, so nothing is listed. "'%" also
// lists nothing.
TEST_P(GoodsPanelNarrowTest, KeepsNamesContainingTheTextWhateverTheCase)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    TypeText(panel->edtFilter, QString::fromUtf8(GetParam().typed));
    for (int i = 0; i < GetParam().backspaces; ++i)
        PressKey(panel->edtFilter, Qt::Key_Backspace);
    EXPECT_EQ(listedKeys(*panel), GetParam().keys);
    // A non-empty list has its current row at 0, and an empty one has -1, but neither is
    // highlighted.
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), GetParam().keys.isEmpty() ? -1 : 0);
    EXPECT_FALSE(highlighted(*panel));
    panel->ClosePanel(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsPanelNarrowTest,
                         ::testing::Values(NarrowCase{"сок", 0, {6, 1}}, NarrowCase{"ЯБЛ", 0, {1}}, NarrowCase{"ок я", 0, {1}},
                                           NarrowCase{"сокz", 1, {6, 1}}, NarrowCase{"сок", 3, {3, 6, 1, 5, 2}},
                                           NarrowCase{"старый", 0, {}}, NarrowCase{"'%", 0, {}}));

TEST_F(GoodsPanelTest, EmptyListSaysSoInItsMiddle)
{
    // With no matches, the grid draws the empty text in its viewport, so its image differs from
    // the one with rows.
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr", "нет такого");
    EXPECT_EQ(panel->listedCount(), 0);
    EXPECT_EQ(TKibitzGrid::emptyText(), "Нет наименований, соответвующих фильтру");
    const QImage empty = panel->dbgrdSelect->viewport()->grab().toImage();
    panel->edtFilter->clear();
    const QImage rows = panel->dbgrdSelect->viewport()->grab().toImage();
    EXPECT_NE(empty, rows);
    panel->ClosePanel(false);
}

// The first Down only shows the selection at row 0, and later arrows move it. Typing hides it
// again. PageDown first shows it, then moves it, stopping at the last row (1 of the 2 "сок" rows).
// Return picks row 1, which is goods 1, hides the panel, and the panel is deleted once events
// settle.
TEST_F(GoodsPanelTest, FirstArrowOnlyShowsSelectionThenArrowsMoveAndEnterPicks)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    TypeText(panel->edtFilter, "сок");
    PressKey(panel->edtFilter, Qt::Key_Down);
    EXPECT_TRUE(panel->selectionActive());
    EXPECT_TRUE(highlighted(*panel));
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), 0);
    PressKey(panel->edtFilter, Qt::Key_Down);
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), 1);
    PressKey(panel->edtFilter, Qt::Key_Up);
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), 0);
    TypeText(panel->edtFilter, " "); // typing again hides the selection
    EXPECT_FALSE(panel->selectionActive());
    EXPECT_FALSE(highlighted(*panel));
    PressKey(panel->edtFilter, Qt::Key_Backspace);
    PressKey(panel->edtFilter, Qt::Key_PageDown); // shows the selection again
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), 0);
    PressKey(panel->edtFilter, Qt::Key_PageDown); // moves it as far as it goes
    EXPECT_EQ(panel->dbgrdSelect->currentRow(), 1);
    PressKey(panel->edtFilter, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls.order, QStringList{"picked"});
    EXPECT_EQ(calls.pickedKey, 1);
    EXPECT_EQ(calls.queryKey, 1);
    settle();
    EXPECT_TRUE(panel.isNull());
}

struct EnterCase {
    bool withNotFound;
    bool handled;
    const char* typed;
    QStringList order;
};

void PrintTo(const EnterCase& c, std::ostream* os)
{
    *os << c.typed << " " << c.order.join(",").toStdString();
}

class GoodsPanelEnterTest : public GoodsPanelTest, public ::testing::WithParamInterface<EnterCase> { };

// On the income panel, Enter with no row highlighted never picks. A handler returning true gets
// only "notfound". One returning false is followed by "cancelled". With no handler, or with empty
// text, the panel only cancels.
TEST_P(GoodsPanelEnterTest, EnterWithoutArrowsPicksNothing)
{
    const EnterCase& c = GetParam();
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvrIncome", QString(), 100, 50, c.withNotFound, c.handled);
    TypeText(panel->edtFilter, QString::fromUtf8(c.typed));
    PressKey(panel->edtFilter, Qt::Key_Return);
    EXPECT_EQ(calls.order, c.order);
    if (c.order.contains("notfound")) {
        EXPECT_EQ(calls.notFoundText, QString::fromUtf8(c.typed));
    }
    settle();
    EXPECT_TRUE(panel.isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsPanelEnterTest,
                         ::testing::Values(EnterCase{true, true, "Сок", {"notfound"}},
                                           EnterCase{true, false, "Кефир", {"notfound", "cancelled"}},
                                           EnterCase{false, false, "Сок", {"cancelled"}},
                                           EnterCase{true, true, "", {"cancelled"}}));

// Unlike the plain goods panel, the Rest panel highlights its first row as soon as text is typed,
// so the keypad Enter key picks goods 2.
TEST_F(GoodsPanelTest, StockPanelPicksHighlightedRowAfterTyping)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvrRest");
    TypeText(panel->edtFilter, "хлеб");
    EXPECT_TRUE(panel->selectionActive());
    EXPECT_TRUE(highlighted(*panel));
    PressKey(panel->edtFilter, Qt::Key_Enter);
    EXPECT_EQ(calls.order, QStringList{"picked"});
    EXPECT_EQ(calls.pickedKey, 2);
}

TEST_F(GoodsPanelTest, DoubleClickPicksTheRow)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    // Row 2 of the unfiltered list is goods 1.
    const QRect cell = panel->dbgrdSelect->visualRect(panel->dbgrdSelect->model()->index(2, 0));
    QTest::mouseClick(panel->dbgrdSelect->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(panel->dbgrdSelect->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(calls.order, QStringList{"picked"});
    EXPECT_EQ(calls.pickedKey, 1);
}

// The exception thrown by either callback must not escape the key press. The later close() must
// not call either callback again, and the panel is still deleted.
TEST_F(GoodsPanelTest, ThrowingCallbackStillClosesPanelOnce)
{
    for (const bool accept : {true, false}) {
        calls = {};
        QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
        panel->OnPicked = [this](TfrmKibitz&) {
            calls.order << "picked";
            throw std::runtime_error("caller failed");
        };
        panel->OnCancelled = [this](TfrmKibitz&) {
            calls.order << "cancelled";
            throw std::runtime_error("caller failed");
        };
        PressKey(panel->edtFilter, Qt::Key_Down);
        PressKey(panel->edtFilter, accept ? Qt::Key_Return : Qt::Key_Escape);
        panel->close(); // a second close calls nobody
        EXPECT_EQ(calls.order, QStringList{accept ? "picked" : "cancelled"});
        settle();
        EXPECT_TRUE(panel.isNull());
    }
}

// Activating the owner while the panel is the active window cancels the panel.
TEST_F(GoodsPanelTest, ActivatingAnotherWindowCancels)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    panel->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->isActiveWindow());
    owner->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.order, QStringList{"cancelled"});
    settle();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(GoodsPanelTest, OpensDownwardsOverTheCell)
{
    // The panel sits at x 50 and border() above 100, so the edit's global top is exactly 100. Its
    // width is fixed at 300, and the edit panel is above the list.
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr", QString(), 100, 50);
    EXPECT_FALSE(panel->opensUpwards());
    EXPECT_EQ(panel->width(), 300);
    EXPECT_EQ(panel->minimumWidth(), 300);
    EXPECT_EQ(panel->maximumWidth(), 300);
    EXPECT_EQ(panel->x(), 50);
    EXPECT_EQ(panel->y(), 100 - panel->border());
    EXPECT_EQ(panel->edtFilter->height(), 22);
    EXPECT_EQ(panel->pnlTop->height(), 22);
    EXPECT_EQ(panel->edtFilter->mapToGlobal(QPoint(0, 0)).y(), 100);
    EXPECT_LT(panel->pnlTop->y(), panel->pnlClient->y());
    EXPECT_EQ(panel->edtFilter->width(), panel->pnlTop->width());
    panel->ClosePanel(false);
}

TEST_F(GoodsPanelTest, OpensUpwardsNearTheBottomOfTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // 30 pixels above the screen bottom, so the panel flips upwards. Its y is top + 22 + border()
    // - height, which puts the edit's bottom at top + 22 and the list above it. For example, on a
    // screen 1080 high at y 0, top is 1050 and the edit ends at 1072.
    const int top = screen.y() + screen.height() - 30;
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr", QString(), top, 50);
    EXPECT_TRUE(panel->opensUpwards());
    EXPECT_EQ(panel->y(), top + 22 + panel->border() - panel->height());
    EXPECT_GT(panel->pnlTop->y(), panel->pnlClient->y());
    // The search edit lies over the cell, at the bottom of the panel.
    EXPECT_EQ(panel->edtFilter->mapToGlobal(QPoint(0, panel->edtFilter->height())).y(), top + 22);
    panel->ClosePanel(false);
}

struct CodeCase {
    const char* panelClass;
    bool barcodes;
    const char* typed;
    // 0 means nothing is picked and the panel cancels instead.
    int key; // 0: nothing picked
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.panelClass << " " << c.typed << (c.barcodes ? " on" : " off");
}

class GoodsPanelCodeTest : public GoodsPanelTest, public ::testing::WithParamInterface<CodeCase> { };

// A code is taken only when barcodes are switched on and it matches one barcode exactly. "4820" on
// Rest picks goods 2, even though it starts other barcodes. "482000" matches none. Goods 6's
// barcode is not taken on Rest, which lists no zero-stock goods.
TEST_P(GoodsPanelCodeTest, TypedCodeOfOneGoodsPicksIt)
{
    const CodeCase& c = GetParam();
    if (c.barcodes)
        WriteStoreOption(*dm, "Use_Barcodes", "-1");
    QPointer<TfrmKibitzDBGrid> panel = open(c.panelClass);
    TypeText(panel->edtFilter, QString::fromUtf8(c.typed));
    PressKey(panel->edtFilter, Qt::Key_Return);
    if (c.key) {
        EXPECT_EQ(calls.order, QStringList{"picked"});
        EXPECT_EQ(calls.pickedKey, c.key);
        EXPECT_EQ(calls.queryKey, c.key);
    } else {
        EXPECT_EQ(calls.order, QStringList{"cancelled"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsPanelCodeTest,
                         ::testing::Values(CodeCase{"TfrmKibitzDBGridTvr", true, "4820001", 1},
                                           CodeCase{"TfrmKibitzDBGridTvrRest", true, "4820", 2},
                                           CodeCase{"TfrmKibitzDBGridTvr", false, "4820001", 0},
                                           CodeCase{"TfrmKibitzDBGridTvr", true, "482000", 0},
                                           CodeCase{"TfrmKibitzDBGridTvrRest", true, "4820002", 0}));

} // namespace

namespace {

TEST_F(GoodsPanelTest, ListThatCannotBeReadIsShownAndCancels)
{
    // The detached database makes reading the list fail. The panel shows the error, cancels and
    // deletes itself.
    dm->dbMain.detach();
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr", "сок");
    EXPECT_EQ(messages.texts(), QStringList{"База данных не подключена."});
    EXPECT_EQ(calls.order, QStringList{"cancelled"});
    settle();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(GoodsPanelTest, TypingInTheListGoesOnInTheSearchEdit)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr", "со");
    // Down moves into the grid, and text typed there is appended to the edit: "со" plus "к я"
    // gives "сок я", which keeps goods 1.
    PressKey(panel->dbgrdSelect, Qt::Key_Down);
    TypeText(panel->dbgrdSelect, "к я");
    EXPECT_EQ(panel->edtFilter->text(), "сок я");
    EXPECT_EQ(listedKeys(*panel), QList<int>{1});
    panel->ClosePanel(false);
}

} // namespace

namespace {

// A catalog longer than what the panel reads before it shows.
class LongGoodsPanelTest : public GoodsPanelTest {
protected:
    void SetUp() override
    {
        // The base setup has already opened the store, so these 1200 goods, keys 1001–2200 named
        // 'Товар N' with barcodes 'B' followed by N, are added to the open store.
        GoodsPanelTest::SetUp();
        store.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                  "WHILE (I <= 1200) DO BEGIN "
                                  "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) "
                                  "VALUES (1000 + :I, 'Товар ' || :I, 'шт', 0, 0, 0, 'B' || :I); "
                                  "I = I + 1; END END"));
    }

    static void readAll(TfrmKibitzDBGrid& panel)
    {
        QElapsedTimer waited;
        waited.start();
        // Processes events until the panel reports the whole list read, giving up after 60
        // seconds.
        while (!panel.listComplete() && waited.elapsed() < 60000)
            QCoreApplication::processEvents();
        ASSERT_TRUE(panel.listComplete());
    }
};

TEST_F(LongGoodsPanelTest, RestOfListArrivesThroughTheFilterInForce)
{
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    // Opening reads only FirstRows rows, and the rest arrive later.
    EXPECT_FALSE(panel->listComplete());
    EXPECT_EQ(panel->listedCount(), TfrmKibitzDBGrid::FirstRows);
    TypeText(panel->edtFilter, "товар 11");
    readAll(*panel);
    QList<int> expected;
    for (const QStringList& row : store.rows("SELECT PRKEY FROM TVR WHERE LNAM LIKE 'Товар 11%' ORDER BY LNAM, EI"))
        expected << row[0].toInt();
    // "Товар 11", "Товар 110"–"Товар 119" and "Товар 1100"–"Товар 1199" make 1 + 10 + 100 = 111
    // rows. They are listed in the same LNAM, EI order the SQL uses.
    EXPECT_EQ(expected.size(), 111);
    EXPECT_EQ(listedKeys(*panel), expected);
    // Three backspaces turn "товар 11" into "товар", which matches all 1200 added goods.
    PressKey(panel->edtFilter, Qt::Key_Backspace);
    PressKey(panel->edtFilter, Qt::Key_Backspace);
    PressKey(panel->edtFilter, Qt::Key_Backspace);
    EXPECT_EQ(panel->listedCount(), 1200); // "товар"
    panel->edtFilter->clear();
    // 1200 added goods plus goods 1, 2, 3, 5 and 6. Goods 4 stays hidden.
    EXPECT_EQ(panel->listedCount(), 1205); // every goods but the hidden one
    panel->ClosePanel(false);
}

TEST_F(LongGoodsPanelTest, CodeOfGoodsNotReadYetIsFound)
{
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    QPointer<TfrmKibitzDBGrid> panel = open("TfrmKibitzDBGridTvr");
    ASSERT_FALSE(panel->listComplete());
    // B999 belongs to key 1000 + 999 = 1999, which is not among the rows read so far, and it is
    // picked all the same.
    TypeText(panel->edtFilter, "B999");
    PressKey(panel->edtFilter, Qt::Key_Return);
    EXPECT_EQ(calls.order, QStringList{"picked"});
    EXPECT_EQ(calls.pickedKey, 1999);
    EXPECT_EQ(calls.queryKey, 1999);
}

} // namespace
