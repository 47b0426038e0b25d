// The payment dialog "Оплата" and its class operations on a real store:
// PaySupplierDocument, PayDocument and AskPaymentSum.

#include "IncomeJournalStore.h"

#include "options/StoreOptions.h"
#include "support/KeyInput.h"

#include <QApplication>
#include <QGroupBox>

namespace {

using Shown = ScriptedMessages::Shown;

// Each test starts from income document 1, dated 01.03.2024 with number 12 and partner 101. The
// document already shows 50 paid, and the dialog's date starts at today, 15.03.2024.
class OperPayTest : public IncomeStoreTest {
protected:
    void SetUp() override
    {
        IncomeStoreTest::SetUp();
        addIncome(1, "2024-03-01", 101, "12", "250", "300", "50");
    }

    // The payment rows linked to a document: TYP, LREASON, NUM, SUM1, DAT1, PURP1.
    QList<QStringList> payments(int document) const
    {
        // Rows come in PRKEY order, so whole-list comparisons see payments in the order they were
        // written. Tests index column 2 for NUM and column 5 for the purpose.
        return store.rows(QStringLiteral("SELECT TYP,LREASON,NUM,SUM1,DAT1,PURP1 FROM OPER "
                                         "WHERE LINK1=%1 ORDER BY PRKEY")
                              .arg(document));
    }
};

TEST_F(OperPayTest, WrongDateOrAmountKeepsTheDialogOnOkAndCancelsOnCancel)
{
    struct Case {
        const char* date;
        const char* amount;
    };
    // Bad dates (31 February, an unfilled mask) and bad amounts (a word, nothing) all meet the
    // same refusal.
    for (const Case c :
         {Case{"31.02.2024", "10"}, Case{"  .  .    ", "10"}, Case{"01.03.2024", "десять"}, Case{"01.03.2024", ""}}) {
        SCOPED_TRACE(std::string(c.date) + " / " + c.amount);
        messages.clear();
        // The queued answers are used in order. The first refusal is answered OK, which keeps the
        // dialog open with result 0. The second is answered Cancel, which ends the dialog.
        messages.answer(MessageService::Ok);
        messages.answer(MessageService::Cancel);
        int resultAfterOk = -1;
        TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
            dialog.edtDate->setText(QString::fromUtf8(c.date));
            dialog.edtSum->setText(QString::fromUtf8(c.amount));
            dialog.btnOk->click(); // answered OK: the dialog stays for correction
            resultAfterOk = dialog.result();
            dialog.btnOk->click(); // answered Cancel: the dialog is cancelled
            return dialog.result();
        });
        QDate date = Clock::today();
        Money amount;
        // On cancel AskPaymentSum returns false and leaves the caller's date as it was, as the
        // last check of the loop shows.
        EXPECT_FALSE(TfrmOperPay::AskPaymentSum(nullptr, "Предоплата", date, amount));
        EXPECT_EQ(resultAfterOk, 0);
        ASSERT_EQ(messages.shown.size(), 2);
        for (const Shown& shown : messages.shown) {
            EXPECT_EQ(shown.caption, "Повторите ввод");
            EXPECT_EQ(shown.text, "Указаны неправильные данные!");
        }
        EXPECT_EQ(date, Clock::today());
    }
}

