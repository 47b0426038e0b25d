// The combined price list on a copy of the shared realistic store
// (bench/BenchStore.h; 100,000 goods, 1,000,000 lines) with a supplier price
// list database of 50,000 offers, 1,000 of the sold-out entries linked to an
// offer: the first recalculation (every entry written), then recalculations
// against the statements they read run alone (the latest purchases, the
// entries, the cards, the linked offers). Goals: ≤ 2 s and ≤ 1.5× the
// statements alone.
#include "BenchStore.h"
#include "core/Clock.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/PriceList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

const StoreShape Shape = StoreShape::fromEnvironment();

void makePriceLists(const QString& folder, int offers)
{
    // Makes the Databases subfolder before the supplier database is created.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Databases")));
    fb::Database db;
    // The supplier database lives at the path that trade::SupplierPriceLists::DatabasePath gives
    // for the folder. RecalculatePriceList and statementsAlone are later handed the same folder or
    // path.
    db.create(storeParams(trade::SupplierPriceLists::DatabasePath(folder)));
    exec(db, QStringLiteral("CREATE TABLE PARTS (PRKEY INTEGER NOT NULL PRIMARY KEY, LNAM VARCHAR(100))"));
    // Only PRKEY, LNAM, EI, SKOD, CENA1 and LSUPP are filled below; the other columns stay null.
    exec(db,
         QStringLiteral("CREATE TABLE PRICES (PRKEY INTEGER NOT NULL PRIMARY KEY, LNAM VARCHAR(200), EI VARCHAR(10), "
                        "SKOD VARCHAR(20), PRODUCER VARCHAR(100), CENA1 NUMERIC(15,4), EXPDAT DATE, PDAT DATE, "
                        "LSUPP INTEGER, ZAKAZ INTEGER)"));
    // The index on LNAM serves the lookup by offer name (P.LNAM=:ILNAM) that statementsAlone runs
    // a thousand times.
    exec(db, QStringLiteral("CREATE INDEX PRICES_LNAM ON PRICES (LNAM)"));
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= 20) DO BEGIN INSERT INTO PARTS VALUES (:I, 'Оптовик ' || :I); I = I + 1; END "
                        "I = 1; WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO PRICES (PRKEY,LNAM,EI,SKOD,CENA1,LSUPP) VALUES (:I, 'Предложение ' || :I, 'шт', :I, "
                        "10 + MOD(:I, 90), 1 + MOD(:I, 20)); I = I + 1; END END")
             .arg(offers),
         false);
    // Closes the supplier database before the recalculation attaches to it.
    db.detach();
}

