/*
 * Writes and removes OPER money rows tied to goods documents: payments linked to a document
 * (LINK1), partner prepayments (LPART), applying a prepayment to a document, and cancelling the
 * newest of these. Each writing operation opens a private query and starts its transaction. It
 * then locks the rows it depends on with SELECT ... WITH LOCK, re-reads SUM1 under that lock, and
 * only then updates, inserts or deletes. Refusals throw TradeError, possibly after some statements
 * have already run. The paid total is stored, not incremented: SetDocumentPaid overwrites SUM1
 * with a sum its caller computed from the locked read.
 */
#include "trade/Payments.h"

#include "core/DateFormat.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/FbError.h"
#include "options/StoreOptions.h"
#include "trade/Documents.h"
#include "trade/Numbering.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"

#include <algorithm>

namespace trade {
namespace {

const QString kPrkey = QStringLiteral("PRKEY");

// Raises a TradeError from only a reason and a text; RefuseMissingDocument below also passes the
// error presentation and caption.
[[noreturn]] void Refuse(TradeError::Reason reason, const QString& text)
{
    throw TradeError(reason, text);
}

// A document to pay that is not there, as the payment dialogs say it.
[[noreturn]] void RefuseMissingDocument()
{
    throw TradeError(TradeError::Reason::DocumentMissing, PaymentMsg::DocumentMissing, TradeError::Presentation::Error,
                     PaymentMsg::ErrorCaption);
}

// SUM1 of a document row, locked against other writers until the work ends;
// refuses a document that is gone.
Money LockedPaidSum(Query& q, int documentKey)
{
    // A lock conflict on the document row (IsRowBusy) goes to ThrowDocumentBusy with the
    // transaction and the key; any other database error is rethrown unchanged.
    try {
        Select(q, {QStringLiteral("SELECT O.SUM1 FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK")}, {{kPrkey, documentKey}});
    } catch (const fb::Error& e) {
        if (IsRowBusy(e))
            ThrowDocumentBusy(q.transaction(), documentKey);
        throw;
    }
    if (q.isEmpty())
        Refuse(TradeError::Reason::DocumentMissing, PaymentMsg::DocumentMissing);
    const Money paid = q.field(QStringLiteral("SUM1")).asMoney();
    // The WITH LOCK row lock belongs to the transaction, not the cursor, so closing the cursor
    // here keeps the document locked until the work ends.
    q.close();
    return paid;
}

// Takes a new OPER key from NextKey and stores the sum as a double, with the purpose cut to
// PaymentPurposeLength. Number, document and partner are QVariants so that callers can leave them
// null. ApplyPrepayment passes an empty number and no partner; RecordPrepayment passes neither a
// number nor a document.
void InsertPaymentRow(Query& q, int kind, Money sum, const QString& purpose, int reason, const QDate& date,
                      const QVariant& number, const QVariant& document, const QVariant& partner)
{
    const int key = NextKey(q, QStringLiteral("OPER"));
    Execute(q,
            {QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1,LPART)"),
             QStringLiteral("VALUES(:PRKEY,:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1,:LPART)")},
            {{kPrkey, key},
             {QStringLiteral("TYP"), kind},
             {QStringLiteral("SUM1"), sum.toDouble()},
             {QStringLiteral("PURP1"), purpose.left(PaymentPurposeLength)},
             {QStringLiteral("REASON"), reason},
             {QStringLiteral("DAT1"), date},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("LINK1"), document},
             {QStringLiteral("LPART"), partner}});
}

// Sets SUM1 to the given total rather than adding to it, so the caller must have read the current
// SUM1 under the row lock in the same transaction.
void SetDocumentPaid(Query& q, int documentKey, const QDate& date, Money paid)
{
    Execute(q,
            {QStringLiteral("UPDATE OPER"), QStringLiteral("SET DAT3=:DAT3, SUM1=:SUM1"), QStringLiteral("WHERE PRKEY=:IPRKEY")},
            {{QStringLiteral("DAT3"), date}, {QStringLiteral("SUM1"), paid.toDouble()}, {QStringLiteral("IPRKEY"), documentKey}});
}

} // namespace

