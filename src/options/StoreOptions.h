#pragma once

#include "core/ScanCodes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class TdtmdlDataStoreProto;

namespace fb {
class Database;
class Transaction;
} // namespace fb

// Options of the open store. Two places in the store database:
//  - named options: the value list in PARTS.ETC of the owner row (key 0);
//  - numbered options: VAL of the rows of OPTIONS (rows 1 to 4 hold the
//    rounding codes that the database rules read as well).
// Every reading goes to the database; nothing is cached (see StoreOptions
// for a snapshot when many options are read at once).
//
// Functions without a data module act on the global one
// (TdtmdlDataStoreProto::instance(); std::logic_error when there is none).

using NamedOptionValues = QList<std::pair<QString, QString>>;
using NumberedOptionValues = QList<std::pair<int, QString>>;

// The whole value list of the owner row.
QString ReadStoreOptionsText(TdtmdlDataStoreProto& dm);
// Value of the named option; empty when absent.
QString ReadStoreOption(TdtmdlDataStoreProto& dm, const QString& name);
QString ReadStoreOption(const QString& name);

// Writes named options (and numbered ones) in one transaction of their own.
// The owner row is locked first and its value list read again inside that
// transaction; only the given entries are replaced, so entries that another
// workstation or window wrote meanwhile are kept. The transaction is
// read_committed, rec_version, and waits for a lock a few seconds at most; a
// conflict is tried again twice. When the row stays locked: UserError
// (OptionMsg::OptionsBusy).
void WriteStoreOption(TdtmdlDataStoreProto& dm, const QString& name, const QString& text);
void WriteStoreOption(const QString& name, const QString& text);
void WriteStoreOptions(TdtmdlDataStoreProto& dm, const NamedOptionValues& named, const NumberedOptionValues& numbered = {});
void WriteStoreOptions(const NamedOptionValues& named, const NumberedOptionValues& numbered = {});

// An FTP password an older version kept in the store's options moves into
// this workstation's settings (where none is kept for the account yet) and
// goes from the store, its copies and the clients' reach. True when moved.
bool MoveFtpPasswordToWorkstation(TdtmdlDataStoreProto& dm);

struct StoreOptionsLocking {
    int lockTimeoutSeconds = 5; // the longest wait for the owner row, per attempt
    int attempts = 3;
};
// The same on any attachment of a store database.
void WriteStoreOptions(fb::Database& db, const NamedOptionValues& named, const NumberedOptionValues& numbered = {},
                       const StoreOptionsLocking& locking = {});

// Rows whose ETC holds a value list that several windows write: partners
// (the owner row's named options, a buyer's import settings) and goods (the
// ordering pane's limits and orders, the costing date).
enum class ValueListRows { Partners, Goods };
// Replaces the given entries in the value lists of the rows with the keys, in
// one transaction, under the same rules as the named options: each row is
// locked and its list read again inside the transaction, so entries others
// wrote meanwhile are kept; conflicts are tried again. A row that no longer
// exists is passed over. When the rows stay locked: UserError(busyText).
void WriteRowListValues(fb::Database& db, ValueListRows rows, const QList<int>& keys, const NamedOptionValues& entries,
                        const QString& busyText, const StoreOptionsLocking& locking = {});
// The same merge of one row inside a transaction the caller holds (a catalog
// writing the row in its own transaction): the row stays locked until that
// transaction ends. Returns the list as written (empty when the row is gone).
QString MergeRowListValues(fb::Transaction& tr, ValueListRows rows, int key, const NamedOptionValues& entries);

// VAL of OPTIONS row n (empty when there is no such row).
QString ReadNumberedOption(TdtmdlDataStoreProto& dm, int n);
QString ReadNumberedOption(int n);
void WriteNumberedOption(TdtmdlDataStoreProto& dm, int n, const QString& text);
void WriteNumberedOption(int n, const QString& text);

// The four rounding rows of OPTIONS.
enum class RoundingRow { Quantity = 1, PurchasePrice = 2, SalePrice = 3, Percent = 4 };
// Code a rounding row has when its value is empty or not a code 0 to 3: 1, 3, 1, 1.
int DefaultRoundingCode(RoundingRow row);
// Captions of the codes 0 to 3, as the rounding boxes list them.
QList<QString> RoundingCodeCaptions();

// Word-processor templates are printed through LibreOffice ("soffice" or
// "libreoffice" on the PATH), which takes both .docx and .odt.
enum class TemplateFormat { Docx, Odt };
bool TemplatePrintingAvailable(TemplateFormat format);
// Replaces the check (tests); an empty function restores the PATH look-up.
void SetTemplatePrintingCheck(std::function<bool(TemplateFormat)> check);

// True when the currency label, trimmed and in upper case, contains "ГРН".
bool IsHryvniaCurrencyText(const QString& currency);
// The code of a unit in a list of lines "unit = code" ("\r\n", "\n" or "\r"
// between lines; both sides trimmed; units compared without regard to letter
// case; the first match counts); empty when the unit is not listed.
QString UnitCodeFromList(const QString& list, const QString& unit);

// Typed getters of every option, each applying the option's default when the
// option is absent or its text does not have the option's form.
//
//   StoreOptions options(dm);             // reads the database at every call
//   auto snap = StoreOptions::Snapshot(dm); // named options read once
class StoreOptions {
public:
    explicit StoreOptions(TdtmdlDataStoreProto& dm);
    // On the global data module.
    StoreOptions();

    // The named options read once now; the getters then use that text.
    static StoreOptions Snapshot(TdtmdlDataStoreProto& dm);
    // This object when it is a snapshot, else a snapshot taken now.
    StoreOptions snapshot() const;

    TdtmdlDataStoreProto& dataModule() const { return *m_dm; }

