/*
 * Keeps one table, created on first use, from class name to a page factory and a window opener.
 * Registering either kind clears the other, so a name is at most one kind at a time, and looking
 * up an unknown name or the other kind gives an empty function.
 */
#include "widgets/FormRegistry.h"

#include <QHash>

namespace FormRegistry {

namespace {

struct Entry {
    PaneFactory pane;
    WindowOpener window;
};

QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> map;
    return map;
}

} // namespace

void RegisterPane(const QString& className, PaneFactory factory)
{
    // operator[] adds an empty entry for a name not seen before.
    Entry& e = entries()[className];
    e.pane = std::move(factory);
    e.window = {};
}

void RegisterWindow(const QString& className, WindowOpener opener)
{
    Entry& e = entries()[className];
    e.window = std::move(opener);
    e.pane = {};
}

void Unregister(const QString& className)
{
    entries().remove(className);
}

PaneFactory Pane(const QString& className)
{
    const auto it = entries().constFind(className);
    return it == entries().cend() ? PaneFactory() : it->pane;
}

WindowOpener Window(const QString& className)
{
    const auto it = entries().constFind(className);
    return it == entries().cend() ? WindowOpener() : it->window;
}

QStringList RegisteredNames()
{
    QStringList names = entries().keys();
    names.sort();
    return names;
}

} // namespace FormRegistry
