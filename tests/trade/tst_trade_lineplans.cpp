// The engine's plans of the statements that read the lines of one document or
// of one goods item in order of entry: they go through the index of their
// condition and sort those lines, never walk the primary key of every line in
// the store (which costs the same for a document of one line as for a whole
// store's worth).
#include "support/NewStore.h"

#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/DocumentLines.h"
#include "trade/StockCards.h"

#include <gtest/gtest.h>

TEST(LinePlans, LinesOfADocumentOrAGoodsAreReadThroughTheirIndex)
{
    NewStore store;
    store.fillForPlans();
    fb::Database db;
    db.attach(store.params());
    Query lines(db);
    trade::SetDocumentLineStatements(lines);
    const QStringList statements{lines.sql.join(QLatin1Char('\n')), trade::StockCardStatement().join(QLatin1Char('\n'))};
    fb::Transaction tr(db);
    for (const QString& sql : statements) {
        fb::Statement st(tr);
        st.prepare(sql);
        const QString plan = st.plan();
        EXPECT_FALSE(plan.contains(QStringLiteral("ORDER DETAIL_PK1"))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (DETAIL_"))) << plan.toStdString();
    }
    tr.commit();
    db.detach();
}
