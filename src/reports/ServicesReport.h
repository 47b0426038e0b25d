#pragma once

#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"
#include "reports/TurnoverSheet.h"

#include <QDate>
#include <QList>

class TDingerDataIntermediate;

namespace fb {
class Transaction;
}

// The services sales report ("Реализация услуг", OPER.TYP 12): the quantity
// and sum of every service sold in the period, by group, as the turnover
// sheet lists goods.
namespace reports {

// Every service in group and name order with its income quantity and its
// issue quantity and sum (at the line's sale price) in the period.
QList<TurnoverGoods> ReadServicesSales(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step = {});

// Lays the report out: each group with its services that moved and its total.
void BuildServicesReport(TDingerDataIntermediate& grid, const QList<TurnoverGoods>& services, const ReportTitle& title);

// The service of a cell that lists its sales; 0 for any other cell.
int ServicesReportGoodsAt(const TDingerDataIntermediate& grid, int col, int row);

} // namespace reports
