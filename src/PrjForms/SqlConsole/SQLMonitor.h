#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fb {
class Database;
struct TraceEvent;
} // namespace fb

// The SQL monitor: a log of the statements, transactions, connects and errors
// the program sends over one connection, one line per event. Never shows
// parameter values, blob contents or connection parameters: the trace carries
// statement texts only, and server error texts are cut to what names the fault.
//
// Not modal; several may be open, each receiving every event. Closing hides the
// window and stops its logging until it is shown again. The connection must
// outlive the window (the store connection lives for the whole run).
class TfrmSQLMonitor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSQLMonitor(fb::Database& db, QWidget* parent = nullptr);
    ~TfrmSQLMonitor() override;

    QPlainTextEdit* log() const { return m_log; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* pauseButton() const { return m_pause; }
    QLabel* traceFlagsLabel() const { return m_flags; }
    bool isListening() const { return m_listener != 0; }

    // The log line of an event at a moment; empty for the events that are not
    // logged (prepare and fetch).
    static QString TraceLine(const fb::TraceEvent& event, const QDateTime& at);
    // A server error text as the log shows it: on one line, without the values
    // the server quotes from the data or the parameters.
    static QString ErrorSummary(const QString& errorText);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void listen();
    void stopListening();
    void onTrace(const fb::TraceEvent& event);

    fb::Database& m_db;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_pause = nullptr;
    QLabel* m_flags = nullptr;
    int m_listener = 0;
};