QString PaymentPurpose(const QString& partnerName, const QString& number, const QDate& documentDate)
{
    QString purpose = partnerName;
    if (!number.trimmed().isEmpty())
        purpose += QStringLiteral(", №") + number;
    purpose += QStringLiteral(" от ") + DateText(documentDate);
    // The cut comes after everything has been appended, so a long partner name can push the number
    // and the date out of the 100 characters.
    return purpose.left(PaymentPurposeLength);
}

PrepaymentUse ApplyPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, const PaidDocument& document,
                              int prepaymentKey)
{
    // These first checks use the journal's values and refuse before any transaction is opened;
    // they are repeated below on the locked values.
    if (document.amount < document.paid)
        Refuse(TradeError::Reason::AlreadyOverpaid, PaymentMsg::AlreadyOverpaid);
    if (document.amount == document.paid)
        Refuse(TradeError::Reason::AlreadyPaid, PaymentMsg::AlreadyPaid);

    TPrivateQuery q(dm);
    q->transaction().start();
    // The prepayment row is locked first, then the document row inside LockedPaidSum; both stay
    // locked until the transaction ends.
    Select(*q, {QStringLiteral("SELECT O.PRKEY,O.DAT1,O.SUM1 FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK")},
           {{kPrkey, prepaymentKey}});
    if (q->isEmpty())
        Refuse(TradeError::Reason::PrepaymentMissing, PaymentMsg::PrepaymentMissing);
    PrepaymentUse use;
    use.date = q->field(QStringLiteral("DAT1")).asDate();
    const Money prepayment = q->field(QStringLiteral("SUM1")).asMoney();

    // The journal's SUM1 may be stale: another workstation may have paid
    // since the last refresh. Take the payment as it stands now.
    const Money paid = LockedPaidSum(*q, document.key);
    if (document.amount < paid)
        Refuse(TradeError::Reason::AlreadyOverpaid, PaymentMsg::AlreadyOverpaid);
    if (document.amount == paid)
        Refuse(TradeError::Reason::AlreadyPaid, PaymentMsg::AlreadyPaid);
    // With an amount of 1000, 300 paid and a prepayment of 500, use.amount is min(700, 500) = 500
    // and the prepayment row is deleted. With a prepayment of 900, use.amount is 700 and the
    // prepayment shrinks to 200.
    use.amount = std::min(document.amount - paid, prepayment);

    SetDocumentPaid(*q, document.key, use.date, paid + use.amount);
    InsertPaymentRow(*q, kinds.payKind, use.amount, document.purpose, kinds.payReason, use.date, QString(), document.key,
                     QVariant());
    // A prepayment that is only partly used keeps the remainder in its SUM1; one that is fully
    // used is removed.
    if (use.amount != prepayment)
        Execute(*q, {QStringLiteral("UPDATE OPER O"), QStringLiteral("SET O.SUM1=:SUM1"), QStringLiteral("WHERE O.PRKEY=:PRKEY")},
                {{QStringLiteral("SUM1"), (prepayment - use.amount).toDouble()}, {kPrkey, prepaymentKey}});
    else
        Execute(*q, {QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")}, {{kPrkey, prepaymentKey}});
    q.free();
    return use;
}

namespace {
bool PrepaymentPresent(Query& q, const PaymentKinds& kinds, int partnerKey)
{
    // This counts rows of the prepayment kind for the partner whatever their LREASON is, and it
    // reads in the query's own transaction, so RecordPrepayment sees the rows as they stand under
    // its lock.
    Select(q,
           {QStringLiteral("SELECT COUNT(O.PRKEY)"), QStringLiteral("FROM OPER O"),
            QStringLiteral("WHERE O.LPART=:LPART AND TYP=:TYP")},
           {{QStringLiteral("LPART"), partnerKey}, {QStringLiteral("TYP"), kinds.prepayKind}});
    // COUNT always yields exactly one row, so the field is read without an isEmpty check.
    const bool present = q.field(0).asInteger() > 0;
    q.close();
    return present;
}
} // namespace

bool HasPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int partnerKey)
{
    TPrivateQuery q(dm);
    const bool present = PrepaymentPresent(*q, kinds, partnerKey);
    q.free();
    return present;
}

QList<int> OpenPrepayments(TdtmdlDataStoreProto& dm, int prepayKind, int partnerKey)
{
    TPrivateQuery q(dm);
    // A partner key of 0 is bound as NULL; "LPART = NULL" matches no row, so the list comes back
    // empty.
    Select(*q,
           {QStringLiteral("SELECT O.DAT1,O.SUM1,O.PRKEY"), QStringLiteral("FROM OPER O"),
            QStringLiteral("WHERE O.TYP=:TYP and O.LPART=:LPART and O.LREASON=0")},
           {{QStringLiteral("TYP"), prepayKind}, {QStringLiteral("LPART"), partnerKey == 0 ? QVariant() : QVariant(partnerKey)}});
    QList<int> keys;
    // Only PRKEY is collected, although DAT1 and SUM1 are selected too.
    for (q->first(); !q->eof(); q->next())
        keys << int(q->field(kPrkey).asInteger());
    q.free();
    return keys;
}

void RecordPrepayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int partnerKey, const QString& purpose,
                      const QDate& date, Money amount)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // The partner row is locked so that two workstations cannot both add
    // the partner's one prepayment.
    Select(*q, {QStringLiteral("SELECT P.PRKEY FROM PARTS P WHERE P.PRKEY=:PRKEY WITH LOCK")}, {{kPrkey, partnerKey}});
    // The partner lock is taken before the count, so a second workstation recording at the same
    // time waits on the lock or fails with a conflict instead of also finding no prepayment.
    q->close();
    if (PrepaymentPresent(*q, kinds, partnerKey))
        Refuse(TradeError::Reason::PrepaymentExists, PaymentMsg::PrepaymentExists);
    InsertPaymentRow(*q, kinds.prepayKind, amount, purpose, 0, date, QVariant(), QVariant(), partnerKey);
    q.free();
}

