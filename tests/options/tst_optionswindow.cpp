// The options window offscreen on real stores: pages and the tree, what a new
// store shows, the rules between controls, validation on saving, values that
// come back on the next opening, and the workstation's own settings.
#include "OptionsTestStore.h"
#include "support/KeyInput.h"

#include "Options/OptionsPantrix.h"

#include "core/Messages.h"
#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "options/WorkstationSettings.h"
#include "platform/SettingsFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

// The window with its folder picker and print-form dialog answered by the test.
class ScriptedOptionsWindow : public TfrmOptionsPantrix {
public:
    using TfrmOptionsPantrix::TfrmOptionsPantrix;

    // Consumed front first by chooseFolder; an empty list, like an empty entry, gives an empty
    // string, which the window takes as a cancelled dialog.
    QStringList folderAnswers; // "" cancels
    // Every title the window passed to chooseFolder, in call order, for checking which button
    // asked.
    QStringList folderTitles;
    // Every start folder the window passed to chooseFolder, in call order.
    QStringList folderStarts;
    // Counts calls of choosePrintForms in place of showing the print-form dialog.
    int printFormDialogs = 0;

protected:
    // Replaces the folder dialog: records title and start folder, then hands out the next scripted
    // answer.
    QString chooseFolder(const QString& title, const QString& startFolder) override
    {
        folderTitles << title;
        folderStarts << startFolder;
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    void choosePrintForms() override { ++printFormDialogs; }
};

// Fixture holding at most one options window; priceKind goes to the store test base, 0 by default
// and -1 for ProductionWindowTest, whose tests show a purchase-price store with production on.
class OptionsWindowTest : public OptionsStoreTest {
protected:
    explicit OptionsWindowTest(int priceKind = 0) : OptionsStoreTest(priceKind) { }

    void TearDown() override
    {
        // The window is destroyed before the base teardown, since it was built on dm.
        window.reset();
        OptionsStoreTest::TearDown();
    }

    // A fresh window with the options loaded (the previous one goes away unsaved).
    ScriptedOptionsWindow& open()
    {
        // The previous window is dropped before the new one is built, without save, so unsaved
        // edits from it never reach the store.
        window.reset();
        window = std::make_unique<ScriptedOptionsWindow>(*dm);
        // load fills the controls from the store and settings; every check of c() after open
        // relies on it.
        window->load();
        return *window;
    }

    const TfrmOptionsPantrix::Controls& c() const { return window->controls(); }

    // Gives an empty string when no button of the group is checked instead of dereferencing a null
    // button.
    static QString checkedText(QButtonGroup* group)
    {
        return group->checkedButton() ? group->checkedButton()->text() : QString();
    }

