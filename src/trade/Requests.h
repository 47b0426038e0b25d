#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Deliveries against customer requests (OPER.TYP 9): the lines still open
// and the delivered quantity (KOL2) of a request line.
namespace trade {

struct RequestLine {
    int key = 0; // DETAIL.PRKEY of the request line
    int goods = 0;
    Money ordered; // KOL
    Money delivered; // KOL2
    Money price; // PROD
};

// The open lines (INT1 1) of the partner's requests in work (INT1 1), in the
// order the server gives them.
QList<RequestLine> OpenRequestLines(TdtmdlDataStoreProto& dm, int partnerKey);

// Raises a request line's delivered quantity by the quantity, in the given
// transaction, so that it is kept or taken back together with the rest of
// that transaction's work.
void AddDelivered(fb::Transaction& tr, int requestLineKey, Money quantity);

// The combined price list's row of the goods (PRICES): base price, release
// price and percent; none when the goods are not listed.
struct ListPrice {
    Money uch;
    Money prod;
    Money perc;
};
std::optional<ListPrice> PriceListEntry(TdtmdlDataStoreProto& dm, int goods);

// The spreadsheet column settings of a buyer's requests, kept in the buyer's
// value list (PARTS.ETC): "DO_TVRNAME", "DO_EI", "DO_KOL", "DO_PRODPRICE" and
// "DO_ImportProdPrice" ("Y" or "N").
struct RequestImportSettings {
    QString name;
    QString unit;
    QString quantity;
    QString price;
    bool importPrice = false;
};
RequestImportSettings ReadRequestImportSettings(TdtmdlDataStoreProto& dm, int buyer);
// Writes them into the buyer's value list, keeping its other entries.
void WriteRequestImportSettings(TdtmdlDataStoreProto& dm, int buyer, const RequestImportSettings& settings);


} // namespace trade
