/*
 * Drives the goods selection dialogs through their static Execute entry points. Each test installs
 * a runner with Dialog::SetRunner, and Execute calls it in place of showing the dialog modally.
 * The runner acts on the dialog with keys, actions or mouse clicks and returns dialog.result().
 * Answers queued with messages.answerInput are consumed in order by the filter and quantity
 * prompts. messages.prefills records the text each prompt started with. The chosen goods come back
 * as a value list string, which Entries flattens into name=value pairs.
 */
#include "PickTestStore.h"

#include "PrjForms/Pick/GoodsSelDialogs.h"
#include "core/MessageTexts.h"
#include "core/ValueList.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace {

using Dialog = TfrmGoodsSel;

// The value list as name → value pairs, in a fixed order.
QStringList Entries(const QString& values)
{
    // Names are read in a fixed order, and a name absent from the list is skipped, so income
    // results simply have no MINUS entry.
    QStringList entries;
    for (const char* name : {"TVR", "KOL", "PROD", "MINUS"}) {
        if (ListHasName(values, name))
            entries << QStringLiteral("%1=%2").arg(name, ReadListValue(values, name));
    }
    return entries;
}

class GoodsSelTest : public PickStoreTest {
protected:
    void TearDown() override
    {
        // The runner captures this test's locals by reference, so it is cleared before the
        // fixture, and those locals, go away.
        Dialog::SetRunner({});
        PickStoreTest::TearDown();
    }

    // Moves the list dialog to the goods and presses Enter in its grid.
    static void enterGoods(Dialog& dialog, int tvr)
    {
        // Assumes the list variant of the dialog. The ASSERT only leaves this helper, not the
        // calling test.
        auto& list = static_cast<TfrmGoodsSelList&>(dialog);
        // locate moves the query's current row to the goods, and that row is what Enter acts on.
        ASSERT_TRUE(list.qrySelect->locate("TVR", tvr));
        PressKey(list.dbgrdSelect, Qt::Key_Return);
    }

    // Returns the LNAM column of every row in the list dialog's query, in query order.
    static QStringList listedGoods(Dialog& dialog)
    {
        auto& list = static_cast<TfrmGoodsSelList&>(dialog);
        // fetchAll first, so rowCount covers every row and not just the ones fetched so far.
        list.qrySelect->fetchAll();
        QStringList names;
        for (int row = 0; row < list.qrySelect->rowCount(); ++row)
            names << list.qrySelect->rowValue(row, list.qrySelect->field("LNAM").index()).toString();
        return names;
    }

    // Inputs asked so far: caption / prompt.
    QStringList inputs() const
    {
        // Keeps only Input prompts, as "caption / prompt", so errors shown between them do not
        // disturb the order.
        QStringList asked;
        for (const auto& s : messages.shown) {
            if (s.kind == MessageService::Kind::Input)
                asked << s.caption + " / " + s.text;
        }
        return asked;
    }

    // Receives the value list that Execute writes.
    QString values;
    // Counts runner calls; zero means Execute decided without ever running the list dialog.
    int runs = 0;
};

// Built in the same "caption / prompt" form that inputs() returns.
const QString kFilterInput = QStringLiteral("Установите фильтр / Фильтр:");
const QString kQuantityInput = QStringLiteral("Укажите требуемое кол-во / Количество:");

// answered=false cancels the quantity prompt, and kol is the KOL expected in the result.
struct BelowZeroCase {
    bool answered;
    const char* answer;
    const char* kol;
};

void PrintTo(const BelowZeroCase& c, std::ostream* os)
{
    *os << "KOL " << c.kol;
}

class IssueBelowZeroTest : public GoodsSelTest, public ::testing::WithParamInterface<BelowZeroCase> { };

