#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class SettingsFile;
class TdtmdlDataStoreProto;

namespace fb {
class Database;
}

// Bringing store databases to the program's schema version: the chain of
// upgrade steps, the steps that run program code besides their script, and the
// program update that walks every registered store.
//
// The schema version of a store is its named option "DBVersion" (a value list
// in PARTS.ETC of row 0). The chain stamps it right after each step that
// succeeded, so an upgrade that stopped half-way goes on from the last good
// step when it is run again; and every store is upgraded from its own stamp.
//
// A step's script commits its changes of the schema before the rows that use
// them, so a step can stop part-way. Every step is therefore written to run
// again on a store it already changed: tables, columns, indexes and generators
// are made only when missing, procedures, triggers and exceptions are written
// with CREATE OR ALTER, fixed rows are inserted only when missing, and moves
// of data change nothing more the second time. The program code of a step
// does the same (payments only for sales without one, options only into empty
// rows, templates only for free keys).

// What the action of a step works on.
struct UpgradeContext {
    fb::Database& db; // the open store
    QString templatesFolder; // where the print templates are read from
};

using UpgradeAction = std::function<void(UpgradeContext& context)>;

struct UpgradeStep {
    QString version; // "2.04"
    qint64 number = 0; // the version's number (VersionNumber): 20400
    UpgradeAction action;
};

// An ordered list of upgrade steps.
class UpgradeChain {
public:
    // Appends a step (the version text is cut to 255 characters).
    void RegisterUpgradeStep(const QString& version, qint64 number, UpgradeAction action);
    const QList<UpgradeStep>& steps() const { return m_steps; }

    // The version a store is stamped with once every step ran (the program's
    // schema version for the program's chain). Empty: the store keeps the
    // stamp of the last step.
    void setTargetVersion(const QString& version) { m_target = version; }
    const QString& targetVersion() const { return m_target; }
    // The revision of the last step's script (see CompleteLastStep); 0: none.
    void setTargetRevision(int revision) { m_revision = revision; }
    int targetRevision() const { return m_revision; }

    // Runs, in list order, the action of every step whose number is above the
    // current number (at first fromNumber), stamps the store with the step's
    // version as soon as it succeeded and raises the current number to it. At
    // the end the store is stamped with the target version, unless it was
    // newer already. An error stops the walk and is passed on; the store then
    // keeps the stamp of the last step that succeeded.
    // Returns the versions of the steps that ran.
    QStringList RunUpgradeSteps(UpgradeContext& context, qint64 fromNumber) const;

    // The last step's script may grow after stores were stamped with its
    // version. A store stamped with the target version whose revision
    // ("DBRevision") is below the target revision runs the last step once
    // more (every step is written to run again) and is stamped with the
    // revision. Returns whether it ran.
    bool CompleteLastStep(UpgradeContext& context) const;

    // Told the version of each step before it runs, and after it succeeded.
    std::function<void(const QString& version)> stepStarted;
    std::function<void(const QString& version)> stepDone;

private:
    QList<UpgradeStep> m_steps;
    QString m_target;
    int m_revision = 0;
};

// Registers the program's steps, "2.04" to "4.45", in their order, and sets
// the chain's target version to the program's schema version ("4.45").
void RegisterProgramUpgradeSteps(UpgradeChain& chain);
// The script resources of the program's steps that a store of the version
// (its number) and revision has still to run, in their order: those above
// the version, and the last step again when its revision is below the
// program's (DatabaseRevision).
QStringList ProgramUpgradeScriptsToRun(qint64 number, int revision);
// A chain holding the program's steps.
const UpgradeChain& ProgramUpgradeChain();

// ---------------------------------------------------------------- actions

// Step 3.08: every sale (kind 2) with a paid amount gets a payment (kind 10,
// reason 2) of that amount, dated at the sale's payment date and linked to
// it, all in one transaction. A sale that already has a payment is left
// alone, so the step adds nothing when it runs again. On an error the key of
// the sale being processed is shown, nothing is kept and the step counts as
// done.
void CreatePaymentsFromPaidSales(fb::Database& db);

