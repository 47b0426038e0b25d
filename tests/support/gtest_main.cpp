#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "db/fb/FbEnvironment.h"
#ifdef PANTRIX_TEST_BLOCK_SIGNALS
#include "platform/TerminationSignals.h"
#endif

#ifdef PANTRIX_TEST_GUARDED_APP
#include "widgets/GuardedApplication.h"
using TestApplication = TGuardedApplication;
#else
using TestApplication = QApplication;
#endif

// Every test binary runs inside a QApplication (offscreen in the test environment)
// with the program's Russian locale, and with the embedded engine pinned. Tests
// of windows run inside the program's own application object, whose guard
// shows an error escaping an event handler as the program does.
int main(int argc, char** argv)
{
#ifdef PANTRIX_TEST_BLOCK_SIGNALS
    // Before any thread starts, as the program does: the tests send them.
    BlockTerminationSignals();
#endif
    fb::PrepareEnvironment();
    // Tests never need a display; a binary built for a screen of its own gets it.
#ifdef PANTRIX_TEST_QPA
    qputenv("QT_QPA_PLATFORM", PANTRIX_TEST_QPA);
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // One locale for every test and the programs they start.
    qputenv("LC_ALL", "C.UTF-8");
    // The programs of this build, unless the environment names others.
#ifdef PANTRIX_TEST_ADMIN_PATH
    if (qEnvironmentVariableIsEmpty("PANTRIX_TEST_ADMIN"))
        qputenv("PANTRIX_TEST_ADMIN", PANTRIX_TEST_ADMIN_PATH);
    if (qEnvironmentVariableIsEmpty("PANTRIX_TEST_PROGRAM"))
        qputenv("PANTRIX_TEST_PROGRAM", PANTRIX_TEST_PROGRAM_PATH);
#endif
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
