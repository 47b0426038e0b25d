// The Firebird layer against real databases: text in WIN1251, blobs of both
// kinds, dialect-1 literals, named parameters, transactions, errors.
#include "core/Cp1251.h"
#include "core/ValueList.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/NamedParams.h"
#include "db/fb/Statement.h"
#include "db/fb/Trace.h"
#include "db/fb/Transaction.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

class FirebirdTest : public ::testing::Test {
protected:
    // Each test attaches before its body and detaches after it; store is declared before db, so db
    // is destroyed first.
    void SetUp() override { db.attach(store.params()); }
    void TearDown() override { db.detach(); }

    // Runs one statement in a transaction of its own; returns the first column of its first row.
    QVariant one(const QString& sql, const QVariantMap& params = {})
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(sql);
        // Parameters are bound by name after prepare, in the map's key order.
        for (auto it = params.begin(); it != params.end(); ++it)
            st.setParam(it.key(), it.value());
        st.execute();
        QVariant v;
        // No row leaves v as a null QVariant.
        if (st.fetch())
            v = st.value(0);
        // Committed even after a SELECT, so no transaction stays open from one helper call to the
        // next.
        tr.commit();
        return v;
    }

    void run(const QString& sql, const QVariantMap& params = {}) { one(sql, params); }

    TestStore store;
    fb::Database db;
};

// Besides Cyrillic it holds «», № and —; each is one byte in WIN1251, which the length check below
// relies on.
const QString kCyrillic = QStringLiteral("Товар «Ёлка» №5 — тест");

TEST_F(FirebirdTest, CyrillicRoundTripsThroughWin1251ColumnsAndTextBlobs)
{
    const QString note = QStringLiteral("Первая строка\nВторая строка: ёЁ «»");
    run("INSERT INTO TVR (PRKEY, NAM, NOTE) VALUES (1, :NAM, :NOTE)", {{"NAM", kCyrillic}, {"NOTE", note}});
    EXPECT_EQ(one("SELECT NAM FROM TVR WHERE PRKEY=1").toString(), kCyrillic);
    EXPECT_EQ(one("SELECT NOTE FROM TVR WHERE PRKEY=1").toString(), note);
    // Stored as one byte per character: WIN1251, not UTF-8 bytes taken for text.
    EXPECT_EQ(one("SELECT OCTET_LENGTH(NAM) FROM TVR WHERE PRKEY=1").toLongLong(), kCyrillic.size());
}

TEST_F(FirebirdTest, CharacterOutsideWin1251IsRefusedNotMangled)
{
    try {
        // The emoji has no WIN1251 form, so the insert must fail rather than store a substitute.
        run("INSERT INTO TVR (PRKEY, NAM) VALUES (2, :NAM)", {{"NAM", QStringLiteral("emoji \U0001F600")}});
        FAIL() << "the server accepted a character WIN1251 cannot hold";
    } catch (const fb::Error& e) {
        // The failure comes from the character set conversion, whose message names
        // transliteration.
        EXPECT_TRUE(e.text().contains("transliterate")) << e.text().toStdString();
    }
    // The failed insert left no row.
    EXPECT_EQ(one("SELECT COUNT(*) FROM TVR").toLongLong(), 0);
}

TEST_F(FirebirdTest, BinaryBlobKeepsValueListBytesInCodePage1251)
{
    QString list;
    WriteListValue(list, QStringLiteral("StoreCapt"), QStringLiteral("Склад №1"));
    WriteListValue(list, QStringLiteral("NDS_MUL"), QStringLiteral("0.2"));
    run("INSERT INTO TVR (PRKEY, ETC) VALUES (3, :ETC)", {{"ETC", list}});
    const QByteArray stored = one("SELECT ETC FROM TVR WHERE PRKEY=3").toByteArray();
    // The stored bytes are the list in code page 1251, not UTF-8.
    EXPECT_EQ(stored, ToCp1251(list));
    // Two \x01 bytes, one closing each of the two entries.
    EXPECT_EQ(stored.count('\x01'), 2);
    EXPECT_EQ(ReadListValue(FromCp1251(stored), QStringLiteral("StoreCapt")), QStringLiteral("Склад №1"));
    // Raw bytes given by the caller go in unchanged.
    const QByteArray raw("\xC0\x01\xFF\x00z", 5);
    // A QByteArray parameter goes into the blob as is; the explicit length 5 keeps the NUL and the
    // z after it.
    run("UPDATE TVR SET ETC=:ETC WHERE PRKEY=3", {{"ETC", raw}});
    EXPECT_EQ(one("SELECT ETC FROM TVR WHERE PRKEY=3").toByteArray(), raw);
}

