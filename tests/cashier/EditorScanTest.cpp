#include "CashierTestSupport.h"

#include "core/ScanCodes.h"

namespace {

// Scanning into the lines of a goods document: the picking panel opens on
// the new line, a scanned code adds its goods at once (one piece, or a weight
// code's weight) and the next line waits for the next scan.
class EditorScanTest : public CashierTest { };

struct EditorScanCase {
    const char* name;
    const char* keys;
    QStringList lines;
    int refusals;
};

void PrintTo(const EditorScanCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditorScanBurstTest : public EditorScanTest, public ::testing::WithParamInterface<EditorScanCase> { };

TEST_P(EditorScanBurstTest, ScansInOneBurstMakeTheSameLinesAsTypedSlowly)
{
    const EditorScanCase& c = GetParam();
    const QString keys = QString::fromUtf8(c.keys);

    auto* slow = startTyping();
    TypeSlowly(slow, keys);
    const QStringList slowLines = goodsLines(slow->documentKey());
    EXPECT_EQ(slowLines, c.lines) << "typed slowly";
    EXPECT_EQ(messages.texts().size(), c.refusals) << messages.texts().join('|').toStdString();
    closeEditor(slow);
    messages.clear();

    auto* fast = startTyping();
    PostKeys(fast, keys);
    ProcessAll();
    EXPECT_EQ(goodsLines(fast->documentKey()), slowLines) << "in one burst";
    EXPECT_EQ(messages.texts().size(), c.refusals);
    closeEditor(fast);
}

INSTANTIATE_TEST_SUITE_P(
    Scans, EditorScanBurstTest,
    ::testing::Values(EditorScanCase{"EanAndWeightCodes",
                                     "4006381333931{Enter}96385074{Enter}2012345012509{Enter}96385074{Enter}",
                                     {"101 1", "102 1", "104 1.25", "102 1"},
                                     0},
                      EditorScanCase{"ACodeReadWrongIsRefusedAndTheNextScanReplacesIt",
                                     "4006381333932{Enter}96385074{Enter}4006381333931{Enter}",
                                     {"102 1", "101 1"},
                                     1}),
    [](const ::testing::TestParamInfo<EditorScanCase>& info) { return std::string(info.param.name); });

TEST_F(EditorScanTest, ACodeReadWrongIsRefusedWithItsMessage)
{
    auto* editor = startTyping();
    PostKeys(editor, QStringLiteral("4006381333932{Enter}"));
    ProcessAll();
    EXPECT_EQ(messages.texts(), QStringList{scancode::BadCheckDigitText(QStringLiteral("4006381333932"))});
    EXPECT_TRUE(goodsLines(editor->documentKey()).isEmpty());
    // The panel stays for the next scan.
    EXPECT_NE(doctest::FindTopLevel(panel()), nullptr);
    closeEditor(editor);
}

} // namespace
