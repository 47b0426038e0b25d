#pragma once

#include <QApplication>

// The program's application object. Every event passes through notify(): an
// error that escapes a handler (a key, a timer, a slot of a button or a menu
// item, an event filter) is shown through ShowErrorMessage, over the window
// the user works in, and the program goes on with the next event. Handlers
// still catch what they expect where they can say more; this is the last
// line, so that nothing but the user ends the program.
class TGuardedApplication : public QApplication {
    Q_OBJECT
public:
    TGuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How many errors the guard has shown since the start.
    int caughtErrors() const { return m_caught; }

private:
    void showEscaped(QObject* receiver, const std::exception& error);

    int m_caught = 0;
    int m_showing = 0;
};
