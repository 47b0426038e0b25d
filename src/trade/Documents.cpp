#include "trade/Documents.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/FbError.h"
#include "trade/Statements.h"
#include "trade/TradeError.h"

namespace trade {

void RecordHistory(TdtmdlDataStoreProto& dm, int documentKind, int documentKey, int userKey, const QDateTime& at)
{
    if (userKey == 0 || documentKey == 0)
        return;
    TPrivateQuery q(dm);
    q->transaction().start();
    const int key = NextKey(*q, QStringLiteral("HISTORY"));
    Execute(*q, {QStringLiteral("INSERT INTO HISTORY(PRKEY,TYP,LDOC,LUSER,DAT)"),
                 QStringLiteral("VALUES(:PRKEY,:TYP,:LDOC,:LUSER,:DAT)")},
            {{QStringLiteral("PRKEY"), key},
             {QStringLiteral("TYP"), documentKind},
             {QStringLiteral("LDOC"), documentKey},
             {QStringLiteral("LUSER"), userKey},
             {QStringLiteral("DAT"), at}});
    q.free();
}

void ProbeDocumentDeletion(TdtmdlDataStoreProto& dm, int documentKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    try {
        Execute(*q, {QStringLiteral("DELETE FROM OPER O"), QStringLiteral("WHERE O.PRKEY=:PRKEY")},
                {{QStringLiteral("PRKEY"), documentKey}});
    } catch (const fb::Error& e) {
        if (e.exceptionName() == QLatin1String("E_DOCISPAYED") || e.text().contains(QLatin1String("E_DOCISPAYED")))
            throw TradeError(TradeError::Reason::DocumentPaid,
                             QStringLiteral("За документ уже внесены деньги!\rСперва верните деньги, а потом удаляйте документ!"),
                             TradeError::Presentation::Error, QStringLiteral("Ошибка!"));
        throw;
    }
    // Only a probe: the query's scope rolls the deletion back.
}

void SetGoodsBarcode(TdtmdlDataStoreProto& dm, int goodsKey, const QString& code)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    Execute(*q, {QStringLiteral("UPDATE TVR T"), QStringLiteral("SET T.BARCODE=:BARCODE"), QStringLiteral("WHERE T.PRKEY=:PRKEY")},
            {{QStringLiteral("BARCODE"), code}, {QStringLiteral("PRKEY"), goodsKey}});
    q.free();
}

QList<PartnerName> DocumentPartners(TdtmdlDataStoreProto& dm, int partnerKind)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT V.PRKEY, V.LNAM FROM PARTS V"), QStringLiteral("WHERE V.TYP=:TYP"),
                QStringLiteral("AND (NOT V.LNAM LIKE '?%') AND (NOT V.PRKEY IN (-3))"), QStringLiteral("ORDER BY V.LNAM")},
           {{QStringLiteral("TYP"), partnerKind}});
    QList<PartnerName> partners;
    for (q->first(); !q->eof(); q->next())
        partners.append({q->field(QStringLiteral("LNAM")).asString().left(255), int(q->field(QStringLiteral("PRKEY")).asInteger())});
    q.free();
    return partners;
}

int CreatePriceTagDocument(TdtmdlDataStoreProto& dm, const QList<int>& goodsKeys)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    QList<Money> prices;
    for (int goods : goodsKeys) {
        Select(*q, {QStringLiteral("SELECT K.PROD FROM KARTS K WHERE K.TVR=:TVR")}, {{QStringLiteral("TVR"), goods}});
        prices << (q->isEmpty() ? Money() : q->field(0).asMoney());
    }
    const int document = NextKey(*q, QStringLiteral("OPER"));
    Execute(*q, {QStringLiteral("INSERT INTO OPER (PRKEY,TYP) VALUES (:PRKEY,:TYP)")},
            {{QStringLiteral("PRKEY"), document}, {QStringLiteral("TYP"), 14}});
    for (qsizetype i = 0; i < goodsKeys.size(); ++i)
        Execute(*q, {QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,PROD) VALUES "
                                    "(GEN_ID(DETAIL_BACK_PRKEY_GEN,-1),:LKOP,:TVR,:PROD)")},
                {{QStringLiteral("LKOP"), document}, {QStringLiteral("TVR"), goodsKeys[i]}, {QStringLiteral("PROD"), prices[i].toDouble()}});
    q.free();
    return document;
}

void DeletePriceTagDocument(TdtmdlDataStoreProto& dm, int documentKey)
{
    TPrivateQuery q(dm);
    q->transaction().start();
    Execute(*q, {QStringLiteral("DELETE FROM DETAIL D WHERE D.LKOP=:LKOP")}, {{QStringLiteral("LKOP"), documentKey}});
    Execute(*q, {QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY and O.TYP=14")}, {{QStringLiteral("PRKEY"), documentKey}});
    q.free();
}

} // namespace trade
