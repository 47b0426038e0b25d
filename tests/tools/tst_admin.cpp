// The administration tool, run as a process the way administrators and the
// start script run it.
#include "core/ValueList.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"
#include "database/BackupCopies.h"
#include "db/fb/Services.h"
#include "support/NewStore.h"
#include "support/TestStore.h"
#include "../../tools/AdminCommands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Holds one finished run of the tool: the exit code, then everything it wrote to standard output
// and to standard error, both read as UTF-8 so that the Cyrillic texts can be compared exactly.
struct AdminRun {
    // Stays -1 when the tool did not exit normally (crashed or killed). A crashed run therefore
    // never matches the statuses 0, 1 or 2 that the tests expect.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool with the arguments and the input.
void startAdmin(QProcess& p, const QStringList& args, const QByteArray& input = {})
{
    // The environment variable, when set, names the tool to run. Otherwise the tool is looked for
    // in the tools folder beside the folder that holds the test binary.
    QString program = qEnvironmentVariable("PANTRIX_TEST_ADMIN");
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + "/../tools/pantrix-admin";
    p.start(program, args);
    // A tool that cannot start is recorded as a failure, but the caller still goes on to write
    // input and wait.
    EXPECT_TRUE(p.waitForStarted()) << "PANTRIX_TEST_ADMIN not set or not runnable";
    // The input goes in before the write channel closes. Closing it gives the tool end-of-input,
    // so a command such as sql, which reads its statements from standard input, stops reading
    // instead of waiting for more.
    p.write(input);
    p.closeWriteChannel();
}

AdminRun finishAdmin(QProcess& p)
{
    // Waits at most 120000 ms, that is two minutes, for the tool to end.
    p.waitForFinished(120000);
    // The exit code is used only for a normal exit. A crash or a kill becomes -1, as in the
    // default of AdminRun.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Starts the tool and waits for it in one call. Tests that must run several tools at once call
// startAdmin and finishAdmin separately instead.
AdminRun admin(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    startAdmin(p, args, input);
    return finishAdmin(p);
}

// install must write the settings file (version 4.45, standalone status 1) and a master database
// in which the store list can be filled and read back.
TEST(AdminInstall, WritesTheSettingsFileAndAnEmptyMasterDatabase)
{
    QTemporaryDir root;
    const AdminRun r = admin({"install", "--root", root.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    SettingsFile ini(root.filePath("Pantrix.ini"));
    EXPECT_EQ(ini.readString("Version", "CurrVersion"), "4.45");
    EXPECT_EQ(ini.readInteger("Status", "bStandalone", -1), 1);
    ASSERT_TRUE(QFile::exists(root.filePath("fb_util.ssm")));

    // The master database is queried in dialect 3, as selectRows does further down. The
    // generator's first value is 1, so the inserted row reads back with key 1.
    const AdminRun q
        = admin({"sql", "--dialect", "3", root.filePath("fb_util.ssm")},
                "INSERT INTO DATABASES (PRKEY, DBCAPTION, DBPATH) VALUES (GEN_ID(DATABASES_PRKEY_GEN,1), 'Склад', '/x.fdb');\n"
                "SELECT PRKEY, DBCAPTION, DBPATH FROM DATABASES;");
    ASSERT_EQ(q.exitCode, 0) << q.err.toStdString();
    // One row, its three columns joined by tabs and ended by a newline.
    EXPECT_EQ(q.out, "1\tСклад\t/x.fdb\n");
}

// A second install keeps the standalone status written by hand and the rows of the store list. It
// only sets the version back to 4.45.
TEST(AdminInstall, RunningAgainKeepsTheModeAndTheStoreList)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    {
        SettingsFile ini(root.filePath("Pantrix.ini"));
        ini.writeInteger("Status", "bStandalone", 0);
        ini.writeString("Version", "CurrVersion", "4.40");
    }
    // The exit code is not checked here. The COUNT at the end shows whether the row is there and
    // survived the second install.
    admin({"sql", "--dialect", "3", root.filePath("fb_util.ssm")},
          "INSERT INTO DATABASES (PRKEY, DBCAPTION, DBPATH) VALUES (1, 'A', '/a.fdb');");
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    SettingsFile ini(root.filePath("Pantrix.ini"));
    EXPECT_EQ(ini.readInteger("Status", "bStandalone", -1), 0);
    EXPECT_EQ(ini.readString("Version", "CurrVersion"), "4.45");
    EXPECT_EQ(admin({"sql", "--dialect", "3", root.filePath("fb_util.ssm")}, "SELECT COUNT(*) FROM DATABASES;").out, "1\n");
}

// Without --dialect the statements run in dialect one, so the double-quoted "Мука" is a string.
// The input also covers: a semicolon inside quotes, a newline inside a value, a trailing comment
// holding a semicolon, and a block run under the SET TERM terminator ^.
TEST(AdminSql, RunsStatementsInDialectOneAndPrintsRowsTabSeparated)
{
    TestStore store;
    const AdminRun r = admin({"sql", store.path()},
                             "INSERT INTO TVR (PRKEY, NAM, PRICE, DAT1) VALUES (1, 'a;b', 12.3456, '13.12.2026');\n"
                             "INSERT INTO TVR (PRKEY, NAM, NOTE) VALUES (2, \"Мука\", 'две\nстроки');  -- comment; here\n"
                             "SET TERM ^ ;\n"
                             "EXECUTE BLOCK AS BEGIN UPDATE TVR SET RATE = 1.5 WHERE PRKEY = 1; END^\n"
                             "SET TERM ; ^\n"
                             "SELECT PRKEY, NAM, PRICE, RATE, DAT1, NOTE FROM TVR ORDER BY PRKEY;");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Row 1 ends in a tab because its NOTE is empty. Row 2 has three empty fields for PRICE, RATE
    // and DAT1, which it never set. The newline stored in NOTE is printed as a backslash and n, so
    // every row stays on one line.
    EXPECT_EQ(r.out, "1\ta;b\t12.3456\t1.5\t13.12.2026\t\n2\tМука\t\t\t\tдве\\nстроки\n");
}

TEST(AdminSql, ErrorsEndWithStatusOneAndTheServersText)
{
    TestStore store;
    // A negative quantity in a DETAIL row makes the store raise E_NOQUANT. The test expects both
    // the exception name and its message on standard error.
    const AdminRun r = admin({"sql", store.path()}, "INSERT INTO DETAIL (PRKEY, KOL) VALUES (1, -5);");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("E_NOQUANT")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Заявленного количества товара нет на складе!")) << r.err.toStdString();
    // Status 2 marks wrong use of the tool: sql with no database, or a command that does not
    // exist. Status 1 is kept for errors of the server.
    EXPECT_EQ(admin({"sql"}).exitCode, 2);
    EXPECT_EQ(admin({"frobnicate"}).exitCode, 2);
}

TEST(AdminSql, SplitsOnlyOutsideLiteralsAndComments)
{
    EXPECT_EQ(admin::SplitStatements("SELECT ';' FROM A; /* ; */ SELECT \";\" FROM B;\n-- ;\nSELECT 1 FROM C"),
              (QStringList{"SELECT ';' FROM A", "SELECT \";\" FROM B", "SELECT 1 FROM C"}));
    // The SET TERM lines themselves are not returned. The procedure body keeps its inner semicolon
    // because ^ ends it. After SET TERM ; ^ the semicolon ends statements again.
    EXPECT_EQ(admin::SplitStatements("SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nSELECT 1 FROM R;"),
              (QStringList{"CREATE PROCEDURE P AS BEGIN EXIT; END", "SELECT 1 FROM R"}));
}

} // namespace

namespace {

// Always writes script.txt in the given folder, so a second call with the same folder replaces the
// first script. Returns the path for the run-script command.
QString writeScript(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("script.txt");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// A script is a command line followed by body lines ended by a line holding ^. The CRLF line
// endings are accepted. The test expects :NAM to take the value written in the parentheses of
// ExecSQLParams, and the row to be readable from another connection after TransactionCommit().
TEST(AdminRunScript, RunsTheCommandLanguageOnAStore)
{
    TestStore store;
    QTemporaryDir dir;
    const QString script = writeScript(dir,
                                       "Comment()\r\nUpdate to 3.10\r\n^\r\n"
                                       "ExecSQLParams(Администратор,)\r\nINSERT INTO TVR (PRKEY, NAM) VALUES (1, :NAM)\r\n^\r\n"
                                       "TransactionCommit()\r\n");
    const AdminRun r = admin({"run-script", store.path(), script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(store.scalar("SELECT NAM FROM TVR WHERE PRKEY = 1"), "Администратор");
}

TEST(AdminRunScript, ErrorsPrintTheCauseAndTheLineAndEndWithStatusOne)
{
    TestStore store;
    QTemporaryDir dir;
    const QString script = writeScript(dir,
                                       "ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (1)\n^\nTransactionCommit()\n"
                                       "ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (2)\n^\n\nFrobnicate()\n");
    // The script commits PRKEY 1 and then inserts PRKEY 2 without a commit before the unknown
    // command stops it.
    const AdminRun r = admin({"run-script", store.path(), script});
    EXPECT_EQ(r.exitCode, 1);
    // Standard error holds exactly two lines: the cause, then the line of the exception.
    EXPECT_EQ(r.err, "Command \"Frobnicate\" not found!\nException at line 8\n");
    // Only "1" is left: the uncommitted insert of PRKEY 2 is not kept when the unknown command
    // ends the run.
    EXPECT_EQ(store.scalar("SELECT LIST(PRKEY) FROM TVR"), "1");

    // A missing script argument is wrong use and gives status 2. A script path that does not exist
    // is a run-time error and gives status 1, with the path in the message.
    EXPECT_EQ(admin({"run-script", store.path()}).exitCode, 2);
    const AdminRun missing = admin({"run-script", store.path(), dir.filePath("none.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.txt")) << missing.err.toStdString();
}

// Three cases are refused with status 1 and an exact message: a device, a folder, and a regular
// file one byte over the limit.
TEST(AdminRunScriptFile, OnlyARegularFileOfAtMostFourMegabytesIsRead)
{
    TestStore store;
    QTemporaryDir dir;
    QFile big(dir.filePath("big.uql"));
    // resize sets the size to 4 * 1024 * 1024 + 1 = 4194305 bytes, one byte past 4 MB. The file is
    // closed before the tool opens it.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(4 * 1024 * 1024 + 1));
    big.close();
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {"/dev/zero", "Файл \"/dev/zero\" не прочитан: это не обычный файл. Укажите файл сценария.\n"},
        {dir.path(), QString("Файл \"%1\" не прочитан: это не обычный файл. Укажите файл сценария.\n").arg(dir.path())},
        {big.fileName(),
         QString("Файл \"%1\" не прочитан: он больше 4 МБ, сценарий не бывает таким большим. "
                 "Укажите файл сценария.\n")
             .arg(big.fileName())},
    };
    for (const auto& c : cases) {
        // Labels each failure with the path of its case, since all cases share one loop.
        SCOPED_TRACE(c.path.toStdString());
        const AdminRun r = admin({"run-script", store.path(), c.path});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.error);
    }
}

// COMMIT and ROLLBACK statements end the tool's transaction instead of ending
// the process.
struct TransactionStatementCase {
    const char* name;
    const char* statement;
    // The rows of TVR, in order and joined by commas, that the second half of the test expects
    // after the script.
    const char* scriptLeaves; // rows after a script that inserts 3, runs the statement, inserts 4
};
// Lets the test framework print the parameter by its name. The generated test names use that same
// name.
void PrintTo(const TransactionStatementCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminTransactionStatement : public ::testing::TestWithParam<TransactionStatementCase> { };

// Each statement is run twice: once through sql, between two inserts, and once through run-script,
// between two ExecSQL inserts. In both runs the tool must go on after the statement and end with
// status 0.
TEST_P(AdminTransactionStatement, EndsTheTransactionAndGoesOn)
{
    const TransactionStatementCase& c = GetParam();
    TestStore store;
    const AdminRun q = admin({"sql", store.path()},
                             QStringLiteral("INSERT INTO TVR (PRKEY) VALUES (1);\n%1;\n"
                                            "INSERT INTO TVR (PRKEY) VALUES (2);\n"
                                            "SELECT PRKEY FROM TVR ORDER BY PRKEY;\n")
                                 .arg(c.statement)
                                 .toUtf8());
    ASSERT_EQ(q.exitCode, 0) << q.err.toStdString();
    // Rows 1 and 2 are expected for the ROLLBACK cases too, so under sql the row inserted before
    // the statement stays.
    EXPECT_EQ(q.out, "1\n2\n");

    QTemporaryDir dir;
    const QString script = writeScript(dir,
                                       QStringLiteral("ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (3)\n^\n"
                                                      "ExecSQL()\n%1\n^\n"
                                                      "ExecSQL()\nINSERT INTO TVR (PRKEY) VALUES (4)\n^\n")
                                           .arg(c.statement)
                                           .toUtf8());
    const AdminRun r = admin({"run-script", store.path(), script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The store already holds 1 and 2 from the sql run. A COMMIT form keeps script row 3 and a
    // ROLLBACK form drops it. Row 4 is inserted after the statement in every case.
    EXPECT_EQ(store.scalar("SELECT LIST(PRKEY, ',') FROM (SELECT PRKEY FROM TVR ORDER BY PRKEY)"), c.scriptLeaves);
}

INSTANTIATE_TEST_SUITE_P(Table, AdminTransactionStatement,
                         ::testing::Values(TransactionStatementCase{"Commit", "COMMIT", "1,2,3,4"},
                                           TransactionStatementCase{"CommitLowerCase", "commit", "1,2,3,4"},
                                           TransactionStatementCase{"CommitWork", "COMMIT WORK", "1,2,3,4"},
                                           TransactionStatementCase{"CommitRetainLowerCase", "commit retain", "1,2,3,4"},
                                           TransactionStatementCase{"Rollback", "ROLLBACK", "1,2,4"},
                                           TransactionStatementCase{"RollbackWorkLowerCase", "rollback work", "1,2,4"},
                                           TransactionStatementCase{"RollbackRetain", "ROLLBACK RETAIN", "1,2,4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdminTransactionStatementRefused, RetainingIsNotFirebirdSyntaxAndSetTransactionIsTheTools)
{
    TestStore store;
    // RETAINING is refused with status 1, and the error names the word.
    const AdminRun retaining = admin({"sql", store.path()}, "ROLLBACK RETAINING;");
    EXPECT_EQ(retaining.exitCode, 1);
    EXPECT_TRUE(retaining.err.contains("RETAINING")) << retaining.err.toStdString();

    QTemporaryDir dir;
    const AdminRun set = admin({"run-script", store.path(), writeScript(dir, "ExecSQL()\nset transaction\n^\n")});
    EXPECT_EQ(set.exitCode, 1);
    // SET TRANSACTION inside a script is refused with status 1, and the Russian message is
    // expected at the very start of standard error.
    EXPECT_TRUE(set.err.startsWith("Оператор SET TRANSACTION здесь не выполняется")) << set.err.toStdString();
}

} // namespace

namespace {

QString lastLine(const QString& text)
{
    // Empty parts are skipped, so a trailing newline does not make the last line empty. Text with
    // no lines at all gives an empty string.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

// Opens a connection of its own in the given dialect. The tests use 3 for the master database and
// 1 for a store. Each column is returned as the text of its value, row by row.
QList<QStringList> selectRows(const QString& database, int dialect, const QString& sql)
{
    fb::ConnectParams p;
    p.database = database;
    p.dialect = dialect;
    fb::Database db;
    db.attach(p);
    QList<QStringList> result;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row.append(st.value(i).toString());
            result.append(row);
        }
    }
    db.detach();
    return result;
}

struct CreateStoreCase {
    const char* name;
    // The value given to --kind. The two fields after it are the Store_Price and
    // Production_Storehouse values expected in the new store's list.
    QString kind;
    QString storePrice;
    QString production;
};
void PrintTo(const CreateStoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminCreateStore : public ::testing::TestWithParam<CreateStoreCase> { };

// In a freshly installed folder, the first store file is numbered 1 under Databases. Its path must
// be the last line printed, and it must be the only row of the store list.
TEST_P(AdminCreateStore, CreatesRegistersAndPrintsThePathLast)
{
    const CreateStoreCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);

    const AdminRun r = admin({"create-store", "--root", root.path(), "--caption", "Склад №1", "--kind", c.kind});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString path = root.filePath("Databases/Pantrix1.fdb");
    EXPECT_EQ(lastLine(r.out), path);

    EXPECT_EQ(selectRows(root.filePath("fb_util.ssm"), 3, "SELECT DBCAPTION, DBPATH FROM DATABASES"),
              (QList<QStringList>{{"Склад №1", path}}));
    // The store's own settings live in the ETC list of PARTS row 0. They are read with
    // ReadListValue.
    const QList<QStringList> etc = selectRows(path, 1, "SELECT ETC FROM PARTS WHERE PRKEY=0");
    ASSERT_EQ(etc.size(), 1);
    EXPECT_EQ(ReadListValue(etc[0][0], "StoreCapt"), "Склад №1");
    EXPECT_EQ(ReadListValue(etc[0][0], "DBVersion"), "4.45");
    EXPECT_EQ(ReadListValue(etc[0][0], "Store_Price"), c.storePrice);
    EXPECT_EQ(ReadListValue(etc[0][0], "Production_Storehouse"), c.production);
    // The new store must also hold 12 rows of PRINTFORMS.
    EXPECT_EQ(selectRows(path, 1, "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"12"}}));
    // The backup copies the program makes after a creation (single-user mode).
    for (const QString copy : {"Reserv", "Yesterday", "Week"})
        EXPECT_TRUE(QFileInfo(root.filePath("Databases/" + copy + "/Pantrix1.gbk")).isFile()) << copy.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdminCreateStore,
                         ::testing::Values(CreateStoreCase{"Sale", "sale", "0", ""},
                                           CreateStoreCase{"Purchase", "purchase", "1", ""},
                                           CreateStoreCase{"Production", "production", "1", "-1"}),
                         [](const ::testing::TestParamInfo<CreateStoreCase>& info) { return std::string(info.param.name); });

// --folder puts the store in the given folder. The number is not counted from 1 there: with an
// empty file numbered 4 already present, the new store takes number 5.
TEST(AdminCreateStoreFolder, GoesIntoTheGivenFolderWithTheNextNumber)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    const QString folder = root.filePath("Shops");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Creates an empty file numbered 4. The temporary QFile closes it at the end of the statement.
    QFile(folder + "/Pantrix4.fdb").open(QIODevice::WriteOnly);

    const AdminRun r
        = admin({"create-store", "--root", root.path(), "--caption", "Второй", "--kind", "sale", "--folder", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lastLine(r.out), folder + "/Pantrix5.fdb");
    EXPECT_EQ(selectRows(root.filePath("fb_util.ssm"), 3, "SELECT DBPATH FROM DATABASES"),
              (QList<QStringList>{{folder + "/Pantrix5.fdb"}}));
}

struct CreateStoreUsageCase {
    const char* name;
    QStringList args;
};
void PrintTo(const CreateStoreUsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminCreateStoreUsage : public ::testing::TestWithParam<CreateStoreUsageCase> { };

// Each wrong call must end with status 2 and print the create-store usage. It must also leave no
// .fdb file under Databases and no row in the master's store list.
TEST_P(AdminCreateStoreUsage, WrongArgumentsCreateNothing)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    const AdminRun r = admin(QStringList{"create-store", "--root", root.path()} + GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("usage: pantrix-admin create-store")) << r.err.toStdString();
    EXPECT_TRUE(QDir(root.filePath("Databases")).entryList({"*.fdb"}).isEmpty());
    EXPECT_EQ(selectRows(root.filePath("fb_util.ssm"), 3, "SELECT COUNT(*) FROM DATABASES"), (QList<QStringList>{{"0"}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdminCreateStoreUsage,
                         ::testing::Values(CreateStoreUsageCase{"NoCaption", {"--kind", "sale"}},
                                           CreateStoreUsageCase{"UnknownKind", {"--caption", "A", "--kind", "retail"}},
                                           CreateStoreUsageCase{"NoKind", {"--caption", "A"}},
                                           CreateStoreUsageCase{"ExtraArgument", {"--caption", "A", "--kind", "sale", "extra"}}),
                         [](const ::testing::TestParamInfo<CreateStoreUsageCase>& info) { return std::string(info.param.name); });

// Three rounds of three creations started at once in the same folder. All nine must succeed with
// different files.
TEST(AdminCreateStoreParallel, RacingCreationsInOneFolderAllSucceedWithFilesOfTheirOwn)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    QStringList paths;
    for (int round = 0; round < 3; ++round) {
        QProcess runs[3];
        // All three processes are started before any is waited for, so they run at the same time.
        for (int i = 0; i < 3; ++i)
            startAdmin(
                runs[i],
                {"create-store", "--root", root.path(), "--caption", QString("Склад %1.%2").arg(round).arg(i), "--kind", "sale"});
        for (QProcess& run : runs) {
            const AdminRun r = finishAdmin(run);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            // The path is the last line each run printed.
            paths.append(lastLine(r.out));
        }
    }
    paths.sort();
    // A set of 9 means no two runs printed the same path.
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 9) << paths.join(' ').toStdString();
    QStringList registered;
    for (const QStringList& row : selectRows(root.filePath("fb_util.ssm"), 3, "SELECT DBPATH FROM DATABASES"))
        registered.append(row[0]);
    registered.sort();
    // After both lists are sorted, equality means each file printed was registered exactly once
    // and nothing else was registered.
    EXPECT_EQ(registered, paths);
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}

// A creation killed half-way leaves no half-made store under a store's name,
// only a file named as a leftover; a later creation removes it once nobody
// has written it for a day.
TEST(AdminCreateStoreKilled, LeavesNoHalfMadeStoreAndTheLeftoverGoesADayLater)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    const QString folder = root.filePath("Databases");
    const QStringList create{"create-store", "--root", root.path(), "--caption", "Склад", "--kind", "sale"};
    // Counts only finished store names. A leftover starts with a tilde and so never matches
    // Pantrix*.fdb.
    const auto storeFiles = [&] { return QDir(folder).entryList({"Pantrix*.fdb"}, QDir::Files); };
    const auto registered = [&] {
        QStringList names;
        for (const QStringList& row : selectRows(root.filePath("fb_util.ssm"), 3, "SELECT DBPATH FROM DATABASES"))
            names.append(QFileInfo(row[0]).fileName());
        names.sort();
        return names;
    };
    // The killed creations use an engine lock folder of their own: a process
    // killed inside the engine must not disturb the tests running beside it.
    QTemporaryDir lockFolder;
    QProcessEnvironment killedEnvironment = QProcessEnvironment::systemEnvironment();
    // The killed runs get their own FIREBIRD_LOCK folder. The tool started later without this
    // environment uses the default.
    killedEnvironment.insert("FIREBIRD_LOCK", lockFolder.path());
    QString leftover;
    // Up to 10 tries, stopping at the first run caught with a leftover file present.
    for (int run = 0; run < 10 && leftover.isEmpty(); ++run) {
        QProcess creation;
        creation.setProcessEnvironment(killedEnvironment);
        startAdmin(creation, create);
        QElapsedTimer waited;
        waited.start();
        // Killed as soon as its file is there, while the store is being made.
        while (creation.state() == QProcess::Running && waited.elapsed() < 60000) {
            const QStringList files = QDir(folder).entryList({"~pantrix-*.fdb"}, QDir::Files);
            if (!files.isEmpty()) {
                ::kill(pid_t(creation.processId()), SIGKILL);
                leftover = folder + "/" + files.first();
                break;
            }
            QThread::msleep(2);
        }
        creation.waitForFinished(60000);
        // Whether it was caught or not, the store files on disk must match the store list name for
        // name.
        EXPECT_EQ(storeFiles(), registered());
    }
    ASSERT_FALSE(leftover.isEmpty()) << "no creation could be caught half-way";
    ASSERT_TRUE(QFileInfo::exists(leftover));

    // Written a moment ago: it may be a creation still running, and stays.
    AdminRun r = admin(create);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(leftover));
    EXPECT_EQ(storeFiles(), registered());
    // Nobody wrote it for two days: the next creation removes it.
    {
        QFile file(leftover);
        // The file is opened because setFileTime works only on an open file. Opening it for
        // ReadWrite also leaves its content as it was.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Two days back is past the one-day limit, so the next creation may remove the file.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    r = admin(create);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(storeFiles(), registered());
    // No file starting with ~pantrix- is left after that creation, its own included.
    EXPECT_TRUE(QDir(folder).entryList({"~pantrix-*"}, QDir::Files).isEmpty());
}

TEST(AdminCreateStoreCaption, LongerThanTheListHoldsIsRefusedAtOnceInRussian)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    // A caption of 300 characters is refused with status 2. The message gives the length and the
    // limit of 150.
    const AdminRun r = admin({"create-store", "--root", root.path(), "--caption", QString(300, QChar(u'я')), "--kind", "sale"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Название склада слишком длинное: 300 символов, а можно не больше 150")) << r.err.toStdString();
    // The Databases folder must hold no entries at all, so neither a store nor a backup folder was
    // made.
    EXPECT_TRUE(QDir(root.filePath("Databases")).isEmpty());
    EXPECT_EQ(selectRows(root.filePath("fb_util.ssm"), 3, "SELECT COUNT(*) FROM DATABASES"), (QList<QStringList>{{"0"}}));
}

TEST(AdminCreateStoreFailure, UnreachableMasterEndsWithStatusOneAndLeavesNoFile)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    // A master file that is no database: the store is made, then its registration fails.
    QFile master(root.filePath("fb_util.ssm"));
    ASSERT_TRUE(master.open(QIODevice::WriteOnly | QIODevice::Truncate));
    master.write("not a database");
    master.close();
    const AdminRun r = admin({"create-store", "--root", root.path(), "--caption", "A", "--kind", "sale"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("fb_util.ssm")) << r.err.toStdString();
    // No .fdb file is left, so the store made before the registration failed does not stay.
    EXPECT_TRUE(QDir(root.filePath("Databases")).entryList({"*.fdb"}).isEmpty());
}

} // namespace

namespace {

// Wrong arguments end with status 2 and change nothing; "{store}" stands for a
// store database, "{root}" for a prepared program folder.
struct WrongArgumentsCase {
    const char* name;
    // The placeholders "{store}" and "{root}" are replaced by real paths before the run.
    QStringList args;
};
void PrintTo(const WrongArgumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdminWrongArguments : public ::testing::TestWithParam<WrongArgumentsCase> { };

TEST_P(AdminWrongArguments, EndWithStatusTwo)
{
    TestStore store;
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    QStringList args = GetParam().args;
    // replaceInStrings returns the list, so the two replacements chain on the same copy.
    args.replaceInStrings("{store}", store.path()).replaceInStrings("{root}", root.path());
    // The input holds an INSERT. If a wrong sql call still ran the statement, the count below
    // would not be 0.
    const AdminRun r = admin(args, "INSERT INTO TVR (PRKEY) VALUES (1);");
    // Exit status 2 is expected, with the usage text on standard error.
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("usage: pantrix-admin")) << r.err.toStdString();
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR"), "0");
    EXPECT_TRUE(QDir(root.filePath("Databases")).entryList({"*.fdb"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdminWrongArguments,
    ::testing::Values(
        WrongArgumentsCase{"InstallRootWithoutValue", {"install", "--root"}},
        WrongArgumentsCase{"InstallEmptyRoot", {"install", "--root", ""}},
        WrongArgumentsCase{"SqlDialectTwo", {"sql", "--dialect", "2", "{store}"}},
        WrongArgumentsCase{"SqlDialectNoNumber", {"sql", "--dialect", "x", "{store}"}},
        WrongArgumentsCase{"SqlUserWithoutValue", {"sql", "{store}", "--user"}},
        WrongArgumentsCase{"RunScriptRootWithoutValue", {"run-script", "{store}", "{root}/Pantrix.ini", "--root"}},
        WrongArgumentsCase{"CreateStoreEmptyCaption", {"create-store", "--root", "{root}", "--caption", "", "--kind", "sale"}},
        WrongArgumentsCase{"CreateStoreBlankCaption", {"create-store", "--root", "{root}", "--caption", " ", "--kind", "sale"}},
        WrongArgumentsCase{"CreateStoreCaptionWithoutValue", {"create-store", "--root", "{root}", "--caption", "--kind", "sale"}},
        WrongArgumentsCase{"CreateStoreEmptyRoot", {"create-store", "--root", "", "--caption", "A", "--kind", "sale"}},
        WrongArgumentsCase{"UpgradeFromWithoutValue", {"upgrade", "{store}", "--from"}}),
    [](const ::testing::TestParamInfo<WrongArgumentsCase>& info) { return std::string(info.param.name); });

TEST(AdminCreateStoreUnprepared, SaysTheInstallationIsMissingAndHowToPrepareIt)
{
    QTemporaryDir root;
    // %1 appears twice and takes the folder; %2 takes the missing file. arg(a, b) fills both in
    // one call.
    const QString message = QString("Программа не установлена в папке %1: нет файла %2. "
                                    "Подготовьте папку командой pantrix-admin install --root %1 и повторите.\n");
    AdminRun r = admin({"create-store", "--root", root.path(), "--caption", "A", "--kind", "sale"});
    EXPECT_EQ(r.exitCode, 1);
    // With no settings file at all, the message names the settings file.
    EXPECT_EQ(r.err, message.arg(root.path(), "Pantrix.ini"));

    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    // After install, removing only the master makes the message name the master instead.
    ASSERT_TRUE(QFile::remove(root.filePath("fb_util.ssm")));
    r = admin({"create-store", "--root", root.path(), "--caption", "A", "--kind", "sale"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, message.arg(root.path(), "fb_util.ssm"));
    EXPECT_TRUE(QDir(root.filePath("Databases")).entryList({"*.fdb"}).isEmpty());
}

// check compares each goods card with its document lines and each document's payment with its
// payment documents. It prints one line for each difference, then a summary, and ends with status
// 1 when any difference exists.
TEST(AdminCheck, ListsTheDifferencesInRussianAndSaysWhetherThereAreAny)
{
    NewStore store;
    store.exec({"INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP,USLUG,MINUS) VALUES (11,'Мука','кг',0,0,0,0)",
                "INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SUCH,SPROD) VALUES (1,1,'2024-03-01',2,'7',40,48)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (1,1,11,4,10,12)"});
    const AdminRun clean = admin({"check", store.path()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_EQ(clean.out, "Проверено: товаров 1, документов 1, строк производства 0; расхождений: 0\n");

    // The card's quantity is set to 5 while the lines hold 4. The document's paid sum is set to 3
    // while no payment document exists. These are the two differences expected.
    store.exec({"UPDATE KARTS SET KOL=5 WHERE TVR=11", "UPDATE OPER SET SUM1=3 WHERE PRKEY=1"});
    const AdminRun found = admin({"check", store.path()});
    EXPECT_EQ(found.exitCode, 1);
    // The document is named by its kind, its number and its date written day first with dots, then
    // its key. The summary line comes last.
    EXPECT_EQ(found.out,
              "Товар \"Мука\" (код 11): на карточке 5, по строкам документов 4\n"
              "Приход № 7 от 01.03.2024 (код 1): оплачено 3, по документам оплаты 0\n"
              "Проверено: товаров 1, документов 1, строк производства 0; расхождений: 2\n");
    // check without a store path is wrong use, status 2.
    EXPECT_EQ(admin({"check"}).exitCode, 2);
}

// The engine's figures of the indexes, made when the store was new and its
// tables empty, are made anew from the rows the store holds.
TEST(AdminCheck, MakesTheIndexFiguresOfTheStoreAnew)
{
    NewStore store;
    // Inserts 40 documents. TYP alternates between 1 and 2, and each DAT1 is one day later than
    // the last.
    store.exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 40) DO BEGIN "
                       "INSERT INTO OPER (PRKEY,TYP,DAT1) VALUES (:I, 1 + MOD(:I, 2), CAST('2024-01-01' AS TIMESTAMP) + :I); "
                       "I = I + 1; END END"));
    const QString figure = "SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'OPER_TYPIDX'";
    // The index figure is 0 before check, as it was when the store was new.
    ASSERT_EQ(store.scalar(figure), "0");
    const AdminRun checked = admin({"check", store.path()});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();
    // The run must write nothing to standard error.
    EXPECT_EQ(checked.err, "");
    // 40 documents, each of its own kind and date: one key in 40.
    EXPECT_NEAR(store.scalar(figure).toDouble(), 1.0 / 40, 1e-6);
}

// With --verify, a copy of a store that fails validation is refused. The previous copy in the
// Reserv place must stay byte for byte.
TEST(AdminBackup, AVerifiedCopyOfADamagedStoreFailsAndThePreviousCopyStays)
{
    NewStore store;
    store.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                              "INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) "
                              "VALUES (:I, 'товар ' || :I, 'шт', 0, 0, 0, 0); I = I + 1; END END"));
    const QString copy = BackupCopies::CopyPath(store.path(), "Reserv");
    // The verified backup of the sound store goes to the Reserv copy path and prints that path.
    const AdminRun made = admin({"backup", store.path(), "--verify"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, copy + "\n");
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The good copy's bytes are kept to prove later that the refused run left them untouched.
    const QByteArray good = file.readAll();
    file.close();

    // The relation id of TVR is read from the system tables, so that DamageIndexPages damages
    // pages of that table. It must report more than 0 pages.
    const QString relation = store.scalar("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TVR'");
    ASSERT_GT(DamageIndexPages(store.path(), relation.toInt()), 0);
    const AdminRun refused = admin({"backup", store.path(), "--verify"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Проверка базы данных нашла ошибки")) << refused.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == good);
    file.close();
    // Another file by name; unchecked, the engine's backup takes the damaged store.
    QTemporaryDir other;
    // With --to and no --verify, the backup of the damaged store succeeds.
    EXPECT_EQ(admin({"backup", store.path(), "--to", other.filePath("x.gbk")}).exitCode, 0);

    // The good copy brings the store back, sound.
    const AdminRun restored = admin({"restore", copy, store.path()});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_TRUE(fb::Validate({}, store.path()).isEmpty());
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR"), "3000");
    // Restoring from a file that does not exist ends with status 1.
    EXPECT_EQ(admin({"restore", other.filePath("none.gbk"), store.path()}).exitCode, 1);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened. A target that does not exist before or after
    // a run therefore compares as unchanged.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT inside a helper returning void ends only the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A copy written over a database destroys it: a named target that is a
// database (the store itself, a store of the list, any other) is refused, and
// so is a file that is no copy unless --replace says so.
TEST(AdminBackup, ATargetThatIsADatabaseOrAnotherFileIsRefused)
{
    // Two stores are made in one prepared folder. Store A is the source of every backup in the
    // test.
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    const AdminRun a = admin({"create-store", "--root", root.path(), "--caption", "А", "--kind", "sale"});
    const AdminRun b = admin({"create-store", "--root", root.path(), "--caption", "Б", "--kind", "sale"});
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    // The path is the last line of the output. trimmed drops the final newline first, so split
    // does not give an empty last entry.
    const QString storeA = a.out.trimmed().split('\n').last();
    const QString storeB = b.out.trimmed().split('\n').last();
    // B's file is away for a while: it stays a store of the list.
    const QString away = root.filePath("away.fdb");
    // Store B's path no longer exists but stays in the store list. The refusal must come from the
    // list, not from the file.
    ASSERT_TRUE(QFile::rename(storeB, away));
    NewStore unregistered;
    const QString text = root.filePath("notes.txt");
    writeFile(text, "не архив");

    struct Case {
        QString target;
        QStringList extra;
        QString message;
    };
    // The refusals are: the store itself, a listed store, a database outside the list even with
    // --replace, an existing file that is no copy without --replace, and a folder even with
    // --replace.
    const Case cases[] = {
        {storeA, {}, "Нельзя записать архив в файл \"" + storeA + "\": это сама база данных."},
        {storeB, {}, "Нельзя записать архив в файл \"" + storeB + "\": это база данных из списка складов."},
        {unregistered.path(), {"--replace"}, "Нельзя записать архив в файл \"" + unregistered.path() + "\": это база данных."},
        {text,
         {},
         "Файл \"" + text
             + "\" уже существует и не является архивом базы данных: он не заменяется.\n"
               "Чтобы заменить его архивом, повторите команду с --replace."},
        {root.path(), {"--replace"}, "Нельзя записать архив в \"" + root.path() + "\": это папка."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QByteArray before = fileBytes(c.target);
        const AdminRun r = admin(QStringList{"backup", "--root", root.path(), storeA, "--to", c.target} + c.extra);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message + "\n");
        // A refused run must leave the target exactly as it was, including a target that did not
        // exist.
        EXPECT_TRUE(fileBytes(c.target) == before);
    }
    // The refused backup to B's path did not create a file there.
    EXPECT_FALSE(QFileInfo::exists(storeB));
    // The unregistered store still has its row 0 of PARTS after being refused as a target.
    EXPECT_EQ(unregistered.scalar("SELECT COUNT(*) FROM PARTS WHERE PRKEY = 0"), "1");

    // Asked to, the other file is replaced; a copy replaces an older copy.
    AdminRun r = admin({"backup", "--root", root.path(), storeA, "--to", text, "--replace"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With --replace, the text file is replaced and now counts as a backup file.
    EXPECT_TRUE(BackupCopies::IsBackupFile(text));
    // A target that is already a copy is replaced without --replace.
    r = admin({"backup", "--root", root.path(), storeA, "--to", text});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // --replace given with no --to is wrong use, status 2.
    EXPECT_EQ(admin({"backup", "--root", root.path(), storeA, "--replace"}).exitCode, 2);
}

// A copy cut short is refused with its reason and the store stays, also when
// the tool's input is a terminal nobody types into.
TEST(AdminRestore, ACutCopyLeavesTheStoreAndAsksNothing)
{
    NewStore store;
    store.exec(
        QStringLiteral("INSERT INTO TVR (PRKEY, LNAM, EI, TYP, LGROUP, USLUG, MINUS) VALUES (1, 'остается', 'шт', 0, 0, 0, 0)"));
    QTemporaryDir other;
    const QString copy = other.filePath("copy.gbk");
    ASSERT_EQ(admin({"backup", store.path(), "--to", copy}).exitCode, 0);
    const QByteArray good = fileBytes(copy);
    const QString cut = other.filePath("cut.gbk");
    // The cut copy holds the first half of the good copy's bytes, rounded down.
    writeFile(cut, good.left(good.size() / 2));
    // The store is changed after the copy. The value left after a failed restore shows whether the
    // store was touched.
    store.exec(QStringLiteral("UPDATE TVR SET LNAM = 'после копии' WHERE PRKEY = 1"));

    QProcess p;
    QString program = qEnvironmentVariable("PANTRIX_TEST_ADMIN");
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + "/../tools/pantrix-admin";
    // Started here rather than through startAdmin, so the write channel is never closed. The
    // tool's input stays open with nothing on it.
    p.start(program, {"restore", cut, store.path()});
    ASSERT_TRUE(p.waitForStarted());
    // The input stays open and silent.
    const bool finished = p.waitForFinished(30000);
    // A run still going after 30000 ms is killed before the failing assertion, so no process is
    // left behind.
    if (!finished)
        p.kill();
    ASSERT_TRUE(finished) << "the restore waits for input";
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message names the cut file and says that restoring from it did not reach the end.
    EXPECT_TRUE(err.contains("Архив \"" + cut + "\" неполный или поврежден: восстановление из него не дошло до конца.\n"))
        << err.toStdString();
    // Nothing of the engine's question for the next volume, no line that
    // returns to its start on a terminal.
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(err.contains('\r')) << err.toStdString();
    EXPECT_EQ(store.scalar("SELECT LNAM FROM TVR WHERE PRKEY = 1"), "после копии");
    // The store's folder must hold only its own file, with nothing left from the failed restore.
    EXPECT_EQ(QDir(QFileInfo(store.path()).path()).entryList(QDir::Files), QStringList{"store.fdb"});

    // Restoring from the whole copy brings back the value the row had when the copy was made.
    const AdminRun restored = admin({"restore", copy, store.path()});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(store.scalar("SELECT LNAM FROM TVR WHERE PRKEY = 1"), "остается");
}

} // namespace

namespace {

// What failed while the system ended the program waits for its next start;
// doctor reports it until then.
TEST(AdminDoctor, ReportsWhatFailedWhenTheSystemEndedTheProgram)
{
    QTemporaryDir root;
    ASSERT_EQ(admin({"install", "--root", root.path()}).exitCode, 0);
    // In a freshly installed folder, doctor finds nothing and ends with status 0.
    EXPECT_EQ(admin({"doctor", "--root", root.path()}).exitCode, 0);
    QFile record(QDir(root.path()).filePath("EndProblems.txt"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The record is written into the program folder as a line followed by a blank line.
    record.write("15.12.2026 01:00:00 Не хватает места на диске для файла \"/srv/Reserv/S.gbk\"\n\n");
    record.close();
    const AdminRun doctor = admin({"doctor", "--root", root.path()});
    // With a record present, doctor ends with status 1 and prints the recorded line after its
    // Russian lead-in, on standard output.
    EXPECT_EQ(doctor.exitCode, 1);
    EXPECT_TRUE(doctor.out.contains("Когда система в прошлый раз завершала программу, не всё удалось: 15.12.2026 01:00:00 "
                                    "Не хватает места на диске"))
        << doctor.out.toStdString();
}

} // namespace
