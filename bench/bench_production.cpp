// A production document on the shared realistic store (bench/BenchStore.h):
// 100 articles of 10 materials each, every line entered through the editor's
// line path with the editor on screen (append, article, quantity, write and
// commit: the database writes the materials off layer by layer), then saved
// (both headers' sums from the lines), against plain INSERT + COMMIT of the
// same production lines with the same rules, in alternating pairs.
// Goal: the whole document, entered and saved, in at most 1 s on disk.
// BENCH_PAIRS sets the number of pairs (3 by default).
#include "Doc/Editor/DetailDETAIL.h"
#include "Doc/Produced/DocProduced.h"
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

namespace {

using namespace bench;

constexpr int kArticles = 100;
constexpr int kMaterials = 10;
constexpr int kFirstKey = 9000000; // above every key of the realistic store

int articleKey(int i)
{
    return kFirstKey + i;
}
int materialKey(int i)
{
    return kFirstKey + 1000 + i;
}

// 1,000 materials with two receipts each (so write-offs cross layers) and
// 100 articles in batches of 2, each of its own 10 materials.
void addRecipes(const QString& file)
{
    fb::Database db;
    db.attach(storeParams(file));
    fb::Transaction tr(db);
    auto run = [&tr](const QString& sql) {
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
    };
    for (int layer = 0; layer < 2; ++layer)
        run(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (%1,1,'B%2','2026-03-0%3',101)")
                .arg(kFirstKey + 5000 + layer)
                .arg(layer)
                .arg(layer + 1));
    int recipeLine = kFirstKey;
    for (int a = 1; a <= kArticles; ++a) {
        run(QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL,UCH,PROD,LGROUP) VALUES (%1,'Изделие %2','шт',1,2,0,50,0)")
                .arg(articleKey(a))
                .arg(a, 3, 10, QLatin1Char('0')));
        for (int m = 1; m <= kMaterials; ++m) {
            const int material = materialKey((a - 1) * kMaterials + m);
            run(QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (%1,'Сырье %2','кг',0,0)")
                    .arg(material)
                    .arg(material));
            for (int layer = 0; layer < 2; ++layer)
                run(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) "
                                   "VALUES (GEN_ID(DETAIL_PRKEY_GEN,1),%1,%2,3,%3,%3)")
                        .arg(kFirstKey + 5000 + layer)
                        .arg(material)
                        .arg(1 + layer));
            run(QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (%1,%2,%3,1,1)")
                    .arg(++recipeLine)
                    .arg(articleKey(a))
                    .arg(material));
        }
    }
    tr.commit();
    db.detach();
}

// Deletes the production lines (their write-off goes with them, the stock
// comes back) and both headers.
void removeDocument(fb::Database& db, int document, int writeOff)
{
    exec(db, QStringLiteral("DELETE FROM DETAIL WHERE LKOP=%1").arg(document));
    exec(db, QStringLiteral("DELETE FROM OPER WHERE PRKEY IN (%1,%2)").arg(document).arg(writeOff));
}

// The editor's path: a new production document, its lines entered (8 units
// each: 4 of every material, 3 from the older layer and 1 from the newer),
// then "Сохранить".
double editorPath(const QString& file)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    auto* editor = new TfrmDocProduced(dm, nullptr);
    editor->resize(1366, 768);
    editor->show();
    editor->OpenDocument(std::make_unique<TDocInfo>());
    QApplication::processEvents();
    TfrmDetail_DETAIL& frame = *editor->frmDetailMain;
    Query& q = *frame.qryDetail;
    QElapsedTimer timer;
    timer.start();
    for (int a = 1; a <= kArticles; ++a) {
        frame.AppendLineQuietly();
        frame.InitNewLine();
        q.field(QStringLiteral("TVR")).setValue(articleKey(a));
        q.field(QStringLiteral("PROD")).setValue(50);
        q.field(QStringLiteral("KOL")).setValue(8);
        editor->WriteQuantity();
    }
    editor->SaveDocument();
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // The write-off page reads its lines when it is shown.
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtSpis);
    if (frame.lineCount() != kArticles || editor->frmDetailSpis->lineCount() != kArticles * kMaterials * 2)
        std::printf("editor path: %d lines and %d write-off lines\n", frame.lineCount(), editor->frmDetailSpis->lineCount());
    // Taken back as the plain path takes its lines back, so that both stores
    // find the same stock and the same old record versions in the next round
    // (deleting line by line through the editor would leave many more, and
    // the next round would pay for collecting them).
    const int document = editor->documentKey();
    const int writeOff = editor->writeOffKey();
    delete editor;
    dm.dbMain.detach();
    fb::Database db;
    db.attach(storeParams(file));
    removeDocument(db, document, writeOff);
    db.detach();
    return elapsed;
}

// Plain INSERT + COMMIT of the same production lines, then removed again.
double plainPath(const QString& file, int document)
{
    fb::Database db;
    db.attach(storeParams(file));
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (%1,8,'2026-03-15',0)").arg(document + 1));
    exec(db,
         QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,INT1) VALUES (%1,7,'2026-03-15',0,%2)")
             .arg(document)
             .arg(document + 1));
    fb::Transaction tr(db);
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,PROD) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,8,50)"));
    insert.setParam(QStringLiteral("LKOP"), document);
    QElapsedTimer timer;
    timer.start();
    for (int a = 1; a <= kArticles; ++a) {
        insert.setParam(QStringLiteral("TVR"), articleKey(a));
        insert.execute();
        tr.commitRetaining();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    tr.commit();
    removeDocument(db, document, document + 1);
    db.detach();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir(cacheFolder() + QStringLiteral("/bench_production-XXXXXX"));
    const QString editorFile = copyOfStore(dir.path(), QStringLiteral("editor.fdb"));
    const QString plainFile = copyOfStore(dir.path(), QStringLiteral("plain.fdb"));
    addRecipes(editorFile);
    addRecipes(plainFile);
    std::printf("stores on disk in %s\n", qPrintable(dir.path()));
    int document = kFirstKey + 6000;
    pairedRuns(
        "100 articles × 10 materials, 2,000 write-off lines", "editor: entered and saved", [&] { return editorPath(editorFile); },
        "plain INSERT + COMMIT", [&] { return plainPath(plainFile, document += 2); },
        qEnvironmentVariableIntValue("BENCH_PAIRS") > 0 ? qEnvironmentVariableIntValue("BENCH_PAIRS") : 3);
    return 0;
}
