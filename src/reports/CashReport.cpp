/*
 * Builds the cash report for a period. ReadCashReport collects the balance carried from the
 * previous saved cash report, the reasons for money in and out, and day-by-reason sums for both
 * sides. BuildCashReport lays these out as one column per reason plus a total column per side, and
 * one row per day with money. It then adds a running end-of-day balance column, a totals row and
 * the closing balance, which it returns. Tags on columns and rows let CashReportEndBalance,
 * CashReportStartBalance and CashCellAt read a built or loaded grid back. PrepareCashDocuments
 * turns a cell found by CashCellAt into the query of that day's documents.
 */
#include "reports/CashReport.h"
#include "core/DocKind.h"

#include "core/DateFormat.h"
#include "core/NumberFormat.h"
#include "db/Query.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/model/DingerDataIntermediate.h"
#include "reports/ReportLayout.h"
#include "trade/Statements.h"

#include <QHash>

#include <stdexcept>

namespace reports {

namespace {

// Column and row tags stored in the grid. The readers at the end of this file depend on these
// exact texts.
const QString ColDate = QStringLiteral("COL_DATE");
const QString ColDaySaldo = QStringLiteral("COL_DAY_SALDO");
const QString ColId = QStringLiteral("COL_ID");
const QString ColReasonId = QStringLiteral("COL_REASON_ID");
const QString ColIdIncome = QStringLiteral("COL_ID_INCOME");
const QString ColIdIssue = QStringLiteral("COL_ID_ISSUE");
const QString ColTotalIncome = QStringLiteral("COL_TOTAL_INCOME");
const QString ColTotalIssue = QStringLiteral("COL_TOTAL_ISSUE");
const QString RowDateId = QStringLiteral("ROW_DATE_ID");
const QString RowTotal = QStringLiteral("ROW_TOTAL");

QString MoneyText(Money value)
{
    return FormatFloat(MoneyFormat, value.toDouble());
}

// The reason placed first, then the other reasons of the period's money
// documents of the kind, in text order.
QList<CashReason> ReadReasons(fb::Transaction& tr, int kind, int first, const QDate& start, const QDate& end)
{
    // The first reason is always placed, even when no document of the period uses it; a key
    // missing from REASONS gets empty text.
    QList<CashReason> reasons;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT R.REASON FROM REASONS R WHERE R.PRKEY=:KEY"));
        st.setParam(QStringLiteral("KEY"), first);
        st.execute();
        reasons.append({first, st.fetch() ? st.value(0).toString() : QString()});
        st.closeCursor();
    }
    fb::Statement st(tr);
    // Excluding :FIRST keeps the first reason from showing up a second time further down the list.
    st.prepare(QStringLiteral("SELECT DISTINCT R.PRKEY LREASON,R.REASON FROM OPER O, REASONS R\n"
                              "WHERE O.TYP=:TYP\n"
                              "and O.LREASON=R.PRKEY\n"
                              "and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                              "AND NOT O.LREASON IN (:FIRST)\n"
                              "ORDER BY R.REASON"));
    st.setParam(QStringLiteral("TYP"), kind);
    st.setParam(QStringLiteral("FIRST"), first);
    st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
    st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
    st.execute();
    while (st.fetch())
        reasons.append({st.value(0).toInt(), st.value(1).toString().left(255)});
    st.closeCursor();
    return reasons;
}

// Rows of year, month, day, reason and sum.
QList<CashRecord> ReadRecords(fb::Transaction& tr, const QString& sql, const QDate& start, const QDate& end)
{
    // The statement must return year, month, day, reason key and sum. Rows with a NULL reason are
    // skipped, and a NULL sum becomes zero.
    QList<CashRecord> records;
    fb::Statement st(tr);
    st.prepare(sql);
    st.setParam(QStringLiteral("SDAT"), PeriodStartMoment(start));
    st.setParam(QStringLiteral("EDAT"), PeriodEndMoment(end));
    st.execute();
    while (st.fetch()) {
        if (st.value(3).isNull())
            continue;
        records.append({QDate(st.value(0).toInt(), st.value(1).toInt(), st.value(2).toInt()), st.value(3).toInt(),
                        st.value(4).isNull() ? Money() : Money::fromDouble(st.value(4).toDouble())});
    }
    st.closeCursor();
    return records;
}

} // namespace

