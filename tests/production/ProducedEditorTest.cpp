// The production editor on real stores: each production line raises the
// article's stock and writes its materials off, receipt layer by receipt
// layer, into the companion write-off document; a refused line is explained
// by its recipe and removed.
#include "support/DocEditorTestSupport.h"
#include "support/ScopedHook.h"

#include "Doc/Produced/DocBrowserProduced.h"
#include "Doc/Produced/DocProduced.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "print/forms/SelectPrintType.h"
#include "support/Screens.h"
#include "widgets/GridLayout.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>

namespace {

const QString kPicker = QStringLiteral("TfrmKibitzDBGridTvrCalc");

// Flour: 4 at 1.5 (older receipt), 10 at 2.5 (newer); salt: 2 at 0.4. The
// loaf is made in batches of 5 from 3 of flour and 0.5 of salt.
class ProducedEditorTest : public DocEditorTest {
protected:
    // The price kind is handed to the base fixture, which builds the store with it; -1 is what the
    // tests built with the defaults get, and ProducedCaptionsTest passes each case's kind.
    explicit ProducedEditorTest(int priceKind = -1) : DocEditorTest(priceKind) { }

    void SetUp() override
    {
        DocEditorTest::SetUp();
        // Both generators start at 1000 so that keys handed out by the editor (1001 on) never
        // collide with the fixture's own keys 1 to 12. Article 3 is the produced loaf: its KOL of
        // 5 is the batch size and its PROD of 10 is the sale price that later gives the header's
        // 100 for 10 loaves. The two CALC_DETAIL rows with LKOP=3 are its recipe. OPER 10 and 11
        // are receipts dated one day apart, and their DETAIL rows are the receipt layers the
        // write-off draws from.
        store.exec({QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"),
                    QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (1,'Мука','кг',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (2,'Соль','кг',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL,UCH,PROD,LGROUP) VALUES (3,'Батон','шт',1,5,2,10,0)"),
                    QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (1,3,1,3,1.5)"),
                    QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (2,3,2,0.5,0.4)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (10,1,'1','2026-03-01',201)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (11,1,'2','2026-03-02',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (10,10,1,4,1.5,1.5)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (11,11,1,10,2.5,2.5)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (12,11,2,2,0.4,0.4)")});
    }

    // A new production document with a line of the loaf of that many units.
    TfrmDocProduced* produce(const QString& units)
    {
        // A fresh editor on a new document; every test that needs a line starts here.
        auto* editor = open<TfrmDocProduced>();
        // The number typed here is what both headers carry as NUM after saving.
        TypeText(editor->edtNum, QStringLiteral("П-1"));
        // Typing "Бат" into a new line and picking through the window of class kPicker selects the
        // loaf, article 3.
        enterLinesAndPick(*editor, kPicker, QStringLiteral("Бат"));
        typeQuantity(*editor, units);
        return editor;
    }

    // Types the quantity into the current line; the editor writes it once the
    // keys are handled.
    static void typeQuantity(TfrmDocProduced& editor, const QString& units)
    {
        // The quantity only reaches the store after the events go round. Three explicit rounds let
        // the queued key and edit events run first, and settle then waits for whatever those
        // started.
        typeIntoCell(*editor.frmDetailMain, QStringLiteral("KOL"), units);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        settle();
    }

    // The write-off lines of the editor's document: "material quantity@price" by key.
    QStringList writeOff(TfrmDocProduced& editor) const
    {
        QStringList out;
        // Lines come back in key order, which is the order they were written, so the layer order
        // can be checked.
        for (const QStringList& r : store.rows(QStringLiteral("SELECT TVR, KOL, UCH, PROD FROM DETAIL WHERE LKOP=%1"
                                                              " ORDER BY PRKEY")
                                                   .arg(editor.writeOffKey()))) {
            // Every write-off line carries the same value in UCH and PROD: materials leave at
            // their receipt price on both.
            EXPECT_EQ(r[2], r[3]);
            out << r[0] + ' ' + r[1] + '@' + r[2];
        }
        return out;
    }

    // Stock of flour, salt and the loaf.
    QStringList cards() const { return {stock(1), stock(2), stock(3)}; }
};

TEST_F(ProducedEditorTest, LinesWriteMaterialsOffLayerByLayer)
{
    // Five loaves make one batch of 5, so the line needs 3 of flour and 0.5 of salt.
    auto* editor = produce(QStringLiteral("5"));
    // The write-off document exists as soon as a line is entered, before any saving, and the
    // production header's INT1 points at it.
    ASSERT_NE(editor->writeOffKey(), 0);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT INT1 FROM OPER WHERE PRKEY=%1").arg(editor->documentKey())),
              QString::number(editor->writeOffKey()));
    // All 3 of flour fit into the older layer (4 at 1.5), and salt has its single layer.
    EXPECT_EQ(writeOff(*editor), (QStringList{"1 3@1.5", "2 0.5@0.4"}));
    // Flour 14−3=11, salt 2−0.5=1.5, loaf 0+5=5.
    EXPECT_EQ(cards(), (QStringList{"11", "1.5", "5"}));
    // The write-off page reads its lines when it is shown, and follows each line then.
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtSpis);
    EXPECT_EQ(editor->frmDetailSpis->lineCount(), 2);
    // Back on the products page, because typeQuantity types into frmDetailMain.
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtDetail);

    // Changed to 10: the older layer is used up, the rest comes from the newer.
    typeQuantity(*editor, QStringLiteral("10"));
    // Ten loaves are two batches: 6 of flour, taken as all 4 of the older layer at 1.5 plus 2 of
    // the newer at 2.5, and 1 of salt. The stock becomes 14−6=8, 2−1=1 and 10 loaves.
    EXPECT_EQ(writeOff(*editor), (QStringList{"1 4@1.5", "1 2@2.5", "2 1@0.4"}));
    EXPECT_EQ(cards(), (QStringList{"8", "1", "10"}));
    SaveScreen(*editor, QStringLiteral("produced-editor"));
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtSpis);
    EXPECT_EQ(editor->frmDetailSpis->lineCount(), 3);
    // Total cost 4·1.5 + 2·2.5 + 1·0.4 = 11.40, shown with a decimal comma.
    EXPECT_EQ(editor->frmDetailSpis->statusText(3), "11,40");
    SaveScreen(*editor, QStringLiteral("produced-editor-writeoff"));
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtDetail);

