#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The running copies of the program on this computer, as local sockets. Each
// copy listens on a local server whose socket lies in the running-copies
// folder; asked, it tells the store caption it shows, or comes to the front
// (what that means is its owner's business: `raise`), or tells the store's
// file (server and path), by which copies are matched: two stores may have
// the same caption. Requests and answers are
// single lines of UTF-8. Another copy is found only through that folder:
// sockets left behind by copies that ended are removed when they no longer
// answer.

// The folder of the running copies: the one set with SetRunningCopiesFolder,
// else "Pantrix" in the user's runtime folder. Made when missing.
QString RunningCopiesFolder();
// Replaces the folder (tests); an empty path returns to the default one.
void SetRunningCopiesFolder(const QString& folder);

// One running copy as the others see it.
struct TProgramWindow {
    QString serverName; // the copy's socket
    QString storeCaption; // the store its main window shows
    QString storeFile; // that store's file: its connection name (server and path)
};

// The key by which two connection names ("host[/port]:path" or a plain path)
// are the same store file: the server in lower case and the path without
// "." and ".." parts (a plain path that exists: its real path).
QString StoreFileKey(const QString& connectionName);

// This copy's side: answers the other copies.
class TRunningCopy : public QObject {
    Q_OBJECT
public:
    explicit TRunningCopy(const QString& folder = RunningCopiesFolder(), QObject* parent = nullptr);
    ~TRunningCopy() override;

    // Starts answering; false when the socket cannot be made.
    bool listen();
    bool isListening() const;
    QString serverName() const;

    // The store caption this copy shows (cut to 128 characters when asked).
    QString storeCaption;
    // The file of that store: the connection name it was opened by.
    QString storeFile;
    // Run when another copy asks this one to come to the front.
    std::function<void()> raise;

private:
    void answer(QLocalSocket* socket);

    QString m_folder;
    QLocalServer* m_server;
};

// Every copy registered in the folder (this one included) that answers, with
// the store it shows (caption and file), in the order of their socket names. Runs the event loop
// (without user input) while it waits for the answers, so that a copy in this
// same process answers too.
QList<TProgramWindow> FindProgramWindows(const QString& folder = RunningCopiesFolder());
// Asks a copy to come to the front; whether it answered.
bool RaiseProgramWindow(const QString& serverName);
