// The program's entry: the application object, the main window, the message loop.
#include "db/fb/FbEnvironment.h"
#include "platform/ProgramRoot.h"
#include "widgets/QtMessageService.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>

int main(int argc, char** argv)
{
    fb::PrepareEnvironment();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::setApplicationName(ProgramName());
    QApplication::setApplicationDisplayName(ProgramName());
    QtMessageService messages;
    SetMessageService(&messages);

    QMainWindow window;
    window.setWindowTitle(ProgramName());
    auto* label = new QLabel(QStringLiteral("%1\n%2").arg(ProgramName(), ProgramRoot()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    const int rc = app.exec();
    SetMessageService(nullptr);
    return rc;
}
