/*
 * Builds the turnover sheet and answers which documents a clicked cell stands for. Opening stock
 * is carried over from the previous saved sheet's closing columns, and income and issue are summed
 * per goods item for the period. Prices come from stock cards. ReadTurnover gathers all of this
 * into TurnoverData inside one transaction. BuildTurnoverSheet lays it out by groups, with closing
 * figures and optional revaluation per row. Because TurnoverClosingFigures reads the same column
 * and row tags back from a saved grid, the next period's opening figures depend on those tag
 * names. TurnoverCellKinds, PrepareTurnoverDocuments and TurnoverDocuments turn a cell into its
 * goods key, its document kinds and its document list.
 */
#include "reports/TurnoverSheet.h"
#include "core/DocKind.h"

#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/ReportLayout.h"
#include "trade/Statements.h"

#include <QHash>

namespace reports {

namespace {

// Saved grids are read back by these tag names: the closing columns by TurnoverClosingFigures and
// the income and issue columns by TurnoverCellKinds. Renaming a tag stops already saved sheets
// from being read back.
const QString ColNo = QStringLiteral("COL_NO");
const QString ColName = QStringLiteral("COL_TVR_NAME");
const QString ColUnit = QStringLiteral("COL_TVR_EI");
const QString ColPrice = QStringLiteral("COL_PROD");
const QString ColStartKol = QStringLiteral("COL_START_KOL");
const QString ColStartSum = QStringLiteral("COL_START_SUM");
const QString ColIncomeKol = QStringLiteral("COL_INCOME_KOL");
const QString ColIncomeSum = QStringLiteral("COL_INCOME_SUM");
const QString ColIssueKol = QStringLiteral("COL_ISSUE_KOL");
const QString ColIssueSum = QStringLiteral("COL_ISSUE_SUM");
const QString ColEndKol = QStringLiteral("COL_END_KOL");
const QString ColEndSum = QStringLiteral("COL_END_SUM");
const QString ColRevaluation = QStringLiteral("COL_DOO_U_CENKA");

// Row tag whose value on body rows is the goods key; both readers in this file look it up by this
// constant.
const QString RowGoodsKey = QStringLiteral("ROW_TVR_ID");

Money MoneyOf(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromDouble(v.toDouble());
}

struct Movement {
    Money quantity;
    Money sum;
};

// Sums per goods item of the lines of the kinds in the period: quantity and
// quantity × price, each product rounded to four decimals before it is added.
QHash<int, Movement> ReadMovement(fb::Transaction& tr, const QString& sql, const QList<std::pair<QString, int>>& kinds,
                                  const QDate& start, const QDate& end)
{
    QHash<int, Movement> movement;
    fb::Statement st(tr);
    // Each pair in kinds binds one named kind parameter, so the statement text must use exactly
    // those names plus SDAT and EDAT. The period is widened to the first day's midnight and the
    // last day's 23:59:59.
    st.prepare(sql);
    for (const auto& [name, kind] : kinds)
        st.setParam(name, kind);
    st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
    st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
    st.execute();
    // GROUP BY 1 in the text TurnoverMovementSql builds gives one row per goods key.
    while (st.fetch())
        movement.insert(st.value(0).toInt(), {MoneyOf(st.value(1)), MoneyOf(st.value(2))});
    st.closeCursor();
    return movement;
}

} // namespace

// The income text sums quantity times PROD over the income and produced kinds. The issue text sums
// written-off lines at PROD and issue lines at UCH. Both select the goods key first, and GROUP BY
// 1 groups by that first column. The kinds are bound parameters, under the names ReadTurnover
// passes to ReadMovement.
QString TurnoverMovementSql(bool income)
{
    // The period's documents lead (kind and date index), their lines follow
    // through the document's index: "O.PRKEY+0" keeps the engine from walking
    // every line of the store in goods order for the grouping, "D.TVR+0" from
    // reading the lines in that order.
    return (income ? QStringLiteral("SELECT D.TVR+0 TVR, SUM(D.KOL), SUM(ROUND(D.KOL*D.PROD, 4))\n")
                   : QStringLiteral("SELECT D.TVR+0 TVR, SUM(D.KOL),\n"
                                    " SUM(ROUND(D.KOL * CASE O.TYP WHEN :PROD_SPIS THEN D.PROD ELSE D.UCH END, 4))\n"))
        + QStringLiteral("FROM OPER O, DETAIL D\n"
                         "WHERE D.LKOP=O.PRKEY+0\n")
        + (income ? QStringLiteral("and O.TYP IN(:INCOME,:PRODUCED)\n") : QStringLiteral("and O.TYP IN(:PROD_SPIS,:ISS)\n"))
        + QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                         "GROUP BY 1");
}

