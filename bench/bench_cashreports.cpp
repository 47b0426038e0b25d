// The cash report and the activity analysis of one year on a copy of the
// shared realistic store (bench/BenchStore.h): each built through its window
// (a new report: the period, the read on a connection of its own, the grid
// laid out and shown) against the grouped statements it reads, run alone on
// the same period. Goal: a build within 1.5× its statements.
#include "ReportBench.h"
#include "core/DocKind.h"
#include "Reports/CashReports.h"
#include "core/Clock.h"
#include "core/ScriptedMessages.h"
#include "reports/SavedReports.h"

#include <QTemporaryDir>

namespace {

using namespace bench;

// The shape is read from the environment, so the small store is used when
// PANTRIX_BENCH_SHAPE=small; the period below follows its today.
const StoreShape Shape = StoreShape::fromEnvironment();
// The first day of the month one year before today: with today at 2026-03-15, Start is 2025-03-01.
const QDate Start(Shape.today.year() - 1, Shape.today.month(), 1);
// The day before today, 2026-03-14, so the period holds just over a year of documents and ends
// before the store's newest ones.
const QDate End = Shape.today.addDays(-1);

// The statements the cash report reads; Param fills their TYP, DAT, SDAT and EDAT.
const QStringList CashStatements = {
    QStringLiteral("SELECT O.PRKEY,O.DAT1,O.DAT2,O.ETC,O.SUM1,O.SUM2 FROM OPER O WHERE O.TYP=:TYP and O.DAT2<:DAT "
                   "ORDER BY O.DAT1 DESCENDING"),
    QStringLiteral("SELECT R.REASON FROM REASONS R WHERE R.PRKEY=2"),
    QStringLiteral("SELECT DISTINCT R.PRKEY LREASON,R.REASON FROM OPER O, REASONS R WHERE O.TYP=10 and "
                   "O.LREASON=R.PRKEY and O.DAT1 BETWEEN :SDAT and :EDAT AND NOT O.LREASON IN (2) ORDER BY R.REASON"),
    QStringLiteral("SELECT R.REASON FROM REASONS R WHERE R.PRKEY=1"),
    QStringLiteral("SELECT DISTINCT R.PRKEY LREASON,R.REASON FROM OPER O, REASONS R WHERE O.TYP=11 and "
                   "O.LREASON=R.PRKEY and O.DAT1 BETWEEN :SDAT and :EDAT AND NOT O.LREASON IN (1) ORDER BY R.REASON"),
    QStringLiteral("SELECT Y,M,D,R,SUM(S) FROM (SELECT EXTRACT(YEAR FROM O.DAT1) Y,EXTRACT(MONTH FROM O.DAT1) M,"
                   "EXTRACT(DAY FROM O.DAT1) D, CASE WHEN O.LREASON=0 AND O.LPART<>0 THEN 1 ELSE O.LREASON END R, "
                   "O.SUM1 S FROM OPER O WHERE O.TYP=11 and O.DAT1 BETWEEN :SDAT and :EDAT) GROUP BY Y,M,D,R"),
    QStringLiteral("SELECT Y,M,D,2,SUM(S) FROM (SELECT EXTRACT(YEAR FROM O.DAT1) Y,EXTRACT(MONTH FROM O.DAT1) M,"
                   "EXTRACT(DAY FROM O.DAT1) D,O.SUM1 S FROM OPER O WHERE O.TYP=-10 and O.DAT1 BETWEEN :SDAT and :EDAT "
                   "UNION ALL SELECT EXTRACT(YEAR FROM O.DAT1),EXTRACT(MONTH FROM O.DAT1),EXTRACT(DAY FROM O.DAT1),"
                   "O.SUM1 FROM OPER O, OPER P WHERE O.TYP=10 and O.DAT1 BETWEEN :SDAT and :EDAT AND P.PRKEY=O.LINK1) "
                   "GROUP BY Y,M,D"),
};

// The statements the activity analysis reads, with the period as ISDAT and IEDAT.
const QStringList ActivityStatements = {
    QStringLiteral("SELECT SUM(O.SUCH),SUM(O.SPROD) FROM OPER O WHERE O.DAT1 BETWEEN :ISDAT AND :IEDAT AND O.TYP=2 "
                   "AND O.LPART NOT IN(0,2,3,4,5,6,7)"),
    QStringLiteral("SELECT D.KOL,D.UCH,D.PROD,COUNT(*) FROM TVR T LEFT JOIN DETAIL D ON D.TVR=T.PRKEY LEFT JOIN OPER O "
                   "ON O.PRKEY=D.LKOP WHERE T.USLUG=1 AND O.TYP=2 AND O.DAT1 BETWEEN :ISDAT AND :IEDAT "
                   "GROUP BY D.KOL,D.UCH,D.PROD"),
    QStringLiteral("SELECT D.KOL,0,D.PROD,COUNT(*) FROM (SELECT DISTINCT P.LINK1 LKOP FROM OPER P WHERE P.TYP=10 AND "
                   "P.DAT1 BETWEEN :ISDAT AND :IEDAT) PD LEFT JOIN DETAIL D ON D.LKOP=PD.LKOP LEFT JOIN TVR T ON "
                   "T.PRKEY=D.TVR WHERE T.USLUG=1 GROUP BY D.KOL,D.PROD"),
    QStringLiteral("SELECT SUM(O.SUM1) AS SUM1 FROM OPER O WHERE O.DAT1 BETWEEN :ISDAT AND :IEDAT AND O.TYP IN (10,-10)"),
    QStringLiteral("SELECT SUM(O.SUM1)SUM1,O.LREASON,R.REASON FROM OPER O, REASONS R WHERE O.DAT1 BETWEEN :ISDAT AND "
                   ":IEDAT AND O.TYP=11 and O.LREASON=R.PRKEY and R.FEXPENCE=1 GROUP BY O.LREASON,R.REASON "
                   "ORDER BY R.REASON"),
};

// Gives each statement parameter its value by name, the same values for both reports.
QVariant Param(const QString& name)
{
    // DAT, the bound of the cash report's first statement, gets the start of the period as well.
    if (name == QLatin1String("SDAT") || name == QLatin1String("ISDAT") || name == QLatin1String("DAT"))
        return reports::PeriodStartMoment(Start);
    if (name == QLatin1String("EDAT") || name == QLatin1String("IEDAT"))
        return reports::PeriodEndMoment(End);
    // TYP gets the cash report's kind; any other name gets 0.
    return name == QLatin1String("TYP") ? DocKind::CashReport : 0;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    // The clock is fixed at noon of the store's today, so any date the windows take from it agrees
    // with the dates fillStore wrote, whatever day the run is made.
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    // A copy, because the run saves reports into the store; the cached shared store stays as made.
    const QString file = copyOfStore(folder.path(), QStringLiteral("cashreports.fdb"));
    TdtmdlDataStoreProto dm;
    // The windows read through dm; the statements alone attach their own connections with params.
    dm.dbMain.attach(storeParams(file));
    dm.StoreCaption = QStringLiteral("Магазин");
    const fb::ConnectParams params = storeParams(file);
    std::printf("period %s - %s\n", qPrintable(Start.toString(Qt::ISODate)), qPrintable(End.toString(Qt::ISODate)));
    // A cash report before the period: the new ones start from its cash and ask nothing.
    reports::SavedReport previous;
    // The previous report covers the month before Start: with Start at 2025-03-01, it runs from
    // 2025-02-01 to 2025-02-28 with a cash of 1000.
    previous.key = reports::NewReportKey(dm);
    previous.kind = DocKind::CashReport;
    previous.start = Start.addMonths(-1);
    previous.end = Start.addDays(-1);
    previous.cash = Money::fromInt(1000);
    reports::SaveReport(dm, previous);

    // A message would stop the run: it is printed instead.
    ScriptedMessages messages;
    // It lives to the end of main, across both paired runs, so the texts of every message are
    // collected and printed at the end.
    ScriptedMessages::Install installMessages(messages);

    // Each statement of the analysis once, alone: the one that dominates shows.
    for (const QString& sql : ActivityStatements) {
        // Each statement is timed as a list of one, on a connection of its own; the first 60
        // characters name it, and the flush shows each figure as soon as it is measured.
        std::printf("%8.1f ms  %s\n", statementsAlone(params, {sql}, Param), qPrintable(sql.left(60)));
        std::fflush(stdout);
    }
    // Each build overwrites rows, so the count printed after a paired run is that of its last
    // build.
    int rows = 0;
    // Five pairs; the returned ratio is not kept, since pairedRuns already prints it.
    pairedRuns(
        "cash report, one year", "window: read, laid out, shown",
        [&] { return buildReportThroughWindow<TfrmMovementReport>(dm, Start, End, rows); }, "grouped statements alone",
        [&] { return statementsAlone(params, CashStatements, Param); }, 5);
    std::printf("  grid rows: %d\n", rows);
    // The analysis window is compared with its own statements, not the cash report's.
    pairedRuns(
        "activity analysis, one year", "window: read, laid out, shown",
        [&] { return buildReportThroughWindow<TfrmAnalysisOfEconomicActivityReport>(dm, Start, End, rows); },
        "grouped statements alone", [&] { return statementsAlone(params, ActivityStatements, Param); }, 5);
    std::printf("  grid rows: %d\n", rows);
    for (const QString& text : messages.texts())
        std::printf("message: %s\n", qPrintable(text));
    dm.dbMain.detach();
    return 0;
}
