// The money-out journal "Расход денег" on a real store: what it lists, its
// reason filters, its total, and the editor it opens.
#include "MoneyStoreTest.h"

#include "PrjForms/Doc/DocRegistration.h"
#include "PrjForms/Doc/Money/PayBrowser.h"
#include "core/NumberFormat.h"
#include "db/Field.h"
#include "db/Query.h"
#include "support/TestPaneHost.h"
#include "widgets/DBGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QToolButton>

#include <algorithm>

namespace {

// Seeds incoming document 1 with payment 600 and prepayment 601, expenses 602–605 (605 dated
// 2023), and row 606 of kind 10.
class MoneyJournalTest : public MoneyStoreTest {
protected:
    void SetUp() override
    {
        MoneyStoreTest::SetUp();
        addIncome(1, "2024-03-01", 101, "12", "200", "250", QString());
        addPayment(600, "2024-03-05", 1, "80"); // supplier payment, reason 1
        store.exec("UPDATE OPER SET PURP1='Молокозавод, №12 от 01.03.2024' WHERE PRKEY=600");
        addPrepayment(601, "2024-03-06", 102, "40"); // supplier prepayment, no reason
        store.exec("UPDATE OPER SET PURP1='Предоплата. Хлебзавод' WHERE PRKEY=601");
        addExpense(602, "2024-03-07", 10, "1000.25", "3", "Аренда за март");
        addExpense(603, "2024-03-08", 11, "300.5", "4", "Зарплата");
        addExpense(604, "2024-03-09", 10, "0.25", "5");
        addExpense(605, "2023-12-31", 10, "7", "6"); // outside the period
        // Row 606 is kind 10 rather than 11. No journal listing below includes it, even within the
        // period.
        store.exec("INSERT INTO OPER (PRKEY,TYP,DAT1,LINK1,SUM1,LREASON) VALUES (606,10,'2024-03-05',1,5,2)");
    }

