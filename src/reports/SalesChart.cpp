/*
 * Turns one goods item's shipments in issue documents into chart bars. ReadDailySales groups the
 * shipped quantities by calendar day into a date-ordered map. ChartBars walks the period by days
 * or by months and sums that map over each bar's interval, so days without sales add nothing. The
 * caption and title functions only build the chart's text.
 */
#include "reports/SalesChart.h"
#include "core/DocKind.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "reports/ReportLayout.h"
#include "reports/SavedReports.h"
#include "trade/Statements.h"

namespace reports {

QString ChartGroupingText(ChartGrouping grouping)
{
    return grouping == ChartGrouping::ByDays ? QStringLiteral("По дням") : QStringLiteral("По месяцам");
}

QMap<QDate, Money> ReadDailySales(TdtmdlDataStoreProto& dm, int goodsKey, const QDateTime& start, const QDateTime& end)
{
    QMap<QDate, Money> sales;
    TPrivateQuery q(dm);
    trade::Select(
        *q,
        {QStringLiteral("SELECT Y,M,D,SUM(KOL) KOL FROM ("),
         QStringLiteral(" SELECT EXTRACT(YEAR FROM O.DAT1) Y,EXTRACT(MONTH FROM O.DAT1) M,EXTRACT(DAY FROM O.DAT1) D,D.KOL"),
         QStringLiteral(" from OPER O, DETAIL D, PARTS P"), QStringLiteral(" WHERE D.TVR=:TVR and P.PRKEY=O.LPART"),
         QStringLiteral(" and O.PRKEY=D.LKOP and O.TYP IN (:ISS)"), QStringLiteral(" and O.DAT1 BETWEEN :SDAT AND :EDAT)"),
         QStringLiteral("GROUP BY Y,M,D")},
        {{QStringLiteral("TVR"), goodsKey},
         {QStringLiteral("ISS"), DocKind::Issue},
         {QStringLiteral("SDAT"), start},
         {QStringLiteral("EDAT"), end}});
    // Each result row is one year, month and day group; the date is rebuilt from its three parts
    // and the quantity is added onto a zero Money.
    for (; !q->eof(); q->next())
        sales[QDate(int(q->field(0).asInteger()), int(q->field(1).asInteger()), int(q->field(2).asInteger()))]
            += q->field(3).asMoney();
    q.free();
    return sales;
}

QList<ChartBar> ChartBars(const QMap<QDate, Money>& dailySales, const QDateTime& start, const QDateTime& end,
                          ChartGrouping grouping)
{
    QList<ChartBar> bars;
    // An empty map yields no bars at all, even for a period of many days.
    if (dailySales.isEmpty())
        return bars;
    const auto sumOf = [&](const QDate& from, const QDate& to) {
        Money sum;
        // lowerBound jumps to the first sale on or after from, and the walk stops past to, so both
        // ends of the interval count.
        for (auto it = dailySales.lowerBound(from); it != dailySales.cend() && it.key() <= to; ++it)
            sum += it.value();
        return sum;
    };
    if (grouping == ChartGrouping::ByDays) {
        // A day is taken while its midnight is not after end. Example: start on the 1st at 10:00
        // and end on the 3rd at 23:59:59 give the 1st, 2nd and 3rd, labelled the 2nd, 3rd and 4th.
        for (QDate d = start.date(); QDateTime(d, QTime(0, 0)) <= end; d = d.addDays(1))
            bars.append({d.addDays(1), sumOf(d, d)});
        return bars;
    }
    for (QDate m(start.date().year(), start.date().month(), 1); QDateTime(m, QTime(0, 0)) <= end;) {
        const QDate last(m.year(), m.month(), m.daysInMonth());
        bars.append({last, sumOf(m, last)});
        // Thirty-one days from a month's 1st always land in the next month, which is then cut back
        // to its 1st: the 1st of a 28-day month plus 31 is the next month's 4th, giving that
        // month's 1st.
        const QDate next = m.addDays(31);
        m = QDate(next.year(), next.month(), 1);
    }
    return bars;
}

QString SalesChartCaption(const QString& goodsName)
{
    return QStringLiteral("Отгрузка товара ") + goodsName;
}

QString SalesChartTitle(const QString& caption, const QDateTime& start, const QDateTime& end, ChartGrouping grouping)
{
    return caption + QStringLiteral(" за период с ") + DayText(start.date()) + QStringLiteral(" по ") + DayText(end.date())
        + QLatin1Char('\n') + QLatin1Char('(') + ChartGroupingText(grouping) + QLatin1Char(')');
}

} // namespace reports
