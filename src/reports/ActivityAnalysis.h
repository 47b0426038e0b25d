#pragma once

#include "core/Money.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"

#include <QDate>
#include <QList>
#include <QString>

class TDingerDataIntermediate;

namespace fb {
class Transaction;
}

// The activity analysis ("Анализ хозяйственной деятельности", OPER.TYP 103):
// nine figures of a period, from the goods received (a sale-price store) or
// shipped (a purchase-price store) at purchase and sale prices, the markup,
// the takings and the services sold, down to the costs and the net income.
// Every figure row keeps its exact value in ROW_VAL01; later figures are
// worked out from those values, not from the two decimals shown.
namespace reports {

// Goods lines summed by equal quantity and prices: count × the rounded products.
struct PricedLines {
    Money quantity;
    Money uch;
    Money prod;
    int count = 0;
};

struct ActivityData {
    Money purchase; // Σ SUCH of the documents counted
    Money sale; // Σ SPROD of the documents counted
    QList<PricedLines> soldServices; // service lines of outgoing documents
    Money takings; // payments and prepayments received
    QList<PricedLines> paidServices; // service lines of paid documents, each once
    struct Cost {
        int reason = 0;
        QString text;
        Money sum;
    };
    QList<Cost> costs; // money out by cost reason, in text order
};

// The figures of a period, read in the transaction by grouped statements.
ActivityData ReadActivity(fb::Transaction& tr, const QDate& start, const QDate& end, int storePrice,
                          const StepCallback& step = {});

void BuildActivityAnalysis(TDingerDataIntermediate& grid, const ActivityData& data, const ReportTitle& title);

// The exact value of a figure row (tag "ROW_PUREINCOMETOTAL" etc.) of a built
// or loaded analysis. A missing row is std::logic_error; a value that is not
// a number UserError with the tag, a line break and "ROW_VAL01".
Money ActivityFigure(const TDingerDataIntermediate& grid, const QString& tag);

} // namespace reports
