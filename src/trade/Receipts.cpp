/*
 * Runs the cashier's receipt operations against the database. Each public function opens its own
 * private query and transaction, runs its statements and frees the query before returning. Lines
 * go into DETAIL under the receipt's OPER key, and after each line change WriteTotals recomputes
 * the header sums and stores them, so callers get back the totals as written. A receipt is begun
 * with StartReceipt, filled with AddReceiptGoods, DeleteReceiptLine or ClearReceipt, and then
 * either paid with PayReceipt, which adds a linked payment row, or thrown away with
 * DiscardReceipt. The code lookups serve both the cashier, where only goods on sale count and no
 * match is an error, and goods documents, where any catalog goods counts and no match gives none.
 */
#include "trade/Receipts.h"
#include "core/DocKind.h"

#include "core/MessageTexts.h"
#include "core/Rounding.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Transaction.h"
#include "trade/Documents.h"
#include "trade/Numbering.h"
#include "trade/Statements.h"
#include "trade/Stock.h"
#include "trade/TradeError.h"

#include <algorithm>
#include <cmath>

namespace trade {
namespace {

const QString kPrkey = QStringLiteral("PRKEY");

// Copies the shared line totals into the receipt's shape; the purchase sum becomes the stock sum.
ReceiptTotals ToReceiptTotals(const LineTotals& t)
{
    ReceiptTotals totals;
    totals.lines = t.lines;
    totals.stock = t.purchase;
    totals.sale = t.sale;
    return totals;
}

// The lines written in this transaction go with a refused total.
ReceiptTotals WriteTotals(Query& q, int receiptKey)
{
    return ToReceiptTotals(WriteLineTotals(q.transaction(), receiptKey));
}

} // namespace

void CheckLineFits(Money quantity, Money stockPrice, Money price)
{
    // Each value is checked on its own first, so a quantity that is too large is reported with its
    // own number before any product is tried.
    for (const Money value : {quantity, stockPrice, price}) {
        if (!FitsStore(value))
            throw TradeError(TradeError::Reason::ValueTooLarge, Msg::NumberTooLarge.arg(value.toPlainText()),
                             TradeError::Presentation::Error);
    }
    // In floating point: the exact product of two such numbers may not fit in Money.
    for (const Money factor : {stockPrice, price}) {
        // Both line sums are taken in double and compared by magnitude, so a large negative line
        // is refused just as a positive one; the message shows the sum to two decimals.
        const double sum = quantity.toDouble() * factor.toDouble();
        if (std::fabs(sum) > double(StoredWholeLimit))
            throw TradeError(TradeError::Reason::ValueTooLarge, Msg::LineSumTooLarge.arg(QString::number(sum, 'f', 2)),
                             TradeError::Presentation::Error);
    }
}

namespace {

int InsertLine(Query& q, int receiptKey, int goods, Money quantity, Money stockPrice, Money percent, Money price)
{
    // The key comes from the DETAIL generator before the insert, so the caller gets it without
    // reading it back; the Money values are passed as doubles.
    const int key = NextKey(q, QStringLiteral("DETAIL"));
    Execute(q,
            {QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD)"),
             QStringLiteral("VALUES(:PRKEY,:LKOP,:TVR,:KOL,:UCH,:PERC,:PROD)")},
            {{kPrkey, key},
             {QStringLiteral("LKOP"), receiptKey},
             {QStringLiteral("TVR"), goods},
             {QStringLiteral("KOL"), quantity.toDouble()},
             {QStringLiteral("UCH"), stockPrice.toDouble()},
             {QStringLiteral("PERC"), percent.toDouble()},
             {QStringLiteral("PROD"), price.toDouble()}});
    return key;
}

// Whether the goods is sold lot by lot: neither a service nor allowed below zero.
bool SoldByLots(Query& q, int goods)
{
    Select(q, {QStringLiteral("SELECT T.USLUG, T.MINUS FROM TVR T WHERE T.PRKEY=:PRKEY")}, {{kPrkey, goods}});
    // Goods that are missing count as not sold by lots and get one plain line; USLUG or MINUS
    // equal to 1 also rules lots out.
    const bool byLots = !q.isEmpty() && q.field(0).asInteger() != 1 && q.field(1).asInteger() != 1;
    q.close();
    return byLots;
}

bool HasPayment(Query& q, int receiptKey)
{
    // Any OPER row that links to the receipt through LINK1 counts as its payment; FIRST 1 stops at
    // the first such row.
    Select(q, {QStringLiteral("SELECT FIRST 1 O.PRKEY FROM OPER O WHERE O.LINK1=:LINK1")},
           {{QStringLiteral("LINK1"), receiptKey}});
    const bool paid = !q.isEmpty();
    q.close();
    return paid;
}

// The goods on sale with exactly this code (the first made when several
// have it); 0 when none. The goods are found through the codes' index and
// only then their card.
int GoodsWithCode(Query& q, const QString& code, bool inStockOnly)
{
    if (inStockOnly) {
        // The cashier's query needs a KARTS row even for a service or for goods allowed below
        // zero; other goods also need a card whose KOL is above zero.
        Select(q,
               {QStringLiteral("SELECT T.PRKEY FROM TVR T"), QStringLiteral("WHERE T.BARCODE=:BARCODE"),
                QStringLiteral("AND EXISTS (SELECT 1 FROM KARTS K WHERE K.TVR=T.PRKEY"),
                QStringLiteral("  AND (T.USLUG=1 or T.MINUS=1 or ((T.MINUS=0 or (T.MINUS is null)) and (K.KOL>0))))")},
               {{QStringLiteral("BARCODE"), code}});
    } else {
        // The catalog query ignores stock but skips goods whose LNAM begins with '?'.
        Select(q,
               {QStringLiteral("SELECT T.PRKEY FROM TVR T"), QStringLiteral("WHERE T.BARCODE=:BARCODE"),
                QStringLiteral("AND (NOT T.LNAM LIKE '?%')")},
               {{QStringLiteral("BARCODE"), code}});
    }
    int key = 0;
    // Of several goods with the code the smallest key wins: if keys 7 and 3 are found, the result
    // is 3. Zero stays the mark for none.
    for (; !q.eof(); q.next()) {
        const int found = int(q.field(0).asInteger());
        if (key == 0 || found < key)
            key = found;
    }
    q.close();
    return key;
}

std::optional<ScannedGoods> FindGoods(Query& q, const scancode::Scan& scan, bool inStockOnly)
{
    // A scan read wrong is refused before any database work, and an empty scan gives none without
    // running a query.
    if (scan.refused())
        throw TradeError(TradeError::Reason::BadScan, scan.error);
    if (scan.kind == scancode::Scan::Kind::Empty)
        return std::nullopt;
    // The query's transaction is started only when none is running, so a window's reading
    // transaction is reused.
    q.transaction().startIfNeeded();
    // The whole code is tried first, and its goods carry no quantity. Only when it matches nothing
    // is a weight scan read as goods codes, tried in order; the first match carries the scan's
    // weight.
    if (const int key = GoodsWithCode(q, scan.code, inStockOnly))
        return ScannedGoods{key, Money()};
    if (scan.kind == scancode::Scan::Kind::Weight) {
        for (const QString& code : scan.goodsCodes) {
            if (const int key = GoodsWithCode(q, code, inStockOnly))
                return ScannedGoods{key, scan.quantity};
        }
    }
    return std::nullopt;
}

std::optional<ScannedGoods> FindGoods(TdtmdlDataStoreProto& dm, const scancode::Scan& scan, bool inStockOnly)
{
    TPrivateQuery q(dm);
    const std::optional<ScannedGoods> found = FindGoods(*q, scan, inStockOnly);
    q.free();
    return found;
}

} // namespace

