// Scans through a real X server: the keys are pressed on an Xvfb display by
// its test extension (as xdotool presses them), so their times are the X
// server's and they reach the program through its X connection, with the
// same pauses as ScanPlayer's busy computer. The test runs this binary again
// on that display for the part that needs it.
#include "CashierTestSupport.h"

#include "support/ScanPlayer.h"
#include "widgets/SharedDialogs.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

const char* const InnerVariable = "PANTRIX_XSERVER_SCANS";

// The X server's keyboard through its test extension (libXtst), loaded when
// the test runs: the build needs no X headers.
class XTestKeyboard {
public:
    XTestKeyboard()
    {
        m_x11.setFileNameAndVersion(QStringLiteral("X11"), 6);
        m_xtst.setFileNameAndVersion(QStringLiteral("Xtst"), 6);
        if (!m_x11.load() || !m_xtst.load())
            return;
        m_open = reinterpret_cast<OpenDisplay>(m_x11.resolve("XOpenDisplay"));
        m_close = reinterpret_cast<CloseDisplay>(m_x11.resolve("XCloseDisplay"));
        m_flush = reinterpret_cast<Flush>(m_x11.resolve("XFlush"));
        m_keycode = reinterpret_cast<KeysymToKeycode>(m_x11.resolve("XKeysymToKeycode"));
        m_fake = reinterpret_cast<FakeKey>(m_xtst.resolve("XTestFakeKeyEvent"));
        if (m_open && m_close && m_flush && m_keycode && m_fake)
            m_display = m_open(nullptr);
    }
    ~XTestKeyboard()
    {
        if (m_display)
            m_close(m_display);
    }
    static bool available()
    {
        QLibrary x11(QStringLiteral("X11"), 6);
        QLibrary xtst(QStringLiteral("Xtst"), 6);
        return x11.load() && xtst.load();
    }
    bool ok() const { return m_display != nullptr; }

