// The cashier window on the shared realistic store (bench/BenchStore.h):
// 200 goods rung up one after another by their scanned codes, each line
// written and committed at once, against the raw engine's INSERT + COMMIT of
// the same 200 lines, in alternating pairs. The figure that matters is the
// time per line beyond the line's own commit: (window − raw) / 200.
// Goal: at most 5 ms a line.
#include "BenchStore.h"
#include "Doc/Cashier/IssueOperCashier.h"
#include "core/ScanCodes.h"
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "trade/Receipts.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using namespace bench;

constexpr int kLines = 200;

struct Scanned {
    int goods;
    QString code;
};

// 200 goods in good stock, each given an EAN-13 code of its own.
QList<Scanned> PrepareCodes(const QString& file)
{
    fb::Database db;
    db.attach(storeParams(file));
    // Stores made before the goods codes were indexed get the index as the upgrade gives it.
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES "
                        "WHERE RDB$INDEX_NAME = 'TVR_BARCODE')) THEN "
                        "EXECUTE STATEMENT 'CREATE INDEX TVR_BARCODE ON TVR (BARCODE)'; END"),
         false);
    QList<Scanned> codes;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT FIRST %1 K.TVR FROM KARTS K, TVR T WHERE T.PRKEY=K.TVR AND K.KOL>200 "
                                  "AND (T.USLUG=0 OR T.USLUG IS NULL) ORDER BY K.TVR DESC")
                       .arg(kLines));
        st.execute();
        while (st.fetch()) {
            const int goods = st.value(0).toInt();
            const QString digits = QStringLiteral("46%1").arg(goods, 10, 10, QLatin1Char('0'));
            codes.append({goods, digits + QString::number(scancode::EanCheckDigit(digits))});
        }
        st.closeCursor();
        fb::Statement update(tr);
        update.prepare(QStringLiteral("UPDATE TVR SET BARCODE=:BARCODE WHERE PRKEY=:PRKEY"));
        for (const Scanned& s : codes) {
            update.setParam(QStringLiteral("BARCODE"), s.code);
            update.setParam(QStringLiteral("PRKEY"), s.goods);
            update.execute();
        }
        tr.commit();
    }
    db.detach();
    return codes;
}

// The cashier window: each code scanned into the bar-code field with Enter.
double cashierPath(const QString& file, const QList<Scanned>& codes)
{
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    dm.CurrentUserKey = 1;
    WriteStoreOption(dm, QStringLiteral("Use_Barcodes"), QStringLiteral("-1"));
    TfrmIssueOperCashier* window = TfrmIssueOperCashier::Open(dm, nullptr);
    window->resize(1366, 768);
    window->SetBarcodeMode(true);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (const Scanned& s : codes) {
        QTest::keyClicks(window->edtBarcode, s.code);
        QTest::keyClick(window->edtBarcode, Qt::Key_Return);
    }
    QApplication::processEvents();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    const int lines = trade::ReadReceiptTotals(dm, window->receiptKey()).lines;
    if (lines != codes.size())
        std::printf("cashier window: %d lines rung up instead of %lld\n", lines, static_cast<long long>(codes.size()));
    // Closing takes the receipt back with its lines.
    window->close();
    QApplication::processEvents();
    dm.dbMain.detach();
    return elapsed;
}

// The raw engine: the same lines with INSERT + COMMIT each, then taken back.
double rawPath(const QString& file, int document, const QList<Scanned>& codes)
{
    fb::Database db;
    db.attach(storeParams(file));
    exec(db, QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART) VALUES (%1,2,'2026-03-15',-2)").arg(document));
    fb::Transaction tr(db);
    fb::Statement insert(tr);
    insert.prepare(QStringLiteral("INSERT INTO DETAIL(PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                  "VALUES(GEN_ID(DETAIL_PRKEY_GEN,1),:LKOP,:TVR,1,10,0,10)"));
    insert.setParam(QStringLiteral("LKOP"), document);
    QElapsedTimer timer;
    timer.start();
    for (const Scanned& s : codes) {
        insert.setParam(QStringLiteral("TVR"), s.goods);
        insert.execute();
        tr.commitRetaining();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    tr.commit();
    exec(db, QStringLiteral("DELETE FROM OPER WHERE PRKEY=%1").arg(document));
    db.detach();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir(cacheFolder() + QStringLiteral("/bench_cashier-XXXXXX"));
    const QString file = copyOfStore(dir.path(), QStringLiteral("cashier.fdb"));
    std::printf("store on disk in %s\n", qPrintable(dir.path()));
    const QList<Scanned> codes = PrepareCodes(file);
    if (codes.size() != kLines)
        std::printf("only %lld goods in stock to scan\n", static_cast<long long>(codes.size()));
    int document = 6000000;
    std::vector<double> window, raw;
    const double ratio = pairedRuns(
        "200 scanned lines, each written and committed", "cashier window (scans into the field)",
        [&] {
            window.push_back(cashierPath(file, codes));
            return window.back();
        },
        "raw INSERT + COMMIT",
        [&] {
            raw.push_back(rawPath(file, ++document, codes));
            return raw.back();
        });
    std::vector<double> beyond;
    for (size_t i = 0; i < window.size() && i < raw.size(); ++i)
        beyond.push_back((window[i] - raw[i]) / codes.size());
    const Spread b = spread(beyond);
    std::printf("time per line beyond its own commit: min %.2f  median %.2f  max %.2f ms (goal: at most 5 ms)\n", b.min, b.median,
                b.max);
    std::printf("ratio window / raw: %.2f\n", ratio);
    return 0;
}
