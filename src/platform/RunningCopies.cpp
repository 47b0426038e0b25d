/*
 * Lets copies of the program on one computer find and signal each other through local sockets in a
 * shared folder. TRunningCopy listens on a socket named after the program, the process number and
 * a serial. It reads one request line per connection, answers with one line and disconnects. ask
 * sends a request and runs a local event loop until a newline arrives, the socket fails or closes,
 * or the timeout passes. FindProgramWindows asks every socket for the caption and then the file.
 */
#include "platform/RunningCopies.h"

#include "platform/ProgramRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString g_folder;
// Counts listen calls in this process, so several TRunningCopy objects in one process get distinct
// socket names.
int g_serial = 0;

// An answer must come within this time; a copy that is busy longer counts as
// not running.
constexpr int AnswerTimeoutMs = 3000;
constexpr int CaptionLength = 128;

const QByteArray CaptionRequest = "caption\n";
const QByteArray RaiseRequest = "raise\n";
const QByteArray FileRequest = "file\n";

QString socketPrefix()
{
    return ProgramName() + QLatin1Char('.');
}

struct Reply {
    bool connected = false;
    bool answered = false;
    QString text;
};

// Sends one request and waits for the one-line answer.
Reply ask(const QString& serverName, const QByteArray& request)
{
    Reply reply;
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray received;
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        reply.connected = true;
        socket.write(request);
        socket.flush();
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        if (received.contains('\n')) {
            reply.answered = true;
            loop.quit();
        }
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] { loop.quit(); });
    QTimer::singleShot(AnswerTimeoutMs, &loop, &QEventLoop::quit);
    socket.connectToServer(serverName);
    // When connectToServer fails at once, the socket is already unconnected and the flag unset.
    // The loop is then not entered, and the reply stays unanswered.
    if (socket.state() != QLocalSocket::UnconnectedState || reply.connected)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Data may still be buffered when the loop ended on a disconnect or the timeout; a newline in
    // it still counts as an answer.
    received += socket.readAll();
    if (!reply.answered && received.contains('\n'))
        reply.answered = true;
    if (reply.answered)
        reply.text = QString::fromUtf8(received.left(received.indexOf('\n')));
    // A socket file that nobody serves, or that refuses the connection, belongs to no live copy
    // and is deleted so that later searches skip it. A timeout alone removes nothing.
    if (!reply.connected) {
        const auto error = socket.error();
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            QFile::remove(serverName); // left behind by a copy that ended
    }
    socket.abort();
    return reply;
}

} // namespace

QString StoreFileKey(const QString& connectionName)
{
    const QString name = connectionName.trimmed();
    // "host:path" or "host/port:path"; a plain path starts with "/".
    const qsizetype colon = name.startsWith(QLatin1Char('/')) ? -1 : name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        const QString real = QFileInfo(name).canonicalFilePath();
        // canonicalFilePath is empty for a path that does not exist; such a path is only cleaned.
        return real.isEmpty() ? QDir::cleanPath(name) : real;
    }
    return name.left(colon).toLower() + QLatin1Char(':') + QDir::cleanPath(name.mid(colon + 1));
}

QString RunningCopiesFolder()
{
    QString folder = g_folder;
    if (folder.isEmpty()) {
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty())
            runtime = QDir::tempPath();
        folder = QDir(runtime).filePath(ProgramName());
    }
    QDir().mkpath(folder);
    return folder;
}

void SetRunningCopiesFolder(const QString& folder)
{
    g_folder = folder;
}

TRunningCopy::TRunningCopy(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_server(new QLocalServer(this))
{
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            // Data may have arrived before readyRead was connected, so it is answered at once.
            if (socket->bytesAvailable() > 0)
                answer(socket);
        }
    });
}

TRunningCopy::~TRunningCopy()
{
    m_server->close();
}

bool TRunningCopy::listen()
{
    if (m_server->isListening())
        return true;
    QDir().mkpath(m_folder);
    const QString name = QDir(m_folder).filePath(
        QStringLiteral("%1%2.%3").arg(socketPrefix()).arg(QCoreApplication::applicationPid()).arg(++g_serial));
    // A leftover socket file of the same name would make listen fail, so it is removed first.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool TRunningCopy::isListening() const
{
    return m_server->isListening();
}

QString TRunningCopy::serverName() const
{
    return m_server->fullServerName();
}

void TRunningCopy::answer(QLocalSocket* socket)
{
    // A partial line waits here; answer runs again on the next readyRead.
    if (!socket->canReadLine())
        return;
    const QByteArray request = socket->readLine();
    if (request == CaptionRequest) {
        QString caption = storeCaption.left(CaptionLength);
        caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
        socket->write(caption.toUtf8() + '\n');
    } else if (request == FileRequest) {
        QString file = storeFile;
        file.replace(QLatin1Char('\n'), QLatin1Char(' '));
        socket->write(file.toUtf8() + '\n');
    } else if (request == RaiseRequest) {
        // The answer is flushed before the callback runs.
        socket->write("ok\n");
        socket->flush();
        if (raise)
            raise();
    } else {
        // An unknown request gets an empty line, which the asker still counts as an answer.
        socket->write("\n");
    }
    socket->flush();
    socket->disconnectFromServer();
}

QList<TProgramWindow> FindProgramWindows(const QString& folder)
{
    QList<TProgramWindow> windows;
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({socketPrefix() + QLatin1Char('*')}, QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString serverName = dir.filePath(name);
        const Reply reply = ask(serverName, CaptionRequest);
        if (!reply.answered)
            continue;
        // Only a copy that answered the caption request is asked for its file; a missing file
        // answer leaves storeFile empty.
        const Reply file = ask(serverName, FileRequest);
        windows.append({serverName, reply.text, file.answered ? file.text : QString()});
    }
    return windows;
}

bool RaiseProgramWindow(const QString& serverName)
{
    return ask(serverName, RaiseRequest).answered;
}
