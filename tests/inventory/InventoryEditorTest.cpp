// The stocktaking editor: lines from the stock, counting by hand and by
// code, the totals, the completion and the completed document.
#include "InventoryTestSupport.h"

#include "support/Screens.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// ---------------------------------------------------------------- filling

struct FillCase {
    const char* name;
    int group; // -1: groups off
    // When false, the test writes AutoFillKOL as "0", so counts start at 0 instead of at the
    // stock.
    bool autoFill;
    // Each line reads name|stock|count|surplus|shortage|price as the grid shows it.
    QStringList lines;
    const char* comment;
    // The surplus total, then the shortage total.
    QStringList totals;
};

// Gives the parameter's name to gtest output instead of a byte dump.
void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

class InventoryFillTest : public InventoryTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(InventoryFillTest, ANewStocktakingListsTheGoodsInStock)
{
    const FillCase& c = GetParam();
    if (c.group >= 0)
        chooseGroup(c.group);
    if (!c.autoFill)
        WriteStoreOption(*dm, "Option.Inventory.AutoFillKOL", "0");
    auto* editor = open<TfrmDocInventory>();
    EXPECT_EQ(shownLines(*editor), c.lines);
    EXPECT_EQ(editor->edtComment->text(), QString::fromUtf8(c.comment));
    EXPECT_EQ(totalsShown(*editor), c.totals);
    // Status panel 1 shows the number of lines.
    EXPECT_EQ(editor->frmDetailMain->statusText(1), QString::number(c.lines.size()));
    EXPECT_TRUE(messages.shown.isEmpty());
    // Saving writes the header as in work (INT1 0) and stores the comment in ETC as COMMENT=
    // followed by the text and character 0x01.
    editor->actSave->trigger();
    settle();
    EXPECT_EQ(store.rows(QStringLiteral("SELECT INT1, ETC FROM OPER WHERE TYP=15")),
              (QList<QStringList>{{"0", QStringLiteral("COMMENT=") + QString::fromUtf8(c.comment) + QChar(0x01)}}));
}

