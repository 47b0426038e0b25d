#pragma once

#include <QString>

#include <functional>

namespace fb {

// Client-side statement tracing, the source of the SQL monitor. Only statement
// texts and actions are reported: never parameter values, blob contents or
// connection parameters (passwords).
struct TraceEvent {
    enum class Kind {
        Connect,
        Disconnect,
        Prepare,
        Execute,
        Fetch,
        StartTransaction,
        Commit,
        CommitRetaining,
        Rollback,
        RollbackRetaining,
        Error
    };
    Kind kind;
    QString database; // the connection string without credentials
    QString sql; // statement text for Prepare/Execute, empty otherwise
    qint64 elapsedUs = 0;
    QString errorText; // for Error
};

using TraceHook = std::function<void(const TraceEvent&)>;

// Installs the hook (an empty function removes it). One hook per process.
void SetTraceHook(TraceHook hook);
bool TraceEnabled();
void Trace(const TraceEvent& event);

QString TraceKindName(TraceEvent::Kind kind);

} // namespace fb
