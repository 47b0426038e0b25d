#pragma once

#include <QObject>

class QWidget;
class TerminationSignals;

// The end of the run at the system's request (SIGTERM when a desktop logs out
// or the system shuts down, SIGINT, SIGHUP), whatever is on screen.
//
// The request first leaves every event loop: a message box or dialog open at
// that moment returns as if cancelled, and the code that opened it finishes;
// from then on nothing is asked (ProgramMessageService answers "Отмена" and
// records warnings for the next start) and long work stops at its next step.
// Only when none of the windows' own code is on the stack any more do the
// windows close, in order: open dialogs, then the main window with its pages,
// editors and exit backups. Windows are never destroyed under a box that is
// still running.
class TSystemEnd : public QObject {
    Q_OBJECT
public:
    explicit TSystemEnd(TerminationSignals& termination, QObject* parent = nullptr);

    // Whether the system asked the program to end.
    bool requested() const { return m_requested; }
    // What a signal does: sets SystemEnding() and leaves every event loop.
    void request();

    // Shows the main window and runs the program's events until the user
    // closes it or the system ends the run; then closes what is still open.
    // Returns the program's exit code.
    int run(QWidget& mainWindow);

private:
    bool m_requested = false;
};
