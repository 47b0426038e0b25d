#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "db/fb/FbEnvironment.h"

// Every test binary runs inside a QApplication (offscreen in the test environment)
// with the program's Russian locale, and with the embedded engine pinned.
int main(int argc, char** argv)
{
    fb::PrepareEnvironment();
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
