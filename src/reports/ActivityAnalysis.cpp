/*
 * Reads the figures of an activity analysis for a period and lays them out as a tagged report
 * grid. ReadActivity runs five statements in one transaction: goods totals, service lines sold,
 * service lines of paid documents, takings, and costs by reason. It reports progress after each
 * one. BuildActivityAnalysis writes the figure rows in order and stores each exact value in the
 * row's ROW_VAL01 parameter. Later figures are read back through ActivityFigure, so a figure row
 * must exist before any figure computed from it. A missing row throws std::logic_error; a stored
 * value that is not a number throws UserError.
 */
#include "reports/ActivityAnalysis.h"
#include "core/DocKind.h"

#include "core/DateFormat.h"
#include "core/Rounding.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/CashReport.h"
#include "reports/ReportLayout.h"

#include <stdexcept>

namespace reports {

namespace {

// The row parameter holding a figure's exact value as plain text, written by figureRow and read by
// ActivityFigure and the cost total.
const QString RowVal = QStringLiteral("ROW_VAL01");

// SQL NULL, as a SUM over no rows or an outer-joined price, becomes zero money rather than
// failing.
Money MoneyOf(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

// x rounded to two decimals, halves away from zero.
Money Cents(Money x)
{
    return Money::fromDouble(RoundHalfAway(2, x.toDouble()));
}

Money RoundedSum(const QList<PricedLines>& lines, Money PricedLines::*price)
{
    Money sum;
    for (const PricedLines& l : lines)
        sum += Cents(l.quantity * (l.*price)) * Money::fromInt(l.count);
    return sum;
}

// Every statement here names its period parameters :ISDAT and :IEDAT, filled from the start of the
// first day to the end of the last.
void Bind(fb::Statement& st, const QDate& start, const QDate& end)
{
    st.setParam(QStringLiteral("ISDAT"), PeriodStartMoment(start));
    st.setParam(QStringLiteral("IEDAT"), PeriodEndMoment(end));
}

// The statement must return quantity, uch price, prod price and line count, in that order.
QList<PricedLines> ReadLines(fb::Transaction& tr, const QString& sql, const QDate& start, const QDate& end)
{
    QList<PricedLines> lines;
    fb::Statement st(tr);
    st.prepare(sql);
    Bind(st, start, end);
    st.execute();
    while (st.fetch())
        lines.append({MoneyOf(st.value(0)), MoneyOf(st.value(1)), MoneyOf(st.value(2)), st.value(3).toInt()});
    st.closeCursor();
    return lines;
}

} // namespace

ActivityData ReadActivity(fb::Transaction& tr, const QDate& start, const QDate& end, int storePrice, const StepCallback& step)
{
    // Progress is reported as steps done out of five, once before the first statement and after
    // each one. An empty callback is allowed.
    constexpr int steps = 5;
    const auto progress = [&](int done) {
        if (step)
            step(done, steps);
    };
    ActivityData data;
    progress(0);
    {
        // The owner and the fixed pseudo-partners are left out.
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT SUM(O.SUCH),SUM(O.SPROD)\n"
                                  "FROM OPER O\n"
                                  "WHERE O.DAT1 BETWEEN :ISDAT AND :IEDAT\n"
                                  "AND O.TYP=:TYP\n"
                                  "AND O.LPART NOT IN(0,2,3,4,5,6,7)"));
        Bind(st, start, end);
        // A storePrice of zero counts income documents; any other value counts issue documents,
        // the same split BuildActivityAnalysis uses for `received`.
        st.setParam(QStringLiteral("TYP"), storePrice == 0 ? DocKind::Income : DocKind::Issue);
        st.execute();
        // A SUM without GROUP BY still returns one row, holding NULLs when nothing matches;
        // MoneyOf turns those into zero.
        if (st.fetch()) {
            data.purchase = MoneyOf(st.value(0));
            data.sale = MoneyOf(st.value(1));
        }
        st.closeCursor();
    }
    progress(1);
    // The services first (few), then their lines: the joins are outer only
    // to keep that order.
    data.soldServices = ReadLines(tr,
                                  QStringLiteral("SELECT D.KOL,D.UCH,D.PROD,COUNT(*)\n"
                                                 "FROM TVR T LEFT JOIN DETAIL D ON D.TVR=T.PRKEY\n"
                                                 " LEFT JOIN OPER O ON O.PRKEY=D.LKOP\n"
                                                 "WHERE T.USLUG=1 AND O.TYP=%1 AND O.DAT1 BETWEEN :ISDAT AND :IEDAT\n"
                                                 "GROUP BY D.KOL,D.UCH,D.PROD")
                                      .arg(DocKind::Issue),
                                  start, end);
    progress(2);
    // A paid document's service lines count once, however many payments it
    // has: the paid documents of the period first, then their lines.
    data.paidServices = ReadLines(tr,
                                  QStringLiteral("SELECT D.KOL,0,D.PROD,COUNT(*)\n"
                                                 "FROM (SELECT DISTINCT P.LINK1 LKOP FROM OPER P\n"
                                                 "  WHERE P.TYP=%1 AND P.DAT1 BETWEEN :ISDAT AND :IEDAT) PD\n"
                                                 " LEFT JOIN DETAIL D ON D.LKOP=PD.LKOP\n"
                                                 " LEFT JOIN TVR T ON T.PRKEY=D.TVR\n"
                                                 "WHERE T.USLUG=1\n"
                                                 "GROUP BY D.KOL,D.PROD")
                                      .arg(DocKind::PaymentIn),
                                  start, end);
    progress(3);
    {
        fb::Statement st(tr);
        // Takings are all payments and prepayments received in the period.
        st.prepare(QStringLiteral("SELECT SUM(O.SUM1) AS SUM1\n"
                                  "FROM OPER O\n"
                                  "WHERE O.DAT1 BETWEEN :ISDAT AND :IEDAT\n"
                                  "AND O.TYP IN (%1,%2)")
                       .arg(DocKind::PaymentIn)
                       .arg(DocKind::PrepaymentIn));
        Bind(st, start, end);
        st.execute();
        if (st.fetch())
            data.takings = MoneyOf(st.value(0));
        st.closeCursor();
    }
    progress(4);
    {
        fb::Statement st(tr);
        // Only reasons flagged FEXPENCE=1 count as costs. Column 0 is the sum, column 1 the reason
        // key and column 2 its text.
        st.prepare(QStringLiteral("SELECT SUM(O.SUM1)SUM1,O.LREASON,R.REASON\n"
                                  "FROM OPER O, REASONS R\n"
                                  "WHERE O.DAT1 BETWEEN :ISDAT AND :IEDAT\n"
                                  "AND O.TYP=%1 and O.LREASON=R.PRKEY and R.FEXPENCE=1\n"
                                  "GROUP BY O.LREASON,R.REASON\n"
                                  "ORDER BY R.REASON")
                       .arg(DocKind::PaymentOut));
        Bind(st, start, end);
        st.execute();
        while (st.fetch())
            data.costs.append({st.value(1).toInt(), st.value(2).toString(), MoneyOf(st.value(0))});
        st.closeCursor();
    }
    progress(5);
    return data;
}

