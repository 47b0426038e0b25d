#pragma once

#include "db/fb/Database.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

class QThread;

// Reads one row (an aggregate: totals) on a connection of its own in a thread
// of its own, so that the window that asked goes on at once and shows the row
// when it comes.
//
// The connection is made on the first run with the parameters given and kept
// until the object goes; every run reads in a read-only read-committed
// transaction of its own. A run is a list of statements tried in turn: the
// first one the server accepts gives the row. Starting a run cancels the one
// under way, whose result is then dropped, as is a run's cancelled with
// cancel(); the object going away cancels the run and waits for its thread.
class BackgroundSelect : public QObject {
    Q_OBJECT
public:
    explicit BackgroundSelect(fb::ConnectParams params, QObject* parent = nullptr);
    ~BackgroundSelect() override;

    // Starts a run with the parameters (by name; a statement takes those it
    // names) and returns its number.
    int start(const QList<QStringList>& statements, const QHash<QString, QVariant>& params);
    // Cancels the run under way; its result never arrives.
    void cancel();
    // A run was started and its result has not arrived yet.
    bool busy() const { return m_waiting != 0; }
    // Number of the latest run.
    int latestRun() const { return m_latest; }

signals:
    // The latest run ended: ok with the row's values, or every statement
    // failed (error: the last failure's text).
    void finished(int run, bool ok, const QVariantList& row, const QString& error);

private:
    struct Shared;
    void deliver(int run, bool ok, const QVariantList& row, const QString& error);

    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives in m_thread: runs are queued to it
    int m_latest = 0;
    int m_waiting = 0;
};
