/*
 * Tests the goods card: the card lines that the trade layer builds for one item, and the modal
 * window that shows them. Each fixture test installs a VocsModal runner, which receives the card
 * once ShowGoodsCard runs it modally, inspects or drives it, and closes it so that ShowGoodsCard
 * returns. Grid rows are read through RowOf into a Row, so that gtest can compare and print whole
 * rows. Document editors are registered by class name, and the tests that register one reset it
 * afterwards. The last test calls MergeIssuesByDay directly, with no store and no window.
 */
#include "support/StockCardsStore.h"

#include "Vocs/CardGoods.h"
#include "Vocs/Vocs.h"
#include "options/StoreOptions.h"
#include "support/Screens.h"
#include "trade/Stock.h"
#include "trade/StockCards.h"
#include "widgets/DocEditors.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// One grid row as its seven displayed cell texts, columns 0 to 6 in this order; the expected
// tables compare shown text, so formatting such as "1,00" is part of what is tested.
struct Row {
    QString number, partner, date, income, issue, stock, price;
};

// The field order here must match the member order of Row, because the braces fill the members by
// position.
Row RowOf(const TfrmCardGoods& card, int row)
{
    return {card.cellText(row, 0), card.cellText(row, 1), card.cellText(row, 2), card.cellText(row, 3),
            card.cellText(row, 4), card.cellText(row, 5), card.cellText(row, 6)};
}

// Field-by-field equality so EXPECT_EQ can compare Row values; a new column has to be added here,
// in RowOf and in PrintTo alike.
bool operator==(const Row& a, const Row& b)
{
    return a.number == b.number && a.partner == b.partner && a.date == b.date && a.income == b.income && a.issue == b.issue
        && a.stock == b.stock && a.price == b.price;
}

// gtest finds PrintTo by argument-dependent lookup and uses it on a failed comparison, printing
// the cells joined with '|'.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << QStringList{r.number, r.partner, r.date, r.income, r.issue, r.stock, r.price}.join('|').toStdString();
}

} // namespace

class GoodsCardTest : public RestsStoreTest {
protected:
    // Both globals set by these tests are cleared; one test points the main host at a local
    // object, so leaving the pointer set would dangle after that test.
    void TearDown() override
    {
        VocsModal::SetRunner({});
        TPaneHost::setMain(nullptr);
        RestsStoreTest::TearDown();
    }
};

