/*
 * Upgrades store databases from the version stamped in their options row to the program's, and
 * keeps those stamps and the store list. An UpgradeChain holds ordered steps of version, number
 * and action. RunUpgradeSteps runs each step above the store's number and stamps it at once.
 * CompleteLastStep reruns the final step when the program's revision is newer than the store's.
 * The program's step table feeds both the chain and ProgramUpgradeScriptsToRun, which StoreSchema
 * uses to know which scripts are still due. UpgradeStores drives this for one store or for every
 * registered store.
 */
#include "database/Upgrade.h"
#include "core/DocKind.h"

#include "core/Cp1251.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/Version.h"
#include "database/IndexStatistics.h"
#include "database/ScriptRunner.h"
#include "database/StoreCreation.h"
#include "db/DataStoreProto.h"
#include "db/ClientLogin.h"
#include "db/MasterDatabase.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/HostInfo.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <stdexcept>
#include <utility>

namespace {

// Names of the stamps kept in the option list in the ETC column of the PARTS row with key 0.
const QString VersionOption = QStringLiteral("DBVersion");
const QString RevisionOption = QStringLiteral("DBRevision");
// The old list of stores, a database of the same shape as the master database.
const QString OlderStoreListFileName = QStringLiteral("fb_util.dll");
const QString TemplatesFolderName = QStringLiteral("PrintTemplates");

// The longest caption and path taken over from the old list of stores.
constexpr int OlderListCaptionLength = 150;
constexpr int OlderListPathLength = 255;

// Registered version texts are cut to this length.
constexpr int MaxVersionTextLength = 255;

// The reason of the payments made by step 3.08.
constexpr int SalePaymentReason = 2;
const QString AutomaticPaymentPurpose = QStringLiteral("Автоматическое обновление программы");

// The named options the rounding codes are copied from, with their defaults.
struct RoundingOption {
    // Key of the OPTIONS row written.
    int row;
    // Name looked up in the owner option list.
    const char* name;
    // Written when that option is empty or not an integer.
    int defaultCode;
};
constexpr RoundingOption RoundingOptions[] = {
    {1, "ColumnFmt_Kol", 1},
    {2, "ColumnFmt_Uch", 3},
    {3, "ColumnFmt_Prod", 1},
    {4, "ColumnFmt_Percent", 1},
};

// What a step runs besides its script.
enum class ProgramPart { None, SalePayments, RoundingOptions, Templates, RequestLayouts };

// The number orders the steps and is compared with stamps, e.g. "3.10" is 31000. Rows must stay in
// ascending number order: RunUpgradeSteps skips by comparison, and ProgramUpgradeScriptsToRun
// treats the last row as current.
struct ProgramStep {
    const char* version;
    qint64 number;
    const char* script; // nullptr: program code only
    ProgramPart part;
};

// The upgrade steps of the program, in their order.
constexpr ProgramStep ProgramSteps[] = {
    {"2.04", 20400, "UPDATE_TO_204", ProgramPart::None},
    {"2.05", 20500, "UPDATE_TO_205", ProgramPart::None},
    {"2.07", 20700, "UPDATE_TO_207", ProgramPart::None},
    {"2.09", 20900, "UPDATE_TO_209", ProgramPart::None},
    {"2.11", 21100, "UPDATE_TO_211", ProgramPart::None},
    {"2.13", 21300, "UPDATE_TO_213", ProgramPart::None},
    {"3.00", 30000, "UPDATE_TO_300", ProgramPart::None},
    {"3.03", 30300, "UPDATE_TO_303", ProgramPart::None},
    {"3.04", 30400, "UPDATE_TO_304", ProgramPart::None},
    {"3.08", 30800, nullptr, ProgramPart::SalePayments},
    {"3.09", 30900, "UPDATE_TO_309", ProgramPart::None},
    {"3.10", 31000, "UPDATE_TO_310", ProgramPart::RoundingOptions},
    {"3.11", 31100, nullptr, ProgramPart::RoundingOptions},
    {"3.12", 31200, "UPDATE_TO_312", ProgramPart::Templates},
    {"3.14", 31400, "UPDATE_TO_314", ProgramPart::None},
    {"3.15", 31500, "UPDATE_TO_315", ProgramPart::None},
    {"3.16", 31600, "UPDATE_TO_316", ProgramPart::None},
    {"3.17", 31700, "UPDATE_TO_317", ProgramPart::None},
    {"4.00", 40000, "UPDATE_TO_400", ProgramPart::None},
    {"4.01", 40100, "UPDATE_TO_401", ProgramPart::None},
    {"4.03", 40300, "UPDATE_TO_403", ProgramPart::None},
    {"4.04", 40400, "UPDATE_TO_404", ProgramPart::None},
    {"4.05", 40500, "UPDATE_TO_405", ProgramPart::None},
    {"4.07", 40700, "UPDATE_TO_407", ProgramPart::None},
    {"4.08", 40800, "UPDATE_TO_408", ProgramPart::None},
    {"4.10", 41000, "UPDATE_TO_410", ProgramPart::None},
    {"4.21", 42100, "UPDATE_TO_421", ProgramPart::None},
    {"4.23", 42300, "UPDATE_TO_423", ProgramPart::None},
    {"4.24", 42400, "UPDATE_TO_424", ProgramPart::None},
    {"4.25", 42500, "UPDATE_TO_425", ProgramPart::RequestLayouts},
    {"4.32", 43200, "UPDATE_TO_432", ProgramPart::None},
    {"4.33", 43300, "UPDATE_TO_433", ProgramPart::None},
    {"4.37", 43700, "UPDATE_TO_437", ProgramPart::Templates},
    {"4.40", 44000, "UPDATE_TO_440", ProgramPart::None},
    // A change of this script raises DatabaseRevision (core/Version.h).
    {"4.45", 44500, "UPDATE_TO_445", ProgramPart::None},
};

// Runs after the step's script inside the registered action.
void runProgramPart(ProgramPart part, UpgradeContext& context)
{
    switch (part) {
    case ProgramPart::None:
        break;
    case ProgramPart::SalePayments:
        CreatePaymentsFromPaidSales(context.db);
        break;
    case ProgramPart::RoundingOptions:
        CopyRoundingOptions(context.db);
        break;
    case ProgramPart::Templates:
        LoadStoreTemplates(context.db, context.templatesFolder);
        break;
    case ProgramPart::RequestLayouts:
        ResetRequestEditorLayouts(context.db);
        break;
    }
}

// Returns an empty list when there is no key-0 row.
QString ownerOptions(fb::Transaction& tr)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT ETC\nFROM PARTS\nWHERE PRKEY=0"));
    st.execute();
    QString list;
    if (st.fetch())
        list = st.value(0).toString();
    st.closeCursor();
    return list;
}

