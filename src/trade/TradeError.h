#pragma once

#include "core/UserError.h"

#include <QString>

namespace trade {

// A trade operation's refusal: the text the user is shown, how it is shown,
// and a reason a caller can act on without comparing texts. Database
// failures are not wrapped: they come as fb::Error.
class TradeError : public UserError {
public:
    enum class Reason {
        DocumentMissing, // the document is gone (another workstation deleted it)
        AlreadyPaid, // paid in full, nothing left to pay
        AlreadyOverpaid, // paid more than its amount
        Overpayment, // the amount is more than what is owed now
        PrepaymentMissing, // the prepayment is gone
        PrepaymentExists, // the partner has a prepayment already
        PaymentMissing, // nothing to cancel
        ReportCovers, // a saved report covers the payment's date
        DocumentPaid, // money was paid for the document: it cannot be deleted
        DocumentBusy, // another workstation is changing the document
        DocumentReported, // a money document included in reports (ARC 1)
        LinkedPayment, // a payment of a document is written only by paying the document
        ReasonMissing, // a money document without its reason
        SumMissing, // a money document without its amount
        DateWrong, // a money document without a readable date
        NothingOrdered, // an order without a goods item ordered
        EmptyReceipt, // a receipt without lines cannot be paid
        GoodsNotFound, // no goods in stock has the scanned code
        BadScan, // a scanned code read wrong (check digit, weight)
        ValueTooLarge, // a number or sum beyond what the store keeps
    };
    // Warning: the warning box, with the caption given or else the
    // program's title; Error: the error box with the caption given.
    enum class Presentation { Warning, Error };

    TradeError(Reason reason, const QString& text, Presentation presentation = Presentation::Warning,
               const QString& caption = QString())
        : UserError(text), m_reason(reason), m_presentation(presentation), m_caption(caption)
    {
    }

    Reason reason() const { return m_reason; }
    Presentation presentation() const { return m_presentation; }
    const QString& caption() const { return m_caption; }

private:
    Reason m_reason;
    Presentation m_presentation;
    QString m_caption;
};

} // namespace trade