CashReportData ReadCashReport(fb::Transaction& tr, const QDate& start, const QDate& end, const StepCallback& step)
{
    constexpr int steps = 5;
    const auto progress = [&](int done) {
        if (step)
            step(done, steps);
    };
    CashReportData data;
    progress(0);
    // A balance is carried only from a previous report with a non-zero key. A report without a
    // stored cash value carries zero.
    if (const std::optional<SavedReport> previous = PreviousReport(tr, DocKind::CashReport, start);
        previous && previous->key != 0)
        data.carried = previous->cash.value_or(Money());
    progress(1);
    // Sales head the income columns and suppliers head the issue columns.
    data.incomeReasons = ReadReasons(tr, DocKind::PaymentIn, SaleReason, start, end);
    data.issueReasons = ReadReasons(tr, DocKind::PaymentOut, SupplierReason, start, end);
    progress(2);
    // Money out by day and reason; a prepayment to a supplier (a partner and
    // no reason) is money out to a supplier.
    data.issue = ReadRecords(
        tr,
        QStringLiteral("SELECT Y,M,D,R,SUM(S) FROM (\n"
                       " SELECT EXTRACT(YEAR FROM O.DAT1) Y,EXTRACT(MONTH FROM O.DAT1) M,EXTRACT(DAY FROM O.DAT1) D,\n"
                       "  CASE WHEN O.LREASON=0 AND O.LPART<>0 THEN %1 ELSE O.LREASON END R, O.SUM1 S\n"
                       " FROM OPER O\n"
                       " WHERE O.TYP=%2 and O.DAT1 BETWEEN :SDAT and :EDAT)\n"
                       "GROUP BY Y,M,D,R")
            .arg(SupplierReason)
            .arg(DocKind::PaymentOut),
        start, end);
    progress(3);
    // Money in by day: buyers' prepayments and payments bound to a document,
    // all for a sale.
    data.income = ReadRecords(
        tr,
        QStringLiteral("SELECT Y,M,D,%1,SUM(S) FROM (\n"
                       " SELECT EXTRACT(YEAR FROM O.DAT1) Y,EXTRACT(MONTH FROM O.DAT1) M,EXTRACT(DAY FROM O.DAT1) D,O.SUM1 S\n"
                       " FROM OPER O\n"
                       " WHERE O.TYP=%2 and O.DAT1 BETWEEN :SDAT and :EDAT\n"
                       " UNION ALL\n"
                       " SELECT EXTRACT(YEAR FROM O.DAT1),EXTRACT(MONTH FROM O.DAT1),EXTRACT(DAY FROM O.DAT1),O.SUM1\n"
                       " FROM OPER O, OPER P\n"
                       " WHERE O.TYP=%3 and O.DAT1 BETWEEN :SDAT and :EDAT AND P.PRKEY=O.LINK1)\n"
                       "GROUP BY Y,M,D")
            .arg(SaleReason)
            .arg(DocKind::PrepaymentIn)
            .arg(DocKind::PaymentIn),
        start, end);
    // The last step jumps from 3 to 5, so the count still ends at five.
    progress(5);
    return data;
}

