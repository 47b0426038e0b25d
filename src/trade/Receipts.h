#pragma once

#include "core/Money.h"
#include "core/DocKind.h"
#include "core/ScanCodes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Query;
class TdtmdlDataStoreProto;

// Cash receipts of the cashier window: outgoing documents (kind 2) of the
// cash buyer -2, written line by line as goods are rung up, paid with a
// payment row (kind 10) linked to the receipt. Every operation runs in a
// transaction of its own and commits, so the stock follows each line at once.
namespace trade {

inline constexpr int CashBuyer = -2;
inline constexpr int SalePaymentReason = 2;

namespace ReceiptMsg {
inline const QString Empty = QStringLiteral("Список тoвара пуст.");
inline const QString PaymentPurpose = QStringLiteral("Оплата чека");
inline const QString NoSuchCode = QStringLiteral("Товара с таким кодом нет в наличии!");
} // namespace ReceiptMsg

// A new receipt: the header of the cash buyer dated now, numbered after the
// newest numbered outgoing document (receipts and waybills share the
// numbering; only the digits of that number count) when autoNumber is on; it
// has no payment date until it is paid.
struct NewReceipt {
    int key = 0;
    QString number;
};
NewReceipt StartReceipt(TdtmdlDataStoreProto& dm, bool autoNumber, const QDateTime& now);

// What the receipt holds: its line count and sums (KOL × UCH, KOL × PROD).
struct ReceiptTotals {
    int lines = 0;
    Money stock; // SUCH
    Money sale; // SPROD
};

// Goods rung up: the quantity at the entry's prices.
struct ReceiptGoods {
    int goods = 0;
    Money quantity;
    Money stockPrice; // UCH of a line that is not split over lots
    Money percent;
    Money price; // PROD of every line
};

// Writes the goods' lines and the receipt's sums. In a purchase-price store
// (storePrice 1) goods that are neither services nor allowed below zero, with
// stock above zero, are sold lot by lot, oldest first, one line per lot at its
// incoming price (the percent is the mark-up over it); what the lots do not
// cover (and everything else) makes one line at the entry's prices. Returns
// the keys of the lines written and the sums. The stock rules of the database may refuse
// (E_NOQUANT): nothing is written then.
struct AddedGoods {
    QList<int> lines; // keys of the lines written
    ReceiptTotals totals; // the receipt's sums afterwards
};
AddedGoods AddReceiptGoods(TdtmdlDataStoreProto& dm, int receiptKey, const ReceiptGoods& goods, int storePrice);
// Refuses (TradeError ValueTooLarge, with the editors' texts) a quantity or
// price the store cannot keep, or a line whose sum it cannot keep; a receipt
// whose total it cannot keep is refused when its sums are written.
void CheckLineFits(Money quantity, Money stockPrice, Money price);

// Deletes one line (its stock returns) and writes the sums.
ReceiptTotals DeleteReceiptLine(TdtmdlDataStoreProto& dm, int receiptKey, int lineKey);
// "Обнулить": deletes every line and writes the sums.
ReceiptTotals ClearReceipt(TdtmdlDataStoreProto& dm, int receiptKey);
// The line count and sums as the database holds them.
ReceiptTotals ReadReceiptTotals(TdtmdlDataStoreProto& dm, int receiptKey);
// The same, written into the receipt's header (after a line was corrected).
ReceiptTotals WriteReceiptTotals(TdtmdlDataStoreProto& dm, int receiptKey);

// "Оплатить": dates the receipt to now, sets its paid sum to its total,
// writes the payment (kind 10, reason 2 "Оплата продажи", purpose "Оплата
// чека", no number) and one HISTORY row of the user, and commits all of it at
// once. Refuses a receipt without lines (EmptyReceipt, "Список тoвара пуст.")
// and a receipt paid already (AlreadyPaid). Returns the total paid.
Money PayReceipt(TdtmdlDataStoreProto& dm, int receiptKey, int userKey, const QDateTime& now);

// Whether money was paid for the receipt.
bool ReceiptPaid(TdtmdlDataStoreProto& dm, int receiptKey);

// Receipts among the given keys that still exist and were never paid (a
// cashier window that ended without paying or discarding them), oldest first.
struct UnpaidReceipt {
    int key = 0;
    QString number;
    QDateTime started;
    ReceiptTotals totals;
};
QList<UnpaidReceipt> UnpaidReceipts(TdtmdlDataStoreProto& dm, const QList<int>& keys);

// Throws away an unfinished receipt with its lines (their stock returns). A
// receipt with a payment is never touched: false then (and when it is gone).
bool DiscardReceipt(TdtmdlDataStoreProto& dm, int receiptKey);

// Goods in stock (as the cashier's search list offers them) found by a code.
struct ScannedGoods {
    int goods = 0;
    Money quantity; // the weight of a weight code; 0 for an ordinary code
};
// Looks up a scanned code among the goods the cashier may sell (services,
// goods allowed below zero, others while in stock): the code as it is, then a
// weight code's goods code with its weight. Refuses a code read wrong
// (BadScan, with the check-digit or weight text) and a code of no goods on
// sale (GoodsNotFound, "Товара с таким кодом нет в наличии!").
ScannedGoods FindScannedGoods(TdtmdlDataStoreProto& dm, const scancode::Scan& scan);
// The same read in the query's transaction (a window's reading transaction:
// nothing is committed per scan).
ScannedGoods FindScannedGoods(Query& reader, const scancode::Scan& scan);

// Goods of the catalog (in stock or not) found by a code, for goods documents:
// the code as it is, then a weight code's goods code. Refuses a code read wrong
// (BadScan); none when no goods has the code.
std::optional<ScannedGoods> FindCatalogGoods(TdtmdlDataStoreProto& dm, const scancode::Scan& scan);
std::optional<ScannedGoods> FindCatalogGoods(Query& reader, const scancode::Scan& scan);

} // namespace trade
