// The timing programs' realistic store (bench/BenchStore.h), made small: what
// its generator writes is what the program's own rules leave, so the store
// check finds nothing in it, and its paid documents are paid as the payment
// operations pay them.
#include "../../bench/BenchStore.h"
#include "support/NewStore.h"

#include "trade/StoreCheck.h"

#include <gtest/gtest.h>

TEST(BenchStore, TheRealisticStoreIsWhatTheRulesLeave)
{
    NewStore store;
    bench::StoreShape shape;
    shape.goods = 300;
    shape.documents = 400;
    {
        fb::Database db;
        db.attach(store.params());
        bench::fillStore(db, shape);
        const trade::StoreCheckResult check = trade::CheckStore(db);
        QStringList texts;
        for (const trade::StoreDifference& d : check.differences.mid(0, 10))
            texts.append(d.text);
        EXPECT_EQ(check.differenceCount, 0) << texts.join('\n').toStdString();
        EXPECT_EQ(check.documents, 400);
        EXPECT_EQ(check.goods, 300);
        db.detach();
    }
    // One document in four is paid, incoming and outgoing alike, two in
    // three of them in full; supplier payments are numbered in turn.
    EXPECT_EQ(store.rows("SELECT O.TYP, COUNT(*), SUM(IIF(O.SUM1 = IIF(O.TYP = 1, O.SUCH, O.SPROD), 1, 0)) FROM OPER O "
                         "WHERE O.TYP IN (1, 2) AND O.SUM1 > 0 GROUP BY O.TYP"),
              (QList<QStringList>{{"1", "50", "33"}, {"2", "50", "33"}}));
    EXPECT_EQ(store.rows("SELECT TYP, LREASON, COUNT(*), COUNT(NUM), MAX(NUM) FROM OPER WHERE LINK1 IS NOT NULL GROUP BY 1, 2"),
              (QList<QStringList>{{"10", "2", "50", "0", QString()}, {"11", "1", "50", "50", "9"}}));
    EXPECT_EQ(store.scalar("SELECT PURP1 FROM OPER WHERE LINK1 = 1000"), "Поставщик 101, №0 от 15.03.2026");
}
