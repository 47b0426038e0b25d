// Saved reports on a copy of the shared realistic store (bench/BenchStore.h;
// 100,000 goods, 500,000 documents, 1,000,000 lines): a one-year turnover
// sheet and goods report built through their windows (a new report: the
// period, the read on a connection of its own, the grid laid out and shown)
// against the grouped statements they read, run alone on the same period;
// a one-year buyer settlement report the same way; and the first paint of
// the built turnover sheet; and the goods report's read alone (its rows
// taken into the program, no window) against its statements. Goal: a build
// within 1.5× its statements. Arguments name the parts to run ("turnover",
// "goods", "buyers", "paint"); none runs them all.
#include "ReportBench.h"
#include "Reports/GoodsReports.h"
#include "Reports/PartnerReports.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/GoodsReport.h"
#include "reports/SavedReports.h"
#include "reports/TurnoverSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

// Read from the environment once. Shape.today anchors the fixed clock and the report period.
const StoreShape Shape = StoreShape::fromEnvironment();
// The period starts on the first day of the same month one year back and ends the day before
// today.
const QDate Start(Shape.today.year() - 1, Shape.today.month(), 1);
const QDate End = Shape.today.addDays(-1);

// Builds report window T over the fixed period. rows receives the grid row count.
template <class T>
double buildThroughWindow(TdtmdlDataStoreProto& dm, int& rows)
{
    return buildReportThroughWindow<T>(dm, Start, End, rows);
}

// Gives each statement parameter a value by its name. SDAT and DAT get the period start, EDAT the
// end, and any name ending in CAPT the production caption. INCOME or INC get 1, ISS 2, PRODUCED 7,
// PROD or PROD_SPIS 8, TYP 4, and all others 0.
double statementsAlone(const fb::ConnectParams& params, const QStringList& statements)
{
    return bench::statementsAlone(params, statements, [](const QString& name) -> QVariant {
        if (name == QLatin1String("SDAT") || name == QLatin1String("DAT"))
            return reports::PeriodStartMoment(Start);
        if (name == QLatin1String("EDAT"))
            return reports::PeriodEndMoment(End);
        // This test comes before the PROD test, so PROD_CAPT gets the caption rather than 8.
        if (name.endsWith(QLatin1String("CAPT")))
            return QStringLiteral("Производство изделий");
        if (name == QLatin1String("INCOME") || name == QLatin1String("INC"))
            return 1;
        if (name == QLatin1String("ISS"))
            return 2;
        if (name == QLatin1String("PRODUCED"))
            return 7;
        if (name == QLatin1String("PROD") || name == QLatin1String("PROD_SPIS"))
            return 8;
        return name == QLatin1String("TYP") ? 4 : 0;
    });
}

// Five reads: the OPER rows of type :TYP before :DAT, newest first; the two movement statements of
// TurnoverMovementSql; the cards; and the goods with their groups, without services.
const QStringList TurnoverStatements = {
    QStringLiteral("SELECT O.PRKEY,O.DAT1,O.DAT2,O.ETC,O.SUM1 FROM OPER O WHERE O.TYP=:TYP and O.DAT2<:DAT "
                   "ORDER BY O.DAT1 DESCENDING"),
    reports::TurnoverMovementSql(true),
    reports::TurnoverMovementSql(false),
    QStringLiteral("SELECT K.TVR,K.PROD FROM KARTS K"),
    QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,COALESCE(T.LGROUP,0) LGROUP,G.LNAM GLNAM FROM TVR T, GROUPS G "
                   "WHERE G.PRKEY=COALESCE(T.LGROUP,0) AND (T.USLUG<>1 OR T.USLUG IS NULL) "
                   "ORDER BY G.LNAM,G.PRKEY,T.LNAM,T.PRKEY"),
};

// Income and production headers, then issue and production headers. For a PROD header the key is
// that of the PRODUCED document whose INT1 points at it.
const QStringList GoodsReportStatements = {
    QStringLiteral("SELECT O.PRKEY,O.LPART,O.DAT1,O.SPROD,O.NUM,P.CITY, CASE O.TYP WHEN :INC THEN P.LNAM WHEN :PRODUCED "
                   "THEN :PROD_CAPT END LNAM FROM OPER O, PARTS P WHERE P.PRKEY=O.LPART and O.TYP IN(:INC,:PRODUCED) "
                   "AND NOT O.LPART IN (-3) and O.DAT1 BETWEEN :SDAT and :EDAT ORDER BY P.LNAM, P.CITY, O.DAT1, O.NUM"),
    QStringLiteral("SELECT O.LPART,O.DAT1,O.NUM,P.CITY, CASE O.TYP WHEN :ISS THEN P.LNAM WHEN :PROD THEN :PROD_CAPT "
                   "END LNAM, CASE O.TYP WHEN :PROD THEN (SELECT O1.PRKEY FROM OPER O1 WHERE O1.TYP=:PRODUCED and "
                   "O1.INT1=O.PRKEY) ELSE O.PRKEY END PRKEY, CASE O.TYP WHEN :PROD THEN NULL ELSE O.SPROD END SPROD, "
                   "CASE O.TYP WHEN :PROD THEN O.SPROD ELSE O.SUCH END SUCH FROM OPER O, PARTS P WHERE P.PRKEY=O.LPART "
                   "and O.TYP IN(:ISS,:PROD) and O.DAT1 BETWEEN :SDAT and :EDAT ORDER BY P.LNAM, P.CITY, O.DAT1, O.NUM"),
};