    std::unique_ptr<ScriptedOptionsWindow> window;
};

class ProductionWindowTest : public OptionsWindowTest {
protected:
    // -1 selects the store kind that the production tests expect to open as "Закупочная" with
    // production ticked.
    ProductionWindowTest() : OptionsWindowTest(-1) { }
};

// ---- pages ------------------------------------------------------------------

TEST_F(OptionsWindowTest, TreeListsThePagesAndTheBufferChildren)
{
    // Twelve top-level pages are expected in fixed order, so "Буфер обмена" at index 11 is the
    // last and the only one with children checked here.
    open();
    EXPECT_EQ(window->caption(), QStringLiteral("Настройки программы"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Настройки программы"));
    QTreeWidget* tree = window->tree();
    const QStringList pages = {"Общие",  "Колонки",    "Заказ",  "Складской учет", "Нумерация",         "Печать",
                               "Услуги", "Прайс-лист", "Отчеты", "Переучет",       "Сканер штрих-кода", "Буфер обмена"};
    ASSERT_EQ(tree->topLevelItemCount(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(tree->topLevelItem(i)->text(0), pages[i]);
    QTreeWidgetItem* buffer = tree->topLevelItem(11);
    const QStringList children = {"Локальный буфер обмена", "FTP-сервер", "USB-флеш-накопитель", "Идентификаторы подразделений",
                                  "Дополнительные настройки"};
    ASSERT_EQ(buffer->childCount(), children.size());
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ(buffer->child(i)->text(0), children[i]);
    // The first page is shown at the start.
    EXPECT_EQ(window->header()->text(), QStringLiteral("  Общие"));
}

// Selecting a node by its text: top-level pages give a header of two spaces and the name, buffer
// children give "  Буфер обмена : child".
TEST_F(OptionsWindowTest, SelectingANodeShowsItsPageWithTheHeader)
{
    open();
    struct Case {
        const char* node;
        const char* header;
        const char* page;
        const char* child; // "" for a top-level page
    };
    // Selecting the "Буфер обмена" node itself is expected to show its first child, "Локальный
    // буфер обмена", and make that child the tree's current item.
    const Case cases[] = {
        {"Печать", "  Печать", "Печать", ""},
        {"Буфер обмена", "  Буфер обмена : Локальный буфер обмена", "Буфер обмена", "Локальный буфер обмена"},
        {"FTP-сервер", "  Буфер обмена : FTP-сервер", "Буфер обмена", "FTP-сервер"},
        {"Дополнительные настройки", "  Буфер обмена : Дополнительные настройки", "Буфер обмена", "Дополнительные настройки"},
        {"Складской учет", "  Складской учет", "Складской учет", ""},
        {"Общие", "  Общие", "Общие", ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.node);
        window->selectPage(QString::fromUtf8(cs.node));
        EXPECT_EQ(window->header()->text(), QString::fromUtf8(cs.header));
        EXPECT_EQ(window->pages()->currentWidget()->windowTitle(), QString::fromUtf8(cs.page));
        // An empty child string skips the buffer checks for top-level pages.
        if (*cs.child) {
            EXPECT_EQ(window->bufferPages()->currentWidget()->windowTitle(), QString::fromUtf8(cs.child));
            EXPECT_EQ(window->tree()->currentItem()->text(0), QString::fromUtf8(cs.child));
        }
    }
}

// ---- loading ------------------------------------------------------------------

TEST_F(OptionsWindowTest, NewStoreShowsItsDefaults)
{
    // A fresh store: expected defaults of every text field, radio group and rounding combo, and
    // which controls are hidden or disabled.
    open();
    EXPECT_EQ(checkedText(c().rgStorePrice), QStringLiteral("Продажная"));
    EXPECT_EQ(c().cmbRounding[0]->currentText(), QStringLiteral("всегда 2 знака"));
    EXPECT_EQ(c().cmbRounding[1]->currentText(), QStringLiteral("всегда 4 знака"));
    EXPECT_EQ(c().cmbRounding[2]->currentText(), QStringLiteral("всегда 2 знака"));
    EXPECT_EQ(c().cmbRounding[3]->currentText(), QStringLiteral("всегда 2 знака"));
    // Index 0 of each rounding combo is the "сколько есть" entry; the defaults sit at later
    // indices.
    EXPECT_EQ(c().cmbRounding[0]->itemText(0), QStringLiteral("\"сколько есть\""));

    EXPECT_EQ(c().edtStoreCapt->text(), QStringLiteral("Тестовый склад"));
    // The caption edit holds the store caption but is kept hidden.
    EXPECT_TRUE(c().edtStoreCapt->isHidden());
    EXPECT_EQ(c().edtStoreCurrency->text(), QStringLiteral("грн."));
    EXPECT_EQ(c().edtKibitzDelay->text(), "500");
    EXPECT_EQ(c().edtNds->text(), "20");
    EXPECT_EQ(c().edtCashierMoveRight->text(), "0");
    EXPECT_EQ(c().edtCashierWidth->text(), "76");
    EXPECT_EQ(c().edtCashierKoef->text(), "100");
    EXPECT_EQ(c().edtImportPercent->text(), "0");
    EXPECT_EQ(c().memRuUnitCodes->toPlainText(), QStringLiteral("шт = 796\nкг = 166\nг = 163\nл = 112"));
    EXPECT_EQ(c().edtRuCurrency->text(), QStringLiteral("код 643 наименование Российский рубль"));
    // The default clipboard folder is "Clipboard" inside the temporary program folder root.
    EXPECT_EQ(c().edtClipboardPath->text(), QDir(root.path()).filePath("Clipboard"));
    EXPECT_EQ(c().edtFtpLogin->text(), "ksoft_clpbrd");
    // The FTP password edit masks its text.
    EXPECT_EQ(c().edtFtpPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c().edtUsbFolder->text(), "KvarnelUSBClipboard");
    EXPECT_EQ(checkedText(c().rgDemandPeriod), QStringLiteral("Неделя"));
    EXPECT_EQ(checkedText(c().rgFixPriceList), QStringLiteral("Процент наценки относительно закупочной цены"));

    // Not locked, no production for a sale-price store.
    EXPECT_TRUE(c().lblStorePriceLock->isHidden());
    EXPECT_TRUE(c().gbStorePrice->isEnabled());
    EXPECT_FALSE(c().chkProduction->isEnabled());
    EXPECT_FALSE(c().chkProduction->isChecked());
    EXPECT_FALSE(c().gbProducedPrice->isEnabled());
    EXPECT_FALSE(c().gbImportPercent->isHidden());
    EXPECT_TRUE(c().chkLastPriceRestStore->isEnabled());
    // Single-user: no master folder.
    EXPECT_TRUE(c().edtMasterPath->isHidden());
}

// Text and default ticked state of each check box on a fresh store; the texts are compared
// exactly, trailing spaces and letters included.
TEST_F(OptionsWindowTest, CheckBoxesShowTheirOptionsDefaults)
{
    open();
    struct Case {
        QCheckBox* box;
        const char* text;
        bool checked;
    };
    const Case cases[] = {
        {c().chkReservBackup, "Автоматическoe создание текущей копии", true},
        {c().chkYesterdayBackup, "Автоматическoe создание вчерашней копии", true},
        {c().chkWeekBackup, "Автоматическое создание еженедельной копии", true},
        {c().chkVerifyBackup, "Проверять копию восстановлением, прежде чем заменить предыдущую", true},
        {c().chkIssueAutoProd, "Автоматическая подстановка наценки/скидки в расходных накладных", true},
        {c().chkInputIssueNum, "Корректировать номер налоговой накладной для печати", false},
        {c().chkUseCashier, "Окно кассира", false},
        {c().chkUseBarcodes, "Использовать код товара", false},
        {c().chkGroupsEnabled, "Вести учет товара по группам", true},
        {c().chkDemandByPrint, "при распечатывании заказа ", false},
        {c().chkDemandByExcelCalc, "при экспортировании заказа в Excel или Calc", false},
        {c().chkDemandByBuffer, "при экспортировании заказа в буфер обмена", true},
        {c().chkIssueAutoNum, "Разрешить автоматическую нумерацию расходных накладных", true},
        {c().chkPayIssueAutoNum, "Разрешить автоматическую нумерацию документов расхода денег", true},
        {c().chkCheckDuplicateNum, "Включить проверку дубликата номера расходной накладной", false},
        {c().chkUseQReports, "Стандартные печатные формы", true},
        {c().chkAllowAdditionalSettings, "Разрешить вводить дополнительные параметры перед печатью", true},
        {c().chkUseZOMGReports, "Редактируемые печатные формы", true},
        {c().chkZOMGWord, "через Microsoft Word", true},
        {c().chkZOMGWriter, "через OpenOffice.org Writer", true},
        {c().chkUseUsluga, "Использовать услуги", true},
        {c().chkLastPriceRestStore, "Остатки склада", false},
        {c().chkLastPriceFromPost, "Товар, полученный от поставщика", false},
        {c().chkLastPriceGoodsSell, "Товар, отгруженый покупателю", false},
        {c().chkMediumPriceGoodsSell, "Товар, отгруженый покупателю", false},
        {c().chkInventoryPrintForm, "в печатной форме ", false},
        {c().chkInventoryExcel, "в Exсel (Calc) - документе", false},
        {c().chkInventoryGoodsCode, "Использовать код товара", false},
        {c().chkInventoryAutoFill, "Автоматически заполнять поле \"Фактич.кол-во\" значением из поля \"Расчет.кол-во\"", true},
        {c().chkDisableLocal, "Запретить использование локального буфера обмена", false},
        {c().chkDisableFtp, "Запретить использование FTP буфера обмена", false},
        {c().chkDisableFlash, "Запретить использование буфера обмена на USB-флеш-накопителе", false},
        {c().chkImportPercent, "Установить при импортировании процент наценки в приходной накладной равный", true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.text);
        EXPECT_EQ(cs.box->text(), QString::fromUtf8(cs.text));
        EXPECT_EQ(cs.box->isChecked(), cs.checked);
    }
}

TEST_F(OptionsWindowTest, StorePriceIsLockedOnceAGoodsDocumentExists)
{
    struct Case {
        int typ;
        bool locked;
    };
    const Case cases[] = {{10, false}, {15, false}, {1, true}, {2, true}};
    // Gives each inserted OPER row a fresh PRKEY, 101 then 102 and so on.
    int key = 1;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.typ);
        // OPER is emptied each round so only one document of the case's TYP exists when the window
        // opens.
        store.exec(QStringLiteral("DELETE FROM OPER"));
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY, TYP, DAT1, LPART) VALUES (%1, %2, 'NOW', 101)")
                       .arg(100 + key++)
                       .arg(cs.typ));
        // A new window per case, because the lock is decided when the options are loaded.
        open();
        // Types 10 and 15 leave the price kind free; types 1 and 2 disable the group and show the
        // lock text, while the checked kind stays "Продажная" either way.
        EXPECT_EQ(c().gbStorePrice->isEnabled(), !cs.locked);
        EXPECT_EQ(c().lblStorePriceLock->isHidden(), !cs.locked);
        EXPECT_EQ(c().lblStorePriceLock->text(),
                  cs.locked ? QStringLiteral("Переключение режима работы склада невозможно\nтак как имеются созданные "
                                             "накладные!\nПереключение не изменяет накладных\nи возможно только в "
                                             "пустом(новом) складе.")
                            : QString());
        EXPECT_EQ(checkedText(c().rgStorePrice), QStringLiteral("Продажная"));
    }
    // Saving a locked window keeps the price kind.
    window->save();
    // After the loop the last case (TYP 2) is locked, and saving still writes the price kind as
    // "0".
    EXPECT_EQ(stored(OptionName::StorePrice), "0");
}

TEST_F(OptionsWindowTest, MasterModeShowsTheMastersNetworkFolder)
{
    // reopenModule takes settings as section, key, value; these make the workstation a master with
    // a master IP, and the path shown is that IP, a colon and the program folder.
    reopenModule({{"Status", "bStandalone", "0"}, {"Status", "bIsMaster", "1"}, {"DB", "MasterIP", "192.168.7.1"}});
    open();
    EXPECT_FALSE(c().edtMasterPath->isHidden());
    EXPECT_FALSE(c().lblMasterPath->isHidden());
    EXPECT_EQ(c().lblMasterPath->text(), QStringLiteral("Сетевой каталог Мастера:"));
    EXPECT_EQ(c().edtMasterPath->text(), "192.168.7.1:" + root.path());
}

// ---- rules between controls --------------------------------------------------

TEST_F(OptionsWindowTest, ProductionNeedsPurchasePricesAndEnablesTheProducedPrice)
{
    open();
    // Button id 1 is "Закупочная" and id 0 "Продажная", the same ids the numeric options store.
    c().rgStorePrice->button(1)->click(); // "Закупочная"
    // A purchase-price store enables the production box, hides the import percent group and
    // disables the rest-store last-price box; the produced price only becomes enabled once
    // production is ticked.
    EXPECT_TRUE(c().chkProduction->isEnabled());
    EXPECT_FALSE(c().gbProducedPrice->isEnabled());
    EXPECT_TRUE(c().gbImportPercent->isHidden());
    EXPECT_FALSE(c().chkLastPriceRestStore->isEnabled());
    c().chkProduction->click();
    EXPECT_TRUE(c().chkProduction->isChecked());
    EXPECT_TRUE(c().gbProducedPrice->isEnabled());

    c().rgStorePrice->button(0)->click(); // "Продажная" unticks production
    EXPECT_FALSE(c().chkProduction->isChecked());
    EXPECT_FALSE(c().chkProduction->isEnabled());
    EXPECT_FALSE(c().gbProducedPrice->isEnabled());
    EXPECT_FALSE(c().gbImportPercent->isHidden());
    EXPECT_TRUE(c().chkLastPriceRestStore->isEnabled());
}

TEST_F(OptionsWindowTest, PrintFamiliesShowTheirSettingsWhileTicked)
{
    // Boolean store options are written as "0" for off and "-1" for on; each print family's panel
    // is shown only while its box is ticked, before and after the clicks.
    WriteStoreOptions(*dm, {{OptionName::PrintUseQReports, "0"}, {OptionName::PrintUseZOMGReports, "-1"}});
    open();
    EXPECT_TRUE(c().pnlQReports->isHidden());
    EXPECT_FALSE(c().pnlZOMGReports->isHidden());
    c().chkUseQReports->click();
    c().chkUseZOMGReports->click();
    EXPECT_FALSE(c().pnlQReports->isHidden());
    EXPECT_TRUE(c().pnlZOMGReports->isHidden());
    // The template switches show the stored values even where LibreOffice is missing.
    SetTemplatePrintingCheck([](TemplateFormat) { return false; });
    open();
    EXPECT_TRUE(c().chkZOMGWord->isChecked());
    EXPECT_TRUE(c().chkZOMGWriter->isChecked());
}

// The percent field is enabled only while its box is ticked; unticking stores "0" and the next
// opening restores both states.
TEST_F(OptionsWindowTest, ImportPercentFieldFollowsItsBox)
{
    open();
    EXPECT_TRUE(c().edtImportPercent->isEnabled());
    c().chkImportPercent->click();
    EXPECT_FALSE(c().edtImportPercent->isEnabled());
    window->save();
    EXPECT_EQ(stored(OptionName::PermitPercNacenForPrihFromBufferImport), "0");
    open();
    EXPECT_FALSE(c().chkImportPercent->isChecked());
    EXPECT_FALSE(c().edtImportPercent->isEnabled());
}

// The warning panel shows only while the server field holds the test server from the settings; the
// comparison ignores case, as the mixed-case server at the end shows.
TEST_F(OptionsWindowTest, FtpWarningShowsWhileTheTestServerIsSet)
{
    open(); // no test server in the settings: nothing to warn about
    EXPECT_EQ(c().edtFtpServer->text(), "");
    EXPECT_TRUE(c().pnlFtpWarning->isHidden());

    reopenModule({{"FTP", "DefaultServer", "ftp.example.test"}, {"FTP", "DefaultPassword", "abcdefg"}});
    open();
    EXPECT_EQ(c().edtFtpServer->text(), "ftp.example.test");
    EXPECT_EQ(c().edtFtpPassword->text(), "abcdefg");
    EXPECT_FALSE(c().pnlFtpWarning->isHidden());
    EXPECT_EQ(c().btnFtpHelp->text(), QStringLiteral("Как создать свой FTP-сервер"));
    // Each help button emits helpRequested with its own number; the spy records them in click
    // order.
    QSignalSpy help(window.get(), &TfrmOptionsPantrix::helpRequested);
    c().btnFtpHelp->click();
    c().btnHelp->click();
    ASSERT_EQ(help.count(), 2);
    EXPECT_EQ(help[0][0].toInt(), 23);
    EXPECT_EQ(help[1][0].toInt(), 12);

    // ReplaceText changes the field the way the test's key input does, and the panel reacts at
    // once, without saving.
    ReplaceText(c().edtFtpServer, "ftp.shop.test");
    EXPECT_TRUE(c().pnlFtpWarning->isHidden());
    ReplaceText(c().edtFtpServer, "FTP.example.test");
    EXPECT_FALSE(c().pnlFtpWarning->isHidden());
}

// At 1366×768 each tree item's text must end inside the viewport, and the print-forms button must
// be at least its text width plus 16 pixels wide.
TEST_F(OptionsWindowTest, PageNamesAndButtonCaptionsFitTheirControls)
{
    open();
    window->resize(1366, 768);
    window->show();
    QTreeWidget* tree = window->tree();
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        const QRect row = tree->visualItemRect(*it);
        EXPECT_LE(row.left() + tree->fontMetrics().horizontalAdvance((*it)->text(0)), tree->viewport()->width())
            << (*it)->text(0).toStdString();
    }
    QPushButton* forms = c().btnPrintForms;
    EXPECT_GE(forms->minimumWidth(), forms->fontMetrics().horizontalAdvance(forms->text()) + 16);
}

