#include "CashierTestSupport.h"

#include "Pick/KibitzDBGrid.h"
#include "core/ScanCodes.h"
#include "widgets/QtMessageService.h"
#include "widgets/ScanDetector.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds between two keys of a scanner, and of a fast typist.
constexpr int ScannerGap = 4;
constexpr int TypistGap = 70;

// A scanner typing like a keyboard, recognised wherever the focus is: in the
// header of a goods document, in its lines, in a picking panel, in a dialog,
// and in the cashier window. Keys carry the window system's times, so what is
// a scan follows from the times alone.
class ScanDetectorTest : public CashierTest {
protected:
    // A new outgoing document for "Ромашка" with "Срочно" in its comment,
    // the focus in the comment.
    TfrmDocOperDetailIssue* startEditor()
    {
        auto* editor = startDocument();
        editor->resize(1366, 768);
        doctest::FocusInto(editor->edtComment);
        TypeText(editor->edtComment, QStringLiteral("Срочно"));
        return editor;
    }

    // Keys from the scanner (or a hand) into the window, a second after the last ones.
    void keys(QWidget* window, const QString& text, int gap = ScannerGap)
    {
        m_clock = TimedKeys(window, text, m_clock + 1000, gap);
        // A pause: whatever was held back goes where it was typed.
        if (TScanDetector* detector = TScanDetector::Of(window))
            detector->releaseHeld();
        ProcessAll();
    }
    // Keys following the last ones after the pause given.
    void keysAfter(QWidget* window, const QString& text, int pause)
    {
        m_clock = TimedKeys(window, text, m_clock + quint64(pause), ScannerGap);
        ProcessAll();
    }

    void useScannerMarks(QWidget* window, const QString& prefix, const QString& suffix)
    {
        TScanDetector* detector = TScanDetector::Of(window);
        ASSERT_NE(detector, nullptr);
        ScannerSettings settings = detector->settings();
        settings.prefix = prefix;
        settings.suffix = suffix;
        detector->setSettings(settings);
    }

    quint64 m_clock = 5'000'000;
};

struct HeaderCase {
    const char* name;
    const char* keys;
    int gap;
    const char* comment; // the comment field afterwards
    QStringList lines; // the document's lines afterwards
    const char* message; // the code of the message expected, empty for none
    bool badCheckDigit;
};

void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScanInHeaderTest : public ScanDetectorTest, public ::testing::WithParamInterface<HeaderCase> { };

TEST_P(ScanInHeaderTest, ScansBecomeLinesAndTypingStaysInTheField)
{
    const HeaderCase& c = GetParam();
    auto* editor = startEditor();
    keys(editor, QString::fromUtf8(c.keys), c.gap);

    EXPECT_EQ(editor->edtComment->text(), QString::fromUtf8(c.comment));
    EXPECT_EQ(QApplication::focusWidget(), editor->edtComment);
    EXPECT_EQ(goodsLines(editor->documentKey()), c.lines);
    QStringList expected;
    if (*c.message) {
        const QString code = QString::fromUtf8(c.message);
        expected << (c.badCheckDigit ? scancode::BadCheckDigitText(code) : scancode::UnknownCodeText(code));
    }
    EXPECT_EQ(messages.texts(), expected);
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, ScanInHeaderTest,
    ::testing::Values(
        HeaderCase{"EanCode", "4006381333931\n", ScannerGap, "Срочно", {"101 1"}, "", false},
        HeaderCase{"WeightCode", "2012345012509\n", ScannerGap, "Срочно", {"104 1.25"}, "", false},
        HeaderCase{"ShopsOwnCode", "96385074\n", ScannerGap, "Срочно", {"102 1"}, "", false},
        HeaderCase{"FastTypist", " доставка утром", TypistGap, "Срочно доставка утром", {}, "", false},
        HeaderCase{"FastTypistEndingWithEnter", " 4006381333931\n", TypistGap, "Срочно 4006381333931", {}, "", false},
        HeaderCase{"BurstShorterThanACode", " 1234\n", ScannerGap, "Срочно 1234", {}, "", false},
        HeaderCase{"BurstThatIsNoCode", ", звонить заранее\n", ScannerGap, "Срочно, звонить заранее", {}, "", false},
        HeaderCase{"UnknownCode", "4600000000008\n", ScannerGap, "Срочно", {}, "4600000000008", false},
        HeaderCase{"WrongCheckDigit", "4006381333932\n", ScannerGap, "Срочно", {}, "4006381333932", true}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST_F(ScanDetectorTest, PrefixAndSuffixOfTheScannerAreStripped)
{
    auto* editor = startEditor();
    useScannerMarks(editor, QStringLiteral("]"), QStringLiteral("#"));
    keys(editor, QStringLiteral("]4006381333931#\n"));
    // With its marks even an unknown short code is the scanner's, and said to be unknown.
    keys(editor, QStringLiteral("]123456#\n"));
    EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{"101 1"});
    EXPECT_EQ(messages.texts(), QStringList{scancode::UnknownCodeText(QStringLiteral("123456"))});
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Срочно"));
    closeEditor(editor);
}

TEST_F(ScanDetectorTest, GoodsTheDocumentCannotTakeAreSaidNotAdded)
{
    // The cake has no stock: an outgoing document's panel does not offer it.
    store.exec({QStringLiteral("UPDATE TVR SET BARCODE='4621234567891' WHERE PRKEY=103")});
    auto* editor = startEditor();
    keys(editor, QStringLiteral("4621234567891\n"));
    EXPECT_EQ(messages.texts(), QStringList{scancode::NotOfferedText(QStringLiteral("4621234567891"))});
    EXPECT_TRUE(goodsLines(editor->documentKey()).isEmpty());
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 0);
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Срочно"));
    closeEditor(editor);
}

