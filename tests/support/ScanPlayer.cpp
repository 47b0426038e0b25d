#include "support/ScanPlayer.h"

#include "support/KeyInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>

namespace {

struct PlayedKey {
    std::chrono::steady_clock::time_point due;
    int key = 0;
    QString text;
    int step = -1; // the step whose action runs before this key, or -1
};

const QElapsedTimer& Started()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

quint64 WindowSystemTime()
{
    return 10'000'000 + quint64(Started().elapsed());
}

ScanPlayer::ScanPlayer(unsigned seed) : m_state(seed) { }

int ScanPlayer::next(int from, int to)
{
    // A small generator of its own: the same pauses on every computer.
    m_state = m_state * 1103515245u + 12345u;
    return from + int((m_state >> 8) % unsigned(to - from + 1));
}

QList<int> ScanPlayer::pauses(int characters, Figures& figures)
{
    QList<int> result{0};
    for (int i = 1; i <= characters; ++i) {
        if (next(1, 50) == 1) {
            result << next(30, 80);
            ++figures.longPauses;
        } else {
            result << next(1, 10);
        }
    }
    ++figures.codes;
    if (figures.codes % 100 == 37 && characters > 1) {
        // Split between two of its characters.
        result[next(1, characters - 1)] = 150;
        ++figures.splits;
    }
    return result;
}

ScanPlayer::Figures ScanPlayer::play(QWidget* window, const QList<Step>& steps)
{
    Started();
    Figures figures;
    QList<PlayedKey> keys;
    const auto begin = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    const quint64 stampedAtBegin = WindowSystemTime() + 50;
    auto at = begin;
    for (int s = 0; s < steps.size(); ++s) {
        const QString& code = steps[s].code;
        if (code.isEmpty()) {
            keys.append({at, 0, QString(), s});
            continue;
        }
        const QList<int> gaps = pauses(int(code.size()), figures);
        for (int i = 0; i <= code.size(); ++i) {
            at += std::chrono::milliseconds(gaps[i]);
            PlayedKey key;
            key.due = at;
            if (i < code.size()) {
                const QChar c = code.at(i);
                key.key = c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode());
                key.text = QString(c);
            } else {
                key.key = Qt::Key_Return;
                key.text = QStringLiteral("\r");
            }
            key.step = i == 0 ? s : -1;
            keys.append(key);
        }
        // About ten codes a second.
        at += std::chrono::milliseconds(next(40, 110));
    }

    QPointer<QWidget> fallback(window);
    const auto deliver = [fallback, &steps](const PlayedKey& key, quint64 time) {
        if (key.step >= 0 && steps[key.step].before)
            steps[key.step].before();
        if (key.key == 0)
            return;
        QWindow* to = QGuiApplication::focusWindow();
        if (!to && fallback)
            to = fallback->window()->windowHandle();
        if (!to)
            return;
        QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
        press.setTimestamp(time);
        QCoreApplication::sendEvent(to, &press);
        // The focus may have moved with the press.
        if (QWindow* now = QGuiApplication::focusWindow())
            to = now;
        QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
        release.setTimestamp(time);
        QCoreApplication::sendEvent(to, &release);
    };

    QEventLoop loop;
    std::thread keyboard([&] {
        for (const PlayedKey& key : keys) {
            // Stamped with the moment the key is pressed by the recorded
            // timings: a thread of the test running late (the computer is
            // busy) delays the key, as a busy program reads it late, but
            // never changes its time.
            std::this_thread::sleep_until(key.due);
            const quint64 time
                = stampedAtBegin + quint64(std::chrono::duration_cast<std::chrono::milliseconds>(key.due - begin).count());
            QMetaObject::invokeMethod(
                qApp, [deliver, key, time] { deliver(key, time); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    keyboard.join();
    // Whatever is still held back waits for its pause to pass.
    ProcessAll();
    QTest::qWait(600);
    ProcessAll();
    return figures;
}
