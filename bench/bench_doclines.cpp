// Document lines on the shared realistic store (bench/BenchStore.h):
//  1. 1,000 lines of an incoming document entered through the editor's line
//     path with the editor on screen (append, fields, post, write and commit,
//     document totals; the screen updated after every line, and once at
//     the end) against plain INSERT + COMMIT of the same lines with
//     the same triggers, in alternating pairs. Goal: at most 1.15 times.
//  2. A line for the newest goods against a line for the oldest (the stock
//     procedures find the card through its index). Goal: at most 1.1 times.
//  3. 100,000 lines in one transaction. Goal: at least 10,000 lines a second.
//  4. 3,000 lines of one document through the editor (screen updated after
//     every line) against the editor's own statements done raw (the line's
//     INSERT, the header's sums, the commit and the hold of the header), in
//     alternating pairs; from the editor's runs, the cost of a line at the
//     start, the middle and the end of the document (wall and processor
//     time; the engine is in the process) and of the screen's update after
//     each line. Goals: at most 1.15 times; line 3,000 costs what line 10
//     costs (within 10 %); the screen at most 1 ms a line.
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/DocumentLines.h"
#include "trade/Documents.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

using namespace bench;

constexpr int kLines = 1000;
const StoreShape Shape = StoreShape::fromEnvironment();

// Goods of line i of a round: spread over the whole catalog.
int goodsOf(int round, int i)
{
    return 1 + (round * 7919 + i * 104729) % Shape.goods;
}

// Processor time of the process (the embedded engine's included), in ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Each line's cost in one run of the editor's path: wall and processor time
// of the whole line, and wall time of the screen's update after it.
struct LineCosts {
    std::vector<double> wall, cpu, screen;
};

// The editor's line path: what entering one line does once its goods are known.
double editorPath(const QString& file, int round, bool repaintEachLine, int lines = kLines, LineCosts* costs = nullptr)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    auto* editor = new TfrmDocOperDetailIncome(dm, nullptr);
    editor->resize(1000, 700);
    editor->show();
    editor->OpenDocument(std::make_unique<TDocInfo>());
    QApplication::processEvents();
    TfrmDetail_DETAIL& frame = *editor->frmDetailMain;
    Query& q = *frame.qryDetail;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= lines; ++i) {
        const qint64 lineStart = timer.nsecsElapsed();
        const double cpuStart = costs ? cpuMs() : 0;
        frame.AppendLineQuietly();
        frame.InitNewLine();
        q.field(QStringLiteral("TVR")).setValue(goodsOf(round, i));
        q.field(QStringLiteral("KOL")).setValue(5);
        q.field(QStringLiteral("UCH")).setValue(10);
        q.field(QStringLiteral("PROD")).setValue(12.5);
        if (!frame.RefreshLines()) {
            std::printf("line %d was refused\n", i);
            break;
        }
        frame.RecountLines();
        // What the clerk waits for: the line shown before the next is typed.
        const qint64 screenStart = timer.nsecsElapsed();
        if (repaintEachLine)
            QApplication::processEvents();
        if (costs) {
            costs->wall.push_back((timer.nsecsElapsed() - lineStart) / 1e6);
            costs->cpu.push_back(cpuMs() - cpuStart);
            costs->screen.push_back((timer.nsecsElapsed() - screenStart) / 1e6);
        }
    }
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (frame.lineCount() != lines)
        std::printf("editor path: %d lines shown instead of %d\n", frame.lineCount(), lines);
    delete editor;
    dm.dbMain.detach();
    return elapsed;
}

// How the editor ends a line's transaction: the next statement starts another.
void endLine(fb::Transaction& tr)
{
    tr.commit();
}

