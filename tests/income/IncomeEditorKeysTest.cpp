/*
 * Checks keyboard entry in the income editor. Each key script is typed twice: once slowly, and
 * once posted as a single burst. Both runs must save the same detail rows and document number. A
 * separate test walks the header with Tab and picks a supplier from the narrowed list.
 * startDocument prepares a fresh document whose header is saved and whose picking panel is open.
 * saved reads the lines back from the store, so the two runs are compared by database content, not
 * by what the grid shows.
 */
#include "IncomeEditorTestSupport.h"

#include "support/Screens.h"
#include "widgets/KeyQueue.h"

#include <QWindow>

namespace {

// A new income document from supplier 201 whose lines are typed in.
class IncomeKeysTest : public IncomeEditorTest {
protected:
    TfrmDocOperDetailIncome* startDocument()
    {
        auto* editor = open<TfrmDocOperDetailIncome>();
        // A fixed size gives the grid, the panel and the stored screenshot the same layout on
        // every run.
        editor->resize(1366, 768);
        // Typing the supplier and pressing Enter gives the header a partner; saving the header
        // when the lines are entered needs one, as the refused save in the header tests shows.
        TypeText(editor->cmbPartner->lineEdit(), QStringLiteral("Молокозавод"));
        PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
        // Entering the lines saves the header and opens the picking panel.
        doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
        // Lets queued events run, so the panel opened by the focus change exists before it is
        // looked up.
        ProcessAll();
        EXPECT_NE(doctest::FindTopLevel(panel()), nullptr);
        return editor;
    }
    // The saved lines as "goods kol uch perc prod", and the number typed.
    QStringList saved(TfrmDocOperDetailIncome* editor)
    {
        const int key = editor->documentKey();
        QStringList result;
        // PRKEY comes from the generator in insertion order, so the rows follow the typing order.
        for (const QStringList& row :
             store.rows(QStringLiteral("SELECT TVR, KOL, UCH, PERC, PROD FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY").arg(key)))
            result << row.join(' ');
        // The number field is added last, which is why every expected list ends with "num=" for an
        // empty number.
        result << QStringLiteral("num=") + editor->edtNum->text();
        return result;
    }
};

// One key script. The name is also the gtest parameter name, and braces mark special keys. lines
// holds the expected saved rows plus the number, and barcodes turns Use_Barcodes on for both runs.
struct KeysCase {
    const char* name;
    const char* keys;
    QStringList lines;
    bool barcodes = false;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.name;
}

class IncomeBurstTest : public IncomeKeysTest, public ::testing::WithParamInterface<KeysCase> { };

TEST_P(IncomeBurstTest, KeysTypedInOneBurstMakeTheSameDocumentAsTypedSlowly)
{
    const KeysCase c = GetParam();
    const QString keys = QString::fromUtf8(c.keys);
    // The option is written before either editor opens, so the slow run and the burst run see the
    // same setting.
    if (c.barcodes)
        WriteStoreOption(*dm, "Use_Barcodes", "-1");

    auto* slow = startDocument();
    TypeSlowly(slow, keys);
    const QStringList slowLines = saved(slow);
    // Only the slow run is checked against the expected rows; the burst run is compared with the
    // slow one, so a failure there points at key timing rather than at the expected values.
    EXPECT_EQ(slowLines, c.lines) << "typed slowly";
    closeEditor(slow);

    auto* fast = startDocument();
    // PostKeys queues every key before any is handled, and ProcessAll then drains them in one
    // pass.
    PostKeys(fast, keys);
    ProcessAll();
    EXPECT_EQ(saved(fast), slowLines) << "typed in one burst";
    // Only one case stores a screenshot, so there is a single reference image.
    if (QString::fromUtf8(c.name) == QLatin1String("TwoLinesWithDecimalComma"))
        SaveScreen(*fast, QStringLiteral("income-editor"));
    closeEditor(fast);
}

// Saved rows keep PROD = UCH × (1 + PERC / 100). For example, 8 with 25 gives 10, and 4 with 50
// gives 6. In the escape case, 2.5 with the sale price 4 gives 60. The lambda at the end names
// each test after KeysCase::name.
INSTANTIATE_TEST_SUITE_P(Keys, IncomeBurstTest,
                         ::testing::Values(
                             // Name, Down to the goods, Enter; quantity, purchase price, mark-up.
                             KeysCase{"OneLine", "Мол{Down}{Enter}10{Enter}8{Enter}25{Enter}", {"101 10 8 25 10", "num="}},
                             KeysCase{
                                 "TwoLinesWithDecimalComma",
                                 "Мол{Down}{Enter}10{Enter}8{Enter}25{Enter}{Down}Хле{Down}{Enter}2,5{Enter}4{Enter}50{Enter}",
                                 {"101 10 8 25 10", "102 2.5 4 50 6", "num="}},
                             // A code typed (or scanned) with Enter picks its goods at once.
                             KeysCase{"CodesWithEnter",
                                      "4601{Enter}3{Enter}4{Enter}{Enter}5{Enter}{Down}4601{Enter}1,25{Enter}",
                                      {"102 3 4 25 5", "102 1.25  0 5", "num="},
                                      true},
                             // Escape leaves the panel, and a cell editor, without a trace.
                             KeysCase{"EscapeInTheMiddle",
                                      "Тор{Esc}{Ins}Мол{Down}{Enter}7{Esc}3{Enter}2,5{Enter}{Enter}4{Enter}",
                                      {"101 3 2.5 60 4", "num="}}),
                         [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST_F(IncomeKeysTest, TabWalksTheHeaderInReadingOrderAndTheSupplierListFollowsTheTyping)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    doctest::FocusInto(editor->edtNum);
    QList<QWidget*> walked{QApplication::focusWidget()};
    // Four Tab presses after the starting field give the five widgets compared below.
    for (int i = 0; i < 4; ++i) {
        PressKey(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    EXPECT_EQ(walked,
              (QList<QWidget*>{editor->edtNum, editor->edtDat1, editor->cmbPartner, editor->edtDat2, editor->edtComment}));

    // The supplier: the narrowed names show while typing; Down and Enter take one and move on.
    doctest::FocusInto(editor->cmbPartner->lineEdit());
    // The lower-case text still narrows to two names, while the edit keeps the typed text until
    // one is taken.
    TypeText(editor->cmbPartner->lineEdit(), QStringLiteral("хлеб"));
    EXPECT_TRUE(editor->cmbPartner->typedListShown());
    EXPECT_EQ(editor->cmbPartner->typedListNames(), (QStringList{"Хлебный двор", "Хлебозавод"}));
    EXPECT_EQ(editor->cmbPartner->currentText(), "хлеб");
    // Down moves to the first narrowed name; Enter takes it, closes the list and moves focus on to
    // edtDat2.
    PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Down);
    PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(editor->cmbPartner->typedListShown());
    EXPECT_EQ(editor->cmbPartner->currentText(), "Хлебный двор");
    EXPECT_EQ(QApplication::focusWidget(), editor->edtDat2);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    editor->SaveDocument();
    // 203 is the key that the store gives the supplier taken from the list.
    EXPECT_EQ(count(QStringLiteral("SELECT LPART FROM OPER WHERE PRKEY=%1").arg(editor->documentKey())), "203");
    closeEditor(editor);
}

} // namespace
