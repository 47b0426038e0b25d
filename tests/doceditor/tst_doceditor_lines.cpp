/*
 * Tests of the document editor's line grid. The fixture seeds a saved income document 500 and a
 * later issue of the same goods 101, which leaves 10 − 8 = 2 in stock. Each test opens an editor
 * through the shared support helpers and drives it by typing into cells, pressing keys or
 * triggering actions. It then checks the grid's query, the shown messages and the store's rows,
 * and closes the editor. Modal dialogs are stood in for by runners, which must be set before the
 * action that opens them.
 */
#include "support/DocEditorTestSupport.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "trade/DocumentLines.h"
#include "options/StoreOptions.h"
#include "support/TestPaneHost.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "PrjForms/Vocs/VocsInsertTvr.h"

#include <QPushButton>

namespace {

// The test kind with the price columns in its grid.
class TfrmDocPriceKind : public TfrmDocTestKind {
public:
    // Replaces the detail grid's columns with name, quantity, UCH, PERC, PROD and the sale sum, so
    // the price tests can type into UCH, PERC and PROD directly.
    TfrmDocPriceKind(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmDocTestKind(dm, owner)
    {
        SetGridColumns(frmDetailMain->dbgrdDetail,
                       {{QStringLiteral("FullName")},
                        {QStringLiteral("KOL")},
                        {QStringLiteral("UCH")},
                        {QStringLiteral("PERC")},
                        {QStringLiteral("PROD")},
                        {QStringLiteral("SProd")}});
    }
};

class EditorLinesTest : public DocEditorTest {
protected:
    void SetUp() override
    {
        DocEditorTest::SetUp();
        // A saved income document 500 with 10 of milk, 8 of which were issued since.
        store.exec({QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"),
                    QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'5','2026-03-10',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,10,10,20,12)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1) VALUES (600,2,'Р-1','2026-03-12')"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (600,600,101,8)")});
    }
};

// One value typed into one field, and the PERC and PROD texts the line must show after it. They
// are compared as lineValue's text, so they use its formatting, such as 12.5 and -100.
struct PriceStep {
    const char* field;
    const char* typed;
    const char* perc;
    const char* prod;
};

TEST_F(EditorLinesTest, MarkUpRuleFollowsTheChangedPrice)
{
    // A new document with no key, so its key is read back through documentKey() for the store
    // check.
    auto* editor = open<TfrmDocPriceKind>();
    enterLinesAndPick(*editor, QStringLiteral("TfrmKibitzDBGridTvr"), QStringLiteral("Хле"));
    TfrmDetail& frame = *editor->frmDetailMain;
    // The steps run in order on one line, each starting from the values the previous one left. UCH
    // 10 with PROD 0 gives PERC (0 − 10) × 100 ÷ 10 = −100. PERC 25 gives PROD 10 × 125 ÷ 100 =
    // 12.5. PROD 15 gives PERC (15 − 10) × 100 ÷ 10 = 50. UCH 0 sets PERC to 0 and keeps PROD at
    // 15.
    const PriceStep steps[] = {
        {"UCH", "10", "-100", "0"}, // no sale price yet
        {"PERC", "25", "25", "12.5"}, // PROD := UCH × (100 + PERC) ÷ 100
        {"PROD", "15", "50", "15"}, // PERC := (PROD − UCH) × 100 ÷ UCH
        {"UCH", "0", "0", "15"}, // no purchase price: no mark-up
    };
    for (const PriceStep& step : steps) {
        // Labels any failure inside the loop with the step's field, since the same field can
        // appear in two steps.
        SCOPED_TRACE(step.field);
        typeIntoCell(frame, QString::fromLatin1(step.field), QString::fromLatin1(step.typed));
        // The row is read after each step, so the checks follow whichever record the cell edit
        // left current.
        const int row = frame.qryDetail->recNo();
        EXPECT_EQ(lineValue(frame, row, "PERC"), step.perc);
        EXPECT_EQ(lineValue(frame, row, "PROD"), step.prod);
    }
    // Only the final step's values are checked in the store, so the line must have been written by
    // the time the loop ends.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT UCH, PERC, PROD FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())),
              (QList<QStringList>{{"0", "0", "15"}}));
    closeEditor(editor);
}