    // Opens the journal over all of 2024. A host is given only when New or Open must show an
    // editor pane.
    std::unique_ptr<TfrmPayIssueBrowser> openJournal(TPaneHost* host = nullptr)
    {
        auto page = std::make_unique<TfrmPayIssueBrowser>(*dm);
        if (host)
            page->setPaneHost(host);
        page->setPeriod(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        page->resize(1100, 600);
        page->Attach(nullptr);
        return page;
    }

    static QList<int> listedKeys(TfrmPayBrowser& page) { return sortedKeys(*page.qryBrowse); }

    // The sum of SUM1 over the rows listed, as the total line shows it.
    static QString rowSum(TfrmPayBrowser& page)
    {
        // Adds the sums as Money rather than as doubles, then formats them the way the total line
        // is compared.
        Money sum;
        for (const QString& value : columnTexts(*page.qryBrowse, "SUM1"))
            sum += Money::fromDouble(value.toDouble());
        return FormatFloat("#0.00", sum.toDouble());
    }

    static QStringList totalsLine(TfrmPayBrowser& page)
    {
        // Requires the totals to be ready before the panel texts are read.
        EXPECT_TRUE(page.WaitForTotals());
        QStringList texts;
        for (QLabel* panel : page.totalPanels)
            texts << panel->text();
        return texts;
    }

    // Makes the row with the key current, failing the test if it is not listed.
    static void moveToKey(TfrmPayBrowser& page, int key) { ASSERT_TRUE(page.qryBrowse->locate("PRKEY", key)); }
};

TEST_F(MoneyJournalTest, ListsMoneyPaidOutOfThePeriodWithItsType)
{
    auto page = openJournal();
    EXPECT_EQ(page->caption(), "Расход денег");
    // 605 falls outside 2024. The total is 80 + 40 + 1000.25 + 300.5 + 0.25 = 1421.00.
    EXPECT_EQ(listedKeys(*page), (QList<int>{600, 601, 602, 603, 604}));
    // Newest first; the type is the reason's name, or the purpose without a reason.
    EXPECT_EQ(columnTexts(*page->qryBrowse, "PRKEY"), (QStringList{"604", "603", "602", "601", "600"}));
    QStringList types;
    Query& q = *page->qryBrowse;
    for (q.first(); !q.eof(); q.next())
        types << q.field("REASONTEXT").asString();
    // A row with a reason shows the reason's name, such as 600 with reason 1. Prepayment 601 has
    // no reason, so it shows PURP1.
    EXPECT_EQ(types, (QStringList{"Аренда", "Зарплата", "Аренда", "Предоплата. Хлебзавод", "Оплата поставщику"}));
    EXPECT_EQ(totalsLine(*page), (QStringList{"ИТОГО", "1421,00"}));
    EXPECT_EQ(page->tlbtnReasonFilter->text(), "Показывать все типы");
    EXPECT_EQ(page->tlbtnPeriod->text(), "01.01.2024-31.12.2024");

    // Columns and the grey of prepayments.
    QStringList titles;
    for (int c = 0; c < page->dbgrdBrowse->gridColumnCount(); ++c)
        titles << page->dbgrdBrowse->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Дата", "№ докум.", "Сумма", "Тип расхода"}));
    // Another row is current (selected cells keep the normal colours).
    moveToKey(*page, 602);
    page->show();
    settle();
    const QImage image = page->dbgrdBrowse->viewport()->grab().toImage();
    const QStringList keys = columnTexts(*page->qryBrowse, "PRKEY");
    const auto background = [&](int key) {
        const QRect cell
            = page->dbgrdBrowse->visualRect(page->dbgrdBrowse->model()->index(keys.indexOf(QString::number(key)), 3));
        // Samples a pixel 4 px inside the right edge of the type cell, away from its text.
        return image.pixelColor(cell.right() - 4, cell.center().y());
    };
    EXPECT_EQ(background(601), QColor(0xD1, 0xD1, 0xD1));
    EXPECT_NE(background(603), QColor(0xD1, 0xD1, 0xD1));
}

TEST_F(MoneyJournalTest, TheTotalIsTheSumOfTheRowsListedWhateverTheFilter)
{
    struct Case {
        const char* mask;
        QList<int> keys;
    };
    // Rows without a reason stay listed whatever the text.
    const Case cases[] = {
        {"", {600, 601, 602, 603, 604}}, {"арен", {601, 602, 604}}, {"АРЕНДА", {601, 602, 604}},
        {"плат", {600, 601, 603}},       {"нет такого", {601}},
    };
    auto page = openJournal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        page->edtReasonFilter->setText(QString::fromUtf8(c.mask));
        page->Refresh(0);
        EXPECT_EQ(listedKeys(*page), c.keys);
        EXPECT_EQ(totalsLine(*page), (QStringList{"ИТОГО", rowSum(*page)}));
    }
    // And over another period.
    page->edtReasonFilter->clear();
    // From 01.12.2023 to 06.03.2024 the rows are 600, 601 and 605: 80 + 40 + 7 = 127.00.
    page->setPeriod(QDateTime(QDate(2023, 12, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59)));
    page->Refresh(0);
    EXPECT_EQ(listedKeys(*page), (QList<int>{600, 601, 605}));
    EXPECT_EQ(totalsLine(*page), (QStringList{"ИТОГО", "127,00"}));
}

TEST_F(MoneyJournalTest, OneReasonFilterAndBack)
{
    auto page = openJournal();
    // No reason on the current row: the item is not offered.
    moveToKey(*page, 601);
    page->UpdateReasonMenu();
    EXPECT_FALSE(page->mnitOneReason->isVisible());
    EXPECT_FALSE(page->mnitReasonSwitch->isVisible());

    moveToKey(*page, 602);
    page->UpdateReasonMenu();
    EXPECT_TRUE(page->mnitOneReason->isVisible());
    EXPECT_EQ(page->mnitOneReason->text(), "Показывать только \"Аренда\"");
    EXPECT_EQ(page->mnitReasonSwitch->text(), "Показывать только \"Аренда\"");
    // While one reason is shown, the typed "зар" is ignored. Only 602 and 604 are listed: 1000.25
    // + 0.25 = 1000.50.
    page->edtReasonFilter->setText("зар");
    page->mnitOneReason->trigger();
    EXPECT_EQ(listedKeys(*page), (QList<int>{602, 604}));
    EXPECT_EQ(totalsLine(*page), (QStringList{"ИТОГО", "1000,50"}));
    EXPECT_EQ(page->tlbtnReasonFilter->text(), "Показывать только \"Аренда\"");
    EXPECT_FALSE(page->edtReasonFilter->isEnabled());
    EXPECT_FALSE(page->lblReasonFilter->isEnabled());
    EXPECT_FALSE(page->mnitFilter->isEnabled());
    page->UpdateReasonMenu();
    EXPECT_EQ(page->mnitReasonSwitch->text(), "Показывать все типы");

    // Ctrl+O's item switches back; the text filter holds again.
    page->mnitReasonSwitch->trigger();
    EXPECT_EQ(page->ReasonFilter, 0);
    EXPECT_TRUE(page->edtReasonFilter->isEnabled());
    EXPECT_EQ(page->tlbtnReasonFilter->text(), "Показывать все типы");
    EXPECT_EQ(listedKeys(*page), (QList<int>{601, 603}));
}

TEST_F(MoneyJournalTest, NewAndOpenUseTheMoneyEditorWhichRefreshesTheJournal)
{
    // Registers the document pages and makes the test host the main one, so that New and Open on
    // the journal show an editor as a top-level widget.
    RegisterDocPages();
    TestPaneHost host;
    TPaneHost::setMain(&host);
    auto page = openJournal(&host);
    host.current = page.get();

    page->actNew->trigger();
    QPointer<TfrmPaymentIssue> editor;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* e = qobject_cast<TfrmPaymentIssue*>(w); e && e->isVisible())
            editor = e;
    }
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->headerEditable());
    const int key = editor->documentKey();
    fill(*editor, "Зарплата", "10");
    editor->actSave->trigger();
    settle();
    EXPECT_FALSE(editor);
    // The journal lists the new document and stands on it.
    EXPECT_EQ(page->currentKey(), key);
    // The journal is refreshed after the save: 1421 + 10 = 1431.
    EXPECT_EQ(totalsLine(*page), (QStringList{"ИТОГО", "1431,00"}));

    moveToKey(*page, 603);
    page->actOpen->trigger();
    editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* e = qobject_cast<TfrmPaymentIssue*>(w); e && e->isVisible())
            editor = e;
    }
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->documentKey(), 603);
    EXPECT_FALSE(editor->headerEditable());
    editor->close();
    settle();
    // Closing an unchanged editor keeps the journal on the opened row.
    EXPECT_EQ(page->currentKey(), 603);
    // Clears the main host so that later tests do not reach this destroyed host.
    TPaneHost::setMain(nullptr);
}

} // namespace
