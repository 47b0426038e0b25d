/*
 * Runs the program's start-up from the settings file to a logged-on user, and its orderly end with
 * backup copies. StartSession builds the store data module and the master, checks the program
 * version, lets the user choose a store, makes missing backup copies, attaches the store, checks
 * its schema version and logs the user on. Every end the user was told about returns through
 * failed(), which sets the flag that StartupFailed() reads; other ends return nullptr and leave it
 * clear. The setters replace the splash pause, the update dialog and the step observer, which
 * observe() calls as each step is reached. EndSession makes the exit backups with the store's
 * options and copies them to the archive folder.
 */
#include "Shell/Session.h"

#include "Shell/RunningCopies.h"
#include "Shell/Splash.h"
#include "StoreAdmin/SelectStore.h"
#include "StoreAdmin/Update.h"
#include "Users/UserLogon.h"
#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/Upgrade.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/Installation.h"
#include "db/Master.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "options/StoreOptions.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "widgets/BackgroundRead.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Pause length in milliseconds. SetSplashPause keeps it at zero or above, and zero skips the wait
// in pauseForSplash.
int g_splashPause = 2000;
// Cleared at the start of every StartSession and set only by failed(). Both kinds of early end
// return nullptr, so this flag is what tells an error apart from the user's own choice.
bool g_startupFailed = false;
// When empty, runProgramUpdate falls back to TfrmUpdate::Execute.
ProgramUpdateDialog g_updateDialog;
// When empty, observe() does nothing.
StartupObserver g_observer;

const QString DatabaseAlreadyConnected
    = QStringLiteral("Database already connected!\rCheck Active property of dtmdlDataStoreProto.dbMain!");
const QString CannotConnect = QStringLiteral("Не удалось подключиться к базе данных.");
const QString ErrorHappened = QStringLiteral("Возникла ошибка:\r\r");
const QString StoreOpenInAnotherCopy
    = QStringLiteral("Склад \"%1\" уже открыт в другой копии программы.\rЗакройте ее или перейдите в нее.");
const QString ExitBackupError = QStringLiteral("Ошибка при архивации:\r\r");
const QString UpgradeQuestionCaption = QStringLiteral("Ошибка");

// Names of the three backup copies. makeMissingCopies and EndSession's archive loop both use them,
// and they are the detail passed with StartupStep::BackupCopy.
const QString ReservCopy = QStringLiteral("Reserv");
const QString YesterdayCopy = QStringLiteral("Yesterday");
const QString WeekCopy = QStringLiteral("Week");

// An end of the start-up on an error the user has been told about.
std::nullptr_t failed()
{
    // Returns nullptr so that "return failed();" converts into an empty std::unique_ptr<Session>.
    g_startupFailed = true;
    return nullptr;
}

void observe(StartupStep step, const QString& detail = QString())
{
    if (g_observer)
        g_observer(step, detail);
}


// The command line without the program itself.
QStringList commandArguments(const QStringList& arguments)
{
    // Only the first entry is dropped, and only when it equals this program's own first argument.
    // A list that already starts after the program passes through unchanged. For example,
    // {"/opt/prog", "B2"} becomes {"B2"}, and {"B2"} stays {"B2"}.
    QStringList result = arguments;
    const QStringList own = QCoreApplication::arguments();
    if (!result.isEmpty() && !own.isEmpty() && result.first() == own.first())
        result.removeFirst();
    return result;
}

// The visual theme: an optional style sheet in the program's "Skins" folder.
class Skin {
public:
    void apply()
    {
        // qobject_cast yields null when the application has no widgets (a plain QCoreApplication);
        // no style is set then.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app)
            return;
        QFile sheet(QDir(RootPath(QStringLiteral("Skins"))).filePath(QStringLiteral("skin.qss")));
        // A missing or unreadable sheet keeps the default style and leaves m_applied false, so
        // off() then does nothing.
        if (!sheet.open(QIODevice::ReadOnly))
            return;
        app->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        m_applied = true;
    }
    void off()
    {
        if (!m_applied)
            return;
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(QString());
        m_applied = false;
    }

private:
    // Set only after a sheet was actually applied, so off() clears only what apply() set.
    bool m_applied = false;
};