TEST_F(OperPayTest, EnterMovesOnToOkWhichConfirmsAndEscapeCancels)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Enter");
        QList<QWidget*> focus;
        TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
            EXPECT_TRUE(dialog.btnOk->isDefault());
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            dialog.edtDate->setFocus();
            // Enter in the date field moves focus to the amount, and Enter there moves it to OK.
            // The focus is recorded after each press, and the third key either presses the default
            // OK or, as Escape, rejects.
            for (int i = 0; i < 2; ++i) {
                PressKey(QApplication::focusWidget(), Qt::Key_Return);
                focus << QApplication::focusWidget();
            }
            PressKey(QApplication::focusWidget(), escape ? Qt::Key_Escape : Qt::Key_Return);
            return dialog.result();
        });
        QDate date = Clock::today();
        // A valid amount of 7 keeps the confirm path free of refusals, so no message is expected
        // at all.
        Money amount = Money::fromInt(7);
        EXPECT_EQ(TfrmOperPay::AskPaymentSum(nullptr, "Предоплата", date, amount), !escape);
        ASSERT_EQ(focus.size(), 2);
        EXPECT_EQ(focus[0]->objectName(), "edtSum");
        EXPECT_EQ(focus[1]->objectName(), "btnOk");
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(OperPayTest, AskPaymentSumShowsValuesAndReturnsWhatWasEnteredWithoutOverpaymentTest)
{
    TfrmOperPay::SetRunner([](TfrmOperPay& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Предоплата");
        EXPECT_EQ(dialog.grpDate->title(), "Дата");
        EXPECT_EQ(dialog.grpSum->title(), "Сумма");
        EXPECT_EQ(dialog.edtDate->text(), "15.03.2024");
        EXPECT_EQ(dialog.edtSum->text(), "0,00");
        // These replace the shown 15.03.2024 and 0,00; the amount is typed with a decimal comma.
        dialog.edtDate->setText("01.03.2024");
        dialog.edtSum->setText("100000,12345");
        dialog.btnOk->click();
        return dialog.result();
    });
    QDate date = Clock::today();
    Money amount;
    ASSERT_TRUE(TfrmOperPay::AskPaymentSum(nullptr, "Предоплата", date, amount));
    EXPECT_EQ(date, QDate(2024, 3, 1));
    // The amount is kept to four decimals, so 100000,12345 comes back as 100000.1234.
    // AskPaymentSum has no owed limit, so no overpayment message appears.
    EXPECT_EQ(amount.toPlainText(), "100000.1234");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(OperPayTest, OverpaymentIsRefusedAndTheOwedAmountPutBack)
{
    QString offered, putBack;
    TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Оплата");
        EXPECT_EQ(dialog.edtDate->text(), "15.03.2024");
        offered = dialog.edtSum->text();
        // One kopeck over the 200,00 owed is refused with a message. The field is reset to the
        // owed sum and the dialog stays open.
        dialog.edtSum->setText("200,01");
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), 0);
        putBack = dialog.edtSum->text();
        dialog.btnOk->click(); // exactly the amount owed is accepted
        return dialog.result();
    });
    EXPECT_TRUE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, 1));
    EXPECT_EQ(offered, "200,00");
    EXPECT_EQ(putBack, "200,00");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Переплата");
    EXPECT_EQ(messages.shown[0].text, "Вы пытаетесь заплатить сумму больше указанной в документе!");
    // The paid figure 250 is the earlier 50 plus the 200 accepted. The paid date is the dialog's
    // default, today.
    EXPECT_EQ(paidState(1), (QStringList{"250", "15.03.2024"}));
}

TEST_F(OperPayTest, SupplierPaymentRowAndPaidStateOfTheDocument)
{
    TfrmOperPay::SetRunner(fillAndConfirm("05.03.2024", "80"));
    ASSERT_TRUE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, 1));
    // 50 already paid plus 80 gives 130, and the payment's date becomes the document's paid date.
    EXPECT_EQ(paidState(1), (QStringList{"130", "05.03.2024"}));
    // The row is kind 11 with LREASON 1 and number 1, since no earlier kind-11 row exists. The
    // purpose joins partner name, document number and document date.
    EXPECT_EQ(payments(1), (QList<QStringList>{{"11", "1", "1", "80", "2024-03-05T00:00:00", "Молокозавод, №12 от 01.03.2024"}}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(OperPayTest, APurposeLongerThanItsColumnIsCutToFit)
{
    // A 120-character partner name pushes the purpose past its column. Only the first 100
    // characters are stored, and the payment still goes through (50 + 10 = 60).
    const QString name = QString(120, QChar(u'Ж'));
    store.exec(QStringLiteral("UPDATE PARTS SET LNAM='%1' WHERE PRKEY=101").arg(name));
    TfrmOperPay::SetRunner(fillAndConfirm(QString(), "10"));
    ASSERT_TRUE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, 1));
    EXPECT_EQ(payments(1).value(0).value(5), name.left(100));
    EXPECT_EQ(paidState(1), (QStringList{"60", "15.03.2024"}));
}

