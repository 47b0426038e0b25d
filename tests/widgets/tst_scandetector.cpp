/*
 * These tests check the detector that watches a window's keys, holds back fast bursts, and offers
 * a burst ended by Enter to OnScan as a possible code. The fixture's handler accepts one code only
 * and answers NotACode for anything else, so those held keys are typed into the field. The
 * parameterised cases send timed key streams and then call releaseHeld, so nothing can stay held
 * when the field is checked. Further tests cover release on a click or another key, keys going to
 * an owned window, and keys that carry no time.
 */
#include "widgets/ScanDetector.h"

#include "support/KeyInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A window with a field and a detector that knows one code.
class ScanDetectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new QWidget;
        edit = new QLineEdit(window);
        (new QVBoxLayout(window))->addWidget(edit);
        QObject::connect(edit, &QLineEdit::returnPressed, [this] { ++enters; });
        // The detector is built for the window itself with default ScannerSettings, so the
        // settings' timing limits are the ones the cases below measure.
        detector = new TScanDetector(window, ScannerSettings());
        // The handler records every code it is offered and accepts only the known one. NotACode
        // makes the detector let the held keys through as typing, with their Enter included.
        detector->OnScan = [this](const TScanDetector::Scan& scan) {
            scans << scan.code;
            return scan.code == QLatin1String("4006381333931") ? TScanDetector::Outcome::Taken : TScanDetector::Outcome::NotACode;
        };
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        edit->setFocus();
        QApplication::processEvents();
    }

    // Deleting the window also deletes the field, which is its child.
    void TearDown() override { delete window; }

    QWidget* window = nullptr;
    QLineEdit* edit = nullptr;
    TScanDetector* detector = nullptr;
    QStringList scans;
    int enters = 0;
};

struct BurstCase {
    const char* name;
    const char* keys;
    int gap; // ms between keys
    const char* text; // the field afterwards
    QStringList scans; // the codes the window was told of
    int enters; // Enter reaching the field
};

