// A 300-line outgoing waybill written to PDF: loading its data, laying out
// and painting its pages, against reading the same lines by plain SQL.
#include "BenchStore.h"

#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "print/forms/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace bench;

namespace {

// kDocument is the OPER key of the one waybill that Fill writes and that both paths read.
constexpr int kLines = 300;
constexpr int kDocument = 9000;

// Writes buyer 500, the waybill header of type 1 for that buyer, and kLines goods with one line
// each. A line's quantity is 1 + i % 7, so i = 6 gives 7 and i = 7 gives 1.
void Fill(fb::Database& db)
{
    exec(db, QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (500,2,'Покупатель')"));
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (%1,1,'300','2024-03-05',500)").arg(kDocument));
    for (int i = 1; i <= kLines; ++i) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар номер %1 длинного названия','шт',0,1,0)")
                 .arg(100000 + i));
        exec(db,
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (%1,%2,%1,%3,8,25,10)")
                 .arg(100000 + i)
                 .arg(kDocument)
                 .arg(1 + i % 7));
    }
}

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// picks the upper of the two middle values. With 7 runs it is the fourth smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("print.fdb"));
    {
        fb::Database db;
        createStore(db, file, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});
        Fill(db);
    }
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));

    const int runs = 7;
    std::vector<double> form, plain;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternating pairs: the waybill to PDF, then the bare read of its lines.
        QElapsedTimer t;
        t.start();
        TqrepIssue issue(dm);
        // Every report built while this output is set is saved to issue.pdf instead of its usual
        // output. Each run overwrites the file.
        TqrepReport::SetOutput([&](TqrepReport& r, bool) { r.SavePdf(dir.filePath(QStringLiteral("issue.pdf"))); });
        issue.PrintDocument({kDocument, {}}, false);
        form.push_back(t.nsecsElapsed() / 1e6);
        // The page count of the last run's report is the one printed.
        pages = issue.report().pageCount();

        t.restart();
        // The same lines with goods name and unit, in the waybill's order. q.free() runs before
        // the time is taken, so the plain path also pays for releasing its query.
        TPrivateQuery q(dm);
        q->sql = QStringList{QStringLiteral("SELECT D.*, V.LNAM, V.EI FROM DETAIL D, TVR V"),
                             QStringLiteral("WHERE D.LKOP=:PRKEY and V.PRKEY=D.TVR ORDER BY V.LNAM, D.PRKEY")};
        q->setParam(QStringLiteral("PRKEY"), kDocument);
        q->open();
        q->fetchAll();
        q.free();
        plain.push_back(t.nsecsElapsed() / 1e6);
    }
    // Clears the output hook set in the loop.
    TqrepReport::SetOutput({});
    std::printf("Waybill of %d lines to PDF (%d pages), %d runs\n", kLines, pages, runs);
    std::printf("  waybill to PDF   min %.1f  median %.1f  max %.1f ms\n", *std::min_element(form.begin(), form.end()),
                Median(form), *std::max_element(form.begin(), form.end()));
    std::printf("  lines by SQL     min %.1f  median %.1f  max %.1f ms\n", *std::min_element(plain.begin(), plain.end()),
                Median(plain), *std::max_element(plain.begin(), plain.end()));
    // std::max keeps the ratio finite if the plain median is zero.
    std::printf("  ratio (medians)  %.1f\n", Median(form) / std::max(0.001, Median(plain)));
    return 0;
}