// Opening figures for the next sheet come from this grid's closing columns. Each row with a
// numeric ROW_TVR_ID gives the quantity in COL_END_KOL and the sum in COL_END_SUM; title, header,
// group and total rows carry no key and are skipped.
QHash<int, CarriedStock> TurnoverClosingFigures(const QString& gridText)
{
    QHash<int, CarriedStock> carried;
    TDingerDataIntermediate previous;
    previous.LoadFromText(0, 0, gridText);
    const int colKol = TaggedCol(previous, ColEndKol);
    const int colSum = TaggedCol(previous, ColEndSum);
    // A grid lacking either closing column yields no carried stock, so every opening figure of the
    // new sheet is zero.
    if (colKol < 0 || colSum < 0)
        return carried;
    for (int row = 0; row < previous.DataRowCount(); ++row) {
        const QString id = previous.T_Get_TechnoParam_byRow(row, RowGoodsKey);
        if (id.isEmpty())
            continue;
        bool ok = false;
        const int key = id.toInt(&ok);
        // A key that is not an integer is skipped; an empty or non-numeric cell reads as 0 through
        // NumberIn.
        if (ok)
            carried.insert(key, {NumberIn(previous, colKol, row), NumberIn(previous, colSum, row)});
    }
    return carried;
}

TurnoverData ReadTurnover(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step)
{
    // Five steps: the previous sheet, income, issue, prices and the goods list each end one.
    constexpr int steps = 5;
    const auto progress = [&](int done) {
        if (step)
            step(done, steps);
    };
    progress(0);
    QHash<int, CarriedStock> carried;
    // The opening stock is the closing stock of the latest saved turnover sheet that ended before
    // the start day. When there is none, every opening figure stays zero.
    if (const std::optional<SavedReport> previous = PreviousReport(tr, DocKind::TurnoverSheet, start))
        carried = TurnoverClosingFigures(previous->grid);
    progress(1);
    const QHash<int, Movement> income = ReadMovement(
        tr, TurnoverMovementSql(true),
        {{QStringLiteral("INCOME"), DocKind::Income}, {QStringLiteral("PRODUCED"), DocKind::Produced}}, start, end);
    progress(2);
    const QHash<int, Movement> issue
        = ReadMovement(tr, TurnoverMovementSql(false),
                       {{QStringLiteral("ISS"), DocKind::Issue}, {QStringLiteral("PROD_SPIS"), DocKind::WrittenOff}}, start, end);
    progress(3);
    // The price of a goods item is the first of its stock cards.
    QHash<int, Money> prices;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT K.TVR,K.PROD FROM KARTS K"));
        st.execute();
        // The contains test skips later cards of the same goods; goods with no card get price zero
        // further down.
        while (st.fetch()) {
            const int goods = st.value(0).toInt();
            if (!prices.contains(goods))
                prices.insert(goods, MoneyOf(st.value(1)));
        }
        st.closeCursor();
    }
    progress(4);
    TurnoverData data;
    {
        fb::Statement st(tr);
        // Lists every goods item that is not a service, ordered like the services report so that
        // groups stay contiguous; goods without a group fall into group 0.
        st.prepare(QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,COALESCE(T.LGROUP,0) LGROUP,G.LNAM GLNAM\n"
                                  "FROM TVR T, GROUPS G\n"
                                  "WHERE G.PRKEY=COALESCE(T.LGROUP,0) AND (T.USLUG<>1 OR T.USLUG IS NULL)\n"
                                  "ORDER BY G.LNAM,G.PRKEY,T.LNAM,T.PRKEY"));
        st.execute();
        while (st.fetch()) {
            const int key = st.value(0).toInt();
            const auto carriedIt = carried.constFind(key);
            const auto incomeIt = income.constFind(key);
            const auto issueIt = issue.constFind(key);
            TurnoverGoods g;
            if (carriedIt != carried.cend()) {
                g.startQuantity = carriedIt->quantity;
                g.startSum = carriedIt->sum;
            }
            if (incomeIt != income.cend()) {
                g.incomeQuantity = incomeIt->quantity;
                g.incomeSum = incomeIt->sum;
            }
            if (issueIt != issue.cend()) {
                g.issueQuantity = issueIt->quantity;
                g.issueSum = issueIt->sum;
            }
            // Goods are left out only when the opening, income and issue quantities are all zero.
            // Sums are not looked at, so an item with zero opening quantity but a nonzero opening
            // sum and no movement does not appear.
            if (g.startQuantity.isZero() && g.incomeQuantity.isZero() && g.issueQuantity.isZero())
                continue;
            g.key = key;
            g.name = st.value(1).toString();
            g.unit = st.value(2).toString().left(8);
            g.group = st.value(3).toInt();
            g.groupName = st.value(4).toString();
            g.price = prices.value(key);
            data.goods.append(g);
        }
        st.closeCursor();
    }
    progress(5);
    return data;
}