    // Raw access with the value forms of OptionValues.h.
    QString text(const QString& name) const;
    bool has(const QString& name) const;
    bool flag(const QString& name, bool defaultValue) const;
    int integer(const QString& name, int defaultValue) const;
    double decimal(const QString& name, double defaultValue) const;
    // The text, or the default when it is empty.
    QString textOr(const QString& name, const QString& defaultValue) const;

    QString DBVersion() const;
    QString StoreCapt() const;
    QString StoreCurrency() const; // "грн."
    int KibitzDelay() const; // 500
    bool ReservBackupFlag() const; // true
    bool YesterdayBackupFlag() const; // true
    bool WeekBackupFlag() const; // true
    bool VerifyBackupFlag() const; // true: copies are checked before they replace
    QString RezFolder() const; // empty
    int Store_Price() const; // 0 sale prices, 1 purchase prices
    bool Production_Storehouse() const; // false
    int TypeProducedUchPrice() const; // 1 while "Store_IssueAutoProd" is absent, else 0
    bool Store_IssueAutoProd() const; // true
    double NDS_MUL() const; // 0.2
    bool InputIssueNumOnPrint() const; // false
    bool Use_Cashier() const; // false
    bool Use_Barcodes() const; // false
    scancode::WeightLayout Barcode_WeightLayout() const; // prefix 20-29, goods code 5 digits, weight 5 digits
    bool GroupsEnabled() const; // true
    int Demand_PeriodPortion() const; // 0 week, 1 month
    bool Demand_AutoCreateDocDemandByPrint() const; // false
    bool Demand_AutoCreateDocDemandByExcelCalc() const; // false
    bool Demand_AutoCreateDocDemandByBuffer() const; // true
    bool IssueAutoNum() const; // true
    bool PayIssueAutoNum() const; // true
    bool CheckDublicateNumRashNakl() const; // false
    bool Print_UseQReports() const; // true
    bool Print_QReports_AllowToEnterAdditionalSettings() const; // true
    bool Print_UseZOMGReports() const; // true
    // The option (default true) and LibreOffice able to print .docx / .odt.
    bool Print_UseZOMGReports_MOW() const;
    bool Print_UseZOMGReports_OOW() const;
    // The options alone, whatever is installed (what the options window shows).
    bool Print_UseZOMGReports_MOW_Option() const;
    bool Print_UseZOMGReports_OOW_Option() const;
    bool PrintFormEnabled(const QString& editorClass, const QString& reportClass) const; // true
    double Cashier_ru_76_MoveRight() const; // 0 mm
    double Cashier_ru_76_Width() const; // 76 mm
    double Cashier_ru_76_Koef() const; // 100 %
    QString PrintRuListEIKod() const; // "шт = 796\rкг = 166\rг = 163\rл = 112"
    QString PrintRuValutaKod() const; // "код 643 наименование Российский рубль"
    bool Use_Usluga() const; // true
    int FixPriceList() const; // 0
    bool Use_ShowLastUchPriceForRestStore() const; // false
    bool Use_ShowLastUchPriceForGoodsFromPost() const; // false
    bool Use_ShowLastUchPriceForGoodsSell() const; // false
    bool Use_ShowMediumUchPriceForGoodsSell() const; // false
    bool Inventory_ShowCalcKolInPrintForm() const; // false
    bool Inventory_ShowCalcKolInExcelDoc() const; // false
    bool Inventory_UseGoodsCode() const; // false
    bool Inventory_AutoFillKOL() const; // true
    QString StoreClipboardDocsPath() const; // program folder + "Clipboard"
    bool DisableLocalBuffer() const; // false
    bool DisableFTPBuffer() const; // false
    bool DisableFlashBuffer() const; // false
    // Empty values give the test account of the workstation settings.
    QString FTPServer() const;
    QString FTPLogin() const;
    // The password this workstation keeps for the account (never the store);
    // a password an older version kept in the store until it is moved.
    QString FTPPassword() const;
    QString BufferUSBFolderName() const; // "KvarnelUSBClipboard"
    bool PermitPercNacenForPrihFromBufferImport() const; // true
    double PercNacenForPrihFromBufferImport() const; // 0
    // Program folder + "Import" when not set; that folder is created when
    // missing, and the result is empty when it cannot be created.
    QString Import_ImportDir() const;
    bool Import_RemoveWhenDoneFlag() const; // true
    QString Import_SourceDir() const; // empty
    QString CaptionString() const; // empty
    QString DingerFontName(const QString& reportClass) const; // empty
    int DingerFontSize(const QString& reportClass) const; // 10
    int DingerFontPageOrientation(const QString& reportClass) const; // 0 portrait, 1 landscape
    int ColumnFmt_Kol() const; // 1
    int ColumnFmt_Uch() const; // 3
    int ColumnFmt_Prod() const; // 1
    int ColumnFmt_Percent() const; // 1

    bool IsHryvniaCurrency() const { return IsHryvniaCurrencyText(StoreCurrency()); }
    QString RuUnitCode(const QString& unit) const { return UnitCodeFromList(PrintRuListEIKod(), unit); }

    // Numbered options: the rounding code of a row (its default when the value
    // is not a code 0 to 3), its display format and its stored decimals.
    int RoundingCode(RoundingRow row) const;
    QString DisplayFormat(RoundingRow row) const;
    int Decimals(RoundingRow row) const;

    // The folder of the sibling price-list program (workstation settings).
    QString TarifoPath() const;

private:
    TdtmdlDataStoreProto* m_dm;
    std::optional<QString> m_snapshot;
};

// The same as the StoreOptions methods, on the global data module.
bool IsHryvniaCurrency();
QString RuUnitCode(const QString& unit);
