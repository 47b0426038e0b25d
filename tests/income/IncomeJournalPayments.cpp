// The payment commands of the income journal on a real store: "Заплатили"
// with and without supplier prepayments, "Предоплата" and "Отменить последнюю
// проплату".

#include "IncomeJournalStore.h"

#include "PrjForms/Doc/Browsers/DBGridSelect.h"
#include "PrjForms/Doc/Income/DocBrowserIncome.h"
#include "PrjForms/Vocs/Vocs.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QToolButton>
#include <QAbstractItemModel>

namespace {

using Kind = MessageService::Kind;

// Fixture for the journal's payment commands: every test starts from document 1 of supplier 101,
// opens the journal on it and checks the OPER rows that each command leaves behind.
class IncomePaymentsTest : public IncomeStoreTest {
protected:
    void SetUp() override
    {
        IncomeStoreTest::SetUp();
        // Amount to pay 250.00 (SUCH in a sale-price store).
        addIncome(1, "2024-02-20", 101, "12", "250", "300");
    }

    void TearDown() override
    {
        // Runners are cleared here because some tests install lambdas that capture their own
        // locals by reference (the `offered` list, the `asked` flag), and those locals are gone
        // once the test has ended.
        VocsModal::SetRunner({});
        GridSelectModal::SetRunner({});
        IncomeStoreTest::TearDown();
    }

