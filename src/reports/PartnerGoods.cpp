/*
 * Lists the goods one partner received or supplied in a period, with totals per goods item, and
 * lays the list out in a report grid. ReadPartnerGoods groups the partner's issue lines (for a
 * buyer) or income lines (for a supplier). It then optionally adds each item's newest price
 * through NewestPrices and, for a buyer, an average purchase price from AveragePurchasePrice. That
 * function walks the item's history backwards from its current stock to find which income and
 * production lots each shipment to the buyer drew on. BuildPartnerGoods writes the rows and adds
 * the price columns only when the query asks for them.
 */
#include "reports/PartnerGoods.h"
#include "core/DocKind.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/ReportLayout.h"

#include <QHash>

#include <algorithm>

namespace reports {

namespace {

// NULL reads as the default Money, so a missing quantity or price adds nothing to sums.
Money MoneyOf(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

// The newest price per goods item of a statement ordered by goods, newest line first.
QHash<int, Money> NewestPrices(fb::Transaction& tr, const QString& sql, const QList<std::pair<QString, QVariant>>& params)
{
    // Only the first row of each goods item is kept, so the statement must order each item's lines
    // newest first; column 0 is the item and column 1 the price.
    QHash<int, Money> prices;
    fb::Statement st(tr);
    st.prepare(sql);
    for (const auto& [name, value] : params)
        st.setParam(name, value);
    st.execute();
    while (st.fetch()) {
        const int goods = st.value(0).toInt();
        if (!prices.contains(goods))
            prices.insert(goods, MoneyOf(st.value(1)));
    }
    st.closeCursor();
    return prices;
}

struct Lot {
    Money price;
    Money quantity;
};

} // namespace

QList<PartnerGoodsRow> ReadPartnerGoods(fb::Transaction& tr, const PartnerGoodsQuery& query, const StepCallback& step)
{
    const auto progress = [&](int done, int total) {
        if (step)
            step(done, total);
    };
    const QVariant sdat = PeriodStartMoment(query.start);
    const QVariant edat = PeriodEndMoment(query.end);
    // A buyer's goods come from issue documents, a supplier's from income documents.
    const int kind = query.buyer ? DocKind::Issue : DocKind::Income;
    progress(0, 3);
    QList<PartnerGoodsRow> rows;
    {
        fb::Statement st(tr);
        // For a supplier in a sale-price store (storePrice 0) the sum uses UCH; every other case
        // uses PROD, each multiplied by the line's quantity. There is one row per goods item.
        st.prepare(((!query.buyer && query.storePrice == 0)
                        ? QStringLiteral("SELECT D.TVR,T.LNAM,T.EI, SUM(D.KOL) KOL, SUM(D.UCH*D.KOL) as SUMM\n")
                        : QStringLiteral("SELECT D.TVR,T.LNAM,T.EI, SUM(D.KOL) KOL, SUM(D.PROD*D.KOL) as SUMM\n"))
                   + QStringLiteral("FROM OPER O, DETAIL D, TVR T\n"
                                    "WHERE O.PRKEY+0=D.LKOP and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                                    "and O.TYP=:KIND and O.LPART=:LPART\n"
                                    "and T.PRKEY=D.TVR\n"
                                    "GROUP BY D.TVR,T.LNAM,T.EI\n"
                                    "ORDER BY T.LNAM,T.EI,D.TVR"));
        st.setParam(QStringLiteral("SDAT"), sdat);
        st.setParam(QStringLiteral("EDAT"), edat);
        st.setParam(QStringLiteral("KIND"), kind);
        st.setParam(QStringLiteral("LPART"), query.partner);
        st.execute();
        while (st.fetch()) {
            PartnerGoodsRow row;
            row.goods = st.value(0).toInt();
            row.name = st.value(1).toString();
            row.unit = st.value(2).toString();
            row.quantity = MoneyOf(st.value(3));
            row.sum = MoneyOf(st.value(4));
            rows.append(row);
        }
        st.closeCursor();
    }
    progress(1, 3);
    // For a supplier, the price is the newest UCH or PROD from that supplier's incomes in the
    // period. For a buyer in a sale-price store, it is the newest UCH of any income in the 730
    // days up to query.today. Otherwise it is the newest UCH on this buyer's issues in the period.
    if (query.lastPrice) {
        QHash<int, Money> prices;
        if (!query.buyer)
            prices = NewestPrices(
                tr,
                QStringLiteral("SELECT D.TVR,") + (query.storePrice == 0 ? QStringLiteral("D.UCH") : QStringLiteral("D.PROD"))
                    + QStringLiteral("\nFROM OPER O, DETAIL D\nWHERE O.DAT1 BETWEEN :SDAT AND :EDAT\n"
                                     "AND O.TYP=:INCOME AND O.LPART=:LPART\nAND O.PRKEY+0=D.LKOP\nORDER BY D.TVR, D.PRKEY DESC"),
                {{QStringLiteral("SDAT"), sdat},
                 {QStringLiteral("EDAT"), edat},
                 {QStringLiteral("INCOME"), DocKind::Income},
                 {QStringLiteral("LPART"), query.partner}});
        else if (query.storePrice == 0)
            // The newest purchase from any supplier in the two years up to today.
            prices
                = NewestPrices(tr,
                               QStringLiteral("SELECT D.TVR,D.UCH\nFROM OPER O, DETAIL D\nWHERE O.DAT1 BETWEEN :SDAT AND :EDAT\n"
                                              "AND O.TYP=:INCOME\nAND O.PRKEY+0=D.LKOP\nORDER BY D.TVR, D.PRKEY DESC"),
                               {{QStringLiteral("SDAT"), PeriodStartMoment(query.today.addDays(-730))},
                                {QStringLiteral("EDAT"), PeriodEndMoment(query.today)},
                                {QStringLiteral("INCOME"), DocKind::Income}});
        else
            prices
                = NewestPrices(tr,
                               QStringLiteral("SELECT D.TVR, D.UCH\nFROM OPER O, DETAIL D\nWHERE O.DAT1 BETWEEN :SDAT AND :EDAT\n"
                                              "AND O.TYP=:ISSUE AND O.LPART=:LPART\nAND O.PRKEY+0=D.LKOP\n"
                                              "ORDER BY D.TVR, D.PRKEY DESC"),
                               {{QStringLiteral("SDAT"), sdat},
                                {QStringLiteral("EDAT"), edat},
                                {QStringLiteral("ISSUE"), DocKind::Issue},
                                {QStringLiteral("LPART"), query.partner}});
        // An item with no price line gets the default Money from value().
        for (PartnerGoodsRow& row : rows)
            row.lastPrice = prices.value(row.goods);
    }
    progress(2, 3);
    // Calls AveragePurchasePrice once per row, each call running its own statements.
    if (query.buyer && query.averagePrice)
        for (PartnerGoodsRow& row : rows)
            row.averagePrice = AveragePurchasePrice(tr, row.goods, query.partner, row.quantity, query.start, query.end);
    progress(3, 3);
    return rows;
}

Money AveragePurchasePrice(fb::Transaction& tr, int goods, int buyer, Money quantity, const QDate& start, const QDate& end)
{
    // A zero quantity returns early, before the final division by it.
    if (quantity.isZero())
        return {};
    // Starts from the item's current stock in KARTS (the first row, or the default when there is
    // none) and rolls it backwards through the history below.
    Money stock;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT K.KOL\nFROM KARTS K\nWHERE K.TVR=:TVR"));
        st.setParam(QStringLiteral("TVR"), goods);
        st.execute();
        if (st.fetch())
            stock = MoneyOf(st.value(0));
        st.closeCursor();
    }
    Money remaining = quantity;
    QList<Lot> taken;
    fb::Statement lots(tr);
    lots.prepare(QStringLiteral("SELECT D.UCH, D.KOL, O.TYP, D.PROD\nFROM OPER O, DETAIL D\n"
                                "WHERE D.LKOP=O.PRKEY AND O.TYP IN(:OPER_INCOME,:OPER_PRODUCED) AND D.TVR=:PRKEY "
                                "AND D.PRKEY<:DPRKEY\nORDER BY D.PRKEY DESC"));
    // Attributes a shipment of q taken when s was the stock just after it.
    const auto attribute = [&](int lineKey, Money q, Money s) {
        // The single lots statement is reused for every shipment, so its parameters are bound
        // again on each call and its cursor is closed at the end.
        lots.setParam(QStringLiteral("OPER_INCOME"), DocKind::Income);
        lots.setParam(QStringLiteral("OPER_PRODUCED"), DocKind::Produced);
        lots.setParam(QStringLiteral("PRKEY"), goods);
        lots.setParam(QStringLiteral("DPRKEY"), lineKey);
        lots.execute();
        // Takes s down by each older lot, newest first; while s stays at or above zero the lot is
        // still in stock, and once s goes negative the lot fed the shipment. For example, with s
        // 5, q 10 and lots of 3, 4 and 8: after 3, s is 2 and nothing is taken; after 4, s is -2
        // and t is 2; then s resets and the lot of 8 gives t 8, ending q at 0.
        while (q > Money() && lots.fetch()) {
            const Money lotQuantity = MoneyOf(lots.value(1));
            // A production lot is priced by its PROD, an income lot by its UCH.
            const Money price = MoneyOf(lots.value(2).toInt() == DocKind::Produced ? lots.value(3) : lots.value(0));
            s -= lotQuantity;
            if (s >= Money())
                continue; // this lot was still in stock after the shipment
            const Money t = std::min({q, -s, lotQuantity});
            // Lots with an equal price are merged into one entry.
            auto same = std::find_if(taken.begin(), taken.end(), [&](const Lot& l) { return l.price == price; });
            if (same != taken.end())
                same->quantity += t;
            else
                taken.append({price, t});
            remaining -= t;
            q -= t;
            // Later lots then count from zero, so each gives up to its whole quantity.
            s = Money();
        }
        lots.closeCursor();
    };
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT D.PRKEY, O.TYP, O.DAT1, O.LPART, D.KOL,D.PROD,D.UCH\nFROM OPER O, DETAIL D\n"
                              "WHERE D.LKOP=O.PRKEY and D.TVR=:TVR and O.TYP NOT IN (:ORDER)\nORDER BY D.PRKEY DESC"));
    st.setParam(QStringLiteral("TVR"), goods);
    st.setParam(QStringLiteral("ORDER"), 9);
    st.execute();
    const QDateTime from = PeriodStartMoment(start);
    const QDateTime to = PeriodEndMoment(end);
    // The walk stops once the whole quantity is attributed or the lines run out. Before a line's
    // own adjustment, stock is the stock just after that line, which is what attribute needs for a
    // shipment to the buyer inside the period.
    while (remaining > Money() && st.fetch()) {
        const int kind = st.value(1).toInt();
        const QDateTime date = st.value(2).toDateTime();
        const Money lineQuantity = MoneyOf(st.value(4));
        if (kind == DocKind::Issue && st.value(3).toInt() == buyer && date >= from && date <= to)
            attribute(st.value(0).toInt(), lineQuantity, stock);
        // Undoes the line: incomes and productions are taken off, issues and write-offs added
        // back, leaving the stock just before it.
        if (kind == DocKind::Income || kind == DocKind::Produced)
            stock -= lineQuantity;
        else if (kind == DocKind::Issue || kind == DocKind::WrittenOff)
            stock += lineQuantity;
    }
    st.closeCursor();
    // The lots' weighted price over the full quantity; for example 2 at 10 and 8 at 15 over 10
    // give 14. Quantity matched to no lot adds nothing to the total but still counts in the
    // divisor.
    Money total;
    for (const Lot& lot : taken)
        total += lot.price * lot.quantity;
    return total / quantity;
}

