#pragma once

#include "core/Money.h"
#include "reports/GoodsReport.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TDingerDataIntermediate;

namespace fb {
class Transaction;
}

// Goods received from one supplier or shipped to one buyer in a period: per
// goods item the quantity and the sum, optionally the last purchase price
// and, for a buyer, the average purchase price of what was shipped to it.
namespace reports {

struct PartnerGoodsQuery {
    bool buyer = false;
    int partner = 0;
    QDate start;
    QDate end;
    int storePrice = 0;
    bool lastPrice = false; // "Последняя Закуп.Ц."
    bool averagePrice = false; // "Средняя Закуп.Ц." (buyers only)
    QDate today; // a buyer's last purchase price looks two years back from it
};

struct PartnerGoodsRow {
    int goods = 0;
    QString name;
    QString unit;
    Money quantity;
    Money sum;
    Money lastPrice;
    Money averagePrice;
};

QList<PartnerGoodsRow> ReadPartnerGoods(fb::Transaction& tr, const PartnerGoodsQuery& query, const StepCallback& step = {});

// The average purchase price of the quantity shipped to the buyer in the
// period, the shipments attributed to the receipt lots first in, first out:
// the stock now (the goods' first card) is walked back through the goods'
// lines newest first; a shipment takes from the newest lots that were not
// still in stock after it. 0 for a quantity of 0.
Money AveragePurchasePrice(fb::Transaction& tr, int goods, int buyer, Money quantity, const QDate& start, const QDate& end);

struct PartnerGoodsLayout {
    QString partnerName;
    QString quantityFormat;
    QString priceFormat;
};
void BuildPartnerGoods(TDingerDataIntermediate& grid, const PartnerGoodsQuery& query, const QList<PartnerGoodsRow>& rows,
                       const PartnerGoodsLayout& layout);
// "Товар, полученный от поставщика Альфа" / "Товар, отгруженый покупателю Бета".
QString PartnerGoodsTitle(bool buyer, const QString& partnerName);

} // namespace reports
