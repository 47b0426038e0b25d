/*
 * Reads, checks, writes and deletes hand-entered money rows of OPER. Reads go through ReadRow,
 * which fills a MoneyDocument from the one row of a key and kind, optionally locked.
 * SaveMoneyDocument first runs CheckBeforeSave; then, in one private transaction, it re-reads an
 * existing row locked and checks it again before the update or insert. Deletion and its check turn
 * a document into a PaymentRow with the report guards that apply and hand both to the payment
 * functions. The remaining functions read what the editor proposes: the next money-out number, the
 * latest purpose and the list of reasons.
 */
#include "trade/MoneyDocuments.h"

#include "core/MessageTexts.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/FbError.h"
#include "trade/Documents.h"
#include "trade/Numbering.h"
#include "trade/Payments.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"

namespace trade {
namespace {

const QString kPrkey = QStringLiteral("PRKEY");

MoneyDocument DocumentOf(Query& q)
{
    MoneyDocument d;
    d.key = int(q.field(kPrkey).asInteger());
    d.kind = int(q.field(QStringLiteral("TYP")).asInteger());
    d.number = q.field(QStringLiteral("NUM")).asString();
    d.date = q.field(QStringLiteral("DAT1")).asDate();
    // A NULL SUM1 leaves amount empty, which CheckBeforeSave later refuses.
    const Field& sum = q.field(QStringLiteral("SUM1"));
    if (!sum.isNull())
        d.amount = sum.asMoney();
    d.reason = int(q.field(QStringLiteral("LREASON")).asInteger());
    d.purpose = q.field(QStringLiteral("PURP1")).asString();
    d.link = int(q.field(QStringLiteral("LINK1")).asInteger());
    d.partner = int(q.field(QStringLiteral("LPART")).asInteger());
    // Only ARC exactly 1 counts as reported.
    d.reported = q.field(QStringLiteral("ARC")).asInteger() == 1;
    return d;
}

// Reads the row; with lock, holds it against other writers until the work ends.
std::optional<MoneyDocument> ReadRow(Query& q, int key, int kind, bool lock)
{
    const QStringList sql{QStringLiteral("SELECT O.PRKEY,O.TYP,O.NUM,O.DAT1,O.SUM1,O.LREASON,O.PURP1,O.LINK1,O.LPART,O.ARC"),
                          QStringLiteral("FROM OPER O"), QStringLiteral("WHERE O.PRKEY=:PRKEY"),
                          lock ? QStringLiteral("and O.TYP=:TYP WITH LOCK") : QStringLiteral("and O.TYP=:TYP")};
    // A row held by another transaction becomes a document-busy error only in the locked read;
    // every other engine error passes on unchanged.
    try {
        Select(q, sql, {{kPrkey, key}, {QStringLiteral("TYP"), kind}});
    } catch (const fb::Error& e) {
        if (lock && IsRowBusy(e))
            ThrowDocumentBusy(q.transaction(), key);
        throw;
    }
    std::optional<MoneyDocument> document;
    // No row of that key and kind gives none, not an error.
    if (!q.isEmpty())
        document = DocumentOf(q);
    q.close();
    return document;
}

[[noreturn]] void RefuseOnSave(TradeError::Reason reason, const QString& text)
{
    // Each refusal made through here is a warning captioned as a save.
    throw TradeError(reason, text, TradeError::Presentation::Warning, MoneyMsg::SaveCaption);
}

// The reports a row answers to: expenses to the cash report only.
QList<PaymentReportGuard> GuardsFor(const MoneyDocument& document)
{
    QList<PaymentReportGuard> guards = PaymentReportGuards(document.kind);
    // A payment or prepayment keeps all guards of its kind; any other row keeps only the first.
    if (!document.isPayment())
        guards = guards.mid(0, 1);
    return guards;
}

PaymentRow RowOf(const MoneyDocument& document)
{
    PaymentRow row;
    row.key = document.key;
    // Any partner marks the row as a prepayment; a NULL amount is passed as 0.
    row.prepayment = document.partner != 0;
    row.date = document.date;
    row.sum = document.amount.value_or(Money());
    return row;
}

} // namespace

std::optional<MoneyDocument> ReadMoneyDocument(TdtmdlDataStoreProto& dm, int key, int kind)
{
    TPrivateQuery q(dm);
    std::optional<MoneyDocument> document = ReadRow(*q, key, kind, false);
    q.free();
    return document;
}

void CheckCorrectionAllowed(const MoneyDocument& document)
{
    if (document.reported)
        throw TradeError(TradeError::Reason::DocumentReported, MoneyMsg::ReportedNoCorrection, TradeError::Presentation::Error);
}

void CheckDeletionAllowed(TdtmdlDataStoreProto& dm, const MoneyDocument& document)
{
    if (document.reported)
        throw TradeError(TradeError::Reason::DocumentReported, MoneyMsg::ReportedNoDeletion, TradeError::Presentation::Error);
    CheckPaymentNotReported(dm, RowOf(document), GuardsFor(document));
}

void CheckBeforeSave(const MoneyDocument& document)
{
    // The order decides which message is shown: reason 1 is refused first and not as a warning,
    // then a missing reason, a missing amount, an amount too large and an invalid date.
    if (document.reason == 1)
        throw TradeError(TradeError::Reason::LinkedPayment, MoneyMsg::SupplierPaymentByHand);
    if (document.reason == 0)
        RefuseOnSave(TradeError::Reason::ReasonMissing, MoneyMsg::ReasonMissing);
    if (!document.amount)
        RefuseOnSave(TradeError::Reason::SumMissing, MoneyMsg::SumMissing);
    // The engine's rounding would fail on it with its arithmetic overflow.
    if (!FitsStore(*document.amount))
        throw TradeError(TradeError::Reason::ValueTooLarge, Msg::NumberTooLarge.arg(document.amount->toPlainText()),
                         TradeError::Presentation::Error);
    if (!document.date.isValid())
        RefuseOnSave(TradeError::Reason::DateWrong, PaymentMsg::WrongData);
}

void SaveMoneyDocument(TdtmdlDataStoreProto& dm, const MoneyDocument& document, bool isNew)
{
    CheckBeforeSave(document);
    TPrivateQuery q(dm);
    q->transaction().start();
    // Only an existing row is re-read, inside the transaction and locked, so the checks see its
    // current state and nobody changes it before the update.
    if (!isNew) {
        const std::optional<MoneyDocument> stored = ReadRow(*q, document.key, document.kind, true);
        if (!stored)
            throw TradeError(TradeError::Reason::DocumentMissing, MoneyMsg::DocumentMissing);
        CheckCorrectionAllowed(*stored);
        if (stored->isPayment())
            throw TradeError(TradeError::Reason::LinkedPayment, MoneyMsg::SupplierPaymentByHand);
    }
    // The insert writes the key as the caller gives it; amount is present here because
    // CheckBeforeSave throws when it is not.
    const QStringList sql = isNew
        ? QStringList{QStringLiteral("INSERT INTO OPER(PRKEY,TYP,NUM,DAT1,SUM1,PURP1,LREASON)"),
                      QStringLiteral("VALUES(:PRKEY,:TYP,:NUM,:DAT1,:SUM1,:PURP1,:LREASON)")}
        : QStringList{QStringLiteral("UPDATE OPER O"),
                      QStringLiteral("SET O.NUM=:NUM,O.DAT1=:DAT1,O.SUM1=:SUM1,O.PURP1=:PURP1,O.LREASON=:LREASON"),
                      QStringLiteral("WHERE O.PRKEY=:PRKEY and O.TYP=:TYP")};
    Execute(*q, sql,
            {{kPrkey, document.key},
             {QStringLiteral("TYP"), document.kind},
             {QStringLiteral("NUM"), document.number.left(DocumentNumberLength)},
             {QStringLiteral("DAT1"), document.date},
             {QStringLiteral("SUM1"), document.amount->toDouble()},
             {QStringLiteral("PURP1"), document.purpose.left(PaymentPurposeLength)},
             {QStringLiteral("LREASON"), document.reason}});
    q.free();
}

void DeleteMoneyDocument(TdtmdlDataStoreProto& dm, const MoneyDocument& document)
{
    DeletePayment(dm, RowOf(document), GuardsFor(document), true);
}

QString ProposedMoneyOutNumber(TdtmdlDataStoreProto& dm)
{
    TPrivateQuery q(dm);
    // The private query only reads the latest kind-11 numbers; nothing is locked or written.
    const QString number = NextDigitsNumber(*q, 11);
    q.free();
    return number;
}

QString LatestPurpose(TdtmdlDataStoreProto& dm, int kind, int reason)
{
    TPrivateQuery q(dm);
    // Ties on the date go to the highest key, so the row entered last on the latest day wins.
    Select(*q,
           {QStringLiteral("SELECT FIRST 1 O.PURP1 FROM OPER O"), QStringLiteral("WHERE O.TYP=:ITYP and O.LREASON=:IREASON"),
            QStringLiteral("ORDER BY O.DAT1 DESC, O.PRKEY DESC")},
           {{QStringLiteral("ITYP"), kind}, {QStringLiteral("IREASON"), reason}});
    const QString purpose = q->isEmpty() ? QString() : q->field(QStringLiteral("PURP1")).asString();
    q.free();
    return purpose;
}

QList<ReasonName> MoneyReasons(TdtmdlDataStoreProto& dm, int reasonKind)
{
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT V.PRKEY, V.REASON FROM REASONS V"), QStringLiteral("WHERE V.TYP=:TYP"),
            QStringLiteral("AND (NOT V.REASON LIKE '?%')"), QStringLiteral("ORDER BY V.REASON")},
           {{QStringLiteral("TYP"), reasonKind}});
    QList<ReasonName> reasons;
    for (q->first(); !q->eof(); q->next())
        reasons.append({q->field(QStringLiteral("REASON")).asString().left(255), int(q->field(kPrkey).asInteger())});
    q.free();
    return reasons;
}

} // namespace trade
