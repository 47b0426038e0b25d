// The income journal page: its list, filters, totals line, payment marks and
// columns on a real store.

#include "IncomeJournalStore.h"

#include "PrjForms/Doc/Income/DocBrowserIncome.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"
#include "widgets/FormRegistry.h"
#include "Doc/DocRegistration.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

using Filter = TfrmDocBrowserIncome::PaymentFilter;
using Mark = TfrmDocBrowserIncome::PayMark;

// The store price kind is a template argument passed to IncomeStoreTest; the two aliases below
// give the kind 0 and kind 1 fixtures.
template <int StorePrice>
class JournalTest : public IncomeStoreTest {
protected:
    JournalTest() : IncomeStoreTest(StorePrice) { }

    std::unique_ptr<TfrmDocBrowserIncome> openJournal()
    {
        auto page = std::make_unique<TfrmDocBrowserIncome>(*dm);
        // The period spans one calendar year, so an income dated before it is not listed.
        page->setPeriod(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        page->resize(1100, 600);
        page->Attach(nullptr);
        return page;
    }

    // Sorted keys make the checks independent of the grid's row order.
    static QList<int> listedKeys(TfrmDocBrowserIncome& page) { return sortedKeys(*page.qryBrowse); }

    static QStringList totalsLine(TfrmDocBrowserIncome& page)
    {
        // Waits for the totals before reading the labels; if the wait fails, the test fails but
        // the labels are still read.
        EXPECT_TRUE(page.WaitForTotals());
        QStringList texts;
        for (QLabel* panel : page.totalPanels)
            texts << panel->text();
        return texts;
    }

    static int logicalColumn(TfrmDocBrowserIncome& page, const QString& field)
    {
        for (int i = 0; i < page.dbgrdBrowse->gridColumnCount(); ++i) {
            if (page.dbgrdBrowse->columnFieldName(i) == field)
                return i;
        }
        // Returns -1 when no column shows the field; headerData then has no valid section to read.
        return -1;
    }

    static QString columnTitle(TfrmDocBrowserIncome& page, const QString& field)
    {
        return page.dbgrdBrowse->model()->headerData(logicalColumn(page, field), Qt::Horizontal).toString();
    }
};

using IncomeJournalTest = JournalTest<0>;
using IncomeJournalPurchaseTest = JournalTest<1>;

TEST_F(IncomeJournalTest, ListsIncomeOfThePeriodButNeverTheServicesPriceList)
{
    addIncome(1, "2024-03-01", 101, "1", "10", "12");
    addIncome(2, "2024-03-02", -3, "", "0", "0"); // the services price list
    addIncome(3, "2024-03-03", 101, "3", "10", "12", QString(), 2);
    addIncome(4, "2023-12-31", 101, "4", "10", "12"); // before the period
    addIncome(5, "2024-03-05", 102, "5", "10", "12");
    store.exec("INSERT INTO OPER (PRKEY,TYP,LPART,SUCH,SPROD) VALUES (6,1,102,1,1)"); // no date
    auto page = openJournal();
    EXPECT_EQ(page->caption(), "Приход");
    EXPECT_EQ(page->editorClassName(), "TfrmDocOperDetailIncome");
    // Key 2 (partner -3, the services price list), key 3 and key 4 (before the period) are left
    // out, while the undated key 6 is listed.
    EXPECT_EQ(listedKeys(*page), (QList<int>{1, 5, 6}));

    page->SetPartnerFilter(102, "Хлебзавод");
    EXPECT_EQ(listedKeys(*page), (QList<int>{5, 6}));
    // The partner filter adds an LPART parameter condition to the query text.
    EXPECT_TRUE(page->qryBrowse->sql.contains("and O.LPART=:LPART"));
}

TEST_F(IncomeJournalTest, PaymentFiltersAndTheirTotalsLines)
{
    addIncome(1, "2024-03-01", 101, "1", "100", "130"); // not paid (NULL)
    addIncome(2, "2024-03-02", 101, "2", "100", "130", "40"); // paid in part
    addIncome(3, "2024-03-03", 102, "3", "100", "130", "100"); // paid
    addIncome(4, "2024-03-04", 102, "4", "50", "60", "0"); // not paid (0)
    auto page = openJournal();
    EXPECT_EQ(page->paymentFilter(), Filter::All);
    EXPECT_EQ(page->cmbxPayFilter->count(), 3);

    struct Case {
        Filter filter;
        QList<int> keys;
        QStringList totals;
    };
    // All sums SUCH 100+100+100+50 = 350 and SPROD 130×3 + 60 = 450. Paid sums SUM1 40 + 100 =
    // 140. Unpaid counts the partly paid key 2 as well: 100 + 60 + 50 = 210.
    const Case cases[] = {
        {Filter::All, {1, 2, 3, 4}, {"По закуп. цене", "350,00", "По прод. цене", "450,00"}},
        {Filter::Paid, {2, 3}, {"Оплачено:", "140,00", "", ""}},
        {Filter::Unpaid, {1, 2, 4}, {"Доплатить:", "210,00", "", ""}},
    };
    for (const Case& c : cases) {
        // The combo item index equals the filter's integer value.
        SCOPED_TRACE(page->cmbxPayFilter->itemText(int(c.filter)).toStdString());
        page->setPaymentFilter(c.filter);
        page->Refresh(0);
        EXPECT_EQ(listedKeys(*page), c.keys);
        EXPECT_EQ(totalsLine(*page), c.totals);
    }
    EXPECT_EQ(page->cmbxPayFilter->itemText(2), "Не оплаченные");
    EXPECT_EQ(page->mnitPayFilter->text(), "Фильтр оплаты");
    EXPECT_EQ(page->mnitPayFilter->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
}

TEST_F(IncomeJournalTest, PaymentFilterListWorksFromTheKeyboard)
{
    addIncome(1, "2024-03-01", 101, "1", "100", "130", "100");
    addIncome(2, "2024-03-02", 101, "2", "100", "130");
    auto page = openJournal();
    QApplication::setActiveWindow(page.get());
    // Row 2 is made current first, so the test can show that it stays current after the Unpaid
    // refresh.
    ASSERT_TRUE(page->qryBrowse->locate("PRKEY", 2));

    // Ctrl+J: the list gets the focus and drops down.
    page->mnitPayFilter->trigger();
    EXPECT_TRUE(page->cmbxPayFilter->view()->isVisible());
    page->cmbxPayFilter->hidePopup();
    EXPECT_TRUE(page->cmbxPayFilter->hasFocus());

    // Enter in the list moves to the grid; leaving the list refreshes.
    page->cmbxPayFilter->setCurrentIndex(int(Filter::Unpaid));
    // Return in the list applies the filter and moves focus to the grid.
    QTest::keyClick(page->cmbxPayFilter, Qt::Key_Return);
    EXPECT_TRUE(page->dbgrdBrowse->hasFocus());
    EXPECT_EQ(listedKeys(*page), QList<int>{2});
    EXPECT_EQ(page->currentKey(), 2);
    EXPECT_EQ(totalsLine(*page).value(0), "Доплатить:");
}

TEST_F(IncomeJournalTest, ColumnsOfASalePriceStore)
{
    auto page = openJournal();
    QStringList fields, titles;
    for (int i = 0; i < page->dbgrdBrowse->gridColumnCount(); ++i) {
        fields << page->dbgrdBrowse->columnFieldName(i);
        titles << page->dbgrdBrowse->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_FALSE(page->dbgrdBrowse->isColumnHidden(i));
    }
    EXPECT_EQ(fields, (QStringList{"", "DAT1", "NUM", "DAT3", "LNAM", "SUCH", "SPROD", "Comment"}));
    EXPECT_EQ(titles,
              (QStringList{"", "Дата", "№ докум.", "Дата оплаты", "Поставщик", "Закуп. сумма ", "Прод. сумма", "Комментарий"}));
    EXPECT_EQ(page->dbgrdBrowse->columnWidth(0), 32);
}

TEST_F(IncomeJournalTest, PaymentMarks)
{
    struct Case {
        int partner;
        const char* sum1; // empty: NULL
        Mark mark;
    };
    // Only partners 101 and 102 get marks against SUCH 100: a NULL or 0 SUM1 is Unpaid, anything
    // below 100 is PartlyPaid, and 100 or more is None. Partners 0 and 2 to 7 get None whatever
    // was paid.
    const Case cases[] = {
        {101, "", Mark::Unpaid},
        {101, "0", Mark::Unpaid},
        {101, "40", Mark::PartlyPaid},
        {101, "100", Mark::None},
        {101, "120", Mark::None},
        {0, "", Mark::None},
        {2, "", Mark::None},
        {3, "40", Mark::None},
        {4, "", Mark::None},
        {5, "", Mark::None},
        {6, "", Mark::None},
        {7, "40", Mark::None},
        {102, "99.99", Mark::PartlyPaid},
    };
    int key = 0;
    for (const Case& c : cases)
        addIncome(++key, "2024-03-01", c.partner, "", "100", "200", c.sum1);
    auto page = openJournal();
    // Fetching every row first makes rowCount cover the whole list.
    page->qryBrowse->fetchAll();
    for (int row = 0; row < page->qryBrowse->rowCount(); ++row) {
        const int rowKey = page->qryBrowse->rowValue(row, page->qryBrowse->field("PRKEY").index()).toInt();
        const Case& c = cases[rowKey - 1];
        SCOPED_TRACE(std::to_string(c.partner) + " / " + c.sum1);
        EXPECT_EQ(page->RowPaymentMark(row), c.mark);
    }
}

TEST_F(IncomeJournalPurchaseTest, PurchasePriceStoreShowsSprodAsThePurchaseSum)
{
    addIncome(1, "2024-03-01", 101, "1", "100", "80", "30");
    addIncome(2, "2024-03-02", 101, "2", "100", "80", "80");
    auto page = openJournal();
    EXPECT_EQ(page->StorePrice, 1);
    EXPECT_TRUE(page->dbgrdBrowse->isColumnHidden(logicalColumn(*page, "SUCH")));
    EXPECT_EQ(columnTitle(*page, "SPROD"), "Закуп. сумма ");
    // With kind 1 the purchase sum is SPROD: 80 + 80 = 160, and the second pair of labels stays
    // empty.
    EXPECT_EQ(totalsLine(*page), (QStringList{"По закуп. цене", "160,00", "", ""}));

    // The amount to pay is SPROD: 80 paid of 80 is paid in full.
    ASSERT_TRUE(page->qryBrowse->locate("PRKEY", 2));
    // Paying is offered only while the document is not paid in full.
    EXPECT_FALSE(page->mnitPay->isEnabled());
    EXPECT_EQ(page->RowPaymentMark(page->qryBrowse->recNo()), Mark::None);
    ASSERT_TRUE(page->qryBrowse->locate("PRKEY", 1));
    EXPECT_TRUE(page->mnitPay->isEnabled());
    EXPECT_EQ(page->RowPaymentMark(page->qryBrowse->recNo()), Mark::PartlyPaid);
}

TEST(IncomeJournalRules, AmountToPayByStorePriceKind)
{
    const Money such = Money::fromInt(100), sprod = Money::fromInt(80);
    Money amount;
    EXPECT_TRUE(TfrmDocBrowserIncome::AmountToPay(0, such, sprod, amount));
    EXPECT_EQ(amount, such);
    EXPECT_TRUE(TfrmDocBrowserIncome::AmountToPay(1, such, sprod, amount));
    EXPECT_EQ(amount, sprod);
    EXPECT_FALSE(TfrmDocBrowserIncome::AmountToPay(-1, such, sprod, amount));
    // An unknown price kind returns false and resets the amount to an empty Money.
    EXPECT_EQ(amount, Money());
}

TEST(IncomeJournalRules, PageIsRegisteredByItsClassName)
{
    // Pages must be registered before the registry can find this one by its class name.
    RegisterDocPages();
    EXPECT_TRUE(bool(FormRegistry::Pane("TfrmDocBrowserIncome")));
}

} // namespace
