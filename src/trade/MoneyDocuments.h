#pragma once

#include "core/Money.h"
#include "trade/PaymentTexts.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TdtmdlDataStoreProto;

// Money documents as the money editor shows and writes them: expenses and
// other money rows entered by hand. Payments linked to a document and
// prepayments are written only by the operations of trade/Payments; here they
// can be read and deleted (with the same report checks as cancelling them),
// never written.
namespace trade {

// OPER.NUM holds at most this many characters.
inline constexpr int DocumentNumberLength = 20;

// One money row (OPER) as the editor sees it.
struct MoneyDocument {
    int key = 0; // PRKEY
    int kind = 0; // TYP
    QString number; // NUM
    QDate date; // DAT1
    std::optional<Money> amount; // SUM1; none: NULL
    int reason = 0; // LREASON; 0: none
    QString purpose; // PURP1
    int link = 0; // LINK1: the paid document; 0: none
    int partner = 0; // LPART: the partner of a prepayment; 0: none
    bool reported = false; // ARC 1: included in reports

    // A payment of a document or a partner's prepayment.
    bool isPayment() const { return link != 0 || partner != 0; }
};

// The money row of the kind with the key; none when there is no such row.
std::optional<MoneyDocument> ReadMoneyDocument(TdtmdlDataStoreProto& dm, int key, int kind);

// Refusals of the editor's commands, before anything is asked or written:
// correcting or deleting a row included in reports (DocumentReported, error
// box); deleting a payment, prepayment or expense that a saved report covers
// (ReportCovers, the texts of cancelling a payment; expenses answer to the
// cash report only).
void CheckCorrectionAllowed(const MoneyDocument& document);
void CheckDeletionAllowed(TdtmdlDataStoreProto& dm, const MoneyDocument& document);
// What the editor checks before saving: the reason "Оплата поставщику"
// (LinkedPayment), no reason (ReasonMissing), no amount (SumMissing), no
// date (DateWrong); the last three as warnings captioned "Сохранение".
void CheckBeforeSave(const MoneyDocument& document);

// Writes a new money row (PRKEY, TYP, NUM, DAT1, SUM1, PURP1, LREASON), or
// the same columns of an existing one after reading it again locked: a row
// gone meanwhile is refused (DocumentMissing), one included in reports since
// (DocumentReported), a payment or prepayment (LinkedPayment). Checks as
// CheckBeforeSave first. Texts are cut to what their columns hold.
void SaveMoneyDocument(TdtmdlDataStoreProto& dm, const MoneyDocument& document, bool isNew);

// Deletes a money row after the checks of CheckDeletionAllowed, made again
// on the row as it is now in the same transaction; a deleted payment lowers
// its document's SUM1 in the database. A row gone meanwhile is refused
// (PaymentMissing).
void DeleteMoneyDocument(TdtmdlDataStoreProto& dm, const MoneyDocument& document);

// The number the money-out editor proposes: the newest kind-11 number reduced
// to its digits, plus 1 ("1" when there is none).
QString ProposedMoneyOutNumber(TdtmdlDataStoreProto& dm);

// The purpose of the latest document (by date) of the kind with the reason;
// empty when there is none.
QString LatestPurpose(TdtmdlDataStoreProto& dm, int kind, int reason);

// The reasons of a kind that documents may be given: not hidden ("?"), by
// name; names cut to 255 characters.
struct ReasonName {
    QString name;
    int key = 0;
};
QList<ReasonName> MoneyReasons(TdtmdlDataStoreProto& dm, int reasonKind);

} // namespace trade