// The baseline for one recalculation. It times the three store reads, each fetched to the end in
// one transaction, and then 1,000 price lookups in the supplier database. The result is in
// milliseconds and includes every attach and detach.
double statementsAlone(const fb::ConnectParams& store, const fb::ConnectParams& lists)
{
    QElapsedTimer timer;
    timer.start();
    fb::Database db;
    db.attach(store);
    {
        fb::Transaction tr(db);
        for (const char* sql : {"SELECT D.TVR,D.UCH FROM OPER O, DETAIL D WHERE O.DAT1 BETWEEN :SDAT AND :EDAT AND O.TYP=1 "
                                "AND O.PRKEY+0=D.LKOP ORDER BY D.TVR, D.PRKEY DESC",
                                "SELECT PRKEY,LTVR,PROD,KOL,UCH,PERC,SUPP,SUPNM,GONELINK,SIGN FROM PRICES",
                                "SELECT T.PRKEY, T.LNAM, K.PROD, K.KOL FROM KARTS K, TVR T WHERE K.TVR=T.PRKEY AND "
                                "(T.USLUG<>1 OR T.USLUG IS NULL) ORDER BY T.LNAM, T.EI"}) {
            fb::Statement st(tr);
            st.prepare(QString::fromUtf8(sql));
            // Only the purchase statement has SDAT and EDAT. Its window runs from midnight 730
            // days before Shape.today up to noon of Shape.today, the moment the fixed clock shows.
            if (st.hasParam(QStringLiteral("SDAT"))) {
                st.setParam(QStringLiteral("SDAT"), QDateTime(Shape.today.addDays(-730), QTime(0, 0)));
                st.setParam(QStringLiteral("EDAT"), QDateTime(Shape.today, QTime(12, 0)));
            }
            st.execute();
            // Every row is fetched, so the whole read is counted and not only the opening of the
            // cursor.
            while (st.fetch()) { }
        }
        tr.commit();
    }
    db.detach();
    fb::Database tarifo;
    tarifo.attach(lists);
    {
        fb::Transaction tr(tarifo);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT FIRST 1 P.CENA1 FROM PRICES P, PARTS S WHERE P.LNAM=:ILNAM and S.LNAM=:ISUPPNAM "
                                  "and S.PRKEY=P.LSUPP"));
        // Entry i looks for offer i from supplier 1 + i % 20. Offer i was given that same supplier
        // key, so every lookup finds a row. For example, i = 25 gives supplier 6, and PARTS key 6
        // is LSUPP of offer 25.
        for (int i = 1; i <= 1000; ++i) {
            st.setParam(QStringLiteral("ILNAM"), QStringLiteral("Предложение %1").arg(i));
            st.setParam(QStringLiteral("ISUPPNAM"), QStringLiteral("Оптовик %1").arg(1 + i % 20));
            st.execute();
            st.fetch();
            // The cursor is closed before the statement is executed again with the next names.
            st.closeCursor();
        }
        tr.commit();
    }
    tarifo.detach();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QCoreApplication app(argc, argv);
    // The clock is fixed at noon of Shape.today, so Clock::now() and the period used in
    // statementsAlone agree.
    Clock::setFixed(QDateTime(Shape.today, QTime(12, 0)));
    QTemporaryDir folder;
    // The recalculations write to a copy in a temporary folder, not to the shared store.
    const QString file = copyOfStore(folder.path(), QStringLiteral("pricelist.fdb"));
    const QString lists = QDir(folder.path()).filePath(QStringLiteral("Tarifo"));
    // 50,000 offers, so offers 1 to 1,000, the ones the linked entries name, all exist.
    makePriceLists(lists, 50000);
    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));

    QElapsedTimer timer;
    timer.start();
    // The first recalculation is timed once, on its own. Its inserted count is the number of
    // entries it wrote.
    trade::PriceListRecalculation first = trade::RecalculatePriceList(dm, lists, Clock::now());
    std::printf("first recalculation: %d entries written in %.0f ms\n", first.inserted, timer.nsecsElapsed() / 1e6);
    // 1,000 sold-out entries linked to offers of the supplier lists.
    exec(dm.dbMain,
         QStringLiteral("EXECUTE BLOCK AS DECLARE K INTEGER; DECLARE I INTEGER = 0; BEGIN "
                        "FOR SELECT FIRST 1000 PRKEY FROM PRICES WHERE KOL=0 INTO :K DO BEGIN I = I + 1; "
                        "UPDATE PRICES SET SUPP='Оптовик ' || (1 + MOD(:I, 20)), SUPNM='Предложение ' || :I "
                        "WHERE PRKEY=:K; END END"),
         false);
    // Five pairs of runs: the recalculation against statementsAlone on the same files.
    pairedRuns(
        "price list recalculation", "recalculation (entries that change written)",
        [&] {
            QElapsedTimer t;
            t.start();
            // Its result is discarded; only the elapsed time is returned.
            trade::RecalculatePriceList(dm, lists, Clock::now());
            return t.nsecsElapsed() / 1e6;
        },
        "statements alone",
        [&] { return statementsAlone(storeParams(file), storeParams(trade::SupplierPriceLists::DatabasePath(lists))); }, 5);
    dm.dbMain.detach();
    return 0;
}
