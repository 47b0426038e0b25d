#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TdtmdlDataStoreProto;
class TfrmPane;

// The pages and windows the main window opens, by their class names. Each
// library registers its own at start (before the main window is created);
// a command whose class is not registered shows a placeholder page instead.
namespace FormRegistry {

// Creates a page with the main window as owner.
using PaneFactory = std::function<TfrmPane*(TdtmdlDataStoreProto& dm, QWidget* owner)>;
// Opens a window of its own (an editor, a report window, a dialog) for the
// main window: creates it, runs its entry operation and shows it.
using WindowOpener = std::function<void(TdtmdlDataStoreProto& dm, QWidget* owner)>;

// A later registration of the same class name replaces the earlier one.
void RegisterPane(const QString& className, PaneFactory factory);
void RegisterWindow(const QString& className, WindowOpener opener);
// Forgets a class name (both kinds).
void Unregister(const QString& className);

// Empty when the class name is not registered as that kind.
PaneFactory Pane(const QString& className);
WindowOpener Window(const QString& className);

// Every registered class name, sorted.
QStringList RegisteredNames();

// Registers a page class T constructible from (TdtmdlDataStoreProto&, QWidget* owner).
template <class T>
void RegisterPaneClass(const QString& className)
{
    RegisterPane(className, [](TdtmdlDataStoreProto& dm, QWidget* owner) -> TfrmPane* { return new T(dm, owner); });
}

} // namespace FormRegistry