NewReceipt StartReceipt(TdtmdlDataStoreProto& dm, bool autoNumber, const QDateTime& now)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    NewReceipt receipt;
    // Another cashier numbering at this moment takes its turn first. The key
    // is taken under the lock too: the next number follows the newest key,
    // so keys and numbers must rise together.
    if (autoNumber)
        LockNumbering(*q);
    receipt.key = NextKey(*q, QStringLiteral("OPER"));
    // Without autoNumber the number stays empty and the insert below writes NUM as NULL; both sums
    // start at zero until lines are added.
    if (autoNumber)
        receipt.number = NextNumberAfterNumbered(*q, DocKind::Issue, receipt.key);
    // No payment date (DAT3) yet: the rules keep it as the date of the latest
    // payment, which PayReceipt writes; an unpaid receipt has none.
    Execute(*q,
            {QStringLiteral("INSERT INTO OPER(PRKEY,TYP,NUM,LPART,DAT1,DAT2,SPROD,SUCH)"),
             QStringLiteral("VALUES(:PRKEY,:TYP,:NUM,:LPART,:DAT1,:DAT2,0,0)")},
            {{kPrkey, receipt.key},
             {QStringLiteral("TYP"), DocKind::Issue},
             {QStringLiteral("NUM"), receipt.number.isEmpty() ? QVariant() : QVariant(receipt.number)},
             {QStringLiteral("LPART"), CashBuyer},
             {QStringLiteral("DAT1"), now.date()},
             {QStringLiteral("DAT2"), now}});
    q.free();
    return receipt;
}

