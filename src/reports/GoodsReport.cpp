/*
 * Reads the goods report's figures in three statements and lays them out in a report grid, then
 * reads totals and document keys back from a built or loaded grid. ReadGoodsReport fills a
 * GoodsReportData: the opening balance, only when the store price setting is nonzero, then the
 * income and issue document lists through ReadDocuments. BuildGoodsReport turns that data into
 * title rows, an income block, an issue block and an optional closing balance. Rows and columns
 * carry tags, so GoodsReportTotalsOf and GoodsReportDocumentAt find cells by tag rather than by
 * position.
 */
#include "reports/GoodsReport.h"
#include "core/DocKind.h"

#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reports/ReportLayout.h"

namespace reports {

namespace {

// Column tags written by BuildGoodsReport; GoodsReportTotalsOf finds the sum column through
// ColSum, so renaming a tag stops grids built with the old one from being read back.
const QString ColNo = QStringLiteral("COL_NO");
const QString ColPart = QStringLiteral("COL_DOC_PART");
const QString ColNum = QStringLiteral("COL_DOC_NUM");
const QString ColDate = QStringLiteral("COL_DOC_DATE");
const QString ColSum = QStringLiteral("COL_DOC_SUM");
const QString ColRelease = QStringLiteral("COL_OTP_PRICE");

// Row tags: RowDocKey holds a document row's key, and the three totals rows are what
// GoodsReportTotalsOf reads back.
const QString RowDocKey = QStringLiteral("ROW_DOC_PRKEY");
const QString RowIncomeTotal = QStringLiteral("ROW_INCOME_TOTAL");
const QString RowIssueTotal = QStringLiteral("ROW_ISSUE_TOTAL");
const QString RowEndSaldo = QStringLiteral("ROW_END_SALDO");

const QString ProducedCaption = QStringLiteral("Производство изделий");
const QString WrittenOffCaption = QStringLiteral("Списание товаров на производство");

// A NULL value gives no Money at all, so callers can tell a missing sum from a zero one.
std::optional<Money> OptionalMoney(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromDouble(v.toDouble()));
}

// The position of a column the statement must have.
int ColumnOf(const fb::Statement& st, const QString& name)
{
    // A negative index means the statement lacks the column; the error names the field.
    const int index = st.columnIndex(name);
    if (index < 0)
        throw fb::Error(QStringLiteral("Поле %1 не найдено.").arg(name));
    return index;
}

// Runs a statement whose parameters the caller has already bound and turns each fetched row into a
// document.
QList<GoodsReportDocument> ReadDocuments(fb::Statement& st)
{
    // The columns are found once per statement, not by name in every row.
    const int key = ColumnOf(st, QStringLiteral("PRKEY"));
    const int partnerKey = ColumnOf(st, QStringLiteral("LPART"));
    const int partner = ColumnOf(st, QStringLiteral("LNAM"));
    const int city = ColumnOf(st, QStringLiteral("CITY"));
    const int number = ColumnOf(st, QStringLiteral("NUM"));
    const int date = ColumnOf(st, QStringLiteral("DAT1"));
    const int sale = ColumnOf(st, QStringLiteral("SPROD"));
    // Issues carry the purchase sum, and the sale sum beside it.
    const int purchase = st.columnIndex(QStringLiteral("SUCH"));
    QList<GoodsReportDocument> documents;
    st.execute();
    while (st.fetch()) {
        GoodsReportDocument d;
        d.key = st.value(key).toInt();
        d.partnerKey = st.value(partnerKey).toInt();
        d.partner = st.value(partner).toString();
        d.city = st.value(city).toString();
        d.number = st.value(number).toString();
        d.date = st.value(date).toDateTime().date();
        // Issue rows take SUCH as the sum and SPROD as the release, and a NULL SPROD (a production
        // write-off) leaves release empty; income rows take SPROD as the sum. A NULL sum becomes
        // the default Money.
        if (purchase >= 0) {
            d.sum = OptionalMoney(st.value(purchase)).value_or(Money());
            d.release = OptionalMoney(st.value(sale));
        } else {
            d.sum = OptionalMoney(st.value(sale)).value_or(Money());
        }
        documents.append(d);
    }
    st.closeCursor();
    return documents;
}

} // namespace