QString PartnerGoodsTitle(bool buyer, const QString& partnerName)
{
    // The buyer flag alone picks the wording.
    return (buyer ? QStringLiteral("Товар, отгруженый покупателю ") : QStringLiteral("Товар, полученный от поставщика "))
        + partnerName;
}

void BuildPartnerGoods(TDingerDataIntermediate& grid, const PartnerGoodsQuery& query, const QList<PartnerGoodsRow>& rows,
                       const PartnerGoodsLayout& layout)
{
    ReportLayout out(grid);
    out.Start();
    // Columns are created in this order and must stay contiguous, since the header, width and edge
    // loops run from colName to lastCol.
    const int colName = out.NewTaggedCol(QStringLiteral("COL_NAME"));
    const int colUnit = out.NewTaggedCol(QStringLiteral("COL_EI"));
    const int colQuantity = out.NewTaggedCol(QStringLiteral("COL_KOL"));
    const int colSum = out.NewTaggedCol(QStringLiteral("COL_SUM"));
    grid.T_Set_TechnoParam_byCol(colSum, {QStringLiteral("COL_CALCTOTAL")}, {TagYes});
    // Absent optional columns get -1; the average column appears only for a buyer, the only case
    // ReadPartnerGoods computes it. lastCol, the largest index, ends every loop at the rightmost
    // column created.
    const int colLast = query.lastPrice ? out.NewTaggedCol(QStringLiteral("COL_LASTUCHPRICE")) : -1;
    const int colAverage = query.buyer && query.averagePrice ? out.NewTaggedCol(QStringLiteral("COL_MEDIUMUCHPRICE")) : -1;
    const int lastCol = std::max({colSum, colLast, colAverage});

    // Two ROW_TITLE rows: the partner title, then the period.
    out.Text(colName, out.NewTaggedRow(QStringLiteral("ROW_TITLE")), PartnerGoodsTitle(query.buyer, layout.partnerName));
    out.Text(colName, out.NewTaggedRow(QStringLiteral("ROW_TITLE")),
             QStringLiteral("за период с ") + DayText(query.start) + QStringLiteral(" по ") + DayText(query.end));
    const int header = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    out.Text(colName, header, QStringLiteral("Наименование"), 1);
    out.Text(colUnit, header, QStringLiteral("Ед.изм."), 1);
    out.Text(colQuantity, header, QStringLiteral("Кол-во"), 1);
    out.Text(colSum, header, query.buyer ? QStringLiteral("Сумма (Прод.)") : QStringLiteral("Сумма"), 1);
    if (colLast >= 0)
        out.Text(colLast, header, QStringLiteral("Последняя Закуп.Ц."), 1);
    if (colAverage >= 0)
        out.Text(colAverage, header, QStringLiteral("Средняя Закуп.Ц."), 1);
    for (int col = colName; col <= lastCol; ++col) {
        grid.SetCellWordWrap(col, header, true);
        grid.SetCellBorders(col, header, 2, 2, 2, 2);
    }

    Money total;
    for (const PartnerGoodsRow& r : rows) {
        // Each goods row is tagged ROW_TVR and carries the item's key in ROW_TVRID.
        const int row = out.NewRow({QStringLiteral("ROW_TVR"), QStringLiteral("ROW_TVRID")}, {TagYes, QString::number(r.goods)});
        out.Text(colName, row, r.name);
        out.Text(colUnit, row, r.unit);
        out.Number(colQuantity, row, r.quantity, layout.quantityFormat);
        out.Number(colSum, row, r.sum);
        if (colLast >= 0)
            out.Number(colLast, row, r.lastPrice, layout.priceFormat);
        if (colAverage >= 0)
            out.Number(colAverage, row, r.averagePrice, layout.priceFormat);
        out.Edges(colName, lastCol, row, 1, 1, 1, -1);
        total += r.sum;
    }
    const int totalRow = out.NewTaggedRow(QStringLiteral("ROW_TOTAL"));
    out.Text(colName, totalRow, QStringLiteral("ИТОГО:"));
    out.Number(colSum, totalRow, total);
    out.Edges(colName, lastCol, totalRow, -1, -1, 1, -1);
    out.Finish();
    // Every column first gets 75, then the name and unit widths override it, so these calls must
    // come in this order.
    for (int col = colName; col <= lastCol; ++col)
        grid.SetColWidth(col, 75);
    grid.SetColWidth(colName, 400);
    grid.SetColWidth(colUnit, 65);
    grid.SetRowHeight(header, 32);
}

} // namespace reports