// A named option read as an integer; the default when it is empty or not a number.
int integerOption(const QString& list, const QString& name, int defaultValue)
{
    bool ok = false;
    const int value = ReadListValue(list, name).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

// Table and column are compared as passed, so callers give stored upper-case names.
bool hasColumn(fb::Transaction& tr, const QString& table, const QString& column)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS\n"
                              "WHERE RDB$RELATION_NAME=:TABLENAME AND RDB$FIELD_NAME=:FIELDNAME"));
    st.setParam(QStringLiteral("TABLENAME"), table);
    st.setParam(QStringLiteral("FIELDNAME"), column);
    st.execute();
    const bool found = st.fetch();
    st.closeCursor();
    return found;
}

// The connection name of a database file in the program's folder, as the
// master database is reached in the current mode.
QString localDatabaseName(const SettingsFile& settings, const QString& path)
{
    // Standalone mode, the default, uses the bare path. Otherwise, the master's address and a
    // colon are prefixed.
    if (settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1)
        return path;
    return MasterAddress(settings) + QLatin1Char(':') + path;
}

// True in standalone mode or on the master; only then is the older list migrated.
bool isLocalServer(const SettingsFile& settings)
{
    return settings.readInteger(QStringLiteral("Status"), QStringLiteral("bStandalone"), 1) == 1
        || settings.readInteger(QStringLiteral("Status"), QStringLiteral("bIsMaster"), 0) == 1;
}