Money BuildCashReport(TDingerDataIntermediate& grid, const CashReportData& data, Money startBalance, const ReportTitle& title)
{
    ReportLayout out(grid);
    out.Start();

    // Title, starting balance, caption and header rows come first in this order; day rows start
    // right after the header.
    const int titleRow = out.NewTaggedRow(QStringLiteral("ROW_TITLE"));
    const int startRow = out.NewTaggedRow(QStringLiteral("ROW_START_SALDO"));
    const int caption = out.NewTaggedRow(QStringLiteral("ROW_CAPTION"));
    const int header = out.NewTaggedRow(QStringLiteral("ROW_HEADER"));
    const int colDate = out.NewTaggedCol(ColDate);
    // A column whose caption and header cells read as one box.
    const auto boxTwoRows = [&](int col) {
        grid.SetCellBorders(col, caption, 2, 2, 2, -1);
        grid.SetCellBorders(col, header, 2, 2, -1, 2);
    };
    out.Text(colDate, titleRow,
             QStringLiteral("Отчет по кассе ") + title.storeCaption + QStringLiteral(" за ") + MonthName(title.start.month())
                 + title.start.toString(QStringLiteral(" yyyy г.")));
    out.Text(colDate, caption, QStringLiteral("Дата"));
    boxTwoRows(colDate);
    out.Text(colDate, startRow,
             QStringLiteral("Сальдо на ") + DayText(title.start) + QStringLiteral(": ") + MoneyText(startBalance));

    // A side of the report: its reasons and records by reference, the column tags, its captions,
    // the columns it creates, and sums keyed by (day, reason key).
    struct Block {
        const QList<CashReason>& reasons;
        const QList<CashRecord>& records;
        QString id, totalId, caption, side;
        QList<int> cols;
        int totalCol = -1;
        QHash<std::pair<QDate, int>, Money> sums;
    };
    Block blocks[] = {
        {data.incomeReasons,
         data.income,
         ColIdIncome,
         ColTotalIncome,
         QStringLiteral("Приход"),
         QStringLiteral("Дт"),
         {},
         -1,
         {}},
        {data.issueReasons, data.issue, ColIdIssue, ColTotalIssue, QStringLiteral("Расход"), QStringLiteral("Кт"), {}, -1, {}},
    };
    for (Block& block : blocks) {
        // Records are added rather than assigned, so two records with the same day and reason
        // merge into one cell.
        for (const CashRecord& r : block.records)
            block.sums[{r.day, r.reason}] += r.amount;
        for (int i = 0; i < block.reasons.size(); ++i) {
            const int col = grid.NewCol();
            // Each reason column carries its reason key and its side id; CashCellAt reads both
            // back.
            grid.T_Set_TechnoParam_byCol(col, {ColReasonId, ColId}, {QString::number(block.reasons[i].key), block.id});
            grid.SetCellBorders(col, caption, -1, -1, 2, -1);
            // The side caption ("Приход" or "Расход") is written only above the first reason
            // column.
            if (i == 0)
                out.Text(col, caption, block.caption);
            out.Text(col, header, block.reasons[i].text);
            grid.SetCellWordWrap(col, header, true);
            grid.SetCellBorders(col, header, 2, 2, 2, 2);
            block.cols.append(col);
        }
        // The total column's id is what CashReportStartBalance searches for.
        block.totalCol = grid.NewCol();
        grid.T_Set_TechnoParam_byCol(block.totalCol, {ColId}, {block.totalId});
        out.Text(block.totalCol, caption, QStringLiteral("Итого"));
        out.Text(block.totalCol, header, block.side);
        boxTwoRows(block.totalCol);
    }

    // One row per day with money.
    int row = out.NewRow();
    for (QDate day = title.start; day <= title.end; day = day.addDays(1)) {
        // A day with a record counts as matched even when every sum is zero. Such a day gets a
        // dated row but no ROW_DATE_ID, so it has no balance and opens no documents.
        bool matched = false;
        for (Block& block : blocks) {
            Money dayTotal;
            for (int i = 0; i < block.reasons.size(); ++i) {
                // Records whose reason has no column of this side are never looked up, so they are
                // not shown.
                const auto it = block.sums.constFind({day, block.reasons[i].key});
                if (it == block.sums.cend())
                    continue;
                matched = true;
                if (it->isZero())
                    continue;
                out.Number(block.cols[i], row, *it);
                out.OpensDocuments(block.cols[i], row);
                // ROW_DATE_ID marks the rows that carry money. The balance loop and CashCellAt
                // rely on it.
                grid.T_Set_TechnoParam_byRow(row, {RowDateId}, {DateText(day)});
                dayTotal += *it;
            }
            if (!dayTotal.isZero())
                out.Number(block.totalCol, row, dayTotal);
        }
        if (matched) {
            out.Text(colDate, row, DayText(day));
            row = out.NewRow();
        }
    }
    // The totals row sits right after the last day row, so day rows are exactly those between the
    // header and totalRow.
    const int totalRow = row;
    grid.T_Set_TechnoParam_byRow(totalRow, {RowTotal}, {TagYes});

    // The cash at the end of every day.
    const int colSaldo = out.NewTaggedCol(ColDaySaldo);
    out.Text(colSaldo, caption, QStringLiteral("С-до на"));
    out.Text(colSaldo, header, QStringLiteral("конец дня"));
    boxTwoRows(colSaldo);
    Money balance = startBalance;
    // The balance runs down the dated rows. For example, a start of 1000 with 500 in and 200 out
    // on a day gives 1300 for that day.
    for (int r = header + 1; r < totalRow; ++r) {
        if (grid.T_Get_TechnoParam_byRow(r, RowDateId).isEmpty())
            continue;
        balance += NumberIn(grid, blocks[0].totalCol, r) - NumberIn(grid, blocks[1].totalCol, r);
        out.Number(colSaldo, r, balance);
    }

    out.Text(colDate, totalRow, QStringLiteral("И Т О Г О :"));
    for (const Block& block : blocks) {
        // Each reason column and the side's total column are summed over the day rows.
        for (int col : block.cols + QList<int>{block.totalCol}) {
            Money sum;
            for (int r = header + 1; r < totalRow; ++r)
                sum += NumberIn(grid, col, r);
            out.Number(col, totalRow, sum);
        }
    }
    // The total of the balance column is the last day's balance, not a sum.
    out.Number(colSaldo, totalRow, balance);
    const int endRow = out.NewTaggedRow(QStringLiteral("ROW_END_SALDO"));
    // The closing balance is dated the day after the period ends.
    out.Text(colDate, endRow,
             QStringLiteral("Сальдо на ") + DayText(title.end.addDays(1)) + QStringLiteral(": ") + MoneyText(balance));

    // The balance column was created last, so this box spans every column of each day row.
    for (int r = header + 1; r < totalRow; ++r)
        out.Box(colDate, colSaldo, r);

    out.Finish();
    grid.SetDefaultColWidth(80);
    grid.SetColWidth(colDate, 70);
    grid.SetColWidth(colSaldo, 75);
    // The header is three rows high to hold the word-wrapped reason names.
    grid.SetRowHeight(header, 3 * grid.DefaultRowHeight());
    return balance;
}

