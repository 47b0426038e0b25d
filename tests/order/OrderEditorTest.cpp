// The request editor: states, lines opened and closed, prices of new lines,
// and deliveries through the outgoing editor's "Из заявок".

#include "OrderTestSupport.h"

#include "support/Screens.h"

#include <QLabel>

namespace {

// A new request is created with INT1 1 and INT2 0, the pair the state cases below show as "В
// работе". Saving without a buyer is refused with a message, and closing the unsaved editor leaves
// no OPER row under its key.
TEST_F(OrderTest, NewRequestIsInWorkAndNeedsABuyer)
{
    auto* editor = open<TfrmDocOrder>();
    const int key = editor->documentKey();
    // count() returns the query's single value as text, so TYP, INT1 and INT2 are compared in one
    // string, "9 1 0".
    EXPECT_EQ(count(QStringLiteral("SELECT TYP||' '||INT1||' '||INT2 FROM OPER WHERE PRKEY=%1").arg(key)), "9 1 0");
    EXPECT_EQ(editor->actPostpone->text(), "Отложить");
    EXPECT_TRUE(editor->actPostpone->isVisible());
    EXPECT_TRUE(editor->actArchive->isVisible());
    // The number after "№" is empty until the request is saved, which is why the title has two
    // spaces there.
    EXPECT_TRUE(editor->windowTitle().startsWith("Заявка №  от 15.03.2026, ")) << editor->windowTitle().toStdString();
    editor->actSave->trigger();
    // The refusal is read from the recorded messages, and the joined texts are printed if it is
    // missing.
    EXPECT_TRUE(messages.contains("Не указана фирма!")) << messages.texts().join('|').toStdString();
    closeEditor(editor);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(key)), "0");
}

// One case of the state test gives how many times Postpone is pressed and the answer to the
// archive question. It then gives the INT1 INT2 pair expected in OPER, the journal's State text,
// and whether Correct is offered when the request is viewed again.
struct StateChange {
    const char* name;
    int postpone; // "Отложить"/"Продолжить" pressed so many times
    int archive; // 0 not asked, else the answer to "В архив"
    const char* stored; // INT1 INT2
    const char* state; // in the journal
    bool correctable; // "Коррекция" offered afterwards
};

// PrintTo gives gtest the case's name, so a failure names the case instead of dumping the struct's
// bytes.
void PrintTo(const StateChange& c, std::ostream* out)
{
    *out << c.name;
}

class OrderStateTest : public OrderTest, public ::testing::WithParamInterface<StateChange> { };

// Each case starts from request 800 in a correction, stored as "1 0", and applies the presses
// before saving. It then checks the stored pair, the actions of a fresh viewer and the State
// column of the journal.
TEST_P(OrderStateTest, StateIsKeptBySaving)
{
    const StateChange c = GetParam();
    auto* editor = correctRequest(800);
    for (int i = 0; i < c.postpone; ++i)
        editor->actPostpone->trigger();
    // Postpone toggles. An odd number of presses leaves the action on "Продолжить" and stores INT1
    // 0, and an even number brings it back to "Отложить" with INT1 1: two presses store "1 0".
    EXPECT_EQ(editor->actPostpone->text(), c.postpone % 2 ? "Продолжить" : "Отложить");
    if (c.archive) {
        // The answer is set before the trigger because the question is asked while the action
        // runs, and its caption and text are checked afterwards.
        messages.answer(c.archive);
        editor->actArchive->trigger();
        // ASSERT instead of EXPECT, because last() on an empty list must not be reached.
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last().caption, "Положить в архив");
        EXPECT_EQ(messages.shown.last().text,
                  "Заявка будет закрыта навсегда для дальнейшей обработки.\r"
                  "Вы уверенны что хотите ее закрыть (положить в архив)?");
    }
    saveEditor(editor);
    // Archiving sets INT2 to 1 and leaves INT1 as postponing set it. So "Archived" stores "1 1"
    // and "PostponedAndArchived" stores "0 1", while a refused archive keeps "1 0".
    EXPECT_EQ(count("SELECT INT1||' '||INT2 FROM OPER WHERE PRKEY=800"), c.stored);

    // Opened without a correction, the viewer hides Postpone and Archive in each case, and it
    // hides Correct only once the request is archived.
    auto* viewer = open<TfrmDocOrder>(800);
    EXPECT_EQ(viewer->actCorrect->isVisible(), c.correctable);
    EXPECT_FALSE(viewer->actPostpone->isVisible());
    EXPECT_FALSE(viewer->actArchive->isVisible());
    closeEditor(viewer);

    // The journal's State follows the pair as the cases expect: "0 0" is "Отложена", "1 0" is "В
    // работе", and INT2 1 is "В архиве" whatever INT1 is.
    auto page = openJournal();
    const int row = rowOf(*page, 800);
    ASSERT_GE(row, 0);
    page->qryBrowse->moveTo(row);
    EXPECT_EQ(page->qryBrowse->field("State").asString(), QString::fromUtf8(c.state));
}

