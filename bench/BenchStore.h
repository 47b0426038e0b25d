// Stores for the timing programs: a new store made by the creation script in
// a given file, filled afterwards by the program's own statements.
#pragma once

#include "database/ScriptRunner.h"
#include "database/StoreCreation.h"
#include "db/fb/Database.h"
#include "db/fb/FbEnvironment.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "core/Version.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// Before the application object: the embedded engine is pinned, and windows
// are drawn off screen unless a platform was asked for; figures are written
// line by line, so a run stopped half-way keeps what it measured.
inline void PrepareProcess()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fb::PrepareEnvironment();
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

inline fb::ConnectParams storeParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.dialect = 1;
    return p;
}

// Runs one statement in a transaction of its own and commits it.
inline void exec(fb::Database& db, const QString& sql, bool parseParams = true)
{
    fb::Transaction tr(db);
    {
        fb::Statement st(tr);
        st.prepare(sql, parseParams);
        st.execute();
    }
    tr.commit();
}

// Creates the store file with the creation script and leaves db attached to it.
// rounding: the rounding codes of quantity, purchase price, mark-up and sale
// price (OPTIONS rows 1 to 4); empty keeps the script's defaults.
inline void createStore(fb::Database& db, const QString& file, const QStringList& rounding = {})
{
    fb::CreateParams create;
    create.pageBuffers = StorePageBuffers;
    db.create(storeParams(file), create);
    db.detach();
    db.attach(storeParams(file));
    ScriptRunner(db).run(ScriptResource(QStringLiteral("SQL_NEWDB")));
    for (int i = 0; i < rounding.size(); ++i)
        exec(db, QStringLiteral("UPDATE OPTIONS SET VAL='%1' WHERE PRKEY=%2").arg(rounding[i]).arg(i + 1));
}

// ---------------------------------------------------------------- realistic store

// The shape of the shared store: a busy shop after some years.
struct StoreShape {
    int goods = 100000; // in 200 groups
    int documents = 500000; // incoming and outgoing alternately, over `years`
    int linesPerDocument = 2; // 1,000,000 lines
    int years = 10;
    int paymentEvery = 4; // one document in 4 is paid, incoming and outgoing in turn
    QDate today = QDate(2026, 3, 15);

    // PANTRIX_BENCH_SHAPE=small gives a store of 1,000 goods and 2,000
    // documents, for a quick try of a timing program.
    static StoreShape fromEnvironment()
    {
        StoreShape shape;
        if (qEnvironmentVariable("PANTRIX_BENCH_SHAPE") == QLatin1String("small")) {
            shape.goods = 1000;
            shape.documents = 2000;
        }
        return shape;
    }
};

// Where generated stores are kept between runs: PANTRIX_BENCH_CACHE, else
// $XDG_CACHE_HOME/pantrix-bench, else ~/.cache/pantrix-bench.
inline QString cacheFolder()
{
    QString folder = qEnvironmentVariable("PANTRIX_BENCH_CACHE");
    if (folder.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
        folder = (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : xdg) + QStringLiteral("/pantrix-bench");
    }
    QDir().mkpath(folder);
    return folder;
}

