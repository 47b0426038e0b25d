#pragma once

#include <QObject>

class QSocketNotifier;

// Requests to end the program from the system (SIGTERM when a desktop logs
// out or the system shuts down, SIGINT, SIGHUP) delivered as a Qt signal on
// the main thread, so that the program can leave as its own "Выход" does:
// settings saved, exit backups made, the engine closed.
//
// BlockTerminationSignals() must run first thing in main(), before any other
// thread starts (the database engine's among them): threads inherit the mask,
// so no handler runs for these signals, the engine's neither (it would shut
// its connections and leave the process running). The signals wait in the
// kernel until TerminationSignals reads them. Child processes get the
// signals unblocked again.
void BlockTerminationSignals();

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // One of the blocked signals arrived (its number).
    void requested(int signal);

private:
    void readPending();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