    // Opens the journal for the whole of 2024, so that the February documents and the March
    // payments are inside its period, and makes the given document the current row.
    std::unique_ptr<TfrmDocBrowserIncome> openJournalOn(int key)
    {
        auto page = std::make_unique<TfrmDocBrowserIncome>(*dm);
        page->setPeriod(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        page->resize(1100, 600);
        page->Attach(nullptr);
        // An EXPECT rather than an ASSERT, so a key that is not found fails the test but the page
        // is still returned.
        EXPECT_TRUE(page->qryBrowse->locate("PRKEY", key));
        return page;
    }

    // Money rows of kind 11 linked to a document: SUM1, DAT1, LREASON, NUM, PURP1.
    QList<QStringList> linkedPayments(int document) const
    {
        // Ordering by PRKEY keeps the rows in insertion order: an existing payment keyed 50 comes
        // before a prepayment keyed 60 that was linked later.
        return store.rows(QStringLiteral("SELECT SUM1,DAT1,LREASON,NUM,PURP1 FROM OPER "
                                         "WHERE TYP=11 AND LINK1=%1 ORDER BY PRKEY")
                              .arg(document));
    }

    QList<QStringList> prepayments() const
    {
        // Unlinked kind-11 rows are the open prepayments, returned as key, supplier and the sum
        // still left on them.
        return store.rows("SELECT PRKEY,LPART,SUM1 FROM OPER WHERE TYP=11 AND LINK1 IS NULL ORDER BY PRKEY");
    }

    // The suppliers catalog picker chooses a supplier by name (or is cancelled).
    void pickSupplier(const QString& name)
    {
        // An empty name makes the runner press Cancel in the picker, so the command stops before
        // it asks for anything.
        VocsModal::SetRunner([name](QWidget& window) {
            auto* picker = qobject_cast<TfrmVocs*>(&window);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->tableName(), "PARTS");
            if (name.isEmpty()) {
                picker->btnCancel->click();
                return;
            }
            ASSERT_TRUE(picker->qrySelect->locate("LNAM", name));
            picker->btnOk->click();
        });
    }
};

// Debt 250 less the payment of 50 leaves 200; the whole prepayment of 100 is taken and linked, so
// 150 is paid and the date is the prepayment's date.
TEST_F(IncomePaymentsTest, PrepaymentCoversPartOfTheDebt)
{
    addPayment(50, "2024-02-25", 1, "50");
    addPrepayment(60, "2024-03-01", 101, "100");
    auto page = openJournalOn(1);
    ASSERT_TRUE(page->mnitPay->isEnabled());
    page->mnitPay->trigger();

    EXPECT_EQ(messages.texts(), QStringList{"Была взята предоплата от 01.03.2024 на сумму 100,00"});
    EXPECT_EQ(paidState(1), (QStringList{"150", "01.03.2024"}));
    EXPECT_EQ(linkedPayments(1),
              (QList<QStringList>{{"50", "2024-02-25T00:00:00", "1", QString(), QString()},
                                  {"100", "2024-03-01T00:00:00", "1", "", "Молокозавод, №12 от 20.02.2024"}}));
    EXPECT_TRUE(prepayments().isEmpty());
    EXPECT_EQ(page->currentKey(), 1);
    // The command stays enabled because 100 is still owed.
    EXPECT_TRUE(page->mnitPay->isEnabled());
}

// The prepayment of 300 exceeds the debt of 250, so only 250 is taken and 50 stays on row 60,
// still unlinked.
TEST_F(IncomePaymentsTest, PrepaymentLargerThanTheDebtKeepsTheRest)
{
    addPrepayment(60, "2024-03-01", 101, "300");
    auto page = openJournalOn(1);
    page->mnitPay->trigger();

    EXPECT_EQ(messages.texts(), QStringList{"Была взята предоплата от 01.03.2024 на сумму 250,00"});
    EXPECT_EQ(paidState(1), (QStringList{"250", "01.03.2024"}));
    EXPECT_EQ(linkedPayments(1).size(), 1);
    EXPECT_EQ(prepayments(), (QList<QStringList>{{"60", "101", "50"}}));
    EXPECT_EQ(page->currentKey(), 1);
    // Disabled because the document is now fully paid.
    EXPECT_FALSE(page->mnitPay->isEnabled());
}

// Only 200 is taken, which shows the command recomputes the debt from the store (250 - 50) rather
// than from the row the journal read before the payment was added.
TEST_F(IncomePaymentsTest, PaymentMadeElsewhereSinceTheRefreshIsKept)
{
    addPrepayment(60, "2024-03-01", 101, "300");
    auto page = openJournalOn(1);
    // Another workstation pays 50.00 after the journal read the document.
    addPayment(50, "2024-02-25", 1, "50");
    page->mnitPay->trigger();

    EXPECT_EQ(messages.texts(), QStringList{"Была взята предоплата от 01.03.2024 на сумму 200,00"});
    EXPECT_EQ(paidState(1), (QStringList{"250", "01.03.2024"}));
    EXPECT_EQ(prepayments(), (QList<QStringList>{{"60", "101", "100"}}));
}

// With more than one prepayment of the document's supplier, a grid dialog lists them; supplier
// 102's row must not be offered.
TEST_F(IncomePaymentsTest, SeveralPrepaymentsAreChosenFromAList)
{
    addPrepayment(60, "2024-03-01", 101, "20");
    addPrepayment(61, "2024-03-02", 101, "30");
    addPrepayment(62, "2024-03-02", 102, "40"); // another supplier's
    auto page = openJournalOn(1);
    QList<int> offered;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Выберите предоплату:");
        EXPECT_EQ(dialog.actOpen->text(), "Выбрать");
        EXPECT_FALSE(dialog.ShowMaximized);
        EXPECT_TRUE(dialog.CloseAfterChoice);
        EXPECT_EQ(dialog.dbgrdSelect->model()->headerData(0, Qt::Horizontal).toString(), "Дата");
        EXPECT_EQ(dialog.dbgrdSelect->model()->headerData(1, Qt::Horizontal).toString(), "Сумма");
        Query& q = *dialog.qrySelect;
        q.fetchAll();
        for (int row = 0; row < q.rowCount(); ++row)
            offered << q.rowValue(row, q.field("PRKEY").index()).toInt();
        ASSERT_TRUE(q.locate("PRKEY", 61));
        dialog.Choose();
    });
    page->mnitPay->trigger();
    // Sorted because the test checks which keys were offered, not in what order.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QList<int>{60, 61}));
    // Choosing key 61 takes all of its 30, since 30 is below the debt of 250; rows 60 and 62 stay
    // as they were.
    EXPECT_EQ(messages.texts(), QStringList{"Была взята предоплата от 02.03.2024 на сумму 30,00"});
    EXPECT_EQ(paidState(1), (QStringList{"30", "02.03.2024"}));
    EXPECT_EQ(prepayments(), (QList<QStringList>{{"60", "101", "20"}, {"62", "102", "40"}}));
}

