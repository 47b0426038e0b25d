#pragma once

#include "core/Money.h"
#include "reports/GoodsReport.h"

class TDingerDataIntermediate;

namespace fb {
class Transaction;
}

// "Итоги": the period's sales at their sale price and at their stock price,
// the mark-up between them and its percent of the stock price.
namespace reports {

struct PeriodTotals {
    Money sale; // SPROD of the outgoing documents
    Money cost; // SUCH of the outgoing documents
    Money markup() const { return sale - cost; }
    // 0 when nothing was sold at a cost.
    Money percent() const;
};

PeriodTotals ReadPeriodTotals(fb::Transaction& tr, const QDate& start, const QDate& end);
void BuildPeriodTotals(TDingerDataIntermediate& grid, const PeriodTotals& totals, const ReportTitle& title);

} // namespace reports
