// The table of the options window: every option with the control that shows
// it. load() and save() walk it; the entries are in the order the values are
// written, and so in the order their warnings come.
#include "Options/OptionBinding.h"
#include "Options/OptionsPantrix.h"

#include "core/Messages.h"
#include "core/ScanCodes.h"
#include "db/DataStoreProto.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/OptionValues.h"
#include "options/WorkstationSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

// Builds the list that load() and save() walk: each entry pairs a loader, which fills a control
// from an OptionSource, with a saver, which hands a value to an OptionSink. The order also matters
// for loading: the store price radio comes before the production box, and the box before the
// produced-price choice, because each of those loaders reads the state the one before it left.
std::vector<OptionBinding> TfrmOptionsPantrix::optionTable()
{
    using namespace OptionBind;
    using S = StoreOptions;
    namespace N = OptionName;
    // The plain helpers below take the control pointers now, when the table is built, so the table
    // has to be built after the controls exist or it would hold null pointers; the custom lambdas
    // reach m_c through this and read it only when they run.
    const Controls& c = m_c;

    // The FTP account: a value equal to the workstation's test account is
    // stored empty, so the store keeps following the test account.
    const auto ftp = [](const QString& name, TextGetter get, QLineEdit* edit, QString (WorkstationSettings::*test)() const) {
        // Loading shows the store value as it is. Saving trims the field and compares it with the
        // workstation's test account; for example, a server typed the same as FtpDefaultServer()
        // is stored as an empty text.
        return custom(
            name, [get, edit](const OptionSource& from) { edit->setText((from.store.*get)()); },
            [name, edit, test](OptionSink& to) {
                const QString value = edit->text().trimmed();
                to.put(name, value == (to.settings.*test)() ? QString() : value);
            });
    };

    return {
        // "Общие". The caption comes from the list of stores when the store was
        // opened through it; the hidden field only carries it otherwise.
        custom(
            N::StoreCapt, [this](const OptionSource& from) { m_c.edtStoreCapt->setText(from.store.StoreCapt()); },
            [this](OptionSink& to) {
                // A non-empty m_dm.StoreCaption wins over whatever the hidden field holds, so a
                // store opened through the list of stores always keeps that list's caption.
                to.put(OptionName::StoreCapt, m_dm.StoreCaption.isEmpty() ? m_c.edtStoreCapt->text() : m_dm.StoreCaption);
            }),
        text(N::StoreCurrency, &S::StoreCurrency, c.edtStoreCurrency),
        integer(N::KibitzDelay, &S::KibitzDelay, c.edtKibitzDelay, 500),
        flag(N::ReservBackupFlag, &S::ReservBackupFlag, c.chkReservBackup),
        flag(N::YesterdayBackupFlag, &S::YesterdayBackupFlag, c.chkYesterdayBackup),
        flag(N::WeekBackupFlag, &S::WeekBackupFlag, c.chkWeekBackup),
        flag(N::VerifyBackupFlag, &S::VerifyBackupFlag, c.chkVerifyBackup),
        text(N::RezFolder, &S::RezFolder, c.edtRezFolder),

        // "Складской учет"
        radio(N::StorePrice, &S::Store_Price, c.rgStorePrice),
        // Set without its handler; the rules of the store price then decide
        // whether production stays ticked.
        custom(
            N::ProductionStorehouse,
            [this](const OptionSource& from) {
                {
                    // The blocker keeps the box's change handler from running while the stored
                    // value is set; it is released at the end of the inner block, before the rules
                    // run.
                    const QSignalBlocker block(m_c.chkProduction);
                    m_c.chkProduction->setChecked(from.store.Production_Storehouse());
                }
                // Runs the price rules once, with both the store price (loaded by the entry above)
                // and the box already set; the rules may untick or disable the box.
                applyStorePriceRules();
            },
            flag(N::ProductionStorehouse, &S::Production_Storehouse, c.chkProduction).save),
        // Shown only for a production store; otherwise the first choice stays.
        custom(
            N::TypeProducedUchPrice,
            [this](const OptionSource& from) {
                // Depends on the entry above having run first. For a store without production the
                // radio is left at its first choice, but the saver still writes whatever index the
                // radio holds.
                if (m_c.chkProduction->isChecked())
                    setRadioIndex(m_c.rgProducedPrice, from.store.TypeProducedUchPrice());
            },
            radio(N::TypeProducedUchPrice, &S::TypeProducedUchPrice, c.rgProducedPrice).save),
        flag(N::StoreIssueAutoProd, &S::Store_IssueAutoProd, c.chkIssueAutoProd),
        decimal(N::NdsMul, &S::NDS_MUL, c.edtNds, {100, OptionMsg::BadNds, false}),
        flag(N::InputIssueNumOnPrint, &S::InputIssueNumOnPrint, c.chkInputIssueNum),
        flag(N::UseCashier, &S::Use_Cashier, c.chkUseCashier),
        flag(N::UseBarcodes, &S::Use_Barcodes, c.chkUseBarcodes),
        flag(N::GroupsEnabled, &S::GroupsEnabled, c.chkGroupsEnabled),

        // "Заказ"
        radio(N::DemandPeriodPortion, &S::Demand_PeriodPortion, c.rgDemandPeriod),
        flag(N::DemandAutoCreateByPrint, &S::Demand_AutoCreateDocDemandByPrint, c.chkDemandByPrint),
        flag(N::DemandAutoCreateByExcelCalc, &S::Demand_AutoCreateDocDemandByExcelCalc, c.chkDemandByExcelCalc),
        flag(N::DemandAutoCreateByBuffer, &S::Demand_AutoCreateDocDemandByBuffer, c.chkDemandByBuffer),

        // "Нумерация"
        flag(N::IssueAutoNum, &S::IssueAutoNum, c.chkIssueAutoNum),
        flag(N::PayIssueAutoNum, &S::PayIssueAutoNum, c.chkPayIssueAutoNum),
        flag(N::CheckDublicateNumRashNakl, &S::CheckDublicateNumRashNakl, c.chkCheckDuplicateNum),

        // "Печать". The template switches as stored, not whether this
        // workstation can print templates: saving must not switch them off for
        // every workstation.
        flag(N::PrintUseQReports, &S::Print_UseQReports, c.chkUseQReports),
        flag(N::PrintQReportsAllowAdditionalSettings, &S::Print_QReports_AllowToEnterAdditionalSettings,
             c.chkAllowAdditionalSettings),
        flag(N::PrintUseZOMGReports, &S::Print_UseZOMGReports, c.chkUseZOMGReports),
        flag(N::PrintUseZOMGReportsMOW, &S::Print_UseZOMGReports_MOW_Option, c.chkZOMGWord),
        flag(N::PrintUseZOMGReportsOOW, &S::Print_UseZOMGReports_OOW_Option, c.chkZOMGWriter),
        decimal(N::CashierRu76MoveRight, &S::Cashier_ru_76_MoveRight, c.edtCashierMoveRight, {1, OptionMsg::BadCashierMoveRight}),
        decimal(N::CashierRu76Width, &S::Cashier_ru_76_Width, c.edtCashierWidth, {1, OptionMsg::BadCashierWidth}),
        decimal(N::CashierRu76Koef, &S::Cashier_ru_76_Koef, c.edtCashierKoef, {1, OptionMsg::BadCashierKoef}),
        lines(N::PrintRuListEIKod, &S::PrintRuListEIKod, c.memRuUnitCodes),
        text(N::PrintRuValutaKod, &S::PrintRuValutaKod, c.edtRuCurrency),

        // "Услуги", "Прайс-лист". The price-list program belongs to this workstation.
        flag(N::UseUsluga, &S::Use_Usluga, c.chkUseUsluga),
        radio(N::FixPriceList, &S::FixPriceList, c.rgFixPriceList),
        custom(
            QStringLiteral("Tarifo/TarifoPath"),
            [this](const OptionSource& from) { m_c.edtTarifoPath->setText(from.settings.TarifoPath()); },
            [this](OptionSink& to) {
                // Nothing goes into the store's options: the path belongs to this workstation and
                // is queued in to.afterStore. The trimmed text is captured when the saver runs, so
                // later edits of the field do not change what is written.
                to.afterStore.append([this, folder = m_c.edtTarifoPath->text().trimmed()] {
                    WorkstationSettings(m_dm.Settings.get()).setTarifoPath(folder);
                });
            }),

        // "Отчеты"
        flag(N::ShowLastUchPriceForRestStore, &S::Use_ShowLastUchPriceForRestStore, c.chkLastPriceRestStore),
        flag(N::ShowLastUchPriceForGoodsFromPost, &S::Use_ShowLastUchPriceForGoodsFromPost, c.chkLastPriceFromPost),
        flag(N::ShowLastUchPriceForGoodsSell, &S::Use_ShowLastUchPriceForGoodsSell, c.chkLastPriceGoodsSell),
        flag(N::ShowMediumUchPriceForGoodsSell, &S::Use_ShowMediumUchPriceForGoodsSell, c.chkMediumPriceGoodsSell),

        // "Переучет"
        flag(N::InventoryShowCalcKolInPrintForm, &S::Inventory_ShowCalcKolInPrintForm, c.chkInventoryPrintForm),
        flag(N::InventoryShowCalcKolInExcelDoc, &S::Inventory_ShowCalcKolInExcelDoc, c.chkInventoryExcel),
        flag(N::InventoryUseGoodsCode, &S::Inventory_UseGoodsCode, c.chkInventoryGoodsCode),
        flag(N::InventoryAutoFillKOL, &S::Inventory_AutoFillKOL, c.chkInventoryAutoFill),

        // "Буфер обмена"
        text(N::StoreClipboardDocsPath, &S::StoreClipboardDocsPath, c.edtClipboardPath),
        flag(N::DisableLocalBuffer, &S::DisableLocalBuffer, c.chkDisableLocal),
        flag(N::DisableFTPBuffer, &S::DisableFTPBuffer, c.chkDisableFtp),
        flag(N::DisableFlashBuffer, &S::DisableFlashBuffer, c.chkDisableFlash),
        ftp(N::FTPServer, &S::FTPServer, c.edtFtpServer, &WorkstationSettings::FtpDefaultServer),
        ftp(N::FTPLogin, &S::FTPLogin, c.edtFtpLogin, &WorkstationSettings::FtpDefaultLogin),
        // The password stays on this workstation, for the account typed above;
        // the store keeps none (an older version's is cleared).
        custom(
            N::FTPPassword, [this](const OptionSource& from) { m_c.edtFtpPassword->setText(from.store.FTPPassword()); },
            [this](OptionSink& to) {
                // The store's copy of the password is always written empty, whatever was typed.
                to.put(OptionName::FTPPassword, QString());
                // A blank field falls back to the test account, the same account the store follows
                // when its server or login is stored empty. The password is therefore keyed by the
                // server and login that will actually be used.
                const auto orTest = [](const QString& typed, const QString& test) {
                    return typed.trimmed().isEmpty() ? test : typed.trimmed();
                };
                const QString server = orTest(m_c.edtFtpServer->text(), to.settings.FtpDefaultServer());
                const QString login = orTest(m_c.edtFtpLogin->text(), to.settings.FtpDefaultLogin());
                const QString typed = m_c.edtFtpPassword->text();
                to.afterStore.append(
                    [this, server, login, password = typed == to.settings.FtpDefaultPassword() ? QString() : typed] {
                        WorkstationSettings(m_dm.Settings.get()).setFtpPassword(server, login, password);
                    });
            }),
        text(N::BufferUSBFolderName, &S::BufferUSBFolderName, c.edtUsbFolder, Blanks::Trimmed),
        flag(N::PermitPercNacenForPrihFromBufferImport, &S::PermitPercNacenForPrihFromBufferImport, c.chkImportPercent),
        decimal(N::PercNacenForPrihFromBufferImport, &S::PercNacenForPrihFromBufferImport, c.edtImportPercent,
                {1, OptionMsg::BadImportPercent}),

        // "Сканер штрих-кода": the store's weight codes in four fields, stored
        // only when they read back as typed (the layout gives its default for
        // anything it cannot read).
        custom(
            N::BarcodeWeightLayout,
            [this](const OptionSource& from) {
                // Each prefix is shown zero-padded to the layout's prefix width. For example, with
                // prefixDigits 2 a prefixFrom of 2 shows as "02".
                const scancode::WeightLayout weight = from.store.Barcode_WeightLayout();
                const auto prefix
                    = [&weight](int value) { return QStringLiteral("%1").arg(value, weight.prefixDigits, 10, QLatin1Char('0')); };
                m_c.edtWeightPrefixFrom->setText(prefix(weight.prefixFrom));
                m_c.edtWeightPrefixTo->setText(prefix(weight.prefixTo));
                m_c.edtWeightGoodsDigits->setText(QString::number(weight.goodsDigits));
                m_c.edtWeightDigits->setText(QString::number(weight.weightDigits));
            },
            [this](OptionSink& to) {
                // Joins the four fields as "from-to;goods;weight", for example "20-29;5;5".
                const QString text = m_c.edtWeightPrefixFrom->text().trimmed() + QLatin1Char('-')
                    + m_c.edtWeightPrefixTo->text().trimmed() + QLatin1Char(';') + m_c.edtWeightGoodsDigits->text().trimmed()
                    + QLatin1Char(';') + m_c.edtWeightDigits->text().trimmed();
                // Round trip: the text is parsed and written back. Any part the layout cannot read
                // comes back as its default, so the texts differ and the option is refused with
                // the BadWeightLayout warning, which leaves the stored layout unchanged.
                if (scancode::WeightLayout::fromText(text).toText() == text)
                    to.put(OptionName::BarcodeWeightLayout, text);
                else
                    to.refuse(OptionMsg::BadWeightLayout);
            }),
        // This workstation's scanner: seven fields, one section of the settings;
        // numbers out of range keep their old values, with one warning.
        custom(
            QStringLiteral("Scanner"),
            [this](const OptionSource& from) {
                // All seven fields come from one ScannerSettings value, read once from the
                // workstation settings.
                const ScannerSettings scanner = from.settings.Scanner();
                m_c.chkScannerDetect->setChecked(scanner.enabled);
                m_c.edtScannerMinLength->setText(QString::number(scanner.minLength));
                m_c.edtScannerMaxGap->setText(QString::number(scanner.maxGapMs));
                m_c.edtScannerMaxPause->setText(QString::number(scanner.maxPauseMs));
                m_c.edtScannerPrefix->setText(scanner.prefix);
                m_c.edtScannerSuffix->setText(scanner.suffix);
                m_c.edtScannerRepeat->setText(QString::number(scanner.repeatBlankMs));
            },
            [this](OptionSink& to) { to.afterStore.append([this] { saveScanner(); }); }),

        // "Колонки": the rounding rows.
        rounding(RoundingRow::Quantity, c.cmbRounding[0]),
        rounding(RoundingRow::PurchasePrice, c.cmbRounding[1]),
        rounding(RoundingRow::SalePrice, c.cmbRounding[2]),
        rounding(RoundingRow::Percent, c.cmbRounding[3]),
    };
}