// ---- saving ---------------------------------------------------------------------

TEST_F(OptionsWindowTest, VatIsEnteredInPercentAndStoredAsAFraction)
{
    // VAT is typed in percent and stored as a fraction: 18 gives "0.18"; "16,67" with a comma is
    // accepted and stored as "0.1667", then shown back as "16.67" with a point.
    open();
    ReplaceText(c().edtNds, "18");
    window->save();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(stored(OptionName::NdsMul), "0.18");
    EXPECT_DOUBLE_EQ(StoreOptions(*dm).NDS_MUL(), 0.18);
    open();
    EXPECT_EQ(c().edtNds->text(), "18");
    ReplaceText(c().edtNds, "16,67");
    window->save();
    EXPECT_EQ(stored(OptionName::NdsMul), "0.1667");
    open();
    EXPECT_EQ(c().edtNds->text(), "16.67");
}

// Each invalid number in each field: exactly one warning, the option keeps its previous value, and
// another option edited in the same save (currency) is still written.
TEST_F(OptionsWindowTest, EachBadValueWarnsAndKeepsOnlyItsOwnOption)
{
    struct Case {
        std::function<QLineEdit*(const TfrmOptionsPantrix::Controls&)> field;
        QString option;
        QString oldValue;
        QString warning;
    };
    const QList<Case> cases = {
        {[](const auto& k) { return k.edtNds; }, OptionName::NdsMul, "0.25", "Неправильно указан % НДС!"},
        {[](const auto& k) { return k.edtImportPercent; }, OptionName::PercNacenForPrihFromBufferImport, "12.5",
         "Неправильно указан процент наценки в приходной накладной при импортировании из буфера обмена!"},
        {[](const auto& k) { return k.edtCashierMoveRight; }, OptionName::CashierRu76MoveRight, "3",
         "Неправильно указана величина сдвижки рисунка чека!"},
        {[](const auto& k) { return k.edtCashierWidth; }, OptionName::CashierRu76Width, "58",
         "Неправильно указана величина ширины чековой ленты!"},
        {[](const auto& k) { return k.edtCashierKoef; }, OptionName::CashierRu76Koef, "90",
         "Неправильно указан масштаб рисунка чека!"},
    };
    // Empty text, a second point, exponent form and hexadecimal form are all refused, besides
    // letters.
    const QStringList badTexts = {"abc", "", "1.2.3", "1e2", "0x10"};
    for (const Case& cs : cases) {
        for (const QString& bad : badTexts) {
            SCOPED_TRACE((cs.option + " = '" + bad + "'").toStdString());
            // Both options are reset before every round so a save in an earlier round cannot leak
            // into this one.
            WriteStoreOptions(*dm, {{cs.option, cs.oldValue}, {OptionName::StoreCurrency, QStringLiteral("грн.")}});
            open();
            ReplaceText(cs.field(c()), bad);
            ReplaceText(c().edtStoreCurrency, QStringLiteral("руб."));
            // Cleared after open so only messages from save are counted.
            messages.clear();
            window->save();
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
            EXPECT_EQ(messages.shown[0].text, cs.warning);
            // The old value of the refused option survives the save.
            EXPECT_EQ(stored(cs.option), cs.oldValue);
            EXPECT_EQ(stored(OptionName::StoreCurrency), QStringLiteral("руб."));
        }
    }
}

