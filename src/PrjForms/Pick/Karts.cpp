/*
 * Forwards the stock-card price and quantity look-ups for picked goods to the trade module's
 * functions of the same names.
 */
#include "Pick/Karts.h"

#include "trade/Stock.h"

Money TfrmKarts::StockPrice(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return trade::StockPrice(dm, goodsKey);
}

Money TfrmKarts::StockQuantity(TdtmdlDataStoreProto& dm, int goodsKey)
{
    return trade::StockQuantity(dm, goodsKey);
}
