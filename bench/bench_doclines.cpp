// Entering 1,000 lines of an incoming document through the editor's line path
// (append, new line key, fields, post, write and commit, recount with the
// document totals) against plain INSERT + COMMIT of the same lines on an equal
// fresh store (the same triggers move the stock). Goal: at most 1.2 times.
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
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

constexpr int kLines = 1000;

void makeStore(const QString& file)
{
    fb::Database db;
    bench::createStore(db, file, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});
    exec(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                            "WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP) VALUES "
                            "(:I, 'Товар номер ' || :I, 'шт', 0, 0, 0, 0); "
                            "I = I + 1; END "
                            "END")
                 .arg(kLines),
         false);
    exec(db, QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO %1").arg(kLines));
    exec(db, QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,1,'Поставщик')"));
    db.detach();
}

// The editor's line path: what entering one line does once its goods are known.
qint64 editorPath(const QString& file)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    auto* editor = new TfrmDocOperDetailIncome(dm, nullptr);
    editor->OpenDocument(std::make_unique<TDocInfo>());
    TfrmDetail_DETAIL& frame = *editor->frmDetailMain;
    Query& q = *frame.qryDetail;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kLines; ++i) {
        frame.AppendLineQuietly();
        frame.InitNewLine();
        q.field(QStringLiteral("TVR")).setValue(i);
        q.field(QStringLiteral("KOL")).setValue(5);
        q.field(QStringLiteral("UCH")).setValue(10);
        q.field(QStringLiteral("PROD")).setValue(12.5);
        if (!frame.RefreshLines()) {
            std::printf("line %d was refused\n", i);
            break;
        }
        frame.RecountLines();
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("editor path: %d lines in %lld ms (%d lines shown, status \"%s\")\n", kLines, elapsed,
                frame.lineCount(), qPrintable(frame.statusText(5)));
    delete editor;
    dm.dbMain.detach();
    return elapsed;
}

// Plain INSERT + COMMIT of the same lines.
qint64 plainPath(const QString& file, int document)
{
    fb::Database db;
    db.attach(storeParams(file));
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1) VALUES (%1,1,'2026-03-15')").arg(document));
    fb::Transaction tr(db);
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,5,10,25,12.5)"));
    insert.setParam(QStringLiteral("LKOP"), document);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kLines; ++i) {
        insert.setParam(QStringLiteral("TVR"), i);
        insert.execute();
        tr.commitRetaining();
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("plain INSERT+COMMIT: %d lines in %lld ms\n", kLines, elapsed);
    tr.commit();
    db.detach();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    // Twice: on the disk, where each commit waits for the disk as in a shop,
    // and in memory where the system offers it, where nothing but the path
    // itself is measured.
    QStringList places{QDir::tempPath()};
    if (QDir(QStringLiteral("/dev/shm")).exists())
        places << QStringLiteral("/dev/shm");
    for (const QString& place : places) {
        QTemporaryDir dir(place + QStringLiteral("/bench_doclines-XXXXXX"));
        std::printf("stores in %s\n", qPrintable(dir.path()));
        const QString editorFile = dir.filePath(QStringLiteral("editor.fdb"));
        const QString plainFile = dir.filePath(QStringLiteral("plain.fdb"));
        makeStore(editorFile);
        makeStore(plainFile);
        // Each path three times, alternating, on stores of its own; the best
        // round of each counts (the machine may be busy with other work).
        qint64 plain = -1;
        qint64 editor = -1;
        for (int round = 1; round <= 3; ++round) {
            const qint64 p = plainPath(plainFile, 100000 + round);
            const qint64 e = editorPath(editorFile);
            plain = plain < 0 ? p : std::min(plain, p);
            editor = editor < 0 ? e : std::min(editor, e);
        }
        std::printf("best of three in %s: editor path %lld ms, plain %lld ms\n", qPrintable(place), editor, plain);
        std::printf("ratio editor / plain: %.2f\n\n", plain > 0 ? double(editor) / double(plain) : 0.0);
    }
    return 0;
}
