#pragma once

#include "core/Money.h"
#include "reports/SavedReports.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TDingerDataIntermediate;

namespace fb {
class Transaction;
}

// The goods report ("Товарный отчёт", OPER.TYP 3): the period's incoming and
// production documents, then its outgoing documents and production
// write-offs, each with its sum; in a purchase-price store also the balance
// carried from the previous goods report and the closing balance.
namespace reports {

struct GoodsReportDocument {
    int key = 0; // the document to open (a write-off's production document)
    int partnerKey = 0;
    QString partner;
    QString city;
    QString number;
    QDate date;
    Money sum; // SPROD of an income, SUCH of an issue
    std::optional<Money> release; // SPROD of an issue; none for a production write-off
};

struct GoodsReportData {
    bool keepsBalance = false; // a purchase-price store
    Money opening;
    QList<GoodsReportDocument> income;
    QList<GoodsReportDocument> issue;
};

// The figures of a period, read in the transaction (three statements).
GoodsReportData ReadGoodsReport(fb::Transaction& tr, const QDate& start, const QDate& end, int storePrice,
                                const StepCallback& step = {});

struct ReportTitle {
    QString storeCaption;
    QDate start;
    QDate end;
    int storePrice = 0; // "Store_Price": 0 sale prices, 1 purchase prices
};

// Lays the report out in the grid.
void BuildGoodsReport(TDingerDataIntermediate& grid, const GoodsReportData& data, const ReportTitle& title);

struct GoodsReportTotals {
    Money income;
    Money issue;
    Money balance;
};
// The totals a built or loaded grid shows (0 for a row it lacks).
GoodsReportTotals GoodsReportTotalsOf(const TDingerDataIntermediate& grid);

// The document key of a cell that opens a document; 0 for any other cell.
int GoodsReportDocumentAt(const TDingerDataIntermediate& grid, int col, int row);

} // namespace reports
