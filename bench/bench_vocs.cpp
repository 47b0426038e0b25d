// Goods catalog on a store of 100,000 goods: the time to the first screen of
// the page and to the first screen of a filtered list. Goal: under 200 ms each.
#include "Vocs/VocsTvr.h"
#include "BenchStore.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

void makeStore(const QString& file, int goods)
{
    fb::Database db;
    createStore(db, file, {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1")});
    exec(db, QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (1,'Продукты')"));
    exec(db,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP) VALUES "
                        "(:I, 'Товар номер ' || :I, 'шт', MOD(:I, 2), 0, MOD(:I, 3), 0); "
                        "I = I + 1; END "
                        "END")
             .arg(goods),
         false);
    exec(db, QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO %1").arg(goods));
    db.detach();
}

void settle()
{
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.fdb"));
    const int goods = 100000;
    QElapsedTimer timer;
    timer.start();
    makeStore(file, goods);
    std::printf("store with %d goods made in %lld ms\n", goods, timer.elapsed());

    TdtmdlDataStoreProto dm;
    dm.dbMain.attach(storeParams(file));

    {
        // The list statement alone: what the server needs for the first rows.
        Query* q = dm.NewQuery(nullptr);
        q->sql = QStringList{QStringLiteral("SELECT T.PRKEY,T.LNAM,T.EI,T.BARCODE,T.LGROUP,T.USLUG,T.MINUS,G.LNAM GNAM,T.KVED"),
                             QStringLiteral("FROM TVR T, GROUPS G"),
                             QStringLiteral("WHERE (T.LNAM COLLATE PXW_CYRL)CONTAINING :MASK"),
                             QStringLiteral("and (T.TYP=0 or T.TYP IS NULL)"), QStringLiteral("and G.PRKEY=T.LGROUP"),
                             QStringLiteral("AND (NOT T.LNAM LIKE '?%')"), QStringLiteral("ORDER BY T.LNAM")};
        q->setParam(QStringLiteral("MASK"), QString());
        q->transaction().startIfNeeded();
        for (int round = 1; round <= 2; ++round) {
            timer.restart();
            q->close();
            q->open();
            q->fetchMore(100);
            std::printf("list statement, first 100 rows: %lld ms\n", timer.elapsed());
        }
        q->close();
        dm.FreeQuery(q);
    }

    for (int round = 1; round <= 3; ++round) {
        auto* page = new TfrmVocsTvr(dm);
        page->resize(1000, 700);
        page->show();
        timer.restart();
        page->showStep();
        settle();
        const qint64 firstScreen = timer.elapsed();
        const int firstRows = page->qrySelect->rowCount();

        page->edtFilter->setText(QStringLiteral("ТОВАР НОМЕР 9999"));
        timer.restart();
        page->RefreshList();
        settle();
        const qint64 filtered = timer.elapsed();
        std::printf("round %d: first screen %lld ms (%d rows fetched); filtered screen %lld ms (%d rows fetched)\n",
                    round, firstScreen, firstRows, filtered, page->qrySelect->rowCount());
        delete page;
    }
    dm.dbMain.detach();
    return 0;
}
