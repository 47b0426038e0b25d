/*
 * Holds the exact texts under which store options are kept in the value list of the owner row,
 * plus builders for the names of per-form and per-report options. StoreOptions getters read each
 * name and supply their own default when the entry is missing or does not parse. The print-form
 * code builds its switch names through PrintFormSwitch. The C++ identifier and the stored text
 * sometimes differ (StorePrice is "Store_Price"). Only the text counts, and changing it leaves
 * values already stored under the old text unread.
 */
#pragma once

#include <QString>

// Names of the named store options (the value list in PARTS.ETC of row 0).
// Names are compared exactly, letter case included.
namespace OptionName {

// Read as raw text with no default, so a store without the entry gives an empty string.
inline const QString DBVersion = QStringLiteral("DBVersion");
inline const QString StoreCapt = QStringLiteral("StoreCapt");
inline const QString StoreCurrency = QStringLiteral("StoreCurrency");
// Read as an integer; the default is 500 when the entry is absent or is not a decimal integer.
inline const QString KibitzDelay = QStringLiteral("KibitzDelay");
// The four backup flags are booleans written as "-1"/"0", and each defaults to true.
inline const QString ReservBackupFlag = QStringLiteral("ReservBackupFlag");
inline const QString YesterdayBackupFlag = QStringLiteral("YesterdayBackupFlag");
inline const QString WeekBackupFlag = QStringLiteral("WeekBackupFlag");
inline const QString VerifyBackupFlag = QStringLiteral("VerifyBackupFlag");
inline const QString RezFolder = QStringLiteral("RezFolder");
// Read as an integer with default 0.
inline const QString StorePrice = QStringLiteral("Store_Price");
inline const QString ProductionStorehouse = QStringLiteral("Production_Storehouse");
// Its default depends on another entry: 0 when the list has a "Store_IssueAutoProd" entry, else 1.
inline const QString TypeProducedUchPrice = QStringLiteral("Option.TypeProducedUchPrice");
inline const QString StoreIssueAutoProd = QStringLiteral("Store_IssueAutoProd");
// Read by ParseOptionDecimal with default 0.2.
inline const QString NdsMul = QStringLiteral("NDS_MUL");
inline const QString InputIssueNumOnPrint = QStringLiteral("InputIssueNumOnPrint");
inline const QString UseCashier = QStringLiteral("Use_Cashier");
inline const QString UseBarcodes = QStringLiteral("Use_Barcodes");
// The layout of the scales' weight codes: "20-29;5;5" (prefix range; goods code digits; weight digits).
inline const QString BarcodeWeightLayout = QStringLiteral("Barcode_WeightLayout");
inline const QString GroupsEnabled = QStringLiteral("GroupsEnabled");
inline const QString DemandPeriodPortion = QStringLiteral("Demand_PeriodPortion");
inline const QString DemandAutoCreateByPrint = QStringLiteral("Demand.AutoCreateDocDemandByPrint");
inline const QString DemandAutoCreateByExcelCalc = QStringLiteral("Demand.AutoCreateDocDemandByExcelCalc");
inline const QString DemandAutoCreateByBuffer = QStringLiteral("Demand.AutoCreateDocDemandByBuffer");
inline const QString IssueAutoNum = QStringLiteral("IssueAutoNum");
inline const QString PayIssueAutoNum = QStringLiteral("PayIssueAutoNum");
inline const QString CheckDublicateNumRashNakl = QStringLiteral("Option.CheckDublicateNumRashNakl");
inline const QString PrintUseQReports = QStringLiteral("Print.UseQReports");
inline const QString PrintQReportsAllowAdditionalSettings = QStringLiteral("Print.QReports.AllowToEnterAdditionalSettings");
// The two per-format switches below are each combined by AND with a check that template printing
// is available, for Docx and Odt respectively.
inline const QString PrintUseZOMGReports = QStringLiteral("Print.UseZOMGReports");
inline const QString PrintUseZOMGReportsMOW = QStringLiteral("Print.UseZOMGReports_MOW");
inline const QString PrintUseZOMGReportsOOW = QStringLiteral("Print.UseZOMGReports_OOW");
// Three decimals with defaults 0, 76 and 100.
inline const QString CashierRu76MoveRight = QStringLiteral("qrepCashier_ru_76_MoveRight");
inline const QString CashierRu76Width = QStringLiteral("qrepCashier_ru_76_Width");
inline const QString CashierRu76Koef = QStringLiteral("qrepCashier_ru_76_Koef");
// Text whose default is a list of "unit = code" lines separated by "\r"; UnitCodeFromList looks a
// unit up in it.
inline const QString PrintRuListEIKod = QStringLiteral("Option.PrintRuListEIKod");
inline const QString PrintRuValutaKod = QStringLiteral("Option.PrintRuValutaKod");
inline const QString UseUsluga = QStringLiteral("Use_Usluga");
inline const QString FixPriceList = QStringLiteral("FixPriceList");
inline const QString ShowLastUchPriceForRestStore = QStringLiteral("Use_ShowLastUchPriceForRestStore");
inline const QString ShowLastUchPriceForGoodsFromPost = QStringLiteral("Use_ShowLastUchPriceForGoodsFromPost");
inline const QString ShowLastUchPriceForGoodsSell = QStringLiteral("Use_ShowLastUchPriceForGoodsSell");
inline const QString ShowMediumUchPriceForGoodsSell = QStringLiteral("Use_ShowMediumUchPriceForGoodsSell");
inline const QString InventoryShowCalcKolInPrintForm = QStringLiteral("Option.Inventory.ShowCalcKolInPrintForm");
inline const QString InventoryShowCalcKolInExcelDoc = QStringLiteral("Option.Inventory.ShowCalcKolInExcelDoc");
inline const QString InventoryUseGoodsCode = QStringLiteral("Option.Inventory.UseGoodsCode");
inline const QString InventoryAutoFillKOL = QStringLiteral("Option.Inventory.AutoFillKOL");
// When the entry is empty, the getter falls back to a "Clipboard" folder under the program root.
inline const QString StoreClipboardDocsPath = QStringLiteral("StoreClipboardDocsPath");
inline const QString DisableLocalBuffer = QStringLiteral("Option.DisableLocalBuffer");
inline const QString DisableFTPBuffer = QStringLiteral("Option.DisableFTPBuffer");
inline const QString DisableFlashBuffer = QStringLiteral("Option.DisableFlashBuffer");
inline const QString FTPServer = QStringLiteral("Option.FTPServer");
inline const QString FTPLogin = QStringLiteral("Option.FTPLogin");
// Present only in older stores: MoveFtpPasswordToWorkstation copies it into the workstation
// settings and then writes it back as empty text.
inline const QString FTPPassword = QStringLiteral("Option.FTPPassword");
inline const QString BufferUSBFolderName = QStringLiteral("Option.BufferUSBFolderName");
inline const QString PermitPercNacenForPrihFromBufferImport = QStringLiteral("PermitPercNacenForPrihFromBufferImport");
inline const QString PercNacenForPrihFromBufferImport = QStringLiteral("PercNacenForPrihFromBufferImport");
// When the entry is empty, the getter falls back to an "Import" folder under the program root and
// creates that folder.
inline const QString ImportImportDir = QStringLiteral("Import_ImportDir");
inline const QString ImportRemoveWhenDoneFlag = QStringLiteral("Import_RemoveWhenDoneFlag");
inline const QString ImportSourceDir = QStringLiteral("Import.SourceDir");
inline const QString CaptionString = QStringLiteral("CaptionString");
// The four column formats are integers with defaults 1, 3, 1 and 1.
inline const QString ColumnFmtKol = QStringLiteral("ColumnFmt_Kol");
inline const QString ColumnFmtUch = QStringLiteral("ColumnFmt_Uch");
inline const QString ColumnFmtProd = QStringLiteral("ColumnFmt_Prod");
inline const QString ColumnFmtPercent = QStringLiteral("ColumnFmt_Percent");

// Switch of one simple print form: "Print.Use_" + editor class + "_" + report class.
inline QString PrintFormSwitch(const QString& editorClass, const QString& reportClass)
{
    // Editor "TfrmDocOperDetailIncome" and report "TqrepIncome" give
    // "Print.Use_TfrmDocOperDetailIncome_TqrepIncome". Because the editor is part of the name, one
    // report offered by two windows has two separate switches.
    return QStringLiteral("Print.Use_") + editorClass + QLatin1Char('_') + reportClass;
}

// Print settings of a report window: report class + ".DingerFontName" and so on.
inline QString DingerFontName(const QString& reportClass)
{
    // "TqrepKarts" gives "TqrepKarts.DingerFontName"; the value is read as text with no default.
    return reportClass + QStringLiteral(".DingerFontName");
}
inline QString DingerFontSize(const QString& reportClass)
{
    // Read as an integer with default 10.
    return reportClass + QStringLiteral(".DingerFontSize");
}
inline QString DingerFontPageOrientation(const QString& reportClass)
{
    // Read as an integer with default 0.
    return reportClass + QStringLiteral(".DingerFontPageOrientation");
}

} // namespace OptionName