TEST_F(EditorLinesTest, ShortageRefusalKeepsTheTypedQuantityForCorrection)
{
    auto* editor = open<TfrmDocPriceKind>(500);
    // Correction mode is needed before the saved line's cells can be edited.
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    ASSERT_EQ(frame.lineCount(), 1);

    // Lowering the received 10 to 1 would leave 1 − 8 = −7 in stock, so it is refused. The message
    // is shown, the query stays in Edit holding the typed 1, failed() is set, and the store keeps
    // 10 and a stock of 2.
    typeIntoCell(frame, "KOL", "1");
    EXPECT_EQ(messages.texts(), (QStringList{"Заявленного количества товара нет на складе!"}));
    EXPECT_EQ(frame.qryDetail->state(), Query::State::Edit);
    EXPECT_EQ(frame.qryDetail->field("KOL").asString(), "1");
    EXPECT_TRUE(frame.failed());
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE PRKEY=500"), "10");
    EXPECT_EQ(stock(101), "2");

    // Typing 8 leaves 8 − 8 = 0, so the same edit is now posted (Browse), written to DETAIL, and
    // failed() clears.
    typeIntoCell(frame, "KOL", "8");
    EXPECT_FALSE(frame.failed());
    EXPECT_EQ(frame.qryDetail->state(), Query::State::Browse);
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE PRKEY=500"), "8");
    EXPECT_EQ(stock(101), "0");
    closeEditor(editor);
}

// Versions of rows the module's connection has read behind their newest
// one so far (the engine's own count).
qint64 OlderVersionsRead(TdtmdlDataStoreProto& dm)
{
    // The count is read in a transaction of its own on dbMain, committed at once, so the probe
    // keeps no snapshot open across the lines written between probes. The result is −1 if the
    // monitoring query returns no row.
    fb::Transaction tr(dm.dbMain);
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT R.MON$BACKVERSION_READS FROM MON$RECORD_STATS R\n"
                              "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = R.MON$STAT_ID\n"
                              "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    st.execute();
    const qint64 reads = st.fetch() ? st.value(0).toLongLong() : -1;
    st.closeCursor();
    tr.commit();
    return reads;
}

// Every line written moves the header's sums in its own transaction, which
// ends: the header's earlier versions are not read again by the next line,
// so that a line costs the same at the end of a long document as at its
// start. The sums stay those of the lines after the lines are written and
// after some are deleted, and the document stays held all along.
TEST_F(EditorLinesTest, ALongDocumentsLinesKeepTheHeaderSumsAndCostTheSameToTheEnd)
{
    auto* editor = open<TfrmDocPriceKind>(500);
    editor->actCorrect->trigger();
    TfrmDetail_DETAIL& frame = *editor->frmDetailMain;
    ASSERT_EQ(frame.lineCount(), 1);
    Query& q = *frame.qryDetail;
    std::vector<qint64> read{OlderVersionsRead(*dm)};
    for (int i = 1; i <= 60; ++i) {
        // Each line is appended without prompts, filled, refreshed and recounted. A failing
        // RefreshLines stops the test at that line number, with the shown messages attached.
        frame.AppendLineQuietly();
        frame.InitNewLine();
        // Odd lines use goods 101 and even lines goods 102, so both goods gain lines.
        q.field("TVR").setValue(i % 2 ? 101 : 102);
        q.field("KOL").setValue(i);
        q.field("UCH").setValue(10);
        q.field("PROD").setValue(12.5);
        ASSERT_TRUE(frame.RefreshLines()) << i << messages.texts().join('|').toStdString();
        frame.RecountLines();
        if (i % 10 == 0)
            read.push_back(OlderVersionsRead(*dm));
    }
    // The original line plus 60 new ones. KOL 1 to 60 sums to 1830, so SUCH = 10 × 10 + 1830 × 10
    // = 18400 and SPROD = 10 × 12 + 1830 × 12.5 = 22995.
    ASSERT_EQ(frame.lineCount(), 61);
    // Lines 11 to 20 against lines 51 to 60 (before: 155 against 555).
    EXPECT_LE(read[6] - read[5], read[2] - read[1] + 10) << read[2] - read[1];
    // The original line, then KOL 1 to 60 at 10 and 12.5.
    EXPECT_EQ(store.rows("SELECT SUCH, SPROD FROM OPER WHERE PRKEY=500"), (QList<QStringList>{{"18400", "22995"}}));

    // Lines of 5, 17 and 60 deleted one by one.
    for (const char* kol : {"5", "17", "60"}) {
        int row = 0;
        // Each KOL from 1 to 60 occurs once, and the original line's 10 comes first, so the first
        // match for 5, 17 or 60 is the new line with that quantity.
        while (row < q.rowCount() && lineValue(frame, row, "KOL") != kol)
            ++row;
        ASSERT_LT(row, q.rowCount()) << kol;
        q.moveTo(row);
        // Each deletion must succeed on its own; the failure output names the quantity and the
        // shown messages.
        ASSERT_TRUE(frame.DeleteLine()) << kol << messages.texts().join('|').toStdString();
    }
    // The deleted quantities total 5 + 17 + 60 = 82, so SUCH falls by 820 to 17580 and SPROD by
    // 1025 to 21970. The next query rebuilds the same sums from DETAIL, so the header agrees with
    // its lines.
    EXPECT_EQ(store.rows("SELECT SUCH, SPROD FROM OPER WHERE PRKEY=500"), (QList<QStringList>{{"17580", "21970"}}));
    EXPECT_EQ(store.rows("SELECT SUM(ROUND(KOL*UCH, 4)), SUM(ROUND(KOL*PROD, 4)) FROM DETAIL WHERE LKOP=500"),
              (QList<QStringList>{{"17580", "21970"}}));
    // Held: another workstation cannot change the header.
    EXPECT_THROW(store.exec("UPDATE OPER SET NUM='6' WHERE PRKEY=500"), fb::Error);
    // No message may appear anywhere in the sixty writes and three deletions.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    closeEditor(editor);
}