// In CountedFromZero every stocked line is short by its whole stock: 10×12 + 3×2,50 + 20×4 =
// 207,50. The cake has neither stock nor price and stays blank in both cases. OneGroup lists only
// group 7 and names it in the comment.
INSTANTIATE_TEST_SUITE_P(
    Fill, InventoryFillTest,
    ::testing::Values(FillCase{"AllGoods",
                               -1,
                               true,
                               {"Молоко, л|10|10|||12,00", "Соль, кг|3|3|||2,50", "Торт, шт||0|||", "Хлеб|20|20|||4,00"},
                               "Весь товар",
                               {"0,00", "0,00"}},
                      FillCase{"CountedFromZero",
                               -1,
                               false,
                               {"Молоко, л|10|0||10|12,00", "Соль, кг|3|0||3|2,50", "Торт, шт||0|||", "Хлеб|20|0||20|4,00"},
                               "Весь товар",
                               {"0,00", "207,50"}},
                      FillCase{"OneGroup", 7, true, {"Соль, кг|3|3|||2,50"}, "Группа товара: Бакалея", {"0,00", "0,00"}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, CancellingTheGroupMakesNoDocument)
{
    // Here the group choice ends with OpenWithin returning false. The editor deletes itself, so
    // the QPointer turns null, and no stocktaking is written.
    chooseGroup(0);
    auto info = std::make_unique<TDocInfo>();
    QPointer<TfrmDocInventory> editor = new TfrmDocInventory(*dm, nullptr);
    EXPECT_FALSE(editor->OpenWithin(std::move(info)));
    settle();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(stocktakings(), "0");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(InventoryTest, AGroupWithoutGoodsIsReported)
{
    // Group 8 holds no goods: a message is shown, the grid stays empty, and closing leaves no
    // document.
    chooseGroup(8);
    auto* editor = open<TfrmDocInventory>();
    EXPECT_EQ(messages.texts(), QStringList{"Товар для инвентаризации не найден. Проверьте сравочник товара или группу товара."});
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 0);
    closeEditor(editor);
    EXPECT_EQ(stocktakings(), "0");
}

// ---------------------------------------------------------------- counting

TEST_F(InventoryTest, CountsTypedInTheGridMakeSurplusesShortagesAndHeaderTotals)
{
    auto* editor = open<TfrmDocInventory>();
    countInGrid(*editor, 101, "12.5");
    countInGrid(*editor, 102, "17");
    countInGrid(*editor, 103, "2");
    // Milk 12,5 against 10 is 2,5 over, and 2,5×12,00 = 30,00. Bread 17 against 20 is 3 short, and
    // 3×4,00 = 12,00. The cake's 2 over has no price and adds nothing.
    EXPECT_EQ(shownLines(*editor),
              (QStringList{"Молоко, л|10|12,5|2,5||12,00", "Соль, кг|3|3|||2,50", "Торт, шт||2|2||", "Хлеб|20|17||3|4,00"}));
    EXPECT_EQ(totalsShown(*editor), (QStringList{"30,00", "12,00"}));
    // The counts are written at once; the header's totals with the header.
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=101 AND LKOP>1000"), "12.5");
    editor->actSave->trigger();
    settle();
    // The header's SUCH and SPROD hold the surplus and shortage totals.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT SUCH, SPROD FROM OPER WHERE TYP=15")), (QList<QStringList>{{"30", "12"}}));
}

TEST_F(InventoryTest, CountingByCodeAddsToTheCount)
{
    // "-1" turns codes on, which shows the search action and the barcode column.
    WriteStoreOption(*dm, "Option.Inventory.UseGoodsCode", "-1");
    auto* editor = open<TfrmDocInventory>();
    EXPECT_TRUE(editor->actSearch->isVisible());
    EXPECT_FALSE(
        editor->frmDetailMain->dbgrdDetail->isColumnHidden(doctest::GridColumn(editor->frmDetailMain->dbgrdDetail, "BARCODE")));
    // Each pass answers the code prompt with 4600 and the quantity prompt with 1, then starts the
    // search with F7 in the grid.
    for (int scan = 0; scan < 2; ++scan) {
        messages.answerInput(true, "4600");
        messages.answerInput(true, "1");
        doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
        PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_F7);
        settle();
    }
    // Each scan adds 1 to the 3 in stock, giving 5. The 2 over at 2,50 makes the 5,00 surplus.
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=104 AND LKOP>1000"), "5");
    EXPECT_EQ(totalsShown(*editor), (QStringList{"5,00", "0,00"}));
    // The code prompt starts empty and the quantity prompt starts at 1 on each scan.
    EXPECT_EQ(messages.prefills, (QStringList{"", "1", "", "1"}));

    messages.clear();
    messages.answerInput(true, "999");
    editor->mnitFindByCode->trigger();
    // An unknown code gets its prompt and then a not-found message.
    EXPECT_EQ(messages.texts(), (QStringList{"Введите код товара", "Код товара 999 не найден !"}));
}

TEST_F(InventoryTest, ACountBelowZeroIsRefusedAtEntry)
{
    const QString refused = QStringLiteral("Фактическое количество не может быть отрицательным!");
    WriteStoreOption(*dm, "Option.Inventory.UseGoodsCode", "-1");
    auto* editor = open<TfrmDocInventory>();
    TfrmDetail& frame = *editor->frmDetailMain;

    // By code: 3 counted, 20 taken away.
    messages.answerInput(true, "4600");
    messages.answerInput(true, "-20");
    doctest::FocusInto(frame.dbgrdDetail);
    PressKey(frame.dbgrdDetail, Qt::Key_F7);
    settle();
    EXPECT_TRUE(messages.texts().contains(refused)) << messages.texts().join('|').toStdString();
    // Adding -20 to 3 would go below zero, so it is refused. The count stays 3 and the line is not
    // left in editing.
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=104 AND LKOP>1000"), "3");
    EXPECT_FALSE(frame.qryDetail->isEditing());

    // Typed into the grid: refused, nothing written; corrected, written.
    messages.clear();
    countInGrid(*editor, 101, "-5");
    EXPECT_FALSE(messages.texts().isEmpty());
    // Every message shown is the refusal, however many times it appears.
    EXPECT_EQ(messages.texts().filter(refused).size(), messages.texts().size()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=101 AND LKOP>1000"), "10");
    // The line stays as typed, to be corrected.
    ASSERT_TRUE(frame.qryDetail->isEditing());
    EXPECT_EQ(frame.qryDetail->field("TVR").asInteger(), 101);
    messages.clear();
    // Correcting to 7 and leaving the row with Up posts it without any message.
    typeIntoCell(frame, QStringLiteral("KOL"), QStringLiteral("7"));
    PressKey(frame.dbgrdDetail, Qt::Key_Up);
    settle();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE TVR=101 AND LKOP>1000"), "7");

    // The stocktaking completes.
    messages.answer(MessageService::Yes);
    // A line refused and then corrected does not block completion, which sets INT1 to 1.
    editor->actComplete->trigger();
    settle();
    EXPECT_EQ(store.rows(QStringLiteral("SELECT INT1 FROM OPER WHERE TYP=15")), (QList<QStringList>{{"1"}}));
}

TEST_F(InventoryTest, WithoutCodesThereIsNoSearch)
{
    auto* editor = open<TfrmDocInventory>();
    // Without codes the search is hidden, and its menu item does nothing and shows nothing.
    EXPECT_FALSE(editor->actSearch->isVisible());
    editor->mnitFindByCode->trigger();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// ---------------------------------------------------------------- completion

struct CompletionCase {
    const char* name;
    // Goods key and quantity typed into the grid before completing.
    QList<std::pair<int, const char*>> counts;
    // The whole confirmation text, which lists only the kinds of document that will be created.
    const char* question;
    QStringList documents; // "TYP LPART SUCH" of the documents numbered "переучет"
};

void PrintTo(const CompletionCase& c, std::ostream* out)
{
    *out << c.name;
}

class InventoryCompletionTest : public InventoryTest, public ::testing::WithParamInterface<CompletionCase> { };

TEST_P(InventoryCompletionTest, CompletingBooksTheDifferencesAndClosesTheStocktaking)
{
    const CompletionCase& c = GetParam();
    QPointer<TfrmDocInventory> editor = open<TfrmDocInventory>();
    for (const auto& [goods, quantity] : c.counts)
        countInGrid(*editor, goods, QString::fromUtf8(quantity));
    messages.clear();
    messages.answer(MessageService::Yes);
    editor->actComplete->trigger();
    settle();
    // On Yes the editor closes itself.
    EXPECT_TRUE(editor.isNull());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Завершить документ?");
    EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.question));
    // Completion numbers its documents 'переучет'. Ordered by TYP, 1 is the surplus "Приход" and 2
    // the shortage "Расход", and SUCH holds the 30 and 12 of the counting example.
    QStringList documents;
    for (const QStringList& row :
         store.rows(QStringLiteral("SELECT TYP, LPART, SUCH FROM OPER WHERE NUM='переучет' ORDER BY TYP")))
        documents << row.join(' ');
    EXPECT_EQ(documents, c.documents);
    EXPECT_EQ(count("SELECT INT1 FROM OPER WHERE TYP=15"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Completion, InventoryCompletionTest,
    ::testing::Values(CompletionCase{"NoDifferences",
                                     {},
                                     "ВНИМАНИЕ!\r\rЭтот документ переучета будет закрыт навсегда для дальнейшей обработки.\r\r"
                                     "Вы уверенны что хотите его завершить?",
                                     {}},
                      CompletionCase{"SurplusesAndShortages",
                                     {{101, "12.5"}, {102, "17"}},
                                     "ВНИМАНИЕ!\r\rБудут созданы документы: \r- для излишков документ \"Приход\"\r"
                                     "- для недостачи документ \"Расход\"\r\r"
                                     "Этот документ переучета будет закрыт навсегда для дальнейшей обработки.\r\r"
                                     "Вы уверенны что хотите его завершить?",
                                     {"1 2 30", "2 5 12"}},
                      CompletionCase{"ShortagesOnly",
                                     {{102, "17"}},
                                     "ВНИМАНИЕ!\r\rБудут созданы документы: \r- для недостачи документ \"Расход\"\r\r"
                                     "Этот документ переучета будет закрыт навсегда для дальнейшей обработки.\r\r"
                                     "Вы уверенны что хотите его завершить?",
                                     {"2 5 12"}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST_F(InventoryTest, RefusingTheQuestionKeepsTheStocktakingInWork)
{
    QPointer<TfrmDocInventory> editor = open<TfrmDocInventory>();
    countInGrid(*editor, 102, "17");
    // No leaves the editor open and creates no document.
    messages.answer(MessageService::No);
    editor->actComplete->trigger();
    EXPECT_FALSE(editor.isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE NUM='переучет'"), "0");
    closeEditor(editor);
}

TEST_F(InventoryTest, ACompletionThatFailsLeavesNothingWrittenAndTheStocktakingInWork)
{
    QPointer<TfrmDocInventory> editor = open<TfrmDocInventory>();
    countInGrid(*editor, 101, "12");
    countInGrid(*editor, 102, "15");
    // The stocktaking is saved and reopened, so completion runs on a stored document that is being
    // corrected.
    editor->actSave->trigger();
    settle();
    const int key = count("SELECT PRKEY FROM OPER WHERE TYP=15").toInt();
    editor = open<TfrmDocInventory>(key);
    editor->actCorrect->trigger();
    // Bread sold meanwhile: the shortage of 5 is more than the 3 left.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,2,'9','2026-03-11',201)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (600,600,102,17,4,0,4)")});
    // The snapshot is taken after the sale, so it is the store just before completion.
    const QList<QStringList> before = store.snapshot();
    messages.clear();
    messages.answer(MessageService::Yes);
    editor->actComplete->trigger();
    settle();
    ASSERT_FALSE(editor.isNull());
    // The question comes first, then the error.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, "Заявленного количества товара нет на складе!");
    EXPECT_EQ(store.snapshot(), before);
    // The whole completion is undone, and the Complete action stays available.
    EXPECT_TRUE(editor->actComplete->isVisible());
    // Still held by this editor: another workstation cannot complete it now.
    auto other = openModule();
    fb::Transaction tr(other->dbMain);
    EXPECT_THROW(trade::CompleteStocktaking(tr, key), std::exception);
    closeEditor(editor);
}

TEST_F(InventoryTest, ACompletedStocktakingOpensReadOnly)
{
    QPointer<TfrmDocInventory> editor = open<TfrmDocInventory>();
    messages.answer(MessageService::Yes);
    editor->actComplete->trigger();
    settle();
    // Completing with no counts still closes the stocktaking.
    const int key = count("SELECT PRKEY FROM OPER WHERE TYP=15").toInt();
    editor = open<TfrmDocInventory>(key);
    EXPECT_TRUE(editor->isCompleted());
    // A completed stocktaking hides every editing, printing, export, sort and search action, and
    // its lines are read-only.
    for (QAction* hidden : {editor->actCorrect, editor->actDelete, editor->actPrint, editor->actExport, editor->actSort,
                            editor->actSave, editor->actComplete, editor->actSearch})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    EXPECT_FALSE(editor->frmDetailMain->linesEditable());
    SaveScreen(*editor, QStringLiteral("stocktaking-completed"));
    closeEditor(editor);
}

TEST_F(InventoryTest, AStocktakingInWorkIsCorrectedAndItsCountsKept)
{
    WriteStoreOption(*dm, "Option.Inventory.UseGoodsCode", "-1");
    QPointer<TfrmDocInventory> editor = open<TfrmDocInventory>();
    SaveScreen(*editor, QStringLiteral("stocktaking-new"));
    countInGrid(*editor, 101, "9");
    closeEditor(editor); // a new document closed without saving goes
    EXPECT_EQ(stocktakings(), "0");

    editor = open<TfrmDocInventory>();
    countInGrid(*editor, 101, "9");
    editor->actSave->trigger();
    settle();
    const int key = count("SELECT PRKEY FROM OPER WHERE TYP=15").toInt();
    editor = open<TfrmDocInventory>(key);
    // A saved stocktaking reopens showing Correct, while Complete and search stay hidden until
    // Correct is triggered.
    EXPECT_TRUE(editor->actCorrect->isVisible());
    EXPECT_FALSE(editor->actComplete->isVisible());
    EXPECT_FALSE(editor->actSearch->isVisible());
    // The totals come from the saved count: milk 9 against 10 is one short at 12,00.
    EXPECT_EQ(totalsShown(*editor), (QStringList{"0,00", "12,00"}));
    editor->actCorrect->trigger();
    EXPECT_TRUE(editor->actComplete->isVisible());
    EXPECT_TRUE(editor->actSearch->isVisible());
    EXPECT_EQ(shownLines(*editor).first(), "Молоко, л|10|9||1|12,00");
    closeEditor(editor);
}

} // namespace
