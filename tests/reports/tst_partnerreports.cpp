/*
 * Tests the partner settlement reports (supplier income, buyer issue, period totals and goods
 * shipped to one partner) against a small store seeded in SetUp under a fixed clock. Each test
 * opens a report window for a period and reads its grid through helpers that render one partner
 * row or the total row as pipe-joined display text. Modal dialogs, partner pickers and document
 * editors are replaced by runners or lambdas set before the action that would show them is
 * triggered. Saving a report changes later reports: the next period starts from its closing
 * balances, the first-report marking moves, and payments in its period can no longer be deleted.
 */
#include "support/Screens.h"
#include "support/StoreTest.h"
#include "reports/ReportWindowTest.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Reports/PartnerReports.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/ReportLayout.h"
#include "trade/Payments.h"
#include "trade/TradeError.h"
#include "widgets/DocEditors.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

namespace {

QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Suppliers and buyers with goods documents, payments bound to them and
// prepayments in January and February; a supplier and a buyer without any.
class PartnerReportsTest : public ReportWindowTest {
protected:
    // priceKind goes to the base fixture unchanged; the default 0 is the sale-price store the
    // first test describes, and PurchasePartnerReportsTest passes 1 for a purchase-price store.
    explicit PartnerReportsTest(int priceKind = 0) : ReportWindowTest(priceKind) { }

    void SetUp() override
    {
        // The clock is fixed on 20 January 2026, so the period the SelectPeriod dialog proposes in
        // the buyer-goods test is January.
        Clock::setFixed(QDateTime(D(2026, 1, 20), QTime(10, 0)));
        // Supplier Alfa (101) has document 10 with stock price 200 and sale price 250, payment 50
        // of 150 bound to it through LINK1, and payment 51 of 30 bound only to the partner (the
        // prepayment), so 180 is paid in January. Buyer Beta (201) has document 20 at 240/300,
        // payment 60 of 100 bound with a purpose and payment 61 of 50 as a prepayment. February
        // adds document 11 at 100/120 with bound payment 52 of 100. Gamma (102) and Delta (202)
        // have nothing.
        store.exec({
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Альфа')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (102,1,'Гамма')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,2,'Бета')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (202,2,'Дельта')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (1,'Сок','л',0,0)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (10,1,'П-1','2026-01-15',101,200,250)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,10,20,25,25)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LINK1,LREASON) VALUES (50,11,'2026-01-20',150,10,1)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LPART,LREASON) VALUES (51,11,'2026-01-25',30,101,0)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (20,2,'Р-1','2026-01-16',201,240,300)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,1,8,25,20,30)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LINK1,PURP1) VALUES (60,10,'2026-01-17',100,20,'Оплата Р-1')",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LPART) VALUES (61,-10,'2026-01-18',50,201)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (11,1,'П-2','2026-02-03',101,100,120)",
            "INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1,LINK1,LREASON) VALUES (52,11,'2026-02-05',100,11,1)",
        });
        // The base SetUp runs only after the rows are inserted.
        ReportWindowTest::SetUp();
    }

    // A partner's row as "name|start|movement|payment|end".
    static QString partnerRow(const TDingerDataIntermediate& grid, int partner)
    {
        // RowOfPartner gives -1 for a partner the report has no row for; an empty string is
        // returned then, so a failed comparison prints an empty actual value rather than an
        // invalid row.
        const int row = reports::RowOfPartner(grid, partner);
        if (row < 0)
            return QString();
        QStringList cells;
        // Columns 0 to 4 are name, opening balance, movement, payment and closing balance.
        for (int col = 0; col < 5; ++col)
            cells << grid.DisplayText(col, row);
        return cells.join(QLatin1Char('|'));
    }

    static QString totalRow(const TDingerDataIntermediate& grid)
    {
        // The row is not checked for -1; every report opened in these tests has a total row.
        const int row = reports::TaggedRow(grid, "ROW_TOTAL");
        QStringList cells;
        for (int col = 0; col < 5; ++col)
            cells << grid.DisplayText(col, row);
        return cells.join(QLatin1Char('|'));
    }
};

class PurchasePartnerReportsTest : public PartnerReportsTest {
protected:
    PurchasePartnerReportsTest() : PartnerReportsTest(1) { }
};

} // namespace

