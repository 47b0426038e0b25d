#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Query;
class TdtmdlDataStoreProto;

// Stock look-ups on the goods' stock card (KARTS) and on the documents that
// moved the goods.
namespace trade {

// KARTS.PROD of the goods' stock card; 0 when it has none.
Money StockPrice(TdtmdlDataStoreProto& dm, int goodsKey);
// KARTS.KOL of the goods' stock card; 0 when it has none.
Money StockQuantity(TdtmdlDataStoreProto& dm, int goodsKey);
// The same, read in the query's transaction (inside a caller's work).
Money StockPrice(Query& q, int goodsKey);
Money StockQuantity(Query& q, int goodsKey);
// The receipts (incoming lines) that the goods' current stock comes from,
// oldest first: walking the receipts from the newest one back while a
// receipt holds less than what is left of the stock, the receipt reached is
// the oldest still in stock, with the part of it still there; each newer
// receipt follows with its whole quantity. No receipts: an empty list.
struct ReceiptLayer {
    Money price; // the incoming line's PROD
    Money quantity; // what of it is in stock (the oldest) or its whole quantity
};
QList<ReceiptLayer> ReceiptLayers(TdtmdlDataStoreProto& dm, int goodsKey);

// The newest outgoing line of the goods: the document's number and date and
// the quantity written out.
struct IssueLine {
    QString number;
    QDate date;
    Money quantity;
};
std::optional<IssueLine> LastIssueLine(TdtmdlDataStoreProto& dm, int goodsKey);

// PERC of the latest outgoing line of the goods to the buyer (the newest
// date, then the newest line); none when the buyer never got the goods.
std::optional<Money> LastSalePercent(TdtmdlDataStoreProto& dm, int partnerKey, int goodsKey);

// Whether the goods may go below zero in stock (TVR.MINUS 1).
bool GoodsMayGoNegative(TdtmdlDataStoreProto& dm, int goodsKey);

// The catalog price (TVR.PROD) of an article with a costing (TVR.TYP 1);
// none for other goods.
std::optional<Money> CostingPrice(TdtmdlDataStoreProto& dm, int goodsKey);

} // namespace trade
