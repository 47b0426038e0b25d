#include "IssueEditorTestSupport.h"

#include "PrjForms/Pick/GoodsSel.h"
#include "support/Screens.h"

namespace {

// ---------------------------------------------------------------- receipt layers

struct SplitCase {
    const char* name;
    int priceKind;
    bool byDialog; // Ins and the name dialog, else the grid's picking panel
    const char* buyer;
    QStringList lines; // "TVR KOL UCH PERC PROD"
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueSplitTest : public IssueEditorTest, public ::testing::WithParamInterface<SplitCase> {
protected:
    IssueSplitTest() : IssueEditorTest(GetParam().priceKind) { }
    void TearDown() override
    {
        TfrmGoodsSel::SetRunner({});
        IssueEditorTest::TearDown();
    }
};

TEST_P(IssueSplitTest, FourOfSevenGoOutReceiptByReceipt)
{
    const SplitCase c = GetParam();
    auto* editor = startDocument(QString::fromUtf8(c.buyer));
    if (c.byDialog) {
        editor->SaveDocument();
        TfrmGoodsSel::SetRunner([](TfrmGoodsSel& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Выберите товар");
            TfrmGoodsSel::GoodsRow row;
            row.tvr = 101;
            row.kol = Money::fromInt(7);
            dialog.ChooseRow(row);
            return dialog.result();
        });
        messages.answerInput(true, QStringLiteral("Мол")); // the filter
        messages.answerInput(true, QStringLiteral("4")); // the quantity
        // Ins in the lines adds goods through the name dialog.
        PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_Insert);
    } else {
        messages.answerInput(true, QStringLiteral("4"));
        enterLinesAndPick(*editor, panel(), QStringLiteral("Мол"));
    }
    EXPECT_EQ(lines(editor->documentKey()), c.lines) << messages.texts().join('|').toStdString();
    EXPECT_EQ(stock(101), "3");
    EXPECT_FALSE(editor->frmDetailMain->isInserting());
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IssueSplitTest,
    ::testing::Values(
        // The oldest receipt still holds 2 of its 5; the buyer's last mark-up of 20 % gives one release price.
        SplitCase{"PurchaseStorePicked", 1, false, "Ромашка", {"101 2 10 44 14.4", "101 2 12 20 14.4"}},
        SplitCase{"PurchaseStoreByName", 1, true, "Ромашка", {"101 2 10 44 14.4", "101 2 12 20 14.4"}},
        SplitCase{"PurchaseStoreNewBuyer", 1, false, "Лютик", {"101 2 10 0 10", "101 2 12 0 12"}},
        SplitCase{"SaleStoreOneLine", 0, false, "Ромашка", {"101 4 12 20 9.6"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- requests

struct RequestCase {
    const char* name;
    bool correction; // "Из заявок" in a correction of document 600, else in a new document
    bool save; // "Сохранить", else "Закрыть"
    const char* delivered;
    int shippedLines; // lines of 3 at the request's price left in the document
};

void PrintTo(const RequestCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueRequestsTest : public IssueEditorTest, public ::testing::WithParamInterface<RequestCase> {
protected:
    void SetUp() override
    {
        IssueEditorTest::SetUp();
        // "Ромашка" asked for 10 of milk (4 delivered), 5 of bread (all delivered) and, on a
        // closed line, a cake; the stock of milk is 3.
        store.exec({QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (601,600,101,4,10,20,12)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (800,9,'1','2026-03-05',211,1)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,PROD,INT1) VALUES (800,800,101,10,4,15,1)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,PROD,INT1) VALUES (801,800,102,5,5,6,1)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,PROD,INT1) VALUES (802,800,102,5,0,6,0)"),
                    // Another buyer's request is not shipped.
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (810,9,'2','2026-03-05',212,1)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,PROD,INT1) VALUES (810,810,102,5,0,6,1)")});
    }
    QString delivered(int line) const { return count(QStringLiteral("SELECT KOL2 FROM DETAIL WHERE PRKEY=%1").arg(line)); }
};

TEST_P(IssueRequestsTest, DeliveredQuantitiesStayWithTheShippedLines)
{
    const RequestCase c = GetParam();
    auto* editor = c.correction ? correct(600) : startDocument();
    const int key = editor->documentKey();
    ASSERT_TRUE(editor->actShipRequests->isVisible());
    editor->actShipRequests->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    const QString shipped = QStringLiteral("101 3 12 -25 15");
    EXPECT_EQ(lines(key).filter(shipped).size(), 1);
    EXPECT_EQ(stock(101), "0");
    // A correction has written the delivered quantity with its line already.
    EXPECT_EQ(delivered(800), c.correction ? "7" : "4");
    EXPECT_EQ(delivered(810), "0");
    if (c.save) {
        QPointer<TfrmDoc> guard(editor);
        editor->actSave->trigger();
        settle();
        EXPECT_TRUE(guard.isNull());
    } else {
        closeEditor(editor);
    }
    EXPECT_EQ(delivered(800), c.delivered);
    EXPECT_EQ(delivered(801), "5");
    EXPECT_EQ(delivered(802), "0");
    EXPECT_EQ(lines(key).filter(shipped).size(), c.shippedLines);
    EXPECT_EQ(stock(101), c.shippedLines == 1 ? "0" : "3");
}

INSTANTIATE_TEST_SUITE_P(Cases, IssueRequestsTest,
                         ::testing::Values(RequestCase{"NewSaved", false, true, "7", 1},
                                           RequestCase{"NewDiscarded", false, false, "4", 0},
                                           RequestCase{"CorrectionSaved", true, true, "7", 1},
                                           RequestCase{"CorrectionClosedWithoutSaving", true, false, "7", 1}),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(IssueEditorTest, WithoutOpenRequestsNothingIsShipped)
{
    auto* editor = startDocument(QStringLiteral("Лютик"));
    editor->actShipRequests->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    closeEditor(editor);
}

// ---------------------------------------------------------------- keys at scanner speed

using IssueKeysTest = IssueEditorTest;

TEST_F(IssueKeysTest, KeysTypedInOneBurstMakeTheSameDocumentAsTypedSlowly)
{
    // Name, Down to the goods, Enter (the quantity asked is answered by the
    // script); the quantity typed over it, the discount; the next line.
    const QString keys = QStringLiteral("Мол{Down}{Enter}3{Enter}10{Enter}{Down}Хле{Down}{Enter}2,5{Enter}{Enter}");
    const QStringList expected{"101 3 12 10 10.8", "102 2.5 4 0 4"};

    messages.answerInput(true, QStringLiteral("1"));
    messages.answerInput(true, QStringLiteral("1"));
    auto* slow = startTyping();
    TypeSlowly(slow, keys);
    EXPECT_EQ(lines(slow->documentKey()), expected) << "typed slowly";
    closeEditor(slow);

    messages.answerInput(true, QStringLiteral("1"));
    messages.answerInput(true, QStringLiteral("1"));
    auto* fast = startTyping();
    PostKeys(fast, keys);
    ProcessAll();
    EXPECT_EQ(lines(fast->documentKey()), expected) << "typed in one burst";
    SaveScreen(*fast, QStringLiteral("issue-editor"));
    closeEditor(fast);
}

} // namespace

namespace {

// A refused value and what is typed after it: "abc" in the third line's
// quantity is refused, Escape takes the typing back, and "3" Enter "5"
// Enter go into that line's quantity and then its discount, in a burst as
// when typed slowly; no other line changes.
TEST_F(IssueKeysTest, AfterARefusedValueTheNextValuesGoIntoTheSameLine)
{
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (700,2,'8','2026-03-02',211)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (701,700,101,1,10,0,10)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (702,700,102,1,4,0,4)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (703,700,101,2,10,0,10)")});
    const QStringList before = lines(700);
    for (const bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "in one burst" : "typed slowly");
        store.exec({QStringLiteral("UPDATE DETAIL SET KOL=2, PERC=0, PROD=10 WHERE PRKEY=703")});
        messages.clear();
        auto* editor = correct(700);
        editor->resize(1366, 768);
        TDBGrid* grid = editor->frmDetailMain->dbgrdDetail;
        doctest::FocusInto(grid);
        grid->setCurrentIndex(grid->model()->index(2, doctest::GridColumn(grid, QStringLiteral("KOL"))));
        ProcessAll();
        const QString keys = QStringLiteral("abc{Enter}{Esc}3{Enter}5{Enter}");
        if (burst) {
            PostKeys(editor, keys);
            ProcessAll();
        } else {
            TypeSlowly(editor, keys);
        }
        EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_EQ(lines(700), (QStringList{before[0], before[1], "101 3 10 5 9.5"}));
        closeEditor(editor);
    }
}

} // namespace
