#include "Doc/Money/OperPay.h"

#include "Doc/Money/DocPayments.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "options/StoreOptions.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

TfrmOperPay::Runner& runnerSlot()
{
    static TfrmOperPay::Runner runner;
    return runner;
}

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

// The newest money-out number read as a whole number plus 1; "1" when there
// is none or it is not a whole number (the text is not reduced to its digits).
QString NextPayIssueNumber(Query& reader)
{
    reader.sql = QStringList{QStringLiteral("SELECT O.PRKEY,O.NUM FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                             QStringLiteral("ORDER BY PRKEY DESCENDING")};
    reader.setParam(QStringLiteral("TYP"), 11);
    reader.open();
    QString number = QStringLiteral("1");
    if (!reader.isEmpty()) {
        bool ok = false;
        const qint64 last = reader.field(QStringLiteral("NUM")).asString().trimmed().toLongLong(&ok);
        if (ok)
            number = QString::number(last + 1);
    }
    reader.close();
    return number;
}

} // namespace

TfrmOperPay::TfrmOperPay(QWidget* owner)
    : TfrmFormUseWndParent(owner)
{
    setObjectName(QStringLiteral("frmOperPay"));
    setWindowTitle(QStringLiteral("Оплата"));

    grpDate = new QGroupBox(QStringLiteral("Дата"), this);
    edtDate = new QLineEdit(grpDate);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setInputMask(QStringLiteral("99.99.0000;_"));
    (new QVBoxLayout(grpDate))->addWidget(edtDate);

    grpSum = new QGroupBox(QStringLiteral("Сумма"), this);
    edtSum = new QLineEdit(grpSum);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    (new QVBoxLayout(grpSum))->addWidget(edtSum);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    edtDate->installEventFilter(this);
    edtSum->installEventFilter(this);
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
    const QDate date = ParseDateText(edtDate->text());
    bool amountOk = false;
    const Money amount = Money::parse(edtSum->text(), &amountOk);
    if (!date.isValid() || !amountOk) {
        const int answer = Messages().question(this, PaymentMsg::WrongDataCaption, PaymentMsg::WrongData,
                                               MessageService::Ok | MessageService::Cancel, MessageService::Ok,
                                               MessageService::Kind::Warning);
        if (answer == MessageService::Cancel)
            reject();
        return;
    }
    if (m_paymentMode && amount > m_owed) {
        Messages().question(this, PaymentMsg::OverpaymentCaption, PaymentMsg::Overpayment, MessageService::Ok,
                            MessageService::Ok, MessageService::Kind::Warning);
        setAmount(m_owed);
        edtSum->setFocus();
        return;
    }
    m_date = date;
    m_amount = amount;
    accept();
}

int TfrmOperPay::Run()
{
    if (QScreen* screen = QApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    return runnerSlot() ? runnerSlot()(*this) : exec();
}

bool TfrmOperPay::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edtDate || watched == edtSum) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfrmFormUseWndParent::eventFilter(watched, event);
}

bool TfrmOperPay::AskPaymentSum(QWidget* owner, const QString& caption, QDate& date, Money& amount)
{
    TfrmOperPay dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.setDate(date);
    dialog.setAmount(amount);
    dialog.edtSum->setFocus();
    if (dialog.Run() != QDialog::Accepted)
        return false;
    date = dialog.date();
    amount = dialog.amount();
    return true;
}

