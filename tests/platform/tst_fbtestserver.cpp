/*
 * Checks the test Firebird server helper against a real server, skipping every test when the
 * server is not installed. A running server is reached through the isql client, fed a script on
 * standard input, and through a raw TCP connection to its port. The script creates a dialect 1,
 * WIN1251 database in the server's data folder and prints tagged rows that the tests look for in
 * the output. The tests cover start and stop, a restart that keeps port and data, and two servers
 * whose ports, passwords and data folders differ.
 */
#include "support/FbTestServer.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

namespace {

struct IsqlRun {
    // Stays -1 when isql never started, and is set to -1 when it did not exit normally.
    int exitCode = -1;
    QString output;
};

// Runs isql-fb as a network client of the server with the script on its input.
IsqlRun runIsql(const QString& password, const QString& script)
{
    QProcess isql;
    // Error messages come on the same stream, so a failed run's reason shows in the assertion
    // output.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(FbTestServer::isqlProgram(), {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", password});
    IsqlRun run;
    if (!isql.waitForStarted(10000))
        return run;
    isql.write(script.toUtf8());
    // Closing input ends the script, so isql exits instead of waiting for more.
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    run.exitCode = isql.exitStatus() == QProcess::NormalExit ? isql.exitCode() : -1;
    run.output = QString::fromUtf8(isql.readAll());
    return run;
}

QString createStoreScript(const FbTestServer& server, const QString& fileName, const QString& name)
{
    // Each SELECT prefixes its value with a tag, "row:" or "dialect:", so the test can find it in
    // isql's mixed output.
    return QStringLiteral("SET SQL DIALECT 1;\n"
                          "CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1251;\n"
                          "CREATE TABLE PARTS (PRKEY INTEGER NOT NULL, NAME VARCHAR(40));\n"
                          "COMMIT;\n"
                          "INSERT INTO PARTS VALUES (1, '%2');\n"
                          "COMMIT;\n"
                          "SELECT 'row:' || NAME FROM PARTS WHERE PRKEY = 1;\n"
                          "SELECT 'dialect:' || MON$SQL_DIALECT FROM MON$DATABASE;\n")
        .arg(server.connectionString(server.dataDir() + QLatin1Char('/') + fileName), name);
}

// True if something listens on the local port within two seconds; used to show that a stopped
// server has let go of its port.
bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(2000);
}

class FbTestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test here is skipped when the server program is absent.
        if (!FbTestServer::available())
            GTEST_SKIP() << "the Firebird server is not installed";
    }
};

TEST_F(FbTestServerTest, ServesADialectOneWin1251Database)
{
    FbTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // host() is the loopback address and port joined by a slash, and connectionString() puts a
    // colon and the database path after it.
    EXPECT_EQ(server.host(), QStringLiteral("127.0.0.1/%1").arg(server.port()));
    EXPECT_EQ(server.connectionString("/x/s.fdb"), QStringLiteral("127.0.0.1/%1:/x/s.fdb").arg(server.port()));
    EXPECT_EQ(server.user(), "SYSDBA");

    const IsqlRun run = runIsql(server.password(), createStoreScript(server, "t.fdb", "Сахар-песок"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("row:Сахар-песок")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("dialect:1")) << run.output.toStdString();
    // The database file lands in the server's own data folder.
    EXPECT_TRUE(QFileInfo(server.dataDir() + "/t.fdb").isFile());

    const int port = server.port();
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(accepts(port));
}

// A restart keeps the port, so that clients' connection strings stay right,
// and the databases; the process is a new one.
TEST_F(FbTestServerTest, ARestartKeepsThePortAndTheDatabases)
{
    FbTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_EQ(runIsql(server.password(), createStoreScript(server, "r.fdb", "Мука")).exitCode, 0);
    const int port = server.port();
    const qint64 pid = server.pid();
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(server.restart(&error)) << error.toStdString();
    EXPECT_EQ(server.port(), port);
    // A new process, yet the same port, which accepts connections again once restart() returns.
    EXPECT_NE(server.pid(), pid);
    EXPECT_TRUE(accepts(port));
    const IsqlRun read = runIsql(server.password(),
                                 QStringLiteral("CONNECT '%1';\nSELECT 'row:' || NAME FROM PARTS;\n")
                                     .arg(server.connectionString(server.dataDir() + "/r.fdb")));
    EXPECT_TRUE(read.output.contains("row:Мука")) << read.output.toStdString();
    server.stop();
    // pid() is 0 once the server is stopped.
    EXPECT_EQ(server.pid(), 0);
}

TEST_F(FbTestServerTest, TwoServersRunSideBySide)
{
    FbTestServer first;
    FbTestServer second;
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    EXPECT_NE(first.port(), second.port());
    EXPECT_NE(first.password(), second.password());
    EXPECT_NE(first.dataDir(), second.dataDir());

    for (FbTestServer* server : {&first, &second}) {
        const IsqlRun run = runIsql(server->password(), createStoreScript(*server, "s.fdb", "Соль"));
        EXPECT_TRUE(run.output.contains("row:Соль")) << run.output.toStdString();
    }

    // Each server knows only its own password.
    const IsqlRun wrong
        = runIsql(first.password(), QStringLiteral("CONNECT '%1';\n").arg(second.connectionString(second.dataDir() + "/s.fdb")));
    // The check is on the server's error text for an unknown user or password.
    EXPECT_TRUE(wrong.output.contains("Your user name and password are not defined")) << wrong.output.toStdString();
}

} // namespace