AddedGoods AddReceiptGoods(TdtmdlDataStoreProto& dm, int receiptKey, const ReceiptGoods& goods, int storePrice)
{
    // The check runs before any query is opened, so an entry that is too large writes nothing.
    CheckLineFits(goods.quantity, goods.stockPrice, goods.price);
    AddedGoods added;
    QList<int>& keys = added.lines;
    QList<ReceiptLayer> layers;
    Money left = goods.quantity;
    // Lots are looked up only in a purchase-price store and only for a positive quantity; a zero
    // or negative quantity goes straight to the single line at the entry's prices.
    if (storePrice == 1 && left > Money()) {
        bool byLots = false;
        {
            // The lot test runs in its own reading transaction, and ReceiptLayers opens another
            // one; both finish before the writing transaction starts.
            TPrivateQuery reader(dm);
            reader->transaction().start();
            byLots = SoldByLots(*reader, goods.goods) && StockQuantity(*reader, goods.goods) > Money();
            reader.free();
        }
        if (byLots)
            layers = ReceiptLayers(dm, goods.goods);
    }
    TPrivateQuery q(dm);
    q->transaction().start();
    for (const ReceiptLayer& layer : layers) {
        if (left <= Money())
            break;
        // Each lot gives at most what is still wanted, and a lot of zero or less is skipped.
        const Money take = std::min(left, layer.quantity);
        if (take <= Money())
            continue;
        // The mark-up of the sale price over the lot's price, rounded half away to two places: a
        // sale price of 12 over a lot at 10 gives 20, and 4 over 3 gives 33.33. A lot priced at
        // zero gets percent 0 and is never divided by.
        const Money percent = layer.price.isZero()
            ? Money()
            : Money::fromDouble(RoundHalfAway(2, ((goods.price - layer.price) * Money::fromInt(100) / layer.price).toDouble()));
        keys.append(InsertLine(*q, receiptKey, goods.goods, take, layer.price, percent, goods.price));
        left -= take;
    }
    // Also taken when no lot line was written, so every call writes at least one line; when the
    // lots cover the quantity exactly, no remainder line is added.
    if (left > Money() || keys.isEmpty())
        keys.append(InsertLine(*q, receiptKey, goods.goods, left, goods.stockPrice, goods.percent, goods.price));
    // The sums are written in the same transaction as the lines.
    added.totals = WriteTotals(*q, receiptKey);
    q.free();
    return added;
}

ReceiptTotals DeleteReceiptLine(TdtmdlDataStoreProto& dm, int receiptKey, int lineKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // Matching LKOP keeps a line of another receipt from being deleted; an unknown line key
    // deletes nothing, and the sums are still rewritten.
    Execute(*q, {QStringLiteral("DELETE FROM DETAIL WHERE PRKEY=:PRKEY AND LKOP=:LKOP")},
            {{kPrkey, lineKey}, {QStringLiteral("LKOP"), receiptKey}});
    const ReceiptTotals totals = WriteTotals(*q, receiptKey);
    q.free();
    return totals;
}