// The final balance is read from the totals row of the day balance column.
Money CashReportEndBalance(const TDingerDataIntermediate& grid)
{
    const int col = TaggedCol(grid, ColDaySaldo);
    const int row = TaggedRow(grid, RowTotal);
    if (col < 0 || row < 0)
        throw std::logic_error("cash report without its total row or day balance column");
    return NumberIn(grid, col, row);
}

// The start balance is worked backwards as end − total in + total out. For example, 1300 − 500 +
// 200 = 1000.
Money CashReportStartBalance(const TDingerDataIntermediate& grid)
{
    const int row = TaggedRow(grid, RowTotal);
    int income = 0;
    int issue = 0;
    // FindColFirst writes the found column index into income and issue.
    if (row < 0 || !grid.FindColFirst_byTechnoParamsAndValues(income, {ColId}, {ColTotalIncome})
        || !grid.FindColFirst_byTechnoParamsAndValues(issue, {ColId}, {ColTotalIssue}))
        throw std::logic_error("cash report without its total row or total columns");
    return CashReportEndBalance(grid) - NumberIn(grid, income, row) + NumberIn(grid, issue, row);
}

// Returns a default CashCell unless the cell opens documents, its row carries a valid day, and its
// column belongs to one side's reason columns.
CashCell CashCellAt(const TDingerDataIntermediate& grid, int col, int row)
{
    CashCell cell;
    if (col < 0 || row < 0 || grid.GetCellParam(col, row, OpensDocument) != QStringLiteral("1"))
        return cell;
    const QDate day = ParseDateText(grid.T_Get_TechnoParam_byRow(row, RowDateId));
    if (!day.isValid())
        return cell;
    const QString id = grid.T_Get_TechnoParam_byCol(col, ColId);
    if (id == ColIdIncome) {
        cell.kind = CashCell::Income;
    } else if (id == ColIdIssue) {
        cell.kind = CashCell::Issue;
        // Income cells keep the default reason because one query lists all money in for the day.
        cell.reason = grid.T_Get_TechnoParam_byCol(col, ColReasonId).toInt(); // 0 when not a number
    } else {
        return cell;
    }
    cell.day = day;
    return cell;
}

