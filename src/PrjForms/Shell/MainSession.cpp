// The main window as the program creates it, over a session of its own.
#include "Shell/Main.h"

#include "Shell/Session.h"
#include "Shell/Splash.h"
#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "core/Version.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "db/fb/FbError.h"
#include "platform/ProgramRoot.h"

#include <QApplication>

std::unique_ptr<TfrmMain> TfrmMain::CreateWithSession(const QStringList& arguments)
{
    // The splash window stays until the main window was first shown.
    auto splash = std::make_shared<TfrmSplash>();
    splash->fill(ProgramName(), ProgramVersion);
    splash->show();
    QApplication::processEvents();

    std::shared_ptr<Session> session(StartSession(arguments, splash.get()));
    if (!session || !session->store || !session->store->dbMain.isConnected())
        return nullptr;

    StoreListSource storeList;
    if (TdtmdlMaster* master = session->master.get()) {
        storeList = [master] {
            TdtmdlMaster::Hold hold(*master);
            return master->ReadStoreList();
        };
    }
    std::unique_ptr<TfrmMain> window;
    try {
        window = std::make_unique<TfrmMain>(*session->store, std::move(storeList));
    } catch (const std::exception& e) {
        // Without its main window the run ends; the session still ends in order.
        Messages().error(nullptr, QString(), ErrorText(e));
        EndSession(*session);
        return nullptr;
    }
    window->setSessionEnd([session] { EndSession(*session); });
    window->setSplashRelease([splash]() mutable { splash.reset(); });
    window->m_session = session;
    return window;
}
