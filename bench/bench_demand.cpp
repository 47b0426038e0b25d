// The ordering pane on a copy of the shared realistic store (bench/BenchStore.h;
// 100,000 goods, 1,000,000 lines) with 200 open customer requests of 5 lines
// each: the pane shown over its default period (goods sold in the last 21
// days) and over one goods group, each against the engine's cost of the
// pane's procedure alone with every row fetched, in alternating pairs; and
// the whole catalog ("Весь товар со справочника", every goods with a card)
// against its procedure alone. Goal: the pane shown within 2 s.
#include "BenchStore.h"
#include "Demand/DemandPane.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Demand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

const StoreShape Shape = StoreShape::fromEnvironment();
constexpr int Requests = 200;
constexpr int RequestLines = 5;
constexpr int Group = 17;

// Open requests (in work, lines open, part delivered) of buyers 251 to 400.
void addRequests(fb::Database& db)
{
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; BEGIN "
                        "WHILE (I < %1) DO BEGIN "
                        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1,INT2) VALUES "
                        "(%2 + :I, 9, :I, CAST('%3' AS TIMESTAMP) - MOD(:I, 30), 251 + MOD(:I, 150), 1, 0); "
                        "K = 0; WHILE (K < %4) DO BEGIN "
                        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES "
                        "(%5 + :I * %4 + :K, %2 + :I, 1 + MOD(:I * 7919 + :K * 104729, %6), 10, 2, 10, 0, 12, 1); "
                        "K = K + 1; END "
                        "I = I + 1; END END")
             .arg(Requests)
             .arg(30000000)
             .arg(Shape.today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 10:00"))
             .arg(RequestLines)
             .arg(40000000)
             .arg(Shape.goods),
         false);
}

double paneShown(TdtmdlDataStoreProto& dm, trade::DemandFilter filter, int& rows)
{
    QElapsedTimer timer;
    timer.start();
    auto* page = new TfrmDemandPane(dm);
    page->resize(1366, 700);
    page->show();
    page->Attach(nullptr);
    if (filter == trade::DemandFilter::Group) {
        // The group filter as the menu sets it, after the default list.
        timer.restart();
        page->ShowGroup(Group);
    } else if (filter == trade::DemandFilter::All) {
        // "Весь товар со справочника", after the default list.
        timer.restart();
        page->ShowAllGoods();
    }
    page->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    rows = page->GoodsRows().size();
    delete page;
    return elapsed;
}

// The engine's cost: the pane's procedure with every row fetched.
double procedureAlone(TdtmdlDataStoreProto& dm, trade::DemandFilter filter)
{
    const trade::DemandPeriod period = trade::DefaultDemandPeriod(0, Shape.today);
    QElapsedTimer timer;
    timer.start();
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    if (filter == trade::DemandFilter::Group)
        st.prepare(QStringLiteral("SELECT S.* FROM FRMDEMAND_SEL_GROUP(1,2,8,9,:ISDAT,:IEDAT,:ILGROUP) S "
                                  "WHERE (NOT S.OVTLNAM LIKE '?%')"));
    else if (filter == trade::DemandFilter::All)
        st.prepare(QStringLiteral("SELECT S.* FROM FRMDEMAND_SEL_ANY(1,2,8,9,:ISDAT,:IEDAT) S "
                                  "WHERE (NOT S.OVTLNAM LIKE '?%')"));
    else
        st.prepare(QStringLiteral("SELECT S.* FROM FRMDEMAND_SEL_ALL(1,2,8,9,:ISDAT,:IEDAT) S "
                                  "WHERE (NOT S.OVTLNAM LIKE '?%')"));
    st.setParam(QStringLiteral("ISDAT"), period.start);
    st.setParam(QStringLiteral("IEDAT"), period.end);
    if (filter == trade::DemandFilter::Group)
        st.setParam(QStringLiteral("ILGROUP"), Group);
    st.execute();
    int n = 0;
    while (st.fetch())
        ++n;
    st.closeCursor();
    tr.commit();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    const QString file = copyOfStore(folder.path(), QStringLiteral("demand.fdb"));
    {
        fb::Database db;
        db.attach(storeParams(file));
        addRequests(db);
        // A cached store made by an older creation script gets the current
        // procedures of the last upgrade step (it changes nothing else there).
        ScriptRunner(db).run(ScriptResource(QStringLiteral("UPDATE_TO_445")));
        db.detach();
    }
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    int rows = 0;
    const double ratioSold = pairedRuns(
        "ordering pane, goods sold in the default 21 days", "pane shown (grid filled)",
        [&] { return paneShown(dm, trade::DemandFilter::Sold, rows); }, "FRMDEMAND_SEL_ALL alone, all rows",
        [&] { return procedureAlone(dm, trade::DemandFilter::Sold); });
    std::printf("  goods rows: %d; ratio %.3f\n", rows, ratioSold);
    const double ratioGroup = pairedRuns(
        "ordering pane, one goods group", "pane refilled for the group",
        [&] { return paneShown(dm, trade::DemandFilter::Group, rows); }, "FRMDEMAND_SEL_GROUP alone, all rows",
        [&] { return procedureAlone(dm, trade::DemandFilter::Group); });
    std::printf("  goods rows: %d; ratio %.3f\n", rows, ratioGroup);
    // The whole catalog: every goods with a card, its lines read in one
    // grouped pass (FRMDEMAND_SEL_ANY).
    const double ratioAll = pairedRuns(
        "ordering pane, the whole catalog", "pane refilled with every goods",
        [&] { return paneShown(dm, trade::DemandFilter::All, rows); }, "FRMDEMAND_SEL_ANY alone, all rows",
        [&] { return procedureAlone(dm, trade::DemandFilter::All); }, 3);
    std::printf("  goods rows: %d; ratio %.3f\n", rows, ratioAll);
    dm.dbMain.detach();
    return 0;
}