GoodsReportData ReadGoodsReport(fb::Transaction& tr, const QDate& start, const QDate& end, int storePrice,
                                const StepCallback& step)
{
    // Reports progress out of 3 steps, called with 0 to 3 around the three reads; it does nothing
    // without a callback.
    const auto progress = [&](int done) {
        if (step)
            step(done, 3);
    };
    GoodsReportData data;
    data.keepsBalance = storePrice != 0;
    progress(0);
    if (data.keepsBalance) {
        fb::Statement st(tr);
        // The newest goods report whose DAT2 lies before the period start supplies the opening
        // balance from its SUM1; only the first row is read, and with no row the opening stays at
        // its default.
        st.prepare(QStringLiteral("SELECT O.SUM1,O.DAT1 FROM OPER O\n"
                                  "WHERE O.TYP=:TYP and O.DAT2<:DAT\n"
                                  "ORDER BY O.DAT1 DESCENDING"));
        st.setParam(QStringLiteral("TYP"), DocKind::GoodsReport);
        st.setParam(QStringLiteral("DAT"), PeriodStartMoment(start));
        st.execute();
        if (st.fetch())
            data.opening = OptionalMoney(st.value(0)).value_or(Money());
        st.closeCursor();
    }
    progress(1);
    {
        fb::Statement st(tr);
        // Income and production documents of the period; for a production document LNAM is the
        // fixed ProducedCaption instead of the partner's name.
        st.prepare(QStringLiteral("SELECT O.PRKEY,O.LPART,O.DAT1,O.SPROD,O.NUM,P.CITY,\n"
                                  " CASE O.TYP\n"
                                  "   WHEN :INC THEN P.LNAM\n"
                                  "   WHEN :PROD THEN :PROD_CAPT\n"
                                  " END LNAM\n"
                                  "FROM OPER O, PARTS P\n"
                                  "WHERE P.PRKEY=O.LPART and O.TYP IN(:INC,:PROD) AND NOT O.LPART IN (-3)\n"
                                  "and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                                  "ORDER BY P.LNAM, P.CITY, O.DAT1, O.NUM"));
        st.setParam(QStringLiteral("INC"), DocKind::Income);
        st.setParam(QStringLiteral("PROD"), DocKind::Produced);
        st.setParam(QStringLiteral("PROD_CAPT"), ProducedCaption);
        st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
        st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
        data.income = ReadDocuments(st);
    }
    progress(2);
    {
        fb::Statement st(tr);
        // Here :PROD is bound to DocKind::WrittenOff, not Produced. For a write-off, PRKEY becomes
        // the key of the Produced document whose INT1 points at it, so the row opens that
        // production document; SPROD is NULL, so ReadDocuments leaves release empty, and the
        // write-off's SPROD is delivered as SUCH, the row's sum.
        st.prepare(QStringLiteral("SELECT O.LPART,O.DAT1,O.NUM,P.CITY,\n"
                                  " CASE O.TYP\n"
                                  "   WHEN :ISS THEN P.LNAM\n"
                                  "   WHEN :PROD THEN :PROD_CAPT\n"
                                  " END LNAM,\n"
                                  " CASE O.TYP\n"
                                  "   WHEN :PROD THEN (SELECT O1.PRKEY FROM OPER O1 WHERE O1.TYP=:PRODUCED and O1.INT1=O.PRKEY)\n"
                                  "   ELSE O.PRKEY\n"
                                  " END PRKEY,\n"
                                  " CASE O.TYP\n"
                                  "   WHEN :PROD THEN NULL\n"
                                  "   ELSE O.SPROD\n"
                                  " END SPROD,\n"
                                  " CASE O.TYP\n"
                                  "   WHEN :PROD THEN O.SPROD\n"
                                  "   ELSE O.SUCH\n"
                                  " END SUCH\n"
                                  "FROM OPER O, PARTS P\n"
                                  "WHERE P.PRKEY=O.LPART and O.TYP IN(:ISS,:PROD)\n"
                                  "and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                                  "ORDER BY P.LNAM, P.CITY, O.DAT1, O.NUM"));
        st.setParam(QStringLiteral("ISS"), DocKind::Issue);
        st.setParam(QStringLiteral("PROD"), DocKind::WrittenOff);
        st.setParam(QStringLiteral("PRODUCED"), DocKind::Produced);
        st.setParam(QStringLiteral("PROD_CAPT"), WrittenOffCaption);
        st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
        st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
        data.issue = ReadDocuments(st);
    }
    progress(3);
    return data;
}

void BuildGoodsReport(TDingerDataIntermediate& grid, const GoodsReportData& data, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();

    // Rows are laid out top to bottom in creation order; the untagged NewRow() is a blank spacer
    // before the opening balance row.
    const int rowTitle = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    const int rowHeader1 = out.NewTaggedRow(QStringLiteral("ROW_HEADER1"));
    const int rowHeader2 = out.NewTaggedRow(QStringLiteral("ROW_HEADER2"));
    out.NewRow();
    const int rowStartSaldo = out.NewTaggedRow(QStringLiteral("ROW_START_SALDO"));

    // The six columns are created left to right and must stay contiguous: heading, the
    // OpensDocuments loops and the widths table all index them from colNo.
    const int colNo = out.NewTaggedCol(ColNo);
    const int colPart = out.NewTaggedCol(ColPart);
    const int colNum = out.NewTaggedCol(ColNum);
    const int colDate = out.NewTaggedCol(ColDate);
    const int colSum = out.NewTaggedCol(ColSum);
    const int colRelease = out.NewTaggedCol(ColRelease);

    out.Text(colNo, rowTitle, QStringLiteral("Товарный отчёт"));
    out.Text(colNo, rowHeader1, QStringLiteral("Владелец:") + title.storeCaption);
    out.Text(colNo, rowHeader2,
             QStringLiteral("за период с ") + DayText(title.start) + QStringLiteral(" по ") + DayText(title.end));
    // The opening balance row exists in every report but is filled only when the store keeps a
    // balance.
    if (data.keepsBalance) {
        out.Text(colNo, rowStartSaldo, QStringLiteral("Остаток на ") + DayText(title.start));
        out.Number(colSum, rowStartSaldo, data.opening);
    }

    const QStringList headings = {QStringLiteral("№"), QStringLiteral("Содержание"), QStringLiteral("№ докум."),
                                  QStringLiteral("Дата докум."), QStringLiteral("Сумма по товару")};
    // Writes one heading text per column from colNo and boxes exactly those columns, so the income
    // heading spans colNo..colSum and the issue heading, with its sixth text, reaches colRelease.
    const auto heading = [&](const QString& tag, const QStringList& texts) {
        const int row = out.NewTaggedRow(tag);
        for (int i = 0; i < texts.size(); ++i)
            out.Text(colNo + i, row, texts[i], 1);
        out.Box(colNo, colNo + int(texts.size()) - 1, row);
    };
    // Each document row is tagged with its document key and its block's tag. A partner with key 0
    // shows its name alone; any other partner gets " //" and the city appended.
    const auto documentRow = [&](const QString& blockTag, int number, const GoodsReportDocument& d) {
        const int row = out.NewRow({RowDocKey, blockTag}, {QString::number(d.key), TagYes});
        out.Text(colNo, row, QString::number(number));
        out.Text(colPart, row, d.partnerKey != 0 ? d.partner + QStringLiteral(" //") + d.city : d.partner);
        out.Text(colNum, row, d.number);
        out.Text(colDate, row, DayText(d.date));
        out.Number(colSum, row, d.sum);
        return row;
    };

    // Income.
    out.NewRow();
    out.Text(colNo, out.NewTaggedRow(QStringLiteral("ROW_INCOME_TITLE")), QStringLiteral("ПРИХОД"));
    heading(QStringLiteral("ROW_INCOME_HEAD"), headings);
    Money incomeTotal;
    int number = 0;
    for (const GoodsReportDocument& d : data.income) {
        const int row = documentRow(QStringLiteral("ROW_INCOME"), ++number, d);
        // Only cells marked here answer GoodsReportDocumentAt; income rows are marked up to
        // colSum, issue rows up to colRelease.
        for (int col = colNo; col <= colSum; ++col)
            out.OpensDocuments(col, row);
        incomeTotal += d.sum;
    }
    const int rowIncomeTotal = out.NewTaggedRow(RowIncomeTotal);
    out.Text(colPart, rowIncomeTotal, QStringLiteral("ИТОГО ПРИХОД"));
    out.Number(colSum, rowIncomeTotal, incomeTotal);
    out.Edges(colNo, colSum, rowIncomeTotal, -1, -1, 1, -1);

    // Issue.
    out.NewRow();
    out.Text(colNo, out.NewTaggedRow(QStringLiteral("ROW_ISSUE_TITLE")), QStringLiteral("РАСХОД"));
    // The sixth heading follows the store price setting: 0 gives "По отп. цене", any other value
    // "По прод. цене".
    heading(QStringLiteral("ROW_ISSUE_HEAD"),
            headings + QStringList{title.storePrice == 0 ? QStringLiteral("По отп. цене") : QStringLiteral("По прод. цене")});
    Money issueTotal;
    Money releaseTotal;
    number = 0;
    for (const GoodsReportDocument& d : data.issue) {
        const int row = documentRow(QStringLiteral("ROW_ISSUE"), ++number, d);
        // A document without a release shows "-" and adds nothing to releaseTotal.
        if (d.release)
            out.Number(colRelease, row, *d.release);
        else
            out.Text(colRelease, row, QStringLiteral("-"), 1);
        for (int col = colNo; col <= colRelease; ++col)
            out.OpensDocuments(col, row);
        issueTotal += d.sum;
        releaseTotal += d.release.value_or(Money());
    }
    const int rowIssueTotal = out.NewTaggedRow(RowIssueTotal);
    out.Text(colPart, rowIssueTotal, QStringLiteral("ИТОГО РАСХОД"));
    out.Number(colSum, rowIssueTotal, issueTotal);
    out.Number(colRelease, rowIssueTotal, releaseTotal);
    out.Edges(colNo, colRelease, rowIssueTotal, -1, -1, 1, -1);

    if (data.keepsBalance) {
        out.NewRow();
        const int rowEnd = out.NewTaggedRow(RowEndSaldo);
        // Dated the day after the period end; for example an opening of 1000, income of 500 and
        // issue of 300 give 1200.
        out.Text(colNo, rowEnd, QStringLiteral("Остаток на ") + DayText(title.end.addDays(1)));
        out.Number(colSum, rowEnd, data.opening + incomeTotal - issueTotal);
    }

    out.Finish();
    // One width per column from colNo to colRelease, in creation order.
    const int widths[] = {40, 350, 80, 80, 120, 90};
    for (int col = colNo; col <= colRelease; ++col)
        grid.SetColWidth(col, widths[col - colNo]);
}

GoodsReportTotals GoodsReportTotalsOf(const TDingerDataIntermediate& grid)
{
    GoodsReportTotals totals;
    // A grid without the ColSum column tag returns the default totals.
    const int col = TaggedCol(grid, ColSum);
    if (col < 0)
        return totals;
    totals.income = NumberIn(grid, col, TaggedRow(grid, RowIncomeTotal));
    totals.issue = NumberIn(grid, col, TaggedRow(grid, RowIssueTotal));
    totals.balance = NumberIn(grid, col, TaggedRow(grid, RowEndSaldo));
    return totals;
}

int GoodsReportDocumentAt(const TDingerDataIntermediate& grid, int col, int row)
{
    // The key comes from the row's RowDocKey tag; a write-off with no matching production document
    // read as key 0, so its cells also give 0.
    if (grid.GetCellParam(col, row, OpensDocument) != QStringLiteral("1"))
        return 0;
    return grid.T_Get_TechnoParam_byRow(row, RowDocKey).toInt();
}

} // namespace reports
