#pragma once

#include <QDate>
#include <QString>

class Query;
namespace fb {
class Transaction;
}
class TdtmdlDataStoreProto;

// Numbers of new documents.
namespace trade {

// Numbers of new documents follow the newest document of their kind (the
// highest key) whose number can be continued; a number that cannot (no digits
// at all, as a stocktaking's write-off "переучет" or a typed "б/н", or not a
// whole number where only whole numbers count) is passed over, so that it
// never restarts the numbering at 1. "1" when no document can be continued.

// Its NUM read as a whole number plus 1 (the text is not reduced to its
// digits). Reads in the query's transaction, so that a caller numbering inside
// its own work sees its own rows.
QString NextDocumentNumber(Query& reader, int kind);

// Its NUM reduced to its digits ("A17" → "17") read as a whole number plus 1,
// as the editors propose it.
QString NextDigitsNumber(Query& reader, int kind);

// The number proposed for a new document of a kind: the newest other
// document (key exceptKey left out), its number reduced to its digits
// ("15/А" → "15", "3/12" → "312") plus 1.
QString NextNumberAfterNumbered(Query& reader, int kind, int exceptKey);

// As NextNumberAfterNumbered, continuing whole numbers only.
QString NextWholeNumberAfter(Query& reader, int kind, int exceptKey);

// Whether another document of the kind has exactly this number and is dated
// from 1 January of the date's year up to the date.
bool NumberUsedThisYear(TdtmdlDataStoreProto& dm, int kind, int exceptKey, const QString& number, const QDate& date);

// Takes the store's numbering lock in the query's transaction, until it
// ends: a unit of work that numbers a document (newest + 1) and writes it
// takes the lock before it reads the newest number, so two workstations
// numbering at once take turns and never get the same number. The lock is
// the row of the first numbered option, held by an update; while
// another workstation holds it the statement is tried again for up to the
// given time, then the conflict (fb::Error) goes to the caller.
void LockNumbering(Query& q, int waitMilliseconds = 10000);
// The same in a transaction the caller holds (a document editor's header
// transaction, whose first commit ends it).
void LockNumbering(fb::Transaction& tr, int waitMilliseconds = 10000);

// The next money-out number (payments to suppliers and other expenses, kind 11).
QString NextPaymentNumber(Query& reader);

} // namespace trade
