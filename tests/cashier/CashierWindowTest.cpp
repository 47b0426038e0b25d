#include "CashierTestSupport.h"

#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "support/Screens.h"
#include "trade/Receipts.h"
#include "trade/StoreCheck.h"

#include <QSplitter>

namespace {

QString Money2(double value)
{
    return FormatFloat(QStringLiteral("#0.00"), value);
}

// Two milk (12.00) and a bread (4.00) scanned, paid with 100.00: the change
// dialog shows 28.00 and 72.00; the receipt of the cash buyer gets the next
// outgoing number, the total as paid sum, one payment row with its purpose
// and one history row; the receipt form prints it and the next receipt opens.
TEST_F(CashierTest, AReceiptPaidWithChangeIsWrittenPrintedAndTheNextOneOpens)
{
    useOnlyReceiptForm(QStringLiteral("TqrepCashier_ru"));
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    const int first = window->receiptKey();
    ASSERT_GT(first, 0);
    scan(window, {QStringLiteral("4006381333931"), QStringLiteral("4006381333931"), QStringLiteral("96385074")});
    EXPECT_EQ(receiptLines(first), (QStringList{"101 1 12 0 12", "101 1 12 0 12", "102 1 4 0 4"}));
    EXPECT_EQ(window->lblTotal->text(), Money2(28));
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "5"); // the stock moved at once

    receivedText = QStringLiteral("100");
    window->actPay->trigger();
    EXPECT_EQ(changeTotal, Money2(28));
    EXPECT_EQ(changeShown, Money2(72));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(window->lastReceived(), Money::fromInt(100));

    EXPECT_EQ(
        store.rows(QStringLiteral("SELECT TYP, LPART, NUM, DAT1, DAT3, SPROD, SUCH, SUM1 FROM OPER WHERE PRKEY=%1").arg(first)),
        (QList<QStringList>{{"2", "-2", "8", "2026-03-15T00:00:00", "2026-03-15T00:00:00", "28", "28", "28"}}));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, SUM1, PURP1, LREASON, DAT1, NUM FROM OPER WHERE LINK1=%1").arg(first)),
              (QList<QStringList>{{"10", "28", "Оплата чека", "2", "2026-03-15T00:00:00", QString()}}));
    // An empty number, as every other payment row, not NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE LINK1=%1 AND NUM IS NULL").arg(first)), "0");
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP, LUSER FROM HISTORY WHERE LDOC=%1").arg(first)),
              (QList<QStringList>{{"2", "1"}}));
    EXPECT_EQ(printed, QStringList{QStringLiteral("TqrepCashier_ru %1").arg(first)});

    const int next = window->receiptKey();
    EXPECT_GT(next, first);
    EXPECT_EQ(count(QStringLiteral("SELECT NUM FROM OPER WHERE PRKEY=%1").arg(next)), "9");
    EXPECT_EQ(window->lblTotal->text(), Money2(0));
    window->close();
    settle();
    // The paid receipt stays; the empty next one goes.
    EXPECT_EQ(receipts(), QStringList{"8 28 28"});
}

// The receipt printer's form gets the cashier's name and the cash received.
TEST_F(CashierTest, TheReceiptPrinterFormGetsTheCashierAndTheCashReceived)
{
    useOnlyReceiptForm(QStringLiteral("TqrepCashier_ru_76"));
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("96385074")});
    receivedText = QStringLiteral("10");
    window->actPay->trigger();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("TqrepCashier_ru_76 ")));
    EXPECT_EQ(window->lastReceived(), Money::fromInt(10));
}

// Paying is refused with the exact text while the receipt has no lines; a
// cancelled change dialog leaves the receipt open and unpaid.
TEST_F(CashierTest, AnEmptyReceiptIsNotPaidAndACancelledPaymentLeavesTheReceiptOpen)
{
    auto* window = openCashier();
    const int key = window->receiptKey();
    window->actPay->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Список тoвара пуст.")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE LINK1=%1").arg(key)), "0");

    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("96385074")});
    payAnswer = QDialog::Rejected;
    window->actPay->trigger();
    EXPECT_EQ(window->receiptKey(), key);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE LINK1=%1").arg(key)), "0");
    EXPECT_TRUE(printed.isEmpty());
}