// Each case must produce one warning and write nothing, which the store snapshot taken before the
// loop proves.
TEST_F(IncomePaymentsTest, PaidOrOverpaidDocumentsAndVanishedPrepaymentsChangeNothing)
{
    addIncome(2, "2024-02-21", 101, "13", "250", "300", "250");
    addIncome(3, "2024-02-22", 101, "14", "250", "300", "260");
    addPrepayment(60, "2024-03-01", 101, "100");
    struct Case {
        int document;
        int prepayment;
        const char* text;
    };
    const Case cases[] = {
        {2, 60, "Документ уже полностью оплачен!"},
        {3, 60, "Документ уже переплачен!"},
        {1, 999, "Предоплаты не найдено."},
    };
    const QList<QStringList> before = store.snapshot();
    auto page = openJournalOn(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        ASSERT_TRUE(page->qryBrowse->locate("PRKEY", c.document));
        // Called directly with a key, so the case of a missing prepayment (999) can be reached; it
        // acts on the row located just above.
        page->ApplyPrepayment(c.prepayment);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, Kind::Warning);
        EXPECT_EQ(messages.shown[0].text, c.text);
    }
    EXPECT_EQ(store.snapshot(), before);
}

// With no prepayment for the supplier, the command opens the payment dialog; the runner types
// 10.03.2024 and 100 there and confirms.
TEST_F(IncomePaymentsTest, WithoutPrepaymentTheDocumentIsPaidInTheDialog)
{
    auto page = openJournalOn(1);
    TfrmOperPay::SetRunner(fillAndConfirm("10.03.2024", "100"));
    ASSERT_NE(page->btnPay, nullptr);
    page->btnPay->click(); // the button's body runs "Заплатили" while it is enabled
    EXPECT_EQ(paidState(1), (QStringList{"100", "10.03.2024"}));
    EXPECT_EQ(linkedPayments(1).size(), 1);
    EXPECT_EQ(page->currentKey(), 1);
    // The journal's row is refreshed as well: its SUM1 shows the new paid amount.
    EXPECT_EQ(page->qryBrowse->field("SUM1").asMoney(), Money::fromInt(100));
}

