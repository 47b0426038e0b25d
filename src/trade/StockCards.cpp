/*
 * Reads and updates the store's stock cards (KARTS) and the document lines (OPER joined with
 * DETAIL) that moved goods. The rests list is built in two steps: RestsStatement writes the SQL
 * for a filter, and SetRestsParams binds only the parameters that SQL contains. A card's history
 * is read in entry order, with the stock running up from zero. The goods card is read newest
 * first: IssueDays folds same-moment issues into one row, and StockBackwards derives each row's
 * stock from the card's current quantity. Lot layouts read the newest incoming lines until the
 * quantity is covered, and CorrectStock changes a locked card and logs the change in HISTORY.
 */
#include "trade/StockCards.h"

#include "trade/DocumentLines.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"
#include "trade/Stock.h"

namespace trade {

namespace {

// Document kinds that both card statements drop through their NOT IN clause.
constexpr int OperRequest = 9;
constexpr int OperDemand = 13;
constexpr int OperInventory = 15;

// The columns of the card statements, found once per statement; a row is
// read from a query's current row or straight from a statement.
struct CardFields {
    // Takes any callable that maps a column name to its index, so the same set of columns serves a
    // Query (QueryFields) and a raw fb::Statement (GoodsCardLines). Each name is looked up once,
    // not once per row.
    template <typename IndexOf>
    explicit CardFields(IndexOf indexOf)
        : line(indexOf("DPRKEY")), document(indexOf("PRKEY")), kind(indexOf("TYP")), partner(indexOf("LPART")),
          number(indexOf("NUM")), date(indexOf("DAT1")), partnerName(indexOf("LNAM")), quantity(indexOf("KOL")),
          uch(indexOf("UCH")), prod(indexOf("PROD"))
    {
    }

    // `value` maps a column index to a QVariant for the current row. UCH and PROD stay unset when
    // NULL; the goods-card statement returns NULL for them on every line that is not incoming,
    // which is why only incoming lines carry prices there.
    template <typename ValueAt>
    CardLine read(ValueAt value) const
    {
        CardLine l;
        l.lineKey = value(line).toInt();
        l.documentKey = value(document).toInt();
        l.kind = value(kind).toInt();
        l.partnerKey = value(partner).toInt();
        l.number = value(number).toString();
        l.date = value(date).toDateTime();
        l.partnerName = value(partnerName).toString();
        l.quantity = Money::fromDouble(value(quantity).toDouble());
        if (const QVariant v = value(uch); !v.isNull())
            l.purchasePrice = Money::fromDouble(v.toDouble());
        if (const QVariant v = value(prod); !v.isNull())
            l.salePrice = Money::fromDouble(v.toDouble());
        return l;
    }

