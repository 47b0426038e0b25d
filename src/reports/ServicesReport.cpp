/*
 * Reads every service's movement in a period, lays it out as the services sales grid, and maps a
 * clicked cell back to its service. ReadServicesSales sums the lines per service in one statement,
 * then attaches those sums to the list of all services in group order. BuildServicesReport relies
 * on that order to open and close group sections. It writes the service key as a row tag, which
 * ServicesReportGoodsAt reads back. Progress goes through the optional step callback between
 * statements, and the callback may stop the build by throwing.
 */
#include "reports/ServicesReport.h"
#include "core/DocKind.h"

#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/ReportLayout.h"

#include <QHash>

namespace reports {

namespace {

// Row tag whose value on body rows is the service's key; ServicesReportGoodsAt reads it back
// through this same constant.
const QString RowGoodsKey = QStringLiteral("ROW_TVR_ID");

Money MoneyOf(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

} // namespace

QList<TurnoverGoods> ReadServicesSales(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step)
{
    // Three steps in all: progress goes 0, 2, 3, so the sums statement counts as two of them.
    constexpr int steps = 3;
    const auto progress = [&](int done) {
        if (step)
            step(done, steps);
    };
    progress(0);
    struct Moved {
        Money incomeQuantity, issueQuantity, issueSum;
    };
    QHash<int, Moved> moved;
    {
        // Quantities and sums per service of the lines of the kinds, each
        // product rounded to four decimals before it is added; the services
        // first (few), then their lines (outer joins keep that order).
        fb::Statement st(tr);
        // The document kinds are formatted into the text rather than bound. The first pair feeds
        // the income quantity; the second pair feeds the issue quantity and the issue sum at the
        // line's PROD. The conditions on O in WHERE drop services that have no line of these kinds
        // in the period, so such services get no row here.
        st.prepare(QStringLiteral("SELECT D.TVR,\n"
                                  " SUM(CASE WHEN O.TYP IN (%1,%2) THEN D.KOL ELSE 0 END),\n"
                                  " SUM(CASE WHEN O.TYP IN (%3,%4) THEN D.KOL ELSE 0 END),\n"
                                  " SUM(CASE WHEN O.TYP IN (%3,%4) THEN ROUND(D.KOL*D.PROD, 4) ELSE 0 END)\n"
                                  "FROM TVR T LEFT JOIN DETAIL D ON D.TVR=T.PRKEY\n"
                                  " LEFT JOIN OPER O ON O.PRKEY=D.LKOP\n"
                                  "WHERE T.USLUG=1\n"
                                  "and O.TYP IN (%1,%2,%3,%4)\n"
                                  "and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                                  "GROUP BY D.TVR")
                       .arg(DocKind::Income)
                       .arg(DocKind::Produced)
                       .arg(DocKind::Issue)
                       .arg(DocKind::WrittenOff));
        st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
        st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
        st.execute();
        // GROUP BY D.TVR gives one row per service key, and null values become zero Money.
        while (st.fetch())
            moved.insert(st.value(0).toInt(), {MoneyOf(st.value(1)), MoneyOf(st.value(2)), MoneyOf(st.value(3))});
        st.closeCursor();
    }
    progress(2);
    QList<TurnoverGoods> services;
    fb::Statement st(tr);
    // Lists every service, moved or not. A missing group becomes group 0, which needs a GROUPS row
    // for its services to appear. Ordering by group name and then group key keeps each group's
    // services together even when two groups share a name.
    st.prepare(QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,COALESCE(T.LGROUP,0) LGROUP,G.LNAM GLNAM\n"
                              "FROM TVR T, GROUPS G\n"
                              "WHERE G.PRKEY=COALESCE(T.LGROUP,0) AND T.USLUG=1\n"
                              "ORDER BY G.LNAM,G.PRKEY,T.LNAM,T.PRKEY"));
    st.execute();
    while (st.fetch()) {
        TurnoverGoods s;
        s.key = st.value(0).toInt();
        s.name = st.value(1).toString();
        // The unit is cut to its first 8 characters.
        s.unit = st.value(2).toString().left(8);
        s.group = st.value(3).toInt();
        s.groupName = st.value(4).toString();
        // A service absent from moved gets a default Moved, so all its figures are zero.
        const Moved m = moved.value(s.key);
        s.incomeQuantity = m.incomeQuantity;
        s.issueQuantity = m.issueQuantity;
        s.issueSum = m.issueSum;
        services.append(s);
    }
    st.closeCursor();
    progress(3);
    return services;
}

void BuildServicesReport(TDingerDataIntermediate& grid, const QList<TurnoverGoods>& services, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();
    const int colNo = out.NewTaggedCol(QStringLiteral("COL_NO"));
    const int colName = out.NewTaggedCol(QStringLiteral("COL_TVR_NAME"));
    const int colKol = out.NewTaggedCol(QStringLiteral("COL_ISSUE_KOL"));
    const int colSum = out.NewTaggedCol(QStringLiteral("COL_ISSUE_SUM"));

    out.Text(colNo, out.NewTaggedRow(QStringLiteral("ROW_TITLE")), title.storeCaption);
    out.Text(colNo, out.NewRow(), QStringLiteral("Реализация услуг"));
    // Only the start's month and year are shown; the period's end does not appear in the title.
    out.Text(colNo, out.NewTaggedRow(QStringLiteral("ROW_TITLE")),
             QStringLiteral("за ") + MonthName(title.start.month()) + title.start.toString(QStringLiteral(" yyyy г.")));
    out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    const int header = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    out.Text(colNo, header, QStringLiteral("№"), 1);
    out.Text(colName, header, QStringLiteral("Наименование"), 1);
    out.Text(colKol, header, QStringLiteral("Кол-во"), 1);
    out.Text(colSum, header, QStringLiteral("Сумма"), 1);
    out.Box(colNo, colSum, header);

    Money total;
    Money groupSum;
    int number = 0;
    // A group header opens when the group differs from the previous service's, and a footer closes
    // it when the group differs from the next one's; this relies on groups being contiguous in the
    // input. Groups 1, 1, 2 give header 1, two services, footer 1, then header 2, one service,
    // footer 2.
    for (int i = 0; i < services.size(); ++i) {
        const TurnoverGoods& s = services[i];
        const QString groupId = QString::number(s.group);
        if (i == 0 || services[i - 1].group != s.group) {
            const int row = out.NewRow({QStringLiteral("ROW_GROUP"), QStringLiteral("ROW_GROUPID")}, {TagYes, groupId});
            out.Text(colName, row, QStringLiteral("Группа: ") + s.groupName);
            out.Edges(colNo, colSum, row, -1, -1, -1, 1);
            groupSum = Money();
        }
        // Services with zero income and zero issue quantity get no row and no number. Their
        // group's header and footer are still written, so a group with no movement shows a zero
        // total. A service with income but no issue is listed with zero issue figures.
        if (!s.incomeQuantity.isZero() || !s.issueQuantity.isZero()) {
            const int row = out.NewRow({QStringLiteral("ROW_BODY"), RowGoodsKey}, {TagYes, QString::number(s.key)});
            out.Number(colNo, row, Money::fromInt(++number), CounterFormat);
            out.Text(colName, row, s.name);
            out.Number(colKol, row, s.issueQuantity);
            out.Number(colSum, row, s.issueSum);
            // Marks the two cells that ServicesReportGoodsAt accepts; the number and name cells do
            // not open documents.
            out.OpensDocuments(colKol, row);
            out.OpensDocuments(colSum, row);
            groupSum += s.issueSum;
            total += s.issueSum;
        }
        if (i + 1 == services.size() || services[i + 1].group != s.group) {
            const int footer = out.NewRow({QStringLiteral("ROW_GROUP"), QStringLiteral("ROW_GROUPID")}, {TagYes, groupId});
            out.Text(colName, footer, QStringLiteral("Итого по группе"));
            out.Number(colSum, footer, groupSum);
            out.Edges(colNo, colSum, footer, -1, -1, 1, 1);
        }
    }
    const int totalRow = out.NewTaggedRow(QStringLiteral("ROW_TOTAL"));
    out.Text(colName, totalRow, QStringLiteral("И Т О Г О"));
    out.Number(colSum, totalRow, total);
    out.Edges(colNo, colSum, totalRow, -1, -1, 1, -1);

    out.Finish();
    grid.SetColWidth(colNo, 40);
    grid.SetColWidth(colName, 500);
    grid.SetColWidth(colKol, 70);
    grid.SetColWidth(colSum, 70);
}

int ServicesReportGoodsAt(const TDingerDataIntermediate& grid, int col, int row)
{
    // A negative column or row means no cell. Only cells marked "H" = "1" count, and their row's
    // ROW_TVR_ID gives the key. A row without that tag gives 0, since toInt of an empty text is 0.
    if (col < 0 || row < 0 || grid.GetCellParam(col, row, OpensDocument) != QStringLiteral("1"))
        return 0;
    return grid.T_Get_TechnoParam_byRow(row, RowGoodsKey).toInt();
}

} // namespace reports