struct StoreEntry {
    QString caption;
    QString path;
};

// The registered stores in the server's order.
QList<StoreEntry> registeredStores(const SettingsFile& settings, const QString& programRoot)
{
    // Uses its own connection to the master, detached before returning.
    fb::Database master;
    master.attach(MasterDatabase::ConnectParamsFor(settings, MasterDatabase::LocalDatabaseName(settings, programRoot)));
    QList<StoreEntry> stores;
    {
        fb::Transaction tr(master);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT D.*\nFROM DATABASES D"));
        st.execute();
        while (st.fetch())
            stores.append({st.value(QStringLiteral("DBCAPTION")).toString(), st.value(QStringLiteral("DBPATH")).toString()});
        st.closeCursor();
        tr.commit();
    }
    master.detach();
    return stores;
}

// Runs the upgrade of one open store and reports it.
StoreUpgradeReport upgradeOpenStore(fb::Database& db, const QString& path, const QString& templatesFolder, qint64 fallbackNumber,
                                    const UpgradeChain& chain)
{
    // fromVersion is read before any step stamps a new one. steps() is non-empty when the last
    // step's version is appended, because CompleteLastStep returns false on an empty chain.
    StoreUpgradeReport report;
    report.path = path;
    report.fromVersion = ReadStoreVersion(db);
    report.steps = UpgradeStore(db, templatesFolder, fallbackNumber, chain);
    if (CompleteCurrentSchema(db, templatesFolder, chain))
        report.steps.append(chain.steps().last().version);
    return report;
}

} // namespace

// ---------------------------------------------------------------- chain

void UpgradeChain::RegisterUpgradeStep(const QString& version, qint64 number, UpgradeAction action)
{
    // Steps run in the order they are registered, so register them by ascending number.
    m_steps.append({version.left(MaxVersionTextLength), number, std::move(action)});
}

// Acts only when a target revision is set and the stamped revision is lower; a missing stamp reads
// as 0. The revision is written after the action returns, so a throwing action leaves the store to
// retry.
bool UpgradeChain::CompleteLastStep(UpgradeContext& context) const
{
    if (m_steps.isEmpty() || m_revision <= 0 || ReadStoreRevision(context.db) >= m_revision)
        return false;
    const UpgradeStep& last = m_steps.last();
    if (stepStarted)
        stepStarted(last.version);
    if (last.action)
        last.action(context);
    WriteStoreRevision(context.db, m_revision);
    if (stepDone)
        stepDone(last.version);
    return true;
}

// Example: from 43300, steps 4.37, 4.40 and 4.45 run in turn, each stamped as it finishes. A
// fromNumber of 0 runs every step.
QStringList UpgradeChain::RunUpgradeSteps(UpgradeContext& context, qint64 fromNumber) const
{
    QStringList done;
    qint64 current = fromNumber;
    for (const UpgradeStep& step : m_steps) {
        if (current >= step.number)
            continue;
        if (stepStarted)
            stepStarted(step.version);
        if (step.action)
            step.action(context);
        // Stamped at once: an upgrade stopped by a later step goes on from here.
        WriteStoreVersion(context.db, step.version);
        current = step.number;
        done.append(step.version);
        if (stepDone)
            stepDone(step.version);
    }
    // A store newer than the target keeps its stamp.
    if (!m_target.isEmpty() && current <= VersionNumber(m_target))
        WriteStoreVersion(context.db, m_target);
    // The last step ran as the program carries it now.
    if (m_revision > 0 && !m_steps.isEmpty() && !done.isEmpty() && done.last() == m_steps.last().version)
        WriteStoreRevision(context.db, m_revision);
    return done;
}

