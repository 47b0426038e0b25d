#pragma once

#include "core/Money.h"
#include "core/DocKind.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Query;
class TdtmdlDataStoreProto;

// Ordering goods from suppliers: the analysis of sales over a period, stock
// limits and orders kept per goods item, the automatic order, the order's
// totals and the sent-order documents (OPER.TYP 13, no stock movement).
namespace trade {

// The technical partner of printed and exported orders.
inline constexpr int NoSupplierPartner = -4;

// Entries of the goods' value list (TVR.ETC).
inline const QString DemandLimitEntry = QStringLiteral("DEMAND_LIMIT");
inline const QString DemandOrderEntry = QStringLiteral("DEMAND_DEMAND");

// The sales analysis period: from start to end, averages per portion of days
// (7 a week, 30 a month).
struct DemandPeriod {
    QDateTime start;
    QDateTime end;
    int portion = 7;

    // Whole days from start to end (0 for less than a day).
    int days() const;
};

// The period the ordering pane starts with: ending today at midnight; with
// the option "Demand_PeriodPortion" 0 the 21 days before at weekly portions,
// with 1 the three calendar months before at monthly portions.
DemandPeriod DefaultDemandPeriod(int periodPortionOption, const QDate& today);

// The average sold per portion: sold × portion ÷ whole days; none for a
// period shorter than one whole day.
std::optional<Money> AverageSales(Money sold, int portion, int days);

// The rows the pane lists.
enum class DemandFilter { Sold = 0, Supplier = 1, Group = 2, All = 3 };

struct DemandRow {
    int goods = 0;
    int type = 0;
    QString name;
    QString unit;
    QString code;
    QString settings; // the goods' value list
    Money stock;
    std::optional<Money> purchasePrice; // of the latest incoming line
    std::optional<Money> salePrice;
    Money sold; // issued and used in production in the period
    Money requested; // open requests, through recipes too
};

// One row per goods item with a stock card in name order, hidden goods
// ("?" names) left out: all sold or used in the period, those received from
// the supplier in the period, those of the group, or all. The purchase price
// is the latest incoming line's UCH in a sale-price store and its PROD in a
// purchase-price store; the sale price its PROD.
QList<DemandRow> ReadDemandRows(TdtmdlDataStoreProto& dm, DemandFilter filter, int filterKey, const DemandPeriod& period,
                                bool salePriceStore);

// The limit kept in a goods' value list: "DEMAND_LIMIT" when it reads as a
// number above 0.
std::optional<Money> DemandLimitOf(const QString& settings);

// A limit or an order as typed: a number of at least 0.
std::optional<Money> ParseOrderQuantity(const QString& text);

// The automatic order of a goods item: limit − stock when the limit is above
// 0 and above the stock.
std::optional<Money> AutoOrderQuantity(std::optional<Money> limit, Money stock);

// One ordered goods item.
struct OrderLine {
    int goods = 0;
    QString name;
    Money quantity;
    Money purchasePrice;
    Money salePrice;
};

struct OrderTotals {
    Money purchase;
    Money sale;
};

// Sums of quantity × price over the lines ordering more than 0.
OrderTotals ComputeOrderTotals(const QList<OrderLine>& lines);
// The status line of the order: the purchase total, and in a sale-price
// store the sale total, each "#0.00".
QString OrderTotalsText(const OrderTotals& totals, bool salePriceStore);

// Writes entries of the goods' value lists (one value for every goods item
// given), keeping every other entry even when another window or workstation
// wrote it meanwhile.
void WriteGoodsSettings(TdtmdlDataStoreProto& dm, const QList<int>& goods, const QString& name, const QString& value);

// Refuses an order that orders nothing: "Заказа не было!" (caption
// "Печать заказа").
void RequireOrderedGoods(const QList<OrderLine>& lines);

// The number of the next sent order: the newest other sent order (key
// exceptKey left out) with a non-empty number, that number plus 1; "1" when
// there is none or it is not a whole number.
QString NextOrderNumber(Query& reader, int exceptKey);

// Writes a sent order for the partner, dated today, with its lines (those
// ordering more than 0), numbered after the newest numbered one; none when
// no line orders anything (nothing is written then). Returns the new key.
std::optional<int> SaveSentOrder(TdtmdlDataStoreProto& dm, int partner, const QList<OrderLine>& lines);

} // namespace trade