PaymentRule SalePaymentRule()
{
    // documentKind stays 0, so ReadDue accepts a document of any TYP; numbered stays false.
    PaymentRule rule;
    rule.amountColumn = QStringLiteral("SPROD");
    rule.paymentKind = 10;
    rule.reason = 2;
    return rule;
}

PaymentRule SupplierPaymentRule(const StoreOptions& options)
{
    PaymentRule rule;
    rule.documentKind = 1;
    rule.paymentKind = 11;
    rule.reason = 1;
    // Store_Price 1 reads the amount to pay from SPROD, and any other value reads it from SUCH.
    rule.amountColumn = options.Store_Price() == 1 ? QStringLiteral("SPROD") : QStringLiteral("SUCH");
    rule.numbered = options.PayIssueAutoNum();
    return rule;
}

PaymentRule SupplierPaymentRule(TdtmdlDataStoreProto& dm)
{
    // A fresh options snapshot is read on every call.
    return SupplierPaymentRule(StoreOptions::Snapshot(dm));
}

namespace {
// The document's amount to pay, what is paid, its date, number and partner;
// false when it is not there, is of another kind or has no partner row.
bool ReadDue(Query& q, int documentKey, const PaymentRule& rule, Money& amount, Money& paid, PaymentDue& due)
{
    // The column name is pasted into the SQL text because a column cannot be bound as a parameter;
    // RequireIdentifier checks it first.
    RequireIdentifier(rule.amountColumn);
    Select(q,
           {QStringLiteral("SELECT O.TYP,O.SUM1,O.%1 as SPAY,O.DAT1,O.NUM,P.LNAM").arg(rule.amountColumn),
            QStringLiteral("FROM OPER O,PARTS P"), QStringLiteral("WHERE O.PRKEY=:PRKEY and P.PRKEY=O.LPART")},
           {{kPrkey, documentKey}});
    const bool found
        = !q.isEmpty() && (rule.documentKind == 0 || q.field(QStringLiteral("TYP")).asInteger() == rule.documentKind);
    if (found) {
        amount = q.field(QStringLiteral("SPAY")).asMoney();
        paid = q.field(QStringLiteral("SUM1")).asMoney();
        // With SPAY 1000 and SUM1 400, owed is 600.
        due.owed = amount - paid;
        due.documentDate = q.field(QStringLiteral("DAT1")).asDate();
        due.number = q.field(QStringLiteral("NUM")).asString();
        due.partnerName = q.field(QStringLiteral("LNAM")).asString();
    }
    // When nothing is found, the out parameters are left as the caller passed them.
    q.close();
    return found;
}
} // namespace