    // Deleted: the materials come back, the loaf leaves the stock.
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    messages.answer(MessageService::Yes);
    PressKey(editor->frmDetailMain->dbgrdDetail, Qt::Key_Delete, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(writeOff(*editor).isEmpty());
    // Deleting the line puts the stock back to where the fixture started.
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
    closeEditor(editor);
}

TEST_F(ProducedEditorTest, SavingWritesBothHeaders)
{
    // Ten loaves, so the write-off holds the three lines traced in the first test.
    auto* editor = produce(QStringLiteral("10"));
    editor->edtComment->setText(QStringLiteral("shift 1"));
    const int key = editor->documentKey();
    const int spis = editor->writeOffKey();
    editor->actSave->trigger();
    settle();
    // No message at all, so the save neither asked nor complained.
    EXPECT_EQ(messages.texts(), QStringList());
    // The line's price is the loaf's sale price ("Option.TypeProducedUchPrice" 1 by default).
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,NUM,DAT1,LPART,SUCH,SPROD,INT1 FROM OPER WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"7", "П-1", "2026-03-15T00:00:00", "0", "11.4", "100", QString::number(spis)}}));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,NUM,DAT1,LPART,SUCH,SPROD FROM OPER WHERE PRKEY=%1").arg(spis)),
              (QList<QStringList>{{"8", "П-1", "2026-03-15T00:00:00", "0", "11.4", "11.4"}}));
    // The comment is stored inside ETC together with other content, so only containment is
    // checked.
    EXPECT_TRUE(store.scalar(QStringLiteral("SELECT ETC FROM OPER WHERE PRKEY=%1").arg(key)).contains("shift 1"));
    EXPECT_EQ(cards(), (QStringList{"8", "1", "10"}));

    // Deleting the document takes the write-off header with it.
    auto* again = open<TfrmDocProduced>(key);
    EXPECT_EQ(again->edtComment->text(), "shift 1");
    // The reopened document reads its three write-off lines back from the store.
    EXPECT_EQ(again->frmDetailSpis->lineCount(), 3);
    messages.answer(MessageService::Yes);
    again->actDelete->trigger();
    settle();
    // Neither header is left, and neither are any lines under either key.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (%1,%2)").arg(key).arg(spis)), "0");
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP IN (%1,%2)").arg(key).arg(spis)), "0");
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
}