// The editor's own statements for each line, done raw on a new document:
// the line's INSERT with what it reads back, the header's sums moved by the
// line, the commit, and the header held again (its lock and the note of who
// holds it).
double ownStatementsRaw(const QString& file, int document, int round, int lines)
{
    fb::Database db;
    db.attach(storeParams(file));
    exec(db,
         QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUCH,SPROD) VALUES (%1,1,'2026-03-15',101,0,0)").arg(document));
    fb::Transaction tr(db);
    fb::Statement insert(tr), sums(tr), hold(tr);
    Query lineStatements(db);
    trade::SetDocumentLineStatements(lineStatements);
    insert.prepare(lineStatements.insertSql.join(QLatin1Char('\n')));
    sums.prepare(trade::MoveLineTotalsSql);
    hold.prepare(QStringLiteral("SELECT O.PRKEY, RDB$SET_CONTEXT('USER_SESSION', :NAME, "
                                "CURRENT_TRANSACTION || ':' || :USR) FROM OPER O WHERE O.PRKEY=:PRKEY WITH LOCK"));
    const auto holdHeader = [&] {
        hold.setParam(QStringLiteral("PRKEY"), document);
        hold.setParam(QStringLiteral("NAME"), QStringLiteral("PANTRIX_DOC_%1").arg(document));
        hold.setParam(QStringLiteral("USR"), QString());
        hold.execute();
        hold.fetch();
        hold.closeCursor();
    };
    holdHeader();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= lines; ++i) {
        insert.setParam(QStringLiteral("PRKEY"), QVariant());
        insert.setParam(QStringLiteral("LKOP"), document);
        insert.setParam(QStringLiteral("TVR"), goodsOf(round, i));
        insert.setParam(QStringLiteral("KOL"), 5);
        insert.setParam(QStringLiteral("UCH"), 10);
        insert.setParam(QStringLiteral("PERC"), 25);
        insert.setParam(QStringLiteral("PROD"), 12.5);
        insert.setParam(QStringLiteral("INT1"), QVariant());
        insert.setParam(QStringLiteral("KOL2"), QVariant());
        insert.execute();
        insert.fetch();
        sums.setParam(QStringLiteral("KOL"), 5.0);
        sums.setParam(QStringLiteral("UCH"), 10.0);
        sums.setParam(QStringLiteral("PROD"), 12.5);
        sums.setParam(QStringLiteral("OKOL"), QVariant());
        sums.setParam(QStringLiteral("OUCH"), QVariant());
        sums.setParam(QStringLiteral("OPROD"), QVariant());
        sums.setParam(QStringLiteral("PRKEY"), document);
        sums.execute();
        sums.fetch();
        sums.closeCursor();
        endLine(tr);
        holdHeader();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    tr.commit();
    db.detach();
    return elapsed;
}

// Median of each of three stretches of a run's lines: the first, the
// middle and the last hundred.
void printStretches(const char* what, const std::vector<std::vector<double>>& runs)
{
    const size_t n = runs.empty() ? 0 : runs.front().size();
    if (n < 300)
        return;
    const size_t starts[] = {0, n / 2 - 50, n - 100};
    double medians[3] = {};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> all;
        for (const std::vector<double>& run : runs)
            all.insert(all.end(), run.begin() + long(starts[k]), run.begin() + long(starts[k] + 100));
        medians[k] = spread(all).median;
    }
    std::printf("  %-28s lines 1-100 %7.3f  %zu-%zu %7.3f  %zu-%zu %7.3f ms; last / first %.3f\n", what, medians[0],
                starts[1] + 1, starts[1] + 100, medians[1], starts[2] + 1, n, medians[2],
                medians[0] > 0 ? medians[2] / medians[0] : 0.0);
}