TEST_F(ScanDetectorTest, TheSameCodeReadTwiceAtOnceIsOneScan)
{
    auto* editor = startEditor();
    TScanDetector* detector = TScanDetector::Of(editor);
    ASSERT_NE(detector, nullptr);
    keys(editor, QStringLiteral("4006381333931\n"));
    keysAfter(editor, QStringLiteral("4006381333931\n"), 100); // read twice
    EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{"101 1"});
    EXPECT_EQ(detector->repeatsDropped(), 1);
    keysAfter(editor, QStringLiteral("96385074\n"), 100); // another code at once counts
    keysAfter(editor, QStringLiteral("4006381333931\n"), 400); // the same code again, scanned anew
    EXPECT_EQ(goodsLines(editor->documentKey()), (QStringList{"101 1", "102 1", "101 1"}));
    EXPECT_EQ(detector->scans(), 3);
    closeEditor(editor);
}

TEST_F(ScanDetectorTest, ScanInTheLinesGridAddsALineAndKeepsTheGrid)
{
    auto* editor = startEditor();
    TfrmDetail_DETAIL& frame = *editor->frmDetailMain;
    doctest::FocusInto(frame.dbgrdDetail);
    ProcessAll();
    // The picking panel of the new line is closed: the focus stays in the grid.
    auto* picker = qobject_cast<TfrmKibitz*>(doctest::FindTopLevel(panel()));
    ASSERT_NE(picker, nullptr);
    PressKey(picker->edtFilter, Qt::Key_Escape);
    ProcessAll();
    ASSERT_EQ(doctest::FindTopLevel(panel()), nullptr);
    // The window system gives the editor back its activation.
    QApplication::setActiveWindow(editor);
    ProcessAll();
    ASSERT_EQ(doctest::FindTopLevel(panel()), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), frame.dbgrdDetail);

    keys(editor, QStringLiteral("96385074\n"));
    EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{"102 1"});
    EXPECT_EQ(QApplication::focusWidget(), frame.dbgrdDetail);
    EXPECT_EQ(doctest::FindTopLevel(panel()), nullptr);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    closeEditor(editor);
}

TEST_F(ScanDetectorTest, ScanInAPickingPanelPicksItsGoods)
{
    auto* editor = startEditor();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    ProcessAll();
    auto* picker = qobject_cast<TfrmKibitz*>(doctest::FindTopLevel(panel()));
    ASSERT_NE(picker, nullptr);
    TypeText(picker->edtFilter, QStringLiteral("Мол"));
    // The window system hands the scanner's keys to the panel.
    keys(picker, QStringLiteral("96385074\n"));
    EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{"102 1"});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // As after a code scanned into the panel, the next line waits for the next scan.
    auto* next = qobject_cast<TfrmKibitz*>(doctest::FindTopLevel(panel()));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->edtFilter->text().isEmpty());
    // A code the panel does not offer (no stock of it) is said; the panel keeps its text.
    store.exec({QStringLiteral("UPDATE TVR SET BARCODE='4621234567891' WHERE PRKEY=103")});
    TypeText(next->edtFilter, QStringLiteral("Хл"));
    keys(next, QStringLiteral("4621234567891\n"));
    EXPECT_EQ(messages.texts(), QStringList{scancode::NotOfferedText(QStringLiteral("4621234567891"))});
    ASSERT_EQ(doctest::FindTopLevel(panel()), next);
    EXPECT_EQ(next->edtFilter->text(), QStringLiteral("Хл"));
    EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{"102 1"});
    closeEditor(editor);
}

TEST_F(ScanDetectorTest, ADialogOverTheEditorGetsTheCodeItself)
{
    auto* editor = startEditor();
    useScannerMarks(editor, QStringLiteral("]"), QStringLiteral("#"));
    auto* dialog = new QDialog(editor);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* code = new QLineEdit(dialog);
    (new QVBoxLayout(dialog))->addWidget(code);
    dialog->open();
    doctest::FocusInto(code);
    TypeText(code, QStringLiteral("Код: "));
    keys(dialog, QStringLiteral("]4006381333931#\n"));
    // The dialog asks for something of its own: the code goes there, without the scanner's marks.
    EXPECT_EQ(code->text(), QStringLiteral("Код: 4006381333931"));
    EXPECT_TRUE(goodsLines(editor->documentKey()).isEmpty());
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Срочно"));
    dialog->close();
    ProcessAll();
    closeEditor(editor);
}