// One refused entry: the field typed into, the text typed, and the beginning of the refusal, which
// is compared as a prefix.
struct TooLargeCase {
    const char* field;
    const char* typed;
    const char* message; // the start of the refusal
};

// Reuses the seeded document 500 and takes each case from the list instantiated below.
class EditorTooLargeNumbers : public EditorLinesTest, public ::testing::WithParamInterface<TooLargeCase> { };

// Numbers the store cannot keep are refused before anything is written, with
// what the user typed kept for correction.
TEST_P(EditorTooLargeNumbers, AreRefusedBeforeAnythingIsWritten)
{
    const TooLargeCase c = GetParam();
    auto* editor = open<TfrmDocPriceKind>(500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    ASSERT_EQ(frame.lineCount(), 1);
    // The whole store is captured before typing, so any write the refused value caused would show
    // as a difference.
    const QList<QStringList> before = store.snapshot();

    typeIntoCell(frame, QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
    ASSERT_FALSE(messages.shown.isEmpty());
    // Only the newest message is checked, and only for its beginning.
    EXPECT_TRUE(messages.shown.last().text.startsWith(QString::fromUtf8(c.message))) << messages.shown.last().text.toStdString();
    EXPECT_EQ(store.snapshot(), before);
    messages.clear();
    // Escape drops the refused text, so closing the editor leaves the line as it was stored.
    PressKey(frame.dbgrdDetail, Qt::Key_Escape);
    closeEditor(editor);
    // The line still holds 10 at 10 and 12 after the editor closes.
    EXPECT_EQ(store.rows("SELECT KOL, UCH, PROD FROM DETAIL WHERE PRKEY=500"), (QList<QStringList>{{"10", "10", "12"}}));
}

// In the fourth case, 2400000000 is 200000000 × the line's PROD of 12: the quantity is refused for
// its line sum, not for itself. The last case is not a number at all.
INSTANTIATE_TEST_SUITE_P(Cases, EditorTooLargeNumbers,
                         ::testing::Values(TooLargeCase{"KOL", "3000000000", "Число \"3000000000\" слишком большое."},
                                           TooLargeCase{"KOL", "1000000000000000", "Число \"1000000000000000\" слишком большое."},
                                           TooLargeCase{"PROD", "99999999999", "Число \"99999999999\" слишком большое."},
                                           TooLargeCase{"KOL", "200000000", "Сумма строки 2400000000 слишком большая."},
                                           TooLargeCase{"KOL", "abc", "'abc' не является числом."}));

TEST_F(EditorLinesTest, DisplayFormatsFollowTheRoundingOptions)
{
    // Two rounding options are changed before the editor opens, so the field formats are built
    // from the new values.
    store.exec(
        {QStringLiteral("UPDATE OPTIONS SET VAL='2' WHERE PRKEY=1"), QStringLiteral("UPDATE OPTIONS SET VAL='0' WHERE PRKEY=3")});
    auto* editor = open<TfrmDocPriceKind>(500);
    Query& q = *editor->frmDetailMain->qryDetail;
    EXPECT_EQ(q.field("KOL").displayFormat, "#0.000");
    EXPECT_EQ(q.field("UCH").displayFormat, "#0.0000");
    EXPECT_EQ(q.field("PROD").displayFormat, "0.####");
    EXPECT_EQ(q.field("PERC").displayFormat, "#0.00");
    EXPECT_EQ(q.field("FULLNAME").asString(), "Молоко, л");
    // SPROD is 10 × 12 = 120 and SUCH is 10 × 10 = 100, each shown with two decimals and a comma.
    EXPECT_EQ(q.field("SPROD").displayText(), "120,00");
    EXPECT_EQ(q.field("SUCH").displayText(), "100,00");
    closeEditor(editor);
}

TEST_F(EditorLinesTest, SortingByNameAndByEntry)
{
    // A second line, for goods 102, is added to document 500, so the two orders give different
    // rows.
    store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (501,500,102,1)"));
    auto* editor = open<TfrmDocPriceKind>(500);
    TfrmDetail& frame = *editor->frmDetailMain;
    editor->actSortByName->trigger();
    // Sorted by name, the milk of goods 101 comes first, and the query text carries the name
    // ordering.
    EXPECT_EQ(lineValue(frame, 0, "LNAM"), "Молоко");
    EXPECT_TRUE(frame.qryDetail->sql.contains("ORDER BY T.LNAM"));
    editor->actSortByEntry->trigger();
    EXPECT_TRUE(frame.qryDetail->sql.contains(trade::LinesInEntryOrder));
    EXPECT_EQ(lineValue(frame, 1, "LNAM"), "Хлеб");
    closeEditor(editor);
}

TEST_F(EditorLinesTest, LineLeftThroughTheGridIsWrittenAtOnce)
{
    store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (501,500,102,1)"));
    auto* editor = open<TfrmDocPriceKind>(500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    TDBGrid* grid = frame.dbgrdDetail;
    frame.qryDetail->last();
    QLineEdit* cell = doctest::EditCell(grid, 1, "KOL");
    ASSERT_NE(cell, nullptr);
    TypeText(cell, "7");
    // Ctrl+Home takes the grid to the first line: the edited one is posted and written.
    PressKey(cell, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frame.qryDetail->recNo(), 0);
    // The line is stored with 7, and since it is an income line, goods 102's stock rises to 7.
    EXPECT_EQ(count("SELECT KOL FROM DETAIL WHERE PRKEY=501"), "7");
    EXPECT_EQ(stock(102), "7");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    closeEditor(editor);
}

TEST_F(EditorLinesTest, UnknownNameInThePickerCreatesTheGoodsAndOneLine)
{
    auto* editor = open<TfrmDocPriceKind>();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    // The goods picker is a separate top-level window, found by its class name.
    QWidget* panel = doctest::FindTopLevel(QStringLiteral("TfrmKibitzDBGridTvr"));
    ASSERT_NE(panel, nullptr);
    auto* filter = panel->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    TypeText(filter, QStringLiteral("Кефир"));
    // The answer Yes is queued for the creation question. The dialog runner checks that the filter
    // text is carried into the name field, then accepts it.
    messages.answer(MessageService::Yes);
    VocsModal::SetRunner([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmVocsInsertTvr&>(window);
        EXPECT_EQ(dialog.edtName->text(), "Кефир");
        dialog.btnOK->click();
    });
    // Return in a filter that matches nothing starts the creation path.
    PressKey(filter, Qt::Key_Return);
    settle();
    EXPECT_EQ(messages.texts(), (QStringList{"Создать новое наименование?"}));
    // A goods row with the typed name must exist, and the document gets a single line for it, with
    // KOL 0.
    const QString goods = count("SELECT PRKEY FROM TVR WHERE LNAM='Кефир'");
    ASSERT_FALSE(goods.isEmpty());
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TVR, KOL FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())),
              (QList<QStringList>{{goods, "0"}}));
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 1);
    closeEditor(editor);
}

