// The scanner's page of the options, opened through the real main window at
// 1366 × 768: this workstation's scanner goes to its settings file, the
// layout of the scales' weight codes to the store.
#include "forms/store/tst_mainwindow_support.h"

#include "Options/OptionsPane.h"
#include "Options/OptionsPantrix.h"
#include "options/OptionMessages.h"
#include "options/StoreOptions.h"
#include "options/WorkstationSettings.h"
#include "support/KeyInput.h"
#include "support/Screens.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

// Fixture for the scanner page of the options, reached through the main window's menu rather than
// by building the page alone.
class ScannerOptionsTest : public MainWindowTest {
protected:
    TfrmOptionsPantrix* openScannerPage()
    {
        // The options page is registered once per process, because the static is set the first
        // time any test of this fixture calls openScannerPage. Q_UNUSED only silences the
        // unused-variable warning.
        static const bool registered = [] {
            RegisterOptionsPage();
            return true;
        }();
        Q_UNUSED(registered);
        TfrmMain& w = open();
        w.resize(1366, 768);
        showActive(w);
        w.item("mnitOptionsPantrix")->trigger();
        ProcessAll();
        // Returns nullptr when the menu command did not leave an options pane as the current pane.
        // The test asserts on that instead of crashing.
        auto* pane = qobject_cast<TfrmOptionsPane*>(w.currentPane());
        if (!pane)
            return nullptr;
        pane->options()->selectPage(QStringLiteral("Сканер штрих-кода"));
        ProcessAll();
        return pane->options();
    }
};

TEST_F(ScannerOptionsTest, ThePageShowsAndKeepsTheScannerAndTheWeightCodes)
{
    TfrmOptionsPantrix* options = openScannerPage();
    ASSERT_NE(options, nullptr);
    const TfrmOptionsPantrix::Controls& c = options->controls();
    EXPECT_TRUE(c.edtScannerMinLength->isVisible());
    EXPECT_EQ(options->header()->text().trimmed(), QStringLiteral("Сканер штрих-кода"));
    // The defaults.
    EXPECT_TRUE(c.chkScannerDetect->isChecked());
    EXPECT_EQ(c.edtScannerMinLength->text(), QStringLiteral("6"));
    EXPECT_EQ(c.edtScannerMaxGap->text(), QStringLiteral("30"));
    EXPECT_EQ(c.edtScannerMaxPause->text(), QStringLiteral("250"));
    EXPECT_EQ(c.edtScannerRepeat->text(), QStringLiteral("300"));
    EXPECT_EQ(c.edtWeightPrefixFrom->text() + '-' + c.edtWeightPrefixTo->text() + ';' + c.edtWeightGoodsDigits->text() + ';'
                  + c.edtWeightDigits->text(),
              QStringLiteral("20-29;5;5"));
    // The sample spells out the code's positions: 2 prefix, 5 goods, 5 weight and 1 check
    // character, which makes 13. After the edits below it becomes 2 + 6 + 4 + 1, again 13.
    EXPECT_TRUE(c.lblWeightSample->text().startsWith(QStringLiteral("ППКККККВВВВВЧ")));
    SaveScreen(*window, QStringLiteral("options-scanner"));

    ReplaceText(c.edtScannerMinLength, QStringLiteral("8"));
    ReplaceText(c.edtScannerMaxGap, QStringLiteral("много")); // not a number: the old value stays
    ReplaceText(c.edtScannerPrefix, QStringLiteral("]"));
    ReplaceText(c.edtScannerSuffix, QStringLiteral(" #"));
    ReplaceText(c.edtWeightPrefixFrom, QStringLiteral("21"));
    ReplaceText(c.edtWeightPrefixTo, QStringLiteral("22"));
    ReplaceText(c.edtWeightGoodsDigits, QStringLiteral("6"));
    ReplaceText(c.edtWeightDigits, QStringLiteral("4"));
    EXPECT_TRUE(c.lblWeightSample->text().startsWith(QStringLiteral("ППККККККВВВВЧ")));
    options->save();

    // Only the edited fields are set. The comparison therefore holds only if every other field,
    // maxGapMs included, still equals the ScannerSettings default.
    ScannerSettings expected;
    expected.minLength = 8;
    expected.prefix = QStringLiteral("]");
    expected.suffix = QStringLiteral(" #");
    EXPECT_EQ(WorkstationSettings(dm->Settings.get()).Scanner(), expected);
    EXPECT_EQ(StoreOptions(*dm).Barcode_WeightLayout().toText(), QStringLiteral("21-22;6;4"));
    EXPECT_EQ(messages.texts(), QStringList{OptionMsg::BadScannerNumbers});

    // Digits that do not make 13 are refused; the store keeps its layout.
    messages.clear();
    // 2 + 6 + 6 + 1 makes 15, so the layout is refused. The scanner's new gap of 25 is still
    // saved, because the workstation settings and the store layout are kept apart.
    ReplaceText(c.edtScannerMaxGap, QStringLiteral("25"));
    ReplaceText(c.edtWeightDigits, QStringLiteral("6"));
    options->save();
    EXPECT_EQ(StoreOptions(*dm).Barcode_WeightLayout().toText(), QStringLiteral("21-22;6;4"));
    EXPECT_EQ(messages.texts(), QStringList{OptionMsg::BadWeightLayout});
    EXPECT_EQ(WorkstationSettings(dm->Settings.get()).Scanner().maxGapMs, 25);
}

} // namespace