// A negative percentage is refused the same way as text, and the stored fraction stays "0.2".
TEST_F(OptionsWindowTest, NegativeVatIsRefused)
{
    WriteStoreOptions(*dm, {{OptionName::NdsMul, QStringLiteral("0.2")}});
    open();
    ReplaceText(c().edtNds, "-5");
    window->save();
    EXPECT_EQ(messages.texts(), QStringList{"Неправильно указан % НДС!"});
    EXPECT_EQ(stored(OptionName::NdsMul), "0.2");
}

// The warnings come in the window's checking order (VAT, width, percent), not in the order the
// fields were typed; a bad KibitzDelay gives no warning and is stored as 500.
TEST_F(OptionsWindowTest, SeveralBadValuesGiveTheirWarningsInOrder)
{
    open();
    ReplaceText(c().edtNds, "x");
    ReplaceText(c().edtCashierWidth, "y");
    ReplaceText(c().edtImportPercent, "z");
    ReplaceText(c().edtKibitzDelay, "soon"); // no warning: saved as 500
    window->save();
    EXPECT_EQ(messages.texts(),
              (QStringList{"Неправильно указан % НДС!", "Неправильно указана величина ширины чековой ленты!",
                           "Неправильно указан процент наценки в приходной накладной при "
                           "импортировании из буфера обмена!"}));
    // On a new store a refused option is left unwritten altogether, while an untouched one such as
    // the scale is still written.
    EXPECT_FALSE(isStored(OptionName::NdsMul));
    EXPECT_FALSE(isStored(OptionName::CashierRu76Width));
    EXPECT_TRUE(isStored(OptionName::CashierRu76Koef));
    EXPECT_EQ(stored(OptionName::KibitzDelay), "500");
}

// Round trip: each control is changed, saved once, checked in the store by name and by number,
// then shown again by a new window.
TEST_F(OptionsWindowTest, ValuesAreSavedAndShownAgainOnTheNextOpening)
{
    dm->StoreCaption = QStringLiteral("Склад на Садовой");
    open();
    ReplaceText(c().edtStoreCurrency, QStringLiteral("руб."));
    ReplaceText(c().edtKibitzDelay, "250");
    // Each click flips a box from its default, so the stored values below are the opposite of the
    // defaults listed in CheckBoxesShowTheirOptionsDefaults.
    for (QCheckBox* box : {c().chkReservBackup, c().chkUseCashier, c().chkGroupsEnabled, c().chkDemandByPrint,
                           c().chkDemandByBuffer, c().chkCheckDuplicateNum, c().chkAllowAdditionalSettings, c().chkZOMGWriter,
                           c().chkUseUsluga, c().chkLastPriceFromPost, c().chkMediumPriceGoodsSell, c().chkInventoryExcel,
                           c().chkInventoryAutoFill, c().chkDisableFlash, c().chkInputIssueNum})
        box->click();
    c().rgDemandPeriod->button(1)->click();
    c().rgFixPriceList->button(1)->click();
    // The rounding combos are stored by index in OPTIONS rows 1 to 4, here 0, 2, 3 and 1.
    c().cmbRounding[0]->setCurrentIndex(0);
    c().cmbRounding[1]->setCurrentIndex(2);
    c().cmbRounding[2]->setCurrentIndex(3);
    c().cmbRounding[3]->setCurrentIndex(1);
    ReplaceText(c().edtCashierMoveRight, "2.5");
    ReplaceText(c().edtCashierWidth, "58");
    // A comma in the scale is stored as a point: "95,5" gives "95.5".
    ReplaceText(c().edtCashierKoef, "95,5");
    ReplaceText(c().edtImportPercent, "15");
    // The unit codes are typed with "\n" and stored with "\r\n" line breaks, then shown again with
    // "\n".
    c().memRuUnitCodes->setPlainText(QStringLiteral("шт = 796\nупак = 778"));
    ReplaceText(c().edtRuCurrency, QStringLiteral("код 643"));
    // Leading and trailing spaces are trimmed on saving: "  ShopUSB " is stored and shown as
    // "ShopUSB".
    ReplaceText(c().edtUsbFolder, "  ShopUSB ");
    ReplaceText(c().edtFtpServer, " ftp.shop.test ");
    ReplaceText(c().edtFtpPassword, "pw1");
    // optionsSaved is expected exactly once for a save without warnings.
    QSignalSpy saved(window.get(), &TfrmOptionsPantrix::optionsSaved);
    window->save();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());

    struct Stored {
        QString option;
        QString value;
    };
    const Stored expected[] = {
        {"StoreCapt", QStringLiteral("Склад на Садовой")},
        {"StoreCurrency", QStringLiteral("руб.")},
        {"KibitzDelay", "250"},
        {"ReservBackupFlag", "0"},
        {"Use_Cashier", "-1"},
        {"GroupsEnabled", "0"},
        {"InputIssueNumOnPrint", "-1"},
        {"Demand_PeriodPortion", "1"},
        {"Demand.AutoCreateDocDemandByPrint", "-1"},
        {"Demand.AutoCreateDocDemandByBuffer", "0"},
        {"Option.CheckDublicateNumRashNakl", "-1"},
        {"Print.QReports.AllowToEnterAdditionalSettings", "0"},
        {"Print.UseZOMGReports_OOW", "0"},
        {"Print.UseZOMGReports_MOW", "-1"},
        {"qrepCashier_ru_76_MoveRight", "2.5"},
        {"qrepCashier_ru_76_Width", "58"},
        {"qrepCashier_ru_76_Koef", "95.5"},
        {"Option.PrintRuListEIKod", QStringLiteral("шт = 796\r\nупак = 778")},
        {"Option.PrintRuValutaKod", QStringLiteral("код 643")},
        {"Use_Usluga", "0"},
        {"FixPriceList", "1"},
        {"Use_ShowLastUchPriceForGoodsFromPost", "-1"},
        {"Use_ShowMediumUchPriceForGoodsSell", "-1"},
        {"Option.Inventory.ShowCalcKolInExcelDoc", "-1"},
        {"Option.Inventory.AutoFillKOL", "0"},
        {"Option.DisableFlashBuffer", "-1"},
        {"Option.BufferUSBFolderName", "ShopUSB"},
        {"Option.FTPServer", "ftp.shop.test"},
        // The password stays on the workstation (TheFtpPasswordStaysOnTheWorkstation).
        {"Option.FTPPassword", ""},
        {"PercNacenForPrihFromBufferImport", "15"},
        {"Store_Price", "0"},
        {"NDS_MUL", "0.2"},
    };
    for (const Stored& s : expected) {
        SCOPED_TRACE(s.option.toStdString());
        EXPECT_EQ(stored(s.option), s.value);
    }
    // The four rounding rows as stored, in PRKEY order.
    EXPECT_EQ(store.rows("SELECT VAL FROM OPTIONS WHERE PRKEY BETWEEN 1 AND 4 ORDER BY PRKEY"),
              (QList<QStringList>{{"0"}, {"2"}, {"3"}, {"1"}}));
    // The stored values are also read back through StoreOptions, not only as raw text.
    EXPECT_EQ(StoreOptions(*dm).DisplayFormat(RoundingRow::SalePrice), "#0.0000");
    EXPECT_EQ(StoreOptions(*dm).RuUnitCode(QStringLiteral("упак")), "778");

    // A new window shows each changed value again, the trimmed folder name included.
    open();
    EXPECT_EQ(c().edtStoreCurrency->text(), QStringLiteral("руб."));
    EXPECT_EQ(c().edtKibitzDelay->text(), "250");
    EXPECT_FALSE(c().chkReservBackup->isChecked());
    EXPECT_TRUE(c().chkUseCashier->isChecked());
    EXPECT_FALSE(c().chkGroupsEnabled->isChecked());
    EXPECT_TRUE(c().chkInputIssueNum->isChecked());
    EXPECT_FALSE(c().chkZOMGWriter->isChecked());
    EXPECT_TRUE(c().chkDisableFlash->isChecked());
    EXPECT_EQ(checkedText(c().rgDemandPeriod), QStringLiteral("Месяц"));
    EXPECT_EQ(checkedText(c().rgFixPriceList), QStringLiteral("Продажную цену относительно закупочной цены"));
    EXPECT_EQ(c().cmbRounding[0]->currentText(), QStringLiteral("\"сколько есть\""));
    EXPECT_EQ(c().cmbRounding[1]->currentText(), QStringLiteral("всегда 3 знака"));
    EXPECT_EQ(c().cmbRounding[2]->currentText(), QStringLiteral("всегда 4 знака"));
    EXPECT_EQ(c().cmbRounding[3]->currentText(), QStringLiteral("всегда 2 знака"));
    EXPECT_EQ(c().edtCashierMoveRight->text(), "2.5");
    EXPECT_EQ(c().edtCashierKoef->text(), "95.5");
    EXPECT_EQ(c().memRuUnitCodes->toPlainText(), QStringLiteral("шт = 796\nупак = 778"));
    EXPECT_EQ(c().edtUsbFolder->text(), "ShopUSB");
    EXPECT_EQ(c().edtFtpServer->text(), "ftp.shop.test");
    EXPECT_EQ(c().edtImportPercent->text(), "15");
    EXPECT_EQ(c().edtStoreCapt->text(), QStringLiteral("Склад на Садовой"));
}

