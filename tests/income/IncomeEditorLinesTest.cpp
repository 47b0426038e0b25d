/*
 * Checks how lines are added to and removed from income document 500 opened for correction. Lines
 * can be picked from the panel, added by name through the goods catalog, added by code with an
 * answered quantity, or added from a group under the costing-price option. It also checks deleting
 * a milk line whose goods were partly issued. Answers to prompts are queued on the scripted
 * message service before the key or action that asks for them, and results are read from DETAIL
 * and stock rather than from the grid.
 */
#include "IncomeEditorTestSupport.h"

#include "PrjForms/Pick/GoodsSel.h"
#include "PrjForms/Vocs/VocsTvr.h"

#include <QPushButton>

namespace {

class IncomeLinesTest : public IncomeEditorTest {
protected:
    void TearDown() override
    {
        // Clears the goods-selection runner, because the group test's lambda captures its case by
        // reference and must not outlive the test.
        TfrmGoodsSel::SetRunner({});
        IncomeEditorTest::TearDown();
    }
    // The lines of the document as (TVR, KOL, PROD).
    QList<QStringList> lines(int key) const
    {
        return store.rows(QStringLiteral("SELECT TVR, KOL, PROD FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY").arg(key));
    }
};

TEST_F(IncomeLinesTest, PickedLineStartsWithTheStockPrice)
{
    auto* editor = correct(500);
    enterLinesAndPick(*editor, panel(), QStringLiteral("Хле"));
    // A picked line starts with quantity 0 and PROD 5, the bread price already in stock from
    // document 500.
    EXPECT_EQ(lines(500).last(), (QStringList{"102", "0", "5"}));
    closeEditor(editor);
}

TEST_F(IncomeLinesTest, AddByNameHasQuantityZero)
{
    auto* editor = correct(500);
    // The queued text answers the name prompt, and the catalog then opens filtered by it.
    messages.answerInput(true, QStringLiteral("Мол"));
    VocsModal::SetRunner([](QWidget& window) {
        auto& catalog = dynamic_cast<TfrmVocsTvr&>(window);
        EXPECT_EQ(catalog.edtFilter->text(), "Мол");
        EXPECT_EQ(catalog.btnOk->text(), "Выбрать");
        catalog.btnOk->click();
    });
    editor->mnitAddByName->trigger();
    EXPECT_EQ(lines(500).last(), (QStringList{"101", "0", "12"}));
    // A zero-quantity line adds nothing, so milk stays at 10 in minus 6 issued = 4.
    EXPECT_EQ(stock(101), "4");
    EXPECT_EQ(editor->frmDetailMain->qryDetail->recNo(), 2);
    closeEditor(editor);
}

TEST_F(IncomeLinesTest, AddByCodeTakesTheAnsweredQuantity)
{
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    auto* editor = correct(500);
    ASSERT_TRUE(editor->mnitAddByCode->isEnabled());
    // Ctrl+Insert asks first for the code and then for the quantity, so the answers are queued in
    // that order.
    messages.answerInput(true, QStringLiteral("4601")); // the code
    messages.answerInput(true, QStringLiteral("3")); // the quantity
    PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(lines(500).last(), (QStringList{"102", "3", "5"})) << messages.texts().join('|').toStdString();
    // Bread stock is 5 from document 500 plus the 3 added = 8.
    EXPECT_EQ(stock(102), "8");
    closeEditor(editor);
}

// autoProd sets Store_IssueAutoProd, goods is the row chosen in the dialog, and prod is the PROD
// the new line must get.
struct GroupCase {
    bool autoProd;
    int goods;
    const char* prod;
};

void PrintTo(const GroupCase& c, std::ostream* out)
{
    *out << (c.autoProd ? "auto price" : "stock price") << ", goods " << c.goods;
}

class IncomeFromGroupTest : public IncomeLinesTest, public ::testing::WithParamInterface<GroupCase> { };

TEST_P(IncomeFromGroupTest, AddFromGroupWithTheCostingPriceRule)
{
    const GroupCase c = GetParam();
    WriteStoreOption(*dm, "Store_IssueAutoProd", c.autoProd ? "-1" : "0");
    // A stock card with a price for the article too.
    store.exec(QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (900,103,0,28)"));
    auto* editor = correct(500);
    TfrmGoodsSel::SetRunner([&](TfrmGoodsSel& dialog) {
        TfrmGoodsSel::GoodsRow row;
        row.tvr = c.goods;
        dialog.ChooseRow(row);
        return dialog.result();
    });
    messages.answerInput(true, QStringLiteral("2"));
    // Shift+Insert opens the group selection and then asks for the quantity, which is answered
    // with 2.
    PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(lines(500).last(), (QStringList{QString::number(c.goods), "2", c.prod}));
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(Cases, IncomeFromGroupTest,
                         ::testing::Values(GroupCase{true, 103, "30"}, // an article with a costing: its catalog price
                                           GroupCase{true, 102, "5"}, // other goods: the stock price
                                           GroupCase{false, 103, "28"}), // option off: the stock price
                         [](const ::testing::TestParamInfo<GroupCase>& info) {
                             return std::string(info.param.autoProd ? "AutoProd" : "NoAutoProd") + "Goods"
                                 + std::to_string(info.param.goods);
                         });

// Deleting the milk line: 10 came in, only 4 are left.
const QString kShortText = "Товар \"Молоко, л\", кол-во 4,00\rне удается удалить!\r"
                           "Его выписывали в накладной №Р-7 от 12.03.2026 (в количестве 6,00).";

TEST_F(IncomeLinesTest, LineShortInStockIsKeptOnCancel)
{
    auto* editor = correct(500);
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    frame.qryDetail->first();
    // Answers are taken in the order asked: the delete confirmation first, then the shortage
    // warning.
    messages.answer(MessageService::Yes); // "Вы уверенны, что хотите удалить запись?"
    messages.answer(MessageService::Cancel); // the shortage warning
    PressKey(frame.dbgrdDetail, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, "Вы уверенны, что хотите удалить запись?");
    EXPECT_EQ(messages.shown[1].caption, "Удаление товара");
    EXPECT_EQ(messages.shown[1].text, kShortText);
    // Cancel keeps both lines. Removing the 10 milk that came in would leave 6 issued against
    // stock that is no longer there.
    EXPECT_EQ(lines(500).size(), 2);
    EXPECT_EQ(stock(101), "4");
    EXPECT_EQ(frame.lineCount(), 2);
    closeEditor(editor);
}

// Answers the shortage warning with Retry after the issue was taken back.
class RetryingMessages : public ScriptedMessages {
public:
    // Runs once, on the first Retry of the shortage warning; std::exchange clears it before the
    // call, so a second Retry does not run it again.
    std::function<void()> beforeRetry;
    int question(QWidget* owner, const QString& caption, const QString& text, int buttons, int defaultButton, Kind icon) override
    {
        if (caption == "Удаление товара") {
            // The shortage warning must offer Retry and Cancel, with Cancel as the default.
            EXPECT_EQ(buttons, Retry | Cancel);
            EXPECT_EQ(defaultButton, Cancel);
        }
        const int answer = ScriptedMessages::question(owner, caption, text, buttons, defaultButton, icon);
        if (caption == "Удаление товара" && answer == Retry && beforeRetry)
            std::exchange(beforeRetry, nullptr)();
        return answer;
    }
};

TEST_F(IncomeLinesTest, RetryReadsTheStockAgain)
{
    RetryingMessages retrying;
    ScriptedMessages::Install install(retrying);
    retrying.beforeRetry = [this] { store.exec(QStringLiteral("DELETE FROM DETAIL WHERE PRKEY=600")); };
    auto* editor = correct(500);
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    frame.qryDetail->first();
    retrying.answer(MessageService::Yes);
    retrying.answer(MessageService::Retry);
    PressKey(frame.dbgrdDetail, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(retrying.shown.size(), 2);
    EXPECT_EQ(lines(500), (QList<QStringList>{{"102", "5", "5"}}));
    EXPECT_EQ(stock(101), "0");
    closeEditor(editor);
}

TEST_F(IncomeLinesTest, DocumentWithALineShortInStockIsNotDeleted)
{
    // The database refuses the deletion before the lines are touched.
    auto* viewer = open<TfrmDocOperDetailIncome>(500);
    messages.answer(MessageService::Yes);
    // The guard shows that the viewer stays open after the refused deletion.
    QPointer<TfrmDoc> guard(viewer);
    viewer->actDelete->trigger();
    settle();
    EXPECT_EQ(messages.texts(),
              (QStringList{"Вы уверенны, что хотите удалить документ?", "Заявленного количества товара нет на складе!"}));
    EXPECT_EQ(lines(500).size(), 2);
    EXPECT_EQ(stock(101), "4");
    EXPECT_EQ(stock(102), "5");
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY=500"), "1");
    ASSERT_FALSE(guard.isNull());
    closeEditor(viewer);
}

} // namespace