    int line, document, kind, partner, number, date, partnerName, quantity, uch, prod;
};

// Resolves the columns from the query's fields, so it is called after the query is opened.
CardFields QueryFields(Query& q)
{
    return CardFields([&q](const char* name) { return q.field(QLatin1String(name)).index(); });
}

// The issues of one day (DAT1 compared whole) as the row kept for that day.
class IssueDays {
public:
    // An issue of a day that has its row already adds its quantity there:
    // true. False when the line is kept as a row of its own (appended next).
    bool join(QList<CardLine>& kept, int kind, const QDateTime& date, Money quantity)
    {
        // Lines that are not issues never merge and never register a day, so an income between two
        // same-moment issues does not separate them.
        if (kind != OperIssue)
            return false;
        // The local date and time as one number: hashing the moment itself
        // would convert every date to UTC.
        const qint64 moment = date.date().toJulianDay() * 86400000 + date.time().msecsSinceStartOfDay();
        // Two issues merge only when DAT1 matches to the millisecond; issues at different times of
        // the same date stay separate rows.
        const auto day = m_rows.constFind(moment);
        if (day != m_rows.constEnd()) {
            // The stored index points at the first issue seen for this moment; read newest first,
            // that is the day's newest line, and it ends up holding the day's total.
            kept[*day].quantity += quantity;
            return true;
        }
        // Records the index the line will get, so the caller must append the line right after a
        // false return or later merges would hit the wrong row.
        m_rows.insert(moment, kept.size());
        return false;
    }

private:
    // The moment of each kept issue row, mapped to its index in the caller's kept list.
    QHash<qint64, qsizetype> m_rows;
};

} // namespace

// A value outside the four enumerators gives an empty string.
QString RestKindText(RestKind kind)
{
    switch (kind) {
    case RestKind::All:
        return QStringLiteral("Все");
    case RestKind::Zero:
        return QStringLiteral("Нулевые");
    case RestKind::NonZero:
        return QStringLiteral("Ненулевые");
    case RestKind::Negative:
        return QStringLiteral("Отрицательные");
    }
    return {};
}

QStringList RestsStatement(const RestsFilter& filter)
{
    QStringList sql{QStringLiteral("SELECT K.*, T.LNAM,T.EI,T.BARCODE"), QStringLiteral("FROM KARTS K, TVR T"),
                    QStringLiteral("WHERE T.PRKEY=K.TVR")};
    // NonZero means KOL>0, so negative cards appear only under Negative and All.
    switch (filter.kind) {
    case RestKind::All:
        break;
    case RestKind::Zero:
        sql << QStringLiteral("and K.KOL=0");
        break;
    case RestKind::NonZero:
        sql << QStringLiteral("and K.KOL>0");
        break;
    case RestKind::Negative:
        sql << QStringLiteral("and K.KOL<0");
        break;
    }
    if (filter.group >= 0)
        sql << QStringLiteral("and T.LGROUP=:LGROUP");
    if (!filter.name.isEmpty()) {
        // With byCode the same :MASK is matched against both the name and the barcode, so one
        // bound parameter covers both.
        sql << (filter.byCode ? QStringLiteral("and ((T.LNAM COLLATE PXW_CYRL) CONTAINING :MASK or T.BARCODE CONTAINING :MASK)")
                              : QStringLiteral("and (T.LNAM COLLATE PXW_CYRL) CONTAINING :MASK"));
    }
    // The goods in name order through their index, each with its card: the
    // first screen is read without sorting every card.
    sql << QStringLiteral("PLAN JOIN (T ORDER TVR_LNAM_EI, K INDEX (KARTS_TVRIDX))") << QStringLiteral("ORDER BY T.LNAM");
    return sql;
}

void SetRestsParams(Query& q, const RestsFilter& filter)
{
    // Clearing first keeps a parameter from an earlier, wider filter from lingering on the query;
    // each parameter is set under the same condition that put it into the SQL.
    q.clearParams();
    if (filter.group >= 0)
        q.setParam(QStringLiteral("LGROUP"), filter.group);
    if (!filter.name.isEmpty())
        q.setParam(QStringLiteral("MASK"), filter.name);
}

// Columns are looked up by name on every row; the barcode becomes the row's code.
QList<RestRow> ReadRests(TdtmdlDataStoreProto& dm, const RestsFilter& filter)
{
    TPrivateQuery q(dm);
    q->sql = RestsStatement(filter);
    SetRestsParams(*q, filter);
    q->open();
    QList<RestRow> rows;
    for (q->first(); !q->eof(); q->next()) {
        rows.append({int(q->field(QStringLiteral("PRKEY")).asInteger()), int(q->field(QStringLiteral("TVR")).asInteger()),
                     q->field(QStringLiteral("LNAM")).asString(), q->field(QStringLiteral("EI")).asString(),
                     q->field(QStringLiteral("BARCODE")).asString(), q->field(QStringLiteral("KOL")).asMoney(),
                     q->field(QStringLiteral("PROD")).asMoney()});
    }
    q.free();
    return rows;
}

// Ignores the page filters; KOL<>0 keeps negative cards too, and the code is left empty.
QList<RestRow> ReadPrintedRests(TdtmdlDataStoreProto& dm)
{
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT V.LNAM,V.EI, K.* FROM KARTS K, TVR V"), QStringLiteral("WHERE K.KOL<>0"),
            QStringLiteral("and V.PRKEY=K.TVR"), QStringLiteral("ORDER BY V.LNAM,V.EI")});
    // Column indexes are resolved once before the loop, then read by index on each row.
    const int name = q->field(QStringLiteral("LNAM")).index(), unit = q->field(QStringLiteral("EI")).index(),
              card = q->field(QStringLiteral("PRKEY")).index(), goods = q->field(QStringLiteral("TVR")).index(),
              kol = q->field(QStringLiteral("KOL")).index(), prod = q->field(QStringLiteral("PROD")).index();
    QList<RestRow> rows;
    for (; !q->eof(); q->next()) {
        rows.append({int(q->field(card).asInteger()), int(q->field(goods).asInteger()), q->field(name).asString(),
                     q->field(unit).asString(), QString(), q->field(kol).asMoney(), q->field(prod).asMoney()});
    }
    q.free();
    return rows;
}

