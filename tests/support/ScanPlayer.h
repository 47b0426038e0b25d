#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// A bar-code scanner on a busy computer, played in real time. Each code is
// typed key by key and ended by Enter, with the pauses such a computer puts
// between the keys (most 1–10 ms, one pause in fifty 30–80 ms, one code in a
// hundred split by a pause of 150 ms), the codes at about ten a second. A
// thread of its own keeps the time; each key reaches the program as the
// window system hands it over: in the program's thread, to the window that
// has the focus, stamped with the moment the timings press it. Work the
// program does meanwhile delays the keys, never their times.
class ScanPlayer {
public:
    struct Step {
        QString code; // typed and ended by Enter; empty: the action alone
        std::function<void()> before; // runs in the program's thread before the code's keys arrive
    };
    // What was played.
    struct Figures {
        int codes = 0;
        int longPauses = 0; // pauses of 30–80 ms inside codes
        int splits = 0; // codes split by 150 ms
    };

    explicit ScanPlayer(unsigned seed = 68);

    // Plays the steps into the window (each key goes to the program's focus
    // window, else to this window's) and returns once every key has been
    // handled and nothing is held back any more.
    Figures play(QWidget* window, const QList<Step>& steps);

    // The pauses before the keys of a code and before its Enter, in
    // milliseconds; the first one is 0.
    QList<int> pauses(int characters, Figures& figures);

private:
    unsigned m_state;
    int next(int from, int to); // a number from the range, both ends included
};

// The time of the window system: milliseconds since the test program started,
// far from zero (keys made by the program itself have no time).
quint64 WindowSystemTime();