// Plain INSERT + COMMIT of lines, the goods given line by line.
double plainPath(const QString& file, int document, const std::function<int(int)>& goods, int lines = kLines)
{
    fb::Database db;
    db.attach(storeParams(file));
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (%1,1,'2026-03-15',101)").arg(document));
    fb::Transaction tr(db);
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,5,10,25,12.5)"));
    insert.setParam(QStringLiteral("LKOP"), document);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= lines; ++i) {
        insert.setParam(QStringLiteral("TVR"), goods(i));
        insert.execute();
        tr.commitRetaining();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    tr.commit();
    db.detach();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir(cacheFolder() + QStringLiteral("/bench_doclines-XXXXXX"));
    const QString editorFile = copyOfStore(dir.path(), QStringLiteral("editor.fdb"));
    const QString plainFile = copyOfStore(dir.path(), QStringLiteral("plain.fdb"));
    std::printf("stores on disk in %s\n", qPrintable(dir.path()));

    // Arguments name the sections to run (1 to 4); none runs them all.
    QStringList sections = app.arguments().mid(1);
    if (sections.isEmpty())
        sections = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    int round = 0;
    int document = 5000000;
    if (sections.contains(QStringLiteral("1")))
        pairedRuns(
            "1. 1,000 lines, each committed", "editor path, screen updated after every line",
            [&] { return editorPath(editorFile, ++round, true); }, "plain INSERT + COMMIT",
            [&] { return plainPath(plainFile, ++document, [&](int i) { return goodsOf(round, i); }); });
    if (sections.contains(QStringLiteral("1")))
        pairedRuns(
            "1b. 1,000 lines, each committed", "editor path, screen updated once at the end",
            [&] { return editorPath(editorFile, ++round, false); }, "plain INSERT + COMMIT",
            [&] { return plainPath(plainFile, ++document, [&](int i) { return goodsOf(round, i); }); });

    // 2. The same lines for the oldest and for the newest goods (MINUS goods
    // every 50th take the other procedure; both are measured alike).
    if (sections.contains(QStringLiteral("2")))
        pairedRuns(
            "2. 1,000 lines, each committed, by the age of the goods", "newest goods",
            [&] { return plainPath(plainFile, ++document, [](int i) { return Shape.goods + 1 - i; }); }, "oldest goods",
            [&] { return plainPath(plainFile, ++document, [](int i) { return i; }); });

    // 4. A long document: its last lines against its first.
    if (sections.contains(QStringLiteral("4"))) {
        const int lines
            = qEnvironmentVariableIntValue("BENCH_LONG_LINES") > 0 ? qEnvironmentVariableIntValue("BENCH_LONG_LINES") : 3000;
        const int pairs
            = qEnvironmentVariableIntValue("BENCH_LONG_PAIRS") > 0 ? qEnvironmentVariableIntValue("BENCH_LONG_PAIRS") : 3;
        std::vector<std::vector<double>> wall, cpu, screen;
        pairedRuns(
            "4. 3,000 lines into one document, each committed", "editor path, screen updated after every line",
            [&] {
                LineCosts costs;
                const double ms = editorPath(editorFile, ++round, true, lines, &costs);
                wall.push_back(costs.wall);
                cpu.push_back(costs.cpu);
                screen.push_back(costs.screen);
                return ms;
            },
            "the editor's statements done raw", [&] { return ownStatementsRaw(plainFile, ++document, round, lines); }, pairs);
        std::printf("  a line of the editor's runs, median of each stretch:\n");
        printStretches("wall time", wall);
        printStretches("processor time", cpu);
        printStretches("screen update", screen);
    }

    // 3. 100,000 lines in one transaction.
    if (sections.contains(QStringLiteral("3"))) {
        fb::Database db;
        db.attach(storeParams(plainFile));
        const int key = ++document;
        exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (%1,1,'2026-03-15',101)").arg(key));
        fb::Transaction tr(db);
        fb::Statement insert(tr);
        insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                      "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,5,10,25,12.5)"));
        insert.setParam(QStringLiteral("LKOP"), key);
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        const int count
            = qEnvironmentVariableIntValue("BENCH_BULK_LINES") > 0 ? qEnvironmentVariableIntValue("BENCH_BULK_LINES") : 100000;
        for (int i = 1; i <= count; ++i) {
            insert.setParam(QStringLiteral("TVR"), goodsOf(0, i));
            insert.execute();
        }
        tr.commit();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf("3. %d lines in one transaction: %.2f s (%.2f s of processor time), %.0f lines a second\n", count, seconds,
                    cpu, count / seconds);
        db.detach();
    }
    return 0;
}