ReceiptTotals ClearReceipt(TdtmdlDataStoreProto& dm, int receiptKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // On a receipt that is already empty, this only rewrites the sums from no lines.
    Execute(*q, {QStringLiteral("DELETE FROM DETAIL WHERE LKOP=:LKOP")}, {{QStringLiteral("LKOP"), receiptKey}});
    const ReceiptTotals totals = WriteTotals(*q, receiptKey);
    q.free();
    return totals;
}

ReceiptTotals WriteReceiptTotals(TdtmdlDataStoreProto& dm, int receiptKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    const ReceiptTotals totals = WriteTotals(*q, receiptKey);
    q.free();
    return totals;
}

ReceiptTotals ReadReceiptTotals(TdtmdlDataStoreProto& dm, int receiptKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // Reads only; the header keeps whatever sums it had.
    const ReceiptTotals totals = ToReceiptTotals(ReadLineTotals(q->transaction(), receiptKey));
    q.free();
    return totals;
}

Money PayReceipt(TdtmdlDataStoreProto& dm, int receiptKey, int userKey, const QDateTime& now)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // The receipt's row is held while it is paid.
    Select(*q, {QStringLiteral("SELECT O.PRKEY FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK")}, {{kPrkey, receiptKey}});
    const bool exists = !q->isEmpty();
    q->close();
    if (!exists)
        throw TradeError(TradeError::Reason::DocumentMissing, QStringLiteral("Документ не найден."));
    // The payment check runs while the receipt's row is locked, so a second payer of the same
    // receipt must first get that row.
    if (HasPayment(*q, receiptKey))
        throw TradeError(TradeError::Reason::AlreadyPaid, QStringLiteral("Чек уже оплачен."));
    // The totals are recomputed from the lines rather than taken from the header, and the sale
    // total becomes the paid sum.
    const ReceiptTotals totals = WriteTotals(*q, receiptKey);
    if (totals.lines == 0)
        throw TradeError(TradeError::Reason::EmptyReceipt, ReceiptMsg::Empty);
    // DAT1 and DAT2 move from the receipt's start to the moment of payment, and DAT3 is set for
    // the first time.
    Execute(*q, {QStringLiteral("UPDATE OPER SET DAT1=:DAT1, DAT2=:DAT2, DAT3=:DAT3, SUM1=:SUM1 WHERE PRKEY=:PRKEY")},
            {{QStringLiteral("DAT1"), now.date()},
             {QStringLiteral("DAT2"), now},
             {QStringLiteral("DAT3"), now.date()},
             {QStringLiteral("SUM1"), totals.sale.toDouble()},
             {kPrkey, receiptKey}});
    // The payment row takes its key from the generator inside the statement, since nothing here
    // needs it back; LINK1 ties it to the receipt, which is what HasPayment and UnpaidReceipts
    // look for.
    Execute(*q,
            {QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1)"),
             QStringLiteral("VALUES(GEN_ID(OPER_PRKEY_GEN,1),:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1)")},
            {{QStringLiteral("TYP"), DocKind::PaymentIn},
             {QStringLiteral("SUM1"), totals.sale.toDouble()},
             {QStringLiteral("PURP1"), ReceiptMsg::PaymentPurpose},
             {QStringLiteral("REASON"), SalePaymentReason},
             {QStringLiteral("DAT1"), now.date()},
             // As every other payment row: an empty number, not NULL.
             {QStringLiteral("NUM"), QString(QLatin1String(""))},
             {QStringLiteral("LINK1"), receiptKey}});
    // A user key of 0 writes no HISTORY row.
    if (userKey != 0) {
        const int history = NextKey(*q, QStringLiteral("HISTORY"));
        Execute(*q,
                {QStringLiteral("INSERT INTO HISTORY(PRKEY,TYP,LDOC,LUSER,DAT)"),
                 QStringLiteral("VALUES(:PRKEY,:TYP,:LDOC,:LUSER,:DAT)")},
                {{kPrkey, history},
                 {QStringLiteral("TYP"), DocKind::Issue},
                 {QStringLiteral("LDOC"), receiptKey},
                 {QStringLiteral("LUSER"), userKey},
                 {QStringLiteral("DAT"), now}});
    }
    q.free();
    return totals.sale;
}