// The query is not built here; the first price() call builds it.
LastPurchasePrices::LastPurchasePrices(TdtmdlDataStoreProto& dm, const QDateTime& now) : m_dm(dm), m_now(now) { }

LastPurchasePrices::~LastPurchasePrices() = default;

std::optional<Money> LastPurchasePrices::price(int goodsKey)
{
    // Absent results are cached too, so goods with no incoming line are queried only once.
    const auto known = m_known.constFind(goodsKey);
    if (known != m_known.constEnd())
        return *known;
    // The statement and its date window are set once; the window runs from 730 days before `now`
    // up to `now`, both fixed at construction.
    if (!m_query) {
        m_query = std::make_unique<Query>(m_dm.dbMain);
        m_query->sql = {QStringLiteral("SELECT FIRST 1 D.UCH"), QStringLiteral("FROM DETAIL D, OPER O"),
                        QStringLiteral("WHERE D.TVR=:TVR AND O.PRKEY=D.LKOP"),
                        QStringLiteral("AND O.DAT1 BETWEEN :SDAT AND :EDAT AND O.TYP=:INCOME"),
                        // "+0": the goods' few lines are sorted, the whole key index is not walked.
                        QStringLiteral("ORDER BY D.PRKEY+0 DESC")};
        m_query->setParam(QStringLiteral("SDAT"), m_now.addDays(-730));
        m_query->setParam(QStringLiteral("EDAT"), m_now);
        m_query->setParam(QStringLiteral("INCOME"), OperIncome);
    }
    // Closing first lets TVR be rebound even when an earlier call left the query open.
    m_query->close();
    m_query->setParam(QStringLiteral("TVR"), goodsKey);
    m_query->open();
    std::optional<Money> result;
    // FIRST 1 with D.PRKEY+0 DESC takes the line with the highest line key, not the latest
    // document date.
    if (!m_query->isEmpty())
        result = m_query->field(0).asMoney();
    m_query->close();
    m_known.insert(goodsKey, result);
    return result;
}

QString CardPartnerText(int kind, const QString& partnerName)
{
    if (kind == OperProduced)
        return QStringLiteral("Производство изделий");
    if (kind == OperWrittenOff)
        return QStringLiteral("Расход материалов на производство");
    return partnerName;
}

QStringList StockCardStatement()
{
    return {QStringLiteral("SELECT D.PRKEY as DPRKEY, O.PRKEY,O.TYP,O.NUM,O.DAT1,O.LPART,D.KOL,D.PROD,D.UCH,"),
            QStringLiteral("  (SELECT V.LNAM FROM PARTS V WHERE V.PRKEY=O.LPART) LNAM"),
            QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE D.LKOP=O.PRKEY"),
            QStringLiteral("and D.TVR=:TVR"),
            QStringLiteral("and O.TYP NOT IN (:ORDER,:OPER_INVENTORY,:Demand)"),
            LinesInEntryOrder};
}

void SetStockCardParams(Query& q, int goodsKey)
{
    q.clearParams();
    q.setParam(QStringLiteral("TVR"), goodsKey);
    q.setParam(QStringLiteral("ORDER"), OperRequest);
    q.setParam(QStringLiteral("OPER_INVENTORY"), OperInventory);
    q.setParam(QStringLiteral("Demand"), OperDemand);
}

