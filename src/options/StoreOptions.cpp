/*
 * Reads and writes store options in two places: named options in the value list held in PARTS.ETC
 * of the owner row, and numbered options in rows of OPTIONS. Reads go through the data module's
 * ReadFieldText, either on every call or once into a StoreOptions snapshot. The typed getters then
 * parse the text with the OptionValues helpers and supply a default for each option. Each write
 * opens its own read-committed transaction that waits on locks, locks the row, merges only the
 * given entries into the freshly read list, and commits. retryOnConflict repeats the whole attempt
 * on a lock conflict or timeout before reporting the caller's busy text.
 */
#include "options/StoreOptions.h"

#include "core/Cp1251.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/OptionValues.h"
#include "options/WorkstationSettings.h"
#include "platform/ProgramRoot.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// The PARTS row whose ETC holds the store's named options; without it, named options cannot be
// saved (NoOwnerRow).
constexpr int OwnerRowKey = 0;
constexpr long LockTimeoutCode = 335544878L; // isc_lock_timeout

TdtmdlDataStoreProto& globalModule()
{
    // Every overload that takes no data module comes through here, so without a module they throw
    // std::logic_error rather than use a null pointer.
    TdtmdlDataStoreProto* dm = TdtmdlDataStoreProto::instance();
    if (!dm)
        throw std::logic_error("no store data module");
    return *dm;
}

bool isConflict(const fb::Error& e)
{
    // Only these two kinds of error lead to another attempt in retryOnConflict; any other database
    // error goes to the caller at once.
    return e.isLockConflict() || e.hasCode(LockTimeoutCode);
}

const char* tableOf(ValueListRows rows)
{
    // Every other ValueListRows value, Partners included, maps to PARTS, so only these two literal
    // names are put into the SQL text.
    return rows == ValueListRows::Goods ? "TVR" : "PARTS";
}

// Locks each row, reads its value list again inside the transaction and
// writes it back with only the given entries replaced. A missing row is an
// error when required, else it is passed over (nothing of it to keep).
QString mergeListEntries(fb::Transaction& tr, ValueListRows rows, const QList<int>& keys, const NamedOptionValues& entries,
                         bool rowRequired)
{
    // Returns the list of the last row actually written; it stays empty when no key found a row.
    QString merged;
    const QString table = QString::fromLatin1(tableOf(rows));
    // Both statements are prepared once and reused for every key, with only the parameters
    // changing.
    fb::Statement lock(tr);
    // WITH LOCK takes the row lock at read time. A concurrent writer then waits or conflicts here
    // instead of merging into the same old list and overwriting the other's entries.
    lock.prepare(QStringLiteral("SELECT ETC FROM %1 WHERE PRKEY=:IPRKEY WITH LOCK").arg(table));
    fb::Statement update(tr);
    update.prepare(QStringLiteral("UPDATE %1 SET ETC=:IETC WHERE PRKEY=:IPRKEY").arg(table));
    for (int key : keys) {
        lock.setParam(QStringLiteral("IPRKEY"), key);
        lock.execute();
        const bool found = lock.fetch();
        // TVR.ETC is a binary blob of code page 1251 bytes, PARTS.ETC a text blob.
        const QVariant stored = found ? lock.value(0) : QVariant();
        // A missing row gives an empty QVariant, which converts to an empty list.
        QString list = stored.typeId() == QMetaType::QByteArray ? FromCp1251(stored.toByteArray()) : stored.toString();
        // The cursor is closed before the UPDATE and before the next key's execute, which reuse
        // the same transaction.
        lock.closeCursor();
        if (!found) {
            // UserError is not an fb::Error, so retryOnConflict does not retry it. It reaches the
            // caller as it is, while the transaction's destructor rolls back.
            if (rowRequired)
                throw UserError(OptionMsg::NoOwnerRow);
            continue;
        }
        // Only the entries named here are passed to WriteListValue, in map order. The rest of the
        // list comes from the fresh read inside the lock, so other workstations' committed changes
        // survive.
        for (const auto& [name, value] : entries)
            WriteListValue(list, name, value);
        update.setParam(QStringLiteral("IETC"), list);
        update.setParam(QStringLiteral("IPRKEY"), key);
        update.execute();
        merged = list;
    }
    return merged;
}

