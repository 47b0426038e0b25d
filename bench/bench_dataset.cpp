// Measures the dataset layer against bare statements on a real store file:
//  1. N document lines inserted with one commit each, through Query (append,
//     post, PostAndCommit) and through a prepared statement with
//     commit-retaining; prints both times and their ratio.
//  2. A query over many rows: time to the first 50 rows and the peak memory,
//     then the same after fetching every row, to show that rows come on demand.
//
// Usage: bench_dataset [LINES=2000] [ROWS=500000] [FOLDER=temporary]
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Scans /proc/self/status for the line that starts with the key and returns the first number after
// it, which the kernel gives in kB. For example, "VmRSS:   12345 kB" gives 12345. It returns -1 if
// the file cannot be opened or no line has the key.
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs one statement in a transaction of its own and commits it. The schema and the bulk fill
// below use it, so each is visible to the later transactions.
void exec(fb::Database& db, const QString& sql)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare(sql, false);
    st.execute();
    tr.commit();
}

} // namespace

int main(int argc, char** argv)
{
    fb::PrepareEnvironment();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int lines = args.size() > 1 ? args[1].toInt() : 2000;
    const int rows = args.size() > 2 ? args[2].toInt() : 500000;
    // The temporary folder is used only when no folder argument is given, and it is removed when
    // main returns.
    QTemporaryDir tmp;
    const QString folder = args.size() > 3 ? args[3] : tmp.path();
    const QString path = QDir(folder).filePath(QStringLiteral("bench.fdb"));
    // Any old store at the path is removed first, so that create starts from an empty file.
    QFile::remove(path);

    fb::ConnectParams params;
    params.database = path;
    fb::Database db;
    db.create(params);
    exec(db, "CREATE GENERATOR DETAIL_PRKEY_GEN");
    exec(db,
         "CREATE TABLE DETAIL (PRKEY INTEGER NOT NULL PRIMARY KEY, OPER INTEGER, TVR INTEGER,"
         " KOL NUMERIC(15,4), PRICE NUMERIC(15,4), SUMMA NUMERIC(15,4), NAM VARCHAR(100))");
    // Journals list newest first over a descending index; the same here.
    exec(db, "CREATE DESCENDING INDEX DETAIL_PRKEY_DESC ON DETAIL (PRKEY)");
    // The trigger fills SUMMA on every insert, so both insert paths leave it out and both pay the
    // same trigger cost.
    exec(db,
         "CREATE TRIGGER DETAIL_BI FOR DETAIL ACTIVE BEFORE INSERT POSITION 0 AS\n"
         "BEGIN NEW.SUMMA = NEW.KOL * NEW.PRICE; END");

    // 1. Lines with one commit each, in alternating rounds; the best round of each counts.
    const QString insert = QStringLiteral(
        "INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE, NAM) VALUES (:PRKEY, :OPER, :TVR, :KOL, :PRICE, :NAM)");
    QElapsedTimer timer;
    // The key counter is shared by both paths and both rounds, so every line gets a new primary
    // key. With the default 2000 lines, the four rounds use keys 1 to 8000.
    int nextKey = 1;
    // Preparing the statement happens before the timer starts, so only the per-line execute and
    // commitRetaining are timed.
    auto bareRound = [&] {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(insert);
        timer.start();
        for (int i = 1; i <= lines; ++i) {
            st.setParam("PRKEY", nextKey++);
            st.setParam("OPER", 1);
            st.setParam("TVR", i % 100);
            st.setParam("KOL", 1.5);
            st.setParam("PRICE", 12.25);
            st.setParam("NAM", QStringLiteral("Строка документа"));
            st.execute();
            tr.commitRetaining();
        }
        tr.commit();
        return timer.nsecsElapsed() / 1e6;
    };
    // Opening the query also happens before the timer. Each line is then appended through the
    // dataset's fields and written with PostAndCommit, which is the path this round compares
    // against the bare statement.
    auto queryRound = [&] {
        Query q(db);
        q.sql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE, SUMMA, NAM FROM DETAIL WHERE OPER=:OPER"};
        q.setParam("OPER", 2);
        q.insertSql = {insert};
        q.open();
        timer.start();
        for (int i = 1; i <= lines; ++i) {
            q.append();
            q.field("PRKEY").setValue(nextKey++);
            q.field("OPER").setValue(2);
            q.field("TVR").setValue(i % 100);
            q.field("KOL").setValue(1.5);
            q.field("PRICE").setValue(12.25);
            q.field("NAM").setValue(QStringLiteral("Строка документа"));
            PostAndCommit(q);
        }
        q.transaction().commit();
        return timer.nsecsElapsed() / 1e6;
    };
    // Both minimums start huge, so the first measured round always replaces them. Each path runs
    // twice and keeps its faster round.
    double bareMs = 1e300, queryMs = 1e300;
    for (int round = 0; round < 2; ++round) {
        bareMs = std::min(bareMs, bareRound());
        queryMs = std::min(queryMs, queryRound());
    }
    std::printf("lines with a commit each: %d\n", lines);
    std::printf("  bare statements: %9.1f ms (%.3f ms per line)\n", bareMs, bareMs / lines);
    std::printf("  dataset:         %9.1f ms (%.3f ms per line)\n", queryMs, queryMs / lines);
    std::printf("  ratio dataset/bare: %.3f (goal <= 1.2)\n", queryMs / bareMs);

    // 2. A large query.
    exec(
        db,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE, NAM) VALUES (10000000 + :I, 3, MOD(:I, 1000), 1, 2.5, 'Товар ' || :I); "
            "I = I + 1; END END")
            .arg(rows));
    // The resident size is taken after the half-million rows are inserted, so the query's growth
    // is measured from this point.
    const long before = statusKb("VmRSS:");
    Query big(db);
    // OPER=3 selects only the rows the block inserted. Ordering by PRKEY DESC matches the
    // descending index created above.
    big.sql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE, SUMMA, NAM FROM DETAIL", "WHERE OPER=3", "ORDER BY PRKEY DESC"};
    timer.start();
    big.open();
    // Row 49 counted from zero is the 50th row, so the time taken here covers opening the query
    // and fetching the first 50 rows.
    big.moveTo(49);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    const long afterFirst = statusKb("VmRSS:");
    timer.start();
    big.fetchAll();
    const double allMs = timer.nsecsElapsed() / 1e6;
    const long afterAll = statusKb("VmRSS:");
    std::printf("query over %d rows:\n", rows);
    // The 50 printed here is a constant matching the moveTo above, not a count read from the
    // query.
    std::printf("  first 50 rows: %8.1f ms, memory +%ld KB (rows fetched: %d)\n", firstMs, afterFirst - before, 50);
    std::printf("  every row:     %8.1f ms, memory +%ld KB (rows fetched: %d)\n", allMs, afterAll - before, big.rowCount());
    // VmHWM is the peak resident size of the whole run, including the insert rounds.
    std::printf("  peak memory of the process: %ld KB\n", statusKb("VmHWM:"));
    big.close();
    db.detach();
    return 0;
}