// Memoised by line key: a line seen again returns its first value and does not move the stock
// twice. For example, after reset, after(10,1,5) gives 5, after(11,2,2) gives 3, and after(10,1,5)
// gives 5 again. Kinds other than 1, 2, 7 and 8 leave the stock unchanged but are still recorded.
Money RunningStock::after(int lineKey, int kind, Money quantity)
{
    const auto known = m_after.constFind(lineKey);
    if (known != m_after.constEnd())
        return *known;
    if (kind == OperIncome || kind == OperProduced)
        m_stock += quantity;
    else if (kind == OperIssue || kind == OperWrittenOff)
        m_stock -= quantity;
    m_after.insert(lineKey, m_stock);
    return m_stock;
}

QList<CardLine> StockCardHistory(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    q->sql = StockCardStatement();
    SetStockCardParams(*q, goodsKey);
    q->open();
    const CardFields fields = QueryFields(*q);
    QList<CardLine> lines;
    // The balance starts at 0, not at the card's quantity; lines of excluded kinds add nothing,
    // since income() and issue() both return 0 for them.
    Money balance;
    for (; !q->eof(); q->next()) {
        CardLine line = fields.read([&q](int i) { return q->field(i).value(); });
        balance += line.income() - line.issue();
        line.stock = balance;
        lines.append(line);
    }
    q.free();
    return lines;
}

// Does the same merge as GoodsCardLines over lines already read; merged lines are dropped, and the
// kept row keeps the newest line's key, number and partner.
QList<CardLine> MergeIssuesByDay(QList<CardLine> newestFirst)
{
    IssueDays days;
    QList<CardLine> kept;
    kept.reserve(newestFirst.size());
    for (CardLine& line : newestFirst) {
        if (!days.join(kept, line.kind, line.date, line.quantity))
            kept.append(std::move(line));
    }
    return kept;
}

void StockBackwards(QList<CardLine>& newestFirst, Money currentStock)
{
    Money stock = currentStock;
    for (CardLine& line : newestFirst) {
        // The row gets the stock after it, and then undoing the row's movement gives the stock
        // before it, which is the stock after the next older row. For example, with current stock
        // 10 and a newest issue of 3, that row shows 10 and the stock before it is 13; an older
        // income of 5 then shows 13, and 8 is left before it. A merged issue row undoes the whole
        // day's total.
        line.stock = stock;
        stock -= line.income() - line.issue();
    }
}

QList<CardLine> GoodsCardLines(TdtmdlDataStoreProto& dm, int goodsKey)
{
    TPrivateQuery q(dm);
    // The current quantity and the lines are read in one started transaction, so the backward
    // stock starts from the same state the lines describe.
    q->transaction().start();
    const Money current = StockQuantity(*q, goodsKey);
    QList<CardLine> lines;
    {
        // Straight from the statement into the rows kept, no copy of every
        // line on the way: an issue of a day that has its row already only
        // adds its quantity there.
        fb::Statement st(q->transaction());
        // The DAT1 DESC, D.PRKEY DESC order is what IssueDays and StockBackwards both rely on:
        // newest first.
        st.prepare(QStringList{
            QStringLiteral("SELECT D.PRKEY as DPRKEY, O.PRKEY,O.TYP,O.NUM,O.DAT1,O.LPART,D.KOL,D.KOL2,D.TVR,"),
            QStringLiteral("  (SELECT V.LNAM FROM PARTS V WHERE V.PRKEY=O.LPART) LNAM,"), QStringLiteral("CASE O.TYP"),
            QStringLiteral("WHEN :OPER_INCOME THEN D.UCH"), QStringLiteral("ELSE NULL"), QStringLiteral("END UCH,"),
            QStringLiteral("CASE O.TYP"), QStringLiteral("WHEN :OPER_INCOME THEN D.PROD"), QStringLiteral("ELSE NULL"),
            QStringLiteral("END PROD"), QStringLiteral("FROM OPER O, DETAIL D"), QStringLiteral("WHERE D.LKOP=O.PRKEY"),
            QStringLiteral("and D.TVR=:TVR"), QStringLiteral("and O.TYP NOT IN (:ORDER,:Demand,:OPER_INVENTORY)"),
            QStringLiteral("ORDER BY O.DAT1 DESC,D.PRKEY DESC")}
                       .join(u'\n'));
        st.setParam(QStringLiteral("TVR"), goodsKey);
        st.setParam(QStringLiteral("OPER_INCOME"), OperIncome);
        st.setParam(QStringLiteral("ORDER"), OperRequest);
        st.setParam(QStringLiteral("Demand"), OperDemand);
        st.setParam(QStringLiteral("OPER_INVENTORY"), OperInventory);
        st.execute();
        const CardFields fields([&st](const char* name) { return st.columnIndex(QLatin1String(name)); });
        const auto value = [&st](int i) { return st.value(i); };
        IssueDays days;
        while (st.fetch()) {
            const int kind = st.value(fields.kind).toInt();
            // For issues only the date and quantity are read before the merge check, so the full
            // row is built only for lines that are kept.
            if (kind == OperIssue
                && days.join(lines, kind, st.value(fields.date).toDateTime(),
                             Money::fromDouble(st.value(fields.quantity).toDouble())))
                continue;
            lines.append(fields.read(value));
        }
        // The cursor is closed inside the block, before the statement is destroyed and the query
        // freed.
        st.closeCursor();
    }
    q.free();
    StockBackwards(lines, current);
    return lines;
}