// The issue list filtered by "сок" shows only goods 1. The quantity prompt starts from its stock,
// -3. Cancelling keeps -3, and answering "2,5" gives 2.5, so a decimal comma is accepted. The
// limit of 100 plays no part.
TEST_P(IssueBelowZeroTest, AsksWithStockPrefilledAndCancelKeepsStock)
{
    messages.answerInput(true, "сок");
    Dialog::SetRunner([&](Dialog& dialog) {
        ++runs;
        EXPECT_EQ(dialog.windowTitle(), "Добавить товар");
        EXPECT_EQ(dialog.lblHint->text(), "<Enter>- выбрать <Esc>- Отказаться <CTRL+F>-Фильтр");
        EXPECT_EQ(listedGoods(dialog), QStringList{"Сок яблочный"});
        // Queued before Enter, because Enter asks for the quantity immediately.
        messages.answerInput(GetParam().answered, GetParam().answer);
        enterGoods(dialog, 1);
        return dialog.result();
    });
    EXPECT_TRUE(
        TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар", Money::fromInt(100), false, values));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inputs(), (QStringList{kFilterInput, kQuantityInput}));
    // The filter prompt starts empty, and the quantity prompt starts from the stock of goods 1.
    EXPECT_EQ(messages.prefills, (QStringList{"", "-3"}));
    EXPECT_EQ(Entries(values), (QStringList{"TVR=1", QStringLiteral("KOL=%1").arg(GetParam().kol), "PROD=10.5", "MINUS=1"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, IssueBelowZeroTest,
                         ::testing::Values(BelowZeroCase{false, "", "-3"}, BelowZeroCase{true, "2,5", "2.5"}));

struct AutoCase {
    qint64 limit;
    const char* kol;
};

void PrintTo(const AutoCase& c, std::ostream* os)
{
    *os << "limit " << c.limit;
}

class IssueAutoTest : public GoodsSelTest, public ::testing::WithParamInterface<AutoCase> { };

// With the automatic flag set, no quantity is asked and KOL is the smaller of stock and limit. For
// goods 2 with stock 5, limit 2 gives 2 and limit 7 gives 5.
TEST_P(IssueAutoTest, TakesStockUpToLimitWithoutAsking)
{
    messages.answerInput(true, "");
    Dialog::SetRunner([&](Dialog& dialog) {
        enterGoods(dialog, 2);
        return dialog.result();
    });
    EXPECT_TRUE(TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар",
                                                               Money::fromInt(GetParam().limit), true, values));
    EXPECT_EQ(inputs(), QStringList{kFilterInput});
    EXPECT_EQ(Entries(values), (QStringList{"TVR=2", QStringLiteral("KOL=%1").arg(GetParam().kol), "PROD=7.25", "MINUS=0"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, IssueAutoTest, ::testing::Values(AutoCase{2, "2"}, AutoCase{7, "5"}));

TEST_F(GoodsSelTest, IssueAsksWithinStockAndCancelKeepsDialogOpen)
{
    messages.answerInput(true, "хлеб");
    Dialog::SetRunner([&](Dialog& dialog) {
        // No stock: refused, the dialog stays.
        EXPECT_FALSE(dialog.ChooseRow({2, Money(), 0}));
        EXPECT_EQ(messages.shown.last().kind, MessageService::Kind::Error);
        EXPECT_EQ(messages.shown.last().text, "Необходимо выбрать товар с остатком больше 0!");
        EXPECT_TRUE(dialog.isVisible());
        // Cancel of the quantity: still open, nothing chosen.
        messages.answerInput(false);
        enterGoods(dialog, 2);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // Above the stock: said so, and asked again.
        messages.answerInput(true, "7");
        messages.answerInput(true, "4");
        enterGoods(dialog, 2);
        return dialog.result();
    });
    EXPECT_TRUE(
        TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар", Money::fromInt(100), false, values));
    EXPECT_TRUE(messages.contains("Вы можете выписать не более 5 позиций!"));
    // After the filter prompt come three prompts: the cancelled one (from stock 5), the one
    // answered "7" (from stock 5), and the retry (from "7").
    EXPECT_EQ(messages.prefills.mid(1), (QStringList{"5", "5", "7"}));
    EXPECT_EQ(Entries(values), (QStringList{"TVR=2", "KOL=4", "PROD=7.25", "MINUS=0"}));
}

// Escape in the grid re-asks the filter, starting from "сок". No further answer is queued, and
// Execute then returns false and empties values, which held "old".
TEST_F(GoodsSelTest, EscapeGoesBackToFilterAndCancelledFilterChoosesNothing)
{
    messages.answerInput(true, "сок");
    Dialog::SetRunner([&](Dialog& dialog) {
        ++runs;
        PressKey(static_cast<TfrmGoodsSelList&>(dialog).dbgrdSelect, Qt::Key_Escape);
        return dialog.result();
    });
    values = "old";
    EXPECT_FALSE(
        TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар", Money::fromInt(1), false, values));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(inputs(), (QStringList{kFilterInput, kFilterInput}));
    EXPECT_EQ(messages.prefills, (QStringList{"", "сок"}));
    EXPECT_TRUE(values.isEmpty());
}

// A filter the store cannot take ("ä", 300 characters) is refused in
// Russian before the engine sees it and asked again with the text typed.
TEST_F(GoodsSelTest, AFilterTheStoreCannotTakeIsRefusedAndAskedAgain)
{
    // The prompt is fed three answers in turn: text with "ä", then 300 characters, then a cancel.
    // Each refusal re-asks starting from the text just typed. Nothing reaches the runner, so runs
    // stays 0.
    const QString tooLong(300, u'a');
    messages.answerInput(true, "Käse");
    messages.answerInput(true, tooLong);
    messages.answerInput(false);
    Dialog::SetRunner([&](Dialog& dialog) {
        ++runs;
        return dialog.result();
    });
    EXPECT_FALSE(
        TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар", Money::fromInt(1), false, values));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.prefills, (QStringList{"", "Käse", tooLong}));
    QStringList refusals;
    for (const auto& shown : messages.shown)
        if (shown.kind == MessageService::Kind::Error)
            refusals << shown.text;
    // The expected errors come from the same Msg templates: the refused character, then length 300
    // against a limit of 255.
    EXPECT_EQ(refusals, (QStringList{Msg::TextCharacterRefused.arg("ä"), Msg::TextTooLong.arg(300).arg(255)}));
}

// The unfiltered issue list holds goods 1 and 2. Ctrl+F asks with its own caption and text, and
// "ХЛЕБ" narrows the list to goods 2 regardless of case. After Escape, the filter prompt starts
// from that newest filter.
TEST_F(GoodsSelTest, CtrlFListsByNewFilter)
{
    messages.answerInput(true, "");
    Dialog::SetRunner([&](Dialog& dialog) {
        auto& list = static_cast<TfrmGoodsSelList&>(dialog);
        EXPECT_EQ(listedGoods(dialog), (QStringList{"Сок яблочный", "Хлеб белый"}));
        EXPECT_EQ(list.actFilter->shortcut(), QKeySequence("Ctrl+F"));
        messages.answerInput(true, "ХЛЕБ");
        list.actFilter->trigger();
        EXPECT_EQ(messages.shown.last().caption, "Укажите параметры:");
        EXPECT_EQ(messages.shown.last().text, "Фильтр");
        EXPECT_EQ(listedGoods(dialog), QStringList{"Хлеб белый"});
        PressKey(list.dbgrdSelect, Qt::Key_Escape);
        return dialog.result();
    });
    EXPECT_FALSE(
        TfrmOperDetailCtgStoreBaseExpGoodsSel::Execute(*dm, owner.get(), "Добавить товар", Money::fromInt(1), false, values));
    EXPECT_EQ(messages.prefills.last(), "ХЛЕБ"); // the filter asked again starts from the last one
}

TEST_F(GoodsSelTest, IncomeProposesOneAndCancelKeepsDialogOpen)
{
    // "48200" is part of both the 4820001 and 4820002 barcodes, so goods 6 and 1 are listed,
    // sorted by name. The income list includes goods 6 even though its stock is 0.
    messages.answerInput(true, "48200");
    Dialog::SetRunner([&](Dialog& dialog) {
        EXPECT_EQ(listedGoods(dialog), (QStringList{"Сок томатный", "Сок яблочный"}));
        auto& list = static_cast<TfrmGoodsSelList&>(dialog);
        EXPECT_NO_THROW(GridColumnIndex(list.dbgrdSelect, "BARCODE"));
        messages.answerInput(false);
        enterGoods(dialog, 6);
        EXPECT_TRUE(dialog.isVisible());
        messages.answerInput(true, "3");
        enterGoods(dialog, 6);
        return dialog.result();
    });
    EXPECT_TRUE(TfrmOperDetailCtgStoreBaseComeGoodsSelByCode::Execute(*dm, owner.get(), "Добавить по коду", Money::fromInt(100),
                                                                      false, values));
    // Income quantities start from "1", both when cancelled and when asked again, and the income
    // value list has no MINUS.
    EXPECT_EQ(messages.prefills.mid(1), (QStringList{"1", "1"}));
    EXPECT_EQ(Entries(values), (QStringList{"TVR=6", "KOL=3", "PROD=30"}));
}

// issue picks the expense variant; entries are the expected value list pairs.
struct ExactCodeCase {
    bool issue;
    const char* code;
    QStringList entries;
};

void PrintTo(const ExactCodeCase& c, std::ostream* os)
{
    *os << (c.issue ? "issue " : "income ") << c.code;
}

class ExactCodeTest : public GoodsSelTest, public ::testing::WithParamInterface<ExactCodeCase> { };

// "4820" matches goods 2's barcode exactly, even though it is also the start of two other
// barcodes, so goods 2 is taken without running the list. With the automatic flag set, KOL is the
// limit: 5000 units is 0.5, the same scale as price 10.5 = 105000 units.
TEST_P(ExactCodeTest, CodeOfOneGoodsIsTakenWithoutTheList)
{
    messages.answerInput(true, GetParam().code);
    Dialog::SetRunner([&](Dialog& dialog) {
        ++runs;
        return dialog.result();
    });
    const bool chosen = GetParam().issue
        ? TfrmOperDetailCtgStoreBaseExpGoodsSelByCode::Execute(*dm, owner.get(), "Код", Money::fromUnits(5000), true, values)
        : TfrmOperDetailCtgStoreBaseComeGoodsSelByCode::Execute(*dm, owner.get(), "Код", Money::fromUnits(5000), true, values);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Entries(values), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactCodeTest,
                         ::testing::Values(ExactCodeCase{false, "4820", {"TVR=2", "KOL=0.5", "PROD=7.25"}},
                                           ExactCodeCase{true, "4820", {"TVR=2", "KOL=0.5", "PROD=7.25", "MINUS=0"}}));

// The services variant lists only goods 3. Cancelling the quantity keeps its starting value of 1.
TEST_F(GoodsSelTest, ServicesAskQuantityAndCancelKeepsOne)
{
    messages.answerInput(true, "");
    Dialog::SetRunner([&](Dialog& dialog) {
        EXPECT_EQ(listedGoods(dialog), QStringList{"Доставка"});
        messages.answerInput(false);
        enterGoods(dialog, 3);
        return dialog.result();
    });
    EXPECT_TRUE(TfrmOperDetailCtgStoreBaseExpGoodsSelUTM::Execute(*dm, owner.get(), "Услуги", Money::fromInt(9), false, values));
    EXPECT_EQ(messages.prefills.last(), "1");
    EXPECT_EQ(Entries(values), (QStringList{"TVR=3", "KOL=1", "PROD=100"}));
}

// One entry per top-level group: the group text followed by its children's texts.
QList<QStringList> TreeTexts(const QTreeWidget* tree)
{
    QList<QStringList> groups;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = tree->topLevelItem(g);
        QStringList texts{group->text(0)};
        for (int i = 0; i < group->childCount(); ++i)
            texts << group->child(i)->text(0);
        groups << texts;
    }
    return groups;
}

// Issue tree labels add the stock formatted with two decimals, and ungrouped goods go under "По
// умолчанию". Return on a group item does nothing and shows nothing. A double-click on goods 2
// picks it with the automatic flag, so KOL is the limit 3, below stock 5.
TEST_F(GoodsSelTest, IssueTreeShowsStockAndOnlyGoodsAreChosen)
{
    Dialog::SetRunner([&](Dialog& dialog) {
        auto& tree = static_cast<TfrmGoodsSelTree&>(dialog);
        EXPECT_EQ(TreeTexts(tree.trvwSelect),
                  (QList<QStringList>{{"Напитки", "Сок яблочный    -3,00"}, {"По умолчанию", "Хлеб белый    5,00"}}));
        tree.trvwSelect->setCurrentItem(tree.trvwSelect->topLevelItem(1));
        PressKey(tree.trvwSelect, Qt::Key_Return); // a group: nothing
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(messages.shown.isEmpty());
        QTreeWidgetItem* bread = tree.trvwSelect->topLevelItem(1)->child(0);
        tree.trvwSelect->setCurrentItem(bread);
        const QRect rect = tree.trvwSelect->visualItemRect(bread);
        QTest::mouseClick(tree.trvwSelect->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree.trvwSelect->viewport(), Qt::LeftButton, {}, rect.center());
        return dialog.result();
    });
    EXPECT_TRUE(
        TfrmOperDetailCtgStoreBaseExpGoodsSelFromGroup::Execute(*dm, owner.get(), "По группам", Money::fromInt(3), true, values));
    EXPECT_EQ(Entries(values), (QStringList{"TVR=2", "KOL=3", "PROD=7.25", "MINUS=0"}));
}

// The income tree lists every goods, including the '?' one and those without stock, sorted by name
// within each group. child(2) of the default group is goods 5, which has no stock card, so PROD is
// 0 and the quantity prompt starts from "1".
TEST_F(GoodsSelTest, IncomeTreeListsCatalogByGroups)
{
    Dialog::SetRunner([&](Dialog& dialog) {
        auto& tree = static_cast<TfrmGoodsSelTree&>(dialog);
        EXPECT_EQ(dialog.lblHint->text(), "<Enter>- выбрать <Esc>- Отказаться");
        EXPECT_EQ(TreeTexts(tree.trvwSelect),
                  (QList<QStringList>{{"Напитки", "Сок томатный", "Сок яблочный"},
                                      {"По умолчанию", "?Старый сок", "Доставка", "Торт", "Хлеб белый"}}));
        tree.trvwSelect->setCurrentItem(tree.trvwSelect->topLevelItem(1)->child(2));
        messages.answerInput(true, "2");
        PressKey(tree.trvwSelect, Qt::Key_Return);
        return dialog.result();
    });
    EXPECT_TRUE(TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup::Execute(*dm, owner.get(), "По группам", Money::fromInt(3), false,
                                                                         values));
    EXPECT_EQ(messages.prefills, QStringList{"1"});
    EXPECT_EQ(Entries(values), (QStringList{"TVR=5", "KOL=2", "PROD=0"}));
}

// Escape in the tree closes it without a choice, and values stays empty.
TEST_F(GoodsSelTest, EscapeInTreeChoosesNothing)
{
    Dialog::SetRunner([&](Dialog& dialog) {
        PressKey(static_cast<TfrmGoodsSelTree&>(dialog).trvwSelect, Qt::Key_Escape);
        return dialog.result();
    });
    EXPECT_FALSE(TfrmOperDetailCtgStoreBaseComeGoodsSelFromGroup::Execute(*dm, owner.get(), "По группам", Money::fromInt(3),
                                                                          false, values));
    EXPECT_TRUE(values.isEmpty());
}

} // namespace
