// The SQL monitor on a real store connection: one line per statement,
// transaction, connect and error of its own connection, never a parameter
// value, a blob's content or a connection parameter; several monitors at once,
// and monitors that close or go away in between.
#include "SqlConsole/SQLMonitor.h"
#include "SqlConsole/SqlTraceHub.h"

#include "core/Clock.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Trace.h"
#include "db/fb/Transaction.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The moment the fixture fixes the clock to. Its time of day, written to milliseconds and followed
// by two blanks, is kAt, the prefix every log line must begin with.
const QDateTime kMoment(QDate(2024, 5, 6), QTime(10, 11, 12, 345));
// logEvents cuts exactly kAt.size() characters from each line, so the two trailing blanks belong
// to the prefix and the event text starts right after them.
const QString kAt = QStringLiteral("10:11:12.345  ");

// The log's lines.
QStringList logLines(const TfrmSQLMonitor& m)
{
    // QString::split on an empty string yields one empty element, so an empty log is returned as
    // an empty list and tests can use isEmpty and compare whole lists.
    const QString text = m.log()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The log's lines without the moment in front and the time taken at the end.
QStringList logEvents(const TfrmSQLMonitor& m)
{
    // Matches two blanks, a parenthesised count of microseconds and the end of the line, so
    // "Execute  SELECT 1  (42 µs)" becomes "Execute  SELECT 1". Lines without a time taken, such
    // as "Commit", pass unchanged. Static, so the pattern is built once.
    static const QRegularExpression elapsed(QStringLiteral("  \\(\\d+ µs\\)$"));
    QStringList result;
    // Taken by value so the copy can be cut without touching the log.
    for (QString line : logLines(m)) {
        // A missing prefix fails the test but does not stop the loop: the first kAt.size()
        // characters are still removed, so the returned list shows what was left.
        EXPECT_TRUE(line.startsWith(kAt)) << line.toStdString();
        line.remove(0, kAt.size());
        line.remove(elapsed);
        result << line;
    }
    return result;
}

using Params = QList<std::pair<QString, QVariant>>;

// Runs one statement in a transaction of its own on the connection, then
// commits; a failed statement rolls the transaction back.
void runOn(fb::Database& on, const QString& sql, const Params& params = {})
{
    // Declared before the try so the catch can still roll it back; the statement inside the try is
    // destroyed during unwinding, before that rollback runs.
    fb::Transaction tr(on);
    try {
        fb::Statement st(tr);
        // Prepare and fetch both happen here, yet the monitor writes no line for them; the logged
        // cases below rely on that.
        st.prepare(sql);
        for (const auto& [name, value] : params)
            st.setParam(name, value);
        st.execute();
        // Every row is read before the cursor closes, so a SELECT goes through its fetches before
        // the commit is logged.
        while (st.fetch()) { }
        st.closeCursor();
        tr.commit();
    } catch (const fb::Error&) {
        // Only fb::Error is caught: a failed statement leaves its Error line and then "Rollback",
        // with no Commit, while any other exception leaves the test.
        tr.rollback();
    }
}

// Each test gets a fixed clock, the extra schema in the test store, and the attached connection db
// that the monitors under test watch.
class SqlMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed so the moment on every line is kAt; TearDown puts the real clock back.
        Clock::setFixed(kMoment);
        // A domain, a check and a unique key whose messages quote the refused values.
        store.exec({"CREATE DOMAIN D_CODE AS VARCHAR(40) CHECK (VALUE STARTING WITH 'K')",
                    "CREATE TABLE CODES (CODE D_CODE, N INTEGER CHECK (N > 0), CONSTRAINT CODES_U UNIQUE (CODE, N))",
                    "INSERT INTO CODES (CODE, N) VALUES ('K-918273', 5)",
                    "INSERT INTO TVR (PRKEY, NAM) VALUES (918273, 'first')"});
        // Attached after the schema is made. Monitors are created only inside the tests, so
        // neither the setup statements nor this Connect reach any log, and a new monitor starts
        // empty.
        db.attach(store.params());
    }

    void TearDown() override
    {
        // A test may leave the connection detached, so it is detached only when still attached.
        if (db.isConnected())
            db.detach();
        Clock::reset();
    }

    void run(const QString& sql, const Params& params = {}) { runOn(db, sql, params); }
    // For a second connection a test opens itself, as in ShowsOnlyTheEventsOfItsOwnConnection.
    static void run(fb::Database& on, const QString& sql, const Params& params = {}) { runOn(on, sql, params); }

    // Filled by SetUp and giving db its parameters; it also reads results outside db, as with
    // store.scalar.
    TestStore store;
    fb::Database db;
};