// Closing the window with unpaid lines leaves no receipt and gives the stock back.
TEST_F(CashierTest, ClosingWithUnpaidLinesLeavesNoReceiptAndRestoresTheStock)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("4006381333931"), QStringLiteral("4006381333931"), QStringLiteral("2012345012509")});
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "5");
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=104"), "8.75");
    window->close();
    settle();
    EXPECT_TRUE(receipts().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DETAIL D WHERE NOT EXISTS (SELECT * FROM OPER O WHERE O.PRKEY=D.LKOP)"), "0");
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "7");
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=104"), "10");
}

// A window that ended without paying or closing (the program was killed)
// leaves its receipt with the stock taken. The next cashier window of this
// workstation offers it: "Да" goes on with it (and pays it), "Нет" discards it
// and gives the stock back; the store check lists it apart meanwhile.
TEST_F(CashierTest, AReceiptLeftByAKilledWindowIsOfferedToGoOnWithOrToDiscard)
{
    struct Case {
        const char* name;
        int answer;
        QString stockAfter;
    };
    // The headers of the fixture's documents with the sums of their lines.
    store.exec("UPDATE OPER O SET O.SUCH=(SELECT SUM(D.KOL*D.UCH) FROM DETAIL D WHERE D.LKOP=O.PRKEY), "
               "O.SPROD=(SELECT SUM(D.KOL*D.PROD) FROM DETAIL D WHERE D.LKOP=O.PRKEY) WHERE O.TYP IN (1, 2)");
    int paid = 0;
    for (const Case& c : {Case{"discard", MessageService::No, "7"}, Case{"go on and pay", MessageService::Yes, "6"}}) {
        SCOPED_TRACE(c.name);
        messages.clear();
        auto* killed = openCashier();
        killed->SetBarcodeMode(true);
        scan(killed, {QStringLiteral("4006381333931")});
        const int left = killed->receiptKey();
        delete killed; // no closing: as a killed program
        EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "6");
        const trade::StoreCheckResult check = trade::CheckStore(dm->dbMain);
        EXPECT_TRUE(check.differences.isEmpty()) << check.differences.first().text.toStdString();
        ASSERT_EQ(check.openReceipts.size(), 1);
        EXPECT_EQ(check.openReceipts.first().key, left);

        messages.answer(c.answer);
        auto* window = openCashier();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.startsWith("На этом рабочем месте остался неоплаченный чек"))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("строк 1 на сумму 12,00")))
            << messages.shown[0].text.toStdString();
        if (c.answer == MessageService::Yes) {
            EXPECT_EQ(window->receiptKey(), left);
            EXPECT_EQ(window->lblLinesCount->text(), "Позиций: 1");
            window->actPay->trigger();
            ++paid;
        } else {
            EXPECT_NE(window->receiptKey(), left);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(left)), "0");
        }
        EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), c.stockAfter);
        window->close();
        settle();
        EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE TYP=2 AND LPART=-2 AND SUM1>0"), QString::number(paid));
        const trade::StoreCheckResult after = trade::CheckStore(dm->dbMain);
        EXPECT_TRUE(after.differences.isEmpty()) << after.differences.first().text.toStdString();
        EXPECT_TRUE(after.openReceipts.isEmpty());
        // Nothing is offered again.
        messages.clear();
        auto* next = openCashier();
        EXPECT_TRUE(messages.shown.isEmpty());
        next->close();
        settle();
    }
}