TEST_F(GoodsCardTest, IssuesOfADayAreOneRowAndTheStockRunsBackwards)
{
    // Trade level: four juice issues on two days give two rows.
    const QList<trade::CardLine> lines = trade::GoodsCardLines(*dm, Juice);
    ASSERT_EQ(lines.size(), 5);
    // The first line is the newest, so its running stock equals the current quantity and the list
    // runs backwards in time.
    EXPECT_EQ(lines.first().stock, trade::StockQuantity(*dm, Juice));
    // The oldest line's stock minus its own movement must be zero; in the table below that is 8 -
    // (8 - 0).
    EXPECT_EQ(lines.last().stock - (lines.last().income() - lines.last().issue()), Money());

    bool shown = false;
    VocsModal::SetRunner([&](QWidget& window) {
        auto& card = dynamic_cast<TfrmCardGoods&>(window);
        shown = true;
        EXPECT_TRUE(card.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(card.lblName->text(), "Наименование: Сок яблочный");
        EXPECT_EQ(card.lblRest->text(), "Остаток: 10");
        // Worked backwards from the rest of 10: before the issue of 1 there were 11, before the
        // issue of 4 there were 15, before the income of 4 there were 11, before the income of 3
        // there were 8, and the income of 8 started from 0.
        const QList<Row> expected{
            {"", "Бета", "06.03.2026", "", "1,00", "10,00", ""},
            {"", "Бета", "05.03.2026", "", "4,00", "11,00", ""},
            {"П-3", "Альфа", "01.03.2026", "4,00", "", "15,00", "5,000"},
            {"П-2", "Альфа", "01.02.2026", "3,00", "", "11,00", "5,000"},
            {"П-1", "Альфа", "10.01.2026", "8,00", "", "8,00", "4,500"},
        };
        ASSERT_EQ(card.grdLines->model()->rowCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(RowOf(card, i), expected[i]) << i;
        // The merged issue row is the day's newest line.
        EXPECT_EQ(card.lines()[1].documentKey, 22);
        SaveScreen(card, "goods-card");
        // Closing from inside the runner ends the modal run, so ShowGoodsCard returns and shown
        // can be checked.
        card.btnExit->click();
    });
    ShowGoodsCard(*dm, nullptr, Juice);
    EXPECT_TRUE(shown);
}

TEST_F(GoodsCardTest, PurchasePriceStoreShowsTheSalePriceColumn)
{
    WriteStoreOption(*dm, "Store_Price", "1");
    VocsModal::SetRunner([&](QWidget& window) {
        auto& card = dynamic_cast<TfrmCardGoods&>(window);
        // With Store_Price set to "1", row 2 (П-3) shows 7,000 in column 6, where default options
        // show 5,000.
        EXPECT_EQ(card.cellText(2, 6), "7,000");
        card.close();
    });
    ShowGoodsCard(*dm, nullptr, Juice);
}

TEST_F(GoodsCardTest, OnlyRequestsOrdersAndStocktakingsGiveAnEmptyCard)
{
    VocsModal::SetRunner([&](QWidget& window) {
        auto& card = dynamic_cast<TfrmCardGoods&>(window);
        EXPECT_EQ(card.grdLines->model()->rowCount(), 0);
        EXPECT_EQ(card.lblRest->text(), "Остаток: 0");
        card.btnDoc->click(); // nothing to open
        card.close();
    });
    ShowGoodsCard(*dm, nullptr, Flour);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(GoodsCardTest, DocumentOpensWhenItsCommandIsAllowed)
{
    RightsPaneHost host;
    TPaneHost::setMain(&host);
    QList<int> opened;
    // The lambda takes the place of the real editor and only records the document key it is given.
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"),
                      [&](QWidget*, std::unique_ptr<TDocInfo> info) { opened << info->key; });
    VocsModal::SetRunner([&](QWidget& window) {
        auto& card = dynamic_cast<TfrmCardGoods&>(window);
        card.grdLines->selectRow(2);
        card.btnDoc->click();
        // The command is denied between the two clicks, so the same row gives one opening and then
        // the refusal message.
        host.denied = {QStringLiteral("TfrmDocBrowserIncome")};
        card.btnDoc->click();
        card.close();
    });
    ShowGoodsCard(*dm, nullptr, Juice);
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), {});
    EXPECT_EQ(opened, QList<int>{12});
    EXPECT_EQ(messages.texts(), QStringList{"Просмотр документов этого вида вам не разрешён."});
}

// The card is modal: a document opened from it is modal over it, so that it
// takes input while the card stays open behind it.
TEST_F(GoodsCardTest, DocumentOpenedFromTheCardTakesTheInput)
{
    // QPointer turns null if the editor is deleted, so ASSERT_TRUE(editor) also catches an editor
    // that was never made.
    QPointer<TfrmOnTaskBar> editor;
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), [&](QWidget* owner, std::unique_ptr<TDocInfo>) {
        editor = new TfrmOnTaskBar(owner);
        editor->show();
    });
    VocsModal::SetRunner([&](QWidget& window) {
        auto& card = dynamic_cast<TfrmCardGoods&>(window);
        EXPECT_EQ(QApplication::activeModalWidget(), &card);
        card.grdLines->selectRow(2);
        card.btnDoc->click();
        ASSERT_TRUE(editor);
        // The editor is made application-modal because it was opened while the card's modal run
        // was active; the plain editor at the end shows the default.
        EXPECT_EQ(editor->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), editor.data());
        editor->close();
        card.close();
    });
    ShowGoodsCard(*dm, nullptr, Juice);
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), {});
    // Outside modal windows an editor is a window like any other.
    TfrmOnTaskBar plain;
    EXPECT_EQ(plain.windowModality(), Qt::NonModal);
}

// All three issues fall on the same day, yet only the two 09:00 lines merge (2 + 3 = 5) and the
// 18:00 line stays alone with 1, so lines are compared by full date and time.
TEST(GoodsCardMerge, DatesComparedWhole)
{
    const QDateTime morning(QDate(2026, 3, 5), QTime(9, 0));
    const QDateTime evening(QDate(2026, 3, 5), QTime(18, 0));
    QList<trade::CardLine> lines(3);
    for (int i = 0; i < 3; ++i) {
        lines[i].kind = trade::OperIssue;
        lines[i].quantity = Money::fromInt(i + 1);
    }
    lines[0].date = evening;
    lines[1].date = morning;
    lines[2].date = morning;
    const auto merged = trade::MergeIssuesByDay(lines);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].quantity, Money::fromInt(1));
    EXPECT_EQ(merged[1].quantity, Money::fromInt(5));
}