// A deletion stopped half-way (another workstation holds the write-off
// document) leaves the production whole: its line, both headers, the
// write-off lines and the stock. Once let go, the deletion takes all of it.
TEST_F(ProducedEditorTest, DeletionStoppedHalfWayLeavesTheDocumentWhole)
{
    auto* editor = produce(QStringLiteral("10"));
    const int key = editor->documentKey();
    const int spis = editor->writeOffKey();
    editor->actSave->trigger();
    settle();
    ASSERT_EQ(cards(), (QStringList{"8", "1", "10"}));
    // Counts the rows that must move together: both headers, the production line and the write-off
    // lines. A whole document counts 2, 1 and 3.
    const auto whole = [&] {
        return QStringList{store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (%1,%2)").arg(key).arg(spis)),
                           store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)),
                           store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(spis))};
    };
    ASSERT_EQ(whole(), (QStringList{"2", "1", "3"}));

    // A second data module stands in for the other workstation. Its open transaction holds a row
    // lock on the write-off header until it is reset.
    std::unique_ptr<TdtmdlDataStoreProto> other = openModule();
    auto holder = std::make_unique<fb::Transaction>(other->dbMain);
    {
        fb::Statement st(*holder);
        // WITH LOCK takes the lock on the fetched row, so the viewer's deletion meets a locked
        // write-off header.
        st.prepare(QStringLiteral("SELECT PRKEY FROM OPER WHERE PRKEY=%1 WITH LOCK").arg(spis));
        st.execute();
        ASSERT_TRUE(st.fetch());
        st.closeCursor();
    }
    auto* viewer = open<TfrmDocProduced>(key);
    // The guard turns null if the viewer is destroyed, so it tells whether the deletion closed the
    // editor.
    QPointer<TfrmDoc> guard(viewer);
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    EXPECT_TRUE(messages.texts().join('|').contains("Документ сейчас изменяют на другом рабочем месте"))
        << messages.texts().join('|').toStdString();
    // Nothing was removed, not even the production rows that the deletion could have reached
    // before the write-off header.
    EXPECT_EQ(whole(), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(cards(), (QStringList{"8", "1", "10"}));
    // The failed deletion leaves the viewer open on the document.
    ASSERT_FALSE(guard.isNull());

    // Ending the other transaction releases the lock.
    holder.reset();
    messages.clear();
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    EXPECT_TRUE(guard.isNull());
    // Only the confirmation question was shown this time; the lock message does not come back.
    EXPECT_EQ(messages.texts(), QStringList{"Вы уверенны, что хотите удалить документ?"});
    EXPECT_EQ(whole(), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
}

TEST_F(ProducedEditorTest, ShortageIsExplainedAndTheLineRemoved)
{
    // 22 loaves need 13.2 of flour (14 there) and 2.2 of salt (2 there).
    auto* editor = produce(QStringLiteral("22"));
    EXPECT_EQ(messages.texts(),
              QStringList{"Не хватает составляющих для товара \r   Соль,кг: есть 2,00, надо 2,20\rВводите строку заново!"});
    // The refused line is gone from the grid and from the store.
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 0);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())), "0");
    EXPECT_TRUE(writeOff(*editor).isEmpty());
    // With the line removed, nothing was written off and no loaf entered the stock.
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
    closeEditor(editor);
}

