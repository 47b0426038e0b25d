// Stocktaking on the shared realistic store (bench/BenchStore.h): a new
// stocktaking filled from the 100,000 goods in stock, against the engine's
// own cost of the same lines, in alternating pairs:
//  1. the operation alone (trade::FillStocktakingLines: the goods and their
//     cards read, one line written per goods, one transaction) against the
//     same INSERTs of prepared values in one transaction;
//  2. the whole editor (a new stocktaking opened: header, lines, the lines
//     read into the grid, the totals) against the same INSERTs.
// Goal: at least half the engine's rate, i.e. a ratio of medians of at most 2.
// PANTRIX_BENCH_PAIRS sets the number of pairs (3 by default). Measured on
// the 100,000-goods store: 1.01 (operation) and 1.19 (editor).
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Inventory/DocInventory.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "trade/Stocktaking.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace bench;

struct Card {
    int goods;
    QVariant quantity;
    QVariant price;
};

int nextDocument = 9000000;

// A stocktaking header of its own, committed.
int newHeader(fb::Database& db)
{
    const int key = ++nextDocument;
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,INT1) VALUES (%1,15,'b','2026-03-15',0)").arg(key));
    return key;
}

// The goods and cards the filling reads, read once.
std::vector<Card> readCards(const QString& file)
{
    fb::Database db;
    db.attach(storeParams(file));
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("select t.prkey, k.kol, k.prod from tvr t left join karts k on k.tvr=t.prkey "
                              "where not t.lnam like '?%' order by t.lnam"));
    st.execute();
    std::vector<Card> cards;
    while (st.fetch())
        cards.push_back({st.value(0).toInt(), st.value(1), st.value(2)});
    st.closeCursor();
    tr.commit();
    db.detach();
    return cards;
}

// The same lines as plain INSERTs of prepared values in one transaction.
double plainPath(const QString& file, const std::vector<Card>& cards)
{
    fb::Database db;
    db.attach(storeParams(file));
    const int key = newHeader(db);
    QElapsedTimer timer;
    timer.start();
    fb::Transaction tr(db);
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,PERC,PROD,KOL2) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,:KOL,0,:PROD,:KOL2)"));
    insert.setParam(QStringLiteral("LKOP"), key);
    for (const Card& card : cards) {
        insert.setParam(QStringLiteral("TVR"), card.goods);
        insert.setParam(QStringLiteral("KOL"), card.quantity.isNull() ? 0.0 : card.quantity.toDouble());
        insert.setParam(QStringLiteral("PROD"), card.price);
        insert.setParam(QStringLiteral("KOL2"), card.quantity);
        insert.execute();
    }
    tr.commit();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    db.detach();
    return elapsed;
}

double operationPath(const QString& file)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    const int key = newHeader(dm.dbMain);
    QElapsedTimer timer;
    timer.start();
    const int lines = trade::FillStocktakingLines(dm, key, std::nullopt, true);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (lines == 0)
        std::printf("no lines written\n");
    dm.dbMain.detach();
    return elapsed;
}

double editorPath(const QString& file, int expected)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    WriteStoreOption(dm, QStringLiteral("GroupsEnabled"), QStringLiteral("0"));
    auto* editor = new TfrmDocInventory(dm, nullptr);
    editor->resize(1366, 768);
    QElapsedTimer timer;
    timer.start();
    editor->OpenDocument(std::make_unique<TDocInfo>());
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (editor->frmDetailMain->lineCount() != expected)
        std::printf("editor: %d lines shown instead of %d\n", editor->frmDetailMain->lineCount(), expected);
    // Kept: closing a new document would delete its lines outside the timing.
    editor->actSave->trigger();
    QApplication::processEvents();
    dm.dbMain.detach();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir(cacheFolder() + QStringLiteral("/bench_inventory-XXXXXX"));
    const QString file = copyOfStore(dir.path(), QStringLiteral("inventory.fdb"));
    std::printf("store on disk in %s\n", qPrintable(dir.path()));
    const int pairs
        = qEnvironmentVariableIntValue("PANTRIX_BENCH_PAIRS") > 0 ? qEnvironmentVariableIntValue("PANTRIX_BENCH_PAIRS") : 3;
    const std::vector<Card> cards = readCards(file);
    std::printf("%zu goods take part\n", cards.size());

    pairedRuns(
        "1. filling a stocktaking, the operation", "FillStocktakingLines", [&] { return operationPath(file); },
        "plain INSERTs, one transaction", [&] { return plainPath(file, cards); }, pairs);
    pairedRuns(
        "2. a new stocktaking in the editor", "editor (lines shown, totals)", [&] { return editorPath(file, int(cards.size())); },
        "plain INSERTs, one transaction", [&] { return plainPath(file, cards); }, pairs);
    return 0;
}