// The prepayment dialog defaults to the fixed clock's date and a zero sum; confirming writes one
// unlinked kind-11 row for the picked supplier 102, with LREASON 0.
TEST_F(IncomePaymentsTest, PrepaymentIsEnteredOncePerSupplier)
{
    auto page = openJournalOn(1);
    pickSupplier("Хлебзавод");
    TfrmOperPay::SetRunner([](TfrmOperPay& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Предоплата");
        EXPECT_EQ(dialog.edtDate->text(), "15.03.2024");
        EXPECT_EQ(dialog.edtSum->text(), "0,00");
        dialog.edtSum->setText("500");
        dialog.btnOk->click();
        return dialog.result();
    });
    page->mnitPrepay->trigger();
    EXPECT_EQ(
        store.rows("SELECT TYP,LPART,SUM1,PURP1,LREASON,DAT1,NUM,LINK1 FROM OPER WHERE PRKEY>1000"),
        (QList<QStringList>{{"11", "102", "500", "Предоплата. Хлебзавод", "0", "2024-03-15T00:00:00", QString(), QString()}}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();

    // A second one for the same supplier is refused before any dialog.
    bool asked = false;
    // Rejecting would be harmless, but the runner only records whether the dialog was opened at
    // all.
    TfrmOperPay::SetRunner([&](TfrmOperPay&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    // Supplier 102 is picked again and already has a prepayment, so the command refuses before the
    // dialog.
    page->mnitPrepay->trigger();
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts(),
              QStringList{"Для этого партнера предоплата уже введена!\rПредоплата может быть только "
                          "одна для одного партнера."});
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=11"), "1");

    // Nothing chosen in the catalog: nothing asked.
    pickSupplier(QString());
    // The picker is cancelled this time, so again no dialog appears.
    page->mnitPrepay->trigger();
    EXPECT_FALSE(asked);
}

// Only prepayments of the document's supplier count: supplier 102's row is neither offered nor
// removed.
TEST_F(IncomePaymentsTest, CancellingWithoutPaymentsSaysSo)
{
    addPrepayment(60, "2024-03-01", 102, "100"); // another supplier's
    auto page = openJournalOn(1);
    page->mnitCancelPay->trigger();
    EXPECT_EQ(messages.texts(), QStringList{"Оплаты не найдено."});
    EXPECT_EQ(prepayments().size(), 1);
}

// The prepayment (10.03) is newer than the payment (05.03), so it is offered for cancelling first;
// answering Ok deletes it and leaves the paid state at 80.
TEST_F(IncomePaymentsTest, CancellingTakesTheNewerPrepaymentFirstThenThePayment)
{
    addPayment(50, "2024-03-05", 1, "80");
    addPrepayment(60, "2024-03-10", 101, "70");
    auto page = openJournalOn(1);

    messages.answer(MessageService::Ok);
    page->mnitCancelPay->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, Kind::Question);
    EXPECT_EQ(messages.shown[0].caption, "Отмена проплаты");
    EXPECT_EQ(messages.shown[0].text,
              "Последняя предоплата была:\r    10.03.2024\r    на сумму 70,00\r\rОтменить эту предоплату?");
    EXPECT_TRUE(prepayments().isEmpty());
    EXPECT_EQ(paidState(1), (QStringList{"80", "05.03.2024"}));

    messages.clear();
    // Answering Cancel keeps the payment.
    messages.answer(MessageService::Cancel);
    page->mnitCancelPay->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{"Последняя проплата была:\r    05.03.2024\r    на сумму 80,00\r\rОтменить эту проплату?"});
    EXPECT_EQ(linkedPayments(1).size(), 1);

    // After the last payment is removed, the paid sum is 0 with an empty date, and paying becomes
    // possible again.
    messages.answer(MessageService::Ok);
    page->mnitCancelPay->trigger();
    EXPECT_TRUE(linkedPayments(1).isEmpty());
    EXPECT_EQ(paidState(1), (QStringList{"0", ""}));
    EXPECT_EQ(page->currentKey(), 1);
    EXPECT_TRUE(page->mnitPay->isEnabled());
}

// Report rows of kind 101 (cash) or 5 (suppliers) whose DAT1–DAT2 period covers the payment that
// would be cancelled block the cancelling. The 05.03 payment is covered by the first and third
// reports; the 10.03 prepayment is covered by the second and fourth, yet the fourth case still
// warns with the payment text.
TEST_F(IncomePaymentsTest, PaymentsInsideSavedReportsAreNotCancelled)
{
    struct Case {
        int reportKind;
        const char* from;
        const char* to;
        bool prepaymentIsLatest;
        const char* text;
    };
    const Case cases[] = {
        {101, "2024-03-01", "2024-03-31", false, "Оплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        {101, "2024-03-10", "2024-03-10", true, "Предоплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        {5, "2024-03-05", "2024-03-06", false, "Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам."},
        {5, "2024-03-01", "2024-03-31", true, "Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам."},
    };
    addPayment(50, "2024-03-05", 1, "80");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the previous case's report and prepayment, so each case starts from the 05.03
        // payment alone.
        store.exec("DELETE FROM OPER WHERE TYP IN (5,101) OR (TYP=11 AND LINK1 IS NULL)");
        if (c.prepaymentIsLatest)
            addPrepayment(60, "2024-03-10", 101, "70");
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,DAT2) VALUES (70,%1,'%2','%3')")
                       .arg(c.reportKind)
                       .arg(c.from, c.to));
        const QList<QStringList> before = store.snapshot();
        // Reopened for each case, so the journal reads that case's store.
        auto page = openJournalOn(1);
        messages.clear();
        // The question is answered Ok in advance, so the only thing that can stop the cancelling
        // is the report check.
        messages.answer(MessageService::Ok);
        page->mnitCancelPay->trigger();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, Kind::Warning);
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_EQ(store.snapshot(), before);
    }
}

} // namespace