    // Queues the press and release of the key of a character ('\r':
    // Return), the server pressing it the pause after the key before: the X
    // server keeps the timings, as a scanner's own chip does, however late
    // this thread runs.
    void type(QChar c, int pauseMs)
    {
        const unsigned long keysym = c == u'\r' ? 0xff0dul : c.unicode();
        const unsigned int code = m_keycode(m_display, keysym);
        m_fake(m_display, code, 1, static_cast<unsigned long>(pauseMs));
        m_fake(m_display, code, 0, 0);
    }
    // Sends what was queued.
    void send() { m_flush(m_display); }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using Flush = int (*)(void*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    using FakeKey = int (*)(void*, unsigned int, int, unsigned long);

    QLibrary m_x11;
    QLibrary m_xtst;
    OpenDisplay m_open = nullptr;
    CloseDisplay m_close = nullptr;
    Flush m_flush = nullptr;
    KeysymToKeycode m_keycode = nullptr;
    FakeKey m_fake = nullptr;
    void* m_display = nullptr;
};

// Starts Xvfb on a free display; stops it when it goes.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return;
        QString out;
        for (int i = 0; i < 100 && !out.contains(QLatin1Char('\n')); ++i) {
            m_server.waitForReadyRead(100);
            out += QString::fromLatin1(m_server.readAllStandardOutput());
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            m_name = QStringLiteral(":%1").arg(number);
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

TEST(XServerScans, CodesPressedOnARealXServerAreScansWhereverTheFocusIs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || !XTestKeyboard::available())
        GTEST_SKIP() << "Xvfb or the X test extension library (packages xvfb, "
                        "libxtst6) is missing: "
                        "the scans through a real X server are not played";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QString::fromLatin1(InnerVariable), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=XServerScanInner.*")});
    ASSERT_TRUE(inner.waitForStarted(10000));
    const bool finished = inner.waitForFinished(240000);
    const QString output = QString::fromUtf8(inner.readAll());
    if (!finished)
        inner.kill();
    std::cout << output.toStdString();
    EXPECT_TRUE(finished);
    EXPECT_EQ(inner.exitCode(), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] XServerScanInner."))) << output.toStdString();
}

// The part on the X server (run by the test above).
class XServerScanInner : public CashierTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(InnerVariable))
            GTEST_SKIP() << "runs on an X server started by XServerScans";
        CashierTest::SetUp();
        store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES "
                                   "(520,1,'3','2026-02-15',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                   "VALUES (520,520,101,10000,12,0,12)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) "
                                   "VALUES (521,520,102,10000,4,0,4)")});
    }

    // Presses the codes on the X server with ScanPlayer's pauses, each step's
    // action first (in the program's thread); a code "\r" alone is a hand
    // pressing Enter a second later.
    ScanPlayer::Figures press(const QList<ScanPlayer::Step>& steps)
    {
        ScanPlayer timing(5);
        ScanPlayer::Figures figures;
        QList<QList<int>> pauses;
        for (const ScanPlayer::Step& step : steps)
            pauses << (step.code == QLatin1String("\r") ? QList<int>{1000} : timing.pauses(int(step.code.size()), figures));
        QEventLoop loop;
        bool opened = true;
        std::thread keyboard([&] {
            XTestKeyboard keys;
            opened = keys.ok();
            for (int s = 0; s < steps.size() && opened; ++s) {
                if (steps[s].before) {
                    QMetaObject::invokeMethod(qApp, steps[s].before, Qt::BlockingQueuedConnection);
                }
                const QString code = steps[s].code == QLatin1String("\r") ? QString() : steps[s].code;
                int duration = 0;
                for (int i = 0; i <= code.size(); ++i) {
                    keys.type(i < code.size() ? code.at(i) : QChar(u'\r'), pauses[s][i]);
                    duration += pauses[s][i];
                }
                keys.send();
                std::this_thread::sleep_for(std::chrono::milliseconds(duration));
                // A hand that closed a box takes the next goods half a second later.
                std::this_thread::sleep_for(std::chrono::milliseconds(steps[s].code == QLatin1String("\r") ? 500 : 100));
            }
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        loop.exec();
        keyboard.join();
        EXPECT_TRUE(opened) << "the X display could not be opened";
        QTest::qWait(800);
        ProcessAll();
        return figures;
    }
};

TEST_F(XServerScanInner, ScansFromTheXServer)
{
    // The program's own message boxes: a code the store does not know is
    // said in a box, closed with Enter by hand; the cashier types on.
    ProgramMessageService boxes;
    SetMessageService(&boxes);
    auto* window = openCashier();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 10000));
    const QString milk = QStringLiteral("4006381333931");
    const QString bread = QStringLiteral("96385074");
    const QList<QLineEdit*> fields = {window->edtFilter, window->edtKol, window->edtPerc, window->edtProd};
    QStringList texts;
    for (QLineEdit* field : fields)
        texts << field->text();
    QList<ScanPlayer::Step> steps;
    QStringList expected;
    int boxesShown = 0;
    for (int i = 0; i < 60; ++i) {
        if (i == 30) {
            steps.append({QStringLiteral("4600000000008"), {}});
            steps.append({QStringLiteral("\r"), [&] {
                              if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                                  ++boxesShown;
                          }});
        }
        steps.append({i % 2 ? bread : milk, [&, i] { fields[i % fields.size()]->setFocus(); }});
        expected << (i % 2 ? QStringLiteral("102 1") : QStringLiteral("101 1"));
    }
    const ScanPlayer::Figures played = press(steps);
    // The last keys may still be on their way from the X server to a busy program.
    const bool allArrived = QTest::qWaitFor([&] { return goodsLines(window->receiptKey()).size() >= expected.size(); }, 10000);
    SetMessageService(&messages);
    const QStringList lines = goodsLines(window->receiptKey());
    std::cout << "cashier on an X server: " << played.codes << " scans (" << played.longPauses << " pauses of 30-80 ms), "
              << lines.size() << " lines" << std::endl;
    EXPECT_EQ(boxesShown, 1);
    EXPECT_TRUE(allArrived);
    EXPECT_EQ(lines, expected);
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->text(), texts[i]) << fields[i]->objectName().toStdString();
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
    window->close();
    ProcessAll();
}

} // namespace
