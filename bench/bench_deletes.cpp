// Deleting documents and payments on a copy of the shared realistic store
// (bench/BenchStore.h; 500,000 documents, 125,000 payments): each deletion as
// the program makes it (the document's lock and paid check, then its lines
// and its header; a payment's lock, the saved reports' check, the paid
// document's lock and the deletion) against the same rows deleted by bare
// DELETE statements with the same triggers, in alternating pairs, each pair
// on two documents (or payments) of its own. Also how many documents the
// engine read one by one outside any index for each deletion.
// Goal: a deletion costs what a few rows cost (about 1 ms), whatever the
// number of documents.
//
// "noindex" as an argument drops the index of payments by paid document
// first, as a store of revision 5 had it.
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/Documents.h"
#include "trade/Payments.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

constexpr int kPairs = 10;

QList<int> keys(fb::Database& db, const QString& sql)
{
    QList<int> out;
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    while (st.fetch())
        out << st.value(0).toInt();
    st.closeCursor();
    tr.commit();
    return out;
}

// Documents the connection has read one by one outside any index so far.
qint64 documentsReadWhole(fb::Database& db)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0) FROM MON$TABLE_STATS T\n"
                              "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID\n"
                              "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = T.MON$STAT_ID\n"
                              "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'OPER'"));
    st.execute();
    const qint64 reads = st.fetch() ? st.value(0).toLongLong() : 0;
    st.closeCursor();
    tr.commit();
    return reads;
}

double rawDelete(fb::Database& db, const QStringList& statements, int key)
{
    QElapsedTimer timer;
    timer.start();
    fb::Transaction tr(db);
    for (const QString& sql : statements) {
        fb::Statement st(tr);
        st.prepare(sql);
        st.setParam(QStringLiteral("PRKEY"), key);
        st.execute();
    }
    tr.commit();
    return timer.nsecsElapsed() / 1e6;
}

// Runs the pairs and prints how many documents each side read whole.
void pairs(const char* title, TdtmdlDataStoreProto& dm, fb::Database& raw, const QList<int>& programKeys,
           const QList<int>& rawKeys, const std::function<void(int)>& program, const QStringList& rawStatements)
{
    int i = 0, j = 0;
    qint64 programReads = 0, rawReads = 0;
    pairedRuns(
        title, "as the program deletes",
        [&] {
            const qint64 before = documentsReadWhole(dm.dbMain);
            QElapsedTimer timer;
            timer.start();
            program(programKeys[i++]);
            const double ms = timer.nsecsElapsed() / 1e6;
            programReads += documentsReadWhole(dm.dbMain) - before;
            return ms;
        },
        "bare DELETE statements",
        [&] {
            const qint64 before = documentsReadWhole(raw);
            const double ms = rawDelete(raw, rawStatements, rawKeys[j++]);
            rawReads += documentsReadWhole(raw) - before;
            return ms;
        },
        kPairs);
    std::printf("  documents read whole per deletion: program %lld, bare statements %lld\n", programReads / kPairs,
                rawReads / kPairs);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(cacheFolder() + QStringLiteral("/bench_deletes-XXXXXX"));
    const QString file = copyOfStore(dir.path(), QStringLiteral("deletes.fdb"));
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));
    fb::Database raw;
    raw.attach(storeParams(file));
    if (app.arguments().contains(QStringLiteral("noindex"))) {
        exec(raw, QStringLiteral("DROP INDEX OPER_LINK1"));
        std::printf("the index OPER_LINK1 dropped\n");
    }

    // Outgoing documents without payments (their deletion brings the goods
    // back to stock), the newest first, and the newest supplier payments.
    const QList<int> documents = keys(raw,
                                      QStringLiteral("SELECT FIRST %1 O.PRKEY FROM OPER O WHERE O.TYP = 2 AND O.SUM1 = 0 "
                                                     "ORDER BY O.DAT1 DESC, O.PRKEY DESC")
                                          .arg(2 * kPairs));
    const QList<int> payments
        = keys(raw,
               QStringLiteral("SELECT FIRST %1 O.PRKEY FROM OPER O WHERE O.TYP = 11 ORDER BY O.DAT1 DESC, O.PRKEY DESC")
                   .arg(2 * kPairs));
    if (documents.size() < 2 * kPairs || payments.size() < 2 * kPairs) {
        std::printf("the store has too few documents or payments\n");
        return 1;
    }
    const auto half = [](const QList<int>& all, int from) {
        QList<int> out;
        for (int k = from; k < all.size(); k += 2)
            out << all[k];
        return out;
    };

    pairs(
        "1. deleting an outgoing document of 2 lines", dm, raw, half(documents, 0), half(documents, 1),
        [&](int key) {
            fb::Transaction tr(dm.dbMain);
            trade::DeleteGoodsDocument(tr, key);
            tr.commit();
        },
        {QStringLiteral("DELETE FROM DETAIL D WHERE D.LKOP=:PRKEY"), QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")});

    const QList<trade::PaymentReportGuard> guards = trade::PaymentReportGuards(11);
    pairs("2. deleting a supplier payment", dm, raw, half(payments, 0), half(payments, 1),
          [&](int key) {
              trade::PaymentRow row;
              row.key = key;
              trade::DeletePayment(dm, row, guards);
          },
          {QStringLiteral("DELETE FROM OPER O WHERE O.PRKEY=:PRKEY")});

    raw.detach();
    dm.dbMain.detach();
    return 0;
}