// Fills a new store: groups, partners, goods, documents with their lines and
// payments, and the stock cards the lines leave. The lines are written with
// the stock triggers off and the cards made from them afterwards in one
// statement (each goods receives more than it issues), which gives the cards
// the rules give, in minutes instead of hours.
inline void fillStore(fb::Database& db, const StoreShape& shape)
{
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= 200) DO BEGIN "
                        "INSERT INTO GROUPS (PRKEY,LNAM) VALUES (:I, 'Группа ' || :I); I = I + 1; END "
                        "I = 101; WHILE (I <= 400) DO BEGIN "
                        "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (:I, IIF(:I <= 250, 1, 2), "
                        "IIF(:I <= 250, 'Поставщик ' || :I, 'Покупатель ' || :I)); I = I + 1; END "
                        "END"),
         false);
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP) VALUES (:I, "
                        "DECODE(MOD(:I * 7, 12), 0, 'Молоко ', 1, 'Макароны ', 2, 'Масло ', 3, 'Мука ', 4, 'Сахар ', "
                        "5, 'Соль ', 6, 'Гвозди ', 7, 'Краска ', 8, 'Шурупы ', 9, 'Чай ', 10, 'Кофе ', 'Рис ') "
                        "|| MOD(:I * 7919, 100003), IIF(MOD(:I, 3) = 0, 'кг', 'шт'), 1 + MOD(:I, 200), 0, "
                        "IIF(MOD(:I, 50) = 0, 1, 0), 0); "
                        "I = I + 1; END END")
             .arg(shape.goods),
         false);
    exec(db, QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO %1").arg(shape.goods));
    for (const char* trigger : {"DETAIL_BI_01", "DETAIL_BI_02"})
        exec(db, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(trigger)));
    // Document i lies i × (years / documents) days before today, newest first;
    // even ones are incoming (1), odd ones outgoing (2). Incoming lines take
    // 20 to 60 of a goods, outgoing ones 1 to 5; quantities and prices are
    // whole or in quarters, so the rounding rules leave them as they are.
    // The header's sums are those of its lines (SUCH at purchase, SPROD at
    // sale prices), as the editors write them.
    //
    // One document in four is paid, as the payment operations pay
    // (RecordPayment): one in each run of four documents, incoming and
    // outgoing in turn; two payments in three pay the whole amount to pay
    // (SUCH for incoming documents, SPROD for outgoing ones), the third one
    // half of it. The payment row: supplier payment (11, reason 1, numbered
    // in turn) or buyer payment (10, reason 2, no number), dated at midnight
    // some days after the document (never after today), with the purpose the
    // operation writes (the partner's name, the number and the date); the document's SUM1 is the paid sum and DAT3 the
    // payment's date.
    const int lines = shape.linesPerDocument;
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE T INTEGER; DECLARE Q INTEGER; "
                        "DECLARE P INTEGER; DECLARE PART INTEGER; DECLARE PAYNUM INTEGER = 0; "
                        "DECLARE D TIMESTAMP; DECLARE PD TIMESTAMP; DECLARE BASE TIMESTAMP = '01.01.2000'; "
                        "DECLARE SU NUMERIC(15,2); DECLARE SP NUMERIC(15,2); DECLARE PAID NUMERIC(15,2); "
                        "DECLARE PURP VARCHAR(200); BEGIN "
                        "WHILE (I < %1) DO BEGIN "
                        "D = CAST('%2' AS TIMESTAMP) - :I * %3; "
                        "PART = IIF(MOD(:I, 2) = 0, 101 + MOD(:I, 150), 251 + MOD(:I, 150)); "
                        "SU = 0; SP = 0; K = 0; WHILE (K < %4) DO BEGIN "
                        "T = 1 + MOD(:I * 7919 + :K * 104729, %5); "
                        "Q = IIF(MOD(:I, 2) = 0, 20 + MOD(:I + :K, 41), 1 + MOD(:I + :K, 5)); "
                        "SU = SU + :Q * (10 + MOD(:T, 90)); SP = SP + :Q * (10 + MOD(:T, 90)) * 1.25; "
                        "K = K + 1; END "
                        "P = (:I - MOD(:I, %6)) / %6; "
                        "PAID = 0; PD = NULL; "
                        "IF (MOD(:I + :P, %6) = 0) THEN BEGIN "
                        "PAID = IIF(MOD(:I, 2) = 0, :SU, :SP); "
                        "IF (MOD(:P, 3) = 0) THEN PAID = ROUND(:PAID / 2, 2); "
                        "PD = BASE + FLOOR(:D - BASE) + IIF(:I < 2000, 0, MOD(:I, 10)); END "
                        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT3,LPART,SUCH,SPROD,SUM1,ETC) VALUES "
                        "(1000 + :I, 1 + MOD(:I, 2), :I, :D, :PD, :PART, :SU, :SP, :PAID, 'COMMENT=№' || :I || ASCII_CHAR(1)); "
                        "K = 0; WHILE (K < %4) DO BEGIN "
                        "T = 1 + MOD(:I * 7919 + :K * 104729, %5); "
                        "Q = IIF(MOD(:I, 2) = 0, 20 + MOD(:I + :K, 41), 1 + MOD(:I + :K, 5)); "
                        "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES "
                        "(1 + :I * %4 + :K, 1000 + :I, :T, :Q, 10 + MOD(:T, 90), 25, (10 + MOD(:T, 90)) * 1.25); "
                        "K = K + 1; END "
                        "IF (PD IS NOT NULL) THEN BEGIN "
                        "SELECT LNAM FROM PARTS WHERE PRKEY = :PART INTO :PURP; "
                        "PURP = LEFT(PURP || ', №' || :I || ' от ' "
                        "|| LPAD(CAST(EXTRACT(DAY FROM :D) AS VARCHAR(2)), 2, '0') || '.' "
                        "|| LPAD(CAST(EXTRACT(MONTH FROM :D) AS VARCHAR(2)), 2, '0') || '.' || EXTRACT(YEAR FROM :D), 100); "
                        "IF (MOD(:I, 2) = 0) THEN PAYNUM = PAYNUM + 1; "
                        "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,PURP1,LINK1,LREASON) VALUES "
                        "(%7 + :I, IIF(MOD(:I, 2) = 0, 11, 10), IIF(MOD(:I, 2) = 0, :PAYNUM, NULL), :PD, :PAID, :PURP, "
                        "1000 + :I, IIF(MOD(:I, 2) = 0, 1, 2)); END "
                        "I = I + 1; END END")
             .arg(shape.documents)
             .arg(shape.today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 18:00"))
             .arg(365.25 * shape.years / shape.documents, 0, 'f', 10)
             .arg(lines)
             .arg(shape.goods)
             .arg(shape.paymentEvery)
             .arg(1000 + shape.documents),
         false);
    exec(db, QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO %1").arg(1000 + 2 * shape.documents));
    exec(db, QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO %1").arg(shape.documents * lines + 1));
    // The cards: received minus issued, at the goods' one sale price.
    exec(db,
         QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) "
                        "SELECT D.TVR, D.TVR, SUM(IIF(O.TYP = 1, D.KOL, -D.KOL)), (10 + MOD(D.TVR, 90)) * 1.25 "
                        "FROM DETAIL D JOIN OPER O ON O.PRKEY = D.LKOP GROUP BY D.TVR"));
    exec(db, QStringLiteral("SET GENERATOR KARTS_PRKEY_GEN TO %1").arg(shape.goods));
    for (const char* trigger : {"DETAIL_BI_01", "DETAIL_BI_02"})
        exec(db, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(trigger)));
}

