#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace fb {
class Database;
class Transaction;
} // namespace fb

namespace trade {

// One place where the stored state of a store disagrees with what its rows
// make of it.
struct StoreDifference {
    enum class Kind { Card, Payment, WriteOff, Totals, OpenReceipt };
    Kind kind;
    int key = 0; // the goods, the paid document or the write-off line
    QString text; // Russian, for the administrator
};

// What a check looked at and found.
struct StoreCheckCounts {
    int goods = 0; // goods and cards looked at
    int documents = 0; // goods documents whose payments were summed
    int productionLines = 0; // production lines whose write-off was recomputed
    int differenceCount = 0;
    int openReceiptCount = 0;
};

// The check's findings as a list: the counts are whole, the lists keep the
// first listLimit of each in the order found.
struct StoreCheckResult : StoreCheckCounts {
    QList<StoreDifference> differences;
    // Cash receipts still being rung up or left unpaid (no payment yet): no
    // difference, but lines whose stock is taken and money not taken in.
    QList<StoreDifference> openReceipts;
};

// How many differences (and open receipts) a result lists at most.
inline constexpr int StoreCheckListLimit = 10000;

// Called as the check goes on: done of total steps.
using StoreCheckProgress = std::function<void(int done, int total)>;
// Called with each difference and open receipt (Kind::OpenReceipt) as soon as
// it is found: the cards by goods, then the documents by key, the payments
// that pay nothing, the production lines.
using StoreCheckSink = std::function<void(const StoreDifference&)>;

// Recomputes, from read-only snapshots of the store (see below), what the database's
// rules keep: every stock card from the document lines (income and production
// add, issue and write-off take away; services keep 0), every paid sum and
// payment date of a goods document from its payment rows (and finds payment
// rows whose document is missing or is a payment itself), the header sums of
// incoming and outgoing documents (SUCH, SPROD) from their lines, and every
// production write-off from the production lines and the costing cards.
// Unpaid cash receipts are told apart. Each statement reads the document
// lines once in their stored order and the sums are compared as the sorted
// rows come, so the memory it takes does not grow with the store.
// Writes nothing. Throws fb::Error when the store cannot be read.
//
// OneSnapshot reads everything in tr, the caller's changes included.
// TwoConnections reads the goods (cards and write-offs) in tr and, at the same
// time, the documents and their payments in a read-only snapshot of a second
// connection with tr's connection parameters: each half is one snapshot, the
// two a moment apart, which no difference spans (each compares rows of one
// half only). It takes the time of the longer half instead of both.
enum class StoreCheckReading { OneSnapshot, TwoConnections };
StoreCheckCounts RunStoreCheck(fb::Transaction& tr, const StoreCheckSink& found, const StoreCheckProgress& progress = {},
                               StoreCheckReading reading = StoreCheckReading::OneSnapshot);

// The same, collected into a result (its lists bounded by listLimit), read on
// two connections.
StoreCheckResult CheckStore(fb::Database& db, const StoreCheckProgress& progress = {}, int listLimit = StoreCheckListLimit);
// The same in a transaction of the caller's (OneSnapshot), which
// the check leaves open.
StoreCheckResult CheckStore(fb::Transaction& tr, const StoreCheckProgress& progress = {}, int listLimit = StoreCheckListLimit);

// The check's statements that read the document lines (their plans must read
// DETAIL in its stored order, once).
QStringList StoreCheckLineStatements();
// Every statement of the check that reads a table, those above first.
QStringList StoreCheckStatements();

} // namespace trade
