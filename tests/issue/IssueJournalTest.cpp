// The outgoing journal page: documents and buyer prepayments, the payment
// filter, marks and totals, and the buyer-side payment commands.

#include "IssueEditorTestSupport.h"

#include "Doc/Issue/DocBrowserIssue.h"
#include "Doc/Money/OperPay.h"
#include "support/Screens.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using Filter = TfrmDocBrowserIssue::PaymentFilter;
using Mark = TfrmDocBrowserIssue::PayMark;

// The journal with the buyer that "Предоплата" would pick from the catalog.
class TestIssueJournal : public TfrmDocBrowserIssue {
public:
    using TfrmDocBrowserIssue::TfrmDocBrowserIssue;
    // Hands back the key in chosen without any dialog and returns false while chosen is 0, so a
    // test sets chosen before it triggers mnitPrepay.
    bool ChoosePrepaymentPartner(int& partnerKey) override
    {
        partnerKey = chosen;
        return chosen != 0;
    }
    // The buyer key for the next prepayment command; 0 means no buyer is chosen.
    int chosen = 0;
};

// Documents of March 2026: "7" to "Ромашка" (600, 36.00), "9" to "Лютик"
// (620, 50.00, paid 50.00), a write-off (630, partner 5) and a cashier
// receipt (640, buyer -2); one of 2025 (650); a prepayment of "Лютик" of 2025
// (660, 70.00).
class IssueJournalTest : public IssueEditorTest {
protected:
    void SetUp() override
    {
        IssueEditorTest::SetUp();
        // Payment 621 (TYP 10, LREASON 2) points at 620 through LINK1, and 620's SUM1 and DAT3 are
        // set to match it, so 620 counts as paid 50 of its 50.
        store.exec(
            {QStringLiteral("UPDATE OPER SET SUCH=30,SPROD=36 WHERE PRKEY=600"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (620,2,'9','2026-03-03',212,40,50)"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LREASON,LINK1) VALUES (621,10,'2026-03-04',50,2,620)"),
             QStringLiteral("UPDATE OPER SET SUM1=50,DAT3='2026-03-04' WHERE PRKEY=620"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (630,2,'10','2026-03-05',5,10,10)"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (640,2,'11','2026-03-06',-2,10,10)"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (650,2,'1','2025-12-30',211,5,5)"),
             QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON,PURP1) VALUES (660,-10,'2025-06-01',212,70,0,'')")});
    }
    void TearDown() override
    {
        // Clears the payment dialog runner so a lambda set by one test, such as the one capturing
        // a local flag by reference, is not run by a later test after its captures are gone.
        TfrmOperPay::SetRunner({});
        IssueEditorTest::TearDown();
    }

    std::unique_ptr<TestIssueJournal> openJournal()
    {
        auto page = std::make_unique<TestIssueJournal>(*dm);
        // The period is the whole of March 2026, which keeps 650 of December 2025 out of the list;
        // 660 of 2025 is still listed, as the first test shows.
        page->setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page->resize(1366, 768);
        page->Attach(nullptr);
        return page;
    }

    static QList<int> listedKeys(TfrmDocBrowserIssue& page) { return sortedKeys(*page.qryBrowse); }

    static int rowOf(TfrmDocBrowserIssue& page, int key) { return rowOfKey(*page.qryBrowse, key); }

    static void select(TfrmDocBrowserIssue& page, int key) { page.qryBrowse->moveTo(rowOf(page, key)); }

    // Reads the text the grid shows at the key's row and the field's column, so values come back
    // formatted, such as "70,00", not as raw numbers.
    static QString cell(TfrmDocBrowserIssue& page, int key, const QString& field)
    {
        const int row = rowOf(page, key);
        const int column = doctest::GridColumn(page.dbgrdBrowse, field);
        return page.dbgrdBrowse->model()->index(row, column).data().toString();
    }

    static QStringList totalsLine(TfrmDocBrowserIssue& page)
    {
        // Fails the test if the totals are not ready, then returns the text of each total panel in
        // order.
        EXPECT_TRUE(page.WaitForTotals());
        QStringList texts;
        for (QLabel* panel : page.totalPanels)
            texts << panel->text();
        return texts;
    }

    static void refilter(TfrmDocBrowserIssue& page, Filter filter)
    {
        // Refresh with the current key is called after the filter changes so the list is reloaded
        // under the new filter.
        page.setPaymentFilter(filter);
        page.Refresh(page.currentKey());
    }
};

TEST_F(IssueJournalTest, ListsThePeriodsDocumentsAndEveryPrepaymentOnGreyRows)
{
    auto page = openJournal();
    EXPECT_EQ(listedKeys(*page), (QList<int>{600, 620, 630, 660}));
    EXPECT_EQ(cell(*page, 660, "DisplayLNAM"), "Предоплата. Лютик");
    EXPECT_EQ(cell(*page, 660, "DisplaySPROD"), "70,00");
    EXPECT_EQ(cell(*page, 600, "DisplayLNAM"), "Ромашка");
    EXPECT_EQ(cell(*page, 600, "DisplaySPROD"), "36,00");
    EXPECT_EQ(page->RowBackground(rowOf(*page, 660)), QColor(209, 209, 209));
    EXPECT_FALSE(page->RowBackground(rowOf(*page, 600)).isValid());
    // Only 600 is marked unpaid: 620 is paid in full, and neither the write-off 630 nor the
    // prepayment 660 gets a mark.
    EXPECT_EQ(page->RowPaymentMark(rowOf(*page, 600)), Mark::Unpaid);
    EXPECT_EQ(page->RowPaymentMark(rowOf(*page, 620)), Mark::None);
    EXPECT_EQ(page->RowPaymentMark(rowOf(*page, 630)), Mark::None);
    EXPECT_EQ(page->RowPaymentMark(rowOf(*page, 660)), Mark::None);
    // A sale-price store has no purchase sums.
    EXPECT_TRUE(page->dbgrdBrowse->isColumnHidden(doctest::GridColumn(page->dbgrdBrowse, "SUCH")));
    // 96,00 is the sale sums of 600, 620 and 630, 36 + 50 + 10; the 70,00 of prepayment 660 is not
    // added.
    EXPECT_EQ(totalsLine(*page), (QStringList{"По отп. цене", "96,00", "", ""}));
    SaveScreen(*page, QStringLiteral("issue-journal"));

    refilter(*page, Filter::Unpaid);
    EXPECT_EQ(listedKeys(*page), (QList<int>{600, 630}));
    // 46,00 is what is left to pay: 36 on 600 plus 10 on 630, though 630 carries no unpaid mark.
    EXPECT_EQ(totalsLine(*page), (QStringList{"Доплатить:", "46,00", "", ""}));
    refilter(*page, Filter::Paid);
    EXPECT_EQ(listedKeys(*page), (QList<int>{620, 660}));
    // 120,00 is the 50 paid on 620 plus the 70 of prepayment 660.
    EXPECT_EQ(totalsLine(*page), (QStringList{"Оплачено:", "120,00", "", ""}));
}

TEST_F(IssueJournalTest, WrittenOffGoodsArePaidNeverAndPaidDocumentsNoMore)
{
    auto page = openJournal();
    select(*page, 630);
    // 630 goes to partner 5 and 620 is already paid, so the pay command is enabled only on 600.
    EXPECT_FALSE(page->mnitPay->isEnabled());
    select(*page, 620);
    EXPECT_FALSE(page->mnitPay->isEnabled());
    select(*page, 600);
    EXPECT_TRUE(page->mnitPay->isEnabled());
}

TEST_F(IssueJournalTest, PayingAppliesTheBuyersPrepayment)
{
    store.exec(
        QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON,PURP1) VALUES (661,-10,'2026-03-02',211,20,0,'')"));
    auto page = openJournal();
    select(*page, 600);
    // The buyer's prepayment 661 of 20 is used up: 600 becomes paid 20, row 661 is deleted, and a
    // payment row linked to 600 is written whose purpose names the buyer, number and date of the
    // document.
    page->mnitPay->trigger();
    EXPECT_EQ(messages.texts(), QStringList{"Была взята предоплата от 02.03.2026 на сумму 20,00"});
    EXPECT_EQ(count("SELECT SUM1 FROM OPER WHERE PRKEY=600"), "20");
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY=661"), "0");
    EXPECT_EQ(store.rows("SELECT TYP, LREASON, SUM1, PURP1 FROM OPER WHERE LINK1=600"),
              (QList<QStringList>{{"10", "2", "20", "Ромашка, №7 от 01.03.2026"}}));
    EXPECT_EQ(page->currentKey(), 600);
}

TEST_F(IssueJournalTest, WithThePrepaymentsHiddenThePaymentDialogOpens)
{
    store.exec(
        QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON,PURP1) VALUES (661,-10,'2026-03-02',211,20,0,'')"));
    auto page = openJournal();
    // The Unpaid filter hides the prepayment rows, and with them hidden the command leaves 661 at
    // 20 and takes the sum of 36 from the dialog.
    refilter(*page, Filter::Unpaid);
    select(*page, 600);
    bool opened = false;
    TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
        opened = true;
        dialog.edtSum->setText(QStringLiteral("36"));
        dialog.btnOk->click();
        return dialog.result();
    });
    page->mnitPay->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(count("SELECT SUM1 FROM OPER WHERE PRKEY=600"), "36");
    EXPECT_EQ(count("SELECT SUM1 FROM OPER WHERE PRKEY=661"), "20");
}