// Steps 3.10 and 3.11: when OPTIONS row 1 is empty, the rounding codes are
// taken from the named options "ColumnFmt_Kol" (default 1), "ColumnFmt_Uch"
// (3), "ColumnFmt_Prod" (1) and "ColumnFmt_Percent" (1) into rows 1 to 4.
void CopyRoundingOptions(fb::Database& db);

// Steps 3.12 and 4.37: the program's print templates the store does not have
// yet (by key) are loaded from the folder. The table can only say which
// format a template is in once it has the column EXT (4.37), and the
// templates the program carries are not all in the format the older stores
// knew, so nothing is loaded before that: a store coming from below 3.12 gets
// its templates at 4.37. Throws UserError naming a file that cannot be read.
void LoadStoreTemplates(fb::Database& db, const QString& templatesFolder);

// Step 4.25, after its script: the line grid layout of the customer-request
// editor is reset for every user: the layout as designed is written into each
// user's personal settings (USERS.DATA1). Any error ends the step quietly.
void ResetRequestEditorLayouts(fb::Database& db);
// What the step writes into one user's settings text, given by the windows
// that hold that editor; without it the step writes nothing.
void SetRequestEditorLayout(std::function<void(QString& settings)> writeLayout);

// ---------------------------------------------------------------- stamps

// A named option of the store (empty when it is not set).
QString ReadStoreOption(fb::Database& db, const QString& name);
// Writes a named option of the store, in a transaction of its own.
void WriteStoreOption(fb::Database& db, const QString& name, const QString& value);

// The store's schema version ("DBVersion").
QString ReadStoreVersion(fb::Database& db);
void WriteStoreVersion(fb::Database& db, const QString& version);
// The revision of the last step's script the store ran ("DBRevision"; 0 when none).
int ReadStoreRevision(fb::Database& db);
void WriteStoreRevision(fb::Database& db, int revision);

// ---------------------------------------------------------------- stores

// CompleteLastStep of the chain on the open store stamped with its target.
bool CompleteCurrentSchema(fb::Database& db, const QString& templatesFolder, const UpgradeChain& chain = ProgramUpgradeChain());

// Upgrades the open store from its own stamp, or from fallbackNumber when it
// has none (a number of 0 runs every step). Returns the versions that ran.
QStringList UpgradeStore(fb::Database& db, const QString& templatesFolder, qint64 fallbackNumber,
                         const UpgradeChain& chain = ProgramUpgradeChain());

// What the program update did to one store.
struct StoreUpgradeReport {
    QString path; // DBPATH, or the open store's connection name
    QString fromVersion; // its stamp before (empty when it had none)
    QStringList steps; // the versions that ran
};

// The old list of stores ("fb_util.dll" in the program's folder): where this
// computer holds the databases and the current list ("fb_util.ssm") is empty,
// its stores are copied into the current list in one transaction. Returns
// the number of stores copied.
int MigrateOlderStoreList(const SettingsFile& settings, const QString& programRoot);

// The program update. Where this computer holds the databases: the older list
// is taken over (MigrateOlderStoreList); then with allStores every store of
// the master list is opened on dm.dbMain, upgraded from its own stamp (or
// from fromNumber when it has none) and closed again; without it the store
// open on dm.dbMain is upgraded. Then the settings file is stamped
// ("Version"/"CurrVersion" = the program's version, "Startup"/
// "NoStartupDialog" = 0) and, with showResult, the message "Обновление
// завершено.\r\rПерезапустите программу." is shown; ending the program is the
// caller's part. An error stops the update and is passed on: the store being
// upgraded keeps the stamp of its last good step, the settings file is not
// stamped. programRoot empty: ProgramRoot().
QList<StoreUpgradeReport> UpgradeStores(TdtmdlDataStoreProto& dm, bool allStores, bool showResult, qint64 fromNumber,
                                        const QString& programRoot = QString(),
                                        const UpgradeChain& chain = ProgramUpgradeChain());

// The message shown at the end of the program update.
inline const QString UpgradeDoneMessage = QStringLiteral("Обновление завершено.\r\rПерезапустите программу.");