// Buyers of type 2 except keys 2 to 7, the type-6 rows before :DAT, sales sums of type 2 per
// buyer, and payments of type -10 per buyer. Type-10 sums are counted for the buyer of the
// document that LINK1 names.
const QStringList BuyersReportStatements = {
    QStringLiteral("SELECT PRKEY,LNAM FROM PARTS WHERE TYP=2 and PRKEY NOT IN(2,3,4,5,6,7) ORDER BY LNAM"),
    QStringLiteral("SELECT O.PRKEY,O.DAT1,O.DAT2,O.ETC,O.SUM1 FROM OPER O WHERE O.TYP=6 and O.DAT2<:DAT "
                   "ORDER BY O.DAT1 DESCENDING"),
    QStringLiteral("SELECT O.LPART,SUM(O.SPROD) as MOV FROM OPER O WHERE O.TYP=2 and O.DAT1 BETWEEN :SDAT and :EDAT "
                   "GROUP BY O.LPART"),
    QStringLiteral("SELECT O.LPART,SUM(O.SUM1) as PAY FROM OPER O WHERE O.TYP=-10 and O.DAT1 BETWEEN :SDAT and :EDAT "
                   "GROUP BY O.LPART"),
    QStringLiteral("SELECT P.LPART,SUM(O.SUM1) as PAY FROM OPER O, OPER P WHERE O.TYP=10 and O.DAT1 BETWEEN :SDAT and "
                   ":EDAT AND P.PRKEY=O.LINK1 GROUP BY P.LPART"),
};

// The goods report's rows read by the program (timedRead), as the
// statements alone read them.
double goodsReportRead(const fb::ConnectParams& params)
{
    // The report's rows are read inside timedRead. An empty income list is printed, so a read that
    // found nothing does not pass as a fast one.
    return timedRead(params, [](fb::Transaction& tr) {
        const reports::GoodsReportData data = reports::ReadGoodsReport(tr, Start, End, 0);
        if (data.income.isEmpty())
            std::printf("the goods report read nothing\n");
    });
}

double firstPaint(TdtmdlDataStoreProto& dm, const QString& gridText)
{
    // The timer covers building the grid, loading the text, showing it, one repaint and the
    // pending events.
    QElapsedTimer timer;
    timer.start();
    TfrmDingerF3_Intermediate grid;
    grid.resize(1366, 700);
    grid.data().LoadFromText(0, 0, gridText);
    grid.show();
    grid.repaint();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    const QString file = copyOfStore(folder.path(), QStringLiteral("reports.fdb"));
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    // The store caption is set before any report window is built.
    dm.StoreCaption = QStringLiteral("Магазин");
    const fb::ConnectParams params = storeParams(file);
    std::printf("period %s - %s\n", qPrintable(Start.toString(Qt::ISODate)), qPrintable(End.toString(Qt::ISODate)));

    // The arguments after the program name. A part runs when none are given or when its name is
    // among them.
    const QStringList wanted = app.arguments().mid(1);
    const auto runs = [&](const char* part) { return wanted.isEmpty() || wanted.contains(QLatin1String(part)); };
    // Each build overwrites rows, and the count is printed right after its pairs.
    int rows = 0;
    if (runs("turnover")) {
        pairedRuns(
            "turnover sheet, one year", "window: read, laid out, shown",
            [&] { return buildThroughWindow<TfrmOborotReport>(dm, rows); }, "grouped statements alone",
            [&] { return statementsAlone(params, TurnoverStatements); }, 5);
        std::printf("  grid rows: %d\n", rows);
    }
    if (runs("goods")) {
        pairedRuns(
            "goods report, one year", "window: read, laid out, shown",
            [&] { return buildThroughWindow<TfrmGoodsReport>(dm, rows); }, "statements alone",
            [&] { return statementsAlone(params, GoodsReportStatements); }, 5);
        std::printf("  grid rows: %d\n", rows);
        // The read alone is compared with the same statements, in ten pairs.
        pairedRuns(
            "goods report, one year: the read", "rows read into the program", [&] { return goodsReportRead(params); },
            "statements alone", [&] { return statementsAlone(params, GoodsReportStatements); }, 10);
    }
    if (runs("buyers")) {
        pairedRuns(
            "buyer settlement report, one year", "window: read, laid out, shown",
            [&] { return buildThroughWindow<TfrmIssueReport>(dm, rows); }, "grouped statements alone",
            [&] { return statementsAlone(params, BuyersReportStatements); }, 5);
        std::printf("  grid rows: %d\n", rows);
    }
    // Without "paint" among given arguments, the run ends here.
    if (!runs("paint")) {
        dm.dbMain.detach();
        return 0;
    }

    // The first screen of a built sheet of every goods item moved in the year.
    QString text;
    {
        // Replaces the period dialog with one that sets Start and End and presses OK, so
        // OpenReport builds the sheet without input.
        SelectPeriodModal::SetRunner([](TfrmSelectPeriod& dialog) {
            dialog.setDates(Start, End);
            dialog.btnOk->click();
        });
        TfrmOborotReport window(dm);
        window.OpenReport(std::make_unique<TDocInfo>());
        const TDingerDataIntermediate& grid = window.dinScreen->data();
        // The built grid's whole data range becomes the text that each first paint loads.
        text = grid.SaveToText(0, 0, grid.DataColCount() - 1, grid.DataRowCount() - 1);
        window.hide();
    }
    std::vector<double> paints;
    // Five first paints, each of a new grid loaded from the same text.
    for (int i = 0; i < 5; ++i)
        paints.push_back(firstPaint(dm, text));
    const Spread s = spread(paints);
    std::printf("saved turnover sheet loaded and first painted (%lld characters)\n  min %9.2f  median %9.2f  max %9.2f ms\n",
                qint64(text.size()), s.min, s.median, s.max);
    dm.dbMain.detach();
    return 0;
}
