/*
 * Checks the income editor's header and document-level behaviour on the store seeded by
 * IncomeEditorTest. It covers the refused save without a supplier, the comment kept in the ETC
 * value list, and the commands each state offers. It also covers the refused deletion of a paid
 * document, printing two chosen forms, totals for both price kinds, the purchase-price store where
 * one price fills both, and closing during a system shutdown. Dialogs are replaced by scripted
 * answers or ScopedHook runners, and settle() lets deferred work finish before the store is read.
 */
#include "IncomeEditorTestSupport.h"
#include "support/ScopedHook.h"

#include "PrjForms/Pick/GoodsSel.h"
#include "PrjForms/Vocs/VocsTvr.h"
#include "print/forms/Forms.h"
#include "print/forms/SelectPrintType.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

using IncomeHeaderTest = IncomeEditorTest;

TEST_F(IncomeHeaderTest, SavingWithoutSupplierIsRefused)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    QPointer<TfrmDoc> guard(editor);
    // A new document has an empty number in its title, and the date comes from the test clock.
    EXPECT_EQ(editor->windowTitle(), "Приход №  от 15.03.2026");
    EXPECT_EQ(editor->edtDat2->text(), "15.03.2026");
    editor->actSave->trigger();
    settle();
    EXPECT_EQ(messages.texts(), (QStringList{"Не указана фирма!"}));
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(editor->isSaved());
    closeEditor(editor);
    // Document 500 is also TYP 1, so a count of 1 means the refused new document was removed on
    // close.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE TYP=1"), "1");
}

TEST_F(IncomeHeaderTest, CommentIsSavedInTheValueList)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    const int key = editor->documentKey();
    TypeText(editor->cmbPartner->lineEdit(), QStringLiteral("Молокозавод"));
    PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
    TypeText(editor->edtComment, QStringLiteral("Срочно"));
    editor->actSave->trigger();
    settle();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    const QString etc = count(QStringLiteral("SELECT ETC FROM OPER WHERE PRKEY=%1").arg(key));
    // ReadListValue takes the COMMENT entry out of the value list stored in ETC.
    EXPECT_EQ(ReadListValue(etc, "COMMENT"), "Срочно");
    EXPECT_EQ(count(QStringLiteral("SELECT LPART FROM OPER WHERE PRKEY=%1").arg(key)), "201");

    auto* viewer = open<TfrmDocOperDetailIncome>(key);
    EXPECT_EQ(viewer->edtComment->text(), "Срочно");
    EXPECT_EQ(viewer->cmbPartner->currentText(), "Молокозавод");
    closeEditor(viewer);
}

TEST_F(IncomeHeaderTest, CommandsByState)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    EXPECT_TRUE(editor->actImport->isVisible());
    EXPECT_TRUE(editor->actAdd->isVisible());
    EXPECT_TRUE(editor->mnitAddByName->isEnabled());
    EXPECT_FALSE(editor->mnitAddByCode->isEnabled()); // "Use_Barcodes" is off
    EXPECT_TRUE(editor->mnitAddFromGroup->isEnabled());
    // The waybill import and the exchange buffers are offered.
    EXPECT_TRUE(editor->mnitImportSpreadsheet->isEnabled());
    for (QAction* item : {editor->mnitImportLocal, editor->mnitImportFtp, editor->mnitImportFlash})
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    closeEditor(editor);

    auto* viewer = open<TfrmDocOperDetailIncome>(500);
    EXPECT_FALSE(viewer->actImport->isVisible());
    EXPECT_FALSE(viewer->actAdd->isVisible());
    EXPECT_FALSE(viewer->mnitAddByName->isEnabled());
    EXPECT_TRUE(viewer->actPrint->isVisible());
    // Correction turns the viewer into an editor; adding lines becomes possible, but import stays
    // hidden.
    viewer->actCorrect->trigger();
    EXPECT_TRUE(viewer->actAdd->isVisible());
    EXPECT_TRUE(viewer->mnitAddByName->isEnabled());
    EXPECT_FALSE(viewer->actImport->isVisible());
    closeEditor(viewer);
}

