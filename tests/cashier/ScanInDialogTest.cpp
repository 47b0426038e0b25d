// A code is never a quantity or an amount: a scan arriving in a dialog whose
// field takes a number is refused there with a word at the field, the field
// keeps its text and the dialog stays open; once the dialog is closed the
// code is the window's next scan.
#include "CashierTestSupport.h"

#include "core/ScanCodes.h"
#include "widgets/QtMessageService.h"

#include <QMessageBox>
#include <QTimer>
#include <QLabel>

namespace {

const QString kMilk = QStringLiteral("4006381333931");
const QString kBread = QStringLiteral("96385074");

// The texts of the tool tips shown (a tip goes as soon as the focus moves).
class TipWatch : public QObject {
public:
    TipWatch() { qApp->installEventFilter(this); }
    ~TipWatch() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QTipLabel"))
            texts << static_cast<QLabel*>(watched)->text();
        return false;
    }
};

// Answers the modal dialogs as they open, one action each, in order.
class DialogDriver {
public:
    explicit DialogDriver(QList<std::function<void(QWidget*)>> actions) : m_actions(std::move(actions))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || m_next >= m_actions.size() || m_acting)
                return;
            m_last = modal;
            m_acting = true;
            m_actions[m_next++](modal);
            m_acting = false;
        });
        m_timer.start();
    }
    int answered() const { return m_next; }

private:
    QList<std::function<void(QWidget*)>> m_actions;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_next = 0;
    bool m_acting = false;
};

class ScanInDialogTest : public CashierTest {
protected:
    // The code scanned into the dialog: what its field and the dialog did.
    struct InDialog {
        QString before;
        QString after;
        QString tip;
        bool stayedOpen = false;
    };
    InDialog scanInto(QWidget* dialog, QLineEdit* field, const QString& code)
    {
        InDialog seen;
        seen.before = field->text();
        m_clock = TimedKeys(dialog, code + QLatin1Char('\n'), m_clock + 1000, 4);
        ProcessAll();
        seen.after = field->text();
        seen.tip = tips.texts.value(0);
        tips.texts.clear();
        seen.stayedOpen = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        return seen;
    }
    void scan(QWidget* window, const QString& code)
    {
        m_clock = TimedKeys(window, code + QLatin1Char('\n'), m_clock + 1000, 4);
        ProcessAll();
    }
    void expectRefused(const InDialog& seen, const QString& code)
    {
        EXPECT_EQ(seen.after, seen.before);
        EXPECT_EQ(seen.tip, MessageText(scancode::NotANumberText(code)));
        EXPECT_TRUE(seen.stayedOpen);
    }
    TipWatch tips;
    quint64 m_clock = 7'000'000;
};

// More cheese than the stock: "Повтор", and the scanner's next code arrives
// in "Новое количество:". The cashier types 5 by hand; the code follows.
TEST_F(ScanInDialogTest, ACodeIsNotTheNewQuantityAfterRetry)
{
    auto* window = openCashier();
    QtMessageService boxes;
    SetMessageService(&boxes);
    InDialog seen;
    DialogDriver driver({[](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Retry)->click(); },
                         [&](QWidget* dialog) {
                             auto* field = dialog->findChild<QLineEdit*>();
                             seen = scanInto(dialog, field, kBread);
                             field->selectAll();
                             TypeText(field, QStringLiteral("5"));
                             qobject_cast<QDialog*>(dialog)->accept();
                         }});
    const QString digits = QStringLiteral("201234512000");
    scan(window, digits + QString::number(scancode::EanCheckDigit(digits))); // 12 kg of the 10 in stock
    SetMessageService(&messages);
    EXPECT_EQ(driver.answered(), 2);
    EXPECT_EQ(seen.before, QStringLiteral("10"));
    expectRefused(seen, kBread);
    EXPECT_EQ(goodsLines(window->receiptKey()), (QStringList{"104 5", "102 1"}));
    EXPECT_EQ(window->edtFilter->text(), QString());
    window->close();
    ProcessAll();
}

// The change dialog: a code is not the money received.
TEST_F(ScanInDialogTest, ACodeIsNotTheMoneyReceived)
{
    auto* window = openCashier();
    scan(window, kMilk);
    const int paid = window->receiptKey();
    InDialog seen;
    TfrmChange::SetRunner([&](TfrmChange& dialog) {
        dialog.setWindowModality(Qt::ApplicationModal);
        doctest::FocusInto(dialog.edtReceived);
        seen = scanInto(&dialog, dialog.edtReceived, kBread);
        changeShown = dialog.lblChange->text();
        dialog.hide();
        return int(QDialog::Accepted);
    });
    window->actPay->trigger();
    ProcessAll();
    expectRefused(seen, kBread);
    EXPECT_EQ(seen.before, QStringLiteral("12,00"));
    EXPECT_EQ(count(QStringLiteral("SELECT SUM1 FROM OPER WHERE PRKEY=%1").arg(paid)), "12");
    // The code became the first line of the next receipt.
    ASSERT_NE(window->receiptKey(), paid);
    EXPECT_EQ(goodsLines(paid), QStringList{"101 1"});
    EXPECT_EQ(goodsLines(window->receiptKey()), QStringList{"102 1"});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    window->close();
    ProcessAll();
}

// Goods picked by hand in an outgoing document ask "Количество:": a code is
// not the quantity, and becomes the next line.
TEST_F(ScanInDialogTest, ACodeIsNotTheQuantityOfGoodsPickedByHand)
{
    auto* editor = startDocument();
    editor->resize(1366, 768);
    QtMessageService boxes;
    SetMessageService(&boxes);
    InDialog seen;
    DialogDriver driver({[&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>();
        seen = scanInto(dialog, field, kMilk);
        field->selectAll();
        TypeText(field, QStringLiteral("2"));
        qobject_cast<QDialog*>(dialog)->accept();
    }});
    enterLinesAndPick(*editor, panel(), QStringLiteral("Хлеб"));
    ProcessAll();
    SetMessageService(&messages);
    EXPECT_EQ(driver.answered(), 1);
    EXPECT_EQ(seen.before, QStringLiteral("20"));
    expectRefused(seen, kMilk);
    EXPECT_EQ(goodsLines(editor->documentKey()), (QStringList{"102 2", "101 1"}));
    closeEditor(editor);
}

} // namespace