TEST_F(PartnerReportsTest, SupplierBalancesCarryFromReportToReport)
{
    TfrmIncomeReport* january = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(january, nullptr);
    const TDingerDataIntermediate& jan = january->dinScreen->data();
    // Alfa: 0 + 200 − (150 + 30) = 20; Gamma appears nowhere in January, so it gets no row.
    SaveScreen(*january, "suppliers-report");
    // In a sale-price store the goods are counted at their stock price (SUCH);
    // the bound payment and the prepayment are both paid.
    EXPECT_EQ(partnerRow(jan, 101), "Альфа|0,00|200,00|180,00|20,00");
    EXPECT_EQ(reports::RowOfPartner(jan, 102), -1); // nothing at all: left out
    EXPECT_EQ(totalRow(jan), "И Т О Г О|0,00|200,00|180,00|20,00");
    // The closing-balance header names the day after the period's end.
    EXPECT_EQ(jan.GetCellText(4, 3), "Сальдо на 01.02.2026");
    EXPECT_TRUE(january->actSaldo->isVisible()); // the first report of its kind
    // Saving is what lets February find January's closing balances and stop treating itself as the
    // first report.
    save(january);

    TfrmIncomeReport* february = openReport<TfrmIncomeReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(february, nullptr);
    // February opens at January's 20, adds document 11's 100 and payment 52's 100, and closes at
    // 20 again.
    EXPECT_EQ(partnerRow(february->dinScreen->data(), 101), "Альфа|20,00|100,00|100,00|20,00");
    EXPECT_FALSE(february->actSaldo->isVisible());
    february->close();
}

TEST_F(PurchasePartnerReportsTest, SupplierGoodsCountAtTheirSalePriceInAPurchasePriceStore)
{
    TfrmIncomeReport* report = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(report, nullptr);
    // With priceKind 1 the movement is the sale price 250, so 250 − 180 leaves 70.
    EXPECT_EQ(partnerRow(report->dinScreen->data(), 101), "Альфа|0,00|250,00|180,00|70,00");
}

TEST_F(PartnerReportsTest, BuyerReportCountsPrepaymentsAndPaymentsForSales)
{
    TfrmIssueReport* report = openReport<TfrmIssueReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(report, nullptr);
    const TDingerDataIntermediate& grid = report->dinScreen->data();
    // Beta: movement 300, paid 100 bound plus 50 prepaid = 150, leaving 150.
    EXPECT_EQ(partnerRow(grid, 201), "Бета|0,00|300,00|150,00|150,00");
    EXPECT_EQ(reports::RowOfPartner(grid, 202), -1);

    // The payments of the buyer: the prepayment and the payment with its purpose.
    QStringList listed;
    // The runner stands in for the selection dialog and only records the columns of its query;
    // nothing is chosen.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        listed = columnTexts(*dialog.qrySelect, "LNAM") + columnTexts(*dialog.qrySelect, "SM");
    });
    const int row = reports::RowOfPartner(grid, 201);
    report->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_PAYMENT"), row);
    report->actDocument->trigger();
    // LNAM shows "Предоплата" for the prepayment and the purpose for the bound payment; SM holds
    // their sums 50 and 100.
    EXPECT_EQ(listed, (QStringList{"Предоплата", "Оплата Р-1", "50", "100"}));
    // The opening balance is not a document cell.
    listed.clear();
    report->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_START_SALDO"), row);
    report->actDocument->trigger();
    EXPECT_TRUE(listed.isEmpty());
}