TEST_F(EditorLinesTest, F9WritesTheGoodsBarcode)
{
    // Barcodes are switched on in the store options before the editor opens.
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    auto* editor = open<TfrmDocPriceKind>(500);
    editor->actCorrect->trigger();
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    // The input prompt is answered as accepted, with the code to store.
    messages.answerInput(true, QStringLiteral("4820001"));
    // F9 on the grid asks exactly once, then writes the code both on goods 101 and on the line
    // shown at row 0.
    PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_F9);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Код товара");
    EXPECT_EQ(messages.shown[0].text, "Код товара:");
    EXPECT_EQ(count("SELECT BARCODE FROM TVR WHERE PRKEY=101"), "4820001");
    EXPECT_EQ(lineValue(*editor->frmDetailMain, 0, "BARCODE"), "4820001");
    closeEditor(editor);
}

TEST_F(EditorLinesTest, HistoryDialogListsTheVisitsNewestFirst)
{
    // The user's name is read from the store, so the expected rows need no literal name.
    const QString user = count("SELECT LNAM FROM USERS WHERE PRKEY=1");
    closeEditor(open<TfrmDocPriceKind>(500));
    // The first visit is closed under the clock as it was. The second runs under a clock fixed one
    // visit later, so the two rows differ in time.
    Clock::setFixed(QDateTime(QDate(2026, 3, 16), QTime(9, 5)));
    closeEditor(open<TfrmDocPriceKind>(500));

    auto* editor = open<TfrmDocPriceKind>(500);
    QStringList seen;
    // The runner records the title, each column header and each row of the dialog's query, in the
    // query's own order.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        seen << dialog.windowTitle();
        TDBGrid* grid = dialog.dbgrdSelect;
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            seen << grid->model()->headerData(c, Qt::Horizontal).toString();
        Query& q = *dialog.qrySelect;
        for (q.first(); !q.eof(); q.next())
            seen << q.field("DAT").displayText() + " " + q.field("LNAM").asString();
    });
    editor->actHistory->trigger();
    // The runner is cleared right after the action, so it cannot outlive the captured list.
    GridSelectModal::SetRunner({});
    // The later visit is listed first.
    EXPECT_EQ(seen,
              (QStringList{"История работы с документом", "Дата / Время", "Пользователь", "16.03.2026 09:05:00 " + user,
                           "15.03.2026 10:30:00 " + user}));
    closeEditor(editor);
}