fb::TransactionParams lockingParams(const StoreOptionsLocking& locking)
{
    fb::TransactionParams params;
    params.isolation = fb::TransactionParams::Isolation::ReadCommitted;
    params.recVersion = true;
    params.wait = true;
    // A lock held by another transaction makes this one wait up to lockTimeoutSeconds instead of
    // failing at once as the default parameters would.
    params.lockTimeout = locking.lockTimeoutSeconds;
    return params;
}

// Runs one attempt after another while the rows are held by another
// transaction: after it ended, the next attempt reads what it wrote.
template <class F>
void retryOnConflict(const StoreOptionsLocking& locking, const QString& busyText, F&& attempt)
{
    // An attempts value of 0 or less still gives one attempt. With 3, conflicts on tries 1 and 2
    // lead to another try, and a conflict on try 3 throws UserError(busyText) instead of the
    // database error.
    const int attempts = qMax(1, locking.attempts);
    for (int n = 1;; ++n) {
        try {
            // Each attempt opens its own transaction. The failed one was rolled back by its
            // destructor as the exception left the lambda, so the next try reads afresh.
            attempt();
            return;
        } catch (const fb::Error& e) {
            if (!isConflict(e))
                throw;
            if (n >= attempts)
                throw UserError(busyText);
        }
    }
}

// One attempt: the owner row's list merged, the numbered options written, commit.
void writeOnce(fb::Database& db, const NamedOptionValues& named, const NumberedOptionValues& numbered,
               const StoreOptionsLocking& locking)
{
    // Owned by this attempt: an exception before commit leaves through the destructor, which rolls
    // back the merge and the numbered updates together.
    fb::Transaction tr(db, lockingParams(locking));
    if (!named.isEmpty())
        mergeListEntries(tr, ValueListRows::Partners, {OwnerRowKey}, named, true);
    if (!numbered.isEmpty()) {
        fb::Statement update(tr);
        // A number with no OPTIONS row updates nothing and raises no error.
        update.prepare(QStringLiteral("UPDATE OPTIONS O SET O.VAL=:VAL WHERE PRKEY=:PRKEY"));
        for (const auto& [row, value] : numbered) {
            update.setParam(QStringLiteral("VAL"), value);
            update.setParam(QStringLiteral("PRKEY"), row);
            update.execute();
        }
    }
    // The merged list and the numbered values become visible together or not at all.
    tr.commit();
}

std::function<bool(TemplateFormat)>& templateCheck()
{
    // Empty until SetTemplatePrintingCheck stores a function.
    static std::function<bool(TemplateFormat)> check;
    return check;
}

} // namespace

// ---- named options ------------------------------------------------------

QString ReadStoreOptionsText(TdtmdlDataStoreProto& dm)
{
    // A live read on every call; a snapshot avoids repeating it.
    return dm.ReadFieldText(QStringLiteral("PARTS"), QStringLiteral("ETC"), OwnerRowKey);
}

QString ReadStoreOption(TdtmdlDataStoreProto& dm, const QString& name)
{
    return ReadListValue(ReadStoreOptionsText(dm), name);
}

QString ReadStoreOption(const QString& name)
{
    return ReadStoreOption(globalModule(), name);
}

void WriteStoreOptions(fb::Database& db, const NamedOptionValues& named, const NumberedOptionValues& numbered,
                       const StoreOptionsLocking& locking)
{
    // Returns before any transaction is opened, so nothing touches the database.
    if (named.isEmpty() && numbered.isEmpty())
        return;
    retryOnConflict(locking, OptionMsg::OptionsBusy, [&] { writeOnce(db, named, numbered, locking); });
}

