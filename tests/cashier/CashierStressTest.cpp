// The cashier under stress: fast scans, a code read wrong, another
// workstation holding a goods' stock card, values the store cannot keep.
#include "CashierTestSupport.h"

#include "core/MessageTexts.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

namespace {

const QString kMilk = QStringLiteral("4006381333931");
const QString kBread = QStringLiteral("96385074");

class CashierStressTest : public CashierTest {
protected:
    void TearDown() override
    {
        holder2.reset();
        holder.reset();
        if (other.isConnected())
            other.detach();
        CashierTest::TearDown();
    }

    // Another workstation changes the goods' stock card and has not committed.
    void holdCard(int goods)
    {
        if (!other.isConnected())
            other.attach(store.params());
        holder = std::make_unique<fb::Transaction>(other);
        fb::Statement st(*holder);
        st.prepare(QStringLiteral("UPDATE KARTS SET KOL=KOL WHERE TVR=%1").arg(goods));
        st.execute();
    }
    void releaseCard()
    {
        holder->commit();
        holder.reset();
    }

    fb::Database other;
    std::unique_ptr<fb::Transaction> holder;
    std::unique_ptr<fb::Transaction> holder2;
};

// Codes scanned into the search filter, one of them read wrong, one of goods
// whose card another workstation holds: each refusal is said once, the window
// is back in its ready state after it, and every other code is added, in a
// burst as when typed slowly.
TEST_F(CashierStressTest, AfterAMisreadAndAConflictEveryLaterScanIsAdded)
{
    const QString keys = kMilk + "{Enter}4006381333932{Enter}" + kBread + "{Enter}" + kMilk + "{Enter}" + kMilk + "{Enter}";
    for (const bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "in one burst" : "typed slowly");
        messages.clear();
        auto* window = openCashier();
        holdCard(102);
        doctest::FocusInto(window->edtFilter);
        if (burst) {
            PostKeys(window, keys);
            ProcessAll();
        } else {
            TypeSlowly(window, keys);
        }
        EXPECT_EQ(receiptLines(window->receiptKey()), (QStringList{"101 1 12 0 12", "101 1 12 0 12", "101 1 12 0 12"}));
        ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.texts()[0], scancode::BadCheckDigitText(QStringLiteral("4006381333932")));
        EXPECT_TRUE(messages.texts()[1].startsWith(Msg::GoodsBusy + QStringLiteral("\r\rСообщение сервера")))
            << messages.texts()[1].toStdString();
        EXPECT_EQ(window->edtFilter->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), window->edtFilter);
        EXPECT_EQ(window->lblLinesCount->text(), QStringLiteral("Позиций: 3"));

        // The other workstation is done: the same code is added now.
        releaseCard();
        PostKeys(window, kBread + "{Enter}");
        ProcessAll();
        EXPECT_EQ(receiptLines(window->receiptKey()).size(), 4);
        EXPECT_EQ(messages.texts().size(), 2);
        window->close();
        settle();
    }
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=101"), "7");
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=102"), "20");
}

// A value the store cannot keep in an entry field (a book's code scanned into
// the price, fourteen nines typed) is refused with the editors' message when
// the field is left and when the goods are added; the program goes on, the
// receipt keeps its lines and the stock is untouched.
TEST_F(CashierStressTest, ANumberTooLargeForTheStoreIsRefusedInEveryEntryField)
{
    auto* window = openCashier();
    const int key = window->receiptKey();
    for (QLineEdit* field : {window->edtProd, window->edtUch, window->edtKol, window->edtPerc}) {
        for (const QString& typed :
             {QStringLiteral("9785170000000"), QStringLiteral("99999999999999"), QStringLiteral("99999999999999999999999")}) {
            SCOPED_TRACE((field->objectName() + QLatin1Char(' ') + typed).toStdString());
            messages.clear();
            window->edtFilter->clear();
            TypeText(window->edtFilter, QStringLiteral("Хлеб"));
            window->RefreshSeekList();
            ASSERT_TRUE(window->lblSelectedName->text().startsWith(QStringLiteral("Хлеб")));
            field->setFocus();
            ReplaceText(field, typed);
            window->edtFilter->setFocus(); // the field is left
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(field, &out);
            EXPECT_EQ(field->text(), typed);
            PostKeys(window, "{F5}");
            ProcessAll();
            ASSERT_FALSE(messages.texts().isEmpty());
            for (const QString& text : messages.texts())
                EXPECT_TRUE(text == Msg::NumberTooLarge.arg(typed) || text == Msg::ResultTooLarge) << text.toStdString();
            EXPECT_TRUE(receiptLines(key).isEmpty());
        }
    }
    EXPECT_EQ(count("SELECT KOL FROM KARTS WHERE TVR=102"), "20");
    window->close();
    settle();
}