TEST_F(PartnerReportsTest, SupplierCellsListTheirDocumentsAndOpenThem)
{
    QList<std::pair<QString, int>> opened;
    // Each editor is registered under its class name and records which document key it was asked
    // to open, instead of showing a window.
    for (const char* editor : {"TfrmDocOperDetailIncome", "TfrmPaymentIssue"})
        RegisterDocEditor(QString::fromLatin1(editor), [&opened, editor](QWidget*, std::unique_ptr<TDocInfo> info) {
            opened.append({QString::fromLatin1(editor), info->key});
        });
    TfrmIncomeReport* report = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(report, nullptr);
    const TDingerDataIntermediate& grid = report->dinScreen->data();
    QStringList listed;
    // The runner records the listed keys, then chooses the first row, which makes the report open
    // that document in its editor.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        listed = columnTexts(*dialog.qrySelect, "PRKEY");
        dialog.qrySelect->first();
        dialog.Choose();
    });
    const int row = reports::RowOfPartner(grid, 101);
    report->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_MOVEMENT"), row);
    report->actDocument->trigger();
    // Only document 10 is listed: February's document 11 is outside the period.
    EXPECT_EQ(listed, QStringList{"10"});
    // Payments list only those bound to documents, not the prepayment the column counts.
    report->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_PAYMENT"), row);
    report->actDocument->trigger();
    // Payment 51 is counted in the column's 180 but not listed, because it has no document.
    EXPECT_EQ(listed, QStringList{"50"});
    EXPECT_EQ(opened, (QList<std::pair<QString, int>>{{"TfrmDocOperDetailIncome", 10}, {"TfrmPaymentIssue", 50}}));
    // The lambdas hold a reference to the local list, so both names are registered again with an
    // empty function before it goes out of scope.
    for (const char* editor : {"TfrmDocOperDetailIncome", "TfrmPaymentIssue"})
        RegisterDocEditor(QString::fromLatin1(editor), {});
}

TEST_F(PartnerReportsTest, FirstReportKeepsItsManualOpeningBalances)
{
    TfrmIncomeReport* first = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(first, nullptr);
    TDingerDataIntermediate& grid = first->dinScreen->data();

    // On a row without a partner.
    first->dinScreen->SetCurrentCell(1, reports::TaggedRow(grid, "ROW_TOTAL"));
    first->mnitCorrectSaldo->trigger();
    // The total row has no partner, so the correction is refused with a message instead of asking
    // for a number.
    EXPECT_EQ(messages.texts().last(), "Перейдите к строке с партнером.");
    // Alfa's opening balance typed: 100 + 200 − 180 = 120.
    first->dinScreen->SetCurrentCell(1, reports::RowOfPartner(grid, 101));
    // The answer is queued before the trigger; the input prompt is prefilled with the current
    // opening balance, here 0.
    messages.answerInput(true, "100");
    first->mnitCorrectSaldo->trigger();
    EXPECT_EQ(messages.prefills.last(), "0");
    EXPECT_EQ(partnerRow(grid, 101), "Альфа|100,00|200,00|180,00|120,00");
    // Gamma added with an opening balance of its own.
    first->pickPartner = [](int& key, QString& name) {
        key = 102;
        name = "Гамма";
        return true;
    };
    // The picked partner gets a row with all zeros, and the current cell moves to it: the
    // correction typed next lands on Gamma without SetCurrentCell.
    first->mnitAddPartner->trigger();
    EXPECT_EQ(partnerRow(grid, 102), "Гамма|0,00|0,00|0,00|0,00");
    first->mnitAddPartner->trigger();
    EXPECT_EQ(messages.texts().last(), "Этот партнер уже есть в отчете.");
    // A comma decimal is accepted: Gamma's end is −35.5, and the totals become 100 − 35.5 = 64.5
    // and 120 − 35.5 = 84.5.
    messages.answerInput(true, "-35,5");
    first->mnitCorrectSaldo->trigger();
    EXPECT_EQ(partnerRow(grid, 102), "Гамма|-35,50|0,00|0,00|-35,50");
    EXPECT_EQ(totalRow(grid), "И Т О Г О|64,50|200,00|180,00|84,50");
    // A text that is not a number changes nothing.
    messages.answerInput(true, "сто");
    first->mnitCorrectSaldo->trigger();
    EXPECT_EQ(messages.texts().last(), "Число неправильно введено!");

    // "Пересчитать" keeps what was typed.
    first->actRecalculate->trigger();
    EXPECT_EQ(partnerRow(first->dinScreen->data(), 101), "Альфа|100,00|200,00|180,00|120,00");
    EXPECT_EQ(partnerRow(first->dinScreen->data(), 102), "Гамма|-35,50|0,00|0,00|-35,50");
    const int firstKey = save(first);

    // The next report starts from those balances.
    TfrmIncomeReport* second = openReport<TfrmIncomeReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(second, nullptr);
    // Alfa opens at 120 from the typed balance; Gamma carries −35.50 although it has no movement.
    EXPECT_EQ(partnerRow(second->dinScreen->data(), 101), "Альфа|120,00|100,00|100,00|120,00");
    EXPECT_EQ(partnerRow(second->dinScreen->data(), 102), "Гамма|-35,50|0,00|0,00|-35,50");
    save(second);

    // Once another report exists the first is no longer marked first by
    // "Пересчитать", and the next "Пересчитать" no longer keeps typed balances.
    first = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31), firstKey);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->actSaldo->isVisible()); // as it was saved
    // The first recalculation only clears the first-report marking (actSaldo hidden) and still
    // keeps the typed balances; the second computes Alfa from 0 again and drops Gamma, which has
    // no movement.
    first->actRecalculate->trigger();
    EXPECT_FALSE(first->actSaldo->isVisible());
    EXPECT_EQ(partnerRow(first->dinScreen->data(), 101), "Альфа|100,00|200,00|180,00|120,00");
    first->actRecalculate->trigger();
    EXPECT_EQ(partnerRow(first->dinScreen->data(), 101), "Альфа|0,00|200,00|180,00|20,00");
    EXPECT_EQ(reports::RowOfPartner(first->dinScreen->data(), 102), -1);
}

