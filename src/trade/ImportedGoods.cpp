/*
 * Turns spreadsheet rows into imported lines and remembers, per partner, which catalog goods each
 * imported name stands for (IMPTVR). It also stores goods codes and a supplier's column settings,
 * and appends the chosen lines to an incoming document. Names are matched through NameKey, which
 * drops trailing blanks as the engine does, so an in-memory look-up agrees with the engine's own
 * comparison. GoodsForNames, PairName, StoreImportedCodes and AppendWaybillLines each start the
 * transaction of a private query, run all their statements in it and end with free(). NamePairing
 * works inside a transaction it is given and reads the partner's existing names once when it is
 * built.
 */
#include "trade/ImportedGoods.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Transaction.h"
#include "sheets/ImportRows.h"
#include "trade/PartnerValues.h"
#include "trade/Receipts.h"
#include "trade/Statements.h"
#include "trade/Stock.h"

#include <QHash>
#include <QSet>

namespace trade {

namespace {

// Bound as the key column of every insert in this file.
const QString kPrkey = QStringLiteral("PRKEY");

// The engine compares texts without their trailing blanks.
QString NameKey(const QString& name)
{
    // Only spaces at the end are dropped: "Bolt  " and "Bolt" give the same key, while leading
    // blanks and other whitespace stay part of it.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] == QLatin1Char(' '))
        --end;
    return name.left(end);
}

// Stores pairs of names and goods of one partner in one transaction, each
// statement prepared once however many names there are. The partner's
// names already paired are read once: a new name is inserted without
// looking through the table (which has no index for a name).
class NamePairing {
public:
    // m_paired is filled before any pair is made, so pair() can choose between update and insert
    // without a query.
    NamePairing(fb::Transaction& tr, int partner) : m_update(tr), m_insert(tr), m_keys(tr), m_partner(partner)
    {
        Query read(tr);
        Select(read, {QStringLiteral("SELECT I.LNAM FROM IMPTVR I WHERE I.LPART=:LPART")}, {{QStringLiteral("LPART"), partner}});
        for (; !read.eof(); read.next())
            m_paired.insert(NameKey(read.field(0).asString()));
        read.close();
    }

