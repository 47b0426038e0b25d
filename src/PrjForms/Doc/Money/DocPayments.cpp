/*
 * Wraps the trade payment operations in the dialogs and messages around them. Each function calls
 * into trade inside a try, turns any std::exception into an error message and a false result, and
 * returns true only when the database step went through. ApplyPrepaymentToDocument reports the
 * date and sum it took. EnterPrepayment refuses a partner that already has a prepayment before it
 * asks for anything. CancelLastPayment finds the row, checks it against the report guards, asks
 * the user, and only then deletes it.
 */
#include "Doc/Money/DocPayments.h"

#include "Doc/Money/OperPay.h"

#include "core/Clock.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "widgets/ErrorMessage.h"
#include "widgets/SharedDialogs.h"

#include <QLocale>

namespace {

QString MoneyText(Money value)
{
    return FormatFloat(QStringLiteral("#0.00"), value.toDouble());
}

} // namespace

bool ApplyPrepaymentToDocument(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds,
                               const TPaidDocument& document, int prepaymentKey)
{
    // Declared outside the try so the message after it can read the date and amount that were
    // taken.
    trade::PrepaymentUse use;
    try {
        use = trade::ApplyPrepayment(dm, kinds, document, prepaymentKey);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    // Reached only when ApplyPrepayment threw nothing, so the message states what was actually
    // applied.
    ShowWarning(owner,
                PaymentMsg::PrepaymentTaken + SystemDateText(use.date) + PaymentMsg::PrepaymentSum + MoneyText(use.amount));
    return true;
}

bool EnterPrepayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int partnerKey,
                     const QString& purpose)
{
    try {
        // Checked first so the user is never asked for an amount that would then be refused.
        if (trade::HasPrepayment(dm, kinds, partnerKey)) {
            ShowWarning(owner, PaymentMsg::PrepaymentExists);
            return false;
        }
        // The dialog starts at today's date and a default-constructed amount. AskPaymentSum
        // overwrites both only on OK.
        QDate date = Clock::today();
        Money amount;
        // Cancel returns false with nothing written.
        if (!TfrmOperPay::AskPaymentSum(owner, PaymentMsg::PrepaymentCaption, date, amount))
            return false;
        trade::RecordPrepayment(dm, kinds, partnerKey, purpose, date, amount);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    return true;
}

bool CancelLastPayment(TdtmdlDataStoreProto& dm, QWidget* owner, const TDocPaymentKinds& kinds, int documentKey, int partnerKey,
                       const QList<TPaymentReportGuard>& guards)
{
    try {
        const std::optional<trade::PaymentRow> payment = trade::FindLastPayment(dm, kinds, documentKey, partnerKey);
        if (!payment) {
            ShowWarning(owner, PaymentMsg::PaymentMissing);
            return false;
        }
        // Throws when a saved report covers the row. The catch below shows that error, and nothing
        // is asked or deleted.
        trade::CheckPaymentNotReported(dm, *payment, guards);
        // The wording follows the found row: the prepayment texts when it is a prepayment, the
        // payment texts otherwise, around its date and its sum with two decimals.
        const QString question = (payment->prepayment ? PaymentMsg::LastPrepayment : PaymentMsg::LastPayment)
            + SystemDateText(payment->date) + PaymentMsg::OnSum + MoneyText(payment->sum)
            + (payment->prepayment ? PaymentMsg::CancelPrepayment : PaymentMsg::CancelPayment);
        // Any answer but Ok returns false and leaves the row in place.
        if (Messages().question(owner, PaymentMsg::CancelCaption, question, MessageService::Ok | MessageService::Cancel,
                                MessageService::Ok)
            != MessageService::Ok)
            return false;
        trade::DeletePayment(dm, *payment, guards);
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        return false;
    }
    return true;
}