TEST_F(IncomeHeaderTest, DeletingAPaidDocumentIsRefused)
{
    store.exec({QStringLiteral("DELETE FROM DETAIL WHERE PRKEY=600"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,SUM1,LREASON,DAT1,LINK1) VALUES (700,11,50,1,'2026-03-14',500)")});
    auto* viewer = open<TfrmDocOperDetailIncome>(500);
    QPointer<TfrmDoc> guard(viewer);
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].caption, "Ошибка!");
    EXPECT_EQ(messages.shown[1].text, "За документ уже внесены деньги!\rСперва верните деньги, а потом удаляйте документ!");
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DETAIL WHERE LKOP=500"), "2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE PRKEY=500"), "1");
    closeEditor(viewer);
}

TEST_F(IncomeHeaderTest, PrintingStandardFormsPrintsTheChosenFormOfTheDocument)
{
    auto* viewer = open<TfrmDocOperDetailIncome>(500);
    WriteStoreOption(*dm, "Print.UseZOMGReports", "0");
    QStringList printed;
    // The hook replaces report output until it goes out of scope. It records the report class,
    // whether it printed directly or as a preview, and its line count.
    const ScopedHook printOutput(&TqrepReport::SetOutput, [&](TqrepReport& report, bool direct) {
        printed << report.className() + (direct ? " direct" : " preview") + " "
                + QString::number(static_cast<TqrepOper&>(report).lines().size());
    });
    // The runner prints the default form directly, then checks entry 1, turns the preview on and
    // prints again, so two outputs are expected.
    const ScopedHook printType(&TfrmSelectPrintType::SetRunner, [](TfrmSelectPrintType& d) {
        EXPECT_EQ(d.count(), 2);
        d.printButton()->click();
        d.entry(1)->setChecked(true);
        d.noPreviewBox()->setChecked(false);
        d.printButton()->click();
        return 0;
    });
    viewer->actPrint->trigger();
    settle();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(printed, (QStringList{"TqrepIncome direct 2", "TqrepIncome2 preview 2"}));
}

// Totals in the status bar and the header, for both store price kinds.
class IncomeTotalsTest : public IncomeEditorTest, public ::testing::WithParamInterface<int> {
protected:
    // gtest makes GetParam available in a TEST_P fixture's constructor, so the price kind reaches
    // the base fixture before SetUp.
    IncomeTotalsTest() : IncomeEditorTest(GetParam()) { }
};

TEST_P(IncomeTotalsTest, TotalsGoToTheStatusBarAndTheHeader)
{
    auto* editor = correct(500);
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    TfrmDetail& frame = *editor->frmDetailMain;
    QStringList panels;
    for (int i = 0; i < frame.statusPanelCount(); ++i)
        panels << frame.statusText(i);
    // Kind 0 shows purchase 10×10 + 5×4 = 120 and sale 10×12 + 5×5 = 145. Kind 1 shows one sum,
    // 145 from PROD, under the purchase label.
    if (GetParam() == 0)
        EXPECT_EQ(panels, (QStringList{"Позиций:", "2", "По закуп. цене:", "120,00", "По продажной цене:", "145,00", ""}));
    else
        EXPECT_EQ(panels, (QStringList{"Позиций:", "2", "", "", "По закуп. цене:", "145,00", ""}));
    editor->actSave->trigger();
    settle();
    // In both kinds the saved header holds SUCH 120 and SPROD 145.
    EXPECT_EQ(store.rows("SELECT SUCH, SPROD FROM OPER WHERE PRKEY=500"), (QList<QStringList>{{"120", "145"}}));
}

INSTANTIATE_TEST_SUITE_P(PriceKinds, IncomeTotalsTest, ::testing::Values(0, 1));

class IncomePurchaseStoreTest : public IncomeEditorTest {
protected:
    IncomePurchaseStoreTest() : IncomeEditorTest(1) { }
};

