/*
 * The payment dialog shows the receipt total and takes the amount received, which starts out as
 * the total. It shows the change, never below zero. accept refuses an amount that is too large or
 * negative. ShowChangeDialog runs the dialog, checks it again and hands back the received amount
 * and the change. SetRunner installs one process-wide replacement for exec, which run calls
 * instead of showing the dialog.
 */
#include "Doc/Cashier/Change.h"

#include "core/MessageTexts.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "widgets/ErrorMessage.h"
#include "widgets/FormKeys.h"
#include "widgets/ScanDetector.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TfrmChange::Runner& ChangeRunner()
{
    // A function-local static: one runner is shared by every dialog in the process.
    static TfrmChange::Runner runner;
    return runner;
}

QString MoneyText(Money value)
{
    // Always two decimals, e.g. 12.5 shows as "12.50".
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

Money ReadMoney(const QString& text)
{
    bool ok = false;
    const Money value = Money::parse(text.trimmed(), &ok);
    // Text that does not parse reads as zero, e.g. "abc" gives 0.
    return ok ? value : Money();
}

QGroupBox* Group(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

TfrmChange::TfrmChange(QWidget* owner, const QString& caption, Money total) : TfrmFormUseWndParent(owner), m_total(total)
{
    setObjectName(QStringLiteral("frmChange"));
    setWindowTitle(caption);
    // Not deleted on close, since ShowChangeDialog keeps the dialog on the stack.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);

    lblTotal = new QLabel(MoneyText(total), this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setFont(big);
    edtReceived = new QLineEdit(MoneyText(total), this);
    TScanDetector::MarkNumberField(edtReceived);
    edtReceived->setAlignment(Qt::AlignRight);
    edtReceived->setFont(big);
    lblChange = new QLabel(this);
    lblChange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblChange->setFont(big);
    btnPay = new QPushButton(QStringLiteral("Оплата"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(QStringLiteral("Сумма чека"), lblTotal, this));
    layout->addWidget(Group(QStringLiteral("Получено"), edtReceived, this));
    layout->addWidget(Group(QStringLiteral("Сдача"), lblChange, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPay);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    new TFormKeys(this, btnPay, btnCancel);
    connect(btnPay, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtReceived, &QLineEdit::textChanged, this, [this] { showChange(); });
    edtReceived->installEventFilter(this);
    // Received starts equal to the total, so the change first shows 0.00.
    showChange();
    // The width is fixed at 320, and the height comes from the layout.
    setFixedSize(320, sizeHint().height());
    edtReceived->selectAll();
    edtReceived->setFocus();
}

TfrmChange::~TfrmChange() = default;

Money TfrmChange::received() const
{
    return ReadMoney(edtReceived->text());
}

Money TfrmChange::change() const
{
    // Negative when less than the total was received, e.g. 80.00 against 100.00 gives -20.00.
    return received() - m_total;
}

QString TfrmChange::refusal() const
{
    Money value;
    // The too-large case is checked first, so that message wins over the negative one.
    if (ReadTypedNumber(edtReceived->text(), value) == TypedNumber::TooLarge)
        return Msg::NumberTooLarge.arg(edtReceived->text().trimmed());
    if (received() < Money())
        return QStringLiteral("Полученная сумма не может быть отрицательной!");
    return {};
}

void TfrmChange::accept()
{
    if (const QString why = refusal(); !why.isEmpty()) {
        ShowErrorMessage(this, UserError(why));
        edtReceived->selectAll();
        edtReceived->setFocus();
        return;
    }
    TfrmFormUseWndParent::accept();
}

void TfrmChange::showChange()
{
    // A shortfall displays as 0.00 rather than a negative change.
    lblChange->setText(MoneyText(std::max(Money(), change())));
}

bool TfrmChange::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtReceived && event->type() == QEvent::FocusOut)
        edtReceived->setText(MoneyText(received()));
    return TfrmFormUseWndParent::eventFilter(watched, event);
}

void TfrmChange::SetRunner(Runner runner)
{
    ChangeRunner() = std::move(runner);
}

int TfrmChange::run()
{
    // When a runner is set, its result stands in for exec and the dialog is never centred or
    // shown.
    if (ChangeRunner())
        return ChangeRunner()(*this);
    // Centred on the screen.
    centerOnOwner();
    return exec();
}

bool ShowChangeDialog(QWidget* owner, const QString& caption, Money total, Money& received, Money& change)
{
    TfrmChange dialog(owner, caption, total);
    if (dialog.run() != QDialog::Accepted)
        return false;
    // Checked again because a runner can return Accepted without passing through accept().
    if (const QString why = dialog.refusal(); !why.isEmpty()) {
        ShowErrorMessage(owner, UserError(why));
        return false;
    }
    received = dialog.received();
    change = dialog.change();
    return true;
}