std::optional<CardDocument> CardLineDocument(TdtmdlDataStoreProto& dm, int kind, int partnerKey, int documentKey)
{
    switch (kind) {
    case OperIncome:
        // An income from the services supplier (-3) opens the services editor instead of the
        // income one.
        if (partnerKey == ServicesSupplier)
            return CardDocument{QStringLiteral("TfrmDocOperDetailUsluga"), QStringLiteral("TfrmDocBrowserUsluga"), documentKey};
        return CardDocument{QStringLiteral("TfrmDocOperDetailIncome"), QStringLiteral("TfrmDocBrowserIncome"), documentKey};
    case OperIssue:
        return CardDocument{QStringLiteral("TfrmDocOperDetailIssue"), QStringLiteral("TfrmDocBrowserIssue"), documentKey};
    case OperProduced:
        return CardDocument{QStringLiteral("TfrmDocProduced"), QStringLiteral("TfrmDocBrowserProduced"), documentKey};
    case OperWrittenOff: {
        TPrivateQuery q(dm);
        // A write-off is shown through the production document whose INT1 holds the write-off's
        // key; if several match, the first row is used.
        Select(*q, {QStringLiteral("SELECT O.PRKEY FROM OPER O WHERE O.TYP=:PRODUCED and O.INT1=:INT1")},
               {{QStringLiteral("PRODUCED"), OperProduced}, {QStringLiteral("INT1"), documentKey}});
        if (q->isEmpty())
            return std::nullopt; // a write-off whose production document is gone
        const int produced = int(q->field(0).asInteger());
        q.free();
        return CardDocument{QStringLiteral("TfrmDocProduced"), QStringLiteral("TfrmDocBrowserProduced"), produced};
    }
    default:
        return std::nullopt;
    }
}

// Each line gives min(remaining, its quantity), but `remaining` drops by the line's full quantity,
// so it goes to zero or below on the covering line and the walk stops. Lots of equal price merge
// into the position of the first one. For example, with quantity 9 and lines (10,5), (12,3),
// (10,4): 5 at 10 leaves 4, 3 at 12 leaves 1, and 1 at 10 leaves -3. The result is (10,6), (12,3).
// A quantity of zero or less gives an empty list.
QList<PurchaseLot> LayOutLots(const QList<PurchaseLot>& newestFirst, Money quantity)
{
    QList<PurchaseLot> lots;
    Money remaining = quantity;
    for (const PurchaseLot& line : newestFirst) {
        if (remaining <= Money())
            break;
        const Money take = std::min(remaining, line.quantity);
        remaining -= line.quantity;
        auto same = std::find_if(lots.begin(), lots.end(), [&](const PurchaseLot& l) { return l.price == line.price; });
        if (same != lots.end())
            same->quantity += take;
        else
            lots.append({line.price, take});
    }
    return lots;
}

