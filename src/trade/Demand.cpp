/*
 * Supports ordering goods from suppliers. It reads per-goods sales rows for a period from one of
 * four stored procedures, keeping prices optional where the database has none. Helpers turn a
 * value list's limit, a typed quantity and the stock into an automatic order, and sum lines into
 * purchase and sale totals for the status line. SaveSentOrder writes an OPER header and one DETAIL
 * row per positively ordered line, all through one private query.
 */
#include "trade/Demand.h"
#include "core/DocKind.h"

#include "core/Clock.h"
#include "core/Cp1251.h"
#include "core/NumberFormat.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Numbering.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"


namespace trade {

namespace {

// This text is handed to WriteRowListValues and shown when another workstation changes the same
// goods' settings at the same time.
const QString GoodsSettingsBusy
    = QStringLiteral("Не удалось сохранить настройки товара: их в это же время изменяют на другом рабочем месте.\r"
                     "Повторите ввод немного позже.");

// A NULL column gives none, so a missing price stays apart from a real 0.
std::optional<Money> moneyOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return Money::fromDouble(value.toDouble());
}

// Byte-array columns are decoded through FromCp1251, and every other value goes through toString.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return FromCp1251(value.toByteArray());
    return value.toString();
}

} // namespace

int DemandPeriod::days() const
{
    if (!start.isValid() || !end.isValid())
        return 0;
    const qint64 seconds = start.secsTo(end);
    // Whole days are cut down, not rounded: 21 days gives 1814400 seconds and so 21, 36 hours
    // gives 1, and an end before the start gives 0.
    return seconds <= 0 ? 0 : int(seconds / 86400);
}

DemandPeriod DefaultDemandPeriod(int periodPortionOption, const QDate& today)
{
    DemandPeriod period;
    period.end = QDateTime(today, QTime(0, 0));
    // Any option other than 1 falls back to the weekly 21-day period.
    if (periodPortionOption == 1) {
        period.start = QDateTime(today.addMonths(-3), QTime(0, 0));
        period.portion = 30;
    } else {
        period.start = QDateTime(today.addDays(-21), QTime(0, 0));
        period.portion = 7;
    }
    return period;
}

std::optional<Money> AverageSales(Money sold, int portion, int days)
{
    // A period under one day gives none, which also keeps the division from being by zero. For
    // example, sold 42, portion 7 and 21 days gives 42 × 7 ÷ 21 = 14.
    if (days < 1)
        return std::nullopt;
    return sold * Money::fromInt(portion) / Money::fromInt(days);
}