// Starts from the stored scanner settings, so a number that fails its check simply keeps its old
// value while the other fields still change. The box and the prefix and suffix texts are taken as
// they are, without checks.
void TfrmOptionsPantrix::saveScanner()
{
    WorkstationSettings ws(m_dm.Settings.get());
    ScannerSettings scanner = ws.Scanner();
    bool bad = false;
    // Writes into value only when the text parses and lies within [low, high], both ends included;
    // otherwise it marks the whole save as bad and leaves value alone.
    const auto number = [&bad](const QLineEdit* edit, int low, int high, int& value) {
        // A text that ParseOptionInt cannot read gives no value and counts as out of range.
        const std::optional<int> read = ParseOptionInt(edit->text());
        if (read && *read >= low && *read <= high)
            value = *read;
        else
            bad = true;
    };
    scanner.enabled = m_c.chkScannerDetect->isChecked();
    // For example, a minimum length of "1" is below 2, so the old minimum stays and bad is set.
    number(m_c.edtScannerMinLength, 2, 100, scanner.minLength);
    number(m_c.edtScannerMaxGap, 1, 500, scanner.maxGapMs);
    number(m_c.edtScannerMaxPause, 1, 2000, scanner.maxPauseMs);
    number(m_c.edtScannerRepeat, 0, 10000, scanner.repeatBlankMs);
    scanner.prefix = m_c.edtScannerPrefix->text();
    scanner.suffix = m_c.edtScannerSuffix->text();
    // The settings are written even when bad is set, so every valid field takes effect.
    ws.setScanner(scanner);
    // One warning covers any number of bad fields and comes after the write.
    if (bad)
        Messages().warning(this, OptionMsg::BadScannerNumbers);
}
