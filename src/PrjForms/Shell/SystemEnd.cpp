#include "Shell/SystemEnd.h"

#include "platform/TerminationSignals.h"
#include "widgets/WindowBases.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

TSystemEnd::TSystemEnd(TerminationSignals& termination, QObject* parent) : QObject(parent)
{
    connect(&termination, &TerminationSignals::requested, this, [this](int) { request(); });
}

void TSystemEnd::request()
{
    if (m_requested)
        return;
    m_requested = true;
    // Open documents keep what was written into them; nobody answers a box.
    SetSystemEnding(true);
    // Every event loop returns, those of open boxes and dialogs first: the
    // windows close after them (run()), never under them.
    QApplication::exit(0);
}

int TSystemEnd::run(QWidget& mainWindow)
{
    mainWindow.show();
    const int rc = QApplication::exec();
    if (!m_requested)
        return rc;
    // Dialogs whose code ended with the loops without closing them.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QPointer<QWidget> window = w;
        if (window && window != &mainWindow && window->isVisible() && qobject_cast<QDialog*>(window))
            window->close();
    }
    // The main window closes as "Выход" closes it: pages, editors, the exit backups.
    if (mainWindow.isVisible())
        mainWindow.close();
    return 0;
}