TEST_F(ProducedEditorTest, QuantityRaisedBeyondTheStockIsExplainedAndTheLineRemoved)
{
    // 5 loaves made (flour 11 and salt 1.5 left); 30 would need 18 and 3.
    auto* editor = produce(QStringLiteral("5"));
    EXPECT_EQ(cards(), (QStringList{"11", "1.5", "5"}));
    // Thirty loaves are 6 batches, 18 of flour and 3 of salt. The message compares these with 11
    // and 1.5, the stock left after the line's first 5 loaves.
    typeQuantity(*editor, QStringLiteral("30"));
    EXPECT_EQ(messages.texts(),
              QStringList{"Не хватает составляющих для товара \r   Мука,кг: есть 11,00, надо 18,00"
                          "\r   Соль,кг: есть 1,50, надо 3,00\rВводите строку заново!"});
    // The line goes, and with it what its 5 loaves had written off.
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 0);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())), "0");
    EXPECT_TRUE(writeOff(*editor).isEmpty());
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
    closeEditor(editor);
}

TEST_F(ProducedEditorTest, ClosingANewDocumentRemovesBothHeaders)
{
    auto* editor = produce(QStringLiteral("5"));
    const int key = editor->documentKey();
    const int spis = editor->writeOffKey();
    // The document was never saved, so closing it removes both headers and returns the materials.
    closeEditor(editor);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (%1,%2)").arg(key).arg(spis)), "0");
    EXPECT_EQ(cards(), (QStringList{"14", "2", "0"}));
}

TEST_F(ProducedEditorTest, DocumentWithoutItsWriteOffHeaderIsRefused)
{
    // INT1 999 names a write-off header that has no OPER row.
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (50,7,'5','2026-03-10',0,999)"));
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = 50;
    auto* editor = new TfrmDocProduced(*dm, nullptr);
    // OpenWithin returns false for such a document, and the message explains the refusal.
    EXPECT_FALSE(editor->OpenWithin(std::move(info)));
    settle();
    EXPECT_EQ(messages.texts(), QStringList{"Не найден заголовок списания!"});
}

// Captions by the store's price kind.
struct PriceKindCase {
    // Store price kind passed to the fixture: -1 or 0.
    int priceKind;
    // Expected header of the lines grid's PROD column.
    const char* priceTitle;
    // Expected caption of the lines grid's second status panel.
    const char* totalCaption;
    // Whether the write-off grid hides both its PROD and SProd columns.
    bool saleColumnsHidden;
    // Expected header of the journal's SPROD column.
    const char* journalSaleTitle;
    // Whether the journal hides its SUCH column.
    bool journalPurchaseHidden;
};

// "Печать": the write-off form prints the companion write-off document (its
// three layers grouped by goods and price), "Произведено" the document itself.
TEST_F(ProducedEditorTest, PrintingPrintsEachFormFromItsOwnDocument)
{
    // Ten loaves, so the write-off document holds three layers: flour at 1.5, flour at 2.5 and
    // salt at 0.4.
    auto* editor = produce(QStringLiteral("10"));
    const int key = editor->documentKey();
    editor->actSave->trigger();
    settle();
    auto* viewer = open<TfrmDocProduced>(key);
    // The template option is turned off, which leaves the standard forms to print.
    WriteStoreOption(*dm, "Print.UseZOMGReports", "0");
    QStringList printed;
    // Each report that reaches output is recorded as its class name and its line count.
    const ScopedHook printOutput(&TqrepReport::SetOutput, [&](TqrepReport& report, bool) {
        printed << report.className() + " " + QString::number(static_cast<TqrepOper&>(report).lines().size());
    });
    // The dialog must offer exactly two forms. Each one is checked and printed in turn, and
    // returning 0 ends the dialog.
    const ScopedHook printType(&TfrmSelectPrintType::SetRunner, [](TfrmSelectPrintType& d) {
        EXPECT_EQ(d.count(), 2);
        for (int entry = 0; entry < d.count(); ++entry) {
            d.entry(entry)->setChecked(true);
            d.printButton()->click();
        }
        return 0;
    });
    viewer->actPrint->trigger();
    settle();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    // The write-off form prints its three lines, then the production form prints its single line.
    EXPECT_EQ(printed, (QStringList{"TqrepProduction_WriteOffOfGoods 3", "TqrepProduction_AdmissionAfter 1"}));
}

