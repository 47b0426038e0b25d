/*
 * Reads and updates customer-request data: the open lines of a partner's requests, the delivered
 * quantity of a request line, the price-list row of a goods item, and a buyer's import column
 * settings kept in the partner's value list. The reading functions each use a private query and
 * free it before returning, while AddDelivered works in the caller's transaction.
 */
#include "trade/Requests.h"
#include "core/DocKind.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/PartnerValues.h"
#include "trade/Statements.h"
#include "core/ValueList.h"

namespace trade {

QList<RequestLine> OpenRequestLines(TdtmdlDataStoreProto& dm, int partnerKey)
{
    TPrivateQuery q(dm);
    // Both the line and its request need INT1 equal to 1; the fields are read by position, in the
    // select's order.
    Select(*q,
           {QStringLiteral("SELECT D.PRKEY,D.TVR,D.KOL,D.KOL2,D.PROD"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE O.TYP=:TYP_ORDER and O.LPART=:LPART and D.LKOP=O.PRKEY"),
            QStringLiteral("and D.INT1=1 and O.INT1=1")},
           {{QStringLiteral("TYP_ORDER"), DocKind::Request}, {QStringLiteral("LPART"), partnerKey}});
    QList<RequestLine> lines;
    for (q->first(); !q->eof(); q->next())
        lines.append({int(q->field(0).asInteger()), int(q->field(1).asInteger()), q->field(2).asMoney(), q->field(3).asMoney(),
                      q->field(4).asMoney()});
    q.free();
    return lines;
}

void AddDelivered(fb::Transaction& tr, int requestLineKey, Money quantity)
{
    tr.startIfNeeded();
    fb::Statement st(tr);
    // COALESCE counts a NULL KOL2 as zero, so delivering 3 onto a line with none gives 3; a key
    // that matches no line updates nothing and raises no error.
    st.prepare(QStringLiteral("UPDATE DETAIL SET KOL2=COALESCE(KOL2,0)+:KOL WHERE PRKEY=:PRKEY"));
    st.setParam(QStringLiteral("KOL"), quantity.toDouble());
    st.setParam(QStringLiteral("PRKEY"), requestLineKey);
    st.execute();
}

std::optional<ListPrice> PriceListEntry(TdtmdlDataStoreProto& dm, int goods)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT PROD,UCH,PERC FROM PRICES"), QStringLiteral("WHERE LTVR=:ILTVR")},
           {{QStringLiteral("ILTVR"), goods}});
    std::optional<ListPrice> entry;
    // The fields are read by name because the select's order differs from ListPrice's; only the
    // first row is used.
    if (!q->isEmpty())
        entry = ListPrice{q->field(QStringLiteral("UCH")).asMoney(), q->field(QStringLiteral("PROD")).asMoney(),
                          q->field(QStringLiteral("PERC")).asMoney()};
    q.free();
    return entry;
}

namespace {

const QString kName = QStringLiteral("DO_TVRNAME");
const QString kUnit = QStringLiteral("DO_EI");
const QString kQuantity = QStringLiteral("DO_KOL");
const QString kPrice = QStringLiteral("DO_PRODPRICE");
const QString kImportPrice = QStringLiteral("DO_ImportProdPrice");

} // namespace

RequestImportSettings ReadRequestImportSettings(TdtmdlDataStoreProto& dm, int buyer)
{
    const QString list = dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("ETC"), buyer);
    // Only the exact text Y turns importPrice on; any other value, or none, gives false.
    return {ReadListValue(list, kName), ReadListValue(list, kUnit), ReadListValue(list, kQuantity), ReadListValue(list, kPrice),
            ReadListValue(list, kImportPrice) == QLatin1String("Y")};
}

void WriteRequestImportSettings(TdtmdlDataStoreProto& dm, int buyer, const RequestImportSettings& settings)
{
    WritePartnerValues(dm, buyer,
                       {{kName, settings.name},
                        {kUnit, settings.unit},
                        {kQuantity, settings.quantity},
                        {kPrice, settings.price},
                        {kImportPrice, settings.importPrice ? QStringLiteral("Y") : QStringLiteral("N")}});
}

} // namespace trade