void pauseForSplash()
{
    // One pass always runs, so the splash repaints with the new mode line even when the pause is
    // zero.
    QCoreApplication::processEvents();
    if (g_splashPause <= 0)
        return;
    QDeadlineTimer deadline(g_splashPause);
    // Waits in slices: each pass handles non-input events for up to 50 ms, then sleeps the smaller
    // of 20 ms and the time left. The splash keeps painting while clicks and keys are held back.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(0, deadline.remainingTime())));
    }
}

void runProgramUpdate(TdtmdlDataStoreProto& dm, const QString& previousVersion)
{
    // A dialog set through SetProgramUpdateDialog takes the place of the built-in TfrmUpdate.
    if (g_updateDialog) {
        g_updateDialog(dm, previousVersion);
        return;
    }
    TfrmUpdate::Execute(dm);
}

// The copies that are missing are made before the store is opened (silently),
// and checked: the store's option cannot be read before it is open.
void makeMissingCopies(TdtmdlDataStoreProto& dm, const QString& connectionString)
{
    // Copies live beside the store's file, so their paths are derived from the file path in the
    // connection string.
    const QString path = fb::DatabaseFilePath(connectionString);
    const struct {
        const QString& name;
        BackupCopies::AgeRule rule;
    } copies[] = {
        {ReservCopy, BackupCopies::AgeRule::Always},
        {YesterdayCopy, BackupCopies::AgeRule::Daily},
        {WeekCopy, BackupCopies::AgeRule::Weekly},
    };
    for (const auto& copy : copies) {
        // An existing copy is skipped whatever its age; only missing ones are made here.
        if (QFileInfo::exists(BackupCopies::CopyPath(path, copy.name)))
            continue;
        // observe() is called only when MakeBackupCopy reports success; a false result passes
        // without a message.
        if (BackupCopies::MakeBackupCopy(dm, copy.name, copy.rule, false, true, connectionString, BackupCopies::Verify::Yes))
            observe(StartupStep::BackupCopy, copy.name);
    }
}

} // namespace

void SetSplashPause(int milliseconds)
{
    // Negative values are clamped to 0.
    g_splashPause = qMax(0, milliseconds);
}

int SplashPause()
{
    return g_splashPause;
}

void SetProgramUpdateDialog(ProgramUpdateDialog dialog)
{
    g_updateDialog = std::move(dialog);
}

void SetStartupObserver(StartupObserver observer)
{
    g_observer = std::move(observer);
}

// The order of the checks matters: standalone is tested before local server, and anything else
// counts as client.
QString ModeText(const TdtmdlDataStoreProto& dm)
{
    if (dm.IsStandalone())
        return QStringLiteral("Программа работает в однопользовательском режиме.");
    if (dm.IsLocalServer())
        return QStringLiteral("Программа работает в режиме Мастера.");
    return QStringLiteral("Программа работает в режиме Клиента.");
}

bool StartupFailed()
{
    return g_startupFailed;
}

