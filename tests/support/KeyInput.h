#pragma once

// Keys as a user types them, sent straight to a widget (no window needs the
// focus).
#include <QList>
#include <Qt>

class QLineEdit;
class QString;
class QWidget;

// Types text key by key: every character is a key press and release carrying
// its text, so Cyrillic letters arrive as typed; "\n" presses Enter.
void TypeText(QWidget* widget, const QString& text);
// Selects the whole text of the edit, deletes it and types the new one.
void ReplaceText(QLineEdit* edit, const QString& text);
// Presses and releases one key.
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A key script: characters are typed as they are; names in braces press
// keys: {Enter}, {Esc}, {Tab}, {BackTab}, {Down}, {Up}, {Ins}, {F2}, {F5}, {AltDown}.
// Posts the key presses and releases of the script to the top-level widget's
// window, as the window system does: each key goes to whatever has the focus
// when it is processed. Nothing is processed here.
void PostKeys(QWidget* window, const QString& script);
// Posts the script key by key, processing every event between the keys.
void TypeSlowly(QWidget* window, const QString& script);
// Keys with the window system's times, as a keyboard or a bar-code scanner
// sends them to the window (each goes to whatever has the focus): every
// character is a press and a release at `start`, `start + gapMs`, ...; "\n"
// presses Enter. Sent at once, nothing else processed between them. Returns
// the time of the last key.
quint64 TimedKeys(QWidget* window, const QString& text, quint64 start, int gapMs);
// The same with the pause before each key after the first given (Enter included).
quint64 TimedKeys(QWidget* window, const QString& text, quint64 start, const QList<int>& gapsMs);
// Processes events until nothing is left to do.
void ProcessAll();