// A code read wrong opens its warning box; the scanner's next code comes at
// once, while the box is open. The box is not answered by it: it stays until
// closed by hand, and then the code is added. In the cashier and in a goods
// document, with the program's real message boxes.
TEST_F(ScanDetectorTest, ACodeScannedRightAfterAMisreadIsAddedOnceTheWarningIsClosedByHand)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<int(QWidget*)> document;
    };
    const Case cases[] = {
        {"cashier", [this] { return static_cast<QWidget*>(openCashier()); },
         [](QWidget* w) { return static_cast<TfrmIssueOperCashier*>(w)->receiptKey(); }},
        {"outgoing document", [this] { return static_cast<QWidget*>(startEditor()); },
         [](QWidget* w) { return static_cast<TfrmDocOperDetailIssue*>(w)->documentKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.open();
        QtMessageService boxes;
        SetMessageService(&boxes);
        QString warning;
        bool stayedOpen = false;
        QTimer::singleShot(0, window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            warning = box->text();
            m_clock = TimedKeys(box, QStringLiteral("96385074\n"), m_clock + 40, ScannerGap);
            ProcessAll();
            stayedOpen = QApplication::activeModalWidget() == box && box->isVisible();
            // Read, and closed with Enter by hand.
            m_clock = TimedKeys(box, QStringLiteral("\n"), m_clock + 1500, ScannerGap);
        });
        keys(window, QStringLiteral("4006381333932\n"));
        SetMessageService(&messages);
        EXPECT_EQ(warning, MessageText(scancode::BadCheckDigitText(QStringLiteral("4006381333932"))));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(goodsLines(c.document(window)), QStringList{"102 1"});
        window->close();
        ProcessAll();
    }
}

// A scale's weight is kept as the store keeps any quantity, by its quantity
// rounding (what the scanner's options page says): 1.234 kg of cheese at
// 500.00 is sold as 1.23 kg with "always 2 decimals", to the gram with
// "always 3 decimals" and "as it is", in the cashier and in a document.
TEST_F(ScanDetectorTest, AWeightIsKeptAsTheStoresQuantityRoundingKeepsIt)
{
    const struct {
        const char* rounding; // OPTIONS row 1
        const char* line;
        const char* sum;
    } roundings[] = {{"1", "104 1.23", "615"}, {"2", "104 1.234", "617"}, {"0", "104 1.234", "617"}};
    for (const auto& r : roundings) {
        SCOPED_TRACE(r.rounding);
        store.exec({QStringLiteral("UPDATE OPTIONS SET VAL = '%1' WHERE PRKEY = 1").arg(QString::fromLatin1(r.rounding))});
        auto* cashier = openCashier();
        keys(cashier, QStringLiteral("2012345012349\n"));
        EXPECT_EQ(goodsLines(cashier->receiptKey()), QStringList{r.line});
        EXPECT_EQ(store.scalar(QStringLiteral("SELECT SUM(KOL*PROD) FROM DETAIL WHERE LKOP=%1").arg(cashier->receiptKey())),
                  r.sum);
        cashier->close();
        ProcessAll();
        auto* editor = startEditor();
        keys(editor, QStringLiteral("2012345012349\n"));
        EXPECT_EQ(goodsLines(editor->documentKey()), QStringList{r.line});
        closeEditor(editor);
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(ScanDetectorTest, CashierSellsAScannedCodeAndKeepsTheSearchText)
{
    auto* window = openCashier();
    TypeText(window->edtFilter, QStringLiteral("Мол"));
    keys(window, QStringLiteral("96385074\n"));
    EXPECT_EQ(goodsLines(window->receiptKey()), QStringList{"102 1"});
    EXPECT_EQ(window->edtFilter->text(), QStringLiteral("Мол"));
    EXPECT_EQ(QApplication::focusWidget(), window->edtFilter);
    // A weight code with the focus in the quantity field, which keeps what was typed there.
    doctest::FocusInto(window->edtKol);
    window->edtKol->setText(QStringLiteral("3"));
    keys(window, QStringLiteral("2012345012509\n"));
    EXPECT_EQ(goodsLines(window->receiptKey()), (QStringList{"102 1", "104 1.25"}));
    EXPECT_EQ(window->edtKol->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), window->edtKol);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    // Unknown codes and codes read wrong are said with the code; nothing is sold.
    doctest::FocusInto(window->edtFilter);
    keys(window, QStringLiteral("4600000000008\n"));
    keys(window, QStringLiteral("4006381333932\n"));
    EXPECT_EQ(messages.texts(),
              (QStringList{scancode::UnknownCodeText(QStringLiteral("4600000000008")),
                           scancode::BadCheckDigitText(QStringLiteral("4006381333932"))}));
    EXPECT_EQ(window->edtFilter->text(), QStringLiteral("Мол"));
    EXPECT_EQ(goodsLines(window->receiptKey()).size(), 2);
    // A fast typist's search text reaches the filter whole.
    window->edtFilter->clear();
    keys(window, QStringLiteral("Молоко"), TypistGap);
    EXPECT_EQ(window->edtFilter->text(), QStringLiteral("Молоко"));
    window->close();
    ProcessAll();
}

} // namespace
