// The program's entry: the application object, the main window (whose
// creation starts the session on a store), the message loop.
#include "Demand/DemandRegistration.h"
#include "Doc/DocRegistration.h"
#include "Options/OptionsPane.h"
#include "Reports/ReportsRegistration.h"
#include "Shell/Main.h"
#include "Shell/Session.h"
#include "Shell/SystemEnd.h"
#include "Users/Users.h"
#include "Vocs/VocsRegistration.h"
#include "db/fb/FbEnvironment.h"
#include "platform/ProgramRoot.h"
#include "platform/QtTranslations.h"
#include "platform/TerminationSignals.h"
#include "widgets/GuardedApplication.h"
#include "widgets/SharedDialogs.h"
#include "widgets/WindowBases.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>

// Pages and windows of the program register themselves here, before the main
// window opens them (FormRegistry).
static void RegisterProgramForms()
{
    RegisterVocsPages();
    RegisterOptionsPage();
    RegisterUserPages();
    RegisterDocPages();
    RegisterReportPages();
    RegisterDemandPages();
}

int main(int argc, char** argv)
{
    // Before the engine starts its threads: they inherit the blocked signals.
    BlockTerminationSignals();
    fb::PrepareEnvironment();
    // An error escaping an event handler is shown and the program goes on.
    TGuardedApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallQtTranslations();
    // The display name is left unset: window managers would append it to
    // every window title, and the main window's title already names the program.
    QApplication::setApplicationName(ProgramName());
    // The desktop entry and the icon of an installed program (none in a build folder).
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.pantrix.Pantrix"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ru.pantrix.Pantrix")));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // The style sheet of the "Skins" folder is put on by the session start.

    ProgramMessageService messages;
    SetMessageService(&messages);
    RegisterProgramForms();

    // A request to end from the system: the main window closes as "Выход"
    // closes it, once every open box has returned; before it exists, the
    // start-up stops where it is.
    TerminationSignals termination;
    TSystemEnd systemEnd(termination);

    int rc = 0;
    {
        std::unique_ptr<TfrmMain> window = TfrmMain::CreateWithSession(QApplication::arguments());
        if (window && !systemEnd.requested()) {
            rc = systemEnd.run(*window);
        } else if (window) {
            window->close();
        } else if (StartupFailed()) {
            // The start-up said what is wrong; whoever started the program learns it failed.
            rc = 1;
        }
    }
    SetMessageService(nullptr);
    return rc;
}
