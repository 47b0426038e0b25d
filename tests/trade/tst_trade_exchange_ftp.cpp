// The exchange buffer on an FTP server on loopback: documents both ways,
// hostile names in the listing, a server that drops the connection or stops
// answering in the middle of a download, a wrong password, a cancelled
// transfer.
#include "ExchangeStores.h"
#include "FtpTestServer.h"

#include "core/UserError.h"
#include "platform/FtpClient.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace trade;

// The warnings written while it lives.
class WarningLog {
public:
    // The constructor installs keep as the process-wide message handler and keeps the one it
    // replaced. Lines is cleared so that each log starts empty, even if an earlier WarningLog left
    // lines in the shared static list.
    WarningLog() : m_previous(qInstallMessageHandler(&WarningLog::keep)) { Lines().clear(); }
    // Restores the handler that was active before, so warnings after this object's scope go where
    // they went before.
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    QString text() const { return Lines().join(QLatin1Char('\n')); }

private:
    // A function-local static holds the lines because keep is passed to qInstallMessageHandler as
    // a plain function pointer and cannot reach an instance.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Only warnings are kept. Debug, info and critical messages are dropped while the log
        // lives and are not passed on to the previous handler.
        if (type == QtWarningMsg)
            Lines().append(message);
    }
    QtMessageHandler m_previous;
};

// The message of the failure of `step` (empty when it did not fail), with the
// log it wrote: the user reads Russian only, the client's own text is logged.
struct Failure {
    QString message;
    QString log;
};
// Runs step under a fresh WarningLog. A UserError yields its message and the warnings logged up to
// the throw. A normal return yields both fields empty. Exceptions of any other type pass through
// to the caller.
Failure FailureOf(const std::function<void()>& step)
{
    const WarningLog log;
    try {
        step();
    } catch (const UserError& e) {
        // The text is read while log is still alive, before its destructor puts the previous
        // handler back.
        return {e.message(), log.text()};
    }
    return {};
}