QList<PurchaseLot> PurchaseLots(Query& q, int goodsKey, Money quantity)
{
    Select(q,
           {QStringLiteral("SELECT D.UCH, D.KOL"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE D.LKOP=O.PRKEY AND O.TYP=:ITYP AND D.TVR=:PRKEY"),
            QStringLiteral("ORDER BY O.DAT1 DESC,D.PRKEY DESC")},
           {{QStringLiteral("ITYP"), OperIncome}, {QStringLiteral("PRKEY"), goodsKey}});
    QList<PurchaseLot> lines;
    Money covered;
    // Reading stops once the lines read cover the quantity, so older incoming lines are never
    // fetched. When every line together falls short, the lots sum to less than the quantity.
    for (q.first(); !q.eof() && covered < quantity; q.next()) {
        lines.append({q.field(0).asMoney(), q.field(1).asMoney()});
        covered += lines.last().quantity;
    }
    q.close();
    return LayOutLots(lines, quantity);
}

QList<PurchaseLot> CostLots(Query& q, int goodsKey, Money quantity)
{
    Select(q,
           {QStringLiteral("SELECT D.UCH, D.KOL, O.TYP, D.PROD"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE D.LKOP=O.PRKEY AND O.TYP IN(:OPER_INCOME,:OPER_PRODUCED) AND D.TVR=:PRKEY"),
            QStringLiteral("ORDER BY O.DAT1 DESC,D.PRKEY DESC")},
           {{QStringLiteral("OPER_INCOME"), OperIncome},
            {QStringLiteral("OPER_PRODUCED"), OperProduced},
            {QStringLiteral("PRKEY"), goodsKey}});
    QList<PurchaseLot> lines;
    Money covered;
    for (q.first(); !q.eof() && covered < quantity; q.next()) {
        // Production lines are costed at their PROD, incoming lines at their UCH.
        const bool produced = q.field(2).asInteger() == OperProduced;
        lines.append({produced ? q.field(3).asMoney() : q.field(0).asMoney(), q.field(1).asMoney()});
        covered += lines.last().quantity;
    }
    q.close();
    return LayOutLots(lines, quantity);
}

Money AveragePurchasePrice(Query& q, int goodsKey, Money quantity, Money cardPrice)
{
    Money sum;
    for (const PurchaseLot& lot : CostLots(q, goodsKey, quantity))
        sum += lot.price * lot.quantity;
    // For example, lots (10,5) and (12,2) over a quantity of 7 give 74 / 7. A zero quantity or a
    // zero sum falls back to the card's price.
    const Money average = quantity.isZero() ? Money() : sum / quantity;
    return average.isZero() ? cardPrice : average;
}

bool CorrectStock(TdtmdlDataStoreProto& dm, int cardKey, Money delta, int userKey, const QDateTime& at)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // WITH LOCK holds the card row for this transaction, so the quantity read as `before` is the
    // one the update changes.
    Select(*q, {QStringLiteral("SELECT K.TVR, K.KOL FROM KARTS K WHERE K.PRKEY=:PRKEY WITH LOCK")},
           {{QStringLiteral("PRKEY"), cardKey}});
    if (q->isEmpty())
        return false;
    const int goodsKey = int(q->field(0).asInteger());
    const Money before = q->field(1).asMoney();
    q->close();
    Execute(*q, {QStringLiteral("UPDATE KARTS SET KOL=KOL+:DELTA WHERE PRKEY=:PRKEY")},
            {{QStringLiteral("DELTA"), delta.toDouble()}, {QStringLiteral("PRKEY"), cardKey}});
    // Read back in the same transaction after the update, so `after` already includes the delta.
    const Money after = StockQuantity(*q, goodsKey);
    const int key = NextKey(*q, QStringLiteral("HISTORY"));
    Execute(*q,
            {QStringLiteral("INSERT INTO HISTORY(PRKEY,TYP,LDOC,LUSER,DAT,NUM,DAT1,SUCH,SPROD,SUM1)"),
             QStringLiteral("VALUES(:PRKEY,0,NULL,:LUSER,:DAT,:NUM,:DAT1,:SUCH,:SPROD,:SUM1)")},
            {{QStringLiteral("PRKEY"), key},
             {QStringLiteral("LUSER"), userKey},
             {QStringLiteral("DAT"), at},
             {QStringLiteral("NUM"), QString::number(goodsKey)},
             {QStringLiteral("DAT1"), at.date()},
             {QStringLiteral("SUCH"), before.toDouble()},
             {QStringLiteral("SPROD"), after.toDouble()},
             {QStringLiteral("SUM1"), delta.toDouble()}});
    q.free();
    return true;
}

} // namespace trade
