#pragma once

#include "db/fb/Trace.h"

#include <functional>

// The client offers one trace hook per process; the hub holds it while anyone
// listens and hands every event to each listener in turn. The hook is installed
// when the first listener arrives and removed when the last one leaves, so that
// statements cost nothing extra while no monitor is open.
//
// Events arrive in the thread that uses the connection; the program talks to
// its databases from the GUI thread only, and so do the listeners.
class SqlTraceHub {
public:
    using Listener = std::function<void(const fb::TraceEvent&)>;

    // Returns an id for unsubscribe (never 0).
    static int subscribe(Listener listener);
    // Unknown ids and 0 are ignored. Safe to call from inside a listener.
    static void unsubscribe(int id);
    static int listenerCount();
};
