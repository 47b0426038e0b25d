// The request journal: states, their colours, the buyer filter and the total.

#include "OrderTestSupport.h"

#include "support/Screens.h"

#include <QLabel>

namespace {

// Three more requests in the period have the pairs "0 0", "0 1" and "1 1", and 904 is dated before
// the period the journal opens over.
class OrderJournalTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        store.exec(
            {QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1,INT2) VALUES (901,9,'2','2026-03-06',212,50,0,0)"),
             QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1,INT2) VALUES (902,9,'3','2026-03-07',211,20,0,1)"),
             QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1,INT2) VALUES (903,9,'4','2026-03-08',212,30,1,1)"),
             // Outside the period.
             QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1,INT2) VALUES (904,9,'5','2026-02-01',211,70,1,0)")});
    }
};

struct StateCase {
    int key;
    const char* state;
    QColor background;
    QColor selected;
};

// In work is blue and postponed is red, each darker when selected, and archived rows have no
// colour. Coloured rows take the tooltip text colour, and white text when selected.
TEST_F(OrderJournalTest, RowsShowTheirStateInItsColours)
{
    auto page = openJournal();
    const QColor tipText = QApplication::palette().color(QPalette::ToolTipText);
    const StateCase cases[] = {
        {800, "В работе", QColor(157, 157, 255), QColor(0, 0, 255)},
        {901, "Отложена", QColor(255, 157, 157), QColor(255, 0, 0)},
        {902, "В архиве", QColor(), QColor()},
        {903, "В архиве", QColor(), QColor()},
    };
    ASSERT_TRUE(page->dbgrdBrowse->rowColors);
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.key);
        const int row = rowOf(*page, c.key);
        ASSERT_GE(row, 0);
        page->qryBrowse->moveTo(row);
        EXPECT_EQ(page->qryBrowse->field("State").asString(), QString::fromUtf8(c.state));
        const TDBGrid::RowColors normal = page->dbgrdBrowse->rowColors(row, false);
        const TDBGrid::RowColors chosen = page->dbgrdBrowse->rowColors(row, true);
        EXPECT_EQ(normal.background, c.background);
        EXPECT_EQ(chosen.background, c.selected);
        EXPECT_EQ(normal.text, c.background.isValid() ? tipText : QColor());
        EXPECT_EQ(chosen.text, c.background.isValid() ? QColor(Qt::white) : QColor());
    }
    // 904 lies outside the period, so rowOf finds no row for it.
    EXPECT_EQ(rowOf(*page, 904), -1);
    // Newest first.
    EXPECT_EQ(page->qryBrowse->rowValue(0, page->qryBrowse->field("PRKEY").index()).toInt(), 903);
    SaveScreen(*page, QStringLiteral("order-journal"));
}

// The total sums SPROD over the period: 210 + 50 + 20 + 30 = 310. Filtered to "Лютик" (212) it is
// 50 + 30 = 80, and the test waits for the totals before reading them.
TEST_F(OrderJournalTest, TotalFollowsTheBuyerFilter)
{
    auto page = openJournal();
    ASSERT_GE(page->totalPanels.size(), 2);
    EXPECT_EQ(page->totalPanels[0]->text(), "Итого");
    EXPECT_EQ(page->totalPanels[1]->text(), "310,00");
    page->SetPartnerFilter(212, QStringLiteral("Лютик"));
    EXPECT_TRUE(page->WaitForTotals());
    EXPECT_EQ(page->totalPanels[1]->text(), "80,00");
    EXPECT_EQ(rowOf(*page, 800), -1);
    EXPECT_GE(rowOf(*page, 901), 0);
}

} // namespace
