#pragma once

#include <QStringList>

#include <memory>

class QWidget;
class TdtmdlDataStoreProto;
class TdtmdlMaster;

// The run of a session: from the program's entry to an open store with a
// logged-on user, and back to an orderly end with fresh backup copies.
class TfrmSplash;

struct Session {
    std::unique_ptr<TdtmdlMaster> master;
    std::unique_ptr<TdtmdlDataStoreProto> store;
};

// Runs the start-up: settings file, master database and mode, program-version
// check (update dialog), store selection, missing backup copies, opening the
// store, database-version check (upgrade question), logon. Returns a session
// with an open store and a logged-on user, or nullptr when the run must end
// (each early end has already said what it had to say). splash may be null.
std::unique_ptr<Session> StartSession(const QStringList& arguments, TfrmSplash* splash);

// The end of a session after the main window's page closed and the user's
// settings were written: closes the store, refreshes the backup copies and
// copies them to the archive folder where this computer holds the databases.
void EndSession(Session& session);