QList<DemandRow> ReadDemandRows(TdtmdlDataStoreProto& dm, DemandFilter filter, int filterKey, const DemandPeriod& period,
                                bool salePriceStore)
{
    QString source;
    // Supplier and Group use procedures with one extra key parameter, which is bound at the
    // filterKey step below.
    switch (filter) {
    case DemandFilter::Sold:
        source = QStringLiteral("FRMDEMAND_SEL_ALL(:IOPERINCOMETYP,:IOPERISSUETYP,:IOPERPRODTYP,:IOPERORDERTYP,:ISDAT,:IEDAT)");
        break;
    case DemandFilter::Supplier:
        source = QStringLiteral(
            "FRMDEMAND_SEL_PART(:IOPERINCOMETYP,:IOPERISSUETYP,:IOPERPRODTYP,:IOPERORDERTYP,:ISDAT,:IEDAT,:ILPART)");
        break;
    case DemandFilter::Group:
        source = QStringLiteral(
            "FRMDEMAND_SEL_GROUP(:IOPERINCOMETYP,:IOPERISSUETYP,:IOPERPRODTYP,:IOPERORDERTYP,:ISDAT,:IEDAT,:ILGROUP)");
        break;
    case DemandFilter::All:
        source = QStringLiteral("FRMDEMAND_SEL_ANY(:IOPERINCOMETYP,:IOPERISSUETYP,:IOPERPRODTYP,:IOPERORDERTYP,:ISDAT,:IEDAT)");
        break;
    }
    TPrivateQuery q(dm);
    QList<DemandRow> rows;
    {
        // Read straight from the statement: the whole list is wanted at once.
        fb::Statement st(q->transaction());
        // Columns are read back by position, so the indexes 0 to 10 below must follow this select
        // list. The LIKE condition drops names starting with '?'.
        st.prepare(QStringLiteral("SELECT S.OVTPRKEY,S.OVTTYP,S.OVTLNAM,S.OVTEI,S.OVTBARCODE,S.OVTETC,S.OKKOL,"
                                  "S.OUCH,S.OUCH2,S.OAVGSELL,S.OORDER FROM ")
                   + source + QStringLiteral(" S WHERE (NOT S.OVTLNAM LIKE '?%')"));
        // Every procedure takes the same four document kinds and the two period bounds.
        st.setParam(QStringLiteral("IOPERINCOMETYP"), DocKind::Income);
        st.setParam(QStringLiteral("IOPERISSUETYP"), DocKind::Issue);
        st.setParam(QStringLiteral("IOPERPRODTYP"), DocKind::WrittenOff);
        st.setParam(QStringLiteral("IOPERORDERTYP"), DocKind::Request);
        st.setParam(QStringLiteral("ISDAT"), period.start);
        st.setParam(QStringLiteral("IEDAT"), period.end);
        if (filter == DemandFilter::Supplier)
            st.setParam(QStringLiteral("ILPART"), filterKey);
        else if (filter == DemandFilter::Group)
            st.setParam(QStringLiteral("ILGROUP"), filterKey);
        st.execute();
        while (st.fetch()) {
            DemandRow row;
            row.goods = st.value(0).toInt();
            row.type = st.value(1).toInt();
            row.name = textOf(st.value(2));
            row.unit = textOf(st.value(3)).trimmed();
            row.code = textOf(st.value(4)).trimmed();
            row.settings = textOf(st.value(5));
            // Stock, sold and requested treat NULL as zero, while both prices stay optional.
            row.stock = moneyOf(st.value(6)).value_or(Money());
            const std::optional<Money> uch = moneyOf(st.value(7));
            const std::optional<Money> prod = moneyOf(st.value(8));
            // In a sale-price store the purchase price comes from UCH, otherwise from PROD. The
            // sale price is PROD in both cases.
            row.purchasePrice = salePriceStore ? uch : prod;
            row.salePrice = prod;
            row.sold = moneyOf(st.value(9)).value_or(Money());
            row.requested = moneyOf(st.value(10)).value_or(Money());
            rows.append(std::move(row));
        }
    }
    // The statement's block has closed by now, so it is gone before the query that lent it the
    // transaction is released.
    q.free();
    return rows;
}

std::optional<Money> DemandLimitOf(const QString& settings)
{
    bool ok = false;
    // Text that does not parse, 0 and negative values all give none: "12.5" gives 12.5, and "0"
    // gives none.
    const Money limit = Money::parse(ReadListValue(settings, DemandLimitEntry).trimmed(), &ok);
    if (!ok || limit <= Money())
        return std::nullopt;
    return limit;
}

std::optional<Money> ParseOrderQuantity(const QString& text)
{
    bool ok = false;
    const Money value = Money::parse(text.trimmed(), &ok);
    // Zero is accepted, unlike a limit. Negative values and values that FitsStore rejects give
    // none.
    if (!ok || value < Money() || !FitsStore(value))
        return std::nullopt;
    return value;
}

std::optional<Money> AutoOrderQuantity(std::optional<Money> limit, Money stock)
{
    // With limit 10 and stock 4 this gives 6. With stock 10 or more, or with no limit, it gives
    // none.
    if (!limit || *limit <= Money() || *limit <= stock)
        return std::nullopt;
    return *limit - stock;
}