// Every option of the window, each with a value other than its default: the
// control shows the stored value, and what is entered in the control is what
// saving writes (store options by name and by number, workstation settings).
TEST_F(OptionsWindowTest, EveryOptionIsShownByItsControlAndWrittenFromIt)
{
    using Controls = TfrmOptionsPantrix::Controls;
    // A control read and set in a text form: a box "1"/"0", a radio group or a
    // combo box its index, an edit its text, the weight code its four fields
    // as the option writes them.
    struct Control {
        std::function<QString(const Controls&)> shows;
        std::function<void(const Controls&, const QString&)> enter;
    };
    // A check box is read as "1" or "0" and ticked only by "1"; the store writes ticked as "-1",
    // which is why after differs from entered in the box cases.
    const auto box = [](QCheckBox* Controls::*member) {
        return Control{[member](const Controls& k) { return QString::number(int((k.*member)->isChecked())); },
                       [member](const Controls& k, const QString& v) { (k.*member)->setChecked(v == "1"); }};
    };
    // An edit is read and set by its text as it stands, spaces included.
    const auto edit = [](QLineEdit* Controls::*member) {
        return Control{[member](const Controls& k) { return (k.*member)->text(); },
                       [member](const Controls& k, const QString& v) { (k.*member)->setText(v); }};
    };
    // A radio group is read by checkedId and set by button id.
    const auto radios = [](QButtonGroup* Controls::*member) {
        return Control{[member](const Controls& k) { return QString::number((k.*member)->checkedId()); },
                       [member](const Controls& k, const QString& v) { (k.*member)->button(v.toInt())->setChecked(true); }};
    };
    // A rounding combo, by its row in cmbRounding, read and set by current index.
    const auto rounding = [](int row) {
        return Control{[row](const Controls& k) { return QString::number(k.cmbRounding[row]->currentIndex()); },
                       [row](const Controls& k, const QString& v) { k.cmbRounding[row]->setCurrentIndex(v.toInt()); }};
    };
    const Control memo{[](const Controls& k) { return k.memRuUnitCodes->toPlainText(); },
                       [](const Controls& k, const QString& v) { k.memRuUnitCodes->setPlainText(v); }};
    // The four weight-code fields joined as "from-to;goods;weight"; setting splits on '-' or ';'
    // and needs exactly four parts, so "22-27;6;4" fills 22, 27, 6 and 4.
    const Control weightCode{[](const Controls& k) {
                                 return k.edtWeightPrefixFrom->text() + "-" + k.edtWeightPrefixTo->text() + ";"
                                     + k.edtWeightGoodsDigits->text() + ";" + k.edtWeightDigits->text();
                             },
                             [](const Controls& k, const QString& v) {
                                 const QStringList parts = v.split(QRegularExpression("[-;]"));
                                 k.edtWeightPrefixFrom->setText(parts[0]);
                                 k.edtWeightPrefixTo->setText(parts[1]);
                                 k.edtWeightGoodsDigits->setText(parts[2]);
                                 k.edtWeightDigits->setText(parts[3]);
                             }};

    // Where a case's value lives: Named is a store option by name, Numbered an OPTIONS row by
    // PRKEY, Settings a key in the settings file written as section and key.
    enum class Place { Named, Numbered, Settings }; // Settings: key "Section/Key"
    struct Case {
        Place place;
        QString key;
        QString before; // stored before the window opens
        Control control;
        QString shown;
        QString entered;
        QString after; // stored by saving
    };
    const QString rezBefore = QDir(root.path()).filePath("rezA");
    const QString rezAfter = QDir(root.path()).filePath("rezB");
    const auto N = Place::Named;
    const auto S = Place::Settings;
    // Each case stores before, expects the control to show shown, enters entered and expects after
    // in the same place after saving; values differ from the defaults so a control that ignores
    // its option fails.
    const QList<Case> cases = {
        {N, "StoreCapt", "Склад А", edit(&Controls::edtStoreCapt), "Склад А", "Склад Б", "Склад Б"},
        {N, "StoreCurrency", "руб.", edit(&Controls::edtStoreCurrency), "руб.", "тенге", "тенге"},
        {N, "KibitzDelay", "250", edit(&Controls::edtKibitzDelay), "250", "750", "750"},
        {N, "ReservBackupFlag", "0", box(&Controls::chkReservBackup), "0", "1", "-1"},
        {N, "YesterdayBackupFlag", "0", box(&Controls::chkYesterdayBackup), "0", "1", "-1"},
        {N, "WeekBackupFlag", "0", box(&Controls::chkWeekBackup), "0", "1", "-1"},
        {N, "VerifyBackupFlag", "0", box(&Controls::chkVerifyBackup), "0", "1", "-1"},
        {N, "RezFolder", rezBefore, edit(&Controls::edtRezFolder), rezBefore, rezAfter, rezAfter},
        {N, "Store_Price", "1", radios(&Controls::rgStorePrice), "1", "0", "0"},
        {N, "Production_Storehouse", "-1", box(&Controls::chkProduction), "1", "0", "0"},
        {N, "Option.TypeProducedUchPrice", "1", radios(&Controls::rgProducedPrice), "1", "0", "0"},
        {N, "Store_IssueAutoProd", "0", box(&Controls::chkIssueAutoProd), "0", "1", "-1"},
        {N, "NDS_MUL", "0.18", edit(&Controls::edtNds), "18", "7.5", "0.075"},
        {N, "InputIssueNumOnPrint", "-1", box(&Controls::chkInputIssueNum), "1", "0", "0"},
        {N, "Use_Cashier", "-1", box(&Controls::chkUseCashier), "1", "0", "0"},
        {N, "Use_Barcodes", "-1", box(&Controls::chkUseBarcodes), "1", "0", "0"},
        {N, "GroupsEnabled", "0", box(&Controls::chkGroupsEnabled), "0", "1", "-1"},
        {N, "Demand_PeriodPortion", "1", radios(&Controls::rgDemandPeriod), "1", "0", "0"},
        {N, "Demand.AutoCreateDocDemandByPrint", "-1", box(&Controls::chkDemandByPrint), "1", "0", "0"},
        {N, "Demand.AutoCreateDocDemandByExcelCalc", "-1", box(&Controls::chkDemandByExcelCalc), "1", "0", "0"},
        {N, "Demand.AutoCreateDocDemandByBuffer", "0", box(&Controls::chkDemandByBuffer), "0", "1", "-1"},
        {N, "IssueAutoNum", "0", box(&Controls::chkIssueAutoNum), "0", "1", "-1"},
        {N, "PayIssueAutoNum", "0", box(&Controls::chkPayIssueAutoNum), "0", "1", "-1"},
        {N, "Option.CheckDublicateNumRashNakl", "-1", box(&Controls::chkCheckDuplicateNum), "1", "0", "0"},
        {N, "Print.UseQReports", "0", box(&Controls::chkUseQReports), "0", "1", "-1"},
        {N, "Print.QReports.AllowToEnterAdditionalSettings", "0", box(&Controls::chkAllowAdditionalSettings), "0", "1", "-1"},
        {N, "Print.UseZOMGReports", "0", box(&Controls::chkUseZOMGReports), "0", "1", "-1"},
        {N, "Print.UseZOMGReports_MOW", "0", box(&Controls::chkZOMGWord), "0", "1", "-1"},
        {N, "Print.UseZOMGReports_OOW", "0", box(&Controls::chkZOMGWriter), "0", "1", "-1"},
        {N, "qrepCashier_ru_76_MoveRight", "1.5", edit(&Controls::edtCashierMoveRight), "1.5", "2", "2"},
        {N, "qrepCashier_ru_76_Width", "58", edit(&Controls::edtCashierWidth), "58", "80", "80"},
        {N, "qrepCashier_ru_76_Koef", "90", edit(&Controls::edtCashierKoef), "90", "95,5", "95.5"},
        {N, "Option.PrintRuListEIKod", "шт = 1\r\nкг = 2", memo, "шт = 1\nкг = 2", "л = 3\nг = 4", "л = 3\r\nг = 4"},
        {N, "Option.PrintRuValutaKod", "код 933", edit(&Controls::edtRuCurrency), "код 933", "код 398", "код 398"},
        {N, "Use_Usluga", "0", box(&Controls::chkUseUsluga), "0", "1", "-1"},
        {N, "FixPriceList", "1", radios(&Controls::rgFixPriceList), "1", "0", "0"},
        {N, "Use_ShowLastUchPriceForRestStore", "-1", box(&Controls::chkLastPriceRestStore), "1", "0", "0"},
        {N, "Use_ShowLastUchPriceForGoodsFromPost", "-1", box(&Controls::chkLastPriceFromPost), "1", "0", "0"},
        {N, "Use_ShowLastUchPriceForGoodsSell", "-1", box(&Controls::chkLastPriceGoodsSell), "1", "0", "0"},
        {N, "Use_ShowMediumUchPriceForGoodsSell", "-1", box(&Controls::chkMediumPriceGoodsSell), "1", "0", "0"},
        {N, "Option.Inventory.ShowCalcKolInPrintForm", "-1", box(&Controls::chkInventoryPrintForm), "1", "0", "0"},
        {N, "Option.Inventory.ShowCalcKolInExcelDoc", "-1", box(&Controls::chkInventoryExcel), "1", "0", "0"},
        {N, "Option.Inventory.UseGoodsCode", "-1", box(&Controls::chkInventoryGoodsCode), "1", "0", "0"},
        {N, "Option.Inventory.AutoFillKOL", "0", box(&Controls::chkInventoryAutoFill), "0", "1", "-1"},
        {N, "StoreClipboardDocsPath", "/srv/clipA", edit(&Controls::edtClipboardPath), "/srv/clipA", "/srv/clipB", "/srv/clipB"},
        {N, "Option.DisableLocalBuffer", "-1", box(&Controls::chkDisableLocal), "1", "0", "0"},
        {N, "Option.DisableFTPBuffer", "-1", box(&Controls::chkDisableFtp), "1", "0", "0"},
        {N, "Option.DisableFlashBuffer", "-1", box(&Controls::chkDisableFlash), "1", "0", "0"},
        {N, "Option.FTPServer", "ftp.a.test", edit(&Controls::edtFtpServer), "ftp.a.test", " ftp.b.test ", "ftp.b.test"},
        {N, "Option.FTPLogin", "shopA", edit(&Controls::edtFtpLogin), "shopA", "shopB ", "shopB"},
        {N, "Option.BufferUSBFolderName", "UsbA", edit(&Controls::edtUsbFolder), "UsbA", " UsbB ", "UsbB"},
        {N, "PermitPercNacenForPrihFromBufferImport", "0", box(&Controls::chkImportPercent), "0", "1", "-1"},
        {N, "PercNacenForPrihFromBufferImport", "12.5", edit(&Controls::edtImportPercent), "12.5", "15", "15"},
        {N, "Barcode_WeightLayout", "21-28;4;6", weightCode, "21-28;4;6", "22-27;6;4", "22-27;6;4"},
        {Place::Numbered, "1", "2", rounding(0), "2", "3", "3"},
        {Place::Numbered, "2", "1", rounding(1), "1", "2", "2"},
        {Place::Numbered, "3", "3", rounding(2), "3", "0", "0"},
        {Place::Numbered, "4", "0", rounding(3), "0", "2", "2"},
        {S, "Tarifo/TarifoPath", "/opt/tarA", edit(&Controls::edtTarifoPath), "/opt/tarA", " /opt/tarB ", "/opt/tarB"},
        {S, "Scanner/Detect", "0", box(&Controls::chkScannerDetect), "0", "1", "1"},
        {S, "Scanner/MinLength", "8", edit(&Controls::edtScannerMinLength), "8", "12", "12"},
        {S, "Scanner/MaxGap", "40", edit(&Controls::edtScannerMaxGap), "40", "60", "60"},
        {S, "Scanner/MaxPause", "300", edit(&Controls::edtScannerMaxPause), "300", "400", "400"},
        {S, "Scanner/Prefix", "]C", edit(&Controls::edtScannerPrefix), "]C", "#", "#"},
        {S, "Scanner/Suffix", "x", edit(&Controls::edtScannerSuffix), "x", "y", "y"},
        {S, "Scanner/RepeatBlank", "500", edit(&Controls::edtScannerRepeat), "500", "700", "700"},
    };

    // Production and its price are shown only in a purchase-price store with production.
    const QMap<QString, NamedOptionValues> needs = {
        {"Production_Storehouse", {{"Store_Price", "1"}}},
        {"Option.TypeProducedUchPrice", {{"Store_Price", "1"}, {"Production_Storehouse", "-1"}}},
    };

    // One option at a time, the others as the previous saving left them, so
    // that a control bound to another option's value fails its own case.
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.key.toStdString());
        // "Scanner/MinLength" splits into section "Scanner" and key "MinLength"; names without '/'
        // give the whole name and an empty key, used only by the Settings branch.
        const QString section = cs.key.section('/', 0, 0);
        const QString key = cs.key.section('/', 1);
        if (cs.place == Place::Settings) {
            // The settings file is written directly, so the module is reopened to read it before
            // the window loads.
            SettingsFile(root.settingsPath()).writeString(section, key, cs.before);
            reopenModule();
        } else if (cs.place == Place::Numbered) {
            // Numbered cases write no named options, only the row with the case's PRKEY.
            WriteStoreOptions(*dm, {}, {{cs.key.toInt(), cs.before}});
        } else {
            // needs.value gives an empty list for keys not in the map; otherwise the prerequisites
            // are written with the option, so the produced price is stored along with Store_Price
            // 1 and Production_Storehouse -1.
            WriteStoreOptions(*dm, needs.value(cs.key) << std::pair(cs.key, cs.before));
        }
        dm->StoreCaption.clear(); // the caption field is saved as typed

        open();
        messages.clear();
        // Checked before entering, so a control bound to the wrong option fails on what it shows.
        EXPECT_EQ(cs.control.shows(c()), cs.shown);
        cs.control.enter(c(), cs.entered);
        window->save();
        // No case may raise a warning, so each entered value must pass validation.
        EXPECT_EQ(messages.texts(), QStringList());

        switch (cs.place) {
        case Place::Named:
            EXPECT_EQ(stored(cs.key), cs.after);
            break;
        case Place::Numbered:
            // Numbered values are read raw from OPTIONS by PRKEY.
            EXPECT_EQ(store.scalar("SELECT VAL FROM OPTIONS WHERE PRKEY=" + cs.key), cs.after);
            break;
        case Place::Settings:
            // Settings cases read the value back from the settings file, where a ticked box is
            // "1", not "-1".
            EXPECT_EQ(SettingsFile(root.settingsPath()).readString(section, key), cs.after);
            break;
        }
    }
}