QList<UnpaidReceipt> UnpaidReceipts(TdtmdlDataStoreProto& dm, const QList<int>& keys)
{
    // Sorting and removing duplicates makes the lookups run in ascending key order and look up a
    // key given twice only once.
    QList<int> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<UnpaidReceipt> found;
    TPrivateQuery q(dm);
    q->transaction().start();
    for (const int key : sorted) {
        // Keys that are gone, that are not issues of the cash buyer, or that have any linked row
        // are skipped.
        Select(*q,
               {QStringLiteral("SELECT O.NUM, O.DAT2 FROM OPER O"),
                QStringLiteral("WHERE O.PRKEY=:PRKEY AND O.TYP=:TYP AND O.LPART=:LPART"),
                QStringLiteral("AND NOT EXISTS (SELECT P.PRKEY FROM OPER P WHERE P.LINK1=O.PRKEY)")},
               {{kPrkey, key}, {QStringLiteral("TYP"), DocKind::Issue}, {QStringLiteral("LPART"), CashBuyer}});
        if (q->eof()) {
            q->close();
            continue;
        }
        UnpaidReceipt receipt;
        receipt.key = key;
        receipt.number = q->field(0).asString().trimmed();
        receipt.started = q->field(1).asDateTime();
        // The select is closed before the totals are read in the same transaction.
        q->close();
        receipt.totals = ToReceiptTotals(ReadLineTotals(q->transaction(), key));
        found.append(receipt);
    }
    q.free();
    return found;
}

bool ReceiptPaid(TdtmdlDataStoreProto& dm, int receiptKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    const bool paid = HasPayment(*q, receiptKey);
    q.free();
    return paid;
}

bool DiscardReceipt(TdtmdlDataStoreProto& dm, int receiptKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    Select(*q, {QStringLiteral("SELECT O.TYP, O.LPART, O.SUM1 FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK")},
           {{kPrkey, receiptKey}});
    // The receipt counts as unfinished only when it exists, is an issue of the cash buyer and its
    // SUM1 is zero or less; PayReceipt sets SUM1 to the sale total, so a paid receipt with a
    // positive total fails here.
    const bool unpaidReceipt = !q->isEmpty() && q->field(0).asInteger() == DocKind::Issue && q->field(1).asInteger() == CashBuyer
        && q->field(2).asMoney() <= Money();
    q->close();
    // A linked payment row also refuses it, and this early return still frees the query.
    if (!unpaidReceipt || HasPayment(*q, receiptKey)) {
        q.free();
        return false;
    }
    // The header's trigger takes the lines (and their stock) with it.
    Execute(*q, {QStringLiteral("DELETE FROM OPER WHERE PRKEY=:PRKEY")}, {{kPrkey, receiptKey}});
    q.free();
    return true;
}

ScannedGoods FindScannedGoods(TdtmdlDataStoreProto& dm, const scancode::Scan& scan)
{
    // An empty scan also gives none here, so it is reported as GoodsNotFound.
    const std::optional<ScannedGoods> found = FindGoods(dm, scan, true);
    if (!found)
        throw TradeError(TradeError::Reason::GoodsNotFound, ReceiptMsg::NoSuchCode);
    return *found;
}

ScannedGoods FindScannedGoods(Query& reader, const scancode::Scan& scan)
{
    const std::optional<ScannedGoods> found = FindGoods(reader, scan, true);
    if (!found)
        throw TradeError(TradeError::Reason::GoodsNotFound, ReceiptMsg::NoSuchCode);
    return *found;
}

std::optional<ScannedGoods> FindCatalogGoods(Query& reader, const scancode::Scan& scan)
{
    // A scan read wrong still throws; only a code that matches no goods gives none.
    return FindGoods(reader, scan, false);
}

std::optional<ScannedGoods> FindCatalogGoods(TdtmdlDataStoreProto& dm, const scancode::Scan& scan)
{
    return FindGoods(dm, scan, false);
}

} // namespace trade
