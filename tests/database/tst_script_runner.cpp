// Scripts of the command language run on a real store database.
#include "core/Cp1251.h"
#include "database/ScriptRunner.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

// A small store (tables TVR and DETAIL, generators TVR_PRKEY_GEN at 100 and
// DETAIL_PRKEY_GEN at 0, trigger DETAIL_BIU raising E_NOQUANT for a negative
// KOL) and a program root of its own.
class Script : public ::testing::Test {
protected:
    // The program root is set before attaching, and TearDown undoes both in reverse, so Dir,
    // IncludeFile and generator files resolve inside this test's own temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetProgramRoot(root.path());
        db.attach(store.params());
    }

    void TearDown() override
    {
        db.detach();
        SetProgramRoot(QString());
    }

    // Returns the runner's error instead of letting it propagate, so a test can check its cause,
    // line and what the failed run left in the store; exceptions of other types still escape.
    std::optional<ScriptError> run(const QStringList& lines)
    {
        ScriptRunner runner(db);
        return run(runner, lines);
    }

    // Taking the runner from the caller lets one runner serve several runs, so its variables carry
    // over, as AtMost255Variables needs.
    static std::optional<ScriptError> run(ScriptRunner& runner, const QStringList& lines)
    {
        try {
            runner.run(lines);
        } catch (const ScriptError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Every row of the query, seen from a connection of its own: columns
    // separated by "|", rows by "; ", NULL as "<null>".
    QString rows(const QString& sql) const
    {
        // A separate attachment and transaction see only what the runner committed, so rolled-back
        // or pending work of a script does not show in the result.
        fb::Database c;
        c.attach(store.params());
        QStringList result;
        {
            fb::Transaction t(c);
            fb::Statement st(t);
            st.prepare(sql);
            st.execute();
            while (st.fetch()) {
                QStringList cells;
                for (int i = 0; i < st.columnCount(); ++i) {
                    const QVariant v = st.value(i);
                    // NULL is tested first; byte-array values are decoded from CP1251, so the
                    // Cyrillic blob texts compare as written.
                    cells << (v.isNull()                                ? QStringLiteral("<null>")
                                  : v.typeId() == QMetaType::QByteArray ? FromCp1251(v.toByteArray())
                                                                        : v.toString());
                }
                result << cells.join('|');
            }
            st.closeCursor();
            t.commit();
        }
        c.detach();
        return result.join("; ");
    }

    // Missing parent folders are created first; the ASSERT returns only from this helper, so a
    // failed open leaves the calling test running without the file.
    void writeFile(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(root.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing file reads as "<missing>", which no expected content equals, so the comparison
    // fails with a readable value.
    QByteArray readFile(const QString& relative) const
    {
        QFile f(QDir(root.path()).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Members are destroyed in reverse order, db first, then root, then store, after TearDown has
    // already detached db.
    TestStore store;
    QTemporaryDir root;
    fb::Database db;
};

struct RunCase {
    const char* name;
    QStringList lines;
    const char* query; // what the script left in the store
    const char* expected;
};

// Combines the shared fixture with a parameter interface, so each table row gets its own SetUp and
// TearDown.
class ScriptRuns : public Script, public ::testing::WithParamInterface<RunCase> { };

// The streamed text is built only when the assertion fails, which is also the only time error
// holds a value to dereference.
TEST_P(ScriptRuns, LeavesItsWorkCommitted)
{
    const RunCase& c = GetParam();
    const auto error = run(c.lines);
    ASSERT_FALSE(error) << error->text().toStdString();
    EXPECT_EQ(rows(c.query), QString::fromUtf8(c.expected));
}

// Ordered by key so the expected rows compare in a fixed order; an unset NAM or CODE shows as
// <null>.
const char* const kTvr = "SELECT PRKEY, NAM, CODE FROM TVR ORDER BY PRKEY";

// A block runs from its command to the "^" line: ExecSQL() executes it, Comment() skips it.
// ExecSQLParams binds values in the order parameters appear, unescaped, so :C, :N, :K get "y z",
// "x\41\" and 7. Only the $-commands replace &name& and $n: SaveTableGenIdCode(3,tvr) draws 101
// from the generator at 100, slot 12 then draws 102, and slot 0, never filled here, reads as 0. A
// blob gets each block line plus "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRuns,
    ::testing::Values(
        RunCase{"SeveralCommandsOnOneLineRunInOrder",
                {"ExecSQL() Comment()  ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'one')", "^", "this is no SQL", "^",
                 "INSERT INTO TVR (PRKEY, NAM) VALUES (2, 'two')", "^"},
                kTvr,
                "1|one|<null>; 2|two|<null>"},
        RunCase{"NamesInAnyLetterCase",
                {"execsql()", "INSERT INTO TVR (PRKEY, NAM) VALUES (1, 'a')", "  ^\t", "", "EXECSQLPARAMS(b,)",
                 "INSERT INTO TVR (PRKEY, NAM) VALUES (2, :NAM)", "^", "cOmMeNt()", "x", "^"},
                kTvr,
                "1|a|<null>; 2|b|<null>"},
        RunCase{"ParamsWithOneValueAndItsComma",
                {"ExecSQLParams(Администратор,)", "INSERT INTO TVR (PRKEY, NAM, CODE)", "VALUES (1, :NAM, :CODE)", "^"},
                kTvr,
                "1|Администратор|<null>"},
        RunCase{"ParamsBindOnlyTheValuesFollowedByAComma",
                {"ExecSQLParams(a,b)", "INSERT INTO TVR (PRKEY, NAM, CODE) VALUES (1, :NAM, :CODE)", "^"},
                kTvr,
                "1|a|<null>"},
        RunCase{"ParamsInTheOrderTheyOccurWithoutEscapes",
                {"ExecSQLParams(y z,x\\41\\,7,)", "UPDATE OR INSERT INTO TVR (CODE, NAM, PRKEY)",
                 "VALUES (:C, :N, :K) MATCHING (PRKEY)", "^"},
                kTvr,
                "7|x\\41\\|y z"},
        RunCase{"StatementsKeepColonsOfProcedureBodies",
                {"ExecSQL()", "CREATE PROCEDURE NEXT_OF (A INTEGER) RETURNS (B INTEGER) AS", "BEGIN", "  B = :A + 1;",
                 "  SUSPEND;", "END", "^", "TransactionCommit()", "ExecSQL()",
                 "INSERT INTO TVR (PRKEY, NAM) SELECT B, 'x:y' FROM NEXT_OF(41)", "^"},
                kTvr,
                "42|x:y|<null>"},
        RunCase{"EscapesInArgumentsAndVariables",
                {"SetVar(V,x\\41\\y\\44\\z\\92\\)", "SetVar(Empty,)", "ExecSql$()",
                 "INSERT INTO TVR (PRKEY, NAM, CODE) VALUES (1, '&V&', '[&Empty&]')", "^"},
                kTvr,
                "1|x)y,z\\|[]"},
        RunCase{"VariablesAreReplacedAndFoundInAnyLetterCase",
                {"SetVar(Name,first)", "SetVar(NAME,second) SetVar(m,MenuCode)", "ExecSql$()",
                 "INSERT INTO TVR (PRKEY, NAM, CODE)", "VALUES (1, '&name&', '&M&')", "^"},
                kTvr,
                "1|second|0"},
        RunCase{"KeySlotsTakeTheNextKeyOfTheTable",
                {"SaveTableGenIdCode(3,tvr)", "SaveTableGenIdCode(12,TVR)", "ExecSql$()",
                 "INSERT INTO TVR (PRKEY, NAM, CODE) VALUES ($3, '$12 $3x', '$0$')", "^"},
                kTvr,
                "101|102 101x|0$"},
        RunCase{"PlainStatementsAreNotSubstituted",
                {"SetVar(x,1)", "ExecSQL()", "INSERT INTO TVR (PRKEY, NAM) VALUES (1, '$3 &x& &')", "^"},
                kTvr,
                "1|$3 &x& &|<null>"},
        RunCase{"BlobFieldGetsTheBlockLinesEachWithALineBreak",
                {"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (5)", "^", "SetBlobFieldValue(TVR,NOTE,5)", "first", "  second  ",
                 "", "^", "SetBlobFieldValue(TVR,ETC,5)", "Склад=1", "^"},
                "SELECT NOTE, ETC FROM TVR",
                "first\r\n  second  \r\n\r\n|Склад=1\r\n"},
        RunCase{"BlobFieldWithSubstitutedArguments",
                {"SaveTableGenIdCode(0,TVR)", "ExecSql$()", "INSERT INTO TVR (PRKEY) VALUES ($0)", "^",
                 "SetVar(T,tvr) SetVar(F,note)", "SetBlobFieldValue$(&T&,&F&,$0)", "&T& $0", "^"},
                "SELECT PRKEY, NOTE FROM TVR",
                "101|&T& $0\r\n"},
        RunCase{"ValuesAtTheEndsOfTheirTypes",
                {"ExecSQLParams(2147483647,-2147483.648,)", "INSERT INTO TVR (PRKEY, RATE) VALUES (:K, :R)", "^"},
                "SELECT PRKEY, RATE FROM TVR",
                "2147483647|-2147483.648"},
        RunCase{"ABlockMayEndWithTheScript",
                {"Comment()", "Update to 3.10", "^", "ExecSQL()", "INSERT INTO TVR (PRKEY, NAM)", "VALUES (1, 'a')"},
                kTvr,
                "1|a|<null>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    QStringList lines;
    const char* cause;
    bool exact; // false: the cause contains the text (server messages)
    // The 0-based index of the top-level line the run had reached; for a statement block it is the
    // index of its "^".
    int line;
};

class ScriptFails : public Script, public ::testing::WithParamInterface<ErrorCase> { };

// The INSERTED row must be gone afterwards, so each failure has to roll back work done earlier in
// the same transaction; the message carries the same index as line().
TEST_P(ScriptFails, WithTheCauseAndTheLineReached)
{
    const ErrorCase& c = GetParam();
    const auto error = run(c.lines);
    ASSERT_TRUE(error);
    if (c.exact)
        EXPECT_EQ(error->cause(), QString::fromUtf8(c.cause));
    else
        EXPECT_TRUE(error->cause().contains(QString::fromUtf8(c.cause))) << error->cause().toStdString();
    EXPECT_EQ(error->line(), c.line);
    EXPECT_EQ(error->message(), QString("Exception at line %1").arg(c.line));
    EXPECT_EQ(rows(kTvr), "") << "work of a failed script stays in the store";
}

// Each script first inserts a row, which the failure rolls back.
#define INSERTED "ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^"

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFails,
    ::testing::Values(
        ErrorCase{"UnknownCommand",
                  {INSERTED, "", "Comment()", "x", "^", "  Frobnicate()"},
                  "Command \"Frobnicate\" not found!",
                  true,
                  7},
        ErrorCase{"MissingRightBracket", {INSERTED, "ExecSQL"}, "Bracket's not found in line \"ExecSQL\" pos 1", true, 3},
        ErrorCase{
            "MissingLeftBracket", {INSERTED, "Comment() ExecSQL)", "^"}, "Bracket's not found in line \"ExecSQL)\"", true, 4},
        ErrorCase{"StatementFailsAtItsTerminator",
                  {INSERTED, "ExecSQL()", "INSERT INTO NOWHERE (A)", "VALUES (1)", "", "^", "Comment()"},
                  "NOWHERE",
                  false,
                  7},
        ErrorCase{"RuleOfTheDatabase",
                  {INSERTED, "ExecSQL()", "INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -5)", "^"},
                  "Заявленного количества товара нет на складе!",
                  false,
                  5},
        ErrorCase{"MissingArgument", {INSERTED, "SetVar(A)"}, "In line A parameter 2 not found!", true, 3},
        ErrorCase{"UnclosedEscape", {INSERTED, "SetVar(A,\\41)"}, "Right \\ not found in parameter \\41 !", true, 3},
        ErrorCase{"UndefinedVariable",
                  {INSERTED, "ExecSql$()", "SELECT '&NOPE&' FROM RDB$DATABASE", "^"},
                  "Переменная NOPE не найдена !!!",
                  true,
                  5},
        ErrorCase{"AmpersandWithoutPartner",
                  {INSERTED, "SetVar(A,b)", "ExecSql$()", "SELECT '&A&' || ' & ' FROM RDB$DATABASE", "^"},
                  "Неправильное использование символа '&'",
                  true,
                  6},
        ErrorCase{"MoreValuesThanParameters",
                  {INSERTED, "ExecSQLParams(2,3,)", "INSERT INTO TVR (PRKEY) VALUES (:K)", "^"},
                  "Параметр 2 не найден в запросе.",
                  true,
                  5},
        // A value the parameter's type cannot hold is refused, never stored as another.
        ErrorCase{"NotANumberIntoAPrice",
                  {INSERTED, "ExecSQLParams(nan,)", "UPDATE TVR SET PRICE = :P WHERE PRKEY = 1", "^"},
                  "Неправильное значение параметра P: \"nan\".",
                  true,
                  5},
        ErrorCase{"InfinityIntoAPrice",
                  {INSERTED, "ExecSQLParams(-inf,)", "UPDATE TVR SET PRICE = :P WHERE PRKEY = 1", "^"},
                  "Неправильное значение параметра P: \"-inf\".",
                  true,
                  5},
        ErrorCase{"KeyBeyondAnInteger",
                  {INSERTED, "ExecSQLParams(3000000000,)", "UPDATE TVR SET PRKEY = :K WHERE PRKEY = 1", "^"},
                  "Значение параметра K не помещается в его тип: \"3000000000\".",
                  true,
                  5},
        ErrorCase{"ScaledNumberBeyondItsInteger",
                  {INSERTED, "ExecSQLParams(3000000,)", "UPDATE TVR SET RATE = :R WHERE PRKEY = 1", "^"},
                  "Значение параметра R не помещается в его тип: \"3000000\".",
                  true,
                  5},
        ErrorCase{"KeySlotOfAnUnknownTable",
                  {INSERTED, "SaveTableGenIdCode(1,nope)"},
                  "Таблица NOPE не найдена в базе данных: проверьте её имя в команде SaveTableGenIdCode.",
                  true,
                  3},
        ErrorCase{"KeySlotOutOfRange", {INSERTED, "SaveTableGenIdCode(100,TVR)"}, "Неправильный номер ячейки 100", true, 3},
        ErrorCase{"SubstitutedKeySlotOutOfRange",
                  {INSERTED, "ExecSql$()", "SELECT $100 FROM RDB$DATABASE", "^"},
                  "Неправильный номер ячейки $100",
                  true,
                  5},
        ErrorCase{"TableNameThatIsNoIdentifier",
                  {INSERTED, "SetBlobFieldValue(TVR SET NAM=1 --,NOTE,1)", "x", "^"},
                  "Недопустимое имя в запросе: TVR SET NAM=1 --",
                  true,
                  3},
        ErrorCase{"KeyThatIsNoNumber",
                  {INSERTED, "SetBlobFieldValue(TVR,NOTE,one)", "x", "^"},
                  "Неправильный ключ записи: one",
                  true,
                  3},
        ErrorCase{"TriggersOfATableThatIsNoIdentifier",
                  {INSERTED, "SetInactiveTriggers(TVR' OR ''=')"},
                  "Недопустимое имя в запросе: TVR' OR ''='",
                  true,
                  3},
        ErrorCase{"GeneratorNotFound", {INSERTED, "GetGenerator(NOPE)"}, "Генератор для таблицы NOPE НЕ НАЙДЕН", true, 3},
        ErrorCase{
            "GeneratorFileNotFound", {INSERTED, "SetGenerator(DETAIL)"}, "Файл генератора для таблицы DETAIL НЕ НАЙДЕН", true, 3},
        ErrorCase{
            "FolderAboveTheProgramRoot", {INSERTED, "Dir(data/../../out)"}, "Не могу создать папку data/../../out", true, 3},
        ErrorCase{"FolderAboveTheProgramRootWithBackslashes",
                  {INSERTED, "SetDirectory(\\92\\..\\92\\x)"},
                  "Не могу создать папку \\..\\x",
                  true,
                  3},
        ErrorCase{"IncludedFileMissing", {INSERTED, "IncludeFile(none.txt)"}, "Не могу открыть файл \"none.txt\"", true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

#undef INSERTED

// COMMIT and ROLLBACK statements end the runner's transaction, which goes on
// with the next statement; a later error rolls back only what came after them.
struct TransactionStatementCase {
    const char* name;
    const char* statement;
    const char* leftAfterEnd;
    const char* leftAfterError;
};
// Lets gtest name a case by its name field alone when reporting it.
void PrintTo(const TransactionStatementCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptTransactionStatement : public Script, public ::testing::WithParamInterface<TransactionStatementCase> { };

// The same nine lines run twice: first with a failing DETAIL insert appended at indices 9 to 11,
// then on an emptied table without it. COMMIT keeps row 1 through the later error; ROLLBACK drops
// row 1 and leaves only 2 when the script ends normally.
TEST_P(ScriptTransactionStatement, EndsTheRunnersTransaction)
{
    const TransactionStatementCase& c = GetParam();
    const QStringList lines{"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^", "ExecSQL()", c.statement, "^",
                            "ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (2)", "^"};
    const auto failed = run(lines + QStringList{"ExecSQL()", "INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -5)", "^"});
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->line(), 11);
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR ORDER BY PRKEY"), c.leftAfterError);

    // Clears the row the first run committed, so key 1 is free for the second run.
    store.exec({"DELETE FROM TVR"});
    const auto error = run(lines);
    ASSERT_FALSE(error) << error->text().toStdString();
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR ORDER BY PRKEY"), c.leftAfterEnd);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptTransactionStatement,
                         ::testing::Values(TransactionStatementCase{"Commit", "COMMIT", "1; 2", "1"},
                                           TransactionStatementCase{"CommitWorkLowerCase", "commit work", "1; 2", "1"},
                                           TransactionStatementCase{"CommitRetain", "COMMIT WORK RETAIN", "1; 2", "1"},
                                           TransactionStatementCase{"Rollback", "ROLLBACK", "2", ""},
                                           TransactionStatementCase{"RollbackLowerCase", "rollback", "2", ""},
                                           TransactionStatementCase{"RollbackRetainLowerCase", "rollback retain", "2", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The statement at index 5 is refused, and row 1 inserted before it is rolled back with the
// failure.
TEST_F(Script, SetTransactionIsRefused)
{
    const auto error = run({"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^", "ExecSQL()", "set transaction", "^"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(),
              "Оператор SET TRANSACTION здесь не выполняется: транзакцию начинает программа. "
              "Уберите этот оператор из текста.");
    EXPECT_EQ(error->line(), 5);
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR ORDER BY PRKEY"), "");
}

// Both runs end by inserting key 1 a second time. Without TransactionCommit that duplicate fails
// at index 8 and takes row 1 with it; with the commit at index 3 the failure moves to index 9 and
// row 1 stays, while row 2, after the commit, is still rolled back.
TEST_F(Script, WorkBeforeTransactionCommitStaysAfterAnError)
{
    const QStringList tail{"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (2)", "^",
                           "ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^"};
    auto error = run(QStringList{"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^"} + tail);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line(), 8);
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR"), "");

    error = run(QStringList{"ExecSQL()", "INSERT INTO TVR (PRKEY) VALUES (1)", "^", "TransactionCommit()"} + tail);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line(), 9);
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR"), "1");
}

// 255 distinct names fill the table; SetVar(v7,again) names V7 in another letter case, so it
// replaces that value without needing a 256th slot.
TEST_F(Script, AtMost255Variables)
{
    QStringList lines;
    for (int i = 1; i <= 255; ++i)
        lines << QString("SetVar(V%1,%1)").arg(i);
    lines << "SetVar(v7,again)";
    ScriptRunner runner(db);
    ASSERT_FALSE(run(runner, lines));
    EXPECT_EQ(runner.variable("V7"), "again");
    EXPECT_EQ(runner.variable("V255"), "255");

    // The same runner still holds its 255 variables, so the next new name fails at index 1 and is
    // not added.
    const auto error = run(runner, {"", "SetVar(V256,x)"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), "Кол-во переменных превысило 255 !!!");
    EXPECT_EQ(error->line(), 1);
    EXPECT_FALSE(runner.hasVariable("V256"));
}

TEST_F(Script, GeneratorsAreSavedToFilesAndRestored)
{
    // Dir takes an escaped backslash as separator; GetGenerator writes each generator's current
    // value as text to <table>.gen in that folder.
    ASSERT_FALSE(run({"Dir(gen\\92\\saved)", "GetGenerator(TVR) GetGenerator(DETAIL)"}));
    EXPECT_EQ(readFile("gen/saved/TVR.gen"), "100");
    EXPECT_EQ(readFile("gen/saved/DETAIL.gen"), "0");

    store.exec({"SET GENERATOR TVR_PRKEY_GEN TO 555", "SET GENERATOR DETAIL_PRKEY_GEN TO 7"});
    // The restored values are committed at once: a later failure does not take them back.
    const auto error = run({"SetDirectory(/gen/saved)", "SetGenerator(TVR)", "SetGenerator(DETAIL)", "Frobnicate()"});
    ASSERT_TRUE(error);
    // Frobnicate is at index 3, after both restores ran; the leading slash in SetDirectory still
    // reaches the files under the program root.
    EXPECT_EQ(error->line(), 3);
    EXPECT_EQ(rows("SELECT GEN_ID(TVR_PRKEY_GEN, 0), GEN_ID(DETAIL_PRKEY_GEN, 0) FROM RDB$DATABASE"), "100|0");

    // A letter, nothing at all, or two numbers are refused with the same cause, while " 42\r\n"
    // below is accepted, so whitespace round a single number is ignored.
    for (const QByteArray& content : {QByteArray("12a"), QByteArray(""), QByteArray("1 2")}) {
        writeFile("gen/saved/TVR.gen", content);
        const auto bad = run({"Dir(gen/saved)", "SetGenerator(TVR)"});
        ASSERT_TRUE(bad) << content.constData();
        EXPECT_EQ(bad->cause(), "Значение генератора для таблицы TVR НЕ ПРАВИЛЬНОЕ");
    }
    writeFile("gen/saved/TVR.gen", " 42\r\n");
    ASSERT_FALSE(run({"Dir(gen/saved)", "SetGenerator(TVR)"}));
    EXPECT_EQ(rows("SELECT GEN_ID(TVR_PRKEY_GEN, 0) FROM RDB$DATABASE"), "42");
}

TEST_F(Script, TriggersAreSwitchedOffAndOn)
{
    const QString inactive = "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DETAIL_BIU'";
    // The table name is matched in any letter case; with DETAIL_BIU inactive, the negative KOL it
    // otherwise refuses goes in and is committed.
    auto error = run({"SetInactiveTriggers(detail)", "ExecSQL()", "INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -5)", "^"});
    ASSERT_FALSE(error) << error->text().toStdString();
    EXPECT_EQ(rows(inactive), "1");
    EXPECT_EQ(rows("SELECT PRKEY, KOL FROM DETAIL"), "1|-5");

    // With the trigger on again, the negative KOL fails with the trigger's exception name in the
    // cause.
    error = run({"SetActiveTriggers(DETAIL)", "ExecSQL()", "INSERT INTO DETAIL (PRKEY, KOL) VALUES (2, -5)", "^"});
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->cause().contains("E_NOQUANT")) << error->cause().toStdString();
    EXPECT_EQ(rows(inactive), "0") << "switching on is committed before the failure";
}

TEST_F(Script, IncludedFilesRunInTheSameRunner)
{
    // part.txt uses CRLF line ends and old.txt is CP1251 text, so both must be read; the variable
    // set inside part.txt is seen by the outer script afterwards, as both run in one runner.
    writeFile("inc/part.txt", "ExecSQL()\r\nINSERT INTO TVR (PRKEY) VALUES (2)\r\n^\r\nSetVar(FromInclude,yes)\r\n");
    writeFile("inc/old.txt", ToCp1251("ExecSQLParams(Склад,)\nINSERT INTO TVR (PRKEY, NAM) VALUES (4, :NAM)\n^\n"));
    const auto error = run({"Dir(inc)", "IncludeFile(part.txt) IncludeFile(old.txt)", "ExecSql$()",
                            "INSERT INTO TVR (PRKEY, NAM) VALUES (3, '&FromInclude&')", "^"});
    ASSERT_FALSE(error) << error->text().toStdString();
    EXPECT_EQ(rows("SELECT PRKEY, NAM FROM TVR ORDER BY PRKEY"), "2|<null>; 3|yes; 4|Склад");
}

TEST_F(Script, AnErrorInAnIncludedFileNamesTheFileAndItsLine)
{
    writeFile("inc/bad.txt", "Comment()\nx\n^\n\nFrobnicate()\n");
    writeFile("inc/outer.txt", "ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (1)\n^\nIncludeFile(bad.txt)\n");
    auto error = run({"", "Dir(inc)", "IncludeFile(bad.txt)"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), "Command \"Frobnicate\" not found!");
    EXPECT_EQ(error->includeTrail(), QStringList{"Exception in file \"bad.txt\" at line 4"});
    EXPECT_EQ(error->line(), 2);
    EXPECT_EQ(error->text(), "Command \"Frobnicate\" not found!\nException in file \"bad.txt\" at line 4\nException at line 2");
    EXPECT_STREQ(error->what(), error->text().toUtf8().constData());

    // Two levels: the trail lists bad.txt before outer.txt, and outer.txt's row 1 is rolled back
    // with the failure.
    error = run({"Dir(inc)", "Comment()", "^", "IncludeFile(outer.txt)"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->includeTrail(),
              (QStringList{"Exception in file \"bad.txt\" at line 4", "Exception in file \"outer.txt\" at line 3"}));
    EXPECT_EQ(error->line(), 3);
    EXPECT_EQ(rows("SELECT PRKEY FROM TVR"), "");

    // A file that includes itself has to end in an error rather than run on; only the line reached
    // is checked.
    writeFile("inc/self.txt", "IncludeFile(self.txt)\n");
    error = run({"Dir(inc)", "IncludeFile(self.txt)"});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line(), 1);
}

TEST_F(Script, IncludeFileReadsOnlyScriptFilesOfTheProgramFolders)
{
    // A folder, a named pipe and a file one byte over kMaxScriptFileSize, sized by resize without
    // writing content, are refused like absolute paths and ../ climbs out of the root; each fails
    // at index 1, the IncludeFile line.
    ASSERT_TRUE(QDir(root.path()).mkpath("inc/folder"));
    ASSERT_EQ(mkfifo(QFile::encodeName(QDir(root.path()).filePath("inc/pipe")).constData(), 0600), 0);
    QFile big(QDir(root.path()).filePath("inc/big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(kMaxScriptFileSize + 1));
    big.close();

    const struct {
        const char* name;
        const char* cause;
    } cases[] = {
        {"/etc/passwd", "Файл \"/etc/passwd\" лежит вне папки программы: подключать можно только файлы из неё."},
        {"/dev/zero", "Файл \"/dev/zero\" лежит вне папки программы: подключать можно только файлы из неё."},
        {"../../../../../../../../etc/hostname",
         "Файл \"../../../../../../../../etc/hostname\" лежит вне папки программы: подключать можно только файлы из неё."},
        {"folder", "Файл \"folder\" не прочитан: это не обычный файл. Укажите файл сценария."},
        {"pipe", "Файл \"pipe\" не прочитан: это не обычный файл. Укажите файл сценария."},
        {"big.txt", "Файл \"big.txt\" не прочитан: он больше 4 МБ, сценарий не бывает таким большим. Укажите файл сценария."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = run({"Dir(inc)", QString("IncludeFile(%1)").arg(c.name)});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->cause(), QString::fromUtf8(c.cause));
        EXPECT_EQ(error->line(), 1);
    }
}

TEST_F(Script, ReportsProgressAfterEachLine)
{
    ScriptRunner runner(db);
    QList<std::pair<int, int>> seen;
    runner.progress = [&](int index, int count) { seen.append({index, count}); };
    runner.run(QString("Comment()\r\na\r\n^\r\n\rTransactionCommit()\n"));
    EXPECT_EQ(seen, (QList<std::pair<int, int>>{{2, 5}, {3, 5}, {4, 5}}));
}

TEST_F(Script, EmptyScriptDoesNothing)
{
    // An empty or whitespace-only script runs without error; splitLines treats \r\n, \r and \n
    // alike, keeps the empty line between two breaks and adds none after the final one.
    EXPECT_NO_THROW(RunScript(db, QString()));
    EXPECT_NO_THROW(RunScript(db, "\n  \n\t\n"));
    EXPECT_EQ(ScriptRunner::splitLines("a\r\nb\rc\n\nd\n"), (QStringList{"a", "b", "c", "", "d"}));
}

TEST(ScriptResources, AreCarriedByTheProgram)
{
    // A known resource name yields non-empty text; an unknown or empty name throws rather than
    // returning empty text.
    EXPECT_FALSE(ScriptResource("SQL_NEWDB").trimmed().isEmpty());
    EXPECT_THROW(ScriptResource("UPDATE_TO_999"), std::runtime_error);
    EXPECT_THROW(ScriptResource(""), std::runtime_error);
}

} // namespace