TEST_F(OptionsWindowTest, ProducedPriceIsOneBeforeTheFirstSaveAndZeroAfterItInASaleStore)
{
    // Before any save the produced-price option reads as 1; a sale-price store's window does not
    // load it and shows id 0, and saving writes "0", so the value read afterwards is 0.
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 1);
    open();
    EXPECT_EQ(c().rgProducedPrice->checkedId(), 0); // not loaded without production
    window->save();
    EXPECT_EQ(stored(OptionName::TypeProducedUchPrice), "0");
    // The first save also writes the issue auto-prod option as "-1", its ticked default.
    EXPECT_EQ(stored(OptionName::StoreIssueAutoProd), "-1");
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 0);
}

TEST_F(ProductionWindowTest, ProducedPriceShowsOneBeforeTheFirstSaveAndKeepsTheChosenValue)
{
    // In the production store the window shows the stored 1; saving keeps it, and a later choice
    // of button 0 is saved and shown again as 0 while production stays on.
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 1);
    open();
    EXPECT_EQ(checkedText(c().rgStorePrice), QStringLiteral("Закупочная"));
    EXPECT_TRUE(c().chkProduction->isChecked());
    EXPECT_TRUE(c().gbProducedPrice->isEnabled());
    EXPECT_EQ(checkedText(c().rgProducedPrice), QStringLiteral("из поля \"Продажная цена\" в  калькуляции"));
    window->save();
    EXPECT_EQ(stored(OptionName::TypeProducedUchPrice), "1");
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 1);

    open();
    c().rgProducedPrice->button(0)->click();
    EXPECT_EQ(checkedText(c().rgProducedPrice), QStringLiteral("из поля \"Расчетная себестоимость\" в  калькуляции"));
    window->save();
    EXPECT_EQ(StoreOptions(*dm).TypeProducedUchPrice(), 0);
    open();
    EXPECT_EQ(c().rgProducedPrice->checkedId(), 0);
    EXPECT_TRUE(StoreOptions(*dm).Production_Storehouse());
}

