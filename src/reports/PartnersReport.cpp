/*
 * Builds the supplier and buyer settlement reports. ReadPartnersReport gathers, for each partner
 * of the kind, the balance carried from the previous saved report, the period's goods documents
 * and its payments. BuildPartnersReport lays these figures out on a grid with tagged columns and
 * rows. Later edits work on that laid-out grid through the tags alone: rows carry a partner key,
 * figure columns are found by tag, and SetOpeningBalance, AddPartnerRow and RecomputePartnerTotals
 * rewrite figures and the totals row in place. PartnerCellAt and PreparePartnerDocuments turn a
 * clicked movement or payment cell into a query that lists the documents behind it.
 */
#include "reports/PartnersReport.h"
#include "core/DocKind.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/ReportLayout.h"
#include "trade/Statements.h"

namespace reports {

namespace {

// Tags naming the report's columns and rows; every lookup after layout, including reading a
// previous saved report, finds cells by these strings, so they must stay unchanged for saved grids
// to remain readable.
const QString ColName = QStringLiteral("COL_PART_NAME");
const QString ColStart = QStringLiteral("COL_START_SALDO");
const QString ColMovement = QStringLiteral("COL_MOVEMENT");
const QString ColPayment = QStringLiteral("COL_PAYMENT");
const QString ColEnd = QStringLiteral("COL_END_SALDO");
const QString RowBody = QStringLiteral("ROW_BODY");
const QString RowPartner = QStringLiteral("ROW_PART_ID");
const QString RowTotal = QStringLiteral("ROW_TOTAL");
// Row tag marking a grid as the first report of its kind, whose opening balances may be typed by
// hand.
const QString FirstReport = QStringLiteral("ROW_FIRSTREPORT");

// Indexes of the five figure columns, each -1 when its tag is absent; helpers that write figures
// check complete() first, so a grid missing any of the columns is left untouched.
struct Columns {
    int name, start, movement, payment, end;
    explicit Columns(const TDingerDataIntermediate& grid)
        : name(TaggedCol(grid, ColName)), start(TaggedCol(grid, ColStart)), movement(TaggedCol(grid, ColMovement)),
          payment(TaggedCol(grid, ColPayment)), end(TaggedCol(grid, ColEnd))
    {
    }
    bool complete() const { return name >= 0 && start >= 0 && movement >= 0 && payment >= 0 && end >= 0; }
};

// Adds the statement's sums (partner key, amount) to the partners' figure.
void AddSums(fb::Transaction& tr, const QString& sql, const QList<std::pair<QString, QVariant>>& params, QHash<int, Money>& sums)
{
    fb::Statement st(tr);
    st.prepare(sql);
    for (const auto& [name, value] : params)
        st.setParam(name, value);
    st.execute();
    // Sums accumulate with +=, so several statements can feed the same hash; a NULL amount is
    // skipped rather than counted.
    while (st.fetch())
        if (!st.value(1).isNull())
            sums[st.value(0).toInt()] += Money::fromDouble(st.value(1).toDouble());
    st.closeCursor();
}

// Writes a partner row's three figures and derives the end balance, e.g. start 100, movement 50
// and payment 30 give 120; the movement and payment cells are marked so PartnerCellAt can open
// their documents.
void WriteFigures(TDingerDataIntermediate& grid, const Columns& c, int row, Money start, Money movement, Money payment)
{
    ReportLayout out(grid);
    out.Number(c.start, row, start);
    out.Number(c.movement, row, movement);
    out.Number(c.payment, row, payment);
    out.Number(c.end, row, start + movement - payment);
    out.OpensDocuments(c.movement, row);
    out.OpensDocuments(c.payment, row);
    out.Box(c.name, c.end, row);
}

} // namespace

// Function-local statics are built once on first call, so the returned references stay valid for
// the program's life.
const PartnersReportKind& PartnersReportKind::Suppliers()
{
    static const PartnersReportKind kind{DocKind::SuppliersReport,
                                         1,
                                         DocKind::Income,
                                         QStringLiteral("Отчёт по поставщикам"),
                                         QStringLiteral("Поставщик"),
                                         QStringLiteral("Приход"),
                                         QStringLiteral("TfrmVocsIncome")};
    return kind;
}

const PartnersReportKind& PartnersReportKind::Buyers()
{
    static const PartnersReportKind kind{DocKind::BuyersReport,
                                         2,
                                         DocKind::Issue,
                                         QStringLiteral("Отчёт по покупателям"),
                                         QStringLiteral("Покупатель"),
                                         QStringLiteral("Расход"),
                                         QStringLiteral("TfrmVocsIssue")};
    return kind;
}

QList<PartnerFigures> ReadPartnersReport(fb::Transaction& tr, const PartnersReportKind& kind, const QDate& start,
                                         const QDate& end, int storePrice, const StepCallback& step)
{
    // Reports six steps, 0 through 5, against a total of 5; nothing is reported without a
    // callback.
    const auto progress = [&](int done) {
        if (step)
            step(done, 5);
    };
    // Suppliers and buyers differ in the movement's price column and in how payments are
    // attributed to partners.
    const bool suppliers = kind.reportKind == DocKind::SuppliersReport;
    const QVariant sdat = PeriodStartMoment(start);
    const QVariant edat = PeriodEndMoment(end);
    progress(0);
    QList<PartnerFigures> partners;
    {
        fb::Statement st(tr);
        // Every partner read here is returned, even one that no later query mentions, which then
        // keeps zero figures; the list stays in name order.
        st.prepare(QStringLiteral("SELECT PRKEY,LNAM FROM PARTS\nWHERE TYP=:TYP\nand PRKEY NOT IN(2,3,4,5,6,7)\nORDER BY LNAM"));
        st.setParam(QStringLiteral("TYP"), kind.partnerKind);
        st.execute();
        while (st.fetch()) {
            PartnerFigures p;
            p.key = st.value(0).toInt();
            p.name = st.value(1).toString();
            partners.append(p);
        }
        st.closeCursor();
    }
    progress(1);
    QHash<int, Money> starts;
    // Opening balances are the end column of the previous saved report of the kind, read per
    // partner row; without such a report, or without its end column, every partner starts at 0.
    if (const std::optional<SavedReport> previous = PreviousReport(tr, kind.reportKind, start)) {
        TDingerDataIntermediate grid;
        grid.LoadFromText(0, 0, previous->grid);
        const int endCol = TaggedCol(grid, ColEnd);
        if (endCol >= 0)
            for (int row = 0; row < grid.DataRowCount(); ++row)
                if (const int partner = PartnerOfRow(grid, row))
                    starts[partner] = NumberIn(grid, endCol, row);
    }
    progress(2);
    QHash<int, Money> movements;
    // Suppliers at storePrice 0 count the SUCH column and every other case SPROD;
    // PreparePartnerDocuments makes the same choice, so the listed documents add up to this
    // figure.
    AddSums(tr,
            (suppliers && storePrice == 0 ? QStringLiteral("SELECT O.LPART,SUM(O.SUCH) as MOV FROM OPER O\n")
                                          : QStringLiteral("SELECT O.LPART,SUM(O.SPROD) as MOV FROM OPER O\n"))
                + QStringLiteral("WHERE O.TYP=:TYP\nand O.DAT1 BETWEEN :SDAT and :EDAT\nGROUP BY O.LPART"),
            {{QStringLiteral("TYP"), kind.documentKind}, {QStringLiteral("SDAT"), sdat}, {QStringLiteral("EDAT"), edat}},
            movements);
    progress(3);
    QHash<int, Money> payments;
    // Both supplier statements add into one hash: payments with LREASON 1 count for the partner of
    // the Income document they link to through LINK1, and those with LREASON 0 count for their own
    // partner.
    if (suppliers) {
        AddSums(tr,
                QStringLiteral("SELECT OM.LPART,SUM(O.SUM1) as PAY\nFROM OPER O, OPER OM\n"
                               "WHERE O.TYP=:TYP and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                               "and OM.PRKEY=O.LINK1 and OM.TYP=:OMTYP and O.LREASON=:LREASON\nGROUP BY OM.LPART"),
                {{QStringLiteral("TYP"), DocKind::PaymentOut},
                 {QStringLiteral("SDAT"), sdat},
                 {QStringLiteral("EDAT"), edat},
                 {QStringLiteral("OMTYP"), DocKind::Income},
                 {QStringLiteral("LREASON"), 1}},
                payments);
        AddSums(tr,
                QStringLiteral("SELECT O.LPART,SUM(O.SUM1) as PAY\nFROM OPER O\n"
                               "WHERE O.TYP=:TYP and O.DAT1 BETWEEN :SDAT and :EDAT\nand O.LREASON=0\nGROUP BY O.LPART"),
                {{QStringLiteral("TYP"), DocKind::PaymentOut}, {QStringLiteral("SDAT"), sdat}, {QStringLiteral("EDAT"), edat}},
                payments);
    } else {
        // Buyers' prepayments count for their own partner, while PaymentIn documents count for the
        // partner of the document they link to.
        AddSums(tr,
                QStringLiteral("SELECT O.LPART,SUM(O.SUM1) as PAY\nFROM OPER O\n"
                               "WHERE O.TYP=:TYP and O.DAT1 BETWEEN :SDAT and :EDAT\nGROUP BY O.LPART"),
                {{QStringLiteral("TYP"), DocKind::PrepaymentIn}, {QStringLiteral("SDAT"), sdat}, {QStringLiteral("EDAT"), edat}},
                payments);
        AddSums(tr,
                QStringLiteral("SELECT P.LPART,SUM(O.SUM1) as PAY\nFROM OPER O, OPER P\n"
                               "WHERE O.TYP=:TYP and O.DAT1 BETWEEN :SDAT and :EDAT AND P.PRKEY=O.LINK1\nGROUP BY P.LPART"),
                {{QStringLiteral("TYP"), DocKind::PaymentIn}, {QStringLiteral("SDAT"), sdat}, {QStringLiteral("EDAT"), edat}},
                payments);
    }
    progress(4);
    // QHash::value gives a zero Money for a partner that had no row in a query.
    for (PartnerFigures& p : partners) {
        p.start = starts.value(p.key);
        p.movement = movements.value(p.key);
        p.payment = payments.value(p.key);
    }
    progress(5);
    return partners;
}

bool IsFirstReport(const TDingerDataIntermediate& grid)
{
    // Only row 0 is checked, where BuildPartnersReport writes the mark; an empty grid is never a
    // first report.
    return grid.DataRowCount() > 0 && grid.T_Get_TechnoParam_byRow(0, FirstReport) == TagYes;
}

QHash<int, Money> ManualOpeningBalances(const TDingerDataIntermediate& grid)
{
    QHash<int, Money> starts;
    if (!IsFirstReport(grid))
        return starts;
    // Without a start column startCol is -1, NumberIn then returns zero for every row, and nothing
    // is collected.
    const int startCol = TaggedCol(grid, ColStart);
    for (int row = 0; row < grid.DataRowCount(); ++row) {
        const int partner = PartnerOfRow(grid, row);
        const Money start = NumberIn(grid, startCol, row);
        // Rows without a partner key (titles, header, totals) and zero balances are left out.
        if (partner != 0 && !start.isZero())
            starts.insert(partner, start);
    }
    return starts;
}

void BuildPartnersReport(TDingerDataIntermediate& grid, const PartnersReportKind& kind, const QList<PartnerFigures>& partners,
                         const ReportTitle& title, const QHash<int, Money>& manualStarts, bool firstReport)
{
    ReportLayout out(grid);
    out.Start();
    // Columns are created in the order name, start, movement, payment, end; the header loop and
    // the width table below index them as colName plus an offset, so this order must stay.
    const int colName = out.NewTaggedCol(ColName);
    out.NewTaggedCol(ColStart);
    const int colMovement = out.NewTaggedCol(ColMovement);
    out.NewTaggedCol(ColPayment);
    const int colEnd = out.NewTaggedCol(ColEnd);
    // Looked up only after all five columns exist, so every index is valid.
    const Columns c(grid);

    const int title1 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    out.Text(colName, title1, title.storeCaption);
    out.Text(colMovement, title1, kind.title);
    const int title2 = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    // The period caption uses only the start's month and year.
    out.Text(colMovement, title2,
             QStringLiteral("за ") + MonthName(title.start.month()) + title.start.toString(QStringLiteral(" yyyy г.")));
    // Untagged-content spacer row between the titles and the header.
    out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    const int header = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    // The closing balance is dated the day after the period's end; a period ending on a month's
    // last day is headed with the 1st of the next month.
    const QStringList headings = {kind.partnerHeading, QStringLiteral("Сальдо на ") + DayText(title.start), kind.movementHeading,
                                  QStringLiteral("Оплата"), QStringLiteral("Сальдо на ") + DayText(title.end.addDays(1))};
    for (int i = 0; i < headings.size(); ++i)
        out.Text(colName + i, header, headings[i], 1);
    out.Box(colName, colEnd, header);

    for (const PartnerFigures& p : partners) {
        // Partners whose three figures are all zero get no row here; a manual opening balance
        // below can still add one.
        if (p.start.isZero() && p.movement.isZero() && p.payment.isZero())
            continue;
        // The partner key is stored as row text so that PartnerOfRow and RowOfPartner can find it
        // later.
        const int row = out.NewRow({RowBody, RowPartner}, {TagYes, QString::number(p.key)});
        out.Text(colName, row, p.name);
        WriteFigures(grid, c, row, p.start, p.movement, p.payment);
    }
    const int total = out.NewTaggedRow(RowTotal);
    out.Text(colName, total, QStringLiteral("И Т О Г О"));
    out.Finish();

    // Runs after Finish: AddPartnerRow needs the totals row already laid out, since it inserts
    // above it, and SetOpeningBalance rewrites the row's end and the totals each time.
    for (auto it = manualStarts.cbegin(); it != manualStarts.cend(); ++it) {
        int row = RowOfPartner(grid, it.key());
        // A partner whose figures were all zero has no row yet; it gets one named from partners,
        // while a key found in neither place is dropped.
        if (row < 0) {
            const auto p
                = std::find_if(partners.cbegin(), partners.cend(), [&](const PartnerFigures& f) { return f.key == it.key(); });
            if (p == partners.cend())
                continue; // the partner is gone
            row = AddPartnerRow(grid, p->key, p->name);
        }
        SetOpeningBalance(grid, row, it.value());
    }
    // The layout leaves the totals row's figures empty, so they are computed here even when no
    // manual balance was applied.
    RecomputePartnerTotals(grid);
    const int widths[] = {250, 145, 70, 70, 145};
    for (int col = colName; col <= colEnd; ++col)
        grid.SetColWidth(col, widths[col - colName]);
    // Row 0 is the first title row, the one IsFirstReport reads.
    if (firstReport)
        grid.T_Set_TechnoParam_byRow(0, {FirstReport}, {TagYes});
}

bool NoOtherReport(TdtmdlDataStoreProto& dm, int reportKind, int key)
{
    TPrivateQuery q(dm);
    // FIRST 1 stops at any OPER row of the report kind with another key, so an empty result means
    // no other report exists.
    trade::Select(*q,
                  {QStringLiteral("SELECT FIRST 1 O.PRKEY FROM OPER O"), QStringLiteral("WHERE O.TYP=:TYP"),
                   QStringLiteral("and O.PRKEY<>:PRKEY")},
                  {{QStringLiteral("TYP"), reportKind}, {QStringLiteral("PRKEY"), key}});
    const bool none = q->isEmpty();
    // The query is freed before returning; only the emptiness read beforehand is kept.
    q.free();
    return none;
}

int PartnerOfRow(const TDingerDataIntermediate& grid, int row)
{
    // Rows without a partner tag convert to 0, which callers treat as no partner row.
    return grid.T_Get_TechnoParam_byRow(row, RowPartner).toInt();
}

int RowOfPartner(const TDingerDataIntermediate& grid, int partnerKey)
{
    int row = 0;
    // Keys are matched as the decimal text written by BuildPartnersReport and AddPartnerRow, and
    // the first matching row wins.
    return grid.FindRowFirst_byTechnoParamsAndValues(row, {RowPartner}, {QString::number(partnerKey)}) ? row : -1;
}

void SetOpeningBalance(TDingerDataIntermediate& grid, int row, Money start)
{
    const Columns c(grid);
    if (!c.complete())
        return;
    // Keeps the movement and payment already in the cells and rewrites the end from the new start,
    // then recomputes the totals.
    WriteFigures(grid, c, row, start, NumberIn(grid, c.movement, row), NumberIn(grid, c.payment, row));
    RecomputePartnerTotals(grid);
}

int AddPartnerRow(TDingerDataIntermediate& grid, int partnerKey, const QString& name)
{
    const Columns c(grid);
    const int total = TaggedRow(grid, RowTotal);
    if (!c.complete() || total < 0)
        return -1;
    // The new row takes the totals row's index and pushes the totals down by one, so it always
    // lands last among the partners.
    grid.InsertRows(total, 1);
    grid.T_Set_TechnoParam_byRow(total, {RowBody, RowPartner}, {TagYes, QString::number(partnerKey)});
    grid.PutCellText(c.name, total, name, 0);
    WriteFigures(grid, c, total, Money(), Money(), Money());
    // Counters and grid size are refreshed so the extra row is counted before the totals are
    // summed.
    grid.SyncCounters();
    grid.SetGridSize(0, 0, grid.DataColCount(), grid.DataRowCount());
    RecomputePartnerTotals(grid);
    return total;
}

void RecomputePartnerTotals(TDingerDataIntermediate& grid)
{
    const Columns c(grid);
    const int total = TaggedRow(grid, RowTotal);
    if (!c.complete() || total < 0)
        return;
    int first = 0;
    // If there is no body row, or the only one lies below the totals, first becomes equal to total
    // and every total is written as zero.
    if (!grid.FindRowFirst_byTechnoParamsAndValues(first, {RowBody}, {TagYes}) || first > total)
        first = total;
    for (int col : {c.start, c.movement, c.payment, c.end})
        grid.PutCellNumber(col, total, 1, MoneyFormat, first < total ? grid.SumRange(col, first, col, total - 1) : Money());
}

PartnerCell PartnerCellAt(const TDingerDataIntermediate& grid, int col, int row, int& partnerKey)
{
    // partnerKey is set even when the result is None, so callers can tell a partner row from a
    // clicked figure cell.
    partnerKey = PartnerOfRow(grid, row);
    // Only cells marked by OpensDocuments qualify; WriteFigures marks just the movement and
    // payment columns.
    if (partnerKey == 0 || grid.GetCellParam(col, row, OpensDocument) != QStringLiteral("1"))
        return PartnerCell::None;
    if (grid.T_Get_TechnoParam_byCol(col, ColMovement) == TagYes)
        return PartnerCell::Movement;
    if (grid.T_Get_TechnoParam_byCol(col, ColPayment) == TagYes)
        return PartnerCell::Payment;
    return PartnerCell::None;
}

void PreparePartnerDocuments(Query& q, const PartnersReportKind& kind, PartnerCell cell, int partnerKey, const QDate& start,
                             const QDate& end, int storePrice)
{
    const bool suppliers = kind.reportKind == DocKind::SuppliersReport;
    // Bound after whichever statement is prepared, since all three statements use SDAT, EDAT and
    // LPART.
    const std::pair<QString, QVariant> period[] = {{QStringLiteral("SDAT"), PeriodStartMoment(start)},
                                                   {QStringLiteral("EDAT"), PeriodEndMoment(end)},
                                                   {QStringLiteral("LPART"), partnerKey}};
    if (cell == PartnerCell::Movement) {
        // The same price column choice as ReadPartnersReport, so the listed sums match the
        // movement figure.
        trade::Prepare(q,
                       {QStringLiteral("SELECT O.PRKEY, O.DAT1, O.NUM, P.LNAM,"),
                        suppliers && storePrice == 0 ? QStringLiteral("O.SUCH as SM") : QStringLiteral("O.SPROD as SM"),
                        QStringLiteral("FROM OPER O, PARTS P"), QStringLiteral("WHERE P.PRKEY=O.LPART"),
                        QStringLiteral("and O.TYP=:TYP"), QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT"),
                        QStringLiteral("and O.LPART=:LPART"), QStringLiteral("ORDER BY DAT1 DESC")},
                       {{QStringLiteral("TYP"), kind.documentKind}});
    } else if (suppliers) {
        // Supplier payments are found through the Income document they link to, and are named
        // after that document's partner.
        trade::Prepare(q,
                       {QStringLiteral("SELECT O.PRKEY, O.DAT1, O.NUM, P.LNAM, O.SUM1 SM"),
                        QStringLiteral("FROM OPER O, OPER OM, PARTS P"),
                        QStringLiteral("WHERE O.TYP=:TYP1 and O.DAT1 BETWEEN :SDAT and :EDAT"),
                        QStringLiteral("and OM.PRKEY=O.LINK1 and OM.TYP=:TYP and O.LREASON=:LREASON"),
                        QStringLiteral("and OM.LPART=:LPART and P.PRKEY=OM.LPART"), QStringLiteral("ORDER BY O.DAT1 DESC")},
                       {{QStringLiteral("TYP1"), 11}, {QStringLiteral("TYP"), DocKind::Income}, {QStringLiteral("LREASON"), 1}});
    } else {
        // The left join keeps documents that link to nothing, and those match on their own LPART;
        // the CASE and the IN list are bound the same two type values, so every listed row gets a
        // LNAM.
        trade::Prepare(q,
                       {QStringLiteral("SELECT O.PRKEY, O.DAT1, O.NUM,"), QStringLiteral(" CASE O.TYP"),
                        QStringLiteral("   WHEN :PREPAY THEN CAST('Предоплата' AS VARCHAR(255))"),
                        QStringLiteral("   WHEN :PAY THEN CAST(O.PURP1 AS VARCHAR(255))"), QStringLiteral(" END LNAM,"),
                        QStringLiteral("O.SUM1 SM"), QStringLiteral("FROM OPER O LEFT JOIN OPER P ON P.PRKEY=O.LINK1"),
                        QStringLiteral("WHERE O.TYP IN (:TYP1,:TYP2) AND O.DAT1 BETWEEN :SDAT and :EDAT"),
                        QStringLiteral("AND (P.LPART=:LPART OR O.LPART=:LPART)"), QStringLiteral("ORDER BY O.DAT1 DESC")},
                       {{QStringLiteral("PREPAY"), -10},
                        {QStringLiteral("TYP1"), -10},
                        {QStringLiteral("PAY"), 10},
                        {QStringLiteral("TYP2"), 10}});
    }
    for (const auto& [name, value] : period)
        q.setParam(name, value);
}

} // namespace reports
