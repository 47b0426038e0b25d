/*
 * Tests the outgoing document editor: the number proposed for a new document, numbering under a
 * lock held by another connection, and the duplicate-number check within a year. They also cover
 * the refusals, which commands show in viewing and correcting, when buffer export is enabled, and
 * how percent and release price are derived for each store price kind. Further tests cover the
 * buyer's automatic discount, the quantity prompts against stock and the printed forms. The
 * parameterised suites each pair a case struct and its PrintTo with a fixture subclass, and the
 * cases are named after the struct's name field.
 */
#include "IssueEditorTestSupport.h"
#include "support/ScopedHook.h"

#include "core/ValueList.h"
#include "db/Dataset.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/OptionNames.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "trade/Numbering.h"

#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

#include <thread>

namespace {

// ---------------------------------------------------------------- numbering

struct NumberCase {
    const char* name;
    QStringList previous; // numbers of older outgoing documents, oldest first ("-": NULL)
    // The number the new editor is expected to propose.
    const char* proposed;
};

// Makes test output print only the case name instead of the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueNumberingTest : public IssueEditorTest, public ::testing::WithParamInterface<NumberCase> { };

// Document 600 and its lines are removed, so only the case's numbers count. Keys rise from 700 in
// list order, so the last number listed is the newest.
TEST_P(IssueNumberingTest, ANewDocumentTakesTheNumberAfterTheNewestNumberedOne)
{
    const NumberCase c = GetParam();
    store.exec(QStringLiteral("DELETE FROM DETAIL WHERE LKOP=600"));
    store.exec(QStringLiteral("DELETE FROM OPER WHERE PRKEY=600"));
    int key = 700;
    for (const QString& number : c.previous) {
        // "-" becomes SQL NULL; any other value becomes a quoted literal.
        const QString value
            = number == QLatin1String("-") ? QStringLiteral("NULL") : QLatin1Char('\'') + number + QLatin1Char('\'');
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1) VALUES (%1,2,%2,'2026-03-02')").arg(key++).arg(value));
    }
    // Another kind's newer number does not count.
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1) VALUES (%1,1,'99','2026-03-02')").arg(key));
    auto* editor = open<TfrmDocOperDetailIssue>();
    // The proposed number also appears in the window title.
    EXPECT_EQ(editor->edtNum->text(), QString::fromUtf8(c.proposed));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Расход № %1 от 15.03.2026").arg(QString::fromUtf8(c.proposed)));
    closeEditor(editor);
}