TEST_F(PartnerReportsTest, SavedSettlementReportClosesThePaymentsOfItsPeriod)
{
    TfrmIncomeReport* report = openReport<TfrmIncomeReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(report, nullptr);
    save(report);
    // Payment 50 is dated inside the saved January report.
    trade::PaymentRow inside{50, false, D(2026, 1, 20), Money::fromInt(150)};
    try {
        // 11 is the TYP of both supplier payments, 50 and 52.
        trade::DeletePayment(*dm, inside, trade::PaymentReportGuards(11));
        FAIL() << "a payment inside a saved report was deleted";
    } catch (const trade::TradeError& e) {
        EXPECT_EQ(e.reason(), trade::TradeError::Reason::ReportCovers);
    }
    // The refused delete leaves the row in OPER.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE PRKEY=50"), "1");
    // February's payment is outside it.
    trade::DeletePayment(*dm, {52, false, D(2026, 2, 5), Money::fromInt(100)}, trade::PaymentReportGuards(11));
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE PRKEY=52"), "0");
}

TEST_F(PartnerReportsTest, TotalsOfThePeriod)
{
    TfrmItogs* totals = openReport<TfrmItogs>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(totals, nullptr);
    // A totals report is never saved or deleted, so both actions are hidden.
    EXPECT_FALSE(totals->actSave->isVisible());
    EXPECT_FALSE(totals->actDelete->isVisible());
    const TDingerDataIntermediate& grid = totals->dinScreen->data();
    QStringList rows;
    for (int row = 0; row < grid.DataRowCount(); ++row)
        rows << grid.DisplayText(0, row) + "|" + grid.DisplayText(1, row);
    // From Beta's sale: stock price 240, issue price 300, markup 300 − 240 = 60 and 60 / 240 = 25
    // %.
    EXPECT_EQ(rows,
              (QStringList{"Итоги за период с 01.01.2026 по 31.01.2026|", "|", "Прод. цена|240,00", "Отп. цена|300,00",
                           "Наценка|60,00", "% Наценки|25,00"}));
    totals->close();
    settle();

    // No sales: zeros, the percent included.
    totals = openReport<TfrmItogs>(D(2026, 3, 1), D(2026, 3, 31));
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->dinScreen->data().DisplayText(1, 5), "0,00");
    EXPECT_EQ(totals->dinScreen->data().DisplayText(1, 4), "0,00");
}