void BuildTurnoverSheet(TDingerDataIntermediate& grid, const TurnoverData& data, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();
    // A store price of 0 adds the revaluation column and heads the price column "Продажная". Any
    // other value heads it "Закупочная" and leaves closing sums as computed.
    const bool revalues = title.storePrice == 0;

    const int colNo = out.NewTaggedCol(ColNo);
    const int colName = out.NewTaggedCol(ColName);
    const int colUnit = out.NewTaggedCol(ColUnit);
    const int colPrice = out.NewTaggedCol(ColPrice);
    const int colStartKol = out.NewTaggedCol(ColStartKol);
    const int colStartSum = out.NewTaggedCol(ColStartSum);
    const int colIncomeKol = out.NewTaggedCol(ColIncomeKol);
    const int colIncomeSum = out.NewTaggedCol(ColIncomeSum);
    const int colIssueKol = out.NewTaggedCol(ColIssueKol);
    const int colIssueSum = out.NewTaggedCol(ColIssueSum);
    const int colEndKol = out.NewTaggedCol(ColEndKol);
    const int colEndSum = out.NewTaggedCol(ColEndSum);
    // The column is -1 when absent; lastCol is then COL_END_SUM, which bounds the edges of group
    // and total lines.
    const int colRevaluation = revalues ? out.NewTaggedCol(ColRevaluation) : -1;
    const int lastCol = revalues ? colRevaluation : colEndSum;

    // Title.
    const int title1 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(colNo, title1, title.storeCaption);
    out.Text(colUnit, title1, QStringLiteral("Оборотно-сальдовая ведомость"));
    const int title2 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(colUnit, title2,
             QStringLiteral("за ") + MonthName(title.start.month()) + title.start.toString(QStringLiteral(" yyyy г.")));
    out.NewTaggedRow(QStringLiteral("ROW_TITLE"));

    // Headings over two rows.
    const int upper = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    const int lower = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    out.Text(colNo, upper, QStringLiteral("№"), 1);
    out.Text(colName, upper, QStringLiteral("Наименование"), 1);
    out.Text(colUnit, upper, QStringLiteral("Ед."), 1);
    out.Text(colUnit, lower, QStringLiteral("изм."), 1);
    out.Text(colPrice, upper, title.storePrice == 0 ? QStringLiteral("Продажная") : QStringLiteral("Закупочная"), 1);
    out.Text(colPrice, lower, QStringLiteral("цена"), 1);
    // The closing heading names the day after the end: a period ending on a month's last day is
    // headed with the next month's 1st.
    const QString pairs[] = {QStringLiteral("Ост. на ") + DayText(title.start), QStringLiteral("Приход"),
                             QStringLiteral("Расход"), QStringLiteral("Ост. на ") + DayText(title.end.addDays(1))};
    // Each pair's sum column is its quantity column plus one, which holds because the columns were
    // created in that order; the pair heading sits over the quantity column.
    const int pairCols[] = {colStartKol, colIncomeKol, colIssueKol, colEndKol};
    for (int i = 0; i < 4; ++i) {
        out.Text(pairCols[i], upper, pairs[i]);
        out.Text(pairCols[i], lower, QStringLiteral("Кол-во"), 1);
        out.Text(pairCols[i] + 1, lower, QStringLiteral("Сумма"), 1);
    }
    // The boxes stop at COL_END_SUM; the revaluation column's borders are set separately below.
    out.Box(colNo, colEndSum, upper);
    out.Box(colNo, colEndSum, lower);
    for (int col = colNo; col <= colPrice; ++col) {
        grid.SetCellBorders(col, upper, -1, -1, -1, 0);
        grid.SetCellBorders(col, lower, -1, -1, 0, -1);
    }
    for (int col : pairCols) {
        grid.SetCellBorders(col, upper, -1, 0, -1, -1);
        grid.SetCellBorders(col + 1, upper, 0, -1, -1, -1);
    }
    if (revalues) {
        out.Text(colRevaluation, upper, QStringLiteral("Дооценка"), 1);
        out.Text(colRevaluation, lower, QStringLiteral("/ уценка"), 1);
        grid.SetCellBorders(colRevaluation, upper, 1, 1, 1, 0);
        grid.SetCellBorders(colRevaluation, lower, 1, 1, 0, 1);
    }

    // The goods by groups.
    struct Sums {
        Money start, income, issue, end, revaluation;
        void add(const Sums& o)
        {
            start += o.start;
            income += o.income;
            issue += o.issue;
            end += o.end;
            revaluation += o.revaluation;
        }
    };
    // Group and total lines fill only the sum columns; their number, unit, price and quantity
    // cells stay empty.
    const auto writeSums = [&](int row, const Sums& s) {
        out.Number(colStartSum, row, s.start);
        out.Number(colIncomeSum, row, s.income);
        out.Number(colIssueSum, row, s.issue);
        out.Number(colEndSum, row, s.end);
        if (revalues)
            out.Number(colRevaluation, row, s.revaluation);
    };
    Sums total;
    Sums groupSums;
    int number = 0;
    for (int i = 0; i < data.goods.size(); ++i) {
        const TurnoverGoods& g = data.goods[i];
        const QString groupId = QString::number(g.group);
        if (i == 0 || data.goods[i - 1].group != g.group) {
            const int row = out.NewRow({QStringLiteral("ROW_GROUP"), QStringLiteral("ROW_GROUPID")}, {TagYes, groupId});
            out.Text(colName, row, QStringLiteral("Группа: ") + g.groupName);
            out.Edges(colNo, lastCol, row, -1, -1, -1, 1);
            groupSums = Sums();
        }
        // Every item in data gets a numbered body row, since ReadTurnover already left out the
        // items that did not move.
        const int row = out.NewRow({QStringLiteral("ROW_BODY"), RowGoodsKey}, {TagYes, QString::number(g.key)});
        out.Number(colNo, row, Money::fromInt(++number), CounterFormat);
        out.Text(colName, row, g.name);
        out.Text(colUnit, row, g.unit);
        out.Number(colPrice, row, g.price);
        out.Number(colStartKol, row, g.startQuantity);
        out.Number(colStartSum, row, g.startSum);
        out.Number(colIncomeKol, row, g.incomeQuantity);
        out.Number(colIncomeSum, row, g.incomeSum);
        out.Number(colIssueKol, row, g.issueQuantity);
        out.Number(colIssueSum, row, g.issueSum);
        // The four movement cells open documents; TurnoverCellKinds maps each of them to the
        // income or the issue kinds.
        for (int col : {colIncomeKol, colIncomeSum, colIssueKol, colIssueSum})
            out.OpensDocuments(col, row);
        // Closing quantity and sum are opening plus income minus issue. Revaluation is price times
        // closing quantity less that sum. Example: opening 10 units for 100, income 5 for 60,
        // issue 3 for 36, price 12 give closing 12 units with sum 124 and revaluation 144 − 124 =
        // 20; when revaluing, the row shows 144 and 20.
        const Money endQuantity = g.startQuantity + g.incomeQuantity - g.issueQuantity;
        Money endSum = g.startSum + g.incomeSum - g.issueSum;
        const Money revaluation = g.price * endQuantity - endSum;
        Sums line{g.startSum, g.incomeSum, g.issueSum, endSum, Money()};
        // Without revaluation, or when the difference is zero, line.revaluation stays zero and the
        // row's revaluation cell is left empty.
        if (revalues && !revaluation.isZero()) {
            endSum = g.price * endQuantity;
            line.end = endSum;
            line.revaluation = revaluation;
            out.Number(colRevaluation, row, revaluation);
        }
        out.Number(colEndKol, row, endQuantity);
        out.Number(colEndSum, row, endSum);
        groupSums.add(line);
        total.add(line);
        // Closes the group when this is the last item or the next item's group differs.
        if (i + 1 == data.goods.size() || data.goods[i + 1].group != g.group) {
            const int footer = out.NewRow({QStringLiteral("ROW_GROUP"), QStringLiteral("ROW_GROUPID")}, {TagYes, groupId});
            out.Text(colName, footer, QStringLiteral("Итого по группе"));
            writeSums(footer, groupSums);
            out.Edges(colNo, lastCol, footer, -1, -1, 1, -1);
        }
    }
    const int totalRow = out.NewTaggedRow(QStringLiteral("ROW_TOTAL"));
    out.Text(colName, totalRow, QStringLiteral("И Т О Г О"));
    writeSums(totalRow, total);
    out.Edges(colNo, lastCol, totalRow, -1, -1, 1, -1);

    out.Finish();
    grid.SetColWidth(colNo, 40);
    grid.SetColWidth(colName, 220);
    grid.SetColWidth(colUnit, 50);
    grid.SetColWidth(colPrice, 80);
    // COL_START_KOL through COL_END_SUM were created as one contiguous run, so this loop covers
    // all eight quantity and sum columns.
    for (int col = colStartKol; col <= colEndSum; ++col)
        grid.SetColWidth(col, 70);
    if (revalues)
        grid.SetColWidth(colRevaluation, 80);
}

