/*
 * Answers production and costing questions from the store's tables through private queries, each
 * freed before returning. The last price of a material comes from its newest incoming or
 * production line. Costing and the recipe matrix build on those prices and on the CALC_DETAIL
 * recipe lines. CopyRecipe is the only function that writes, and it works in a transaction the
 * caller owns and must commit.
 */
#include "trade/Production.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Statements.h"
#include "trade/Stock.h"

namespace trade {

// Runs in the caller's query and closes it on every return, so the query can be reused at once;
// storePrice chooses the column (1 → PROD, anything else → UCH).
Money MaterialLastPrice(Query& q, int materialKey, int storePrice)
{
    // Incoming documents first; a material never bought may be an article made here.
    for (const int kind : {1, 7}) {
        Select(q,
               {QStringLiteral("SELECT FIRST 1 D.UCH, D.PROD FROM DETAIL D, OPER O"),
                QStringLiteral("WHERE O.TYP=:INC and O.PRKEY=D.LKOP"), QStringLiteral("and D.TVR=:TVR"),
                QStringLiteral("ORDER BY O.DAT1 DESC, O.PRKEY DESC")},
               {{QStringLiteral("INC"), kind}, {QStringLiteral("TVR"), materialKey}});
        if (!q.isEmpty()) {
            const Money price = q.field(storePrice == 1 ? 1 : 0).asMoney();
            q.close();
            return price;
        }
    }
    q.close();
    return Money();
}

Money MaterialLastPrice(TdtmdlDataStoreProto& dm, int materialKey)
{
    // The store option is read once per call; the batch version below reads it once for all
    // materials.
    const int storePrice = StoreOptions(dm).Store_Price();
    TPrivateQuery q(dm);
    const Money price = MaterialLastPrice(*q, materialKey, storePrice);
    q.free();
    return price;
}

QHash<int, Money> MaterialLastPrices(TdtmdlDataStoreProto& dm, const QList<int>& materials)
{
    QHash<int, Money> prices;
    // With no materials, neither the option nor a query is touched.
    if (materials.isEmpty())
        return prices;
    const int storePrice = StoreOptions(dm).Store_Price();
    TPrivateQuery q(dm);
    for (const int material : materials) {
        // A material listed twice is read only once; later duplicates keep the first price.
        if (!prices.contains(material))
            prices.insert(material, MaterialLastPrice(*q, material, storePrice));
    }
    q.free();
    return prices;
}

Costing CalculateCosting(TdtmdlDataStoreProto& dm, const QList<RecipeLine>& recipe, Money batchSize)
{
    // May hold duplicates; MaterialLastPrices removes them, so the price lookups below always find
    // an entry.
    QList<int> materials;
    materials.reserve(recipe.size());
    for (const RecipeLine& line : recipe)
        materials.append(line.material);
    Costing costing;
    costing.lastPrices = MaterialLastPrices(dm, materials);
    for (const RecipeLine& line : recipe)
        costing.batchCost += line.quantity * costing.lastPrices.value(line.material);
    // SafeDivide takes the divisor first: here batch cost ÷ batch size, e.g. cost 50, size 10 → 5;
    // size 0 → 0.
    costing.unitCost = SafeDivide(batchSize, costing.batchCost);
    return costing;
}

QList<Shortage> ProductionShortages(TdtmdlDataStoreProto& dm, int articleKey, Money units)
{
    TPrivateQuery q(dm);
    // A material carried over with several stock cards counts all of them.
    Select(*q,
           {QStringLiteral("SELECT CD.KOL, CD.TVR, DV.LNAM, DV.EI, TVR.KOL TKOL,"),
            QStringLiteral("(SELECT SUM(K.KOL) FROM KARTS K WHERE K.TVR=CD.TVR) KKOL"),
            QStringLiteral("FROM CALC_DETAIL CD, TVR DV, TVR"), QStringLiteral("WHERE CD.TVR=DV.PRKEY"),
            QStringLiteral("and CD.LKOP=TVR.PRKEY"), QStringLiteral("and TVR.PRKEY=:TVR"), QStringLiteral("ORDER BY CD.PRKEY")},
           {{QStringLiteral("TVR"), articleKey}});
    QList<Shortage> result;
    for (q->first(); !q->eof(); q->next()) {
        // need = units × recipe quantity ÷ batch size, each step rounded to 4 decimals.
        const Money batch = q->field(QStringLiteral("TKOL")).asMoney();
        // Divisor first again: batch 10, units 3, recipe quantity 2 → 3 × 2 ÷ 10 = 0.6.
        const Money need = SafeDivide(batch, units * q->field(QStringLiteral("KOL")).asMoney());
        const Money stock = q->field(QStringLiteral("KKOL")).asMoney();
        // Only a stock strictly below the need is reported; an equal stock passes.
        if (stock < need)
            result.append({q->field(QStringLiteral("LNAM")).asString(), q->field(QStringLiteral("EI")).asString(), stock, need});
    }
    q.free();
    return result;
}

// Starts the transaction if it is not running but neither commits nor rolls back.
QList<int> CopyRecipe(fb::Transaction& tr, int prototypeKey, int articleKey)
{
    tr.startIfNeeded();
    Query q(tr);
    Select(q,
           {QStringLiteral("SELECT D.TVR, D.KOL, D.UCH"), QStringLiteral("FROM CALC_DETAIL D"),
            QStringLiteral("WHERE D.LKOP=:PRKEY"), QStringLiteral("ORDER BY D.PRKEY")},
           {{QStringLiteral("PRKEY"), prototypeKey}});
    struct Line {
        int material;
        QVariant quantity;
        QVariant price;
    };
    // All prototype lines are read and the query is closed before any insert, because NextKey and
    // Execute reuse the same query object.
    QList<Line> lines;
    for (q.first(); !q.eof(); q.next())
        lines.append({int(q.field(0).asInteger()), q.field(1).value(), q.field(2).value()});
    q.close();
    QList<int> materials;
    for (const Line& line : lines) {
        const int key = NextKey(q, QStringLiteral("CALC_DETAIL"));
        Execute(q,
                {QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,TVR,KOL,UCH,LKOP)"),
                 QStringLiteral("VALUES (:PRKEY,:TVR,:KOL,:UCH,:LKOP)")},
                {{QStringLiteral("PRKEY"), key},
                 {QStringLiteral("TVR"), line.material},
                 {QStringLiteral("KOL"), line.quantity},
                 {QStringLiteral("UCH"), line.price},
                 {QStringLiteral("LKOP"), articleKey}});
        materials.append(line.material);
    }
    return materials;
}