// "Печать" by the options: what is printed, and the editor stays open on the document.
struct PrintCase {
    // Case name, used in the test name and by PrintTo.
    const char* name;
    // Value written to "Print.UseQReports": "-1" on, "0" off.
    const char* useQReports;
    // Value written to "Print.UseZOMGReports": "-1" on, "0" off.
    const char* useTemplates;
    // Form classes expected to print, in order; an empty list means nothing prints.
    QStringList printed;
};

// googletest calls this to show a parameter, so failures print the case name instead of raw bytes.
void PrintTo(const PrintCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProducedPrintTest : public ProducedEditorTest, public ::testing::WithParamInterface<PrintCase> {
protected:
    void SetUp() override
    {
        ProducedEditorTest::SetUp();
        // The options are written before any editor opens.
        WriteStoreOption(*dm, "Print.UseQReports", GetParam().useQReports);
        WriteStoreOption(*dm, "Print.UseZOMGReports", GetParam().useTemplates);
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            // The printed document's PRKEY is recorded, so it is clear which document each form
            // came from.
            printed << report.className() + " " + static_cast<TqrepOper&>(report).oper(QStringLiteral("PRKEY"));
        });
        // "Произведено" is chosen in the dialog.
        TfrmSelectPrintType::SetRunner([](TfrmSelectPrintType& d) {
            // Entry 1 is the production form; entry 0, the write-off form, stays unchecked.
            d.entry(1)->setChecked(true);
            d.printButton()->click();
            return 0;
        });
    }
    void TearDown() override
    {
        // Both hooks are cleared before the base teardown, so later tests do not record into this
        // fixture's list.
        TqrepReport::SetOutput({});
        TfrmSelectPrintType::SetRunner({});
        ProducedEditorTest::TearDown();
    }

    // Pairs each expected form with the key, for example "TqrepProduction_AdmissionAfter 1001".
    // For the cases that print nothing the list is empty, and the recorded list must be empty too.
    QStringList expected(int key) const
    {
        QStringList out;
        for (const QString& form : GetParam().printed)
            out << form + " " + QString::number(key);
        return out;
    }

    QStringList printed;
};

TEST_P(ProducedPrintTest, PrintingFromTheEditorSavesItAndLeavesItOpen)
{
    // A new document, its comment typed and not yet saved.
    auto* editor = produce(QStringLiteral("10"));
    // Printing must leave the editor alive; the guard would turn null if it were destroyed.
    QPointer<TfrmDocProduced> guard(editor);
    editor->edtComment->setText(QStringLiteral("shift 2"));
    const int key = editor->documentKey();
    const int spis = editor->writeOffKey();
    // An enabled header panel means the document is still being edited.
    ASSERT_TRUE(editor->pnlDocHeader->isEnabled());
    // Print is called directly on a new, unsaved document. In every case, even those that print
    // nothing, the document gets saved.
    editor->Print();
    settle();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(printed, expected(key));
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(editor->isVisible());
    // Saved before printing, and shown for viewing.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT NUM,SUCH,SPROD FROM OPER WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"П-1", "11.4", "100"}}));
    EXPECT_TRUE(store.scalar(QStringLiteral("SELECT ETC FROM OPER WHERE PRKEY=%1").arg(key)).contains("shift 2"));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT NUM,SUCH,SPROD FROM OPER WHERE PRKEY=%1").arg(spis)),
              (QList<QStringList>{{"П-1", "11.4", "11.4"}}));
    // After printing the editor switches to viewing: the header is locked, Save is hidden, and
    // Correct and Print show.
    EXPECT_FALSE(editor->pnlDocHeader->isEnabled());
    EXPECT_EQ(editor->edtComment->text(), "shift 2");
    EXPECT_EQ(editor->frmDetailMain->lineCount(), 1);
    EXPECT_FALSE(editor->actSave->isVisible());
    EXPECT_TRUE(editor->actCorrect->isVisible());
    EXPECT_TRUE(editor->actPrint->isVisible());
    // The write-off page, hidden at saving, shows the saved lines.
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtSpis);
    // The write-off page reloads from the store when it is shown and finds the three saved lines.
    EXPECT_EQ(editor->frmDetailSpis->lineCount(), 3);
    EXPECT_EQ(editor->frmDetailSpis->statusText(3), "11,40");
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtDetail);

    // Printed again while viewing; closing then keeps the document and its stock.
    printed.clear();
    editor->actPrint->trigger();
    settle();
    EXPECT_EQ(printed, expected(key));
    ASSERT_FALSE(guard.isNull());
    closeEditor(editor);
    // Closing a saved document removes nothing: both headers stay and so does the stock.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY IN (%1,%2)").arg(key).arg(spis)), "2");
    EXPECT_EQ(cards(), (QStringList{"8", "1", "10"}));

    // A saved document opened for viewing prints and stays open too.
    printed.clear();
    auto* viewer = open<TfrmDocProduced>(key);
    QPointer<TfrmDocProduced> viewerGuard(viewer);
    // The viewer is shown so that isVisible afterwards tells whether printing hid it.
    viewer->show();
    viewer->actPrint->trigger();
    settle();
    EXPECT_EQ(printed, expected(key));
    ASSERT_FALSE(viewerGuard.isNull());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(messages.texts(), QStringList());
    closeEditor(viewer);
}

