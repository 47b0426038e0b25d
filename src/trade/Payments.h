#pragma once

#include "core/Money.h"
#include "trade/PaymentTexts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class StoreOptions;
class TdtmdlDataStoreProto;

// Money rows written for goods documents: payments linked to a document,
// partner prepayments and their use, and cancelling the latest of them.
// Every operation that writes runs in one transaction of its own: all of it
// is written or none. Refusals come as trade::TradeError, database failures
// (a conflict with another workstation among them) as fb::Error.
namespace trade {

// PURP1 holds at most this many characters.
inline constexpr int PaymentPurposeLength = 100;

// The purpose of a payment for a document: the partner's name, then ", №" and
// the number when the trimmed number is not empty, then " от " and the
// document date ("dd.mm.yyyy"); cut to what PURP1 holds.
QString PaymentPurpose(const QString& partnerName, const QString& number, const QDate& documentDate);

// The kinds of money rows of one goods journal.
struct PaymentKinds {
    int payKind = 11; // OPER.TYP of a payment linked to a document
    int prepayKind = 11; // OPER.TYP of a partner prepayment
    int payReason = 1; // LREASON of a payment
};

// ---------------------------------------------------------------- prepayments

// The document a prepayment is applied to, as the journal shows it.
struct PaidDocument {
    int key = 0;
    Money amount; // amount to pay
    Money paid; // SUM1 as the journal read it
    QString purpose; // PURP1 of the new payment row
};

struct PrepaymentUse {
    QDate date; // the prepayment's date, now the document's DAT3
    Money amount; // the part of the prepayment used
};

// Applies a prepayment to a document: refuses when the document is paid in
// full or overpaid (as read now, not as the journal read it) or when the
// prepayment is gone; otherwise raises the document's SUM1 by the part
// applied and sets its DAT3 to the prepayment's date, adds the linked payment
// row (no number) and shrinks the prepayment or deletes it when used up.
// The document and the prepayment rows are locked while this runs.
PrepaymentUse ApplyPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, const PaidDocument& document,
                              int prepaymentKey);

// Whether the partner has a prepayment of the kind.
bool HasPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int partnerKey);
// The keys of the partner's prepayments not yet tied to a reason (a null
// partner key: none), oldest first.
QList<int> OpenPrepayments(TdtmdlDataStoreProto& dm, int prepayKind, int partnerKey);
// Records a partner's prepayment (no number, no document); refuses a second
// one for the partner.
void RecordPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int partnerKey, const QString& purpose,
                      const QDate& date, Money amount);

// ---------------------------------------------------------------- payments

// What paying one kind of document needs.
struct PaymentRule {
    int documentKind = 0; // OPER.TYP the paid document must have; 0: any
    QString amountColumn; // SPROD or SUCH: the column that holds the amount to pay
    int paymentKind = 0; // OPER.TYP of the payment row
    int reason = 0; // LREASON of the payment row
    bool numbered = false; // the payment row gets the next money-out number
};
// A sale (outgoing) document: payment of kind 10, reason 2, amount SPROD.
PaymentRule SalePaymentRule();
// An incoming document (kind 1): payment of kind 11, reason 1, amount SPROD
// in a purchase-price store and SUCH otherwise, numbered when
// "PayIssueAutoNum" is on.
PaymentRule SupplierPaymentRule(const StoreOptions& options);
PaymentRule SupplierPaymentRule(TdtmdlDataStoreProto& dm);

// What is owed on a document and what its payment row says of it.
struct PaymentDue {
    Money owed; // amount − SUM1
    QDate documentDate;
    QString number;
    QString partnerName;
};
// Reads what is owed. Refuses (DocumentMissing) a document that is not there,
// is of another kind, or has no partner row (nobody to pay).
PaymentDue ReadPaymentDue(TdtmdlDataStoreProto& dm, int documentKey, const PaymentRule& rule);

// Pays a document: with the document row locked, re-reads what is owed,
// refuses an amount above it (Overpayment) or a document that is gone, raises
// SUM1 by the amount, sets DAT3 to the date and adds the payment row.
void RecordPayment(TdtmdlDataStoreProto& dm, int documentKey, const PaymentRule& rule, const QDate& date, Money amount);

// ---------------------------------------------------------------- cancelling

// The newest payment of a document or prepayment of its partner.
struct PaymentRow {
    int key = 0;
    bool prepayment = false;
    QDate date;
    Money sum;
};
std::optional<PaymentRow> FindLastPayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int documentKey, int partnerKey);

// A saved report whose period must not lose a payment: the report's OPER.TYP
// and the refusals for a prepayment and for a payment dated inside it.
struct PaymentReportGuard {
    int reportKind = 0;
    QString prepaymentText;
    QString paymentText;
};
// The saved reports that must not lose a money row of the kind: the cash
// report (101) for every row; for payments and prepayments (kind 11) also
// the suppliers report (5), for those of buyers (10 and -10) the buyers
// report (6).
QList<PaymentReportGuard> PaymentReportGuards(int paymentKind);

// Refuses (ReportCovers, with the guard's text) a payment that a saved
// report covers.
void CheckPaymentNotReported(TdtmdlDataStoreProto& dm, const PaymentRow& payment, const QList<PaymentReportGuard>& guards);
// Deletes the payment row after checking the reports again in the same
// transaction, on the row's date as it is now; the database then lowers the
// paid document's SUM1. Refuses (PaymentMissing) a row that is gone, and
// with refuseReported one included in reports (ARC 1: DocumentReported).
void DeletePayment(TdtmdlDataStoreProto& dm, const PaymentRow& payment, const QList<PaymentReportGuard>& guards,
                   bool refuseReported = false);

} // namespace trade