PaymentDue ReadPaymentDue(TdtmdlDataStoreProto& dm, int documentKey, const PaymentRule& rule)
{
    TPrivateQuery q(dm);
    Money amount;
    Money paid;
    PaymentDue due;
    if (!ReadDue(*q, documentKey, rule, amount, paid, due))
        RefuseMissingDocument();
    q.free();
    return due;
}

void RecordPayment(TdtmdlDataStoreProto& dm, int documentKey, const PaymentRule& rule, const QDate& date, Money amount)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // The returned SUM1 is discarded: this call takes the document lock and raises the busy or
    // missing refusals. ReadDue then reads the same row again under that lock.
    LockedPaidSum(*q, documentKey);
    Money total;
    Money paid;
    PaymentDue due;
    if (!ReadDue(*q, documentKey, rule, total, paid, due))
        RefuseMissingDocument();
    // Another workstation may have paid since the amount was offered.
    if (amount > due.owed)
        throw TradeError(TradeError::Reason::Overpayment, PaymentMsg::Overpayment, TradeError::Presentation::Error,
                         PaymentMsg::OverpaymentCaption);
    // With 400 paid and an amount of 250, SUM1 becomes 650.
    SetDocumentPaid(*q, documentKey, date, paid + amount);
    QString number;
    // The numbering lock is taken after the document lock and before the newest number is read, in
    // the same transaction, as LockNumbering requires.
    if (rule.numbered) {
        LockNumbering(*q);
        number = NextPaymentNumber(*q);
    }
    // The purpose names the paid document's own number and date, not the payment date.
    InsertPaymentRow(*q, rule.paymentKind, amount, PaymentPurpose(due.partnerName, due.number, due.documentDate), rule.reason,
                     date, number, documentKey, QVariant());
    q.free();
}

std::optional<PaymentRow> FindLastPayment(TdtmdlDataStoreProto& dm, const PaymentKinds& kinds, int documentKey, int partnerKey)
{
    TPrivateQuery q(dm);
    // One query finds either a payment linked to the document or a prepayment of the partner. The
    // newest DAT1 wins, and the higher PRKEY breaks a tie.
    Select(*q,
           {QStringLiteral("SELECT FIRST 1 O.PRKEY,O.LPART,O.SUM1,O.DAT1"), QStringLiteral("FROM OPER O"),
            QStringLiteral("WHERE (O.LINK1=:LINK1 and O.TYP=:PAY)or(O.LPART=:LPART and O.TYP=:PREPAY)"),
            QStringLiteral("ORDER BY O.DAT1 DESC,O.PRKEY DESC")},
           {{QStringLiteral("LINK1"), documentKey},
            {QStringLiteral("LPART"), partnerKey},
            {QStringLiteral("PAY"), kinds.payKind},
            {QStringLiteral("PREPAY"), kinds.prepayKind}});
    std::optional<PaymentRow> row;
    if (!q->isEmpty()) {
        row.emplace();
        row->key = int(q->field(kPrkey).asInteger());
        // A row counts as a prepayment when its LPART is non-zero: InsertPaymentRow writes linked
        // payments with no partner and prepayments with the partner key.
        row->prepayment = q->field(QStringLiteral("LPART")).asInteger() != 0;
        row->date = q->field(QStringLiteral("DAT1")).asDate();
        row->sum = q->field(QStringLiteral("SUM1")).asMoney();
    }
    q.free();
    return row;
}