// A login of spaces is stored as empty, and reading then falls back to the built-in login, which
// the next window shows.
TEST_F(OptionsWindowTest, ClearedFtpLoginGivesTheDefaultBack)
{
    WriteStoreOption(*dm, OptionName::FTPLogin, "shop");
    open();
    EXPECT_EQ(c().edtFtpLogin->text(), "shop");
    ReplaceText(c().edtFtpLogin, "   ");
    window->save();
    EXPECT_EQ(stored(OptionName::FTPLogin), "");
    EXPECT_EQ(StoreOptions(*dm).FTPLogin(), "ksoft_clpbrd");
    open();
    EXPECT_EQ(c().edtFtpLogin->text(), "ksoft_clpbrd");
}

// Saving with the test account from the settings writes no server, login or password into the
// store, yet StoreOptions still gives the password from the settings.
TEST_F(OptionsWindowTest, TheTestAccountIsNotCopiedIntoTheStore)
{
    reopenModule({{"FTP", "DefaultServer", "ftp.example.test"}, {"FTP", "DefaultPassword", "abcdefg"}});
    open();
    window->save();
    EXPECT_EQ(stored(OptionName::FTPServer), "");
    EXPECT_EQ(stored(OptionName::FTPLogin), "");
    EXPECT_EQ(stored(OptionName::FTPPassword), "");
    EXPECT_EQ(StoreOptions(*dm).FTPPassword(), "abcdefg");
}

// The FTP password is kept in this workstation's own settings file, for the
// account it belongs to, never in the store (whose copies travel and which
// the clients' login reads); one an older version kept in the store moves.
TEST_F(OptionsWindowTest, TheFtpPasswordStaysOnTheWorkstation)
{
    WriteStoreOptions(
        *dm, {{OptionName::FTPServer, "ftp.shop.test"}, {OptionName::FTPLogin, "shop"}, {OptionName::FTPPassword, "old"}});
    open();
    // The window shows the password found in the store; after saving it is cleared there and kept
    // on the workstation under this server and login.
    EXPECT_EQ(c().edtFtpPassword->text(), "old");
    ReplaceText(c().edtFtpPassword, "pw1");
    window->save();
    EXPECT_EQ(stored(OptionName::FTPPassword), "");
    EXPECT_EQ(StoreOptions(*dm).FTPPassword(), "pw1");
    EXPECT_EQ(WorkstationSettings(dm->Settings.get()).FtpPassword("ftp.shop.test", "shop"), "pw1");
    // Another account has a password of its own.
    EXPECT_EQ(WorkstationSettings(dm->Settings.get()).FtpPassword("ftp.shop.test", "other"), "");
    open();
    EXPECT_EQ(c().edtFtpPassword->text(), "pw1");

    // A store written by an older version: its password moves here and leaves the store.
    WorkstationSettings(dm->Settings.get()).setFtpPassword("ftp.shop.test", "shop", QString());
    WriteStoreOptions(*dm, {{OptionName::FTPPassword, "kept"}});
    // The first move reports true and empties the store option while the password stays readable;
    // a second call finds nothing to move and reports false.
    EXPECT_TRUE(MoveFtpPasswordToWorkstation(*dm));
    EXPECT_EQ(stored(OptionName::FTPPassword), "");
    EXPECT_EQ(StoreOptions(*dm).FTPPassword(), "kept");
    EXPECT_FALSE(MoveFtpPasswordToWorkstation(*dm));
}

TEST_F(OptionsWindowTest, ArchiveFolderIsCreatedOrItsFailureReported)
{
    // The folder does not exist yet; saving is expected to create both levels.
    const QString folder = QDir(root.path()).filePath("archives/daily");
    open();
    // With no scripted answer the dialog counts as cancelled and the field stays empty, while the
    // title is still recorded.
    c().btnRezFolder->click(); // cancelled: nothing changes
    EXPECT_EQ(window->folderTitles, QStringList{QStringLiteral("Выберите папку для копирования архивов")});
    EXPECT_EQ(c().edtRezFolder->text(), "");
    window->folderAnswers = {folder};
    c().btnRezFolder->click();
    EXPECT_EQ(c().edtRezFolder->text(), folder);
    window->save();
    EXPECT_EQ(stored(OptionName::RezFolder), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file stands where the folder should be: everything else is saved.
    QFile blocker(QDir(root.path()).filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file named "blocker" makes the folder beneath it impossible to create.
    const QString bad = QDir(root.path()).filePath("blocker/archives");
    open();
    ReplaceText(c().edtRezFolder, bad);
    ReplaceText(c().edtStoreCurrency, QStringLiteral("руб."));
    // save throws UserError for the folder, with the path and a trailing slash in the message; the
    // other options, the folder path included, are already stored by then.
    try {
        window->save();
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удается создать каталог: \"") + bad + "/\"");
    }
    EXPECT_EQ(stored(OptionName::RezFolder), bad);
    EXPECT_EQ(stored(OptionName::StoreCurrency), QStringLiteral("руб."));
}

TEST_F(OptionsWindowTest, ClosingSavesAndAFailureKeepsTheWindowOpen)
{
    // Built without open, so nothing is loaded until show; closing saves and returns true.
    window = std::make_unique<ScriptedOptionsWindow>(*dm);
    EXPECT_FALSE(window->isLoaded());
    window->show();
    EXPECT_TRUE(window->isLoaded());
    ReplaceText(c().edtStoreCurrency, QStringLiteral("руб."));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored(OptionName::StoreCurrency), QStringLiteral("руб."));

    QFile blocker(QDir(root.path()).filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Showing again reloads, so the saved currency is in the field.
    window->show();
    EXPECT_EQ(c().edtStoreCurrency->text(), QStringLiteral("руб."));
    ReplaceText(c().edtRezFolder, QDir(root.path()).filePath("blocker/x"));
    // A folder that cannot be created makes close return false, report one Error message and leave
    // the window visible; clearing the folder lets the next close succeed.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("Не удается создать каталог: \"")));
    EXPECT_TRUE(window->isVisible());
    ReplaceText(c().edtRezFolder, "");
    EXPECT_TRUE(window->close());
}