INSTANTIATE_TEST_SUITE_P(Options, ProducedPrintTest,
                         ::testing::Values(PrintCase{"StandardForms", "-1", "0", {"TqrepProduction_AdmissionAfter"}},
                                           // Production has no template forms: with both sets on, the standard ones print.
                                           PrintCase{"StandardAndTemplates", "-1", "-1", {"TqrepProduction_AdmissionAfter"}},
                                           // Without the standard forms "Печать" only saves.
                                           PrintCase{"TemplatesOnly", "0", "-1", {}}, PrintCase{"None", "0", "0", {}}),
                         [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

class ProducedCaptionsTest : public ProducedEditorTest, public ::testing::WithParamInterface<PriceKindCase> {
protected:
    // GetParam is usable in a parameterized fixture's constructor, and the base builds its store
    // with the case's price kind.
    ProducedCaptionsTest() : ProducedEditorTest(GetParam().priceKind) { }
};

TEST_P(ProducedCaptionsTest, FollowTheStorePriceKind)
{
    const PriceKindCase& c = GetParam();
    // The captions are checked on a new document, which has no lines.
    auto* editor = open<TfrmDocProduced>();
    TDBGrid* main = editor->frmDetailMain->dbgrdDetail;
    EXPECT_EQ(main->model()->headerData(doctest::GridColumn(main, "PROD"), Qt::Horizontal).toString(),
              QString::fromUtf8(c.priceTitle));
    EXPECT_EQ(editor->frmDetailMain->statusText(2), QString::fromUtf8(c.totalCaption));
    TDBGrid* spis = editor->frmDetailSpis->dbgrdDetail;
    // The write-off grid's sale columns are hidden only in the production store (kind -1).
    EXPECT_EQ(spis->isColumnHidden(doctest::GridColumn(spis, "PROD")), c.saleColumnsHidden);
    EXPECT_EQ(spis->isColumnHidden(doctest::GridColumn(spis, "SProd")), c.saleColumnsHidden);
    // The partner group stays hidden in the production editor.
    EXPECT_FALSE(editor->grpPartner->isVisible());
    EXPECT_EQ(editor->pgctrlProduced->tabText(0), "Изделия");
    EXPECT_EQ(editor->pgctrlProduced->tabText(1), "Списываемый товар");
    closeEditor(editor);

    // Two documents fall inside the journal's period. Key 62, a year earlier, lies outside it.
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,ETC) VALUES (60,7,'7','2026-03-10',0,3,"
                               "12.5,'COMMENT=first'||ASCII_CHAR(1))"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (61,7,'8','2026-03-11',0,1,2)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD) VALUES (62,7,'9','2025-03-11',0,1,2)")});
    auto journal = std::make_unique<TfrmDocBrowserProduced>(*dm);
    journal->setPeriod(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    journal->resize(1100, 600);
    journal->Attach(nullptr);
    EXPECT_TRUE(journal->WaitForTotals());
    // Only keys 60 and 61 are listed. The first row is the later-dated 61 (number 8), and the last
    // is 60.
    EXPECT_EQ(journal->qryBrowse->rowCount(), 2);
    EXPECT_EQ(journal->qryBrowse->field("NUM").asString(), "8");
    journal->qryBrowse->last();
    // The Comment field gives "first", the COMMENT= value held in ETC.
    EXPECT_EQ(journal->qryBrowse->field("Comment").asString(), "first");
    QStringList totals;
    for (QLabel* panel : journal->totalPanels)
        totals << panel->text();
    // The total 14,50 is the two in-period documents' SPROD, 12.5 + 2; key 62's sum is left out.
    EXPECT_EQ(totals, (QStringList{"По себестоим.", "14,50", "", ""}));
    // The screenshot is taken only for the sale-price store, so each run saves it once.
    if (c.priceKind == 0)
        SaveScreen(*journal, QStringLiteral("produced-journal"));
    TDBGrid* grid = journal->dbgrdBrowse;
    EXPECT_EQ(grid->model()->headerData(doctest::GridColumn(grid, "SPROD"), Qt::Horizontal).toString(),
              QString::fromUtf8(c.journalSaleTitle));
    EXPECT_EQ(grid->isColumnHidden(doctest::GridColumn(grid, "SUCH")), c.journalPurchaseHidden);
}

TEST_F(ProducedEditorTest, EachGridKeepsItsOwnColumnLayout)
{
    // The lines grid's layout as leaving it writes it: its price column widened.
    auto* editor = open<TfrmDocProduced>();
    TDBGrid* main = editor->frmDetailMain->dbgrdDetail;
    // The width is widened to a value the grid would not pick by itself, so restoring it can be
    // told apart.
    main->setColumnWidth(doctest::GridColumn(main, "PROD"), 123);
    // The lines grid's layout is stored under the editor's class name.
    SaveGridLayout(editor->className(), *main, *dm);
    // The write-off grid hides its sale columns in this store; leaving it
    // writes its own layout.
    TDBGrid* spis = editor->frmDetailSpis->dbgrdDetail;
    // This store hides PROD on the write-off grid. If that grid's layout overwrote the lines
    // grid's, PROD would come back hidden there.
    ASSERT_TRUE(spis->isColumnHidden(doctest::GridColumn(spis, "PROD")));
    editor->pgctrlProduced->setCurrentWidget(editor->tbshtSpis);
    doctest::FocusInto(spis);
    ASSERT_TRUE(spis->hasFocus());
    // Moving focus away and running the events delivers the focus-out, which writes the write-off
    // grid's layout.
    editor->edtComment->setFocus();
    QApplication::processEvents();
    // The write-off grid's settings carry their own "TDBGridSpis" prefix next to the lines grid's.
    EXPECT_TRUE(dm->userSettingsText().contains("TfrmDocProduced|TDBGridSpisPRODWidth"));
    closeEditor(editor);

    // The next document shows the lines grid as it was left.
    editor = open<TfrmDocProduced>();
    main = editor->frmDetailMain->dbgrdDetail;
    // The next editor restores 123 for PROD and keeps SProd and PROD visible, so nothing from the
    // write-off grid's layout leaked in.
    EXPECT_EQ(main->columnWidth(doctest::GridColumn(main, "PROD")), 123);
    EXPECT_GT(main->columnWidth(doctest::GridColumn(main, "SProd")), 0);
    EXPECT_FALSE(main->isColumnHidden(doctest::GridColumn(main, "PROD")));
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(Stores, ProducedCaptionsTest,
                         ::testing::Values(PriceKindCase{-1, "Закуп. цена", "По закупочной цене:", true, "Себестоимость", true},
                                           PriceKindCase{0, "Прод. цена", "По продажной цене:", false, "Сумма прод.", false}));

} // namespace
