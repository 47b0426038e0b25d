#include "Karts.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"

namespace {

// The first row's value of a one-column statement on KARTS for the goods.
Money ReadStockValue(TdtmdlDataStoreProto& dm, const QString& sql, int goodsKey)
{
    TPrivateQuery query(dm);
    Money result;
    query->sql = QStringList{sql};
    query->setParam(QStringLiteral("TVR"), goodsKey);
    query->transaction().startIfNeeded();
    query->open();
    if (!query->isEmpty())
        result = query->field(0).asMoney();
    query->close();
    query.free();
    return result;
}

} // namespace

Money TfrmKarts::StockPrice(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return ReadStockValue(dm, QStringLiteral("SELECT PROD FROM KARTS WHERE TVR=:TVR"), goodsKey);
}

Money TfrmKarts::StockQuantity(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return ReadStockValue(dm, QStringLiteral("SELECT KOL FROM KARTS WHERE TVR=:TVR"), goodsKey);
}