QString MergeRowListValues(fb::Transaction& tr, ValueListRows rows, int key, const NamedOptionValues& entries)
{
    // With rowRequired false, a missing row is passed over without error. Nothing is committed
    // here; the caller's transaction decides.
    return mergeListEntries(tr, rows, {key}, entries, false);
}

void WriteRowListValues(fb::Database& db, ValueListRows rows, const QList<int>& keys, const NamedOptionValues& entries,
                        const QString& busyText, const StoreOptionsLocking& locking)
{
    // When there is something to write, all keys are merged in one transaction per attempt, so
    // either every found row gets the entries or none does.
    if (keys.isEmpty() || entries.isEmpty())
        return;
    retryOnConflict(locking, busyText, [&] {
        fb::Transaction tr(db, lockingParams(locking));
        mergeListEntries(tr, rows, keys, entries, false);
        tr.commit();
    });
}

void WriteStoreOptions(TdtmdlDataStoreProto& dm, const NamedOptionValues& named, const NumberedOptionValues& numbered)
{
    // The locking argument is left out, so the header's default StoreOptionsLocking applies; the
    // write goes to the module's main database.
    WriteStoreOptions(dm.dbMain, named, numbered);
}

void WriteStoreOptions(const NamedOptionValues& named, const NumberedOptionValues& numbered)
{
    WriteStoreOptions(globalModule(), named, numbered);
}

void WriteStoreOption(TdtmdlDataStoreProto& dm, const QString& name, const QString& text)
{
    // Writes only this named entry. The numbered map is empty, so no OPTIONS update runs.
    WriteStoreOptions(dm, {{name, text}});
}

void WriteStoreOption(const QString& name, const QString& text)
{
    WriteStoreOption(globalModule(), name, text);
}

// ---- numbered options ---------------------------------------------------

QString ReadNumberedOption(TdtmdlDataStoreProto& dm, int n)
{
    // Reads VAL of the OPTIONS row whose key is n, the same row WriteNumberedOption updates.
    return dm.ReadFieldText(QStringLiteral("OPTIONS"), QStringLiteral("VAL"), n);
}

QString ReadNumberedOption(int n)
{
    return ReadNumberedOption(globalModule(), n);
}

void WriteNumberedOption(TdtmdlDataStoreProto& dm, int n, const QString& text)
{
    WriteStoreOptions(dm, {}, {{n, text}});
}

void WriteNumberedOption(int n, const QString& text)
{
    WriteNumberedOption(globalModule(), n, text);
}

int DefaultRoundingCode(RoundingRow row)
{
    // PurchasePrice defaults to code 3 and every other row to 1; RoundingCode falls back to this.
    return row == RoundingRow::PurchasePrice ? 3 : 1;
}

QList<QString> RoundingCodeCaptions()
{
    // The position in this list is the rounding code, 0 to 3, which is the range RoundingCode
    // accepts.
    return {QStringLiteral("\"сколько есть\""), QStringLiteral("всегда 2 знака"), QStringLiteral("всегда 3 знака"),
            QStringLiteral("всегда 4 знака")};
}

// ---- helpers ------------------------------------------------------------

bool TemplatePrintingAvailable(TemplateFormat format)
{
    // A stored check replaces the executable lookup entirely, whatever it returns.
    if (templateCheck())
        return templateCheck()(format);
    // Without a stored check, template printing counts as available when an executable named
    // soffice or libreoffice is found on the search path; the format is not looked at.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || !QStandardPaths::findExecutable(QStringLiteral("libreoffice")).isEmpty();
}

void SetTemplatePrintingCheck(std::function<bool(TemplateFormat)> check)
{
    templateCheck() = std::move(check);
}

bool IsHryvniaCurrencyText(const QString& currency)
{
    // Trimmed and upper-cased first, so " грн. " and "Грн" both match, as does any longer text
    // that contains the letters.
    return currency.trimmed().toUpper().contains(QStringLiteral("ГРН"));
}