// The window itself: separate and non-modal, a read-only log that always shows its vertical scroll
// bar and never a horizontal one, the Clear and Pause buttons, the trace flags label, and an empty
// log when new.
TEST_F(SqlMonitorTest, WindowHasTheLogAndItsButtons)
{
    TfrmSQLMonitor m(db);
    EXPECT_TRUE(m.isWindow());
    EXPECT_FALSE(m.isModal());
    EXPECT_TRUE(m.log()->isReadOnly());
    EXPECT_EQ(m.log()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(m.log()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m.clearButton()->text(), "Clear");
    EXPECT_EQ(m.pauseButton()->text(), "Pause");
    EXPECT_EQ(m.traceFlagsLabel()->text(), "Trace Flags");
    EXPECT_TRUE(logLines(m).isEmpty());
}

// What the program does on the connection and the lines it leaves in the log.
struct LoggedCase {
    // Becomes the test's name through the generator at the end of the suite.
    const char* name;
    // Receives the fixture's db, the connection the monitor watches.
    std::function<void(fb::Database&)> action;
    // The log's lines after logEvents has cut the moment and the time taken.
    QStringList expected;
};

class SqlMonitorLogs : public SqlMonitorTest, public ::testing::WithParamInterface<LoggedCase> { };

// Each action also prepares and fetches, so equality with the expected list proves those leave no
// line.
TEST_P(SqlMonitorLogs, OneLinePerEventAndNoPrepareOrFetch)
{
    TfrmSQLMonitor m(db);
    m.show();
    GetParam().action(db);
    EXPECT_EQ(logEvents(m), GetParam().expected);
}

// In FailedStatement the trigger refuses KOL -1, and the log has an Error line in place of an
// Execute line: the statement, then the server's lines joined by " / ", between Start transaction
// and Rollback. In SelectWithFetchedRows the fetched rows add no line.
INSTANTIATE_TEST_SUITE_P(
    Events, SqlMonitorLogs,
    ::testing::Values(LoggedCase{"InsertOverSeveralLines",
                                 [](fb::Database& db) {
                                     // The newline and the run of blanks come out as one blank in
                                     // the Execute line, and the value "x" bound to :NAM never
                                     // shows.
                                     runOn(db, "INSERT INTO TVR (PRKEY, NAM)\n   VALUES (50, :NAM)", {{"NAM", "x"}});
                                 },
                                 {"Start transaction", "Execute  INSERT INTO TVR (PRKEY, NAM) VALUES (50, :NAM)", "Commit"}},
                      LoggedCase{"SelectWithFetchedRows",
                                 [](fb::Database& db) { runOn(db, "SELECT PRKEY FROM TVR"); },
                                 {"Start transaction", "Execute  SELECT PRKEY FROM TVR", "Commit"}},
                      LoggedCase{"RetainingTransactions",
                                 [](fb::Database& db) {
                                     // Started explicitly. Each of the next three calls writes one
                                     // line, and the two retaining ones keep the transaction open
                                     // for the next.
                                     fb::Transaction tr(db);
                                     tr.start();
                                     tr.commitRetaining();
                                     tr.rollbackRetaining();
                                     tr.rollback();
                                 },
                                 {"Start transaction", "Commit retaining", "Rollback retaining", "Rollback"}},
                      LoggedCase{"FailedStatement",
                                 [](fb::Database& db) { runOn(db, "INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -1)"); },
                                 {"Start transaction",
                                  "Error  INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -1)  exception 1 / E_NOQUANT / "
                                  "Заявленного количества товара нет на складе! / At trigger 'DETAIL_BIU' line: 3, col: 25",
                                  "Rollback"}},
                      LoggedCase{"DisconnectAndConnect",
                                 [](fb::Database& db) {
                                     // Copied before the detach so the attach reuses them; the log
                                     // shows only "Disconnect" and "Connect", without any
                                     // parameter.
                                     const fb::ConnectParams params = db.params();
                                     db.detach();
                                     db.attach(params);
                                 },
                                 {"Disconnect", "Connect"}}),
    [](const ::testing::TestParamInfo<LoggedCase>& info) { return std::string(info.param.name); });

TEST_F(SqlMonitorTest, ExecuteLineShowsMomentKindStatementAndTimeTaken)
{
    // Never shown, and it still logs.
    TfrmSQLMonitor m(db);
    run("SELECT COUNT(*) FROM TVR");
    const QStringList lines = logLines(m);
    // Start transaction, Execute and Commit, so the Execute line is the second.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    // The whole line: kAt, the kind, two blanks, the statement, two blanks and the time taken,
    // whose digits vary from run to run.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^10:11:12\\.345  Execute  SELECT COUNT\\(\\*\\) FROM TVR  \\(\\d+ µs\\)$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

// A parameter value or a blob's content, and the statement that carries it.
struct HiddenCase {
    const char* name;
    // Must appear verbatim in the log, so each case writes it on one line.
    QString sql;
    QString param;
    // Bound to param; text, multi-line text or bytes.
    QVariant value;
    QString secret; // what must not appear
    QString shown; // what the log shows instead
};

class SqlMonitorHides : public SqlMonitorTest, public ::testing::WithParamInterface<HiddenCase> { };

TEST_P(SqlMonitorHides, ParameterValuesNeverReachTheLog)
{
    const HiddenCase& c = GetParam();
    TfrmSQLMonitor m(db);
    // One statement in its own transaction; the log then holds its Start transaction, its Execute
    // or Error line, and Commit or Rollback.
    run(c.sql, {{c.param, c.value}});
    const QString log = m.log()->toPlainText();
    EXPECT_TRUE(log.contains(c.sql)) << log.toStdString();
    EXPECT_TRUE(log.contains(c.shown)) << log.toStdString();
    EXPECT_FALSE(log.contains(c.secret)) << log.toStdString();
}

// The last four cases fail on purpose against SetUp's rows: 918273 is already a TVR key,
// ('K-918273', 5) already a CODES pair, "код-секрет" does not start with K, and -424242 is not
// above 0. In KeyOfADuplicate the statement only carries :PRKEY, so 918273 could reach the log
// only through the error text, which must show the summary instead.
INSTANTIATE_TEST_SUITE_P(
    Values, SqlMonitorHides,
    ::testing::Values(HiddenCase{"TextOfAnInsert", "INSERT INTO TVR (PRKEY, NAM) VALUES (60, :NAM)", "NAM", "секретное значение",
                                 "секретное", "Execute  INSERT INTO TVR (PRKEY, NAM) VALUES (60, :NAM)"},
                      HiddenCase{"ContentOfATextBlob", "UPDATE TVR SET NOTE=:NOTE WHERE PRKEY=918273", "NOTE",
                                 "примечание-тайна\r\nвторая строка", "тайна", "Execute  UPDATE TVR SET NOTE=:NOTE"},
                      HiddenCase{"ContentOfABinaryBlob", "UPDATE TVR SET ETC=:ETC WHERE PRKEY=918273", "ETC",
                                 QByteArray("Password=binary-secret"), "binary-secret", "Execute  UPDATE TVR SET ETC=:ETC"},
                      HiddenCase{"KeyOfADuplicate", "INSERT INTO TVR (PRKEY, NAM) VALUES (:PRKEY, 'again')", "PRKEY", 918273,
                                 "918273", "violation of PRIMARY or UNIQUE KEY constraint"},
                      HiddenCase{"TextOfADuplicateKey", "INSERT INTO CODES (CODE, N) VALUES (:CODE, 5)", "CODE", "K-918273",
                                 "918273", "Problematic key value is (…)"},
                      HiddenCase{"ValueRefusedByADomain", "INSERT INTO CODES (CODE, N) VALUES (:CODE, 1)", "CODE",
                                 "код-секрет\nна двух строках", "секрет",
                                 "validation error for column \"CODES\".\"CODE\", value \"…\""},
                      HiddenCase{"ValueRefusedByACheck", "INSERT INTO CODES (CODE, N) VALUES ('K1', :N)", "N", -424242, "424242",
                                 "Operation violates CHECK constraint"}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

TEST_F(SqlMonitorTest, ConnectionParametersAreNeverLogged)
{
    TfrmSQLMonitor m(db);
    // Created before the detach, so it sees this test's Disconnect and Connect.
    db.detach();
    fb::ConnectParams params = store.params();
    // A password of the test's own, so its absence from the log can be checked.
    params.password = QStringLiteral("пароль-секрет");
    db.attach(params);
    run("SELECT 1 FROM RDB$DATABASE");
    const QString log = m.log()->toPlainText();
    EXPECT_TRUE(log.contains("Connect")) << log.toStdString();
    EXPECT_FALSE(log.contains("пароль")) << log.toStdString();
    // The database file the connection is made to.
    EXPECT_FALSE(log.contains(store.path())) << log.toStdString();
    EXPECT_FALSE(log.contains("SYSDBA")) << log.toStdString();
}

// The server's texts as the log shows them.
struct SummaryCase {
    QString text;
    QString expected;
};

// No fixture: ErrorSummary is static and needs no connection.
class SqlMonitorErrorSummary : public ::testing::TestWithParam<SummaryCase> { };

TEST_P(SqlMonitorErrorSummary, OneLineWithoutQuotedData)
{
    // The server's lines are joined by " / " with each line's leading '-' dropped. The data after
    // "value", after "from string" and in the key list becomes "…", while quoted constraint, table
    // and column names stay. A quoted value spanning two lines, as in the third case, is cut
    // whole, so its second line adds no " / ".
    EXPECT_EQ(TfrmSQLMonitor::ErrorSummary(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SqlMonitorErrorSummary,
    ::testing::Values(
        SummaryCase{"violation of PRIMARY or UNIQUE KEY constraint \"U\" on table \"CODES\"\n"
                    "-Problematic key value is (\"CODE\" = 'K1', \"N\" = 5)",
                    "violation of PRIMARY or UNIQUE KEY constraint \"U\" on table \"CODES\" / Problematic key value is (…)"},
        SummaryCase{"validation error for column \"CODES\".\"CODE\", value \"abc\"",
                    "validation error for column \"CODES\".\"CODE\", value \"…\""},
        SummaryCase{"validation error for column \"T\".\"C\", value \"line one\n-line two\"",
                    "validation error for column \"T\".\"C\", value \"…\""},
        SummaryCase{"conversion error from string \"12,x\"", "conversion error from string \"…\""},
        SummaryCase{"arithmetic exception, numeric overflow, or string truncation\n-string right truncation\n"
                    "-expected length 100, actual 200",
                    "arithmetic exception, numeric overflow, or string truncation / string right truncation / "
                    "expected length 100, actual 200"},
        SummaryCase{"Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NOSUCH\n-At line 1, column 15",
                    "Dynamic SQL Error / SQL error code = -204 / Table unknown / NOSUCH / At line 1, column 15"}));

// Lines of single events, as the monitor writes them.
struct LineCase {
    // Filled in the order kind, connection name, statement, microseconds and message, as the cases
    // below show.
    fb::TraceEvent event;
    QString expected;
};

class SqlMonitorTraceLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(SqlMonitorTraceLine, Text)
{
    // Static, with the moment passed in: kMoment gives the kAt prefix without a fixed clock.
    EXPECT_EQ(TfrmSQLMonitor::TraceLine(GetParam().event, kMoment), GetParam().expected);
}

using K = fb::TraceEvent::Kind;

// Prepare and Fetch give an empty string, which the monitor does not write. "SELECT 1\r\n
// FROM\tRDB$DATABASE\n" becomes "SELECT 1 FROM RDB$DATABASE": each run of line breaks, blanks and
// tabs turns into one blank, and the trailing one goes. A time of 0 adds no "(… µs)", and the
// connection name never appears, not even for Connect.
INSTANTIATE_TEST_SUITE_P(
    Events, SqlMonitorTraceLine,
    ::testing::Values(LineCase{{K::Prepare, "db", "SELECT 1 FROM RDB$DATABASE", 7, {}}, ""},
                      LineCase{{K::Fetch, "db", "SELECT 1 FROM RDB$DATABASE", 7, {}}, ""},
                      LineCase{{K::Execute, "db", "SELECT 1\r\n  FROM\tRDB$DATABASE\n", 42, {}},
                               "10:11:12.345  Execute  SELECT 1 FROM RDB$DATABASE  (42 µs)"},
                      LineCase{{K::Connect, "localhost:/data/store.fdb", {}, 1500, {}}, "10:11:12.345  Connect  (1500 µs)"},
                      LineCase{{K::Disconnect, "localhost:/data/store.fdb", {}, 0, {}}, "10:11:12.345  Disconnect"},
                      LineCase{{K::StartTransaction, "db", {}, 0, {}}, "10:11:12.345  Start transaction"},
                      LineCase{{K::Commit, "db", {}, 0, {}}, "10:11:12.345  Commit"},
                      LineCase{{K::CommitRetaining, "db", {}, 0, {}}, "10:11:12.345  Commit retaining"},
                      LineCase{{K::Rollback, "db", {}, 0, {}}, "10:11:12.345  Rollback"},
                      LineCase{{K::RollbackRetaining, "db", {}, 0, {}}, "10:11:12.345  Rollback retaining"},
                      LineCase{{K::Error, "db", {}, 0, "lock conflict on no wait transaction\n-deadlock"},
                               "10:11:12.345  Error  lock conflict on no wait transaction / deadlock"}));

TEST_F(SqlMonitorTest, ClearEmptiesTheLogAndLoggingGoesOn)
{
    TfrmSQLMonitor m(db);
    m.show();
    run("SELECT 1 FROM RDB$DATABASE");
    ASSERT_FALSE(logLines(m).isEmpty());
    // Clicked through QTest, as a user would.
    QTest::mouseClick(m.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(m.log()->toPlainText().isEmpty());
    // Logging goes on after the clear, and the log then holds only this run's three lines.
    run("SELECT 2 FROM RDB$DATABASE");
    EXPECT_EQ(logEvents(m), QStringList({"Start transaction", "Execute  SELECT 2 FROM RDB$DATABASE", "Commit"}));
}

TEST_F(SqlMonitorTest, PauseChangesNothing)
{
    TfrmSQLMonitor m(db);
    m.show();
    // After the click the next statement still reaches the log.
    QTest::mouseClick(m.pauseButton(), Qt::LeftButton);
    run("SELECT 3 FROM RDB$DATABASE");
    EXPECT_TRUE(logEvents(m).contains("Execute  SELECT 3 FROM RDB$DATABASE"));
}

TEST_F(SqlMonitorTest, EveryOpenMonitorReceivesEveryEvent)
{
    // Both watch the same connection, and each gets its own copy of all three lines.
    TfrmSQLMonitor first(db);
    TfrmSQLMonitor second(db);
    first.show();
    second.show();
    run("SELECT 4 FROM RDB$DATABASE");
    const QStringList expected{"Start transaction", "Execute  SELECT 4 FROM RDB$DATABASE", "Commit"};
    EXPECT_EQ(logEvents(first), expected);
    EXPECT_EQ(logEvents(second), expected);
}

TEST_F(SqlMonitorTest, ClosingHidesTheWindowAndStopsItsLog)
{
    auto closed = std::make_unique<TfrmSQLMonitor>(db);
    TfrmSQLMonitor open(db);
    closed->show();
    open.show();
    // close() only hides the window: WA_DeleteOnClose is off, so the object stays valid for the
    // checks below.
    EXPECT_TRUE(closed->close());
    EXPECT_FALSE(closed->isVisible());
    EXPECT_FALSE(closed->testAttribute(Qt::WA_DeleteOnClose));
    // Runs while one monitor is closed and the other open.
    run("SELECT 5 FROM RDB$DATABASE");
    EXPECT_TRUE(logLines(*closed).isEmpty());
    EXPECT_TRUE(logEvents(open).contains("Execute  SELECT 5 FROM RDB$DATABASE"));

    // Shown again, it logs again.
    closed->show();
    // Once shown again, the closed monitor receives this statement.
    run("SELECT 6 FROM RDB$DATABASE");
    EXPECT_TRUE(logEvents(*closed).contains("Execute  SELECT 6 FROM RDB$DATABASE"));
}

TEST_F(SqlMonitorTest, DestroyedMonitorsLeaveTheOthersAndTheConnectionWorking)
{
    auto gone = std::make_unique<TfrmSQLMonitor>(db);
    {
        TfrmSQLMonitor stays(db);
        // Destroyed while another monitor still listens.
        gone.reset();
        run("SELECT 7 FROM RDB$DATABASE");
        EXPECT_TRUE(logEvents(stays).contains("Execute  SELECT 7 FROM RDB$DATABASE"));
    }
    // No monitor left: the trace hook is gone and statements still run.
    EXPECT_EQ(SqlTraceHub::listenerCount(), 0);
    EXPECT_FALSE(fb::TraceEnabled());
    // After the hook is removed, the insert still commits. It is read back through the store's own
    // access.
    run("INSERT INTO TVR (PRKEY, NAM) VALUES (70, 'after')");
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY=70"), "after");
}

TEST_F(SqlMonitorTest, ShowsOnlyTheEventsOfItsOwnConnection)
{
    TestStore otherStore;
    fb::Database other;
    // A second store and connection; each monitor is bound to one of them.
    other.attach(otherStore.params());
    TfrmSQLMonitor mine(db);
    TfrmSQLMonitor theirs(other);

    // Their statement first, then mine, so each log must leave out the other's lines.
    run(other, "SELECT 8 FROM RDB$DATABASE");
    run(db, "SELECT 9 FROM RDB$DATABASE");
    // Detached while its monitor exists, so theirs ends with Disconnect and mine has none.
    other.detach();

    const QStringList expectedMine{"Start transaction", "Execute  SELECT 9 FROM RDB$DATABASE", "Commit"};
    const QStringList expectedTheirs{"Start transaction", "Execute  SELECT 8 FROM RDB$DATABASE", "Commit", "Disconnect"};
    EXPECT_EQ(logEvents(mine), expectedMine);
    EXPECT_EQ(logEvents(theirs), expectedTheirs);
}

// The hub on its own: listeners that leave while an event is handed round.
TEST(SqlTraceHub, ListenersLeavingDuringAnEventAreNotCalledAgain)
{
    QStringList calls;
    int second = 0;
    // second is captured by reference and assigned on the next subscribe, so by the time events
    // are sent this lambda removes the right listener.
    const int first = SqlTraceHub::subscribe([&](const fb::TraceEvent&) {
        calls << "first";
        // Removes a listener that comes later in the round, so it is not called in this round.
        SqlTraceHub::unsubscribe(second);
    });
    second = SqlTraceHub::subscribe([&](const fb::TraceEvent&) { calls << "second"; });
    int third = 0;
    // Captured by reference like second; this listener removes itself while being called.
    third = SqlTraceHub::subscribe([&](const fb::TraceEvent&) {
        calls << "third";
        SqlTraceHub::unsubscribe(third);
    });
    // Any listener turns the trace hook on.
    EXPECT_TRUE(fb::TraceEnabled());

    // Sent straight to the hook, without a connection. In the first round, first removes second,
    // so only first and third run, and third removes itself.
    fb::Trace({K::Commit, "db", {}, 0, {}});
    EXPECT_EQ(calls, QStringList({"first", "third"}));

    calls.clear();
    // In the second round only first is left.
    fb::Trace({K::Commit, "db", {}, 0, {}});
    EXPECT_EQ(calls, QStringList({"first"}));

    // Removing the last listener turns the hook off.
    SqlTraceHub::unsubscribe(first);
    EXPECT_EQ(SqlTraceHub::listenerCount(), 0);
    EXPECT_FALSE(fb::TraceEnabled());
}

TEST(SqlTraceHub, LastListenerLeavingDuringAnEventRemovesTheHookAfterwards)
{
    int calls = 0;
    int id = 0;
    // The only listener, removing itself while being called.
    id = SqlTraceHub::subscribe([&](const fb::TraceEvent&) {
        ++calls;
        SqlTraceHub::unsubscribe(id);
    });
    // The hook goes only after this round ends; the next Trace reaches nobody, so calls stays 1.
    fb::Trace({K::Commit, "db", {}, 0, {}});
    fb::Trace({K::Commit, "db", {}, 0, {}});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fb::TraceEnabled());
}

} // namespace
