#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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
// arguments: the command line as QCoreApplication::arguments() gives it (the
// program first) or only the arguments after the program.
std::unique_ptr<Session> StartSession(const QStringList& arguments, TfrmSplash* splash);
// Whether the last start-up ended on an error that it told the user about
// (not on the user's own choice such as cancelling the store selection): the
// program then ends with a non-zero status.
bool StartupFailed();

// The end of a session after the main window's page closed and the user's
// settings were written: closes the store, refreshes the backup copies and
// copies them to the archive folder where this computer holds the databases.
void EndSession(Session& session);

// How long the start-up waits after showing the mode of operation on the
// splash window, so that it can be read (2000 ms; 0 does not wait).
void SetSplashPause(int milliseconds);
int SplashPause();

// The program update, run when the settings file's program version differs
// from the program's; the run ends after it. It gets the settings file's
// version (empty when absent). An empty function restores the program's own.
using ProgramUpdateDialog = std::function<void(TdtmdlDataStoreProto& dm, const QString& previousVersion)>;
void SetProgramUpdateDialog(ProgramUpdateDialog dialog);

// The steps of the start-up as they are reached, for whoever wants to follow
// them (a log, a progress line). BackupCopy names the copy that was made.
enum class StartupStep {
    Settings, // the settings file is open
    Master, // the master database was reached
    Mode, // the mode of operation was shown
    ProgramUpdate, // the program update runs (the run ends after it)
    Selection, // a store was chosen (detail: its connection string)
    OtherCopyRaised, // a running copy shows the store and came to the front (the run ends)
    BackupCopy, // a missing backup copy was made (detail: the copy's name)
    Connected, // the store is open
    DatabaseVersion, // the store's schema version was checked (detail: the version)
    Upgrade, // the store is upgraded (the run ends after it)
    Logon, // a user logged on
};
using StartupObserver = std::function<void(StartupStep step, const QString& detail)>;
void SetStartupObserver(StartupObserver observer);

// The mode line of the splash window for the settings of the store data module.
QString ModeText(const TdtmdlDataStoreProto& dm);