// A journal page that counts its refreshes.
class CountingJournal : public TfrmPane, public TDocJournal {
public:
    // Stands in as a journal pane for the editor class named in its constructor argument.
    CountingJournal(QString editorClass) : m_editor(std::move(editorClass)) { }
    QString editorClassName() const override { return m_editor; }
    // Counts each refresh and ignores the argument.
    void RefreshJournal(int) override { ++refreshed; }
    int refreshed = 0;

private:
    QString m_editor;
};

TEST_F(EditorLinesTest, ClosingRefreshesOnlyTheJournalOfItsOwnClass)
{
    TestPaneHost host;
    // The test host becomes the main pane host for the two closings, and is reset before it goes
    // out of scope.
    TPaneHost::setMain(&host);
    CountingJournal own(QStringLiteral("TfrmDocTestKind"));
    CountingJournal other(QStringLiteral("TfrmDocOperDetailIncome"));
    host.current = &own;
    // With the matching journal current, closing the editor refreshes it once.
    closeEditor(open<TfrmDocTestKind>(500));
    host.current = &other;
    // With a journal for another editor class current, the same closing refreshes nothing.
    closeEditor(open<TfrmDocTestKind>(500));
    TPaneHost::setMain(nullptr);
    EXPECT_EQ(own.refreshed, 1);
    EXPECT_EQ(other.refreshed, 0);
}

} // namespace