// The query covers the cell's whole day.
void PrepareCashDocuments(Query& q, const CashCell& cell)
{
    const QDateTime from = PeriodStartMoment(cell.day);
    const QDateTime to = PeriodEndMoment(cell.day);
    if (cell.kind == CashCell::Income) {
        // For money in, prepayments are labelled "Предоплата" and payments show their purpose.
        // Newest documents come first.
        trade::Prepare(q,
                       {QStringLiteral("SELECT O.PRKEY, O.DAT1, O.NUM,"), QStringLiteral(" CASE O.TYP"),
                        QStringLiteral("   WHEN :PREPAY THEN CAST(\"Предоплата\" AS VARCHAR(255))"),
                        QStringLiteral("   WHEN :PAY THEN CAST(O.PURP1 AS VARCHAR(255))"), QStringLiteral(" END REASON,"),
                        QStringLiteral("O.SUM1"), QStringLiteral("FROM OPER O LEFT JOIN OPER P ON P.PRKEY=O.LINK1"),
                        QStringLiteral("WHERE O.TYP IN (:TYP1,:TYP2) AND O.DAT1 BETWEEN :SDAT and :EDAT"),
                        QStringLiteral("ORDER BY O.DAT1 DESC")},
                       {{QStringLiteral("PREPAY"), DocKind::PrepaymentIn},
                        {QStringLiteral("PAY"), DocKind::PaymentIn},
                        {QStringLiteral("TYP1"), DocKind::PrepaymentIn},
                        {QStringLiteral("TYP2"), DocKind::PaymentIn},
                        {QStringLiteral("SDAT"), from},
                        {QStringLiteral("EDAT"), to}});
        return;
    }
    trade::Prepare(q,
                   {QStringLiteral("SELECT O.PRKEY,O.TYP,O.DAT1,O.NUM,O.SUM1, CAST(O.PURP1 AS VARCHAR(255)) AS REASON"),
                    QStringLiteral("FROM OPER O LEFT JOIN REASONS R ON R.PRKEY=O.LREASON"), QStringLiteral("WHERE O.TYP=:ITYP"),
                    QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT"),
                    cell.reason == SupplierReason ? QStringLiteral("and (O.LREASON=:IREASON OR O.LREASON=0)")
                                                  : QStringLiteral("and O.LREASON=:IREASON")},
                   {{QStringLiteral("ITYP"), DocKind::PaymentOut},
                    {QStringLiteral("IREASON"), cell.reason},
                    {QStringLiteral("SDAT"), from},
                    {QStringLiteral("EDAT"), to}});
}

} // namespace reports
