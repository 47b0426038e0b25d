// Datasets against a real database: rows on demand, navigation, states,
// updates written at once or cached, calculated fields, display formats.
#include "core/UserError.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Trace.h"
#include "db/fb/Transaction.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh store and an attachment, with DETAIL holding keys 1 to 5, KOL equal to
// ten times the key and PRICE 2.5.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.attach(store.params());
        fill(5);
    }
    // Clearing the trace hook here as well keeps a hook left by a test that failed halfway from
    // capturing the next test's statements.
    void TearDown() override
    {
        fb::SetTraceHook({});
        db.detach();
    }

    // Inserts keys 1 to n in one transaction. fill(0) inserts nothing.
    void fill(int n)
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE) VALUES (:K, 1, :K, :KOL, 2.5)");
        for (int k = 1; k <= n; ++k) {
            st.setParam("K", k);
            st.setParam("KOL", k * 10);
            st.execute();
        }
        tr.commit();
    }

    // A query over DETAIL with its update statements.
    std::unique_ptr<Query> detailQuery()
    {
        auto q = std::make_unique<Query>(db);
        q->sql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE FROM DETAIL", "ORDER BY PRKEY"};
        q->insertSql = {"INSERT INTO DETAIL (PRKEY, OPER, TVR, KOL, PRICE)", "VALUES (:PRKEY, :OPER, :TVR, :KOL, :PRICE)"};
        // Modify and delete find the row by OLD_PRKEY, the key value before the edit, so an edit
        // that changes PRKEY still updates the right row.
        q->modifySql = {"UPDATE DETAIL SET KOL=:KOL, PRICE=:PRICE, TVR=:TVR", "WHERE PRKEY=:OLD_PRKEY"};
        q->deleteSql = {"DELETE FROM DETAIL WHERE PRKEY=:OLD_PRKEY"};
        q->refreshSql = {"SELECT PRKEY, OPER, TVR, KOL, PRICE FROM DETAIL WHERE PRKEY=:PRKEY"};
        return q;
    }

    // Reads through the store's own connection, so it sees only what has been committed.
    QString kolOf(int key) { return store.scalar(QStringLiteral("SELECT KOL FROM DETAIL WHERE PRKEY=%1").arg(key)); }
    int count() { return store.scalar("SELECT COUNT(*) FROM DETAIL").toInt(); }

    TestStore store;
    fb::Database db;
};

// There are 1000 new rows with keys 100 to 1099, after the five from SetUp. Opening fetches one
// row. moveTo(499) is zero-based, so it fetches up to the 500th row: rows 1 to 5 are keys 1 to 5,
// and the 500th row is key 100 + 494 = 594. last() fetches the rest, 1005 rows in total.
TEST_F(QueryTest, RowsAreFetchedOnlyAsFarAsNeeded)
{
    fill(0);
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("INSERT INTO DETAIL (PRKEY, KOL) VALUES (:K, 1)");
        for (int k = 100; k < 1100; ++k) {
            st.setParam("K", k);
            st.execute();
        }
        tr.commit();
    }
    Query q(db);
    q.sql = {"SELECT PRKEY FROM DETAIL ORDER BY PRKEY"};
    q.open();
    EXPECT_EQ(q.rowCount(), 1);
    EXPECT_FALSE(q.allFetched());
    ASSERT_TRUE(q.moveTo(499));
    EXPECT_EQ(q.rowCount(), 500);
    EXPECT_EQ(q.field("PRKEY").asInteger(), 100 + 494); // rows 1..5 from SetUp come first
    q.last();
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.rowCount(), 1005);
    EXPECT_TRUE(q.eof());
}

TEST_F(QueryTest, NavigationWalksEveryRowOnce)
{
    Query q(db);
    q.sql = {"SELECT PRKEY, KOL FROM DETAIL ORDER BY PRKEY"};
    q.open();
    QList<qint64> keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.field("PRKEY").asInteger();
    EXPECT_EQ(keys, (QList<qint64>{1, 2, 3, 4, 5}));
    // Moving past the last row sets eof while the current row stays on key 5, so prior() lands on
    // key 4.
    q.prior();
    EXPECT_EQ(q.field("PRKEY").asInteger(), 4);
    EXPECT_TRUE(q.locate("KOL", 30));
    EXPECT_EQ(q.field("PRKEY").asInteger(), 3);
    EXPECT_FALSE(q.locate("KOL", 31));

    Query empty(db);
    empty.sql = {"SELECT PRKEY FROM DETAIL WHERE PRKEY < 0"};
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.field("PRKEY").isNull());
}