// The lambda names each instance after its case, for example
// Cases/OrderStateTest.StateIsKeptBySaving/Archived.
INSTANTIATE_TEST_SUITE_P(Cases, OrderStateTest,
                         ::testing::Values(StateChange{"Postponed", 1, 0, "0 0", "Отложена", true},
                                           StateChange{"PostponedAndContinued", 2, 0, "1 0", "В работе", true},
                                           StateChange{"Archived", 0, MessageService::Yes, "1 1", "В архиве", false},
                                           StateChange{"PostponedAndArchived", 1, MessageService::Yes, "0 1", "В архиве", false},
                                           StateChange{"ArchiveRefused", 0, MessageService::No, "1 0", "В работе", true}),
                         [](const ::testing::TestParamInfo<StateChange>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- deliveries

struct DeliveryCase {
    const char* name;
    int milkToggles; // F3 on the milk line in a correction of the request
    bool postponed; // the request is postponed
    const char* milkLine; // INT1 of the milk line afterwards
    const char* delivered; // KOL2 of milk and bread after "Из заявок"
    int shipped; // lines of the outgoing document
};

void PrintTo(const DeliveryCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrderDeliveryTest : public OrderTest, public ::testing::WithParamInterface<DeliveryCase> { };

// Request 800 asks for 10 milk with 4 delivered, and 5 bread. The store has 7 milk and 20 bread.
// "Из заявок" fills the outgoing document from the open lines of requests in work, and saving
// writes the delivered amounts back to each request line's KOL2.
TEST_P(OrderDeliveryTest, OpenLinesAreDeliveredByTheOutgoingDocument)
{
    const DeliveryCase c = GetParam();
    // The request is only corrected when a case changes it; "OpenLines" ships the fixture as it
    // stands.
    if (c.milkToggles || c.postponed) {
        auto* request = correctRequest(800);
        TDBGrid* grid = request->frmDetailMain->dbgrdDetail;
        // F3 is sent as a key press, so the grid needs the focus first.
        doctest::FocusInto(grid);
        for (int i = 0; i < c.milkToggles; ++i) {
            // Both the query and the grid's current index are moved to row 0, so each F3 acts on
            // the milk line.
            request->frmDetailMain->qryDetail->moveTo(0);
            grid->setCurrentIndex(grid->model()->index(0, 0));
            PressKey(grid, Qt::Key_F3);
            // F3 toggles the line. The first press (i 0) closes it and paints it in the stopped
            // colours, normal and selected, and the second press reopens it with no background.
            const bool closed = i % 2 == 0;
            EXPECT_EQ(grid->rowColors(0, false).background, closed ? order_colors::Stopped : QColor());
            EXPECT_EQ(grid->rowColors(0, true).background, closed ? order_colors::StoppedSelected : QColor());
        }
        // The bread line in row 1 keeps the default background, because only the current line is
        // toggled.
        EXPECT_EQ(grid->rowColors(1, false).background, QColor());
        if (c.postponed)
            request->actPostpone->trigger();
        saveEditor(request);
    }
    // The milk line's INT1 is 0 after an odd number of toggles and 1 otherwise. Postponing the
    // request leaves the line at 1.
    EXPECT_EQ(count("SELECT INT1 FROM DETAIL WHERE PRKEY=800"), c.milkLine);

    auto* issue = startDocument(QStringLiteral("Ромашка"));
    const int key = issue->documentKey();
    issue->actShipRequests->trigger();
    saveEditor(issue);
    // Worked "OpenLines": milk has 10 − 4 = 6 open and 7 in stock, so 6 goes and KOL2 becomes 10;
    // bread sends all 5, giving two outgoing lines. With milk closed only bread goes and milk
    // stays at 4. With the request postponed nothing goes.
    EXPECT_EQ(count("SELECT KOL2 FROM DETAIL WHERE PRKEY=800") + ' ' + count("SELECT KOL2 FROM DETAIL WHERE PRKEY=801"),
              c.delivered);
    EXPECT_EQ(lines(key).size(), c.shipped);

    // The request shows what was delivered.
    auto* viewer = open<TfrmDocOrder>(800);
    Query& q = *viewer->frmDetailMain->qryDetail;
    q.moveTo(0);
    // Row 0 is the milk line, so its KOL2 is the first number of the delivered pair, taken by
    // section(' ', 0, 0).
    EXPECT_EQ(q.field("KOL2").asMoney().toPlainText(), QString::fromUtf8(c.delivered).section(' ', 0, 0));
    // The delivered column is formatted like the asked quantity and cannot be edited in the
    // request.
    EXPECT_EQ(q.field("KOL2").displayFormat, q.field("KOL").displayFormat);
    EXPECT_TRUE(q.field("KOL2").readOnly);
    closeEditor(viewer);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderDeliveryTest,
                         ::testing::Values(DeliveryCase{"OpenLines", 0, false, "1", "10 5", 2},
                                           DeliveryCase{"MilkClosed", 1, false, "0", "4 5", 1},
                                           DeliveryCase{"MilkClosedAndReopened", 2, false, "1", "10 5", 2},
                                           DeliveryCase{"RequestPostponed", 0, true, "1", "4 0", 0}),
                         [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

TEST_F(OrderTest, DeliveryIsLimitedByStockAndTheRestStaysOpen)
{
    // 7 of milk in stock: the open rest of 6 goes; a second request line of
    // milk gets the one left.
    store.exec(
        {QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (802,800,101,3,0,15,0,15,1)")});
    auto* issue = startDocument(QStringLiteral("Ромашка"));
    issue->actShipRequests->trigger();
    saveEditor(issue);
    EXPECT_EQ(count("SELECT KOL2 FROM DETAIL WHERE PRKEY=800"), "10");
    EXPECT_EQ(count("SELECT KOL2 FROM DETAIL WHERE PRKEY=802"), "1");
    EXPECT_EQ(stock(101), "0");
}

// ---------------------------------------------------------------- prices

struct PriceCase {
    const char* name;
    const char* buyer;
    const char* goods; // the picking filter
    bool autoProd; // "Store_IssueAutoProd"
    const char* line; // UCH PERC PROD of the new line
};

void PrintTo(const PriceCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrderPriceTest : public OrderTest, public ::testing::WithParamInterface<PriceCase> {
protected:
    // Besides the price-list row for milk (UCH 100, PERC 20, PROD 120), a sale to buyer 212 gives
    // bread at PERC 5. The discount cases take their last discount from that sale.
    void SetUp() override
    {
        OrderTest::SetUp();
        // Milk is on the price list at 120.00; "Лютик" bought bread at 5 %.
        store.exec({QStringLiteral("INSERT INTO PRICES (PRKEY,LTVR,UCH,PERC,PROD,SIGN) VALUES (1,101,100,20,120,2)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (610,2,'8','2026-03-02',212)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (610,610,102,1,4,5,3.8)")});
    }
};

// UCH of a new line comes from the price list when the goods are on it (milk 120), else from stock
// (bread 4). With Store_IssueAutoProd on, PERC is the buyer's last discount on those goods and
// PROD is UCH less PERC %: 120 less 20 % is 96, and 4 less 5 % is 3.8. With the option off, or
// with no earlier sale, PERC is 0.
TEST_P(OrderPriceTest, NewLinesTakeThePriceListAndTheBuyersDiscount)
{
    const PriceCase c = GetParam();
    // The option is written as "-1" for on and "0" for off.
    WriteStoreOption(*dm, "Store_IssueAutoProd", c.autoProd ? "-1" : "0");
    auto* editor = startRequest(QString::fromUtf8(c.buyer));
    enterLinesAndPick(*editor, panel(), QString::fromUtf8(c.goods));
    Query& q = *editor->frmDetailMain->qryDetail;
    EXPECT_EQ(q.field("UCH").asMoney().toPlainText() + ' ' + q.field("PERC").asMoney().toPlainText() + ' '
                  + q.field("PROD").asMoney().toPlainText(),
              QString::fromUtf8(c.line));
    // A new line starts with nothing delivered (KOL2 0) and open (INT1 1).
    EXPECT_EQ(q.field("KOL2").asMoney().toPlainText() + ' ' + q.field("INT1").asString(), "0 1");
    typeIntoCell(*editor->frmDetailMain, "KOL", "2");
    editor->frmDetailMain->RefreshLines();
    const int key = editor->documentKey();
    saveEditor(editor);
    // The saved row reads "TVR KOL KOL2 UCH PERC PROD INT1". The filter picks milk 101 or bread
    // 102, so "ListPrice" expects "101 2 0 120 0 120 1".
    EXPECT_EQ(
        requestLines(key),
        QStringList{QStringLiteral("%1 2 0 %2 1").arg(c.goods == QByteArray("Мол") ? 101 : 102).arg(QString::fromUtf8(c.line))});
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderPriceTest,
                         ::testing::Values(PriceCase{"ListPrice", "Ромашка", "Мол", false, "120 0 120"},
                                           PriceCase{"ListPriceAndLastDiscount", "Ромашка", "Мол", true, "120 20 96"},
                                           PriceCase{"StockPrice", "Ромашка", "Хле", true, "4 0 4"},
                                           PriceCase{"StockPriceAndLastDiscount", "Лютик", "Хле", true, "4 5 3.8"},
                                           PriceCase{"NoSaleNoDiscount", "Лютик", "Мол", true, "120 0 120"}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

class OrderPurchasePriceTest : public OrderTest {
protected:
    // The base fixture gets price kind 1, under which the grid titles UCH and PERC as purchase
    // price and mark-up.
    OrderPurchasePriceTest() : OrderTest(1) { }
};

// With the automatic price off, the list row is taken as it stands: base 10, mark-up 30 % and PROD
// 13, which is 10 plus 30 %.
TEST_F(OrderPurchasePriceTest, ListRowGivesBasePriceAndMarkUp)
{
    WriteStoreOption(*dm, "Store_IssueAutoProd", "0");
    store.exec({QStringLiteral("INSERT INTO PRICES (PRKEY,LTVR,UCH,PERC,PROD,SIGN) VALUES (1,101,10,30,13,2)")});
    auto* editor = startRequest(QStringLiteral("Лютик"));
    TDBGrid* grid = editor->frmDetailMain->dbgrdDetail;
    EXPECT_EQ(grid->model()->headerData(doctest::GridColumn(grid, "UCH"), Qt::Horizontal).toString(), "Закуп. цена");
    EXPECT_EQ(grid->model()->headerData(doctest::GridColumn(grid, "PERC"), Qt::Horizontal).toString(), "% наценки");
    enterLinesAndPick(*editor, panel(), QStringLiteral("Мол"));
    Query& q = *editor->frmDetailMain->qryDetail;
    EXPECT_EQ(q.field("UCH").asMoney().toPlainText() + ' ' + q.field("PERC").asMoney().toPlainText() + ' '
                  + q.field("PROD").asMoney().toPlainText(),
              "10 30 13");
    closeEditor(editor);
}

// The status panes hold caption and value pairs: 2 lines, and 210,00, which is 10 × 15 + 5 × 12 at
// sale price.
TEST_F(OrderTest, EditorShowsTheLinesAndTheirTotal)
{
    auto* editor = correctRequest(800);
    TfrmDetail& frame = *editor->frmDetailMain;
    EXPECT_EQ(frame.statusText(0), "Позиций:");
    EXPECT_EQ(frame.statusText(1), "2");
    EXPECT_EQ(frame.statusText(2), "По продажной цене:");
    EXPECT_EQ(frame.statusText(3), "210,00");
    TDBGrid* grid = frame.dbgrdDetail;
    QStringList titles;
    // Hidden columns are skipped, so the list is the visible titles in grid order.
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(
        titles,
        (QStringList{"Наименование", "Заявил", "Получил", "Прод.цена", "Сумма прод.", "% скидки", "Отп.цена", "Сумма отп."}));
    // In a correction of a saved request the UCH field cannot be edited.
    EXPECT_TRUE(frame.qryDetail->field("UCH").readOnly);
    // The title ends with the buyer's name, which is "Ромашка" for request 800.
    EXPECT_TRUE(editor->windowTitle().endsWith(", Ромашка")) << editor->windowTitle().toStdString();
    SaveScreen(*editor, QStringLiteral("order-editor"));
    closeEditor(editor);
}

} // namespace
