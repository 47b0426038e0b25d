/*
 * Drives the partner pick panel through a fixture that opens it with a filter text and records, in
 * order, which of its two callbacks fire and the key and name read back on a pick. The
 * parameterised cases check how a filter fills the list, with the all-firms row first; the other
 * tests type into the filter, move with the arrow keys, press Enter or Escape, and click a row.
 * Each panel is held through a QPointer, so a test can see the panel delete itself after a pick.
 */
#include "PickTestStore.h"

#include "PrjForms/Pick/KibitzList.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

class PartnerPanelTest : public PickStoreTest {
protected:
    // The panel is built on the store fixture's data module and owner; the returned QPointer turns
    // null once the panel is gone, which the Enter test checks after settle().
    QPointer<TfrmKibitzListPart> open(int kind, const QString& text = QString())
    {
        auto* panel = new TfrmKibitzListPart(*dm, owner.get(), kind);
        panel->OnPicked = [this](TfrmKibitz& p) {
            // The callback receives the base type, so it casts back to read the chosen key and
            // name at the moment of the pick.
            auto& part = static_cast<TfrmKibitzListPart&>(p);
            order << "picked";
            chosen = {part.ChosenKey(), part.ChosenName()};
        };
        panel->OnCancelled = [this](TfrmKibitz&) { order << "cancelled"; };
        panel->OpenPanel(250, 22, text, 100, 40);
        return panel;
    }

    QStringList order;
    std::pair<int, QString> chosen;
};

struct FillCase {
    int kind;
    const char* filter;
    QStringList texts;
    // Row expected to be current after the fill: 1, the first match, when anything matches, and 0,
    // the all-firms row, when nothing does.
    int current;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << "kind " << c.kind << " filter " << c.filter;
}

class PartnerFillTest : public PartnerPanelTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(PartnerFillTest, AllFirmsFirstThenMatchingPartnersFirstOneSelected)
{
    const FillCase& c = GetParam();
    QPointer<TfrmKibitzListPart> panel = open(c.kind, QString::fromUtf8(c.filter));
    EXPECT_EQ(panel->listedTexts(), c.texts);
    EXPECT_EQ(panel->currentItem(), c.current);
    // The single column fills the list but for 20 pixels.
    EXPECT_EQ(panel->liviSelect->columnWidth(0), panel->liviSelect->width() - 20);
    EXPECT_TRUE(panel->liviSelect->isHeaderHidden());
    panel->ClosePanel(false);
}

// The upper-case filter "АЛЬФ" still finds both spellings, so matching ignores case; a filter that
// matches nothing leaves only the all-firms row.
INSTANTIATE_TEST_SUITE_P(Cases, PartnerFillTest,
                         ::testing::Values(FillCase{1,
                                                    "",
                                                    {"Все фирмы", "Альфа", "Бета", "Инвентаризация", "Переоценка",
                                                     "С другого склада", "Услуги", "альфа-плюс"},
                                                    1},
                                           FillCase{1, "АЛЬФ", {"Все фирмы", "Альфа", "альфа-плюс"}, 1},
                                           FillCase{1, "скрыт", {"Все фирмы"}, 0},
                                           FillCase{2, "гам", {"Все фирмы", "Гамма"}, 1}));

TEST_F(PartnerPanelTest, TypingRefillsAndArrowsMoveInTheList)
{
    QPointer<TfrmKibitzListPart> panel = open(1);
    TypeText(panel->edtFilter, "а");
    EXPECT_EQ(panel->listedTexts(),
              (QStringList{"Все фирмы", "Альфа", "Бета", "Инвентаризация", "Переоценка", "С другого склада", "альфа-плюс"}));
    // TypeText adds to the filter, so it now reads "ал" and the list shrinks again.
    TypeText(panel->edtFilter, "л");
    EXPECT_EQ(panel->listedTexts(), (QStringList{"Все фирмы", "Альфа", "альфа-плюс"}));
    // From the first match at 1, Down moves to 2, and the two Ups reach the all-firms row at 0.
    PressKey(panel->edtFilter, Qt::Key_Down);
    EXPECT_EQ(panel->currentItem(), 2);
    PressKey(panel->edtFilter, Qt::Key_Up);
    PressKey(panel->edtFilter, Qt::Key_Up);
    EXPECT_EQ(panel->currentItem(), 0);
    PressKey(panel->edtFilter, Qt::Key_Return);
    EXPECT_EQ(order, QStringList{"picked"});
    // The all-firms row is picked with key -1.
    EXPECT_EQ(chosen, std::make_pair(-1, QString("Все фирмы")));
}

TEST_F(PartnerPanelTest, EnterPicksSelectedPartner)
{
    QPointer<TfrmKibitzListPart> panel = open(1, "бет");
    PressKey(panel->edtFilter, Qt::Key_Return);
    EXPECT_EQ(order, QStringList{"picked"});
    EXPECT_EQ(chosen, std::make_pair(102, QString("Бета")));
    settle();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(PartnerPanelTest, ClickOnItemPicksItAndEscapeCancels)
{
    QPointer<TfrmKibitzListPart> panel = open(1, "альф");
    QTreeWidgetItem* item = panel->liviSelect->topLevelItem(2);
    const QRect rect = panel->liviSelect->visualItemRect(item);
    // Row 2 of the "альф" list is its third entry, so the click alone picks it, with no Enter.
    QTest::mouseClick(panel->liviSelect->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(order, QStringList{"picked"});
    EXPECT_EQ(chosen, std::make_pair(104, QString("альфа-плюс")));

    order.clear();
    // A fresh panel; Escape fires only the cancel callback.
    QPointer<TfrmKibitzListPart> second = open(1);
    PressKey(second->edtFilter, Qt::Key_Escape);
    EXPECT_EQ(order, QStringList{"cancelled"});
}

} // namespace
