#pragma once

#include "core/Money.h"

class TdtmdlDataStoreProto;

// Stock look-ups on the goods' stock card (KARTS): what document kinds read
// for a goods item that has just been picked.
namespace TfrmKarts {
// KARTS.PROD of the goods' stock card; 0 when it has none.
Money StockPrice(TdtmdlDataStoreProto& dm, int goodsKey);
// KARTS.KOL of the goods' stock card; 0 when it has none.
Money StockQuantity(TdtmdlDataStoreProto& dm, int goodsKey);
} // namespace TfrmKarts
