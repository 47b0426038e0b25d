#include "SqlConsole/SqlTraceHub.h"

#include <QList>

#include <utility>

namespace {

struct Entry {
    int id;
    SqlTraceHub::Listener listener;
};

QList<Entry>& listeners()
{
    static QList<Entry> list;
    return list;
}

int nextId = 1;
// Depth of dispatch calls running: the hook is not replaced while it runs.
int dispatching = 0;

void updateHook()
{
    if (dispatching > 0)
        return;
    if (listeners().isEmpty())
        fb::SetTraceHook({});
}

const Entry* find(int id)
{
    for (const Entry& e : listeners()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

void dispatch(const fb::TraceEvent& event)
{
    // A listener may subscribe or unsubscribe others while it runs: walk a
    // snapshot of the ids and skip those that left meanwhile.
    QList<int> ids;
    ids.reserve(listeners().size());
    for (const Entry& e : std::as_const(listeners()))
        ids.append(e.id);
    ++dispatching;
    struct Leave {
        ~Leave()
        {
            --dispatching;
            updateHook();
        }
    } leave;
    for (int id : std::as_const(ids)) {
        const Entry* e = find(id);
        if (!e)
            continue;
        // A copy: the listener may unsubscribe itself.
        const SqlTraceHub::Listener listener = e->listener;
        listener(event);
    }
}

} // namespace

int SqlTraceHub::subscribe(Listener listener)
{
    const int id = nextId++;
    listeners().append({id, std::move(listener)});
    // (Re)installed on every arrival: the hub is in force whenever a monitor opens.
    if (dispatching == 0)
        fb::SetTraceHook(&dispatch);
    return id;
}

void SqlTraceHub::unsubscribe(int id)
{
    QList<Entry>& list = listeners();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id) {
            list.removeAt(i);
            updateHook();
            return;
        }
    }
}

int SqlTraceHub::listenerCount()
{
    return int(listeners().size());
}
