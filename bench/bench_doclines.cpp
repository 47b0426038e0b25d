// Document lines on the shared realistic store (bench/BenchStore.h):
//  1. 1,000 lines of an incoming document entered through the editor's line
//     path with the editor on screen (append, fields, post, write and commit,
//     document totals; the screen updated after every line, and once at
//     the end) against plain INSERT + COMMIT of the same lines with
//     the same triggers, in alternating pairs. Goal: at most 1.15 times.
//  2. A line for the newest goods against a line for the oldest (the stock
//     procedures find the card through its index). Goal: at most 1.1 times.
//  3. 100,000 lines in one transaction. Goal: at least 10,000 lines a second.
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Income/DocOperDetailIncome.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

using namespace bench;

constexpr int kLines = 1000;
const StoreShape Shape = StoreShape::fromEnvironment();

// Goods of line i of a round: spread over the whole catalog.
int goodsOf(int round, int i)
{
    return 1 + (round * 7919 + i * 104729) % Shape.goods;
}

// The editor's line path: what entering one line does once its goods are known.
double editorPath(const QString& file, int round, bool repaintEachLine)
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
    for (int i = 1; i <= kLines; ++i) {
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
        if (repaintEachLine)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (frame.lineCount() != kLines)
        std::printf("editor path: %d lines shown instead of %d\n", frame.lineCount(), kLines);
    delete editor;
    dm.dbMain.detach();
    return elapsed;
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

    // Arguments name the sections to run (1, 2, 3); none runs them all.
    QStringList sections = app.arguments().mid(1);
    if (sections.isEmpty())
        sections = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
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