// Printing fails after the payment: the payment is saved and committed, the
// error is shown before the next receipt starts, and the paid receipt is
// neither changed nor deleted by closing the window.
TEST_F(CashierTest, APrintFailureAfterPaymentIsShownBeforeTheNextReceiptAndKeepsThePaidReceipt)
{
    useOnlyReceiptForm(QStringLiteral("TqrepCashier_ru"));
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("4006381333931")});
    const int paid = window->receiptKey();
    QStringList atPrint;
    onPrint = [&] {
        // What another workstation sees while the receipt prints.
        atPrint << count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE LINK1=%1").arg(paid))
                << count("SELECT COUNT(*) FROM OPER WHERE TYP=2 AND LPART=-2") << QString::number(window->receiptKey());
        throw UserError(QStringLiteral("Принтер не отвечает."));
    };
    window->actPay->trigger();
    EXPECT_EQ(atPrint, (QStringList{"1", "1", "0"})); // paid, committed, no next receipt yet
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Принтер не отвечает.")});
    EXPECT_NE(window->receiptKey(), paid);
    EXPECT_GT(window->receiptKey(), 0);
    window->close();
    settle();
    EXPECT_EQ(receipts(), QStringList{"8 12 12"});
    EXPECT_EQ(receiptLines(paid), QStringList{"101 1 12 0 12"});
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "6");
}

// A payment that finds no form switched on is still saved; the message
// comes before the next receipt.
TEST_F(CashierTest, WithoutAReceiptFormThePaymentIsSavedAndTheMessageShown)
{
    useOnlyReceiptForm(QString());
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("96385074")});
    const int paid = window->receiptKey();
    window->actPay->trigger();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT SUM1 FROM OPER WHERE LINK1=%1").arg(paid)), "4");
    EXPECT_NE(window->receiptKey(), paid);
}

// Receipts and waybills share the numbering; only the digits of the last
// number count.
TEST_F(CashierTest, TheReceiptNumberFollowsTheDigitsOfTheLastOutgoingNumber)
{
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (700,2,'А-15','2026-03-10',211)"));
    auto* window = openCashier();
    EXPECT_EQ(count(QStringLiteral("SELECT NUM FROM OPER WHERE PRKEY=%1").arg(window->receiptKey())), "16");
}

// Bar-code mode: an empty code, a code of no goods in stock and a code read
// wrong are refused with their messages; nothing is added and the next scan
// works.
TEST_F(CashierTest, CodesThatAreEmptyUnknownOrReadWrongAreRefused)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    const int key = window->receiptKey();
    scan(window,
         {QString(), QStringLiteral("5901234123457"), QStringLiteral("4006381333932"), QStringLiteral("2012345000001"),
          QStringLiteral("96385074")});
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Введите код !"), QStringLiteral("Товара с таким кодом нет в наличии!"),
                           scancode::BadCheckDigitText(QStringLiteral("4006381333932")),
                           scancode::BadWeightText(QStringLiteral("2012345000001"))}));
    EXPECT_EQ(receiptLines(key), QStringList{"102 1 4 0 4"});
    EXPECT_TRUE(window->edtBarcode->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window->edtBarcode);
}

// The entry fields: a percent sets the selling price, a selling price the
// percent; the quantity beyond the stock is asked again.
TEST_F(CashierTest, EntryFieldsFollowEachOtherAndTheStockIsChecked)
{
    auto* window = openCashier();
    TypeText(window->edtFilter, QStringLiteral("Мол"));
    window->RefreshSeekList();
    EXPECT_EQ(window->lblSelectedName->text(), QStringLiteral("Молоко, л"));
    EXPECT_EQ(window->edtKol->text(), FormatFloat(QStringLiteral("#0.00"), 1));
    ReplaceText(window->edtPerc, QStringLiteral("10"));
    window->edtKol->setFocus(); // the percent field is left
    window->edtPerc->setFocus();
    window->edtKol->setFocus();
    EXPECT_EQ(window->edtProd->text(), FormatFloat(QStringLiteral("#0.00"), 10.8));
    ReplaceText(window->edtProd, QStringLiteral("9"));
    window->edtProd->setFocus();
    window->edtKol->setFocus();
    EXPECT_EQ(window->edtPerc->text(), FormatFloat(QStringLiteral("#0.00"), 25));

    ReplaceText(window->edtKol, QStringLiteral("9"));
    messages.answer(MessageService::Retry);
    messages.answerInput(true, QStringLiteral("2"));
    window->actAdd->trigger();
    EXPECT_EQ(receiptLines(window->receiptKey()), QStringList{"101 2 12 25 9"});
    EXPECT_TRUE(messages.contains(QStringLiteral("Указанного количества товара на складе нет.\rКоличество товара на складе: ")
                                  + FormatFloat(QStringLiteral("#0.00"), 7)));

    ReplaceText(window->edtKol, QStringLiteral("abc"));
    window->actAdd->trigger();
    EXPECT_TRUE(messages.contains(QStringLiteral("В поля \"Количество\" и \"Цена\" надо вводить правильные числа!")));
}