    void pair(const QString& name, const QString& unit, int goods)
    {
        // A name already paired gets its goods replaced; the update matches LNAM as the engine
        // compares, so a stored name differing only by trailing blanks is the row updated.
        if (m_paired.contains(NameKey(name))) {
            Execute(m_update,
                    {QStringLiteral("UPDATE IMPTVR"), QStringLiteral("SET TVR=:TVR"), QStringLiteral("WHERE LNAM=:LNAM"),
                     QStringLiteral("and LPART=:LPART")},
                    {{QStringLiteral("TVR"), goods}, {QStringLiteral("LNAM"), name}, {QStringLiteral("LPART"), m_partner}});
            return;
        }
        // The name is stored as given (both callers cut it to 255 characters) and the unit is cut
        // to 8; the key comes from NextKey on m_keys.
        Execute(m_insert,
                {QStringLiteral("INSERT INTO IMPTVR(PRKEY,LNAM,EI,TVR,LPART)"),
                 QStringLiteral("VALUES(:PRKEY,:LNAM,:EI,:TVR,:LPART)")},
                {{kPrkey, NextKey(m_keys, QStringLiteral("IMPTVR"))},
                 {QStringLiteral("LNAM"), name},
                 {QStringLiteral("EI"), unit.left(8)},
                 {QStringLiteral("TVR"), goods},
                 {QStringLiteral("LPART"), m_partner}});
        // Recorded so a second call for the same name on this object updates the row just inserted
        // instead of inserting another.
        m_paired.insert(NameKey(name));
    }

private:
    Query m_update;
    Query m_insert;
    Query m_keys;
    int m_partner;
    QSet<QString> m_paired;
};

const QString kName = QStringLiteral("PN_TVRNAME");
const QString kUnit = QStringLiteral("PN_EI");
const QString kQuantity = QStringLiteral("PN_KOL");
const QString kPrice = QStringLiteral("PN_UCH");
const QString kSalePrice = QStringLiteral("PN_PRODPRICE");
const QString kCode = QStringLiteral("PN_GOODSCODE");

} // namespace

// The limits are the column widths: name 255, unit 8, code 25; price, quantity, goods and sale
// price pass unchanged.
ImportedLine FittedLine(ImportedLine line)
{
    line.name = line.name.left(255);
    line.unit = line.unit.left(8);
    line.code = line.code.left(25);
    return line;
}

QList<ImportedLine> ImportedLinesOf(const QList<sheets::ImportedRow>& rows)
{
    QList<ImportedLine> lines;
    lines.reserve(rows.size());
    for (const sheets::ImportedRow& row : rows)
        lines.append(FittedLine({row.name, row.unit, row.code, row.price, row.quantity, -1, row.salePrice}));
    return lines;
}

QList<NamePair> PairedGoods(TdtmdlDataStoreProto& dm, const QStringList& names, int partner)
{
    // The partner's pairs in one read (the table has no index for a name).
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT I.LNAM, I.TVR, T.LNAM"), QStringLiteral("FROM IMPTVR I"),
            QStringLiteral("LEFT JOIN TVR T ON T.PRKEY=I.TVR"), QStringLiteral("WHERE I.LPART=:LPART"),
            QStringLiteral("ORDER BY I.PRKEY")},
           {{QStringLiteral("LPART"), partner}});
    // Keyed by NameKey and read in PRKEY order, so the oldest pair of a name is kept; a pair whose
    // goods are gone from TVR gets an empty goodsName from the LEFT JOIN.
    QHash<QString, NamePair> pairs;
    for (q->first(); !q->eof(); q->next()) {
        const QString name = NameKey(q->field(0).asString());
        // The first pair of a name counts, as a look-up by the name would find it.
        if (!pairs.contains(name))
            pairs.insert(name, {int(q->field(1).asInteger()), q->field(2).asString()});
    }
    q.free();
    QList<NamePair> result;
    result.reserve(names.size());
    for (const QString& name : names)
        result.append(pairs.value(NameKey(name)));
    return result;
}

void PairName(TdtmdlDataStoreProto& dm, const QString& name, const QString& unit, int goods, int partner)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    // A fresh NamePairing reads all of the partner's paired names, even for this single pair.
    NamePairing(q->transaction(), partner).pair(name.left(255), unit, goods);
    q.free();
}

QList<int> GoodsForNames(TdtmdlDataStoreProto& dm, const QList<NewName>& names, int partner)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    QList<int> keys;
    {
        // Queries of the private query's transaction: gone before it ends.
        Query find(q->transaction());
        Query goodsKeys(q->transaction());
        NamePairing pairing(q->transaction(), partner);
        QHash<QString, int> made;
        for (const NewName& entry : names) {
            const QString name = entry.name.left(255);
            // made holds the names already handled in this call, so a repeated name reuses its key
            // without another query; 0 means not yet known.
            int key = made.value(NameKey(name), 0);
            if (key == 0) {
                Select(find, {QStringLiteral("SELECT PRKEY FROM TVR WHERE LNAM=:LNAM")}, {{QStringLiteral("LNAM"), name}});
                key = find.isEmpty() ? 0 : int(find.field(0).asInteger());
                find.close();
            }
            // Only a TVR row whose name matches (as the engine compares) is reused; otherwise a
            // new goods row is inserted with the unit cut to 8.
            if (key == 0) {
                key = NextKey(goodsKeys, QStringLiteral("TVR"));
                Execute(*q, {QStringLiteral("INSERT INTO TVR(PRKEY,LNAM,EI)"), QStringLiteral("VALUES(:PRKEY,:LNAM,:EI)")},
                        {{kPrkey, key}, {QStringLiteral("LNAM"), name}, {QStringLiteral("EI"), entry.unit.left(8)}});
            }
            made.insert(NameKey(name), key);
            // Every entry is paired, including goods that already existed, so the partner's pair
            // points at the key returned.
            pairing.pair(name, entry.unit, key);
            // One key per entry, repeated names included, in the order of names.
            keys.append(key);
        }
    }
    q.free();
    return keys;
}

