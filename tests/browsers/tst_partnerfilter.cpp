/*
 * Checks a journal's partner filter against five partners and four documents of the fixture. The
 * offered list starts with an all-firms entry, leaves out the partner named with a leading '?' and
 * the one added with kind 2, and narrows on typed text. A partner picked in the pop-up panel
 * filters both the rows and the totals. Escape in the panel, or a new Attach, brings back all
 * partners.
 */
#include "JournalTestSupport.h"

#include "PrjForms/Pick/KibitzList.h"
#include "support/KeyInput.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

namespace {

// A moment in March 2026, at noon unless another hour is given.
QDateTime at(int d, int hh = 12)
{
    return QDateTime(QDate(2026, 3, d), QTime(hh, 0));
}

// Returns the first visible partner panel among the top-level widgets, or null when none is shown.
TfrmKibitzListPart* openPanel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<TfrmKibitzListPart*>(w); panel && panel->isVisible())
            return panel;
    return nullptr;
}

} // namespace

// Documents 1 and 3 belong to partner 101, 2 to 102 and 4 to the hidden 103. The last two
// arguments give SUCH and SPROD, so SPROD totals 100.25 + 200.5 + 300.25 + 400 = 1001.
class PartnerFilter : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        addPartner(101, "Альфа");
        addPartner(102, "Бета");
        addPartner(103, "?Скрытый");
        addPartner(104, "альтаир");
        addPartner(201, "Покупатель", 2);
        addDoc(1, at(1), 101, "10", "100.25");
        addDoc(2, at(2), 102, "20", "200.5");
        addDoc(3, at(3), 101, "30", "300.25");
        addDoc(4, at(4), 103, "40", "400");
    }
};

TEST_F(PartnerFilter, TheListOffersVisiblePartnersOfTheKindAfterAllFirms)
{
    TestJournal& journal = open();
    // PartnerNames and PartnerKeys are parallel lists, so the key of a name sits at that name's
    // index.
    ASSERT_EQ(journal.PartnerNames.size(), journal.PartnerKeys.size());
    EXPECT_EQ(journal.PartnerNames.first(), QStringLiteral("    Все фирмы"));
    EXPECT_EQ(journal.PartnerKeys.first(), -1);
    for (const char* name : {"Альфа", "Бета", "альтаир"})
        EXPECT_TRUE(journal.PartnerNames.contains(QString::fromUtf8(name))) << name;
    // Hidden partners and buyers are never offered.
    EXPECT_FALSE(journal.PartnerKeys.contains(103));
    EXPECT_FALSE(journal.PartnerKeys.contains(201));
    EXPECT_EQ(journal.PartnerKeys[journal.PartnerNames.indexOf(QStringLiteral("Бета"))], 102);
    // The upper-case text keeps both names that begin with it in either case, and the all-firms
    // entry stays first.
    journal.FillPartnerList(QStringLiteral("АЛЬ"));
    EXPECT_EQ(journal.PartnerNames, (QStringList{"    Все фирмы", "Альфа", "альтаир"}));
    EXPECT_EQ(journal.edtPartnerFilter->text(), QStringLiteral("Все фирмы"));
    EXPECT_TRUE(journal.pnlPartners->isVisibleTo(&journal));
    EXPECT_TRUE(journal.mnitPartnerFilter->isEnabled());
}

TEST_F(PartnerFilter, APickedPartnerFiltersTheListAndTheTotalsAndCancelShowsAllAgain)
{
    TestJournal& journal = open();
    EXPECT_EQ(listedKeys(journal), (QList<int>{4, 3, 2, 1}));
    EXPECT_EQ(journal.TotalSPROD, Money::fromInt(1001));
    // Rows are listed 4, 3, 2, 1, so row 1 is document 3, which must stay current after the
    // filter.
    ASSERT_TRUE(journal.qryBrowse->moveTo(1)); // document 3

    journal.mnitPartnerFilter->trigger();
    TfrmKibitzListPart* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Hidden partners and buyers are never offered.
    EXPECT_FALSE(panel->listedTexts().contains(QStringLiteral("?Скрытый")));
    EXPECT_FALSE(panel->listedTexts().contains(QStringLiteral("Покупатель")));
    TypeText(panel->edtFilter, QStringLiteral("Альф"));
    // Enter picks the one partner matching the typed text. The journal then reloads, and its
    // totals come in later, hence the wait.
    QTest::keyClick(panel->edtFilter, Qt::Key_Return);
    EXPECT_TRUE(journal.WaitForTotals());

    EXPECT_EQ(journal.PartnerFilter, 101);
    EXPECT_EQ(journal.edtPartnerFilter->text(), QStringLiteral("Альфа"));
    EXPECT_EQ(listedKeys(journal), (QList<int>{3, 1}));
    // Only documents 1 and 3 remain: SPROD 100.25 + 300.25 = 400.5 and SUCH 10 + 30 = 40.
    EXPECT_EQ(journal.TotalSPROD, Money::parse(QStringLiteral("400.5")));
    EXPECT_EQ(journal.TotalSUCH, Money::fromInt(40));
    EXPECT_EQ(journal.currentKey(), 3) << "the current document stays";

    journal.mnitPartnerFilter->trigger();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Escape does not keep partner 101; it resets the filter to all partners.
    QTest::keyClick(panel->edtFilter, Qt::Key_Escape);
    EXPECT_TRUE(journal.WaitForTotals());
    EXPECT_EQ(journal.PartnerFilter, TfrmDocBrowserOper::AllPartners);
    EXPECT_EQ(journal.edtPartnerFilter->text(), QStringLiteral("Все фирмы"));
    EXPECT_EQ(listedKeys(journal), (QList<int>{4, 3, 2, 1}));
    EXPECT_EQ(journal.TotalSPROD, Money::fromInt(1001));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PartnerFilter, AttachingStartsWithAllPartners)
{
    TestJournal& journal = open();
    journal.SetPartnerFilter(102, QStringLiteral("Бета"));
    EXPECT_EQ(listedKeys(journal), (QList<int>{2}));
    // Attaching again drops the filter set just before and reloads every document.
    journal.Attach(nullptr);
    EXPECT_EQ(journal.PartnerFilter, -1);
    EXPECT_EQ(journal.edtPartnerFilter->text(), QStringLiteral("Все фирмы"));
    EXPECT_EQ(listedKeys(journal), (QList<int>{4, 3, 2, 1}));
}