QString UnitCodeFromList(const QString& list, const QString& unit)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QString wanted = unit.trimmed();
    // All three line-break forms split, so a list written with "\r", as in the PrintRuListEIKod
    // default, works too.
    for (const QString& line : list.split(lineBreak)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Both sides are trimmed and compared case-insensitively, and the first matching line
        // wins. In the default list, unit "КГ" gives "166"; a unit with no line gives an empty
        // string.
        if (line.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

bool IsHryvniaCurrency()
{
    return StoreOptions().IsHryvniaCurrency();
}

QString RuUnitCode(const QString& unit)
{
    return StoreOptions().RuUnitCode(unit);
}

// ---- typed getters ------------------------------------------------------

StoreOptions::StoreOptions(TdtmdlDataStoreProto& dm) : m_dm(&dm) { }

// Throws std::logic_error when there is no global data module.
StoreOptions::StoreOptions() : m_dm(&globalModule()) { }

StoreOptions StoreOptions::Snapshot(TdtmdlDataStoreProto& dm)
{
    StoreOptions options(dm);
    // The owner row is read here once, and every getter of the copy parses this text. Numbered
    // options are not part of it: RoundingCode always reads live.
    options.m_snapshot = ReadStoreOptionsText(dm);
    return options;
}

StoreOptions StoreOptions::snapshot() const
{
    // An object that is already a snapshot is copied with the same text and no new read.
    return m_snapshot ? *this : Snapshot(*m_dm);
}

QString StoreOptions::text(const QString& name) const
{
    // Without a snapshot, each call reads the owner row anew, so a series of getters on a live
    // object may see changes made in between.
    return m_snapshot ? ReadListValue(*m_snapshot, name) : ReadStoreOption(*m_dm, name);
}

bool StoreOptions::has(const QString& name) const
{
    return ListHasName(m_snapshot ? *m_snapshot : ReadStoreOptionsText(*m_dm), name);
}

bool StoreOptions::flag(const QString& name, bool defaultValue) const
{
    return OptionBool(text(name), defaultValue);
}

int StoreOptions::integer(const QString& name, int defaultValue) const
{
    return OptionInt(text(name), defaultValue);
}

double StoreOptions::decimal(const QString& name, double defaultValue) const
{
    return OptionDecimal(text(name), defaultValue);
}

QString StoreOptions::textOr(const QString& name, const QString& defaultValue) const
{
    const QString value = text(name);
    // An entry present with empty text counts as absent and gives the default.
    return value.isEmpty() ? defaultValue : value;
}

QString StoreOptions::DBVersion() const
{
    return text(OptionName::DBVersion);
}
QString StoreOptions::StoreCapt() const
{
    return text(OptionName::StoreCapt);
}
QString StoreOptions::StoreCurrency() const
{
    return textOr(OptionName::StoreCurrency, QStringLiteral("грн."));
}
int StoreOptions::KibitzDelay() const
{
    return integer(OptionName::KibitzDelay, 500);
}
bool StoreOptions::ReservBackupFlag() const
{
    return flag(OptionName::ReservBackupFlag, true);
}
bool StoreOptions::YesterdayBackupFlag() const
{
    return flag(OptionName::YesterdayBackupFlag, true);
}
bool StoreOptions::WeekBackupFlag() const
{
    return flag(OptionName::WeekBackupFlag, true);
}
bool StoreOptions::VerifyBackupFlag() const
{
    return flag(OptionName::VerifyBackupFlag, true);
}
QString StoreOptions::RezFolder() const
{
    return text(OptionName::RezFolder);
}
int StoreOptions::Store_Price() const
{
    return integer(OptionName::StorePrice, 0);
}
bool StoreOptions::Production_Storehouse() const
{
    return flag(OptionName::ProductionStorehouse, false);
}

int StoreOptions::TypeProducedUchPrice() const
{
    // Stores whose options window was never saved have no "Store_IssueAutoProd"
    // entry; they took the sale price of the calculation.
    const QString list = m_snapshot ? *m_snapshot : ReadStoreOptionsText(*m_dm);
    // A list with "Store_IssueAutoProd" but no "Option.TypeProducedUchPrice" gives 0, and a list
    // with neither gives 1. A stored integer that parses wins either way.
    const int defaultValue = ListHasName(list, OptionName::StoreIssueAutoProd) ? 0 : 1;
    return OptionInt(ReadListValue(list, OptionName::TypeProducedUchPrice), defaultValue);
}

bool StoreOptions::Store_IssueAutoProd() const
{
    return flag(OptionName::StoreIssueAutoProd, true);
}
double StoreOptions::NDS_MUL() const
{
    return decimal(OptionName::NdsMul, 0.2);
}
bool StoreOptions::InputIssueNumOnPrint() const
{
    return flag(OptionName::InputIssueNumOnPrint, false);
}
bool StoreOptions::Use_Cashier() const
{
    return flag(OptionName::UseCashier, false);
}
bool StoreOptions::Use_Barcodes() const
{
    return flag(OptionName::UseBarcodes, false);
}
scancode::WeightLayout StoreOptions::Barcode_WeightLayout() const
{
    return scancode::WeightLayout::fromText(text(OptionName::BarcodeWeightLayout));
}
bool StoreOptions::GroupsEnabled() const
{
    return flag(OptionName::GroupsEnabled, true);
}
int StoreOptions::Demand_PeriodPortion() const
{
    return integer(OptionName::DemandPeriodPortion, 0);
}
bool StoreOptions::Demand_AutoCreateDocDemandByPrint() const
{
    return flag(OptionName::DemandAutoCreateByPrint, false);
}
bool StoreOptions::Demand_AutoCreateDocDemandByExcelCalc() const
{
    return flag(OptionName::DemandAutoCreateByExcelCalc, false);
}
bool StoreOptions::Demand_AutoCreateDocDemandByBuffer() const
{
    return flag(OptionName::DemandAutoCreateByBuffer, true);
}
bool StoreOptions::IssueAutoNum() const
{
    return flag(OptionName::IssueAutoNum, true);
}
bool StoreOptions::PayIssueAutoNum() const
{
    return flag(OptionName::PayIssueAutoNum, true);
}
bool StoreOptions::CheckDublicateNumRashNakl() const
{
    return flag(OptionName::CheckDublicateNumRashNakl, false);
}
bool StoreOptions::Print_UseQReports() const
{
    return flag(OptionName::PrintUseQReports, true);
}
bool StoreOptions::Print_QReports_AllowToEnterAdditionalSettings() const
{
    return flag(OptionName::PrintQReportsAllowAdditionalSettings, true);
}
bool StoreOptions::Print_UseZOMGReports() const
{
    return flag(OptionName::PrintUseZOMGReports, true);
}
bool StoreOptions::Print_UseZOMGReports_MOW_Option() const
{
    return flag(OptionName::PrintUseZOMGReportsMOW, true);
}
bool StoreOptions::Print_UseZOMGReports_OOW_Option() const
{
    return flag(OptionName::PrintUseZOMGReportsOOW, true);
}

bool StoreOptions::Print_UseZOMGReports_MOW() const
{
    // Both the stored switch and the template printing check must pass; the _Option getters give
    // the stored switch alone.
    return Print_UseZOMGReports_MOW_Option() && TemplatePrintingAvailable(TemplateFormat::Docx);
}

bool StoreOptions::Print_UseZOMGReports_OOW() const
{
    return Print_UseZOMGReports_OOW_Option() && TemplatePrintingAvailable(TemplateFormat::Odt);
}

bool StoreOptions::PrintFormEnabled(const QString& editorClass, const QString& reportClass) const
{
    return flag(OptionName::PrintFormSwitch(editorClass, reportClass), true);
}

double StoreOptions::Cashier_ru_76_MoveRight() const
{
    return decimal(OptionName::CashierRu76MoveRight, 0);
}
double StoreOptions::Cashier_ru_76_Width() const
{
    return decimal(OptionName::CashierRu76Width, 76);
}
double StoreOptions::Cashier_ru_76_Koef() const
{
    return decimal(OptionName::CashierRu76Koef, 100);
}

QString StoreOptions::PrintRuListEIKod() const
{
    return textOr(OptionName::PrintRuListEIKod, QStringLiteral("шт = 796\rкг = 166\rг = 163\rл = 112"));
}

QString StoreOptions::PrintRuValutaKod() const
{
    return textOr(OptionName::PrintRuValutaKod, QStringLiteral("код 643 наименование Российский рубль"));
}

bool StoreOptions::Use_Usluga() const
{
    return flag(OptionName::UseUsluga, true);
}
int StoreOptions::FixPriceList() const
{
    return integer(OptionName::FixPriceList, 0);
}
bool StoreOptions::Use_ShowLastUchPriceForRestStore() const
{
    return flag(OptionName::ShowLastUchPriceForRestStore, false);
}
bool StoreOptions::Use_ShowLastUchPriceForGoodsFromPost() const
{
    return flag(OptionName::ShowLastUchPriceForGoodsFromPost, false);
}
bool StoreOptions::Use_ShowLastUchPriceForGoodsSell() const
{
    return flag(OptionName::ShowLastUchPriceForGoodsSell, false);
}
bool StoreOptions::Use_ShowMediumUchPriceForGoodsSell() const
{
    return flag(OptionName::ShowMediumUchPriceForGoodsSell, false);
}
bool StoreOptions::Inventory_ShowCalcKolInPrintForm() const
{
    return flag(OptionName::InventoryShowCalcKolInPrintForm, false);
}
bool StoreOptions::Inventory_ShowCalcKolInExcelDoc() const
{
    return flag(OptionName::InventoryShowCalcKolInExcelDoc, false);
}
bool StoreOptions::Inventory_UseGoodsCode() const
{
    return flag(OptionName::InventoryUseGoodsCode, false);
}
bool StoreOptions::Inventory_AutoFillKOL() const
{
    return flag(OptionName::InventoryAutoFillKOL, true);
}

QString StoreOptions::StoreClipboardDocsPath() const
{
    return textOr(OptionName::StoreClipboardDocsPath, RootPath(QStringLiteral("Clipboard")));
}

bool StoreOptions::DisableLocalBuffer() const
{
    return flag(OptionName::DisableLocalBuffer, false);
}
bool StoreOptions::DisableFTPBuffer() const
{
    return flag(OptionName::DisableFTPBuffer, false);
}
bool StoreOptions::DisableFlashBuffer() const
{
    return flag(OptionName::DisableFlashBuffer, false);
}

QString StoreOptions::FTPServer() const
{
    // The workstation's default server is used only when the store has no entry or an empty one.
    return textOr(OptionName::FTPServer, WorkstationSettings(m_dm->Settings.get()).FtpDefaultServer());
}

QString StoreOptions::FTPLogin() const
{
    return textOr(OptionName::FTPLogin, WorkstationSettings(m_dm->Settings.get()).FtpDefaultLogin());
}

QString StoreOptions::FTPPassword() const
{
    const WorkstationSettings workstation(m_dm->Settings.get());
    // Looked up by the server and login these getters resolve, so a password saved under another
    // server or login is not found.
    const QString kept = workstation.FtpPassword(FTPServer(), FTPLogin());
    // The workstation password wins; the store entry and then the workstation default are only
    // fallbacks.
    if (!kept.isEmpty())
        return kept;
    // A password an older version kept in the store (moved by MoveFtpPasswordToWorkstation).
    return textOr(OptionName::FTPPassword, workstation.FtpDefaultPassword());
}

bool MoveFtpPasswordToWorkstation(TdtmdlDataStoreProto& dm)
{
    // The owner row read once: this runs at every start.
    const StoreOptions options = StoreOptions::Snapshot(dm);
    // Empty stored text means there is nothing to move, which is also the case after an earlier
    // move wrote the entry as empty text.
    const QString stored = options.text(OptionName::FTPPassword);
    if (stored.isEmpty())
        return false;
    const QString server = options.FTPServer();
    const QString login = options.FTPLogin();
    WorkstationSettings workstation(dm.Settings.get());
    // A workstation password already kept for this server and login is never overwritten.
    if (workstation.FtpPassword(server, login).isEmpty())
        workstation.setFtpPassword(server, login, stored);
    // If the workstation holds a different password, or storing it did not take, the store entry
    // is kept and false is returned.
    if (workstation.FtpPassword(server, login) != stored)
        return false;
    // Clears the entry by writing empty text through the locking write, which can throw UserError
    // when the owner row stays busy or is missing.
    WriteStoreOptions(dm, {{OptionName::FTPPassword, QString()}});
    return true;
}

QString StoreOptions::BufferUSBFolderName() const
{
    return textOr(OptionName::BufferUSBFolderName, QStringLiteral("KvarnelUSBClipboard"));
}

bool StoreOptions::PermitPercNacenForPrihFromBufferImport() const
{
    return flag(OptionName::PermitPercNacenForPrihFromBufferImport, true);
}

double StoreOptions::PercNacenForPrihFromBufferImport() const
{
    return decimal(OptionName::PercNacenForPrihFromBufferImport, 0);
}

QString StoreOptions::Import_ImportDir() const
{
    const QString folder = text(OptionName::ImportImportDir);
    if (!folder.isEmpty())
        return folder;
    const QString defaultFolder = RootPath(QStringLiteral("Import"));
    // mkpath also succeeds for a folder that already exists; only a failure to create it gives the
    // empty string.
    if (!QDir().mkpath(defaultFolder))
        return QString();
    return defaultFolder;
}

bool StoreOptions::Import_RemoveWhenDoneFlag() const
{
    return flag(OptionName::ImportRemoveWhenDoneFlag, true);
}
QString StoreOptions::Import_SourceDir() const
{
    return text(OptionName::ImportSourceDir);
}
QString StoreOptions::CaptionString() const
{
    return text(OptionName::CaptionString);
}

QString StoreOptions::DingerFontName(const QString& reportClass) const
{
    return text(OptionName::DingerFontName(reportClass));
}

int StoreOptions::DingerFontSize(const QString& reportClass) const
{
    // The size is a per-report integer with default 10; the orientation below defaults to 0.
    return integer(OptionName::DingerFontSize(reportClass), 10);
}

int StoreOptions::DingerFontPageOrientation(const QString& reportClass) const
{
    return integer(OptionName::DingerFontPageOrientation(reportClass), 0);
}

int StoreOptions::ColumnFmt_Kol() const
{
    return integer(OptionName::ColumnFmtKol, 1);
}
int StoreOptions::ColumnFmt_Uch() const
{
    return integer(OptionName::ColumnFmtUch, 3);
}
int StoreOptions::ColumnFmt_Prod() const
{
    return integer(OptionName::ColumnFmtProd, 1);
}
int StoreOptions::ColumnFmt_Percent() const
{
    return integer(OptionName::ColumnFmtPercent, 1);
}

int StoreOptions::RoundingCode(RoundingRow row) const
{
    // Read live from the OPTIONS row numbered int(row), even on a snapshot. A stored "2" gives 2,
    // while "5", "-1" or "x" give DefaultRoundingCode(row).
    const std::optional<int> code = ParseOptionInt(ReadNumberedOption(*m_dm, int(row)));
    if (!code || *code < 0 || *code > 3)
        return DefaultRoundingCode(row);
    return *code;
}

QString StoreOptions::DisplayFormat(RoundingRow row) const
{
    // This and Decimals both derive from the same validated code, so the display format and the
    // decimal count always agree.
    return RoundingDisplayFormat(RoundingCode(row));
}

int StoreOptions::Decimals(RoundingRow row) const
{
    return RoundingDecimals(RoundingCode(row));
}

QString StoreOptions::TarifoPath() const
{
    return WorkstationSettings(m_dm->Settings.get()).TarifoPath();
}
