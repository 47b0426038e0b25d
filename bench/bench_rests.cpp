// Stock rests and cards on a copy of the shared realistic store (bench/BenchStore.h;
// 100,000 goods, 1,000,000 lines) where one goods item gets 10,000 more
// movements: the rests page's first screen against the engine's cost of the
// rests statement's first screen, and the card of that goods item (the goods
// card and the rests page's history) against reading its lines alone, in
// alternating pairs. Goals: rests first screen under 150 ms (the rests never
// read document lines), a card of 10,000 movements under 200 ms.
#include "BenchStore.h"
#include "Reports/KartBrowser.h"
#include "Vocs/CardGoods.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "trade/StockCards.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

const StoreShape Shape = StoreShape::fromEnvironment();
constexpr int ScreenRows = 40;
constexpr int BusyGoods = 1;
constexpr int Movements = 10000;

// 10,000 documents of one line of the goods item, incoming and outgoing in
// turn, a few a day, written with the stock rules on.
void addMovements(fb::Database& db)
{
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D TIMESTAMP; BEGIN "
                        "WHILE (I < %1) DO BEGIN "
                        "D = CAST('%2' AS TIMESTAMP) - TRUNC(:I / 4); "
                        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES "
                        "(%3 + :I, 1 + MOD(:I, 2), :I, :D, IIF(MOD(:I, 2) = 0, 101, 251)); "
                        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES "
                        "(%4 + :I, %3 + :I, %5, IIF(MOD(:I, 2) = 0, 20, 3), 11, 25, 13.75); "
                        "I = I + 1; END END")
             .arg(Movements)
             .arg(Shape.today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 00:00"))
             .arg(10000000)
             .arg(20000000)
             .arg(BusyGoods),
         false);
}

double restsFirstScreen(TdtmdlDataStoreProto& dm)
{
    QElapsedTimer timer;
    timer.start();
    auto* page = new TfrmKartBrowser(dm);
    page->resize(1366, 700);
    page->show();
    page->Attach(nullptr);
    page->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete page;
    return elapsed;
}

double bareRests(TdtmdlDataStoreProto& dm)
{
    QElapsedTimer timer;
    timer.start();
    Query* q = dm.NewQuery(nullptr);
    q->sql = trade::RestsStatement(trade::RestsFilter{});
    q->open();
    q->fetchMore(ScreenRows);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    dm.FreeQuery(q);
    return elapsed;
}

double goodsCard(TdtmdlDataStoreProto& dm)
{
    QElapsedTimer timer;
    timer.start();
    auto* card = new TfrmCardGoods(dm);
    card->resize(1366, 700);
    card->Fill(BusyGoods);
    card->show();
    card->repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    delete card;
    return elapsed;
}

// The goods card's rows alone, without the window.
double goodsCardLines(TdtmdlDataStoreProto& dm)
{
    QElapsedTimer timer;
    timer.start();
    const QList<trade::CardLine> lines = trade::GoodsCardLines(dm, BusyGoods);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (lines.isEmpty())
        std::printf("no lines\n");
    return elapsed;
}

double historyPage(TdtmdlDataStoreProto& dm, TfrmKartBrowser& page)
{
    QElapsedTimer timer;
    timer.start();
    page.ShowCard();
    page.repaint();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    page.ShowRests();
    return elapsed;
}

// The engine's cost of the goods card's statement, every line read.
double bareLines(TdtmdlDataStoreProto& dm)
{
    QElapsedTimer timer;
    timer.start();
    Query* q = dm.NewQuery(nullptr);
    q->sql = {QStringLiteral("SELECT D.PRKEY as DPRKEY, O.PRKEY,O.TYP,O.NUM,O.DAT1,O.LPART,D.KOL,D.KOL2,D.TVR,"),
              QStringLiteral("  (SELECT V.LNAM FROM PARTS V WHERE V.PRKEY=O.LPART) LNAM, D.UCH, D.PROD"),
              QStringLiteral("FROM OPER O, DETAIL D WHERE D.LKOP=O.PRKEY and D.TVR=:TVR"),
              QStringLiteral("and O.TYP NOT IN (9,13,15) ORDER BY O.DAT1 DESC,D.PRKEY DESC")};
    q->setParam(QStringLiteral("TVR"), BusyGoods);
    q->open();
    q->fetchAll();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    dm.FreeQuery(q);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    const QString file = copyOfStore(folder.path(), QStringLiteral("rests.fdb"));
    {
        fb::Database db;
        db.attach(storeParams(file));
        addMovements(db);
        // A store made before the lines' goods index came keeps its copy in step with the script.
        exec(db,
             QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                            "'DETAIL_TVR')) THEN EXECUTE STATEMENT 'CREATE INDEX DETAIL_TVR ON DETAIL (TVR)'; END"),
             false);
        db.detach();
    }
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    pairedRuns(
        "rests page, first screen", "rests page (rows on screen)", [&] { return restsFirstScreen(dm); },
        "statement alone, first 40 rows", [&] { return bareRests(dm); });
    pairedRuns(
        "goods card of 10,000 movements", "goods card (rows on screen)", [&] { return goodsCard(dm); },
        "statement alone, every line", [&] { return bareLines(dm); });
    pairedRuns(
        "goods card's rows without the window", "goods card's rows", [&] { return goodsCardLines(dm); },
        "statement alone, every line", [&] { return bareLines(dm); });
    {
        TfrmKartBrowser page(dm);
        page.resize(1366, 700);
        page.show();
        page.Attach(nullptr);
        page.qryKarts->locate(QStringLiteral("TVR"), BusyGoods);
        std::printf("history page on goods %lld\n", page.qryKarts->field(QStringLiteral("TVR")).asInteger());
        pairedRuns(
            "rests page's history of 10,000 movements", "history page (rows on screen)", [&] { return historyPage(dm, page); },
            "statement alone, every line", [&] { return bareLines(dm); });
    }
    dm.dbMain.detach();
    return 0;
}