// One prepayment attempt: the buyer key ChoosePrepaymentPartner returns, the messages expected,
// and the expected count of TYP -10 rows as text, since count() is compared as a string.
struct PrepayCase {
    const char* name;
    int buyer;
    QStringList texts;
    const char* prepayments; // count of -10 rows afterwards
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const PrepayCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssuePrepaymentTest : public IssueJournalTest, public ::testing::WithParamInterface<PrepayCase> { };

// Partners 5 and 7 are refused outright; 212 already owns prepayment 660, so it is refused and the
// count stays 1; 211 has none and gets a second row, making the count 2.
TEST_P(IssuePrepaymentTest, APrepaymentIsOnePerBuyerAndNoneForTheFixedPartners)
{
    const PrepayCase c = GetParam();
    TfrmOperPay::SetRunner([](TfrmOperPay& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Предоплата");
        dialog.edtSum->setText(QStringLiteral("15"));
        dialog.btnOk->click();
        return dialog.result();
    });
    auto page = openJournal();
    page->chosen = c.buyer;
    page->mnitPrepay->trigger();
    EXPECT_EQ(messages.texts(), c.texts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE TYP=-10"), QString::fromUtf8(c.prepayments));
}

// The name field becomes each test's suffix, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Buyers, IssuePrepaymentTest,
    ::testing::Values(PrepayCase{"WriteOff", 5, {"Для этого партнера предоплата не доступна!"}, "1"},
                      PrepayCase{"Transfer", 7, {"Для этого партнера предоплата не доступна!"}, "1"},
                      PrepayCase{
                          "Second",
                          212,
                          {"Для этого партнера предоплата уже введена!\rПредоплата может быть только одна для одного партнера."},
                          "1"},
                      PrepayCase{"First", 211, {}, "2"}),
    [](const ::testing::TestParamInfo<PrepayCase>& info) { return std::string(info.param.name); });

TEST_F(IssueJournalTest, ANewPrepaymentHasNoNumberNoDocumentAndNoPurpose)
{
    TfrmOperPay::SetRunner([](TfrmOperPay& dialog) {
        dialog.edtSum->setText(QStringLiteral("15"));
        dialog.btnOk->click();
        return dialog.result();
    });
    auto page = openJournal();
    page->chosen = 211;
    page->mnitPrepay->trigger();
    // PURP1 is stored as an empty string, not null, since COALESCE returns it unchanged; NUM and
    // LINK1 stay null.
    EXPECT_EQ(store.rows("SELECT SUM1, LREASON, COALESCE(PURP1,'-'), COALESCE(NUM,'null'), COALESCE(LINK1,0), DAT1 "
                         "FROM OPER WHERE TYP=-10 AND LPART=211"),
              (QList<QStringList>{{"15", "0", "", "null", "0", "2026-03-15T00:00:00"}}));
    // The four rows of the first test plus the new prepayment, so the page is refreshed after the
    // command.
    EXPECT_EQ(listedKeys(*page).size(), 5);
}

// One saved report: the TYP of report row 900 (101 for the cash report, 6 for the buyers report,
// by the messages), and whether the prepayment is made newer than the payment.
struct ReportCase {
    const char* name;
    int reportKind;
    bool prepayment;
    const char* text;
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueCancelTest : public IssueJournalTest, public ::testing::WithParamInterface<ReportCase> { };

TEST_P(IssueCancelTest, APaymentInASavedReportIsNotCancelled)
{
    const ReportCase c = GetParam();
    // Report 900 spans 2025-01-01 to 2026-12-31, covering both payment 621 of 2026-03-04 and
    // prepayment 660.
    store.exec(
        QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,DAT2) VALUES (900,%1,'2025-01-01','2026-12-31')").arg(c.reportKind));
    auto page = openJournal();
    // Moved after the page is open; with 660 dated 2026-03-20, after 621, the refusal names the
    // prepayment instead of the payment.
    if (c.prepayment)
        store.exec(QStringLiteral("UPDATE OPER SET DAT1='2026-03-20' WHERE PRKEY=660")); // the prepayment is newer
    select(*page, 620);
    page->mnitCancelPay->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.text)});
    // Neither the payment nor the prepayment is deleted when a report holds it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (621,660)"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, IssueCancelTest,
    ::testing::Values(
        ReportCase{"CashPayment", 101, false, "Оплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        ReportCase{"BuyersPayment", 6, false, "Оплата включена в отчет по покупателям!\rУдалите отчет по покупателям."},
        ReportCase{"CashPrepayment", 101, true, "Предоплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        ReportCase{"BuyersPrepayment", 6, true, "Предоплата включена в отчет по покупателям!\rУдалите отчет по покупателям."}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST_F(IssueJournalTest, CancellingTheLastPaymentLowersWhatWasPaid)
{
    auto page = openJournal();
    select(*page, 620);
    // Two answers are queued in order, Ok for the first message and Yes for the confirmation that
    // follows.
    messages.answer(MessageService::Ok);
    messages.answer(MessageService::Yes);
    page->mnitCancelPay->trigger();
    // The messages shown are printed on failure to tell which step refused the cancel.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY=621"), "0") << messages.texts().join('|').toStdString();
    // With its only payment gone, 620's paid sum drops from 50 to 0 or null.
    EXPECT_EQ(count("SELECT COALESCE(SUM1,0) FROM OPER WHERE PRKEY=620"), "0");
}

} // namespace