TEST_F(OperPayTest, SupplierPaymentNumberFollowsTheNewestMoneyOutNumber)
{
    struct Case {
        const char* option; // "PayIssueAutoNum"; null: absent (on)
        const char* newestNumber; // NUM of the newest kind-11 row; null: no such row
        const char* expected;
    };
    // An absent option or "-1" continues 17 as 18. A newest number that is not a plain integer, or
    // no kind-11 row at all, starts again at 1. "0" leaves the number blank.
    const Case cases[] = {
        {nullptr, "17", "18"}, {"-1", "17", "18"}, {nullptr, "A17", "1"}, {nullptr, nullptr, "1"}, {"0", "17", ""},
    };
    // Each case pays a fresh document, 101 onward, so its payment row is the only one linked to
    // it.
    int document = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ++document;
        addIncome(document, "2024-03-02", 102, "", "10", "10");
        // Kind-11 rows left by the previous case are removed, so only the row seeded below can be
        // the newest.
        store.exec("DELETE FROM OPER WHERE TYP=11");
        store.exec("UPDATE OPER SET SUM1=NULL");
        // The seeded key 500+document differs per case. Its LREASON 3 differs from the 1 that
        // supplier payments get, yet its number is the one followed.
        if (c.newestNumber)
            store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LREASON) VALUES (%1,11,'%2','2024-03-01',1,3)")
                           .arg(500 + document)
                           .arg(c.newestNumber));
        WriteStoreOption(*dm, "PayIssueAutoNum", c.option ? QString(c.option) : QString());
        TfrmOperPay::SetRunner(fillAndConfirm(QString(), "4"));
        ASSERT_TRUE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, document));
        const QList<QStringList> rows = payments(document);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][2], c.expected);
        // A blank document number leaves ", №" out of the purpose.
        EXPECT_EQ(rows[0][5], "Хлебзавод от 02.03.2024");
    }
}

TEST_F(OperPayTest, PurchasePriceStoreOwesSprodMinusSum1)
{
    WriteStoreOption(*dm, "Store_Price", "1");
    QString offered;
    TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
        offered = dialog.edtSum->text();
        dialog.btnCancel->click();
        return dialog.result();
    });
    // With Store_Price set the offer is 250,00 instead of the usual 200,00. Cancelling returns
    // false and writes neither a payment nor a paid date.
    EXPECT_FALSE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, 1));
    EXPECT_EQ(offered, "250,00");
    EXPECT_EQ(paidState(1), (QStringList{"50", ""}));
    EXPECT_TRUE(payments(1).isEmpty());
}

TEST_F(OperPayTest, MissingDocumentOrAnotherKindIsNotFound)
{
    // Document 2 exists but has another kind, so an absent key and a wrong kind give the same
    // error.
    addIncome(2, "2024-03-01", 101, "7", "40", "40", QString(), 2);
    const QList<QStringList> before = store.snapshot();
    bool dialogShown = false;
    TfrmOperPay::SetRunner([&](TfrmOperPay& dialog) {
        dialogShown = true;
        // The runner only records a call; the lookup fails before any dialog is built.
        return int(QDialog::Rejected);
    });
    for (const int key : {999, 2}) {
        SCOPED_TRACE(key);
        messages.clear();
        EXPECT_FALSE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, key));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
        EXPECT_EQ(messages.shown[0].caption, "Ошибка");
        EXPECT_EQ(messages.shown[0].text, "Документ не найден!");
    }
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(store.snapshot(), before);
}

TEST_F(OperPayTest, PayDocumentRecordsASalePayment)
{
    addIncome(2, "2024-03-02", 101, "7", "60", "100", "30", 2);
    TfrmOperPay::SetRunner([](TfrmOperPay& dialog) {
        // PayDocument offers 70,00 here: the 100 of this kind-2 document less the 30 already paid.
        EXPECT_EQ(dialog.edtSum->text(), "70,00");
        dialog.edtSum->setText("50");
        dialog.edtDate->setText("05.03.2024");
        dialog.btnOk->click();
        return dialog.result();
    });
    ASSERT_TRUE(TfrmOperPay::PayDocument(*dm, nullptr, 2));
    EXPECT_EQ(paidState(2), (QStringList{"80", "05.03.2024"}));
    // A sale payment is kind 10 with LREASON 2 and no number, unlike a supplier payment.
    EXPECT_EQ(payments(2), (QList<QStringList>{{"10", "2", "", "50", "2024-03-05T00:00:00", "Молокозавод, №7 от 02.03.2024"}}));
}

TEST_F(OperPayTest, AFailedPaymentLeavesTheDocumentAsItWas)
{
    // The payment row is refused (the generator hands out a key in use): the
    // document's update is undone with it and the error is shown.
    store.exec("INSERT INTO OPER (PRKEY,TYP,DAT1,SUM1) VALUES (1001,11,'2024-03-01',1)");
    TfrmOperPay::SetRunner(fillAndConfirm(QString(), "10"));
    // The paid figure stays 50 with no date, no payment row remains, and the single message is an
    // error.
    EXPECT_FALSE(TfrmOperPayHuckster::PaySupplierDocument(*dm, nullptr, 1));
    EXPECT_EQ(paidState(1), (QStringList{"50", ""}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_TRUE(payments(1).isEmpty());
}

} // namespace
