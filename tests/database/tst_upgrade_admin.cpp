// "pantrix-admin upgrade": one store brought forward from the command line.

#include "tst_upgrade_support.h"

#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace upgradetest;

namespace {

// Result of one run of the command-line tool. exitCode stays -1 unless the process ended normally,
// so a crash or a timeout never passes for a real exit status.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QString adminProgram()
{
    // The environment variable takes precedence. Otherwise the tool is looked for in the tools
    // folder beside the test binary's folder.
    QString program = qEnvironmentVariable("PANTRIX_TEST_ADMIN");
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + "/../tools/pantrix-admin";
    // An empty string means the tool is missing or not executable, and every test here checks for
    // it and skips.
    return QFileInfo(program).isExecutable() ? program : QString();
}

// Runs the tool with args and gathers its exit code and its stdout and stderr, read as UTF-8.
AdminRun admin(const QStringList& args)
{
    QProcess p;
    p.start(adminProgram(), args);
    EXPECT_TRUE(p.waitForStarted());
    // Closing stdin at once keeps the tool from waiting on input that never comes.
    p.closeWriteChannel();
    // The wait is capped at 120 seconds. If the tool is still running after that, exitStatus is
    // not NormalExit and the result is -1.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Brings a 4.33 store up through every step above it. The output opens and closes with the store's
// version and has one line per step that ran.
TEST(AdminUpgrade, RunsTheStepsAboveTheStoresVersionAndPrintsThem)
{
    if (adminProgram().isEmpty())
        GTEST_SKIP() << "pantrix-admin is not built";
    TempRoot root;
    OldStore store("4.33", root.file("Databases/A.fdb"));
    const AdminRun r = admin({"upgrade", "--root", root.path(), store.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Store version: 4.33\nUpdate to 4.37\nUpdate to 4.40\nUpdate to 4.45\nStore version: 4.45\n");
    EXPECT_EQ(storeVersion(store.params()), "4.45");
    EXPECT_EQ(scalar(store.params(), "SELECT COUNT(*) FROM PRINTFORMS"), "12");

    // Nothing left to do.
    const AdminRun again = admin({"upgrade", "--root", root.path(), store.path()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "Store version: 4.45\nStore version: 4.45\n");
}

TEST(AdminUpgrade, AFailureGivesItsTextAndStatusOneAndTheStoreKeepsItsLastGoodStep)
{
    if (adminProgram().isEmpty())
        GTEST_SKIP() << "pantrix-admin is not built";
    TempRoot root;
    OldStore store("4.21", root.file("Databases/B.fdb"));
    exec(store.params(),
         {"INSERT INTO PRICES (PRKEY, LTVR, PROD) VALUES (1, 5, 12.5)", "UPDATE OPTIONS SET VAL = '9' WHERE PRKEY = 3"});
    // Rounding code 9 in option row 3 makes step 4.23 fail on the stored price. The tool then
    // exits with status 1 and reports both the cause and the script's line.
    const AdminRun r = admin({"upgrade", "--root", root.path(), store.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("rounding code 9")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Exception at line")) << r.err.toStdString();
    // A step's line appears only once the step succeeded, so the failed 4.23 prints none and the
    // stamp stays 4.21.
    EXPECT_EQ(r.out, "Store version: 4.21\nStore version: 4.21\n");

    // Once the option is mended, the same command resumes at 4.23 and runs to 4.45.
    exec(store.params(), {"UPDATE OPTIONS SET VAL = '1' WHERE PRKEY = 3"});
    const AdminRun again = admin({"upgrade", "--root", root.path(), store.path()});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith("Store version: 4.21\nUpdate to 4.23\n")) << again.out.toStdString();
    EXPECT_TRUE(again.out.endsWith("Update to 4.40\nUpdate to 4.45\nStore version: 4.45\n")) << again.out.toStdString();
}

// With DBVersion cleared, the tool exits 1, names the --from option and leaves the stamp empty.
// Given "--from 4.37" it prints "none" as the starting version and runs only 4.40 and 4.45.
TEST(AdminUpgrade, AStoreWithoutVersionNeedsTheVersionGiven)
{
    if (adminProgram().isEmpty())
        GTEST_SKIP() << "pantrix-admin is not built";
    TempRoot root;
    OldStore store("4.37", root.file("Databases/C.fdb"));
    setStoreOption(store.params(), "DBVersion", QString());
    const AdminRun r = admin({"upgrade", "--root", root.path(), store.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--from")) << r.err.toStdString();
    EXPECT_EQ(storeVersion(store.params()), "");

    const AdminRun given = admin({"upgrade", "--root", root.path(), "--from", "4.37", store.path()});
    EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, "Store version: none\nUpdate to 4.40\nUpdate to 4.45\nStore version: 4.45\n");

    // Malformed use exits with status 2: a --from value that is not a version, or no store path at
    // all.
    EXPECT_EQ(admin({"upgrade", "--from", "x", store.path()}).exitCode, 2);
    EXPECT_EQ(admin({"upgrade"}).exitCode, 2);
}