// A line corrected in the grid: a quantity or price sets the percent again,
// a percent the selling price; a negative number is refused; the receipt's
// sums follow.
TEST_F(CashierTest, ALineCorrectedInTheGridIsWrittenAtOnce)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("4006381333931")});
    const int key = window->receiptKey();
    QAbstractItemModel* model = window->dbgrdLines->model();
    const auto cell
        = [&](const char* field) { return model->index(0, doctest::GridColumn(window->dbgrdLines, QString::fromUtf8(field))); };
    model->setData(cell("KOL"), QStringLiteral("3"), Qt::EditRole);
    ProcessAll();
    model->setData(cell("PROD"), QStringLiteral("9"), Qt::EditRole);
    ProcessAll();
    EXPECT_EQ(receiptLines(key), QStringList{"101 3 12 25 9"});
    model->setData(cell("PERC"), QStringLiteral("50"), Qt::EditRole);
    ProcessAll();
    EXPECT_EQ(receiptLines(key), QStringList{"101 3 12 50 6"});
    EXPECT_EQ(count(QStringLiteral("SELECT SPROD FROM OPER WHERE PRKEY=%1").arg(key)), "18");
    EXPECT_EQ(window->lblTotal->text(), Money2(18));
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "4");

    model->setData(cell("KOL"), QStringLiteral("-1"), Qt::EditRole);
    ProcessAll();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Число должно быть не отрицательным!")});
    EXPECT_EQ(receiptLines(key), QStringList{"101 3 12 50 6"});
}

// A line changed on another workstation after the window read it is not
// written over: the refusal says so, the typed quantity stays in the line,
// and the next correction writes it over the line as read again.
TEST_F(CashierTest, ALineChangedElsewhereIsNotWrittenOver)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("4006381333931")});
    const int key = window->receiptKey();
    QAbstractItemModel* model = window->dbgrdLines->model();
    const auto cell
        = [&](const char* field) { return model->index(0, doctest::GridColumn(window->dbgrdLines, QString::fromUtf8(field))); };
    store.exec(QStringLiteral("UPDATE DETAIL SET KOL=2 WHERE LKOP=%1").arg(key));

    model->setData(cell("KOL"), QStringLiteral("3"), Qt::EditRole);
    ProcessAll();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Эту строку уже изменили на другом рабочем месте.\r"
                                         "Строка прочитана заново, введенные значения оставлены:\r"
                                         "запишите их еще раз или отмените (Esc).")});
    EXPECT_EQ(receiptLines(key), QStringList{"101 2 12 0 12"});
    ASSERT_TRUE(window->qryLines->isEditing());
    EXPECT_EQ(window->qryLines->field(QStringLiteral("KOL")).asMoney(), Money::fromInt(3));

    messages.clear();
    model->setData(cell("PROD"), QStringLiteral("9"), Qt::EditRole);
    ProcessAll();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(receiptLines(key), QStringList{"101 3 12 25 9"});
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "4");
}

struct BurstCase {
    const char* name;
    bool barcodeMode;
    const char* keys;
    QStringList lines;
};

void PrintTo(const BurstCase& c, std::ostream* out)
{
    *out << c.name;
}

class CashierBurstTest : public CashierTest, public ::testing::WithParamInterface<BurstCase> {
protected:
    QStringList ringUp(bool burst)
    {
        const BurstCase& c = GetParam();
        auto* window = openCashier();
        window->SetBarcodeMode(c.barcodeMode);
        doctest::FocusInto(c.barcodeMode ? window->edtBarcode : window->edtFilter);
        const QString keys = QString::fromUtf8(c.keys);
        if (burst) {
            PostKeys(window, keys);
            ProcessAll();
        } else {
            TypeSlowly(window, keys);
        }
        const QStringList result = receiptLines(window->receiptKey());
        window->close();
        settle();
        return result;
    }
};

