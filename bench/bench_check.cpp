// The store check on the shared realistic store (bench/BenchStore.h; 100,000
// goods, 500,000 documents, 1,000,000 lines): the check with its
// differences counted as they come, against the engine's cost of its
// statements run raw (every row fetched, nothing compared), in alternating
// pairs (the check as the program runs it, its documents read on a second
// connection beside the goods, and the check on one connection); and the memory the check takes beyond the engine's page cache (the
// growth of the process's peak resident size). Goals: ≤ 5 s, memory
// independent of the store's size; the realistic store checks clean.
#include "BenchStore.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/StoreCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

using namespace bench;

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

fb::TransactionParams snapshot()
{
    fb::TransactionParams params;
    params.isolation = fb::TransactionParams::Isolation::Concurrency;
    params.readOnly = true;
    return params;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

trade::StoreCheckCounts lastCounts;

double lastCpu = 0;

double checkRun(fb::Database& db, trade::StoreCheckReading reading = trade::StoreCheckReading::TwoConnections)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    fb::Transaction tr(db, snapshot());
    int found = 0;
    lastCounts = trade::RunStoreCheck(
        tr, [&](const trade::StoreDifference&) { ++found; }, {}, reading);
    tr.rollback();
    lastCpu = cpuSeconds() - cpu;
    return timer.nsecsElapsed() / 1e6;
}

QStringList rawStatements()
{
    return trade::StoreCheckStatements();
}

// Each of the check's statements alone: its plan, its time and processor time.
void eachStatement(fb::Database& db)
{
    fb::Transaction tr(db, snapshot());
    for (const QString& sql : rawStatements()) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds();
        fb::Statement st(tr);
        st.prepare(sql, false);
        int rows = 0;
        st.execute();
        while (st.fetch())
            ++rows;
        st.closeCursor();
        std::printf("  %7.0f ms (processor %6.2f s), %7d rows: %s\n    %s\n", timer.nsecsElapsed() / 1e6, cpuSeconds() - cpu,
                    rows, qPrintable(sql.left(90)), qPrintable(st.plan()));
    }
    tr.rollback();
}

// The check's statements alone, as the engine gives their rows.
double statementsRaw(fb::Database& db)
{
    const QStringList statements = rawStatements();
    QElapsedTimer timer;
    timer.start();
    fb::Transaction tr(db, snapshot());
    for (const QString& sql : statements) {
        fb::Statement st(tr);
        st.prepare(sql, false);
        st.execute();
        while (st.fetch()) { }
        st.closeCursor();
    }
    tr.rollback();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    const QString file = realisticStore();
    fb::Database db;
    db.attach(storeParams(file));
    // A first run fills the engine's page cache; its growth of the peak
    // resident size beyond that is the check's own.
    std::printf("the check's statements one by one:\n");
    eachStatement(db);
    const long cached = peakResidentKb();
    const double first = checkRun(db);
    const long afterCheck = peakResidentKb();
    std::printf("store check: goods %d, documents %d, production lines %d, differences %d, open receipts %d\n", lastCounts.goods,
                lastCounts.documents, lastCounts.productionLines, lastCounts.differenceCount, lastCounts.openReceiptCount);
    std::printf(
        "first check %.0f ms, processor %.2f s; peak resident size %ld MB after the statements alone, %ld MB after the check "
        "(+%ld MB)\n",
        first, lastCpu, cached / 1024, afterCheck / 1024, (afterCheck - cached) / 1024);
    const double ratio = pairedRuns(
        "store check", "the check (two connections)", [&] { return checkRun(db); }, "its statements raw, every row",
        [&] { return statementsRaw(db); }, 3);
    std::printf("  ratio %.3f\n", ratio);
    const double oneConnection = pairedRuns(
        "store check on one connection", "the check, all on one connection",
        [&] { return checkRun(db, trade::StoreCheckReading::OneSnapshot); }, "its statements raw, every row",
        [&] { return statementsRaw(db); }, 3);
    std::printf("  ratio %.3f\n", oneConnection);
    // Processor time, which other work on the computer does not stretch.
    const double cpuRatio = pairedRuns(
        "store check, processor time", "the check (two connections)",
        [&] {
            checkRun(db);
            return lastCpu * 1000;
        },
        "its statements raw, every row",
        [&] {
            const double cpu = cpuSeconds();
            statementsRaw(db);
            return (cpuSeconds() - cpu) * 1000;
        },
        3);
    std::printf("  ratio %.3f\n", cpuRatio);
    db.detach();
    return lastCounts.differenceCount == 0 ? 0 : 1;
}
