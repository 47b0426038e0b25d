/*
 * Reads stock data for goods: the KARTS card's quantity and price, the incoming lots that make up
 * the stock, and from the goods and document tables the latest issue line, the last sale percent,
 * the negative-stock flag and the costing price. Each public function either works on a given
 * query or opens a private query and frees it before returning.
 */
#include "trade/Stock.h"
#include "core/DocKind.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "trade/Statements.h"

namespace trade {
namespace {

// The first row's value of a one-column statement on KARTS for the goods.
Money ReadStockValue(Query& q, const QString& sql, int goodsKey)
{
    Select(q, {sql}, {{QStringLiteral("TVR"), goodsKey}});
    // Only the first row is used; goods without a card read as zero.
    const Money result = q.isEmpty() ? Money() : q.field(0).asMoney();
    q.close();
    return result;
}

const QString kPriceSql = QStringLiteral("SELECT PROD FROM KARTS WHERE TVR=:TVR");
const QString kQuantitySql = QStringLiteral("SELECT KOL FROM KARTS WHERE TVR=:TVR");

Money ReadStockValue(TdtmdlDataStoreProto& dm, const QString& sql, int goodsKey)
{
    TPrivateQuery q(dm);
    const Money result = ReadStockValue(*q, sql, goodsKey);
    q.free();
    return result;
}

} // namespace

Money StockPrice(Query& q, int goodsKey)
{
    return ReadStockValue(q, kPriceSql, goodsKey);
}

Money StockQuantity(Query& q, int goodsKey)
{
    return ReadStockValue(q, kQuantitySql, goodsKey);
}

Money StockPrice(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return ReadStockValue(dm, kPriceSql, goodsKey);
}

Money StockQuantity(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return ReadStockValue(dm, kQuantitySql, goodsKey);
}

QList<ReceiptLayer> ReceiptLayers(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // The card's stock quantity is read first, and then it is split over the incoming lines,
    // newest first.
    Money left = StockQuantity(*q, goodsKey);
    Select(*q,
           {QStringLiteral("SELECT D.PROD, D.KOL"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE D.LKOP=O.PRKEY AND O.TYP=:ITYP AND D.TVR=:PRKEY"),
            QStringLiteral("ORDER BY O.DAT1 DESC,D.PRKEY DESC")},
           {{QStringLiteral("ITYP"), DocKind::Income}, {QStringLiteral("PRKEY"), goodsKey}});
    QList<ReceiptLayer> newestFirst;
    for (q->first(); !q->eof(); q->next())
        newestFirst.append({q->field(0).asMoney(), q->field(1).asMoney()});
    q.free();
    if (newestFirst.isEmpty())
        return {};
    qsizetype reached = 0;
    // Walks from the newest lot toward older ones while a lot is smaller than the stock still
    // unplaced; the oldest lot takes whatever remains. With stock 7 and lots of 5 at 10, then 4 at
    // 8, then 6 at 9, it stops at the second lot, giving layers of 2 at 8 and 5 at 10.
    while (reached + 1 < newestFirst.size() && newestFirst[reached].quantity < left) {
        left -= newestFirst[reached].quantity;
        ++reached;
    }
    // The partly used lot comes first and the newer whole lots follow, so the result runs oldest
    // first; when stock is zero or less, one layer at the newest lot's price carries that
    // quantity.
    QList<ReceiptLayer> layers{{newestFirst[reached].price, left}};
    for (qsizetype i = reached - 1; i >= 0; --i)
        layers.append(newestFirst[i]);
    return layers;
}

std::optional<IssueLine> LastIssueLine(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    // Takes the issue line of any partner with the highest document key, then the highest line
    // key.
    Select(*q,
           {QStringLiteral("SELECT FIRST 1 O.DAT1,O.NUM,D.KOL"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE D.LKOP=O.PRKEY and O.TYP=:TYP"), QStringLiteral("  and D.TVR=:TVR"),
            QStringLiteral("ORDER BY O.PRKEY DESC, D.PRKEY DESC")},
           {{QStringLiteral("TYP"), DocKind::Issue}, {QStringLiteral("TVR"), goodsKey}});
    std::optional<IssueLine> line;
    if (!q->isEmpty())
        line = IssueLine{q->field(QStringLiteral("NUM")).asString(), q->field(QStringLiteral("DAT1")).asDate(),
                         q->field(QStringLiteral("KOL")).asMoney()};
    q.free();
    return line;
}

std::optional<Money> LastSalePercent(TdtmdlDataStoreProto& dm, int partnerKey, int goodsKey)
{
    TPrivateQuery q(dm);
    // Limited to the partner and newest by DAT1; within one date the highest line key wins.
    Select(*q,
           {QStringLiteral("SELECT FIRST 1 O.DAT1,D.PERC FROM DETAIL D, OPER O"),
            QStringLiteral("WHERE O.PRKEY=D.LKOP and O.TYP=:ISSUE"), QStringLiteral("and O.LPART=:LPART and D.TVR=:TVR"),
            QStringLiteral("ORDER BY O.DAT1 DESC, D.PRKEY DESC")},
           {{QStringLiteral("ISSUE"), 2}, {QStringLiteral("LPART"), partnerKey}, {QStringLiteral("TVR"), goodsKey}});
    std::optional<Money> percent;
    if (!q->isEmpty())
        percent = q->field(QStringLiteral("PERC")).asMoney();
    q.free();
    return percent;
}

bool GoodsMayGoNegative(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT T.MINUS FROM TVR T WHERE T.PRKEY=:PRKEY")}, {{QStringLiteral("PRKEY"), goodsKey}});
    // Missing goods read as not allowed below zero.
    const bool minus = !q->isEmpty() && q->field(0).asInteger() == 1;
    q.free();
    return minus;
}

std::optional<Money> CostingPrice(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT T.TYP,T.PROD FROM TVR T"), QStringLiteral("WHERE T.PRKEY=:PRKEY")},
           {{QStringLiteral("PRKEY"), goodsKey}});
    std::optional<Money> price;
    // A price is given only when TVR.TYP is 1; any other type, or missing goods, gives none.
    if (!q->isEmpty() && q->field(0).asInteger() == 1)
        price = q->field(1).asMoney();
    q.free();
    return price;
}

} // namespace trade
