// The program as a process: a request to end from the system (SIGTERM,
// SIGINT, SIGHUP) ends it as "Выход" does, with the exit backups made.
#include "support/BuiltPrograms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Gives true only when the admin tool ends normally with exit code 0 within 120 s; a failed start,
// a crash or a timeout all give false.
bool RunAdmin(const QStringList& arguments)
{
    QProcess p;
    p.start(BuiltProgram("PANTRIX_TEST_ADMIN"), arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The newest change of a file below the folder (invalid when there is none).
QDateTime NewestChange(const QString& folder)
{
    // Stays invalid until the first file is seen, so the first file found always sets it.
    QDateTime newest;
    // Only files are compared, folders' own times are not, and files in nested folders count too.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QDateTime changed = QFileInfo(it.next()).lastModified();
        if (!newest.isValid() || changed > newest)
            newest = changed;
    }
    return newest;
}

// The parameter is the signal number sent to the running program.
class ProgramSignal : public ::testing::TestWithParam<int> { };

TEST_P(ProgramSignal, EndsTheRunAsExitDoes)
{
    // Skips rather than fails when either program was not built.
    if (BuiltProgram("PANTRIX_TEST_PROGRAM").isEmpty() || BuiltProgram("PANTRIX_TEST_ADMIN").isEmpty())
        GTEST_SKIP() << "the program is not built";
    // The root holds the installation and its store; the runtime folder gives this run its own
    // socket folder, so no other running copy answers here.
    QTemporaryDir root;
    QTemporaryDir runtime;
    // The install must come first: the store is created inside the installed root.
    ASSERT_TRUE(RunAdmin({"install", "--root", root.path()}));
    ASSERT_TRUE(RunAdmin({"create-store", "--caption", "Магазин", "--kind", "sale", "--root", root.path()}));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PANTRIX_HOME", root.path());
    // Offscreen lets the main window come up without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    program.setProcessEnvironment(env);
    // The program's own output goes straight to the test's log.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(BuiltProgram("PANTRIX_TEST_PROGRAM"), {});
    ASSERT_TRUE(program.waitForStarted(20000));

    // The main window is up once the program answers other copies.
    const QDir sockets(QDir(runtime.path()).filePath("Pantrix"));
    // Up to 600 waits of 100 ms, about 60 s; QDir::System is what lists the socket entries.
    for (int i = 0; i < 600 && sockets.entryList(QDir::System).isEmpty(); ++i)
        QThread::msleep(100);
    ASSERT_FALSE(sockets.entryList(QDir::System).isEmpty()) << "the program did not come up";
    const QString reserv = QDir(root.path()).filePath("Databases/Reserv");
    // May be invalid when no backup exists yet; the final check accepts that case.
    const QDateTime before = NewestChange(reserv);
    QThread::msleep(1100); // file times count in seconds on some file systems

    // Sends the signal to the process the way the system would, not through the window.
    ASSERT_EQ(::kill(pid_t(program.processId()), GetParam()), 0);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program is still running";
    // NormalExit with code 0 means the program handled the signal and returned, rather than being
    // ended by it.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QDateTime after = NewestChange(reserv);
    ASSERT_TRUE(after.isValid()) << "no exit backup";
    // A later newest time means an exit backup was written or rewritten during this run.
    EXPECT_TRUE(!before.isValid() || after > before) << "the exit backup was not made";
}

// Names each case by its signal, so a run shows it as
// Signals/ProgramSignal.EndsTheRunAsExitDoes/Term and so on.
INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& info) {
    return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hangup");
});

// A second copy started on the store the first one shows (single-user mode):
// the first comes to the front, the second ends at once without a message.
TEST(ProgramCopies, ASecondCopyOnTheSameStoreRaisesTheFirstAndEnds)
{
    if (BuiltProgram("PANTRIX_TEST_PROGRAM").isEmpty() || BuiltProgram("PANTRIX_TEST_ADMIN").isEmpty())
        GTEST_SKIP() << "the program is not built";
    QTemporaryDir root;
    QTemporaryDir runtime;
    ASSERT_TRUE(RunAdmin({"install", "--root", root.path()}));
    ASSERT_TRUE(RunAdmin({"create-store", "--caption", "Магазин", "--kind", "sale", "--root", root.path()}));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PANTRIX_HOME", root.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());

    // Same environment for both copies, so the second finds the first's root and socket folder.
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(BuiltProgram("PANTRIX_TEST_PROGRAM"), {});
    ASSERT_TRUE(first.waitForStarted(20000));
    const QDir sockets(QDir(runtime.path()).filePath("Pantrix"));
    for (int i = 0; i < 600 && sockets.entryList(QDir::System).isEmpty(); ++i)
        QThread::msleep(100);
    ASSERT_FALSE(sockets.entryList(QDir::System).isEmpty()) << "the first copy did not come up";

    // Several tries: the outcome must not depend on timing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(BuiltProgram("PANTRIX_TEST_PROGRAM"), {"B1"});
        ASSERT_TRUE(second.waitForStarted(20000));
        // A copy that did not end is killed before the assertion leaves the test.
        const bool ended = second.waitForFinished(60000);
        if (!ended)
            second.kill();
        ASSERT_TRUE(ended) << "the second copy did not end (a message box waits?)";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // After every attempt the first copy must still run: the second must not have ended it.
        EXPECT_EQ(first.state(), QProcess::Running);
    }

    // The first copy is ended with SIGTERM, the same path the signal test checks, and must exit
    // with code 0.
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