TEST_F(QueryTest, LiveEditsAreWrittenAtOnceThroughTheUpdateStatements)
{
    auto q = detailQuery();
    q->open();
    q->locate("PRKEY", 2);
    q->edit();
    q->field("KOL").setValue(77);
    q->post();
    q->append();
    q->field("PRKEY").setValue(50);
    // The text uses a comma as the decimal separator and is accepted. The database stores 1.5.
    q->field("KOL").setText("1,5");
    q->post();
    q->locate("PRKEY", 3);
    q->deleteRow();
    q->transaction().commit();

    EXPECT_EQ(kolOf(2), "77");
    EXPECT_EQ(kolOf(50), "1.5");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM DETAIL WHERE PRKEY=3"), "0");
}

// refreshSql is cleared so that the trace captures only the apply statements. Nothing is written
// until PostAndCommit. The statements then run in the order the changes were made: modify, insert,
// delete. The row count is back to 5 because one row was added and one removed.
TEST_F(QueryTest, CachedUpdatesWriteExactlyTheInsertModifyAndDeleteStatements)
{
    auto q = detailQuery();
    q->refreshSql.clear();
    q->setCachedUpdates(true);
    q->open();

    q->locate("PRKEY", 1);
    q->edit();
    q->field("KOL").setValue(11);
    q->post();
    q->append();
    q->field("PRKEY").setValue(60);
    q->field("KOL").setValue(6);
    q->post();
    q->locate("PRKEY", 4);
    q->deleteRow();
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(kolOf(1), "10"); // nothing written yet

    QStringList executed;
    fb::SetTraceHook([&](const fb::TraceEvent& e) {
        if (e.kind == fb::TraceEvent::Kind::Execute)
            executed << e.sql;
    });
    PostAndCommit(*q);
    fb::SetTraceHook({});

    EXPECT_EQ(executed, (QStringList{q->modifySql.join('\n'), q->insertSql.join('\n'), q->deleteSql.join('\n')}));
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(kolOf(1), "11");
    EXPECT_EQ(kolOf(60), "6");
    EXPECT_EQ(count(), 5);
}

// A trigger refuses a negative KOL. After the refusal the dataset stays in Edit with the user's -1
// still in the field, and oldValue still 20, the original KOL of key 2. Correcting the field and
// posting again is enough.
TEST_F(QueryTest, RefusedPostKeepsTheUsersValuesUntilCorrected)
{
    auto q = detailQuery();
    q->open();
    q->locate("PRKEY", 2);
    q->edit();
    q->field("KOL").setValue(-1);
    try {
        PostAndCommit(*q);
        FAIL() << "the trigger did not refuse";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.exceptionName(), "E_NOQUANT");
    }
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->field("KOL").asInteger(), -1);
    EXPECT_EQ(q->field("KOL").oldValue().toInt(), 20);
    EXPECT_EQ(kolOf(2), "20");

    q->field("KOL").setValue(3);
    PostAndCommit(*q);
    EXPECT_EQ(q->state(), Query::State::Browse);
    EXPECT_EQ(kolOf(2), "3");
}

// All cached changes are applied in one transaction. The refused second change rolls back the
// first one too, and both stay pending. Key 2 is still the current row, so correcting it and
// applying again writes both changes.
TEST_F(QueryTest, FailedApplyOfCachedUpdatesWritesNothingAndKeepsThemPending)
{
    auto q = detailQuery();
    q->setCachedUpdates(true);
    q->open();
    q->locate("PRKEY", 1);
    q->edit();
    q->field("KOL").setValue(100);
    q->post();
    q->locate("PRKEY", 2);
    q->edit();
    q->field("KOL").setValue(-5);
    q->post();

    EXPECT_THROW(PostAndCommit(*q), fb::Error);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(kolOf(1), "10"); // the first change was rolled back with the second

    q->edit();
    q->field("KOL").setValue(5);
    PostAndCommit(*q);
    EXPECT_EQ(kolOf(1), "100");
    EXPECT_EQ(kolOf(2), "5");
}

