#pragma once

#include "options/WorkstationSettings.h"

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
// focus is in a window: a burst of characters arriving at scanner speed (at
// least ScannerSettings::minLength characters, none more than maxGapMs after
// the one before, by the events' own timestamps) and ended by Enter is a
// scan. The window is told the code (the scanner's prefix and suffix
// stripped) instead of the focused field getting the characters.
//
// Nothing typed is lost: while a burst may still be a scan its keys are held
// back, and they go to where they were typed, in their order, as soon as it
// cannot be one (a pause, another key, a click, a burst too short) or when
// the window says the code is none of its own. A key without a timestamp
// (made by the program itself) is never held.
//
// The detector watches the window, its picking panels (tool windows it owns)
// and its modal dialogs; other windows it owns type for themselves. In a
// modal dialog the scan belongs to the dialog: its code, the prefix and
// suffix stripped, and Enter are typed into the dialog's field.
// The same code again within repeatBlankMs of the end of a scan is the
// scanner reading the label twice: it is dropped.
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
    // Keys held back (presses and releases).
    int heldKeys() const { return int(m_held.size()); }
    // Scans the window was told of, and repeated reads dropped.
    int scans() const { return m_scans; }
    int repeatsDropped() const { return m_repeats; }

    // Whether the text is a code a scanner prints for sure: an EAN-13 or
    // EAN-8 (check digit right or wrong) or a scale's weight code. A window
    // says such a code is unknown; other unknown bursts go to the field.
    static bool LooksLikeScannedCode(const QString& code);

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
    bool keyArrived(QWindow* window, QWidget* top, QKeyEvent* key);
    bool burstEnded(QWindow* window, QWidget* top, QKeyEvent* enter);
    void deliver(const HeldKey& key);
    void feedDeferred();
    void clearBurst();

    QPointer<QWidget> m_window;
    ScannerSettings m_settings;
    QList<HeldKey> m_held;
    QList<HeldKey> m_deferred; // keys that came while the window dealt with a scan
    QString m_typed;
    quint64 m_firstTime = 0;
    quint64 m_lastTime = 0;
    QString m_lastCode;
    quint64 m_lastScanEnd = 0;
    QList<int> m_swallowReleases;
    QTimer* m_releaseTimer = nullptr;
    int m_generation = 0; // changes with every key held and every burst ended
    int m_replaying = 0;
    bool m_handling = false;
    int m_scans = 0;
    int m_repeats = 0;
};