// Each action captures its script name and part by value. The script runs first, so the part sees
// the schema it made; steps with no script run only their part.
void RegisterProgramUpgradeSteps(UpgradeChain& chain)
{
    for (const ProgramStep& step : ProgramSteps) {
        const QString script = step.script ? QString::fromLatin1(step.script) : QString();
        const ProgramPart part = step.part;
        chain.RegisterUpgradeStep(QString::fromLatin1(step.version), step.number, [script, part](UpgradeContext& context) {
            if (!script.isEmpty())
                RunUpdateResource(context.db, script);
            runProgramPart(part, context);
        });
    }
    chain.setTargetVersion(DatabaseVersion);
    chain.setTargetRevision(DatabaseRevision);
}

// Mirrors RunUpgradeSteps and CompleteLastStep without a database. Steps above the number are due,
// and so is the last step again at its own number with a lower revision. Only steps with a script
// are listed: 30400 lists UPDATE_TO_309 onward, skipping script-less 3.08 and 3.11.
QStringList ProgramUpgradeScriptsToRun(qint64 number, int revision)
{
    QStringList scripts;
    const ProgramStep& last = ProgramSteps[std::size(ProgramSteps) - 1];
    for (const ProgramStep& step : ProgramSteps) {
        const bool due = step.number > number || (&step == &last && step.number == number && revision < DatabaseRevision);
        if (due && step.script)
            scripts.append(QString::fromLatin1(step.script));
    }
    return scripts;
}

// Built once on first use and shared read-only afterwards.
const UpgradeChain& ProgramUpgradeChain()
{
    static const UpgradeChain chain = [] {
        UpgradeChain c;
        RegisterProgramUpgradeSteps(c);
        return c;
    }();
    return chain;
}

// ---------------------------------------------------------------- actions

void CreatePaymentsFromPaidSales(fb::Database& db)
{
    // Each issue with a positive sum and no linked incoming payment gets one payment. The payment
    // takes a generator key, the same sum, the issue's DAT3 as date and a link to the issue. Sales
    // are read in key order before any insert, all in one transaction.
    struct Sale {
        qint64 key;
        QVariant sum;
        QVariant paymentDate;
    };
    // Key of the sale being paid when an error struck, or 0 if it struck before the loop.
    qint64 current = 0;
    try {
        // Leaving this block by an error rolls the transaction back.
        fb::Transaction tr(db);
        QList<Sale> sales;
        {
            fb::Statement st(tr);
            st.prepare(QStringLiteral("SELECT O.PRKEY,O.SUM1,O.NUM,O.DAT1,O.DAT3\n"
                                      "FROM OPER O\n"
                                      "WHERE O.TYP=:ISSUE and O.SUM1>0\n"
                                      "AND NOT EXISTS (SELECT P.PRKEY FROM OPER P WHERE P.TYP=:PAYMENT AND P.LINK1=O.PRKEY)\n"
                                      "ORDER BY O.PRKEY"));
            st.setParam(QStringLiteral("ISSUE"), DocKind::Issue);
            st.setParam(QStringLiteral("PAYMENT"), DocKind::PaymentIn);
            st.execute();
            while (st.fetch())
                sales.append({st.value(0).toLongLong(), st.value(1), st.value(4)});
            st.closeCursor();
        }
        fb::Statement key(tr);
        key.prepare(QStringLiteral("SELECT GEN_ID(OPER_PRKEY_GEN,1)\nFROM RDB$DATABASE"));
        fb::Statement insert(tr);
        insert.prepare(QStringLiteral("INSERT INTO OPER(PRKEY,TYP,SUM1,PURP1,LREASON,DAT1,NUM,LINK1)\n"
                                      "VALUES(:PRKEY,:TYP,:SUM1,:PURP1,:REASON,:DAT1,:NUM,:LINK1)"));
        for (const Sale& sale : std::as_const(sales)) {
            current = sale.key;
            // The generator is read per payment. On an error, the whole transaction rolls back, so
            // no payment of this run stays.
            key.execute();
            key.fetch();
            const qint64 paymentKey = key.value(0).toLongLong();
            key.closeCursor();
            insert.setParam(QStringLiteral("PRKEY"), paymentKey);
            insert.setParam(QStringLiteral("TYP"), DocKind::PaymentIn);
            insert.setParam(QStringLiteral("SUM1"), sale.sum);
            insert.setParam(QStringLiteral("PURP1"), AutomaticPaymentPurpose);
            insert.setParam(QStringLiteral("REASON"), SalePaymentReason);
            insert.setParam(QStringLiteral("DAT1"), sale.paymentDate);
            insert.setParam(QStringLiteral("NUM"), QString());
            insert.setParam(QStringLiteral("LINK1"), sale.key);
            insert.execute();
        }
        tr.commit();
    } catch (const std::exception&) {
        // The sale that could not be paid is named; the step counts as done.
        Messages().information(nullptr, QString(), QString::number(current));
    }
}