TEST_F(OptionsWindowTest, SavingKeepsEntriesOthersWroteMeanwhile)
{
    open();
    // A second module on the same store writes two options after this window loaded; saving must
    // merge with them instead of writing back the list it loaded.
    auto other = openModule();
    WriteStoreOption(*other, OptionName::ImportSourceDir, "/home/shop/in");
    WriteStoreOption(*other, OptionName::DingerFontSize("TqrepKarts"), "12");
    ReplaceText(c().edtStoreCurrency, QStringLiteral("руб."));
    window->save();
    EXPECT_EQ(stored(OptionName::ImportSourceDir), "/home/shop/in");
    EXPECT_EQ(StoreOptions(*dm).DingerFontSize("TqrepKarts"), 12);
    EXPECT_EQ(stored(OptionName::StoreCurrency), QStringLiteral("руб."));
}

TEST_F(OptionsWindowTest, PriceListProgramFolderIsCheckedAndKeptInTheSettingsFile)
{
    QTemporaryDir oldProgram, newProgram;
    // Writes a program ini with the given version; ASSERT_TRUE inside the lambda only returns from
    // the lambda.
    const auto writeIni = [](const QTemporaryDir& dir, const char* version) {
        QFile f(dir.filePath("Tarifo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Version]\nCurrVersion=") + version + "\n");
    };
    writeIni(oldProgram, "2.10");
    writeIni(newProgram, "2.15");
    open();
    window->folderAnswers = {oldProgram.path()};
    // A folder holding version 2.10 is refused with the too-old message and the field stays empty;
    // the 2.15 folder is accepted.
    c().btnTarifoPath->click();
    EXPECT_EQ(window->folderTitles.last(), QStringLiteral("Выберите папку с программой Tarifo"));
    EXPECT_EQ(c().edtTarifoPath->text(), "");
    EXPECT_EQ(messages.texts(), QStringList{OptionMsg::TarifoVersionTooOld("2.10")});

    window->folderAnswers = {newProgram.path()};
    c().btnTarifoPath->click();
    EXPECT_EQ(c().edtTarifoPath->text(), newProgram.path());
    window->save();
    // The path is kept out of the store's option list and written to the settings file instead,
    // where StoreOptions and the next window find it.
    EXPECT_FALSE(ListHasName(storedList(), "TarifoPath"));
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Tarifo", "TarifoPath"), newProgram.path());
    EXPECT_EQ(StoreOptions(*dm).TarifoPath(), newProgram.path());
    open();
    EXPECT_EQ(c().edtTarifoPath->text(), newProgram.path());
}

TEST_F(OptionsWindowTest, ClipboardFolderAndPrintFormsButtons)
{
    open();
    window->folderAnswers = {"/srv/clipboard"};
    c().btnClipboardPath->click();
    // The clipboard dialog starts in the folder shown, the default "Clipboard" under root.
    EXPECT_EQ(window->folderStarts, QStringList{QDir(root.path()).filePath("Clipboard")});
    EXPECT_EQ(c().edtClipboardPath->text(), "/srv/clipboard");
    c().btnPrintForms->click();
    EXPECT_EQ(window->printFormDialogs, 1);
    EXPECT_EQ(c().btnPrintForms->text(), QStringLiteral("Выбор печатных форм"));
    window->save();
    EXPECT_EQ(StoreOptions(*dm).StoreClipboardDocsPath(), "/srv/clipboard");
}

TEST_F(OptionsWindowTest, DepartmentIdentifiersPageIsThere)
{
    open();
    window->selectPage(QStringLiteral("Идентификаторы подразделений"));
    EXPECT_EQ(window->bufferPages()->currentWidget()->windowTitle(), QStringLiteral("Идентификаторы подразделений"));
    EXPECT_EQ(c().tblDepartments->columnCount(), 3);
    EXPECT_EQ(c().tblDepartments->rowCount(), 0);
    // A store without an identifier gets one when the window opens, and keeps it.
    EXPECT_TRUE(c().edtOwnExchangeId->text().startsWith(QLatin1Char('s')));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT BUFFERID FROM PARTS WHERE PRKEY=0")), c().edtOwnExchangeId->text());
}

TEST_F(OptionsWindowTest, OwnIdentifierIsCheckedAsTypedAndStoredWhenLeft)
{
    // Own identifier shop1; partner 301 has both identifiers, 302 only BUFFERID and 303 none, so
    // 303 is left out of the table.
    store.exec(
        {QStringLiteral("UPDATE PARTS SET BUFFERID='shop1' WHERE PRKEY=0"),
         QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,BUFFERID,EBUFFERID) VALUES (301,1,'Склад Север','p4_n9','p301')"),
         QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,BUFFERID) VALUES (302,2,'Магазин Юг','p1_s2')"),
         QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (303,2,'Без обмена')")});
    open();
    QLineEdit* edit = c().edtOwnExchangeId;
    EXPECT_EQ(edit->text(), QStringLiteral("shop1"));
    QTableWidget* table = c().tblDepartments;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Магазин Юг"));
    EXPECT_EQ(table->item(0, 1)->text(), QString());
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("p1_s2"));
    // The second column of 301 is expected as the own identifier, '_' and its EBUFFERID; 302 has
    // none, so its cell is empty.
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("shop1_p301"));

    struct Case {
        const char* typed;
        const char* message; // empty: accepted
        const char* stays;
    };
    // Only letters and digits are accepted: '-', '_' and a Cyrillic letter are refused, and the
    // field falls back to "shop1", the stored value, not the "shop1x" typed and accepted before.
    const Case cases[] = {
        {"shop1x", "", "shop1x"},
        {"shop-", "Идентификатор должен иметь только английские буквы и цифры. Операция прервана.", "shop1"},
        {"p4_", "Идентификатор должен иметь только английские буквы и цифры. Операция прервана.", "shop1"},
        {"ж", "Идентификатор должен иметь только английские буквы и цифры. Операция прервана.", "shop1"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // What typing leaves in the field, as the field reports it.
        edit->setText(QString::fromUtf8(c.typed));
        // setText does not emit textEdited, so the signal is sent by hand to run the check typing
        // would run.
        emit edit->textEdited(edit->text());
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.stays)) << c.typed;
        EXPECT_EQ(messages.texts().join(QString()), QString::fromUtf8(c.message)) << c.typed;
    }
    // A partner's import identifier is taken already.
    store.exec(QStringLiteral("UPDATE PARTS SET BUFFERID='TAKEN7' WHERE PRKEY=303"));
    messages.shown.clear();
    edit->setText(QStringLiteral("TAKEN7"));
    emit edit->textEdited(edit->text());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Такой идентификатор уже есть. Введите другой - УНИКАЛЬНЫЙ!")});
    EXPECT_EQ(edit->text(), QStringLiteral("shop1"));

    // Leaving the field stores it at once, trimmed.
    edit->setText(QStringLiteral(" north7 "));
    // Leaving the field writes it to PARTS at once, trimmed, without save.
    emit edit->editingFinished();
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT BUFFERID FROM PARTS WHERE PRKEY=0")), QStringLiteral("north7"));

    // "Удалить" clears both identifiers of the selected partner.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("Склад Север"));
    table->selectRow(2);
    // The confirmation is answered Ok; both identifiers of partner 301 are emptied, its row leaves
    // the table, and the current row becomes the one before it.
    messages.answer(MessageService::Ok);
    c().btnDeleteDepartment->click();
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Удаление идентификатора"));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT BUFFERID,EBUFFERID FROM PARTS WHERE PRKEY=301")),
              (QList<QStringList>{{QString(""), QString("")}}));
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->currentRow(), 1); // the row before it
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Магазин Юг"));
}

} // namespace
