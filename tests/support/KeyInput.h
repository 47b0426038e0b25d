#pragma once

// Keys as a user types them, sent straight to a widget (no window needs the
// focus).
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