// Whole scans one after another with no pause make exactly the lines a slow
// typist makes.
TEST_P(CashierBurstTest, ScansInOneBurstMakeTheSameLinesAsTypedSlowly)
{
    const QStringList slow = ringUp(false);
    EXPECT_EQ(slow, GetParam().lines) << "typed slowly";
    EXPECT_EQ(ringUp(true), slow) << "in one burst";
}

INSTANTIATE_TEST_SUITE_P(
    Scans, CashierBurstTest,
    ::testing::Values(BurstCase{"BarcodeMode",
                                true,
                                "4006381333931{Enter}96385074{Enter}4006381333931{Enter}2012345012509{Enter}",
                                {"101 1 12 0 12", "102 1 4 0 4", "101 1 12 0 12", "104 1.25 500 0 500"}},
                      BurstCase{"BarcodeModeWithACodeReadWrong",
                                true,
                                "4006381333932{Enter}96385074{Enter}96385074{Enter}",
                                {"102 1 4 0 4", "102 1 4 0 4"}},
                      BurstCase{"IntoTheSearchFilter",
                                false,
                                "96385074{Enter}4006381333932{Enter}4006381333931{Enter}",
                                {"102 1 4 0 4", "101 1 12 0 12"}}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// QTest's own key clicks: several scans sent straight to the field.
TEST_F(CashierTest, KeyClicksOfSeveralScansAddEveryLine)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClicks(window->edtBarcode, QStringLiteral("96385074"));
        QTest::keyClick(window->edtBarcode, Qt::Key_Enter);
    }
    EXPECT_EQ(receiptLines(window->receiptKey()).size(), 5);
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=102"), "15");
}

TEST_F(CashierTest, ScreensOfTheCashierWindowAndTheChangeDialog)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {QStringLiteral("4006381333931"), QStringLiteral("96385074"), QStringLiteral("2012345012509")});
    window->SetBarcodeMode(false);
    TypeText(window->edtFilter, QStringLiteral("Х"));
    window->RefreshSeekList();
    SaveScreen(*window, QStringLiteral("cashier-window"));
    TfrmChange change(window, QStringLiteral("Оплата"), Money::fromUnits(873500));
    TypeText(change.edtReceived, QString());
    change.edtReceived->setText(QStringLiteral("100"));
    EXPECT_EQ(change.lblChange->text(), Money2(12.65));
    change.edtReceived->setText(QStringLiteral("50"));
    EXPECT_EQ(change.lblChange->text(), Money2(0));
    EXPECT_EQ(change.change(), Money::fromUnits(-373500));
    change.edtReceived->setText(QStringLiteral("100"));
    change.show();
    QApplication::processEvents();
    const QImage image = change.grab().toImage();
    image.save(
        QStringLiteral("%1/change-dialog.png").arg(QFileInfo(SaveScreen(*window, QStringLiteral("cashier-window"))).path()));
}

// A purchase-price store: 7 of the 8 in stock go out lot by lot, 5 from the
// older delivery at 10.00 and 2 from the newer at 12.00, at one selling price.
class CashierPurchaseTest : public CashierTest {
protected:
    CashierPurchaseTest() : CashierTest(1) { }
};

TEST_F(CashierPurchaseTest, ASaleIsSplitOverTheLotsOldestFirst)
{
    store.exec({QStringLiteral("DELETE FROM DETAIL WHERE PRKEY=600")});
    store.exec({QStringLiteral("DELETE FROM OPER WHERE PRKEY=600")});
    store.exec({QStringLiteral("UPDATE DETAIL SET KOL=3 WHERE PRKEY=510")});
    auto* window = openCashier();
    TypeText(window->edtFilter, QStringLiteral("Мол"));
    window->RefreshSeekList();
    ReplaceText(window->edtKol, QStringLiteral("7"));
    ReplaceText(window->edtProd, QStringLiteral("15"));
    window->actAdd->trigger();
    EXPECT_EQ(receiptLines(window->receiptKey()), (QStringList{"101 5 10 50 15", "101 2 12 25 15"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

} // namespace