std::unique_ptr<Session> StartSession(const QStringList& arguments, TfrmSplash* splash)
{
    // Reset so that a later StartSession in the same process does not report an earlier failure.
    g_startupFailed = false;
    Skin skin;
    // Applied before anything else, so every message box of the start-up already uses the sheet.
    skin.apply();

    auto session = std::make_unique<Session>();
    try {
        // The data module is read from the settings file under the program root. A constructor
        // exception is shown and ends the run as a failure.
        session->store = std::make_unique<TdtmdlDataStoreProto>(RootPath(SettingsFileName()));
    } catch (const std::exception& e) {
        Messages().error(nullptr, QString(), ErrorText(e));
        return failed();
    }
    TdtmdlDataStoreProto& dm = *session->store;
    // The main database must still be detached here; a connected one is reported as an error.
    if (dm.dbMain.isConnected()) {
        Messages().error(nullptr, QString(), DatabaseAlreadyConnected);
        return failed();
    }
    observe(StartupStep::Settings, dm.Settings->path());

    session->master = std::make_unique<TdtmdlMaster>(dm);
    TdtmdlMaster& master = *session->master;

    // The mode text goes to the splash and to the observer before the pause, so it stays readable
    // during the wait.
    if (splash)
        splash->setModeText(ModeText(dm));
    observe(StartupStep::Mode, ModeText(dm));
    pauseForSplash();

    if (!master.Connected()) {
        skin.off();
        // In client mode the master's folder was asked for already and the
        // user cancelled it, or a refused login was shown. Where the
        // databases are, nothing was said yet.
        if (!dm.IsLocalServer())
            return master.failureShown() ? failed() : nullptr;
        Messages().error(nullptr, QString(), MasterMsg::Unreadable.arg(master.databaseName(), master.connectError()));
        return failed();
    }
    observe(StartupStep::Master, master.databaseName());

    // The settings file's version is compared as text with the program's. Any difference,
    // including an empty (absent) value, runs the update, and the run then ends without counting
    // as a failure.
    const QString settingsVersion = dm.Settings->readString(QStringLiteral("Version"), QStringLiteral("CurrVersion"));
    if (settingsVersion != dm.ProgramVersion()) {
        observe(StartupStep::ProgramUpdate, settingsVersion);
        runProgramUpdate(dm, settingsVersion);
        return nullptr;
    }

    StoreChoice choice;
    // The command arguments go to the store selection. A false result ends the run, counted as a
    // failure only when the store list could not be read.
    if (!TfrmSelectStore::SelectStore(dm, master, commandArguments(arguments), choice))
        return choice.listUnreadable ? failed() : nullptr;
    dm.StoreKey = choice.key;
    dm.StoreCaption = choice.caption;
    observe(StartupStep::Selection, choice.connectionString);

    // In single-user mode the embedded engine gives a store to one process
    // only: a copy that shows the store already comes to the front instead,
    // and this one ends before it touches the file.
    if (dm.IsStandalone() && RaiseCopyShowing(choice.connectionString, nullptr)) {
        observe(StartupStep::OtherCopyRaised, choice.caption);
        return nullptr;
    }

    // Runs while the store is still detached; the copies are verified as they are made.
    makeMissingCopies(dm, choice.connectionString);

    try {
        dm.dbMain.attach(dm.connectParams(choice.connectionString));
    } catch (const std::exception& e) {
        // Another copy still starting holds the file: say so plainly.
        if (dm.IsStandalone() && !FindProgramWindows(RunningCopiesFolder()).isEmpty()) {
            Messages().warning(nullptr, StoreOpenInAnotherCopy.arg(choice.caption));
            return failed();
        }
        Messages().warning(nullptr, CannotConnect);
        Messages().warning(nullptr, ErrorHappened + ErrorText(e));
        return failed();
    }
    observe(StartupStep::Connected, dm.dbMain.databaseName());

    QString version;
    try {
        // A store without a DBVersion option is stamped with the current DatabaseVersion, and that
        // value is used from here on.
        version = ReadStoreOption(dm, QStringLiteral("DBVersion"));
        if (version.isEmpty()) {
            WriteStoreVersion(dm.dbMain, DatabaseVersion);
            version = DatabaseVersion;
        }
    } catch (const std::exception& e) {
        Messages().error(nullptr, QString(), ErrorText(e));
        return failed();
    }
    observe(StartupStep::DatabaseVersion, version);

    const qint64 stored = VersionNumber(version);
    const qint64 required = VersionNumber(DatabaseVersion);
    // A client must match the required version exactly, older or newer. The local server upgrades
    // only an older store; an equal or newer one goes to the last branch.
    if (!dm.IsLocalServer()) {
        if (stored != required) {
            Messages().warning(nullptr,
                               QStringLiteral("Несовместимая версия базы данных!\rТекущая версия базы данных: ") + version
                                   + QStringLiteral("\r") + QStringLiteral("Для работы требуется версия: ") + DatabaseVersion
                                   + QStringLiteral("\r\r")
                                   + QStringLiteral("Надо провести обновление программы на Мастере или Клиенте!"));
            return failed();
        }
    } else if (stored < required) {
        const int answer
            = Messages().question(nullptr, UpgradeQuestionCaption,
                                  QStringLiteral("Неверная версия базы данных!\rВерсия базы данных: ") + version
                                      + QStringLiteral("\rНеобходима версия: ") + DatabaseVersion
                                      + QStringLiteral("\r\rПроводить обновление базы данных?"),
                                  MessageService::Ok | MessageService::Cancel, MessageService::Ok, MessageService::Kind::Warning);
        // Cancel and a finished upgrade both end the run with nullptr. Only an exception thrown by
        // the upgrade counts as a failure.
        if (answer == MessageService::Ok) {
            observe(StartupStep::Upgrade, version);
            try {
                UpgradeStores(dm, false, true, stored);
            } catch (const std::exception& e) {
                Messages().error(nullptr, QString(), ErrorText(e));
                return failed();
            }
        }
        return nullptr;
    } else {
        // A store stamped with the current version before the last step had
        // all its indexes gets them now, once.
        try {
            // A true result means indexes were added; it is reported as an Upgrade step and the
            // start-up goes on.
            if (CompleteCurrentSchema(dm.dbMain, QString()))
                observe(StartupStep::Upgrade, version);
        } catch (const std::exception& e) {
            Messages().error(nullptr, QString(), ErrorText(e));
            return failed();
        }
    }

    // Cleared before logon, so the key reported after it is the one Logon set.
    dm.CurrentUserKey = 0;
    try {
        // A refused or cancelled logon ends the run without counting as a failure.
        if (!TfrmUserLogon::Logon(dm))
            return nullptr;
    } catch (const std::exception& e) {
        Messages().error(nullptr, QString(), ErrorText(e));
        return failed();
    }
    observe(StartupStep::Logon, QString::number(dm.CurrentUserKey));
    // An FTP password an older version kept in the store moves to this workstation.
    try {
        // Errors here are only logged; the session is returned anyway.
        MoveFtpPasswordToWorkstation(dm);
    } catch (const std::exception& e) {
        qWarning().noquote() << ErrorText(e);
    }
    return session;
}

