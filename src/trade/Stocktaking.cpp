/*
 * Handles stocktaking documents, whose DETAIL lines hold the counted quantity in KOL, the book
 * quantity in KOL2 and the price in PROD. FillStocktakingLines creates one line per catalog goods
 * in its own transaction. Totals value each line's surplus or shortage at its price.
 * CompleteStocktaking runs inside the caller's transaction: it rejects a missing or already
 * completed document, writes an incoming document (TYP 1) for surpluses and an outgoing one (TYP
 * 2) for shortages, and then marks the stocktaking completed with its totals.
 */
#include "trade/Stocktaking.h"
#include "core/DocKind.h"

#include "trade/DocumentLines.h"

#include "core/DateFormat.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"

#include <QList>
#include <QStringList>

namespace trade {

namespace {

// One stocktaking line: `counted` from KOL, `book` from KOL2, `price` from PROD.
struct CountedLine {
    int goods = 0;
    Money counted;
    Money book;
    Money price;
};

Money MoneyOf(const QVariant& value)
{
    // NULL becomes zero, so a line filled for goods without a card has a book quantity of 0.
    return value.isNull() ? Money() : Money::fromDouble(value.toDouble());
}

QList<CountedLine> ReadCountedLines(fb::Transaction& tr, int documentKey)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT D.TVR, D.KOL, D.KOL2, D.PROD FROM DETAIL D WHERE D.LKOP=:LKOP ") + LinesInEntryOrder);
    st.setParam(QStringLiteral("LKOP"), documentKey);
    st.execute();
    QList<CountedLine> lines;
    while (st.fetch())
        lines.append({st.value(0).toInt(), MoneyOf(st.value(1)), MoneyOf(st.value(2)), MoneyOf(st.value(3))});
    st.closeCursor();
    return lines;
}

// Each line adds to at most one of the two totals, valued at its own price. For example, counted
// 7, book 10 and price 5 add 15 to the shortage.
StocktakingTotals TotalsOf(const QList<CountedLine>& lines)
{
    StocktakingTotals totals;
    for (const CountedLine& line : lines) {
        totals.surplus += line.price * SurplusOf(line.counted, line.book);
        totals.shortage += line.price * ShortageOf(line.counted, line.book);
    }
    return totals;
}

// One difference document with its lines; returns its key.
int WriteDifferenceDocument(Query& q, bool surplus, Money total, const QString& comment, const QDate& date,
                            const QList<CountedLine>& lines)
{
    const int key = NextKey(q, QStringLiteral("OPER"));
    QString etc;
    WriteListValue(etc, QStringLiteral("COMMENT"), comment);
    // A surplus is an incoming document (TYP 1, with DAT2) from StocktakingIncomePartner; a
    // shortage is an outgoing one (TYP 2, without DAT2) to WriteOffPartner. Both set SUCH and
    // SPROD to the same total.
    if (surplus)
        Execute(q,
                {QStringLiteral("INSERT INTO OPER (PRKEY, TYP, NUM, DAT1, DAT2, LPART, SUCH, SPROD, ETC)"),
                 QStringLiteral("VALUES (:PRKEY, 1, :NUM, :DAT1, :DAT2, :LPART, :SUCH, :SPROD, :ETC)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("NUM"), StocktakingDocumentNumber()},
                 {QStringLiteral("DAT1"), date},
                 {QStringLiteral("DAT2"), date},
                 {QStringLiteral("LPART"), StocktakingIncomePartner},
                 {QStringLiteral("SUCH"), total.toDouble()},
                 {QStringLiteral("SPROD"), total.toDouble()},
                 {QStringLiteral("ETC"), etc}});
    else
        Execute(q,
                {QStringLiteral("INSERT INTO OPER (PRKEY, TYP, NUM, DAT1, LPART, SUCH, SPROD, ETC)"),
                 QStringLiteral("VALUES (:PRKEY, 2, :NUM, :DAT1, :LPART, :SUCH, :SPROD, :ETC)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("NUM"), StocktakingDocumentNumber()},
                 {QStringLiteral("DAT1"), date},
                 {QStringLiteral("LPART"), WriteOffPartner},
                 {QStringLiteral("SUCH"), total.toDouble()},
                 {QStringLiteral("SPROD"), total.toDouble()},
                 {QStringLiteral("ETC"), etc}});
    // One prepared insert serves every line; LKOP is bound once, and the other parameters are
    // rebound for each line.
    fb::Statement insert(q.transaction());
    insert.prepare(QStringLiteral("INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL, UCH, PERC, PROD) "
                                  "VALUES (GEN_ID(DETAIL_PRKEY_GEN,1), :LKOP, :TVR, :KOL, :UCH, 0, :PROD)"));
    insert.setParam(QStringLiteral("LKOP"), key);
    for (const CountedLine& line : lines) {
        const Money quantity = surplus ? SurplusOf(line.counted, line.book) : ShortageOf(line.counted, line.book);
        // Lines without a difference in this document's direction are skipped, so each goods goes
        // into at most one of the two documents.
        if (quantity <= Money())
            continue;
        insert.setParam(QStringLiteral("TVR"), line.goods);
        insert.setParam(QStringLiteral("KOL"), quantity.toDouble());
        // The line's stocktaking price is used as both UCH and PROD.
        insert.setParam(QStringLiteral("UCH"), line.price.toDouble());
        insert.setParam(QStringLiteral("PROD"), line.price.toDouble());
        insert.execute();
    }
    return key;
}

} // namespace

QString StocktakingDocumentNumber()
{
    return QStringLiteral("переучет");
}

void CheckCountedQuantity(Money counted)
{
    // Zero is accepted; only negative counts are refused.
    if (counted < Money())
        throw UserError(QStringLiteral("Фактическое количество не может быть отрицательным!"));
}

Money SurplusOf(Money counted, Money book)
{
    // For example, counted 12 and book 10 give a surplus of 2 and a shortage of 0.
    return counted > book ? counted - book : Money();
}

Money ShortageOf(Money counted, Money book)
{
    return book > counted ? book - counted : Money();
}

StocktakingTotals ReadStocktakingTotals(fb::Transaction& tr, int documentKey)
{
    return TotalsOf(ReadCountedLines(tr, documentKey));
}

// The goods come from the catalog (TVR) left-joined to their cards, so goods without a card still
// get a line, with NULL quantity and price. Names beginning with '?' are left out. Returns the
// number of lines written.
int FillStocktakingLines(TdtmdlDataStoreProto& dm, int documentKey, std::optional<int> group, bool countedFromBook,
                         const std::function<void(int, int)>& progress)
{
    fb::Transaction tr(dm.dbMain);
    tr.start();
    struct Card {
        int goods;
        QVariant quantity;
        QVariant price;
    };
    QList<Card> cards;
    {
        fb::Statement select(tr);
        QString sql = QStringLiteral("select t.prkey, k.kol, k.prod from tvr t left join karts k on k.tvr=t.prkey "
                                     "where not t.lnam like '?%'");
        if (group)
            sql += QStringLiteral(" and t.lgroup=:LGROUP");
        sql += QStringLiteral(" order by t.lnam");
        select.prepare(sql);
        if (group)
            select.setParam(QStringLiteral("LGROUP"), *group);
        select.execute();
        while (select.fetch())
            cards.append({select.value(0).toInt(), select.value(1), select.value(2)});
        select.closeCursor();
    }
    if (cards.isEmpty())
        return 0;
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,PERC,PROD,KOL2) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,:KOL,0,:PROD,:KOL2)"));
    insert.setParam(QStringLiteral("LKOP"), documentKey);
    const int total = int(cards.size());
    for (int i = 0; i < total; ++i) {
        const Card& card = cards[i];
        insert.setParam(QStringLiteral("TVR"), card.goods);
        // With countedFromBook the counted quantity starts equal to the book quantity; without it,
        // or without a card, it starts at 0.
        insert.setParam(QStringLiteral("KOL"), countedFromBook && !card.quantity.isNull() ? card.quantity.toDouble() : 0.0);
        insert.setParam(QStringLiteral("PROD"), card.price);
        insert.setParam(QStringLiteral("KOL2"), card.quantity);
        insert.execute();
        if (progress && (i % 500 == 0))
            progress(i, total);
    }
    tr.commit();
    if (progress)
        progress(total, total);
    return total;
}

