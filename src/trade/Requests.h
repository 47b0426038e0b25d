#pragma once

#include "core/Money.h"

#include <QList>

class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Deliveries against customer requests (OPER.TYP 9): the lines still open
// and the delivered quantity (KOL2) of a request line.
namespace trade {

struct RequestLine {
    int key = 0;        // DETAIL.PRKEY of the request line
    int goods = 0;
    Money ordered;      // KOL
    Money delivered;    // KOL2
    Money price;        // PROD
};

// The open lines (INT1 1) of the partner's requests in work (INT1 1), in the
// order the server gives them.
QList<RequestLine> OpenRequestLines(TdtmdlDataStoreProto& dm, int partnerKey);

// Raises a request line's delivered quantity by the quantity, in the given
// transaction, so that it is kept or taken back together with the rest of
// that transaction's work.
void AddDelivered(fb::Transaction& tr, int requestLineKey, Money quantity);

} // namespace trade