void EndSession(Session& session)
{
    // A session whose start-up did not create a store has nothing to back up.
    if (!session.store)
        return;
    TdtmdlDataStoreProto& dm = *session.store;
    QString archiveFolder;
    // The archive receives the copies made beside this store's own file.
    const QString storePath = fb::DatabaseFilePath(dm.dbMain.databaseName());
    try {
        // Defaults apply when the store is not connected: all three copies, verified, and an empty
        // archive folder, which skips the archive step below.
        bool reserv = true;
        bool yesterday = true;
        bool week = true;
        BackupCopies::Verify verify = BackupCopies::Verify::Yes;
        if (dm.dbMain.isConnected()) {
            const StoreOptions options = StoreOptions::Snapshot(dm);
            reserv = options.ReservBackupFlag();
            yesterday = options.YesterdayBackupFlag();
            week = options.WeekBackupFlag();
            verify = options.VerifyBackupFlag() ? BackupCopies::Verify::Yes : BackupCopies::Verify::No;
            archiveFolder = options.RezFolder().trimmed();
        }
        // The progress window with its gauge once the copies take longer than
        // a moment; "Отмена" stops them after the part under way.
        TStepProgress progress(nullptr, QStringLiteral("Архивация базы данных..."), QString());
        progress.goOnAtSystemEnd();
        // The callback returns false to stop the copies when the progress step throws
        // OperationCancelled.
        BackupCopies::MakeExitBackups(dm, reserv, yesterday, week, verify, [&progress](int done, int total) {
            try {
                progress.step(done, total);
                return true;
            } catch (const OperationCancelled&) {
                return false;
            }
        });
    } catch (const std::exception& e) {
        // Any backup error closes the store first, ignoring Firebird errors from the close, and is
        // then reported.
        try {
            dm.closeStore();
        } catch (const fb::Error&) {
        }
        Messages().error(nullptr, QString(), ExitBackupError + ErrorText(e));
    }

    // Archive copies are made only where this computer holds the databases (master or single-user)
    // and a folder is set.
    if (!dm.IsLocalServer() || archiveFolder.isEmpty())
        return;
    // Each copy is handled on its own; a failure shows its message and the loop goes on to the
    // next name.
    for (const QString& name : {ReservCopy, YesterdayCopy, WeekCopy}) {
        try {
            BackupCopies::CopyBackupFolder(name, archiveFolder, storePath);
            // A master keeps the archive copies like the copies beside the stores.
            if (!dm.IsStandalone())
                GiveStoreAccess(dm, QDir(archiveFolder).filePath(name), QDir(archiveFolder).path());
        } catch (const std::exception& e) {
            Messages().error(nullptr, QString(), ErrorText(e));
        }
    }
}