StocktakingCompletion CompleteStocktaking(fb::Transaction& tr, int documentKey)
{
    // The guard works in retaining mode, and startIfNeeded lets the completion run inside a
    // transaction the caller already started.
    fb::TransactionGuard work(tr, fb::TransactionGuard::Mode::Retaining);
    tr.startIfNeeded();
    Query q(tr);
    Select(q, {QStringLiteral("SELECT O.NUM, O.DAT1, O.INT1 FROM OPER O WHERE O.PRKEY=:PRKEY and O.TYP=:TYP")},
           {{QStringLiteral("PRKEY"), documentKey}, {QStringLiteral("TYP"), DocKind::Stocktaking}});
    // The key must name a document of the stocktaking kind; any other kind counts as missing.
    if (q.isEmpty())
        throw TradeError(TradeError::Reason::DocumentMissing, QStringLiteral("Документ не существует!"));
    const QString number = q.field(QStringLiteral("NUM")).asString();
    const QDate date = q.field(QStringLiteral("DAT1")).asDate();
    const bool completed = q.field(QStringLiteral("INT1")).asInteger() == 1;
    q.close();
    // INT1 1 marks a completed stocktaking; refusing it keeps the difference documents from being
    // written twice.
    if (completed)
        throw TradeError(TradeError::Reason::DocumentMissing, QStringLiteral("Документ переучета уже завершен."));

    const QList<CountedLine> lines = ReadCountedLines(tr, documentKey);
    StocktakingCompletion result;
    result.totals = TotalsOf(lines);
    const QString comment = QStringLiteral("по документу \"Переучет\" №") + number + QStringLiteral(" от ") + DateText(date);
    // A document is written only for a positive total; otherwise its key in the result stays
    // unset.
    if (result.totals.surplus > Money())
        result.incomeKey = WriteDifferenceDocument(q, true, result.totals.surplus, comment, date, lines);
    if (result.totals.shortage > Money())
        result.issueKey = WriteDifferenceDocument(q, false, result.totals.shortage, comment, date, lines);
    // Marks the stocktaking completed and stores the surplus total in SUCH and the shortage total
    // in SPROD.
    Execute(q, {QStringLiteral("UPDATE OPER O SET O.INT1=1, O.SUCH=:SUCH, O.SPROD=:SPROD WHERE O.PRKEY=:PRKEY")},
            {{QStringLiteral("SUCH"), result.totals.surplus.toDouble()},
             {QStringLiteral("SPROD"), result.totals.shortage.toDouble()},
             {QStringLiteral("PRKEY"), documentKey}});
    q.close();
    work.commit();
    return result;
}

} // namespace trade