TEST_F(FirebirdTest, NowIsAStringLiteralInDialect1)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // In dialect 1 the double-quoted "NOW" is a string literal, which the date column converts to
    // the current timestamp.
    run("INSERT INTO TVR (PRKEY, DAT1, NAM) VALUES (4, \"NOW\", 'x')");
    const QDateTime stored = one("SELECT DAT1 FROM TVR WHERE PRKEY=4").toDateTime();
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, QDateTime::currentDateTime().addSecs(2));
    // Selected on its own, it stays the plain string NOW.
    EXPECT_EQ(one("SELECT \"NOW\" FROM RDB$DATABASE").toString(), QStringLiteral("NOW"));
}

TEST_F(FirebirdTest, NamedParametersInsideStringLiteralsAreLeftAlone)
{
    // Only PRKEY is bound: :NAM and :X inside single quotes and :B inside double quotes are left
    // as text.
    run("INSERT INTO TVR (PRKEY, NAM, CODE) VALUES (:PRKEY, ':NAM \":X\"', \"a:B 'c'\")", {{"PRKEY", 5}});
    EXPECT_EQ(one("SELECT NAM FROM TVR WHERE PRKEY=5").toString(), QStringLiteral(":NAM \":X\""));
    EXPECT_EQ(one("SELECT CODE FROM TVR WHERE PRKEY=:K", {{"K", 5}}).toString(), QStringLiteral("a:B 'c'"));
}

TEST(NamedParams, RewriteKeepsLiteralsAndCommentsAndRepeatsNames)
{
    struct Case {
        const char* sql;
        const char* positional;
        QStringList names;
    };
    // Names are taken in upper case (:b gives B); a doubled quote does not end a literal; names in
    // either kind of comment are skipped; each use of a repeated name gets its own ?; a ? already
    // present gets an empty name.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=:A AND B=:b", "SELECT * FROM T WHERE A=? AND B=?", {"A", "B"}},
        {"SELECT ':A', \":B\" FROM T WHERE C=:C", "SELECT ':A', \":B\" FROM T WHERE C=?", {"C"}},
        {"SELECT 'it''s :X' FROM T WHERE Y=:Y", "SELECT 'it''s :X' FROM T WHERE Y=?", {"Y"}},
        {"SELECT 1 FROM T -- :NOT\nWHERE A=:A", "SELECT 1 FROM T -- :NOT\nWHERE A=?", {"A"}},
        {"SELECT /* :NOT */ 1 FROM T WHERE A=:A OR B=:A", "SELECT /* :NOT */ 1 FROM T WHERE A=? OR B=?", {"A", "A"}},
        {"UPDATE T SET A=? WHERE K=:OLD_K", "UPDATE T SET A=? WHERE K=?", {"", "OLD_K"}},
    };
    for (const Case& c : cases) {
        const fb::PositionalSql r = fb::RewriteNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(r.sql, QString::fromUtf8(c.positional)) << c.sql;
        EXPECT_EQ(r.names, c.names) << c.sql;
    }
}

TEST_F(FirebirdTest, DialectOneNumbersArriveAsDoublesAndScaledIntegers)
{
    run("INSERT INTO TVR (PRKEY, PRICE, RATE) VALUES (6, :P, :R)", {{"P", 12.3456}, {"R", 1.235}});
    fb::Transaction tr(db);
    fb::Statement st(tr);
    st.prepare("SELECT PRICE, RATE, GEN_ID(TVR_PRKEY_GEN, 0) FROM TVR WHERE PRKEY=6");
    // In dialect 1 both numeric columns are described as floating point, while the generator value
    // is an integer.
    EXPECT_EQ(st.column(0).kind, fb::ValueKind::Float);
    EXPECT_EQ(st.column(1).kind, fb::ValueKind::Float);
    EXPECT_EQ(st.column(2).kind, fb::ValueKind::Integer);
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_NEAR(st.value(0).toDouble(), 12.3456, 1e-9);
    EXPECT_NEAR(st.value(1).toDouble(), 1.235, 1e-9);
    // Step 0 reads the generator without advancing it, so it still shows the store's starting
    // value of 100.
    EXPECT_EQ(st.value(2).toLongLong(), 100);
}

TEST_F(FirebirdTest, CommitRetainingKeepsTheTransactionAndItsCursor)
{
    run("INSERT INTO TVR (PRKEY, NAM) VALUES (10, 'a')");
    run("INSERT INTO TVR (PRKEY, NAM) VALUES (11, 'b')");
    fb::Transaction tr(db);
    fb::Statement sel(tr);
    sel.prepare("SELECT PRKEY FROM TVR ORDER BY PRKEY");
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    fb::Statement upd(tr);
    upd.prepare("UPDATE TVR SET NAM='changed' WHERE PRKEY=10");
    upd.execute();
    EXPECT_EQ(upd.rowsAffected(), 1);
    // Commits the update while keeping the transaction and its open cursor.
    tr.commitRetaining();
    EXPECT_TRUE(tr.isActive());
    // The cursor goes on from where it stopped, at the second row.
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.value(0).toLongLong(), 11);
    // The change is visible to another connection already.
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=10"), QStringLiteral("changed"));
    tr.commit();
    EXPECT_FALSE(tr.isActive());
    // After a full commit the cursor is gone, so fetch gives no row.
    EXPECT_FALSE(sel.fetch());
}

