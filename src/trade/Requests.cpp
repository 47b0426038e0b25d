#include "trade/Requests.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Statements.h"

namespace trade {

namespace {
constexpr int RequestKind = 9;
}

QList<RequestLine> OpenRequestLines(TdtmdlDataStoreProto& dm, int partnerKey)
{
    TPrivateQuery q(dm);
    Select(*q,
           {QStringLiteral("SELECT D.PRKEY,D.TVR,D.KOL,D.KOL2,D.PROD"), QStringLiteral("FROM OPER O, DETAIL D"),
            QStringLiteral("WHERE O.TYP=:TYP_ORDER and O.LPART=:LPART and D.LKOP=O.PRKEY"),
            QStringLiteral("and D.INT1=1 and O.INT1=1")},
           {{QStringLiteral("TYP_ORDER"), RequestKind}, {QStringLiteral("LPART"), partnerKey}});
    QList<RequestLine> lines;
    for (q->first(); !q->eof(); q->next())
        lines.append({int(q->field(0).asInteger()), int(q->field(1).asInteger()), q->field(2).asMoney(),
                      q->field(3).asMoney(), q->field(4).asMoney()});
    q.free();
    return lines;
}

void AddDelivered(fb::Transaction& tr, int requestLineKey, Money quantity)
{
    tr.startIfNeeded();
    fb::Statement st(tr);
    st.prepare(QStringLiteral("UPDATE DETAIL SET KOL2=COALESCE(KOL2,0)+:KOL WHERE PRKEY=:PRKEY"));
    st.setParam(QStringLiteral("KOL"), quantity.toDouble());
    st.setParam(QStringLiteral("PRKEY"), requestLineKey);
    st.execute();
}

} // namespace trade