// Values that fit one by one but whose line or receipt sum the store cannot
// keep are refused before anything is written, with the editors' messages.
TEST_F(CashierStressTest, ALineOrReceiptSumTooLargeIsRefusedBeforeWriting)
{
    store.exec({QStringLiteral("UPDATE TVR SET MINUS=1 WHERE PRKEY=102")});
    auto* window = openCashier();
    const int key = window->receiptKey();
    const auto add = [&](const QString& quantity, const QString& price) {
        TypeText(window->edtFilter, QStringLiteral("Хлеб"));
        window->RefreshSeekList();
        ReplaceText(window->edtKol, quantity);
        ReplaceText(window->edtProd, price);
        window->actAdd->trigger();
    };
    add(QStringLiteral("1000"), QStringLiteral("3000000"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Сумма строки 3000000000.00 слишком большая.")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(receiptLines(key).isEmpty());
    messages.clear();
    add(QStringLiteral("1000"), QStringLiteral("2000000"));
    add(QStringLiteral("1000"), QStringLiteral("2000000"));
    EXPECT_EQ(messages.texts(), QStringList{Msg::DocumentSumTooLarge.arg(QStringLiteral("4000000000"))});
    EXPECT_EQ(receiptLines(key), QStringList{"102 1000 4 0 2e+06"});
    EXPECT_EQ(count(QStringLiteral("SELECT SPROD FROM OPER WHERE PRKEY=%1").arg(key)), "2e+09");
    EXPECT_EQ(window->edtFilter->text(), QString());
    window->close();
    settle();
}

// The engine's own errors a user meets: a conflict with another workstation
// and a number beyond what the store keeps are said in Russian, with what to
// do, and the server's text below for the administrator.
TEST_F(CashierStressTest, EngineConflictsAndOverflowsAreSaidInRussianWithTheServersTextBelow)
{
    holdCard(101);
    struct Case {
        const char* name;
        QString sql;
        QString sentence;
    };
    const QList<Case> cases = {
        {"goods card held",
         QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (900,600,101,1,10,0,10)"), Msg::GoodsBusy},
        {"row held", QStringLiteral("UPDATE KARTS SET KOL=KOL WHERE TVR=101"), Msg::DataBusy},
        {"document held", QStringLiteral("UPDATE OPER SET NUM='8' WHERE PRKEY=500"), Msg::DataBusy},
        {"overflow", QStringLiteral("EXECUTE PROCEDURE ROUND_N2(1e12)"), Msg::StoreNumberOverflow},
    };
    // The other workstation also changes a document header in a second transaction.
    holder2 = std::make_unique<fb::Transaction>(other);
    {
        fb::Statement st(*holder2);
        st.prepare(QStringLiteral("UPDATE OPER SET NUM=NUM WHERE PRKEY=500"));
        st.execute();
    }
    fb::Database here;
    here.attach(store.params());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fb::Transaction tr(here);
        fb::Statement st(tr);
        try {
            st.prepare(c.sql);
            st.execute();
            ADD_FAILURE() << "not refused";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.userMessage(), c.sentence + Msg::ServerTextBelow.arg(e.text()));
        }
    }
    holder2.reset();
}

// A line corrected in the grid: a price whose worked-out percent the store
// cannot keep is refused in Russian (no overflow leaves the grid); the stored
// line stays.
TEST_F(CashierStressTest, AGridCorrectionBeyondTheStoreIsRefused)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {kBread});
    const int key = window->receiptKey();
    QAbstractItemModel* model = window->dbgrdLines->model();
    const auto cell
        = [&](const char* field) { return model->index(0, doctest::GridColumn(window->dbgrdLines, QString::fromUtf8(field))); };
    model->setData(cell("KOL"), QStringLiteral("2"), Qt::EditRole);
    ProcessAll();
    ASSERT_EQ(receiptLines(key), QStringList{"102 2 4 0 4"});
    model->setData(cell("PROD"), QStringLiteral("2000000000"), Qt::EditRole);
    ProcessAll();
    // Its percent over the stock price (−50,000,000,000) is beyond the store.
    EXPECT_EQ(messages.texts(), QStringList{Msg::ResultTooLarge});
    EXPECT_EQ(receiptLines(key), QStringList{"102 2 4 0 4"});
    window->qryLines->cancel();
    window->close();
    settle();
}

// The change dialog takes no negative amount and none beyond the store: the
// refusal is said and the receipt stays open, unpaid.
TEST_F(CashierStressTest, TheChangeDialogRefusesANegativeOrTooLargeAmount)
{
    auto* window = openCashier();
    window->SetBarcodeMode(true);
    scan(window, {kBread});
    const int key = window->receiptKey();
    for (const QString& typed : {QStringLiteral("-10"), QStringLiteral("99999999999999")}) {
        SCOPED_TRACE(typed.toStdString());
        messages.clear();
        receivedText = typed;
        window->actPay->trigger();
        EXPECT_EQ(messages.texts(),
                  QStringList{typed.startsWith(u'-') ? QStringLiteral("Полученная сумма не может быть отрицательной!")
                                                     : Msg::NumberTooLarge.arg(typed)});
        EXPECT_EQ(window->receiptKey(), key);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE LINK1=%1").arg(key)), "0");
    }
    // The real dialog stays open on "Оплата" with a negative amount.
    TfrmChange dialog(nullptr, QStringLiteral("Оплата"), Money::fromInt(4));
    dialog.edtReceived->setText(QStringLiteral("-1"));
    dialog.show();
    messages.clear();
    dialog.btnPay->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(messages.texts().size(), 1);
    dialog.edtReceived->setText(QStringLiteral("5"));
    dialog.btnPay->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    window->close();
    settle();
}

} // namespace