// cancel() discards an inserted row that was never posted. cancelUpdates() undoes the cached edit
// and both deletes, putting the rows back in key order with KOL of key 3 back to 30.
TEST_F(QueryTest, CancelAndCancelUpdatesRestoreTheRows)
{
    auto q = detailQuery();
    q->setCachedUpdates(true);
    q->open();
    q->fetchAll();
    q->insert();
    EXPECT_EQ(q->rowCount(), 6);
    q->cancel();
    EXPECT_EQ(q->rowCount(), 5);

    q->locate("PRKEY", 3);
    q->edit();
    q->field("KOL").setValue(1);
    q->post();
    q->locate("PRKEY", 2);
    q->deleteRow();
    q->locate("PRKEY", 5);
    q->deleteRow();
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    QList<qint64> keys;
    for (q->first(); !q->eof(); q->next())
        keys << q->field("PRKEY").asInteger();
    EXPECT_EQ(keys, (QList<qint64>{1, 2, 3, 4, 5})); // deleted rows back in their places
    ASSERT_TRUE(q->locate("PRKEY", 3));
    EXPECT_EQ(q->field("KOL").asInteger(), 30);
}

// SUMMA is KOL times PRICE. For the first row, 10 × 2.5 = 25, shown as "25,00" under "#0.00" with
// a comma separator, and PRICE shows as "2,5". For the second row it is 20 × 2.5 = 50. afterScroll
// fires once on open and once on next(), giving 2.
TEST_F(QueryTest, CalculatedFieldsFormatsAndHooks)
{
    Query q(db);
    q.sql = {"SELECT PRKEY, KOL, PRICE FROM DETAIL ORDER BY PRKEY"};
    // What is set on a calculated field before the statement exists (the
    // title a grid shows) is kept when the query opens.
    q.addCalculatedField("SUMMA", fb::ValueKind::Float).displayLabel = QStringLiteral("Сумма");
    q.onCalcFields
        = [](Query& self) { self.field("SUMMA").setMoney(self.field("KOL").asMoney() * self.field("PRICE").asMoney()); };
    int scrolls = 0;
    q.afterScroll = [&](Query&) { ++scrolls; };
    q.open();
    q.field("SUMMA").displayFormat = "#0.00";
    q.field("PRICE").displayFormat = "0.####";
    EXPECT_EQ(q.field("SUMMA").displayText(), QStringLiteral("25,00"));
    EXPECT_EQ(q.field("SUMMA").displayLabel, QStringLiteral("Сумма"));
    EXPECT_EQ(q.field("PRICE").displayText(), QStringLiteral("2,5"));
    q.next();
    EXPECT_EQ(q.field("SUMMA").asMoney(), Money::fromInt(50));
    EXPECT_EQ(scrolls, 2);
    EXPECT_THROW(q.field("KOL").setValue(1), UserError); // not editing
    EXPECT_THROW(q.field("NOSUCH"), fb::Error);
}

// The refused text leaves the field at its previous value, 10 for key 1.
TEST_F(QueryTest, BadTextForANumberFieldIsRefusedWithAMessage)
{
    auto q = detailQuery();
    q->open();
    q->edit();
    try {
        q->field("KOL").setText("12abc");
        FAIL();
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'12abc' не является числом."));
    }
    EXPECT_EQ(q->field("KOL").asInteger(), 10);
}

// Committing q's transaction first lets the refresh read in a new transaction that sees the other
// connection's committed update, while the current row stays on key 4.
TEST_F(QueryTest, RefreshKeepsTheCurrentRowAndSeesOtherConnectionsWork)
{
    auto q = detailQuery();
    q->open();
    q->locate("PRKEY", 4);
    store.exec({"UPDATE DETAIL SET KOL=444 WHERE PRKEY=4"});
    q->transaction().commit();
    q->refresh();
    EXPECT_EQ(q->field("PRKEY").asInteger(), 4);
    EXPECT_EQ(q->field("KOL").asInteger(), 444);
}

// Detaching the database closes the queries on it. After reattaching, the same query can simply be
// opened again.
TEST_F(QueryTest, DetachClosesQueriesAndTheyWorkAgainAfterReattach)
{
    auto q = detailQuery();
    q->open();
    db.detach();
    EXPECT_FALSE(q->isOpen());
    db.attach(store.params());
    q->open();
    EXPECT_EQ(q->field("PRKEY").asInteger(), 1);
}

} // namespace