TEST_F(PartnerReportsTest, GoodsOfAPartnerWithTheirPurchasePrices)
{
    // Tea: 10 in at 8.00, 6 out to another buyer, 4 in at 10.00, 3 out to
    // Beta; 5 left. Beta's 3 came from the 8.00 lot (the 4 at 10.00 and one
    // at 8.00 are still in stock). Sugar: 2 in at 5.00, 3 in at 7.00, 4 out
    // to Beta: two of each lot, 6.00 on average.
    store.exec({
        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (7,'Чай','кг',0,0)",
        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (8,'Сахар','кг',0,0)",
        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (81,1,'П-7','2026-01-02',102)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (801,81,7,10,8,25,10)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (802,81,8,2,5,20,6)",
        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (82,2,'Р-7','2026-01-03',202)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (803,82,7,6,10,0,12)",
        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (83,1,'П-8','2026-01-04',102)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (804,83,7,4,10,20,12)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (805,83,8,3,7,0,8)",
        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (84,2,'Р-8','2026-01-05',201)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (806,84,7,3,12,0,13)",
        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (807,84,8,4,8,0,9)",
    });
    // 10 − 6 + 4 − 3 = 5 tea left confirms the stock card agrees with the trace above.
    ASSERT_EQ(store.scalar("SELECT KOL FROM KARTS WHERE TVR=7"), "5");
    {
        fb::Transaction tr(dm->dbMain);
        // Beta's 3 tea all come from the 8.00 lot, averaging 8; sugar's 4 are 2 × 5 + 2 × 7 = 24,
        // so 24 / 4 = 6.
        EXPECT_EQ(reports::AveragePurchasePrice(tr, 7, 201, Money::fromInt(3), D(2026, 1, 1), D(2026, 1, 31)).toPlainText(), "8");
        EXPECT_EQ(reports::AveragePurchasePrice(tr, 8, 201, Money::fromInt(4), D(2026, 1, 1), D(2026, 1, 31)).toPlainText(), "6");
        // A zero quantity gives 0 rather than a division by it.
        EXPECT_EQ(reports::AveragePurchasePrice(tr, 8, 201, Money(), D(2026, 1, 1), D(2026, 1, 31)).toPlainText(), "0");
        // Shipped outside the period: nothing attributed.
        EXPECT_EQ(reports::AveragePurchasePrice(tr, 8, 201, Money::fromInt(4), D(2026, 2, 1), D(2026, 2, 28)).toPlainText(), "0");
    }

    // Both options turn on the last and the average purchase price columns shown in the expected
    // rows below.
    WriteStoreOptions(*dm, {{"Use_ShowMediumUchPriceForGoodsSell", "True"}, {"Use_ShowLastUchPriceForGoodsSell", "True"}});
    auto* window = new TfrmBuyerGoods(*dm, host.get());
    window->pickPartner = [](int& key, QString& name) {
        key = 201;
        name = "Бета";
        return true;
    };
    // The runner accepts the dialog as proposed, so the period is January from the fixed clock.
    SelectPeriodModal::SetRunner([](TfrmSelectPeriod& dialog) { dialog.btnOk->click(); }); // the month proposed
    ASSERT_TRUE(window->OpenReport(std::make_unique<TDocInfo>()));
    EXPECT_EQ(window->windowTitle(), "Товар, отгруженый покупателю Бета за период с 01.01.2026 по 31.01.2026");
    EXPECT_FALSE(window->actDocument->isVisible());
    SaveScreen(*window, "buyer-goods");
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    QStringList rows;
    // Rows 0 and 1 are skipped; the comparison starts at the column header row.
    for (int row = 2; row < grid.DataRowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid.DataColCount(); ++col)
            cells << grid.DisplayText(col, row);
        rows << cells.join('|');
    }
    // Sale sums; the newest purchase from any supplier; the average of what Beta got.
    EXPECT_EQ(rows,
              (QStringList{"Наименование|Ед.изм.|Кол-во|Сумма (Прод.)|Последняя Закуп.Ц.|Средняя Закуп.Ц.",
                           "Сахар|кг|4,00|36,00|7,0000|6,0000", "Сок|л|8,00|240,00|20,0000|20,0000",
                           "Чай|кг|3,00|39,00|10,0000|8,0000", "ИТОГО:|||315,00||"}))
        << rows.join("\n").toStdString();
    window->close();
    settle();

    // Cancelling the partner shows nothing.
    auto* cancelled = new TfrmSupplierGoods(*dm, host.get());
    // The picker returning false makes OpenReport fail; the window was never shown, so it is
    // deleted directly.
    cancelled->pickPartner = [](int&, QString&) { return false; };
    EXPECT_FALSE(cancelled->OpenReport(std::make_unique<TDocInfo>()));
    delete cancelled;
}
