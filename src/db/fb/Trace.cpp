/*
 * Keeps the single process-wide trace hook and delivers trace events to it, moving each event onto
 * the application's thread when it is raised on another thread. The hook lives in a function-local
 * static, so it exists from first use regardless of static initialization order. SetTraceHook
 * replaces it, TraceEnabled reports whether one is installed, and TraceKindName gives each event
 * kind its display name.
 */
#include "db/fb/Trace.h"

#include <QCoreApplication>
#include <QThread>

namespace fb {

namespace {
TraceHook& hook()
{
    static TraceHook h;
    return h;
}
} // namespace

void SetTraceHook(TraceHook h)
{
    hook() = std::move(h);
}

bool TraceEnabled()
{
    return bool(hook());
}

void Trace(const TraceEvent& event)
{
    // The hook belongs to the application's thread: events of connections
    // working in other threads are handed over to it.
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the event goes straight to the
    // hook. Otherwise a copy of the event is captured in a lambda queued on the application
    // object, which calls Trace again from the event loop, this time on the right thread.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [event] { Trace(event); }, Qt::QueuedConnection);
        return;
    }
    // The hook is checked at delivery, so an event queued before the hook was removed is dropped.
    if (hook())
        hook()(event);
}

QString TraceKindName(TraceEvent::Kind kind)
{
    switch (kind) {
    case TraceEvent::Kind::Connect:
        return QStringLiteral("Connect");
    case TraceEvent::Kind::Disconnect:
        return QStringLiteral("Disconnect");
    case TraceEvent::Kind::Prepare:
        return QStringLiteral("Prepare");
    case TraceEvent::Kind::Execute:
        return QStringLiteral("Execute");
    case TraceEvent::Kind::Fetch:
        return QStringLiteral("Fetch");
    case TraceEvent::Kind::StartTransaction:
        return QStringLiteral("Start transaction");
    case TraceEvent::Kind::Commit:
        return QStringLiteral("Commit");
    case TraceEvent::Kind::CommitRetaining:
        return QStringLiteral("Commit retaining");
    case TraceEvent::Kind::Rollback:
        return QStringLiteral("Rollback");
    case TraceEvent::Kind::RollbackRetaining:
        return QStringLiteral("Rollback retaining");
    case TraceEvent::Kind::Error:
        return QStringLiteral("Error");
    }
    // Reached only for a value outside the listed kinds, which gets an empty name.
    return QString();
}

} // namespace fb