namespace {
void CheckReports(Query& q, const PaymentRow& payment, const QList<PaymentReportGuard>& guards)
{
    // Guards are checked in list order, and the first report whose DAT1..DAT2 period includes the
    // payment date refuses.
    for (const PaymentReportGuard& guard : guards) {
        // The reports of the kind through the index of kind and date: the
        // index of dates alone would read every document before the date.
        Select(q,
               {QStringLiteral("SELECT O.PRKEY FROM OPER O"),
                QStringLiteral("WHERE O.TYP=:TYP and :IDAT BETWEEN O.DAT1 and O.DAT2"),
                QStringLiteral("PLAN (O INDEX (OPER_TYPIDX))")},
               {{QStringLiteral("TYP"), guard.reportKind}, {QStringLiteral("IDAT"), payment.date}});
        const bool covered = !q.isEmpty();
        q.close();
        if (covered)
            Refuse(TradeError::Reason::ReportCovers, payment.prepayment ? guard.prepaymentText : guard.paymentText);
    }
}
} // namespace

QList<PaymentReportGuard> PaymentReportGuards(int paymentKind)
{
    // Every kind gets the cash report guard (101). Kind 11 adds the suppliers report (5), and
    // kinds 10 and -10 add the buyers report (6); any other kind has only the cash guard.
    QList<PaymentReportGuard> guards{{101, PaymentMsg::CashReportPrepayment, PaymentMsg::CashReportPayment}};
    if (paymentKind == 11)
        guards.append({5, PaymentMsg::SuppliersReportPayment, PaymentMsg::SuppliersReportPayment});
    else if (paymentKind == 10 || paymentKind == -10)
        guards.append({6, PaymentMsg::BuyersReportPrepayment, PaymentMsg::BuyersReportPayment});
    return guards;
}

// Runs in a query of its own with no locks, so DeletePayment repeats the check inside its write
// transaction.
void CheckPaymentNotReported(TdtmdlDataStoreProto& dm, const PaymentRow& payment, const QList<PaymentReportGuard>& guards)
{
    TPrivateQuery q(dm);
    CheckReports(*q, payment, guards);
    q.free();
}

void DeletePayment(TdtmdlDataStoreProto& dm, const PaymentRow& payment, const QList<PaymentReportGuard>& guards,
                   bool refuseReported)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // The row is locked, and its LINK1, LPART, DAT1 and ARC are read as they are now, so a row
    // changed since FindLastPayment is judged by its current date and kind.
    Select(*q, {QStringLiteral("SELECT O.PRKEY,O.LINK1,O.LPART,O.DAT1,O.ARC FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK")},
           {{kPrkey, payment.key}});
    if (q->isEmpty())
        Refuse(TradeError::Reason::PaymentMissing, PaymentMsg::PaymentMissing);
    const int document = int(q->field(QStringLiteral("LINK1")).asInteger());
    // Key and sum come from the caller; prepayment and date are replaced by the locked values.
    PaymentRow current = payment;
    current.prepayment = q->field(QStringLiteral("LPART")).asInteger() != 0;
    current.date = q->field(QStringLiteral("DAT1")).asDate();
    const bool reported = q->field(QStringLiteral("ARC")).asInteger() == 1;
    q->close();
    // Without refuseReported, ARC is not consulted and only the report guards can refuse.
    if (refuseReported && reported)
        throw TradeError(TradeError::Reason::DocumentReported, MoneyMsg::ReportedNoDeletion, TradeError::Presentation::Error);
    // The database lowers the paid document's SUM1: a document being changed
    // elsewhere is refused before anything is deleted.
    if (document != 0)
        LockedPaidSum(*q, document);
    CheckReports(*q, current, guards);
    Execute(*q, {QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")}, {{kPrkey, payment.key}});
    q.free();
}

} // namespace trade
