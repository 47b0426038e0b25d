#pragma once

#include "core/Money.h"
#include "core/DocKind.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TDingerDataIntermediate;
class Query;

namespace fb {
class Transaction;
}

// The cash report ("Отчет по кассе", OPER.TYP 101): one row per day of the
// period that has money records, one column per reason, money in (payments
// for documents and buyers' prepayments, all under "Оплата продажи") then
// money out (by reason; supplier prepayments under "Оплата поставщику"),
// each block with its total, and the cash at the end of every day. A saved
// report keeps its closing cash in SUM2; the next report starts from it.
namespace reports {

// The fixed reasons: money in for a sale, money out to a supplier.
inline constexpr int SaleReason = 2;
inline constexpr int SupplierReason = 1;

struct CashReason {
    int key = 0;
    QString text;
};

// The money of one day under one reason.
struct CashRecord {
    QDate day;
    int reason = 0;
    Money amount;
};

struct CashReportData {
    // SUM2 of the latest report before the period; none for the first report.
    std::optional<Money> carried;
    QList<CashReason> incomeReasons; // the sale reason first
    QList<CashReason> issueReasons; // the supplier reason first
    QList<CashRecord> income;
    QList<CashRecord> issue;
};

// The figures of a period, read in the transaction: money summed per day and
// reason by the engine.
CashReportData ReadCashReport(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step = {});

// Lays the report out starting from the cash at the start; returns the cash at the end.
Money BuildCashReport(TDingerDataIntermediate& grid, const CashReportData& data, Money startBalance, const ReportTitle& title);

// The cash at the end that a built or loaded report shows (its total row's
// day balance); std::logic_error when the grid is not a cash report's.
Money CashReportEndBalance(const TDingerDataIntermediate& grid);
// The cash at the start of a built or loaded report: its end less the money
// in plus the money out of its total row.
Money CashReportStartBalance(const TDingerDataIntermediate& grid);

// What a cell of the report lists: the money in or out of its day (a
// reason's column of money out lists that reason's documents).
struct CashCell {
    enum Kind { None, Income, Issue } kind = None;
    QDate day;
    int reason = 0;
};
CashCell CashCellAt(const TDingerDataIntermediate& grid, int col, int row);

// Puts the drill-down statement of a cell on a query; the caller opens it.
// Its rows: PRKEY, DAT1, NUM, REASON, SUM1.
void PrepareCashDocuments(Query& q, const CashCell& cell);

} // namespace reports
