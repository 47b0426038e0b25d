#pragma once

#include "core/Money.h"
#include "widgets/WindowBases.h"

#include <QDate>
#include <QString>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TdtmdlDataStoreProto;

namespace trade {
struct PaymentRule;
}

// The payment dialog "Оплата": a date and an amount. In payment mode the
// amount may not exceed the amount owed; in prepayment mode any amount goes.
//
// Class operations: PayDocument pays an outgoing document (a payment of kind
// 10), AskPaymentSum asks for a date and an amount.
class TfrmOperPay : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    explicit TfrmOperPay(QWidget* owner = nullptr);
    ~TfrmOperPay() override;

    QString className() const override { return QStringLiteral("TfrmOperPay"); }

    // Pays an outgoing document: offers today and the amount owed; on OK
    // raises the document's SUM1, sets its DAT3 and records the payment row,
    // both in one transaction. True when a payment was recorded.
    static bool PayDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key);
    // Asks for a date and an amount (no test against an amount owed). True on
    // OK, with the date and the amount (rounded to money) as entered.
    static bool AskPaymentSum(QWidget* owner, const QString& caption, QDate& date, Money& amount);

    // How the dialog is run: the default is exec(); tests put a runner in
    // place that works the dialog and returns its result. An empty runner
    // restores the default.
    using Runner = std::function<int(TfrmOperPay& dialog)>;
    static void SetRunner(Runner runner);

    // Payment mode with the amount owed; without it the dialog asks freely.
    void setOwed(Money owed);
    void setDate(const QDate& date);
    void setAmount(Money amount);
    // The values as entered; valid only after the dialog was confirmed.
    QDate date() const { return m_date; }
    Money amount() const { return m_amount; }

    // "OK": checks the date and the amount, then closes as confirmed.
    void btnOkClick();

    QGroupBox* grpDate = nullptr;
    QGroupBox* grpSum = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* edtSum = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Shows the dialog through the runner in force; returns its result.
    int Run();

    // Offers what is owed on the document, asks, and records the payment.
    static bool Pay(TdtmdlDataStoreProto& dm, QWidget* owner, int key, TfrmOperPay& dialog, const trade::PaymentRule& rule);

private:
    bool m_paymentMode = false;
    Money m_owed;
    QDate m_date;
    Money m_amount;
};

// The same dialog for paying incoming documents.
class TfrmOperPayHuckster : public TfrmOperPay {
    Q_OBJECT
public:
    explicit TfrmOperPayHuckster(QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmOperPayHuckster"); }

    // Pays an incoming document (kind 1): the amount owed is SUCH − SUM1 in a
    // sale-price store and SPROD − SUM1 in a purchase-price store; the
    // payment row has kind 11, reason 1 and the next money-out number when
    // "PayIssueAutoNum" is on. True when a payment was recorded.
    static bool PaySupplierDocument(TdtmdlDataStoreProto& dm, QWidget* owner, int key);
};