class ExchangeFtpTest : public ExchangeStoresTest {
protected:
    // TMPDIR is set before the base SetUp runs, so everything the base creates already sees the
    // test's temporary folder.
    void SetUp() override
    {
        // Fetched copies land in a temporary folder the test can look into.
        tempFolder = root.path() + QStringLiteral("/tmp");
        QDir().mkpath(tempFolder);
        // qgetenv returns a null array when the variable is unset. TearDown relies on this to tell
        // an unset variable from one set to an empty value.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempFolder.toLocal8Bit());
        ExchangeStoresTest::SetUp();
    }
    void TearDown() override
    {
        ExchangeStoresTest::TearDown();
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    FtpSettings settings(const FtpTestServer& server) const
    {
        // The stall timeout of 2 seconds is what ends a download from the hanging server in the
        // test below.
        FtpSettings s{server.server(), QStringLiteral("store"), QStringLiteral("s3cret-pass")};
        s.connectTimeoutSeconds = 5;
        s.stallTimeoutSeconds = 2;
        return s;
    }
    // Only plain files are counted, so the entries . and .. never make the folder look non-empty.
    QStringList tempFiles() const { return QDir(tempFolder).entryList(QDir::Files); }

    // A file of the exchange form with bytes enough for a slow transfer.
    static void putLargeFile(const FtpTestServer& server, const QString& name)
    {
        QFile file(server.root() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This writes 2 * 1024 * 1024 = 2,097,152 bytes of 'x'. QFile closes the file when it goes
        // out of scope.
        file.write(QByteArray(2 * 1024 * 1024, 'x'));
    }

    QString tempFolder;
    QByteArray oldTmp;
};

TEST_F(ExchangeFtpTest, DocumentsTravelBothWaysThroughTheServer)
{
    FtpTestServer server(root.path());
    // A port of zero means the server never started listening.
    ASSERT_GT(server.port(), 0);
    FtpClient clientA(settings(server));
    clientA.connectToServer();
    // The status is compared in lower case, so the check does not depend on the letter case of the
    // client's text.
    EXPECT_EQ(clientA.lastStatus().toLower(), QStringLiteral("connection established"));
    FtpExchangeBuffer bufferA(clientA);
    const QString sent = sendWaybill(bufferA);
    EXPECT_EQ(server.files(), QStringList{sent});
    // After the upload, the server holds exactly the one file under the name sendWaybill returned.
    EXPECT_TRUE(tempFiles().isEmpty()); // the local copy of the upload is gone

    FtpClient clientB(settings(server));
    clientB.connectToServer();
    FtpExchangeBuffer bufferB(clientB);
    const QList<TNameImportFile> listed = ListExchangeFiles(*other, bufferB, ExchangeKind::Waybill, true);
    ASSERT_EQ(listed.size(), 1);
    // Fetch copies the file into the system temporary directory, which SetUp pointed at
    // tempFolder.
    const QString local = bufferB.Fetch(listed[0].FileName);
    EXPECT_TRUE(local.startsWith(tempFolder));
    TDingerDataIntermediate grid;
    LoadExchangeFile(grid, local);
    const ReceivedDocument doc = ImportExchangeDocument(*other, ReadReceivedDocument(grid),
                                                        {2001, ExchangeKind::Waybill, 101, listed[0].ExchangeKey, {}});
    EXPECT_EQ(doc.lines.size(), 2);
    // The two lines of the waybill land as two DETAIL rows under LKOP 2001, the key given in the
    // import record above.
    EXPECT_EQ(otherStore.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=2001")), QStringLiteral("2"));
    // Release drops the local copy and Remove deletes the file on the server. Only after both are
    // the server and the temporary folder empty.
    bufferB.Release(local);
    bufferB.Remove(listed[0].FileName);
    EXPECT_TRUE(server.files().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());

    // The order back from B to A.
    ExchangeDocument order;
    order.kind = ExchangeKind::Order;
    order.number = QStringLiteral("З-4");
    order.date = QDate(2024, 3, 7);
    order.lines = {{QStringLiteral("Кефир"), QStringLiteral("шт"), {}, Money::fromInt(4), {}, {}, {}}};
    TDingerDataIntermediate orderGrid;
    BuildExchangeGrid(orderGrid, order);
    // B sends the order under 101, and A lists it through its own store and buffer.
    SendExchangeDocument(*other, bufferB, ExchangeKind::Order, 101, orderGrid);
    const QList<TNameImportFile> requests = ListExchangeFiles(*dm, bufferA, ExchangeKind::Order, true);
    ASSERT_EQ(requests.size(), 1);
    const QString requestCopy = bufferA.Fetch(requests[0].FileName);
    TDingerDataIntermediate requestGrid;
    LoadExchangeFile(requestGrid, requestCopy);
    EXPECT_EQ(ReadReceivedDocument(requestGrid).lines.value(0).name, QStringLiteral("Кефир"));
    bufferA.Release(requestCopy);
}

TEST_F(ExchangeFtpTest, HostileNamesInTheListingAreNeverUsed)
{
    // In the "hostile" mode, the server puts names of its own into the listing next to the real
    // file.
    FtpTestServer server(root.path(), QStringLiteral("hostile"));
    ASSERT_GT(server.port(), 0);
    const QString good = QStringLiteral("s1_p1_1_20240101000000000.dgr");
    // The file is created empty. The temporary QFile closes it at the end of the statement.
    QFile(server.root() + QLatin1Char('/') + good).open(QIODevice::WriteOnly);
    FtpClient client(settings(server));
    client.connectToServer();
    // The raw listing carries more than one name, but the buffer's Names filters it down to the
    // single well-formed one.
    EXPECT_GT(client.listNames().size(), 1); // the server does offer them
    FtpExchangeBuffer buffer(client);
    EXPECT_EQ(buffer.Names(), QStringList{good});
    // Each name is tried on both the buffer and the bare client: a parent reference, a subfolder
    // path and a bare "..". Every one must be refused with UserError.
    for (const QString& hostile : {QStringLiteral("../evil_p1_1_20240101000000000.dgr"),
                                   QStringLiteral("sub/s1_p1_1_20240101000000000.dgr"), QStringLiteral("..")}) {
        EXPECT_THROW(buffer.Fetch(hostile), UserError);
        EXPECT_THROW(buffer.Remove(hostile), UserError);
        EXPECT_THROW(client.download(hostile, tempFolder + QStringLiteral("/x")), UserError);
        EXPECT_THROW(client.remove(hostile), UserError);
    }
    EXPECT_TRUE(tempFiles().isEmpty());
    // The refused Remove calls left the real file on the server untouched.
    EXPECT_TRUE(QFileInfo::exists(server.root() + QLatin1Char('/') + good));
}

TEST_F(ExchangeFtpTest, AServerThatDropsOrStopsAnsweringEndsTheDownloadWithAMessage)
{
    const QString name = QStringLiteral("s1_p1_1_20240101000000000.dgr");
    for (const QString& mode : {QStringLiteral("drop"), QStringLiteral("hang")}) {
        // Each mode gets its own root subfolder, so the two servers never share files.
        FtpTestServer server(root.path() + QLatin1Char('/') + mode, mode);
        ASSERT_GT(server.port(), 0) << mode.toStdString();
        putLargeFile(server, name);
        FtpClient client(settings(server));
        client.connectToServer();
        FtpExchangeBuffer buffer(client);
        const Failure failure = FailureOf([&] { buffer.Fetch(name); });
        // Both the dropped connection and the silent server give the same Russian message. The
        // client's own detail goes only to the log.
        EXPECT_EQ(failure.message, QStringLiteral("FTP-сервер перестал отвечать. Операция прервана.")) << mode.toStdString();
        EXPECT_TRUE(failure.log.startsWith(QStringLiteral("FTP download failed: "))) << failure.log.toStdString();
        // Nothing half-fetched is left where a reader could take it.
        EXPECT_TRUE(tempFiles().isEmpty()) << mode.toStdString() << tempFiles().join(' ').toStdString();
    }
}

TEST_F(ExchangeFtpTest, WrongPasswordAndCancelGiveMessagesWithoutThePassword)
{
    FtpTestServer server(root.path());
    ASSERT_GT(server.port(), 0);
    FtpSettings wrong = settings(server);
    wrong.password = QStringLiteral("wrong-secret-xyz");
    // The server answers a refused logon after a pause of its own.
    wrong.stallTimeoutSeconds = 6;
    FtpClient refused(wrong);
    Failure failure = FailureOf([&] { refused.connectToServer(); });
    EXPECT_EQ(failure.message, QStringLiteral("FTP-сервер отклонил имя пользователя или пароль."));
    EXPECT_TRUE(failure.log.startsWith(QStringLiteral("FTP connect failed: "))) << failure.log.toStdString();
    // The wrong password must appear neither in the logged text nor in the client's status.
    EXPECT_FALSE(failure.log.contains(QStringLiteral("wrong-secret-xyz")));
    EXPECT_NE(refused.lastStatus().toLower(), QStringLiteral("connection established"));
    EXPECT_FALSE(refused.lastStatus().contains(QStringLiteral("wrong-secret-xyz")));

    // No server on the port: the Russian sentence alone.
    FtpSettings nowhere = settings(server);
    // Nothing listens on port 1 of loopback, so the connection is refused outright.
    nowhere.server = QStringLiteral("127.0.0.1:1");
    FtpClient absent(nowhere);
    failure = FailureOf([&] { absent.connectToServer(); });
    EXPECT_EQ(failure.message, QStringLiteral("Не удается найти FTP-сервер!"));
    EXPECT_FALSE(failure.log.isEmpty());

    const QString name = QStringLiteral("s1_p1_1_20240101000000000.dgr");
    putLargeFile(server, name);
    FtpClient client(settings(server));
    client.connectToServer();
    // A progress callback that returns false asks the client to stop at its first report. Fetch
    // must then throw, mark the client cancelled and leave no partial file behind.
    client.setProgress([](qint64, qint64) { return false; });
    FtpExchangeBuffer buffer(client);
    try {
        buffer.Fetch(name);
        ADD_FAILURE() << "not cancelled";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Операция прервана."));
    }
    EXPECT_TRUE(client.cancelled());
    EXPECT_TRUE(tempFiles().isEmpty());
}