QList<int> TurnoverCellKinds(const TDingerDataIntermediate& grid, int col, int row, int& goodsKey)
{
    // goodsKey is cleared first and is kept only for a marked cell on a goods row in a movement
    // column. An income column yields Income and Produced, and an issue column yields Issue and
    // WrittenOff: the same pairs ReadTurnover sums, so the listed documents match the figure
    // clicked. Any other marked cell returns an empty list with goodsKey 0.
    goodsKey = 0;
    if (grid.GetCellParam(col, row, OpensDocument) != QStringLiteral("1"))
        return {};
    goodsKey = grid.T_Get_TechnoParam_byRow(row, RowGoodsKey).toInt();
    if (goodsKey == 0)
        return {};
    // A column carries a tag when its hidden parameter of that name is "Y".
    const auto tagged = [&](const QString& tag) { return grid.T_Get_TechnoParam_byCol(col, tag) == TagYes; };
    if (tagged(ColIncomeKol) || tagged(ColIncomeSum))
        return {DocKind::Income, DocKind::Produced};
    if (tagged(ColIssueKol) || tagged(ColIssueSum))
        return {DocKind::Issue, DocKind::WrittenOff};
    goodsKey = 0;
    return {};
}

void PrepareTurnoverDocuments(Query& q, int goodsKey, const QList<int>& kinds, const QDate& start, const QDate& end)
{
    // Lists each document of the kinds that has a line of the goods in the period; DISTINCT folds
    // several such lines of one document into one row. A written-off document reports as its key
    // the produced document whose INT1 is its key. Produced and written-off documents show a fixed
    // caption instead of the partner's name. The kinds are formatted into the IN list, while the
    // other values are bound.
    QStringList list;
    for (int kind : kinds)
        list << QString::number(kind);
    trade::Prepare(
        q,
        {QStringLiteral("SELECT DISTINCT O.TYP, O.NUM, O.DAT1,"), QStringLiteral(" CASE O.TYP"),
         QStringLiteral("   WHEN :PROD_SPIS THEN (SELECT O1.PRKEY FROM OPER O1 WHERE O1.TYP=:PRODUCED and O1.INT1=O.PRKEY)"),
         QStringLiteral("   ELSE O.PRKEY"), QStringLiteral(" END PRKEY,"), QStringLiteral(" CASE O.TYP"),
         QStringLiteral("   WHEN :PRODUCED THEN :PROD_CAPT"), QStringLiteral("   WHEN :PROD_SPIS THEN :PROD_SPIS_CAPT"),
         QStringLiteral("   ELSE P.LNAM"), QStringLiteral(" END LNAM"), QStringLiteral("FROM OPER O, PARTS P, DETAIL D"),
         QStringLiteral("WHERE P.PRKEY=O.LPART and D.LKOP=O.PRKEY"),
         QStringLiteral("and O.TYP IN (") + list.join(QLatin1Char(',')) + QStringLiteral(")"), QStringLiteral("and D.TVR=:TVR"),
         QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT")},
        {{QStringLiteral("PRODUCED"), DocKind::Produced},
         {QStringLiteral("PROD_SPIS"), DocKind::WrittenOff},
         {QStringLiteral("PROD_CAPT"), QStringLiteral("  (Производство изделий)")},
         {QStringLiteral("PROD_SPIS_CAPT"), QStringLiteral("  (Списание товаров на производство)")},
         {QStringLiteral("TVR"), goodsKey},
         {QStringLiteral("SDAT"), PeriodStartMoment(start)},
         {QStringLiteral("EDAT"), PeriodEndMoment(end)}});
}

QList<TurnoverDocument> TurnoverDocuments(TdtmdlDataStoreProto& dm, int goodsKey, const QList<int>& kinds, const QDate& start,
                                          const QDate& end)
{
    TPrivateQuery q(dm);
    PrepareTurnoverDocuments(*q, goodsKey, kinds, start, end);
    q->open();
    QList<TurnoverDocument> documents;
    // Fields are read by name, so PRKEY here is the CASE result rather than O.PRKEY itself, and
    // LNAM is the caption or the partner's name.
    for (; !q->eof(); q->next())
        documents.append({int(q->field(QStringLiteral("TYP")).asInteger()), int(q->field(QStringLiteral("PRKEY")).asInteger()),
                          q->field(QStringLiteral("NUM")).asString(), q->field(QStringLiteral("DAT1")).asDateTime().date(),
                          q->field(QStringLiteral("LNAM")).asString()});
    q.free();
    return documents;
}

} // namespace reports
