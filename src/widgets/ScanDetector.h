#pragma once

#include "options/WorkstationSettings.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QTimer;
class QWidget;
class QWindow;

// Recognises a bar-code scanner that types like a keyboard, wherever the
// focus is in a window, and tells the window the code (the scanner's prefix
// and suffix stripped) instead of the focused field getting the characters.
//
// The rule, by the keys' own times (the window system's, not the moment the
// program gets round to them): character keys are held back while they may
// still be a scan, and the burst is judged when Enter ends it. A burst is a
// scan when it has at least ScannerSettings::minLength characters, no pause
// in it (Enter included) is longer than maxPauseMs, and its pauses are a
// scanner's: pauses over maxGapMs are allowed, as a busy computer makes them,
// one plus one for every three short ones (a code of 13 digits may have up to
// four). A burst that breaks the rule is typing: its keys go to where they
// were typed, in their order. Before Enter a burst is given up as typing once
// it has three long pauses and no short one, or four and fewer short ones (a
// typist's first keys wait that long); after that each key typed at a
// typist's pace waits only until the next one. So a code split by a pause
// (one burst in a hundred on a busy computer has one of 150 ms) or with long
// pauses among its first keys is still one code, and a typist (pauses of
// 40 ms and more between most keys) is never taken for a scanner.
//
// Nothing typed is lost: held keys go to where they were typed as soon as
// they cannot be a scan (a typist's pace, no key for maxPauseMs, another
// key, a click) or when the window says the code is none of its own. A key
// without a timestamp (made by the program itself) is never held.
//
// The detector watches the window, its picking panels (tool windows it owns)
// and its modal dialogs; other windows it owns type for themselves. In a
// modal dialog a scan answers only a field that takes text: it gets the
// code, the prefix and suffix stripped, and Enter. A code never answers a
// box without a field or a field that takes a number (a quantity, an amount:
// see MarkNumberField): there it is refused with a word at the field and
// kept, to be the window's next scan once the dialog is closed. The same
// code again within repeatBlankMs of the end of a scan is the scanner
// reading the label twice: it is dropped.
class TScanDetector : public QObject {
    Q_OBJECT
public:
    // What the window did with a scan.
    enum class Outcome {
        Taken, // the scan was the window's (goods added, or why not said)
        NotACode, // not a code the window knows: the keys go where they were typed
    };
    struct Scan {
        QString code; // the code, prefix and suffix stripped
        QString typed; // the characters as they came
        bool marked = false; // the scanner's prefix or suffix came with it
        QPointer<QWidget> target; // where the keys would have gone
    };

    TScanDetector(QWidget* window, const ScannerSettings& settings);
    ~TScanDetector() override;

    // The detector of the window that holds the widget (or owns that window); nullptr when none.
    static TScanDetector* Of(const QWidget* widget);

    // Installs a detector on the window with this workstation's settings
    // (none when recognition is switched off there) and the window's handler.
    static TScanDetector* Install(QWidget* window, SettingsFile* settings, std::function<Outcome(const Scan&)> onScan);

    std::function<Outcome(const Scan&)> OnScan;

    const ScannerSettings& settings() const { return m_settings; }
    void setSettings(const ScannerSettings& settings) { m_settings = settings; }

    // Sends the keys held back to where they were typed, now.
    void releaseHeld();
    // Keys held back (presses and releases), and keys of scans waiting for a
    // dialog to close.
    int heldKeys() const { return int(m_held.size()); }
    int waitingKeys() const { return int(m_deferred.size()); }
    // Scans the window was told of, repeated reads dropped, and codes a
    // dialog's number field refused.
    int scans() const { return m_scans; }
    int repeatsDropped() const { return m_repeats; }
    int refusedInDialogs() const { return m_refused; }

    // Whether the text is a code a scanner prints for sure: an EAN-13 or
    // EAN-8 (check digit right or wrong) or a scale's weight code. A window
    // says such a code is unknown; other unknown bursts go to the field.
    static bool LooksLikeScannedCode(const QString& code);

    // Fields that take a number (a quantity, an amount of money): a scanned
    // code never answers them. Spin boxes and line edits with a number
    // validator are such fields without being marked.
    static void MarkNumberField(QWidget* field);
    static bool IsNumberField(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QWindow> window;
        std::shared_ptr<QKeyEvent> event;
    };

    bool owns(const QWidget* widget) const;
    bool isDialog(const QWidget* top) const;
    QWidget* target() const;
    bool scannerPace() const;
    bool typingPace() const;
    void startReleaseTimer();
    void releaseTimedOut();
    bool keyArrived(QWindow* window, QWidget* top, QKeyEvent* key);
    bool burstEnded(QWindow* window, QWidget* top, QKeyEvent* enter);
    void keepForWindow(const QList<HeldKey>& keys, const QKeyEvent* enter);
    void waitFor(QWidget* dialog);
    void dialogGone();
    void refuseInDialog(QWidget* dialog, const QString& code);
    void deliver(const HeldKey& key);
    void feedDeferred();
    void clearBurst();

    QPointer<QWidget> m_window;
    ScannerSettings m_settings;
    QList<HeldKey> m_held;
    QList<HeldKey> m_deferred; // keys that came while the window dealt with a scan, or scans kept from a dialog
    QPointer<QWidget> m_waitedDialog; // the dialog whose closing feeds the kept scans
    QString m_typed;
    quint64 m_firstTime = 0;
    quint64 m_lastTime = 0;
    int m_shortPauses = 0; // pauses of the burst up to maxGapMs
    int m_longPauses = 0; // pauses of the burst over maxGapMs
    bool m_afterTyping = false; // the burst began right after keys typed by hand
    quint64 m_lastTypedTime = 0; // the time of the last key that went to a field
    QString m_lastCode;
    quint64 m_lastScanEnd = 0;
    QList<int> m_swallowReleases;
    QTimer* m_releaseTimer = nullptr;
    QElapsedTimer m_timerStarted;
    bool m_waitedLate = false; // the timer fired late once for this key already
    int m_generation = 0; // changes with every key held and every burst ended
    int m_replaying = 0;
    bool m_handling = false;
    int m_scans = 0;
    int m_repeats = 0;
    int m_refused = 0;
};

// While it lives, the line edits of the dialogs shown are marked as number
// fields: a question asking for a number through the message service.
class NumberDialogsScope : public QObject {
public:
    NumberDialogsScope();
    ~NumberDialogsScope() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