// The grid is searched by tag, so this works on a freshly built grid and on a loaded one alike.
Money ActivityFigure(const TDingerDataIntermediate& grid, const QString& tag)
{
    const int row = TaggedRow(grid, tag);
    if (row < 0)
        throw std::logic_error(("activity analysis without its row " + tag).toStdString());
    try {
        return PlainTextToCurrency(grid.T_Get_TechnoParam_byRow(row, RowVal));
    } catch (const UserError&) {
        // The original parse message is replaced by the tag and parameter name, so the user sees
        // which figure is broken.
        throw UserError(tag + QLatin1Char('\n') + RowVal);
    }
}

void BuildActivityAnalysis(TDingerDataIntermediate& grid, const ActivityData& data, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();
    const bool received = title.storePrice == 0;

    const int title1 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(0, title1, QStringLiteral("Анализ хозяйственной деятельности"));
    const int title2 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(0, title2, QStringLiteral("Период: ") + SystemDateText(title.start) + QLatin1Char('-') + SystemDateText(title.end));
    out.NewRow();
    const int colNo = out.NewTaggedCol(QStringLiteral("COL_NO"));
    const int colName = out.NewTaggedCol(QStringLiteral("COL_NAME"));
    const int colValue = out.NewTaggedCol(QStringLiteral("COL_VALUE"));

    // Each figure row is tagged (tag = TagYes) and carries the exact value in ROW_VAL01. The
    // colValue cell shows only the formatted number. Boxed rows get a border from the number
    // column to the value column.
    const auto figureRow = [&](const QString& number, const QString& tag, const QString& label, Money value, bool boxed) {
        const int row = out.NewRow({tag, RowVal}, {TagYes, CurrencyToPlainText(value)});
        out.Text(colNo, row, number);
        out.Text(colName, row, label);
        out.Number(colValue, row, value);
        if (boxed)
            out.Box(colNo, colValue, row);
    };
    // Figures are re-read from the stored text, so later arithmetic uses the exact stored values.
    const auto figure = [&](const char* tag) { return ActivityFigure(grid, QString::fromLatin1(tag)); };
    const auto pick
        = [&](const char* incoming, const char* outgoing) { return QString::fromUtf8(received ? incoming : outgoing); };

    // Service lines of outgoing documents are not goods: a store that counts
    // its shipments leaves them out.
    const Money serviceUch = received ? Money() : RoundedSum(data.soldServices, &PricedLines::uch);
    const Money serviceProd = received ? Money() : RoundedSum(data.soldServices, &PricedLines::prod);
    figureRow(QStringLiteral("1"), QStringLiteral("ROW_UCH"),
              pick("Получено товара по закупочной цене", "Отгружено товара по закупочной цене"), data.purchase - serviceUch,
              true);
    figureRow(QStringLiteral("2"), QStringLiteral("ROW_MARKUP"),
              pick("Наценка в полученном товаре   (3-1)", "Наценка в отгруженном товаре   (3-1)"),
              (data.sale - data.purchase) - (serviceProd - serviceUch), true);
    figureRow(QStringLiteral("3"), QStringLiteral("ROW_PROD"),
              pick("Получено товара по продажной цене", "Отгружено товара по продажной цене"), data.sale - serviceProd, true);
    const Money purchase = figure("ROW_UCH");
    // Zero purchase yields a zero percentage instead of a division by zero. With 250 and 900 the
    // result is 27.77…, kept unrounded in ROW_VAL01.
    const Money percent = purchase.isZero() ? Money() : figure("ROW_MARKUP") * Money::fromInt(100) / purchase;
    figureRow(QStringLiteral("4"), QStringLiteral("ROW_AVERAGEPERCENT"),
              pick("Средний % наценки в полученном товаре", "Средний % наценки в отгруженном товаре"), percent, true);
    // Paid services are taken out of the takings so row 5 covers goods only, and row 7 shows them
    // separately.
    const Money paidServices = RoundedSum(data.paidServices, &PricedLines::prod);
    figureRow(QStringLiteral("5"), QStringLiteral("ROW_REALIZATION"), QStringLiteral("Выручка (Реализация) за отгруженный товар"),
              data.takings - paidServices, true);
    const Money q = figure("ROW_AVERAGEPERCENT") / Money::fromInt(100);
    const Money onePlusQ = Money::fromInt(1) + q;
    // The markup inside the takings is takings × q / (1 + q). At 25% (q = 0.25), 1250 of takings
    // hold 1250 × 0.25 / 1.25 = 250 of markup. A markup of −100% would make the divisor zero and
    // gives zero instead.
    const Money markupSold = onePlusQ.isZero() ? Money() : figure("ROW_REALIZATION") * q / onePlusQ;
    figureRow(QStringLiteral("6"), QStringLiteral("ROW_TOTALDELTAONREALIZATION"),
              QStringLiteral("Сумма наценки на реализованный товар"), markupSold, true);
    figureRow(QStringLiteral("7"), QStringLiteral("ROW_REALIZATION_USLUGA"), QStringLiteral("Выручка за услуги"), paidServices,
              true);

    const int costsTitle = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(colNo, costsTitle, QStringLiteral("Затраты"));
    int number = 0;
    for (const ActivityData::Cost& cost : data.costs) {
        // Each cost row is tagged ROW_EXPENCES, keeps its reason key in ROW_LREASON, and keeps its
        // exact sum in ROW_VAL01.
        const int row = out.NewRow({QStringLiteral("ROW_EXPENCES"), QStringLiteral("ROW_LREASON"), RowVal},
                                   {TagYes, QString::number(cost.reason), CurrencyToPlainText(cost.sum)});
        // Costs are numbered from 1 in the order read, which is reason text order.
        out.Number(colNo, row, Money::fromInt(++number), CounterFormat);
        out.Text(colName, row, cost.text);
        out.Number(colValue, row, cost.sum);
        out.Box(colNo, colValue, row);
    }
    Money costs;
    // The total is summed from the stored values of the ROW_EXPENCES rows in the grid, not from
    // data.costs. FindRowNext advances row from −1 to each next match and ends the loop when none
    // is left.
    for (int row = -1; grid.FindRowNext_byTechnoParamsAndValues(row, {QStringLiteral("ROW_EXPENCES")}, {TagYes});) {
        try {
            costs += PlainTextToCurrency(grid.T_Get_TechnoParam_byRow(row, RowVal));
        } catch (const UserError&) {
            throw UserError(QStringLiteral("ROW_EXPENCES\n") + RowVal);
        }
    }
    figureRow(QStringLiteral("8"), QStringLiteral("ROW_EXPENSESTOTAL"), QStringLiteral("Итого затраты:"), costs, false);
    // Net income is figure 6 plus figure 7 minus figure 8, each read back exactly.
    figureRow(QStringLiteral("9"), QStringLiteral("ROW_PUREINCOMETOTAL"), QStringLiteral("Чистый доход   (6+7-8)"),
              figure("ROW_TOTALDELTAONREALIZATION") + figure("ROW_REALIZATION_USLUGA") - figure("ROW_EXPENSESTOTAL"), true);

    out.Finish();
    grid.SetDefaultColWidth(80);
    grid.SetColWidth(colNo, 30);
    grid.SetColWidth(colName, 350);
}

} // namespace reports