bool TfrmOperPay::Pay(TdtmdlDataStoreProto& dm, QWidget* owner, int key, TfrmOperPay& dialog, const PaymentKind& kind)
{
    Money owed;
    QDate documentDate;
    QString number;
    QString partnerName;
    try {
        const QString documentKind = dm.ReadFieldText(QStringLiteral("OPER"), QStringLiteral("TYP"), key).trimmed();
        bool found = !documentKind.isEmpty() && (kind.documentKind == 0 || documentKind == QString::number(kind.documentKind));
        if (found) {
            Query& q = *dm.qryAny;
            q.close();
            q.sql = QStringList{QStringLiteral("SELECT O.SUM1,O.%1 as SPAY,O.DAT1,O.NUM,P.LNAM").arg(kind.amountColumn),
                                QStringLiteral("FROM OPER O,PARTS P"),
                                QStringLiteral("WHERE O.PRKEY=:PRKEY and P.PRKEY=O.LPART")};
            q.setParam(QStringLiteral("PRKEY"), key);
            q.open();
            // A document without a partner row cannot be paid: there is nobody to pay.
            found = !q.isEmpty();
            if (found) {
                owed = q.field(QStringLiteral("SPAY")).asMoney() - q.field(QStringLiteral("SUM1")).asMoney();
                documentDate = q.field(QStringLiteral("DAT1")).asDate();
                number = q.field(QStringLiteral("NUM")).asString();
                partnerName = q.field(QStringLiteral("LNAM")).asString();
            }
            q.close();
        }
        if (!found) {
            Messages().error(owner, PaymentMsg::ErrorCaption, PaymentMsg::DocumentMissing);
            return false;
        }
    } catch (const std::exception& e) {
        ShowPaymentError(owner, e);
        return false;
    }

    dialog.setOwed(owed);
    dialog.setDate(Clock::today());
    dialog.setAmount(owed);
    dialog.edtSum->setFocus();
    if (dialog.Run() != QDialog::Accepted)
        return false;

    std::unique_ptr<Query> q(dm.NewQuery());
    try {
        q->transaction().start();
        bool paidOk = false;
        Money paid = Money::parse(dm.ReadFieldText(QStringLiteral("OPER"), QStringLiteral("SUM1"), key), &paidOk);
        if (!paidOk)
            paid = Money();

        q->sql = QStringList{QStringLiteral("UPDATE OPER"), QStringLiteral("SET DAT3=:DAT3, SUM1=:SPAY"),
                             QStringLiteral("WHERE PRKEY=:IPRKEY")};
        q->setParam(QStringLiteral("DAT3"), dialog.date());
        q->setParam(QStringLiteral("SPAY"), (dialog.amount() + paid).toDouble());
        q->setParam(QStringLiteral("IPRKEY"), key);
        q->execSql();

        QString paymentNumber;
        if (kind.number) {
            Query reader(q->transaction());
            paymentNumber = kind.number(reader);
        }

        q->clearParams();
        q->sql = QStringList{QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1)"),
                             QStringLiteral("VALUES(:PRKEY,:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1)")};
        q->setParam(QStringLiteral("PRKEY"), dm.NextKey(QStringLiteral("OPER")));
        q->setParam(QStringLiteral("TYP"), kind.paymentKind);
        q->setParam(QStringLiteral("SUM1"), dialog.amount().toDouble());
        q->setParam(QStringLiteral("PURP1"), PaymentPurpose(partnerName, number, documentDate));
        q->setParam(QStringLiteral("REASON"), kind.reason);
        q->setParam(QStringLiteral("DAT1"), dialog.date());
        q->setParam(QStringLiteral("NUM"), paymentNumber);
        q->setParam(QStringLiteral("LINK1"), key);
        q->execSql();
        q->close();
        q->transaction().commit();
    } catch (const std::exception& e) {
        try {
            q->close();
            if (q->transaction().isActive())
                q->transaction().rollback();
        } catch (const std::exception&) {
            // The first error is the one to report.
        }
        ShowPaymentError(owner, e);
        return false;
    }
    return true;
}

bool TfrmOperPay::PayDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key)
{
    TfrmOperPay dialog(owner);
    PaymentKind kind;
    kind.amountColumn = QStringLiteral("SPROD");
    kind.paymentKind = 10;
    kind.reason = 2;
    return Pay(dm, owner, key, dialog, kind);
}

TfrmOperPayHuckster::TfrmOperPayHuckster(QWidget* owner)
    : TfrmOperPay(owner)
{
    setObjectName(QStringLiteral("frmOperPayHuckster"));
}

bool TfrmOperPayHuckster::PaySupplierDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key)
{
    PaymentKind kind;
    kind.documentKind = 1;
    kind.paymentKind = 11;
    kind.reason = 1;
    try {
        const StoreOptions options = StoreOptions::Snapshot(dm);
        kind.amountColumn = options.Store_Price() == 1 ? QStringLiteral("SPROD") : QStringLiteral("SUCH");
        if (options.PayIssueAutoNum())
            kind.number = NextPayIssueNumber;
    } catch (const std::exception& e) {
        ShowPaymentError(owner, e);
        return false;
    }
    TfrmOperPayHuckster dialog(owner);
    return Pay(dm, owner, key, dialog, kind);
}
