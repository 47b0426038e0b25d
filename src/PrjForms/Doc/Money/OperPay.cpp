/*
 * Builds the payment dialog "Оплата" of a date and an amount, and the static helpers that drive
 * it. Pay reads what is owed through trade::ReadPaymentDue, puts the dialog in payment mode with
 * that limit, runs it and records the result through trade::RecordPayment. AskPaymentSum runs it
 * with no limit and hands back the values. btnOkClick validates both fields and stores them just
 * before accept, so date() and amount() mean something only after an accepted run. Run goes
 * through one process-wide runner slot that SetRunner replaces. The huckster subclass differs by
 * its object name and by the supplier rule its helper reads first.
 */
#include "Doc/Money/OperPay.h"

#include "Doc/Money/DocPayments.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "trade/Payments.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>


namespace {

// A function-local static, so one runner is shared by every dialog of the process. While it is
// empty, Run falls back to exec().
TfrmOperPay::Runner& runnerSlot()
{
    static TfrmOperPay::Runner runner;
    return runner;
}

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

} // namespace

TfrmOperPay::TfrmOperPay(QWidget* owner) : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmOperPay"));
    setWindowTitle(QStringLiteral("Оплата"));

    grpDate = new QGroupBox(QStringLiteral("Дата"), this);
    edtDate = new QLineEdit(grpDate);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    // In a Qt input mask, '9' allows a digit and '0' requires one. Day and month digits may be
    // left blank, but all four year digits must be typed.
    edtDate->setInputMask(QStringLiteral("99.99.0000;_"));
    (new QVBoxLayout(grpDate))->addWidget(edtDate);

    grpSum = new QGroupBox(QStringLiteral("Сумма"), this);
    edtSum = new QLineEdit(grpSum);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    (new QVBoxLayout(grpSum))->addWidget(edtSum);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so this button does not become the default button when it gets the focus.
    btnCancel->setAutoDefault(false);

    auto* fields = new QHBoxLayout;
    fields->addWidget(grpDate);
    fields->addWidget(grpSum);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter moves on to OK, which confirms; Escape cancels.
    new TFormKeys(this, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOperPay::~TfrmOperPay() = default;

void TfrmOperPay::SetRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

void TfrmOperPay::setOwed(Money owed)
{
    // Only this setter turns payment mode on, and nothing turns it off, so a dialog stays in
    // payment mode once it is set.
    m_paymentMode = true;
    m_owed = owed;
}

void TfrmOperPay::setDate(const QDate& date)
{
    edtDate->setText(DateText(date));
}

void TfrmOperPay::setAmount(Money amount)
{
    edtSum->setText(MoneyText(amount));
}

void TfrmOperPay::btnOkClick()
{
    // Both fields are parsed before anything is stored. A bad date or an unparsable amount leaves
    // m_date and m_amount untouched.
    const QDate date = ParseDateText(edtDate->text());
    bool amountOk = false;
    const Money amount = Money::parse(edtSum->text(), &amountOk);
    if (!date.isValid() || !amountOk) {
        const int answer
            = Messages().question(this, PaymentMsg::WrongDataCaption, PaymentMsg::WrongData,
                                  MessageService::Ok | MessageService::Cancel, MessageService::Ok, MessageService::Kind::Warning);
        // Ok keeps the dialog open for correction, and Cancel closes it as rejected. In both cases
        // nothing is stored.
        if (answer == MessageService::Cancel)
            reject();
        return;
    }
    // The limit applies only in payment mode. Example: with 100.00 owed and 120.00 typed, the
    // warning appears, the field is reset to 100.00 and focused, and the dialog stays open.
    // Exactly 100.00 passes.
    if (m_paymentMode && amount > m_owed) {
        Messages().question(this, PaymentMsg::OverpaymentCaption, PaymentMsg::Overpayment, MessageService::Ok, MessageService::Ok,
                            MessageService::Kind::Warning);
        setAmount(m_owed);
        edtSum->setFocus();
        return;
    }
    // Stored only here, right before accept, so a rejected dialog keeps its default values.
    m_date = date;
    m_amount = amount;
    accept();
}

int TfrmOperPay::Run()
{
    // adjustSize runs first so that rect() has the final size when the dialog is centred on the
    // primary screen.
    if (QScreen* screen = QApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    // An installed runner replaces exec(), and its return value is taken as the dialog result.
    return runnerSlot() ? runnerSlot()(*this) : exec();
}

bool TfrmOperPay::AskPaymentSum(QWidget* owner, const QString& caption, QDate& date, Money& amount)
{
    TfrmOperPay dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setDate(date);
    dialog.setAmount(amount);
    dialog.edtSum->setFocus();
    // On cancel, the caller's date and amount stay as they were passed in.
    if (dialog.Run() != QDialog::Accepted)
        return false;
    date = dialog.date();
    amount = dialog.amount();
    return true;
}

bool TfrmOperPay::Pay(TdtmdlDataStoreProto& dm, QWidget* owner, int key, TfrmOperPay& dialog, const trade::PaymentRule& rule)
{
    try {
        // A failure while reading the due amount is shown the same way as a failure while
        // recording. The dialog is then never shown.
        const trade::PaymentDue due = trade::ReadPaymentDue(dm, key, rule);
        dialog.setOwed(due.owed);
        dialog.setDate(Clock::today());
        // The proposed amount is the whole owed sum, which setOwed also makes the upper limit.
        dialog.setAmount(due.owed);
        dialog.edtSum->setFocus();
        if (dialog.Run() != QDialog::Accepted)
            return false;
        // Recorded only after OK, with the confirmed date and amount.
        trade::RecordPayment(dm, key, rule, dialog.date(), dialog.amount());
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    return true;
}

bool TfrmOperPay::PayDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key)
{
    TfrmOperPay dialog(owner);
    // The sale rule needs no reading. The supplier variant below reads its rule from the database
    // first.
    return Pay(dm, owner, key, dialog, trade::SalePaymentRule());
}

TfrmOperPayHuckster::TfrmOperPayHuckster(QWidget* owner) : TfrmOperPay(owner)
{
    setObjectName(QStringLiteral("frmOperPayHuckster"));
}

bool TfrmOperPayHuckster::PaySupplierDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key)
{
    trade::PaymentRule rule;
    try {
        // Read before the dialog is built, so a database error is shown without the dialog ever
        // opening.
        rule = trade::SupplierPaymentRule(dm);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    TfrmOperPayHuckster dialog(owner);
    return Pay(dm, owner, key, dialog, rule);
}
