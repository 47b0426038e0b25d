#pragma once

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class TdtmdlDataStoreProto;

// The sales chart of one goods item: the quantities shipped in outgoing
// documents over a period, one bar per day or per month.
namespace reports {

enum class ChartGrouping { ByDays = 0, ByMonths = 1 };

// "По дням", "По месяцам".
QString ChartGroupingText(ChartGrouping grouping);

struct ChartBar {
    QDate label; // the end of the bar's interval: the next day, or the month's last day
    Money quantity;
};

// The quantities shipped per calendar day in the period (days without sales left out).
QMap<QDate, Money> ReadDailySales(TdtmdlDataStoreProto& dm, int goodsKey, const QDateTime& start, const QDateTime& end);

// The bars of the period: by days one bar for each day from the start's day
// to the end, labelled with the day after it; by months one bar for each
// month from the start's month to the end's, labelled with its last day.
// No bars at all when nothing was sold.
QList<ChartBar> ChartBars(const QMap<QDate, Money>& dailySales, const QDateTime& start, const QDateTime& end,
                          ChartGrouping grouping);

// "Отгрузка товара " + the goods name.
QString SalesChartCaption(const QString& goodsName);
// The caption, " за период с ", start, " по ", end, and the grouping in brackets on a second line.
QString SalesChartTitle(const QString& caption, const QDateTime& start, const QDateTime& end, ChartGrouping grouping);

} // namespace reports