// Returns at once when OPTIONS row 1 already holds a value, so steps 3.10 and 3.11 copy at most
// once. Otherwise, rows 1 to 4 are written from the owner options; an empty ColumnFmt_Uch gives
// row 2 the value 3.
void CopyRoundingOptions(fb::Database& db)
{
    fb::Transaction tr(db);
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT VAL FROM OPTIONS WHERE PRKEY=1"));
        st.execute();
        const bool set = st.fetch() && !st.value(0).toString().isEmpty();
        st.closeCursor();
        if (set) {
            tr.commit();
            return;
        }
    }
    const QString options = ownerOptions(tr);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("UPDATE OR INSERT INTO OPTIONS (PRKEY, VAL)\n"
                              "VALUES (:PRKEY, :VAL)\n"
                              "MATCHING (PRKEY)"));
    for (const RoundingOption& option : RoundingOptions) {
        st.setParam(QStringLiteral("PRKEY"), option.row);
        st.setParam(QStringLiteral("VAL"),
                    QString::number(integerOption(options, QString::fromLatin1(option.name), option.defaultCode)));
        st.execute();
    }
    tr.commit();
}

// Stores whose PRINTFORMS has no EXT column are skipped. Otherwise, the keys already present are
// handed to LoadPrintTemplates in the same transaction.
void LoadStoreTemplates(fb::Database& db, const QString& templatesFolder)
{
    fb::Transaction tr(db);
    if (!hasColumn(tr, QStringLiteral("PRINTFORMS"), QStringLiteral("EXT"))) {
        tr.commit();
        return;
    }
    QSet<qint64> present;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT PRKEY FROM PRINTFORMS"));
        st.execute();
        while (st.fetch())
            present.insert(st.value(0).toLongLong());
        st.closeCursor();
    }
    LoadPrintTemplates(tr, templatesFolder, present);
    tr.commit();
}

namespace {

// Process-wide writer slot, empty until SetRequestEditorLayout fills it.
std::function<void(QString&)>& RequestEditorLayout()
{
    static std::function<void(QString&)> write;
    return write;
}

} // namespace

// An empty function makes the 4.25 part do nothing.
void SetRequestEditorLayout(std::function<void(QString& settings)> writeLayout)
{
    RequestEditorLayout() = std::move(writeLayout);
}