// Prints the case's name in gtest messages instead of its bytes.
void PrintTo(const BurstCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScanDetectorBurstTest : public ScanDetectorWindowTest, public ::testing::WithParamInterface<BurstCase> { };

TEST_P(ScanDetectorBurstTest, KeysGoWhereTheyWereTypedUnlessTheyAreAScan)
{
    const BurstCase& c = GetParam();
    // The preset "x" shows that released keys are added after the existing text and do not replace
    // it.
    edit->setText(QStringLiteral("x"));
    // The first key is stamped at 1000 ms, and each later key follows after gap milliseconds.
    TimedKeys(window, QString::fromUtf8(c.keys), 1000, c.gap);
    // Flushes anything still held, such as a burst without Enter, so heldKeys must be 0
    // afterwards.
    detector->releaseHeld();
    EXPECT_EQ(edit->text(), QStringLiteral("x") + QString::fromUtf8(c.text));
    EXPECT_EQ(scans, c.scans);
    EXPECT_EQ(enters, c.enters);
    EXPECT_EQ(detector->heldKeys(), 0);
}

// Gaps of 30 ms still count as a scan but 31 ms do not, so the limit is inclusive. A
// five-character burst is never offered. An unknown long burst is offered, refused and then typed,
// with its Enter reaching the field.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScanDetectorBurstTest,
    ::testing::Values(BurstCase{"KnownCode", "4006381333931\n", 3, "", {"4006381333931"}, 0},
                      BurstCase{"UnknownBurstIsTyped", "abcdefgh\n", 3, "abcdefgh", {"abcdefgh"}, 1},
                      BurstCase{"ShortBurstIsTyped", "abc12\n", 3, "abc12", {}, 1},
                      BurstCase{"FastTypist", "hello world 4006381333931\n", 45, "hello world 4006381333931", {}, 1},
                      BurstCase{"AtTheLimit", "4006381333931\n", 30, "", {"4006381333931"}, 0},
                      BurstCase{"JustOverTheLimit", "4006381333931\n", 31, "4006381333931", {}, 1},
                      BurstCase{"WithoutEnter", "4006381333931", 3, "4006381333931", {}, 0},
                      BurstCase{"CyrillicBurst", "Молоко 3,2%\n", 3, "Молоко 3,2%", {"Молоко 3,2%"}, 1}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// A scanner on a busy computer: most pauses of a few milliseconds, now and
// then a long one, once in a while a code split in two.
struct PauseCase {
    const char* name;
    const char* keys;
    QList<int> pauses; // before each key after the first, Enter included
    const char* text; // the field afterwards
    QStringList scans;
};

void PrintTo(const PauseCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScanDetectorPauseTest : public ScanDetectorWindowTest, public ::testing::WithParamInterface<PauseCase> { };

// Single or repeated pauses of 40 to 150 ms inside an otherwise fast code keep it whole. A 400 ms
// split breaks it: only the seven characters after the pause are offered, and the whole text is
// typed. Human typing with pauses of 60 ms or more is never offered.
TEST_P(ScanDetectorPauseTest, ACodeStaysWholeThroughTheLongPausesOfABusyComputer)
{
    const PauseCase& c = GetParam();
    // With a list of pauses, each entry is the wait before the next key, so 13 entries cover 13
    // characters and Enter after the first key.
    TimedKeys(window, QString::fromUtf8(c.keys), 1000, c.pauses);
    detector->releaseHeld();
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(scans, c.scans);
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, ScanDetectorPauseTest,
    ::testing::Values(
        PauseCase{"OneLongPause", "4006381333931\n", {3, 4, 2, 60, 5, 1, 3, 8, 2, 4, 6, 3, 2}, "", {"4006381333931"}},
        PauseCase{"TwoLongPausesAtTheStart", "4006381333931\n", {46, 50, 2, 2, 9, 6, 3, 1, 3, 8, 8, 4, 3}, "", {"4006381333931"}},
        PauseCase{"FourLongPausesAmongShortOnes",
                  "4006381333931\n",
                  {62, 40, 3, 76, 10, 1, 10, 3, 4, 4, 8, 52, 6},
                  "",
                  {"4006381333931"}},
        PauseCase{"SplitBy150ms", "4006381333931\n", {3, 4, 2, 5, 5, 150, 3, 8, 2, 4, 6, 3, 2}, "", {"4006381333931"}},
        PauseCase{"LongPauseBeforeEnter", "4006381333931\n", {3, 4, 2, 5, 5, 1, 3, 8, 2, 4, 6, 3, 70}, "", {"4006381333931"}},
        PauseCase{
            "SplitLongerThanAnyScan", "4006381333931\n", {3, 4, 2, 5, 5, 400, 3, 8, 2, 4, 6, 3, 2}, "4006381333931", {"1333931"}},
        PauseCase{"TypistWithRollovers", "молоко 3,2%\n", {8, 90, 120, 100, 85, 9, 110, 95, 80, 100, 150}, "молоко 3,2%", {}},
        PauseCase{
            "TypistOfDigits", "4006381333931\n", {80, 95, 60, 120, 70, 85, 90, 110, 75, 80, 95, 60, 100}, "4006381333931", {}}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(ScanDetectorWindowTest, TypingBeforeAScanStaysAndAPauseReleasesIt)
{
    // Typed by hand, then after a second the scanner.
    const quint64 end = TimedKeys(window, QStringLiteral("ab"), 1000, 120);
    // The scanner starts a second after the last hand-typed key. The hand-typed "ab" stays, and
    // the accepted code adds nothing to the field.
    TimedKeys(window, QStringLiteral("4006381333931\n"), end + 1000, 3);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(scans, QStringList{"4006381333931"});
}

TEST_F(ScanDetectorWindowTest, AClickOrAnotherKeyReleasesTheHeldKeysFirst)
{
    TimedKeys(window, QStringLiteral("abc"), 1000, 3);
    // Three keys give six held events, a press and a release for each, and none of them has
    // reached the field yet.
    EXPECT_EQ(detector->heldKeys(), 6);
    EXPECT_TRUE(edit->text().isEmpty());
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A mouse press sent to the window's handle makes the detector release the held keys before
    // the click, so the field gets "abc".
    QCoreApplication::sendEvent(window->windowHandle(), &click);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));

    TimedKeys(window, QStringLiteral("def"), 2000, 3);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // Stamped 10 ms after "def" began, the Home key lies within the burst by time, yet the held
    // keys are released before it acts.
    left.setTimestamp(2010);
    QCoreApplication::sendEvent(window->windowHandle(), &left);
    // The held characters first, then Home moved the cursor before them.
    EXPECT_EQ(edit->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_F(ScanDetectorWindowTest, AnotherWindowItOwnsTypesForItself)
{
    // A catalog or a history window opened from the window: not the window's scans.
    auto* other = new QWidget(window, Qt::Window);
    auto* otherEdit = new QLineEdit(other);
    other->show();
    QApplication::setActiveWindow(other);
    otherEdit->setFocus();
    QApplication::processEvents();
    // Keys typed into a top-level window owned by the watched one pass straight through: nothing
    // is held and nothing is offered.
    TimedKeys(other, QStringLiteral("4006381333931\n"), 1000, 3);
    EXPECT_EQ(detector->heldKeys(), 0);
    EXPECT_EQ(otherEdit->text(), QStringLiteral("4006381333931"));
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(ScanDetectorWindowTest, KeysWithoutATimeAreNeverHeld)
{
    // Keys the program (or a test) makes itself carry no time.
    PostKeys(window, QStringLiteral("4006381333931{Enter}"));
    ProcessAll();
    // PostKeys posts events without a timestamp, and the detector passes them on at once. The
    // known code is therefore typed, and OnScan is never called.
    EXPECT_EQ(edit->text(), QStringLiteral("4006381333931"));
    EXPECT_TRUE(scans.isEmpty());
}

} // namespace
