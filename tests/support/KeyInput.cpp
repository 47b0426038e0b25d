/*
 * Test helpers that turn text or key scripts into Qt key events. There are three ways to deliver
 * them: sent at once to one widget, posted to the window's queue so they reach whatever has the
 * focus when they are processed, or sent with window-system timestamps. ParseScript turns a script
 * into ScriptKey records, which PostKeys, TypeSlowly and TimedKeys all use. ProcessAll drains the
 * queue, including deferred deletions.
 */
#include "support/KeyInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWindow>

#include <utility>

void TypeText(QWidget* widget, const QString& text)
{
    // Each character is sent with key code 0 and only its text, so any letter, Cyrillic included,
    // arrives as the text a keyboard would give. The events are delivered synchronously to the
    // widget itself, not to its focus widget.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            PressKey(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

void ReplaceText(QLineEdit* edit, const QString& text)
{
    // Clearing through the selection and then typing makes the new text arrive as key presses, the
    // way a user enters it.
    edit->selectAll();
    edit->del();
    TypeText(edit, text);
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
}

namespace {

struct ScriptKey {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

QList<ScriptKey> ParseScript(const QString& script)
{
    // An unknown name in braces, such as "{Foo}", does not match here, so the '{' is typed as a
    // plain character and the rest of the name follows as typed text.
    static const QList<std::pair<QString, ScriptKey>> named = {
        {QStringLiteral("Enter"), {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")}},
        {QStringLiteral("Esc"), {Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))}},
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")}},
        {QStringLiteral("BackTab"), {Qt::Key_Backtab, Qt::ShiftModifier, QString()}},
        {QStringLiteral("Down"), {Qt::Key_Down, Qt::NoModifier, QString()}},
        {QStringLiteral("Up"), {Qt::Key_Up, Qt::NoModifier, QString()}},
        {QStringLiteral("Ins"), {Qt::Key_Insert, Qt::NoModifier, QString()}},
        {QStringLiteral("F2"), {Qt::Key_F2, Qt::NoModifier, QString()}},
        {QStringLiteral("F5"), {Qt::Key_F5, Qt::NoModifier, QString()}},
        {QStringLiteral("AltDown"), {Qt::Key_Down, Qt::AltModifier, QString()}},
    };
    QList<ScriptKey> keys;
    for (int i = 0; i < script.size(); ++i) {
        const QChar ch = script.at(i);
        // A '{' with no later '}' gets -1 here and is typed as a plain character.
        const int close = ch == QLatin1Char('{') ? int(script.indexOf(QLatin1Char('}'), i)) : -1;
        if (close > i) {
            const QString name = script.mid(i + 1, close - i - 1);
            bool found = false;
            for (const auto& [n, key] : named) {
                if (n == name) {
                    keys.append(key);
                    found = true;
                }
            }
            if (found) {
                i = close;
                continue;
            }
        }
        // Characters not covered below, such as '-' or Cyrillic letters, keep key code 0 and are
        // carried only by their text.
        int code = 0;
        if (ch.isDigit())
            code = Qt::Key_0 + ch.digitValue();
        else if (ch == QLatin1Char(','))
            code = Qt::Key_Comma;
        else if (ch == QLatin1Char('.'))
            code = Qt::Key_Period;
        else if (ch == QLatin1Char(' '))
            code = Qt::Key_Space;
        else if (ch.unicode() < 128 && ch.isLetter())
            code = Qt::Key_A + (ch.toUpper().unicode() - 'A');
        keys.append({code, Qt::NoModifier, QString(ch)});
    }
    return keys;
}

void PostKey(QWidget* window, const ScriptKey& key)
{
    // The QWindow exists once the widget has a native window. Posting to it lets Qt route the key
    // to the focus widget at processing time; without one the widget itself receives it. The event
    // queue takes ownership of the posted events.
    QObject* receiver = window->windowHandle() ? static_cast<QObject*>(window->windowHandle()) : window;
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key.key, key.modifiers, key.text));
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key.key, key.modifiers, key.text));
}

} // namespace

void PostKeys(QWidget* window, const QString& script)
{
    for (const ScriptKey& key : ParseScript(script))
        PostKey(window, key);
}

void ProcessAll()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        // Posted deferred deletions are not run by processEvents outside an event loop, so they
        // are sent explicitly; this lets deleteLater objects disappear within each of the 20
        // rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TypeSlowly(QWidget* window, const QString& script)
{
    for (const ScriptKey& key : ParseScript(script)) {
        PostKey(window, key);
        // Processing after every key lets focus changes caused by one key decide where the next
        // key goes.
        ProcessAll();
    }
}

quint64 TimedKeys(QWidget* window, const QString& text, quint64 start, int gapMs)
{
    // The list has one gap per character. Since "\n" becomes a single Enter key, the count still
    // matches the keys.
    return TimedKeys(window, text, start, QList<int>(text.size(), gapMs));
}

quint64 TimedKeys(QWidget* window, const QString& text, quint64 start, const QList<int>& gapsMs)
{
    QObject* receiver = window->window()->windowHandle() ? static_cast<QObject*>(window->window()->windowHandle())
                                                         : static_cast<QObject*>(window->window());
    quint64 time = start;
    int index = 0;
    // Example: text "12\n", start 1000, gaps {5} gives keys '1', '2' and Enter at 1000, 1005 and
    // 1010, and 1010 is returned. A missing gap repeats the last one given, and an empty list
    // gives 0.
    for (const ScriptKey& key : ParseScript(QString(text).replace(QLatin1Char('\n'), QStringLiteral("{Enter}")))) {
        if (index > 0)
            time += quint64(gapsMs.value(index - 1, gapsMs.isEmpty() ? 0 : gapsMs.last()));
        ++index;
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        press.setTimestamp(time);
        QCoreApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
        release.setTimestamp(time);
        QCoreApplication::sendEvent(receiver, &release);
    }
    return time;
}
