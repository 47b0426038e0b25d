/*
 * Computes and lays out the period totals. ReadPeriodTotals sums the sale-price and stock-price
 * columns of the period's outgoing documents in a single query. BuildPeriodTotals writes those
 * sums, the mark-up and its percent as a two-column grid.
 */
#include "reports/PeriodTotals.h"
#include "core/DocKind.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reports/ReportLayout.h"

namespace reports {

Money PeriodTotals::percent() const
{
    // The mark-up as a percent of cost, e.g. sale 150 and cost 100 give 50; a zero cost returns
    // zero instead of dividing.
    return cost.isZero() ? Money() : markup() * Money::fromInt(100) / cost;
}

PeriodTotals ReadPeriodTotals(fb::Transaction& tr, const QDate& start, const QDate& end)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT SUM(O.SPROD) as PROD,SUM(O.SUCH) as UCH FROM OPER O WHERE O.DAT1 BETWEEN :SDAT and :EDAT\n"
                              "and O.TYP=:ISSUE"));
    st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
    st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
    st.setParam(QStringLiteral("ISSUE"), DocKind::Issue);
    st.execute();
    PeriodTotals totals;
    // With no outgoing documents in the period the sums come back NULL, and both figures stay
    // zero.
    if (st.fetch()) {
        if (!st.value(0).isNull())
            totals.sale = Money::fromDouble(st.value(0).toDouble());
        if (!st.value(1).isNull())
            totals.cost = Money::fromDouble(st.value(1).toDouble());
    }
    st.closeCursor();
    return totals;
}

void BuildPeriodTotals(TDingerDataIntermediate& grid, const PeriodTotals& totals, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();
    const int colName = out.NewTaggedCol(QStringLiteral("COL_NAME"));
    const int colValue = out.NewTaggedCol(QStringLiteral("COL_VALUE"));
    out.Text(colName, out.NewTaggedRow(QStringLiteral("ROW_TITLE")),
             QStringLiteral("Итоги за период с ") + DayText(title.start) + QStringLiteral(" по ") + DayText(title.end));
    // An empty row separating the title from the figures.
    out.NewRow();
    // The captions depend on the store's price kind: at storePrice 0 the cost and sale rows get
    // the sale-price captions, and otherwise they get the purchase and sale captions.
    const bool salePrices = title.storePrice == 0;
    const std::pair<const char*, std::pair<QString, Money>> rows[] = {
        {"ROW_UCH", {salePrices ? QStringLiteral("Прод. цена") : QStringLiteral("Закуп. цена"), totals.cost}},
        {"ROW_PROD", {salePrices ? QStringLiteral("Отп. цена") : QStringLiteral("Прод. цена"), totals.sale}},
        {"ROW_MARKUP", {QStringLiteral("Наценка"), totals.markup()}},
        {"ROW_PERCENT", {QStringLiteral("% Наценки"), totals.percent()}},
    };
    for (const auto& [tag, line] : rows) {
        const int row = out.NewTaggedRow(QString::fromLatin1(tag));
        out.Text(colName, row, line.first);
        out.Number(colValue, row, line.second);
        // Only the top edge is given 1, drawing a line above each figure row.
        out.Edges(colName, colValue, row, -1, -1, 1, -1);
    }
    out.Finish();
    grid.SetColWidth(colName, 250);
    grid.SetColWidth(colValue, 80);
}

} // namespace reports