TEST_F(IncomePurchaseStoreTest, OnePriceIsBothPrices)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    TDBGrid* grid = editor->frmDetailMain->dbgrdDetail;
    // A purchase-price store hides UCH, PERC and SUch, and PROD is titled as the purchase price.
    EXPECT_TRUE(grid->isColumnHidden(doctest::GridColumn(grid, "UCH")));
    EXPECT_TRUE(grid->isColumnHidden(doctest::GridColumn(grid, "PERC")));
    EXPECT_TRUE(grid->isColumnHidden(doctest::GridColumn(grid, "SUch")));
    EXPECT_EQ(grid->model()->headerData(doctest::GridColumn(grid, "PROD"), Qt::Horizontal).toString(), "Закуп. цена");
    EXPECT_EQ(grid->model()->headerData(doctest::GridColumn(grid, "KOL"), Qt::Horizontal).toString(), "Кол-во");

    TypeText(editor->cmbPartner->lineEdit(), QStringLiteral("Молокозавод"));
    PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
    enterLinesAndPick(*editor, panel(), QStringLiteral("Хле"));
    TfrmDetail& frame = *editor->frmDetailMain;
    // The typed PROD is copied into UCH and the mark-up becomes 0, so the three columns agree in
    // the store.
    typeIntoCell(frame, "PROD", "12,5");
    const int row = frame.qryDetail->recNo();
    EXPECT_EQ(lineValue(frame, row, "UCH"), "12.5");
    EXPECT_EQ(lineValue(frame, row, "PERC"), "0");
    EXPECT_EQ(store.rows(QStringLiteral("SELECT UCH, PERC, PROD FROM DETAIL WHERE LKOP=%1").arg(editor->documentKey())),
              (QList<QStringList>{{"12.5", "0", "12.5"}}));
    closeEditor(editor);
}

} // namespace

namespace {

using IncomeSystemEnd = IncomeEditorTest;

// The system ends the program (a shutdown): documents keep the lines written
// into them, with header sums that match; only an empty new document goes.
TEST_F(IncomeSystemEnd, WrittenLinesStayWithTheirSums)
{
    // Builds a one-line import list with the given goods, quantity, purchase price and sale price.
    auto lines = [](int goods, double quantity, double price, double sale) {
        trade::ImportedLine line;
        line.goods = goods;
        line.quantity = Money::fromDouble(quantity);
        line.price = Money::fromDouble(price);
        line.salePrice = Money::fromDouble(sale);
        return QList<trade::ImportedLine>{line};
    };
    auto endBySystem = [](TfrmDoc* editor) {
        QPointer<TfrmDoc> guard(editor);
        // The shutdown flag is set only around close, so settle() and later closes behave
        // normally; the null guard proves the window went without a question.
        SetSystemEnding(true);
        editor->close();
        SetSystemEnding(false);
        settle();
        EXPECT_TRUE(guard.isNull());
    };

    auto* editor = open<TfrmDocOperDetailIncome>();
    const int kept = editor->documentKey();
    TypeText(editor->cmbPartner->lineEdit(), QStringLiteral("Молокозавод"));
    PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(editor->AppendImportedLines(lines(101, 3, 10, 12)));
    endBySystem(editor);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(kept)), "1");
    // 3 × 10 = 30 and 3 × 12 = 36.
    EXPECT_EQ(
        count(QStringLiteral("SELECT CAST(SUCH AS INTEGER) || ' ' || CAST(SPROD AS INTEGER) FROM OPER WHERE PRKEY=%1").arg(kept)),
        "30 36");

    // A correction: the line written stays and the sums follow all the lines.
    editor = correct(500);
    ASSERT_TRUE(editor->AppendImportedLines(lines(102, 1, 4, 5)));
    endBySystem(editor);
    // The previous 120 + 1 × 4 = 124, and 145 + 1 × 5 = 150.
    EXPECT_EQ(count("SELECT CAST(SUCH AS INTEGER) || ' ' || CAST(SPROD AS INTEGER) FROM OPER WHERE PRKEY=500"), "124 150");

    // A new document nothing was written into goes, as "Закрыть" takes it away.
    editor = open<TfrmDocOperDetailIncome>();
    const int empty = editor->documentKey();
    endBySystem(editor);
    // The empty new document is removed, and no message is shown for any of the three closes.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE PRKEY=%1").arg(empty)), "0");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

} // namespace