// What fillStore writes, counted: a store it made before a change of its
// content is not reused (its cache file has another name).
inline constexpr int StoreContent = 2;

// The shared realistic store, made once in the cache folder (a few minutes)
// for each schema version, revision and page cache and reused; timing
// programs that write work on a copy (copyOfStore).
inline QString realisticStore(const StoreShape& shape = StoreShape::fromEnvironment())
{
    const QString file = QDir(cacheFolder())
                             .filePath(QStringLiteral("store-%1r%2p%3-%4-%5-c%6.fdb")
                                           .arg(DatabaseVersion)
                                           .arg(DatabaseRevision)
                                           .arg(StorePageBuffers)
                                           .arg(shape.goods)
                                           .arg(shape.documents)
                                           .arg(StoreContent));
    if (QFile::exists(file))
        return file;
    // Each maker writes a file of its own and the first to finish names it;
    // two programs started together never write into one file.
    const QString partial = file + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    QElapsedTimer timer;
    timer.start();
    std::printf("making the realistic store %s ...\n", qPrintable(file));
    std::fflush(stdout);
    {
        fb::Database db;
        createStore(db, partial, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});
        fillStore(db, shape);
        db.detach();
    }
    if (!QFile::rename(partial, file))
        QFile::remove(partial);
    std::printf("made in %lld s\n", timer.elapsed() / 1000);
    return file;
}

// A copy of the realistic store in the folder, for programs that write.
inline QString copyOfStore(const QString& folder, const QString& name, const StoreShape& shape = StoreShape::fromEnvironment())
{
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    QFile::copy(realisticStore(shape), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// ---------------------------------------------------------------- paired runs

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// Runs `a` and `b` alternately `pairs` times (each returns its time in ms),
// prints min/median/max of each and the ratio of the medians (a / b), and
// returns that ratio.
inline double pairedRuns(const char* title, const char* nameA, const std::function<double()>& a, const char* nameB,
                         const std::function<double()>& b, int pairs = 10)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < pairs; ++i) {
        ta.push_back(a());
        tb.push_back(b());
    }
    const Spread sa = spread(ta), sb = spread(tb);
    const double ratio = sb.median > 0 ? sa.median / sb.median : 0.0;
    std::printf("%s (%d pairs)\n  %-34s min %9.2f  median %9.2f  max %9.2f ms\n"
                "  %-34s min %9.2f  median %9.2f  max %9.2f ms\n  ratio of medians: %.3f\n",
                title, pairs, nameA, sa.min, sa.median, sa.max, nameB, sb.min, sb.median, sb.max, ratio);
    std::fflush(stdout);
    return ratio;
}

} // namespace bench