TEST_F(FirebirdTest, RollbackUndoesAndDestructorRollsBackAnOpenTransaction)
{
    {
        // Left without a commit, so the transaction's destructor undoes the insert.
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("INSERT INTO TVR (PRKEY, NAM) VALUES (20, 'gone')");
        st.execute();
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM TVR WHERE PRKEY=20").toLongLong(), 0);
}

TEST_F(FirebirdTest, UserExceptionCarriesItsNameAndRussianMessage)
{
    try {
        // DETAIL's trigger refuses a negative quantity by raising a user exception.
        run("INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -1)");
        FAIL() << "the trigger did not refuse";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.exceptionName(), QStringLiteral("E_NOQUANT"));
        EXPECT_EQ(e.exceptionMessage(), QStringLiteral("Заявленного количества товара нет на складе!"));
        // For a user exception, the message meant for the user is the exception's own message.
        EXPECT_EQ(e.userMessage(), e.exceptionMessage());
        EXPECT_TRUE(e.text().contains("DETAIL_BIU")) << e.text().toStdString();
        // A refusal raised by a trigger is not taken for an update conflict.
        EXPECT_FALSE(e.isUpdateConflict());
    }
}

TEST_F(FirebirdTest, ExecuteProcedureAndReturningGiveOneRow)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    // The generator stands at 100, so the new row gets 101, which RETURNING hands back as a single
    // row.
    st.prepare("INSERT INTO TVR (PRKEY, NAM) VALUES (GEN_ID(TVR_PRKEY_GEN, 1), :NAM) RETURNING PRKEY");
    st.setParam("NAM", "r");
    st.execute();
    ASSERT_TRUE(st.fetch());
    // Columns can also be read by name.
    EXPECT_EQ(st.value("PRKEY").toLongLong(), 101);
    EXPECT_FALSE(st.fetch());
    tr.commit();
}

TEST_F(FirebirdTest, BadStatementAndUnknownParameterGiveClearErrors)
{
    fb::Transaction tr(db);
    fb::Statement st(tr);
    // Preparing a statement with an unknown column throws, and the same Statement can still be
    // prepared again afterwards.
    EXPECT_THROW(st.prepare("SELECT NOSUCH FROM TVR"), fb::Error);
    st.prepare("SELECT * FROM TVR WHERE PRKEY=:K");
    // A name the statement does not have is refused at binding time.
    EXPECT_THROW(st.setParam("OTHER", 1), fb::Error);
    st.setParam("K", "not a number");
    // Text that is not a number is accepted when bound and fails only at execute.
    EXPECT_THROW(st.execute(), fb::Error);
}

TEST_F(FirebirdTest, TraceReportsStatementsButNeverParameterValues)
{
    QStringList seen;
    // Each event is recorded as its kind name, a colon, its SQL and any error text.
    fb::SetTraceHook([&](const fb::TraceEvent& e) { seen << fb::TraceKindName(e.kind) + ":" + e.sql + e.errorText; });
    run("INSERT INTO TVR (PRKEY, NAM) VALUES (30, :NAM)", {{"NAM", "секретное значение"}});
    // Cleared before the checks, so no statements outside this test reach the hook.
    fb::SetTraceHook({});
    EXPECT_TRUE(seen.contains("Prepare:INSERT INTO TVR (PRKEY, NAM) VALUES (30, :NAM)"));
    EXPECT_TRUE(seen.contains("Execute:INSERT INTO TVR (PRKEY, NAM) VALUES (30, :NAM)"));
    // A commit event carries no SQL, so it is recorded as the kind name alone.
    EXPECT_TRUE(seen.contains("Commit:"));
    // The bound value must not appear in any recorded event.
    for (const QString& s : seen)
        EXPECT_FALSE(s.contains("секретное")) << s.toStdString();
}

TEST(ConnectionStrings, LocalPathsAndServerNames)
{
    // A colon inside a path that starts with a slash does not make it a server name.
    EXPECT_FALSE(fb::IsRemoteConnectionString("/data/a:b/store.fdb"));
    EXPECT_TRUE(fb::IsRemoteConnectionString("localhost:/data/store.fdb"));
    // A host with a port after a slash still counts as remote.
    EXPECT_TRUE(fb::IsRemoteConnectionString("127.0.0.1/3051:/data/store.fdb"));
    EXPECT_EQ(fb::DatabaseFilePath("localhost:/data/store.fdb"), QStringLiteral("/data/store.fdb"));
    EXPECT_EQ(fb::DatabaseFilePath("127.0.0.1/3051:/data/store.fdb"), QStringLiteral("/data/store.fdb"));
    EXPECT_EQ(fb::DatabaseFilePath("/data/store.fdb"), QStringLiteral("/data/store.fdb"));
}

} // namespace