Money ProducedLinePrice(TdtmdlDataStoreProto& dm, int articleKey, int typeProducedUchPrice)
{
    TPrivateQuery q(dm);
    // The stock price is the fallback; it stays when the option is another value or the article
    // has no TVR row.
    Money price = StockPrice(*q, articleKey);
    if (typeProducedUchPrice == 0 || typeProducedUchPrice == 1) {
        Select(*q, {QStringLiteral("SELECT UCH, PROD FROM TVR WHERE PRKEY=:PRKEY")}, {{QStringLiteral("PRKEY"), articleKey}});
        if (!q->isEmpty())
            price = q->field(typeProducedUchPrice).asMoney();
    }
    q.free();
    return price;
}

RecipeMatrix ReadRecipeMatrix(TdtmdlDataStoreProto& dm)
{
    TPrivateQuery q(dm);
    // One transaction covers all three reads, so articles, materials and quantities come from the
    // same view of the data.
    q->transaction().start();
    RecipeMatrix m;
    // keyColumn is needed because the key column differs: first in the articles query, third in
    // the materials query.
    auto entries = [&q](const QStringList& sql, int keyColumn, QList<RecipeMatrix::Entry>& out) {
        Select(*q, sql);
        for (q->first(); !q->eof(); q->next())
            out.append(
                {int(q->field(keyColumn).asInteger()),
                 q->field(QStringLiteral("LNAM")).asString() + QLatin1Char(',') + q->field(QStringLiteral("EI")).asString()});
    };
    entries({QStringLiteral("select t.prkey,t.lnam,t.ei"), QStringLiteral("from TVR T"),
             QStringLiteral("where t.typ=1 AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("order by t.lnam")},
            0, m.articles);
    entries({QStringLiteral("SELECT distinct n.lnam, n.ei, n.prkey"), QStringLiteral("FROM TVR T,CALC_DETAIL D, tvr n"),
             QStringLiteral("WHERE t.typ=1 AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("and D.LKOP=t.prkey and n.prkey=d.tvr"),
             QStringLiteral("ORDER BY n.lnam")},
            2, m.materials);
    Select(*q,
           {QStringLiteral("SELECT t.prkey,d.tvr,d.kol"), QStringLiteral("FROM TVR T,CALC_DETAIL D"),
            QStringLiteral("WHERE t.typ=1 AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("and D.LKOP=t.prkey"),
            QStringLiteral("ORDER BY t.prkey,d.tvr")});
    // Rows come in article order, then material order; a material on two recipe lines yields two
    // entries.
    for (q->first(); !q->eof(); q->next())
        m.quantities.append({int(q->field(0).asInteger()), int(q->field(1).asInteger()), q->field(2).asMoney()});
    q.free();
    return m;
}

QString ShortageText(const QList<Shortage>& shortages, const QString& quantityFormat)
{
    QString lines;
    for (const Shortage& s : shortages)
        lines += QStringLiteral("\r   ") + s.name + QLatin1Char(',') + s.unit + QStringLiteral(": есть ")
            + FormatFloat(quantityFormat, s.stock.toDouble()) + QStringLiteral(", надо ")
            + FormatFloat(quantityFormat, s.need.toDouble());
    return QStringLiteral("Не хватает составляющих для товара ") + lines + QStringLiteral("\rВводите строку заново!");
}

} // namespace trade