OrderTotals ComputeOrderTotals(const QList<OrderLine>& lines)
{
    OrderTotals totals;
    for (const OrderLine& line : lines) {
        // Lines with zero or negative quantities add nothing to either total.
        if (line.quantity <= Money())
            continue;
        totals.purchase += line.quantity * line.purchasePrice;
        totals.sale += line.quantity * line.salePrice;
    }
    return totals;
}

QString OrderTotalsText(const OrderTotals& totals, bool salePriceStore)
{
    // The purchase total always appears. The sale total is appended only for a sale-price store.
    QString text = QStringLiteral("Общая сумма заказа:      По закуп. цене:")
        + FormatFloat(QStringLiteral("#0.00"), totals.purchase.toDouble());
    if (salePriceStore)
        text += QStringLiteral("      По прод. цене:") + FormatFloat(QStringLiteral("#0.00"), totals.sale.toDouble());
    return text;
}

void WriteGoodsSettings(TdtmdlDataStoreProto& dm, const QList<int>& goods, const QString& name, const QString& value)
{
    // One entry name=value goes into every listed goods' value list.
    WriteRowListValues(dm.dbMain, ValueListRows::Goods, goods, {{name, value}}, GoodsSettingsBusy);
}

void RequireOrderedGoods(const QList<OrderLine>& lines)
{
    // One line with a positive quantity is enough to pass. Otherwise a warning-style TradeError is
    // thrown.
    for (const OrderLine& line : lines) {
        if (line.quantity > Money())
            return;
    }
    throw TradeError(TradeError::Reason::NothingOrdered, QStringLiteral("Заказа не было!"), TradeError::Presentation::Warning,
                     QStringLiteral("Печать заказа"));
}

QString NextOrderNumber(Query& reader, int exceptKey)
{
    // Numbering counts only sent-order documents.
    return NextWholeNumberAfter(reader, DocKind::SentOrder, exceptKey);
}

std::optional<int> SaveSentOrder(TdtmdlDataStoreProto& dm, int partner, const QList<OrderLine>& lines)
{
    // Only lines with positive quantities are saved. When none remain, nothing is written at all.
    QList<OrderLine> ordered;
    for (const OrderLine& line : lines) {
        if (line.quantity > Money())
            ordered.append(line);
    }
    if (ordered.isEmpty())
        return std::nullopt;
    TPrivateQuery q(dm);
    // The new header's key is taken first and passed as the key that numbering leaves out.
    const int key = NextKey(*q, QStringLiteral("OPER"));
    const QString number = NextOrderNumber(*q, key);
    // The header is dated today at midnight and records the partner and the number.
    Execute(
        *q,
        {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM)"), QStringLiteral("VALUES (:PRKEY,:TYP,:DAT1,:LPART,:NUM)")},
        {{QStringLiteral("PRKEY"), key},
         {QStringLiteral("TYP"), DocKind::SentOrder},
         {QStringLiteral("DAT1"), QDateTime(Clock::today(), QTime(0, 0))},
         {QStringLiteral("LPART"), partner},
         {QStringLiteral("NUM"), number}});
    {
        // One prepared insert is reused for every line. Each line takes its own key from NextKey
        // and points at the header through LKOP.
        fb::Statement insert(q->transaction());
        insert.prepare(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (:PRKEY,:LKOP,:TVR,:KOL)"));
        for (const OrderLine& line : ordered) {
            insert.setParam(QStringLiteral("PRKEY"), NextKey(*q, QStringLiteral("DETAIL")));
            insert.setParam(QStringLiteral("LKOP"), key);
            insert.setParam(QStringLiteral("TVR"), line.goods);
            insert.setParam(QStringLiteral("KOL"), line.quantity.toDouble());
            insert.execute();
        }
    }
    q.free();
    // The header key is returned so the caller can open the saved order.
    return key;
}

} // namespace trade
