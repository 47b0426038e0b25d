/*
 * Tests the cashier's receipt journal and receipt editor against a store holding two receipts paid
 * through the cashier window and one unpaid receipt inserted straight into OPER. SetUp pays one
 * scanned code per receipt and records each receipt's key before its lines are scanned. The
 * journal is opened for March 2026, and each payment-filter change is checked after a Refresh. The
 * editor test turns off two receipt forms so that exactly one print is expected.
 */
#include "CashierTestSupport.h"

#include "Doc/Cashier/DocBrowserCashier.h"
#include "Doc/Cashier/DocOperDetailCheque.h"
#include "Doc/Editor/PartnerBox.h"
#include "support/Screens.h"

#include <QComboBox>

namespace {

// Two receipts paid in the cashier window and one left unpaid (written by
// hand), next to the outgoing document "7" of a buyer.
class ChequeJournalTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        useOnlyReceiptForm(QStringLiteral("TqrepCashier_ru"));
        auto* window = openCashier();
        window->SetBarcodeMode(true);
        for (const QString& code : {QStringLiteral("4006381333931"), QStringLiteral("96385074")}) {
            // The key is read before paying, because paying starts the next receipt.
            paid << window->receiptKey();
            scan(window, {code});
            window->actPay->trigger();
        }
        window->close();
        settle();
        // Row 900 is the unpaid receipt: TYP 2 with LPART -2, the same pair the harness uses to
        // find cashier lines.
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) "
                                  "VALUES (900,2,'99','2026-03-14',-2,10,10)"));
        // Drops any prints from the paid receipts, so the editor test sees only its own print.
        printed.clear();
    }

    std::unique_ptr<TfrmDocBrowserCashier> openJournal()
    {
        auto page = std::make_unique<TfrmDocBrowserCashier>(*dm);
        // The period must include 2026-03-14, the date of row 900.
        page->setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page->resize(1366, 768);
        page->Attach(nullptr);
        return page;
    }

    QList<int> paid;
};

TEST_F(ChequeJournalTest, ListsOnlyTheCashBuyersReceiptsWithThePaymentFilter)
{
    auto page = openJournal();
    EXPECT_EQ(page->caption(), QStringLiteral("Чеки"));
    EXPECT_EQ(sortedKeys(*page->qryBrowse), (QList<int>{900, paid[0], paid[1]}));
    page->setPaymentFilter(TfrmDocBrowserCashier::PaymentFilter::Unpaid);
    // Refresh re-runs the query under the new filter, keeping the current key.
    page->Refresh(page->currentKey());
    EXPECT_EQ(sortedKeys(*page->qryBrowse), QList<int>{900});
    page->setPaymentFilter(TfrmDocBrowserCashier::PaymentFilter::Paid);
    page->Refresh(page->currentKey());
    EXPECT_EQ(sortedKeys(*page->qryBrowse), (QList<int>{paid[0], paid[1]}));
    SaveScreen(*page, QStringLiteral("cheque-journal"));
}

TEST_F(ChequeJournalTest, TheReceiptEditorOffersOnlyTheCashBuyerAndPrintsTheReceiptForms)
{
    // With these two forms off, only TqrepCashier_ru prints, logged as "form key".
    WriteStoreOption(*dm, "Print.Use_TfrmDocOperDetailCheque_TqrepCashier_ua", "0");
    WriteStoreOption(*dm, "Print.Use_TfrmDocOperDetailCheque_TqrepCashier_ru_76", "0");
    auto* editor = open<TfrmDocOperDetailCheque>(paid[0]);
    EXPECT_EQ(editor->className(), QStringLiteral("TfrmDocOperDetailCheque"));
    QStringList partners;
    for (const TPartnerBox::Partner& p : editor->cmbPartner->partners())
        partners << p.first;
    EXPECT_EQ(partners, QStringList{QStringLiteral("Покупка за наличные (чеки)")});
    editor->PrintStandard();
    EXPECT_EQ(printed, QStringList{QStringLiteral("TqrepCashier_ru %1").arg(paid[0])});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    closeEditor(editor);
}

} // namespace