// Worked cases: after "15", "3/12" the newest is "3/12", whose digits 312 plus one give 313. After
// "3", "15/А" the digits 15 give 16. An empty number and a NULL are skipped, so "8" gives 9.
// Numbers without digits are passed over back to "5", which gives 6. With no documents the
// proposal is 1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, IssueNumberingTest,
    ::testing::Values(NumberCase{"Plain", {"14", "15"}, "16"}, NumberCase{"WithLetters", {"3", "15/А"}, "16"},
                      NumberCase{"WithSlashes", {"15", "3/12"}, "313"}, NumberCase{"EmptyAndNullSkipped", {"8", "", "-"}, "9"},
                      NumberCase{"NoDigitsPassedOver", {"5", "АБВ", "переучет"}, "6"}, NumberCase{"None", {}, "1"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// A cashier takes a receipt's key and number under the numbering lock at the
// moment a new outgoing document is opened: the editor waits for its turn and
// takes its key and number after the receipt's, never the same number.
TEST_F(IssueEditorTest, ANewDocumentTakesItsKeyAndNumberAfterAReceiptBeingNumbered)
{
    // A second module stands for the cashier. Its transaction takes the numbering lock before the
    // editor opens.
    std::unique_ptr<TdtmdlDataStoreProto> cashier = openModule();
    fb::Transaction numbering(cashier->dbMain);
    trade::LockNumbering(numbering);
    int receiptKey = 0;
    // The thread waits 300 ms so the editor is already opening. It then takes a key from the
    // generator, inserts a document numbered '8' and commits, which ends the transaction holding
    // the lock.
    std::thread receipt([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fb::Statement key(numbering);
        key.prepare(QStringLiteral("SELECT GEN_ID(OPER_PRKEY_GEN,1) FROM RDB$DATABASE"));
        key.execute();
        key.fetch();
        receiptKey = key.value(0).toInt();
        key.closeCursor();
        fb::Statement insert(numbering);
        insert.prepare(
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (%1,2,'8','2026-03-15',-2)").arg(receiptKey));
        insert.execute();
        numbering.commit();
    });
    // Opening the editor has to wait for the receipt's commit. After that it takes a later key and
    // the number 9, which follows '8'.
    auto* editor = open<TfrmDocOperDetailIssue>();
    receipt.join();
    EXPECT_GT(editor->documentKey(), receiptKey);
    EXPECT_EQ(editor->edtNum->text(), QStringLiteral("9"));
    closeEditor(editor);
}

TEST_F(IssueEditorTest, WithoutAutomaticNumbersTheNumberStaysEmpty)
{
    // "0" turns automatic numbering off; the options in this code use "-1" for on.
    WriteStoreOption(*dm, "IssueAutoNum", "0");
    auto* editor = open<TfrmDocOperDetailIssue>();
    EXPECT_EQ(editor->edtNum->text(), "");
    closeEditor(editor);
}

// ---------------------------------------------------------------- duplicate numbers

struct DuplicateCase {
    const char* name;
    // The date of the existing document numbered '15'.
    const char* otherDate;
    // Whether saving the new document numbered '15' must be refused.
    bool refused;
};

void PrintTo(const DuplicateCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueDuplicateTest : public IssueEditorTest, public ::testing::WithParamInterface<DuplicateCase> { };

// A new document numbered 15 is compared with an existing one. It is refused when the other is
// dated earlier in the same year or on the same day. It is accepted when the other is later in the
// year or in the previous year.
TEST_P(IssueDuplicateTest, TheNumberIsComparedWithinTheYearUpToTheDate)
{
    const DuplicateCase c = GetParam();
    WriteStoreOption(*dm, "Option.CheckDublicateNumRashNakl", "-1");
    store.exec(
        QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1) VALUES (700,2,'15','%1')").arg(QString::fromUtf8(c.otherDate)));
    auto* editor = startDocument();
    // The QPointer becomes null once the editor is deleted. A successful save closes the editor,
    // so the guard distinguishes refused from accepted.
    QPointer<TfrmDoc> guard(editor);
    // The document dataset must be in edit mode before NUM and DAT1 are set.
    EnsureDatasetEditing(*editor->qryDoc);
    editor->qryDoc->field(QStringLiteral("NUM")).setValue(QStringLiteral("15"));
    editor->qryDoc->field(QStringLiteral("DAT1")).setValue(QDate(2026, 3, 10));
    editor->actSave->trigger();
    settle();
    if (c.refused) {
        EXPECT_EQ(messages.texts(), (QStringList{"Такой номер расходной накладной уже есть! Введите другой номер накладной."}));
        ASSERT_FALSE(guard.isNull());
        EXPECT_FALSE(editor->isSaved());
        closeEditor(editor);
    } else {
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
        EXPECT_TRUE(guard.isNull());
        // Both documents now carry number 15.
        EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE TYP=2 AND NUM='15'"), "2");
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, IssueDuplicateTest,
                         ::testing::Values(DuplicateCase{"EarlierThisYear", "2026-01-05", true},
                                           DuplicateCase{"SameDay", "2026-03-10", true},
                                           DuplicateCase{"LaterThisYear", "2026-03-12", false},
                                           DuplicateCase{"PreviousYear", "2025-03-10", false}),
                         [](const ::testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- refusals

TEST_F(IssueEditorTest, SavingWithoutBuyerIsRefused)
{
    auto* editor = open<TfrmDocOperDetailIssue>();
    QPointer<TfrmDoc> guard(editor);
    editor->actSave->trigger();
    settle();
    // Without a buyer, saving stops at this message, and the editor stays open.
    EXPECT_EQ(messages.texts(), (QStringList{"Не указана фирма!"}));
    ASSERT_FALSE(guard.isNull());
    closeEditor(editor);
    // Only the seeded document 600 exists, so nothing was written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM OPER WHERE TYP=2"), "1");
}

TEST_F(IssueEditorTest, ShippingFromRequestsWithoutBuyerIsRefused)
{
    auto* editor = open<TfrmDocOperDetailIssue>();
    // The refusal appears before any settle, and no lines are added.
    editor->actShipRequests->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{"Не указан партнер!"}));
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    closeEditor(editor);
}

TEST_F(IssueEditorTest, DeletingAPaidDocumentIsRefused)
{
    // A row linked to document 600 through LINK1 with a sum of 5 stands for money already paid
    // against it.
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,SUM1,LREASON,DAT1,LINK1) VALUES (700,10,5,2,'2026-03-14',600)"));
    auto* viewer = open<TfrmDocOperDetailIssue>(600);
    QPointer<TfrmDoc> guard(viewer);
    messages.answer(MessageService::Yes);
    viewer->actDelete->trigger();
    settle();
    // Two messages are shown, and the second is the error that refuses the deletion.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].caption, "Ошибка!");
    EXPECT_EQ(messages.shown[1].text, "За документ уже внесены деньги!\rСперва верните деньги, а потом удаляйте документ!");
    ASSERT_FALSE(guard.isNull());
    // The document's lines are unchanged.
    EXPECT_EQ(lines(600), (QStringList{"101 3 10 20 12"}));
    closeEditor(viewer);
}

// Viewing a saved document hides the adding commands and barcode setting, while actCorrect shows
// them again.
TEST_F(IssueEditorTest, ViewingHidesTheAddingCommandsAndTheRequestsCorrectionShowsThem)
{
    auto* viewer = open<TfrmDocOperDetailIssue>(600);
    EXPECT_EQ(viewer->lblDocName->text(), "Расход №");
    EXPECT_FALSE(viewer->actAdd->isVisible());
    EXPECT_FALSE(viewer->actShipRequests->isVisible());
    EXPECT_TRUE(viewer->actExport->isVisible());
    // A user who may open the options may send to a buyer never sent to.
    EXPECT_TRUE(viewer->mnitExportLocal->isEnabled());
    EXPECT_FALSE(viewer->frmDetailMain->actSetBarcode->isVisible());
    viewer->actCorrect->trigger();
    EXPECT_TRUE(viewer->actAdd->isVisible());
    EXPECT_TRUE(viewer->actShipRequests->isVisible());
    EXPECT_TRUE(viewer->mnitAddByName->isEnabled());
    EXPECT_TRUE(viewer->mnitAddService->isEnabled());
    EXPECT_EQ(viewer->cmbPartner->currentText(), "Ромашка");
    closeEditor(viewer);
}

TEST_F(IssueEditorTest, BufferExportNeedsTheBuyersExportIdentifierOrTheOptionsRight)
{
    // The buyer of document 600, whose export identifier each case sets.
    const int buyer = int(store.scalar(QStringLiteral("SELECT LPART FROM OPER WHERE PRKEY=600")).toInt());
    // The current user may not open the options.
    {
        QString rights;
        // The rights list turns "  Настройка" off for the new user 2, who then becomes the current
        // user.
        WriteListValue(rights, QStringLiteral("  Настройка"), QStringLiteral("off"));
        fb::Transaction tr(dm->dbMain);
        fb::Statement st(tr);
        st.prepare(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN,DATA2) VALUES (2,'Продавец',0,:D)"));
        st.setParam(QStringLiteral("D"), rights);
        st.execute();
        tr.commit();
    }
    dm->CurrentUserKey = 2;
    struct Case {
        const char* exportId;
        bool enabled;
    };
    // With an empty identifier all three export items are disabled; with "p7" they are enabled.
    for (const Case c : {Case{"", false}, Case{"p7", true}}) {
        store.exec(QStringLiteral("UPDATE PARTS SET EBUFFERID='%1' WHERE PRKEY=%2").arg(QLatin1String(c.exportId)).arg(buyer));
        auto* viewer = open<TfrmDocOperDetailIssue>(600);
        for (QAction* item : {viewer->mnitExportLocal, viewer->mnitExportFtp, viewer->mnitExportFlash})
            EXPECT_EQ(item->isEnabled(), c.enabled) << c.exportId;
        closeEditor(viewer);
    }
}

// ---------------------------------------------------------------- price arithmetic

struct PriceCase {
    const char* name;
    int priceKind;
    const char* uch;
    // The grid column the test types into.
    const char* field; // typed into
    const char* typed;
    // The stored line after the edit.
    const char* line; // "KOL UCH PERC PROD" written
};

void PrintTo(const PriceCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssuePriceTest : public IssueEditorTest, public ::testing::WithParamInterface<PriceCase> {
protected:
    // GetParam() is available in a parameterised fixture's constructor, so the store's price kind
    // reaches the base fixture before SetUp.
    IssuePriceTest() : IssueEditorTest(GetParam().priceKind) { }
};

// Typing one of percent or release price derives the other from UCH. With price kind 0, 200 with 5
// % gives 190, and 180 gives 10 %. With price kind 1, 100 with 30 % gives 130, and 125 gives 25 %.
TEST_P(IssuePriceTest, PercentAndReleasePriceFollowEachOther)
{
    const PriceCase c = GetParam();
    store.exec({QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (610,2,'8','2026-03-02',212)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (610,610,102,1,%1,0,%1)")
                    .arg(QString::fromUtf8(c.uch))});
    auto* editor = correct(610);
    TfrmDetail& frame = *editor->frmDetailMain;
    frame.qryDetail->first();
    doctest::FocusInto(frame.dbgrdDetail);
    typeIntoCell(frame, QString::fromUtf8(c.field), QString::fromUtf8(c.typed));
    // RefreshLines writes the edited line. When it returns false, the messages shown are printed.
    ASSERT_TRUE(frame.RefreshLines()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(lines(610), (QStringList{QStringLiteral("102 ") + QString::fromUtf8(c.line)}));
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(Stores, IssuePriceTest,
                         ::testing::Values(PriceCase{"SaleStoreDiscount", 0, "200", "PERC", "5", "1 200 5 190"},
                                           PriceCase{"SaleStoreReleasePrice", 0, "200", "PROD", "180", "1 200 10 180"},
                                           PriceCase{"PurchaseStoreMarkUp", 1, "100", "PERC", "30", "1 100 30 130"},
                                           PriceCase{"PurchaseStoreSalePrice", 1, "100", "PROD", "125", "1 100 25 125"}),
                         [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

// In the store the default fixture opens, the column and status captions name sale price, discount
// and release price.
TEST_F(IssueEditorTest, CaptionsFollowTheStorePriceKind)
{
    auto* editor = open<TfrmDocOperDetailIssue>(600);
    TDBGrid* grid = editor->frmDetailMain->dbgrdDetail;
    QStringList titles;
    for (const char* field : {"UCH", "SUch", "PERC", "PROD", "SProd"})
        titles << grid->model()->headerData(doctest::GridColumn(grid, QString::fromLatin1(field)), Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Прод. цена", "Сумма прод.", "% скидки", "Отп. цена", "Сумма отп."}));
    EXPECT_EQ(editor->frmDetailMain->statusText(2), "По прод. цене:");
    EXPECT_EQ(editor->frmDetailMain->statusText(4), "По отпускной цене:");
    closeEditor(editor);
}

// ---------------------------------------------------------------- automatic discount

struct AutoCase {
    const char* name;
    // Value written to Store_IssueAutoProd: true gives "-1" and false gives "0".
    bool autoProd;
    const char* buyer;
    int goods;
    const char* line; // "TVR KOL UCH PERC PROD"
};

void PrintTo(const AutoCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueAutoDiscountTest : public IssueEditorTest, public ::testing::WithParamInterface<AutoCase> { };

// Goods 103 gets MINUS = 1 and a stock row at UCH 20, and every pick answers the quantity prompt
// with 2. Ромашка's earlier 20 % on milk gives 12 × 0.8 = 9.6. A buyer who never bought it, or the
// option turned off, gives 0 % at 12. Goods 103 gets -50 %, so 20 becomes 30.
TEST_P(IssueAutoDiscountTest, ANewLineTakesTheBuyersLastPercent)
{
    const AutoCase c = GetParam();
    WriteStoreOption(*dm, "Store_IssueAutoProd", c.autoProd ? "-1" : "0");
    // The article with a costing is in stock too.
    store.exec({QStringLiteral("UPDATE TVR SET MINUS=1 WHERE PRKEY=103"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (502,500,103,4,20,0,20)")});
    auto* editor = startDocument(QString::fromUtf8(c.buyer));
    messages.answerInput(true, QStringLiteral("2"));
    // Picks by a name prefix that matches only the wanted goods.
    enterLinesAndPick(*editor, panel(), c.goods == 101 ? QStringLiteral("Мол") : QStringLiteral("Тор"));
    EXPECT_EQ(lines(editor->documentKey()), (QStringList{QString::fromUtf8(c.line)})) << messages.texts().join('|').toStdString();
    closeEditor(editor);
}

INSTANTIATE_TEST_SUITE_P(Cases, IssueAutoDiscountTest,
                         ::testing::Values(AutoCase{"LastSaleToTheBuyer", true, "Ромашка", 101, "101 2 12 20 9.6"},
                                           AutoCase{"BuyerNeverBoughtIt", true, "Лютик", 101, "101 2 12 0 12"},
                                           AutoCase{"OptionOff", false, "Ромашка", 101, "101 2 12 0 12"},
                                           AutoCase{"ArticleWithCosting", true, "Лютик", 103, "103 2 20 -50 30"}),
                         [](const ::testing::TestParamInfo<AutoCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- picking and shortage

TEST_F(IssueEditorTest, AQuantityAboveTheStockIsAskedAgain)
{
    WriteStoreOption(*dm, "Store_IssueAutoProd", "0");
    auto* editor = startDocument();
    messages.answerInput(true, QStringLiteral("9"));
    messages.answerInput(true, QStringLiteral("3"));
    enterLinesAndPick(*editor, panel(), QStringLiteral("Мол"));
    EXPECT_EQ(messages.texts(),
              (QStringList{"Количество:", "Указанного количества товара на складе нет.\rКоличество товара на складе: 7,00",
                           "Количество:"}));
    EXPECT_EQ(lines(editor->documentKey()), (QStringList{"101 3 12 0 12"}));
    EXPECT_EQ(stock(101), "4");
    closeEditor(editor);
}

TEST_F(IssueEditorTest, CancellingTheQuantityLeavesNoLine)
{
    auto* editor = startDocument();
    // Cancelling the quantity prompt adds no line, leaves the grid out of insert mode and does not
    // change the stock.
    messages.answerInput(false);
    enterLinesAndPick(*editor, panel(), QStringLiteral("Мол"));
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    EXPECT_FALSE(editor->frmDetailMain->isInserting());
    EXPECT_EQ(stock(101), "7");
    closeEditor(editor);
}

// A quantity of 50 exceeds the stock. The warning is shown, but the row stays in edit mode holding
// 50, and the stored line keeps 3.
TEST_F(IssueEditorTest, AShortageTypedInALineIsShownAndTheTypedQuantityKept)
{
    auto* editor = correct(600);
    TfrmDetail& frame = *editor->frmDetailMain;
    frame.qryDetail->first();
    doctest::FocusInto(frame.dbgrdDetail);
    typeIntoCell(frame, QStringLiteral("KOL"), QStringLiteral("50"));
    EXPECT_EQ(messages.texts(), (QStringList{"Заявленного количества товара нет на складе!"}));
    EXPECT_TRUE(frame.qryDetail->isEditing());
    EXPECT_EQ(frame.qryDetail->field(QStringLiteral("KOL")).asString(), "50");
    EXPECT_EQ(lines(600), (QStringList{"101 3 10 20 12"}));
    // Dropping the unsaved 50 before closing the editor.
    frame.qryDetail->cancel();
    closeEditor(editor);
}

} // namespace

// Each printed form gets its own print dialog, and the runner ticks one caption per pass before
// pressing print. The output hook records each report's class name instead of printing, so the
// list shows one report per caption, in caption order.
TEST_F(IssueEditorTest, PrintingOffersTheRussianAndUkrainianLegalForms)
{
    auto* viewer = open<TfrmDocOperDetailIssue>(600);
    // Both print options are set to "0" after the viewer opens and before printing starts.
    WriteStoreOption(*dm, "Print.UseZOMGReports", "0");
    WriteStoreOption(*dm, OptionName::PrintQReportsAllowAdditionalSettings, "0");
    const QStringList captions{"Расходная накладная ТОРГ-12 (Россия)",
                               "Транспортная накладная (Россия)",
                               "Счет-фактура (Россия)",
                               "Универсальный передаточный документ, статус 1 (Россия)",
                               "Универсальный передаточный документ, статус 2 (Россия)",
                               "Счет на оплату (Россия)",
                               "Расходная накладная (Украина)",
                               "Расходная накладная с НДС (Украина)",
                               "Расходная товарно-транспортная накладная (Украина)",
                               "Счет-фактура (Украина)",
                               "Налоговая накладная (Украина)"};
    QStringList printed;
    const ScopedHook printOutput(&TqrepReport::SetOutput, [&](TqrepReport& report, bool) { printed << report.className(); });
    const ScopedHook printType(&TfrmSelectPrintType::SetRunner, [&](TfrmSelectPrintType& d) {
        for (const QString& caption : captions) {
            for (int i = 0; i < d.count(); ++i)
                if (d.entry(i)->text() == caption)
                    d.entry(i)->setChecked(true);
            d.printButton()->click();
        }
        // The runner returns 0 after the loop over every caption.
        return 0;
    });
    viewer->actPrint->trigger();
    settle();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(printed,
              (QStringList{"TqrepIssue_ru_torg12", "TqrepIssue_ru_TN", "TqrepIssue_ru_schetfactura", "TqrepIssue_ru_upd1",
                           "TqrepIssue_ru_upd2", "TqrepIssue_ru_schetnaoplatu", "TqrepIssue_ua", "TqrepIssueNDS_ua",
                           "TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura", "TqrepIssue_ua_TAX"}));
}