void ResetRequestEditorLayouts(fb::Database& db)
{
    // Copied so the step uses one writer throughout. For each user in key order, DATA1 is decoded
    // from CP1251 (null becomes empty), passed to the writer and written back.
    const std::function<void(QString&)> write = RequestEditorLayout();
    if (!write)
        return;
    // Any error ends the step quietly: the users keep what they had.
    try {
        fb::Transaction tr(db);
        QList<int> users;
        {
            fb::Statement st(tr);
            st.prepare(QStringLiteral("SELECT PRKEY FROM USERS ORDER BY PRKEY"));
            st.execute();
            while (st.fetch())
                users << st.value(0).toInt();
            st.closeCursor();
        }
        for (const int user : std::as_const(users)) {
            QString settings;
            {
                fb::Statement st(tr);
                st.prepare(QStringLiteral("SELECT DATA1 FROM USERS WHERE PRKEY=:PRKEY"));
                st.setParam(QStringLiteral("PRKEY"), user);
                st.execute();
                if (st.fetch() && !st.value(0).isNull())
                    settings = FromCp1251(st.value(0).toByteArray());
                st.closeCursor();
            }
            write(settings);
            fb::Statement st(tr);
            st.prepare(QStringLiteral("UPDATE USERS SET DATA1=:DATA1 WHERE PRKEY=:PRKEY"));
            st.setParam(QStringLiteral("DATA1"), settings);
            st.setParam(QStringLiteral("PRKEY"), user);
            st.execute();
        }
        tr.commit();
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- stamps

QString ReadStoreOption(fb::Database& db, const QString& name)
{
    // Opens and commits its own transaction on every call.
    fb::Transaction tr(db);
    const QString list = ownerOptions(tr);
    tr.commit();
    return ReadListValue(list, name);
}

void WriteStoreOption(fb::Database& db, const QString& name, const QString& value)
{
    // Reads and rewrites the list in one transaction, changing only the named value. With no key-0
    // row, the update matches nothing and nothing is stored.
    fb::Transaction tr(db);
    QString list = ownerOptions(tr);
    WriteListValue(list, name, value);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("UPDATE PARTS SET\n ETC=:ETC\n WHERE PRKEY=:PRKEY"));
    st.setParam(QStringLiteral("ETC"), list);
    st.setParam(QStringLiteral("PRKEY"), 0);
    st.execute();
    tr.commit();
}

QString ReadStoreVersion(fb::Database& db)
{
    return ReadStoreOption(db, VersionOption);
}

void WriteStoreVersion(fb::Database& db, const QString& version)
{
    WriteStoreOption(db, VersionOption, version);
}

int ReadStoreRevision(fb::Database& db)
{
    // An absent or non-numeric stamp reads as 0.
    return ReadStoreOption(db, RevisionOption).trimmed().toInt();
}

void WriteStoreRevision(fb::Database& db, int revision)
{
    WriteStoreOption(db, RevisionOption, QString::number(revision));
}

// ---------------------------------------------------------------- stores

QStringList UpgradeStore(fb::Database& db, const QString& templatesFolder, qint64 fallbackNumber, const UpgradeChain& chain)
{
    // With no readable stamp, the store starts from fallbackNumber, e.g. 0 to run every step.
    const qint64 own = VersionNumber(ReadStoreVersion(db));
    UpgradeContext context{db, templatesFolder};
    const QStringList done = chain.RunUpgradeSteps(context, own > 0 ? own : fallbackNumber);
    // The steps made indexes and moved rows.
    if (!done.isEmpty())
        RecomputeIndexStatistics(db);
    return done;
}

bool CompleteCurrentSchema(fb::Database& db, const QString& templatesFolder, const UpgradeChain& chain)
{
    // Only a store already stamped with the target is completed; versions are compared as numbers.
    if (chain.targetVersion().isEmpty() || VersionNumber(ReadStoreVersion(db)) != VersionNumber(chain.targetVersion()))
        return false;
    UpgradeContext context{db, templatesFolder};
    if (!chain.CompleteLastStep(context))
        return false;
    RecomputeIndexStatistics(db);
    return true;
}

int MigrateOlderStoreList(const SettingsFile& settings, const QString& programRoot)
{
    const QString olderList = QDir(programRoot).filePath(OlderStoreListFileName);
    // Returns 0 off a local server or when the old file is absent.
    if (!isLocalServer(settings) || !QFileInfo::exists(olderList))
        return 0;

    fb::Database master;
    master.attach(MasterDatabase::ConnectParamsFor(settings, MasterDatabase::LocalDatabaseName(settings, programRoot)));
    fb::Transaction tr(master);
    int copied = 0;
    // Copying happens only into an empty master list, so a second run adds nothing. A failed count
    // fetch counts as not empty.
    bool empty = true;
    {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM DATABASES"));
        st.execute();
        empty = st.fetch() && st.value(0).toLongLong() == 0;
        st.closeCursor();
    }
    if (empty) {
        QList<StoreEntry> stores;
        {
            fb::Database older;
            // The older list is addressed like the master: by bare path in standalone mode, or
            // through the master's address otherwise.
            older.attach(MasterDatabase::ConnectParamsFor(settings, localDatabaseName(settings, olderList)));
            {
                fb::Transaction otr(older);
                fb::Statement st(otr);
                st.prepare(QStringLiteral("SELECT DBCAPTION,DBPATH FROM DATABASES"));
                st.execute();
                while (st.fetch())
                    stores.append(
                        {st.value(0).toString().left(OlderListCaptionLength), st.value(1).toString().left(OlderListPathLength)});
                st.closeCursor();
                otr.commit();
            }
            older.detach();
        }
        fb::Statement insert(tr);
        // New keys come from the master's generator, not from the older list.
        insert.prepare(QStringLiteral("INSERT INTO DATABASES (PRKEY, DBCAPTION, DBPATH)\n"
                                      "VALUES (GEN_ID(DATABASES_PRKEY_GEN,1), :DBCAPTION, :DBPATH)"));
        for (const StoreEntry& store : std::as_const(stores)) {
            insert.setParam(QStringLiteral("DBCAPTION"), store.caption);
            insert.setParam(QStringLiteral("DBPATH"), store.path);
            insert.execute();
            ++copied;
        }
    }
    tr.commit();
    master.detach();
    return copied;
}

// Only on a local server are stores upgraded: every registered store, opened and closed in turn,
// or else the store already open. Client rights from the settings are granted after each upgrade.
QList<StoreUpgradeReport> UpgradeStores(TdtmdlDataStoreProto& dm, bool allStores, bool showResult, qint64 fromNumber,
                                        const QString& programRoot, const UpgradeChain& chain)
{
    if (!dm.Settings)
        throw std::invalid_argument("UpgradeStores: the data module has no settings file");
    SettingsFile& settings = *dm.Settings;
    const QString root = programRoot.isEmpty() ? ProgramRoot() : programRoot;
    const QString templatesFolder = QDir(root).filePath(TemplatesFolderName);

    QList<StoreUpgradeReport> reports;
    if (dm.IsLocalServer()) {
        MigrateOlderStoreList(settings, root);
        if (allStores) {
            for (const StoreEntry& store : registeredStores(settings, root)) {
                dm.OpenStore(store.path);
                // A failed upgrade ends the loop. The store is closed, the upgrade's error is
                // rethrown, later stores stay as they were, and settings are not written.
                try {
                    reports.append(upgradeOpenStore(dm.dbMain, store.path, templatesFolder, fromNumber, chain));
                    // What the upgrade added is the clients' to use too.
                    GrantClientRightsOfSettings(dm.dbMain, settings);
                } catch (...) {
                    try {
                        dm.closeStore();
                    } catch (const fb::Error&) {
                        // The upgrade's error is the one to report.
                    }
                    throw;
                }
                dm.closeStore();
            }
        } else if (dm.dbMain.isConnected()) {
            // With allStores false and no open store, nothing is upgraded.
            reports.append(upgradeOpenStore(dm.dbMain, dm.dbMain.databaseName(), templatesFolder, fromNumber, chain));
            GrantClientRightsOfSettings(dm.dbMain, settings);
        }
    }

    // Written in every mode, but only when no upgrade threw.
    settings.writeString(QStringLiteral("Version"), QStringLiteral("CurrVersion"), ProgramVersion);
    settings.writeInteger(QStringLiteral("Startup"), QStringLiteral("NoStartupDialog"), 0);
    settings.sync();

    if (showResult)
        Messages().information(nullptr, QString(), UpgradeDoneMessage);
    return reports;
}