void StoreImportedCodes(TdtmdlDataStoreProto& dm, const QList<QPair<int, QString>>& codes)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    for (const auto& [goods, code] : codes) {
        // Codes are trimmed and cut to 25 characters; goods 0 or -1 and empty codes are skipped
        // without a statement.
        const QString trimmed = code.trimmed().left(25);
        if (goods == 0 || goods == -1 || trimmed.isEmpty())
            continue;
        Execute(*q, {QStringLiteral("update tvr set barcode=:barcode where prkey=:prkey")},
                {{QStringLiteral("barcode"), trimmed}, {QStringLiteral("prkey"), goods}});
    }
    q.free();
}

WaybillColumns ReadWaybillColumns(TdtmdlDataStoreProto& dm, int supplier)
{
    // All six settings come from the one ETC text of the supplier's PARTS row.
    const QString list = dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("ETC"), supplier);
    return {ReadListValue(list, kName),  ReadListValue(list, kUnit),      ReadListValue(list, kQuantity),
            ReadListValue(list, kPrice), ReadListValue(list, kSalePrice), ReadListValue(list, kCode)};
}

void WriteWaybillColumns(TdtmdlDataStoreProto& dm, int supplier, const WaybillColumns& columns)
{
    // Written together as partner values under the same six keys that ReadWaybillColumns reads.
    WritePartnerValues(dm, supplier,
                       {{kName, columns.name},
                        {kUnit, columns.unit},
                        {kQuantity, columns.quantity},
                        {kPrice, columns.price},
                        {kSalePrice, columns.salePrice},
                        {kCode, columns.code}});
}

int AppendWaybillLines(TdtmdlDataStoreProto& dm, int document, const QList<ImportedLine>& lines, int storePrice,
                       const LineProgress& progress)
{
    // total counts only lines with goods: five lines of which two have goods -1 report progress
    // out of 3.
    int total = 0;
    for (const ImportedLine& line : lines)
        total += line.goods != -1 ? 1 : 0;
    TPrivateQuery q(dm);
    q->transaction().start();
    int written = 0;
    {
        // One prepared statement each for the keys, the stock-card prices and the lines.
        Query keys(q->transaction());
        Query prices(q->transaction());
        for (const ImportedLine& line : lines) {
            if (line.goods == -1)
                continue;
            Money sale;
            // With storePrice 1, sale stays empty and PROD becomes the purchase price; otherwise
            // the recommended price, else the stock card's. Example: salePrice 0, stock price 0,
            // price 12.50 gives PROD 12.50.
            if (storePrice != 1)
                sale = line.salePrice != Money() ? line.salePrice : StockPrice(prices, line.goods);
            if (sale == Money())
                sale = line.price;
            // Quantity, purchase and sale price are checked together for each line before its
            // insert.
            CheckLineFits(line.quantity, line.price, sale);
            Execute(*q,
                    {QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PROD)"),
                     QStringLiteral("VALUES(:PRKEY,:LKOP,:TVR,:KOL,:UCH,:PROD)")},
                    {{kPrkey, NextKey(keys, QStringLiteral("DETAIL"))},
                     {QStringLiteral("LKOP"), document},
                     {QStringLiteral("TVR"), line.goods},
                     {QStringLiteral("KOL"), line.quantity.toDouble()},
                     {QStringLiteral("UCH"), line.price.toDouble()},
                     {QStringLiteral("PROD"), sale.toDouble()}});
            ++written;
            // Progress is asked after each line written; false returns -1 at once, without
            // reaching q.free().
            if (progress && !progress(written, total))
                return -1;
        }
    }
    q.free();
    return written;
}

} // namespace trade
