/*
 * Saves screenshots of test windows as PNG files, by default in a folder next to the build's
 * tests. The PANTRIX_SCREENS_DIR environment variable replaces that folder.
 */
#include "support/Screens.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace {

QString ScreensFolder()
{
    // The test binaries live in build/tests.
    const QString folder = qEnvironmentVariableIsSet("PANTRIX_SCREENS_DIR")
        ? qEnvironmentVariable("PANTRIX_SCREENS_DIR")
        : QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output/screens");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString SaveScreen(QWidget& window, const QString& name)
{
    window.showNormal();
    // A fixed size gives screenshots the same dimensions from run to run.
    window.resize(1366, 768);
    return SaveScreenAsShown(window, name);
}

QString SaveScreenAsShown(QWidget& window, const QString& name)
{
    const QString folder = ScreensFolder();
    // Several processing rounds let pending layout and paint events finish before the window is
    // grabbed.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    window.grab().save(path);
    return path;
}
