// The money-out editor "Расход №" on a real store: what it writes, its
// numbering, refusals, history rows, reasons and the report checks of "Удалить".
#include "MoneyStoreTest.h"

#include "PrjForms/Doc/Browsers/DBGridSelect.h"
#include "PrjForms/Doc/Editor/PartnerBox.h"
#include "widgets/DBGrid.h"
#include "PrjForms/Vocs/VocsInsertReason.h"
#include "core/MessageTexts.h"
#include "options/StoreOptions.h"
#include "trade/TradeError.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using Kind = MessageService::Kind;

// Takes the store, the scripted message answers and the editor helpers from MoneyStoreTest
// unchanged.
class MoneyEditorTest : public MoneyStoreTest { };

// A new document gets its key when the editor opens, but the OPER and HISTORY rows appear only
// when it is saved.
TEST_F(MoneyEditorTest, ANewExpenseIsWrittenOnSaveWithOneHistoryRow)
{
    QPointer<TfrmPaymentIssue> editor = openEditor();
    ASSERT_TRUE(editor);
    const int key = editor->documentKey();
    // The key is handed out on open, before anything is written. This test requires it to be above
    // 1000.
    EXPECT_GT(key, 1000);
    EXPECT_EQ(editor->windowTitle(), "Расход № 1");
    // The default date is the fixture's fixed clock day, 15.03.2024.
    EXPECT_EQ(editor->edtDat1->text(), "15.03.2024");
    EXPECT_EQ(editor->helpContext(), 13);
    EXPECT_FALSE(editor->actCorrect->isVisible());
    EXPECT_FALSE(editor->actDelete->isVisible());
    EXPECT_TRUE(editor->headerEditable());
    EXPECT_FALSE(editor->grpPrint->isVisibleTo(editor));
    // Nothing is written before "Сохранить".
    EXPECT_TRUE(moneyRow(key).isEmpty());

    editor->edtDat1->setText("14.03.2024");
    // The sum is typed with a decimal comma, "1500,5", and is stored as 1500.5. "Аренда" is reason
    // key 10, so LREASON becomes 10.
    fill(*editor, "Аренда", "1500,5", "Аренда за март");
    editor->actSave->trigger();
    settle();
    // QPointer becomes null when the editor is destroyed, so false here means saving closed and
    // deleted the window.
    EXPECT_FALSE(editor);
    // The row holds kind 11 and the automatic number "1". It also has the edited date, not the
    // default one, and reason 10 with the typed purpose. LINK1 and LPART stay null.
    EXPECT_EQ(moneyRow(key),
              (QStringList{"11", "1", "2024-03-14T00:00:00", "1500.5", "10", "Аренда за март", QString(), QString()}));
    // The history row carries the kind, the user key 1 set in SetUp, the number, the sum and the
    // document date.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,LUSER,NUM,SUM1,DAT1 FROM HISTORY WHERE LDOC=%1").arg(key)),
              (QList<QStringList>{{"11", "1", "1", "1500.5", "2024-03-14T00:00:00"}}));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

// Each case sets the numbering option and at most one newest kind-11 row, then reads the number a
// new editor proposes.
TEST_F(MoneyEditorTest, NumberingFollowsTheDigitsOfTheNewestMoneyOutNumber)
{
    struct Case {
        const char* option; // "PayIssueAutoNum"; null: absent (on)
        const char* newestNumber; // NUM of the newest kind-11 row; null: none
        const char* expected;
    };
    // Worked cases: "17" gives "18". With option "-1", "A17" keeps only its digits and gives "18".
    // "12/3" gives "124". "Б/Н" has no digits and, like no row at all, gives "1". Option "0"
    // leaves the number empty.
    const Case cases[] = {
        {nullptr, "17", "18"}, {"-1", "A17", "18"},     {nullptr, "12/3", "124"},
        {nullptr, "Б/Н", "1"}, {nullptr, nullptr, "1"}, {"0", "17", ""},
    };
    int key = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Clears the earlier case's kind-11 rows, so that the case's own row is the newest.
        store.exec("DELETE FROM OPER WHERE TYP=11");
        if (c.newestNumber)
            addExpense(++key, "2024-03-01", 10, "1", QString::fromUtf8(c.newestNumber));
        WriteStoreOption(*dm, "PayIssueAutoNum", c.option ? QString(c.option) : QString());
        QPointer<TfrmPaymentIssue> editor = openEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->edtNum->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Расход № ") + QString::fromUtf8(c.expected));
        // Closing an unsaved new editor asks whether to discard. The queued Yes lets the close go
        // through.
        messages.answer(MessageService::Yes);
        editor->close();
        settle();
    }
}

// Every refusal shows exactly one message and keeps the editor open. The document row is never
// written, even after the discarding close.
TEST_F(MoneyEditorTest, SavingRefusalsKeepTheWindowOpenAndWriteNothing)
{
    struct Case {
        const char* name;
        const char* reason; // typed into the reason box
        const char* sum;
        Kind kind;
        const char* caption;
        QString text;
    };
    const Case cases[] = {
        {"SupplierPayment", "Оплата поставщику", "10", Kind::Warning, "",
         "Создание вручную документа Оплаты поставщику невозможно!\rДля этого выберите необходимую накладную и "
         "оплатите ее через кнопку \"Заплатили\"."},
        {"NoReason", "", "10", Kind::Question, "Сохранение", "Не указан тип платежа!"},
        {"NoSum", "Аренда", "", Kind::Question, "Сохранение", "Не указана сумма!"},
        // Beyond what the store keeps: refused before the engine's overflow.
        {"SumTooLarge", "Аренда", "99999999999999", Kind::Error, "", Msg::NumberTooLarge.arg("99999999999999")},
        {"SumBeyondMoney", "Аренда", "99999999999999999999999", Kind::Error, "",
         Msg::NumberTooLarge.arg("99999999999999999999999")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QPointer<TfrmPaymentIssue> editor = openEditor();
        ASSERT_TRUE(editor);
        const int key = editor->documentKey();
        // The reason is typed through the reason box before the sum, as a user fills the form.
        fill(*editor, QString::fromUtf8(c.reason), QString::fromUtf8(c.sum));
        editor->actSave->trigger();
        settle();
        // ASSERT stops this case if the window is gone, because the checks and the close below
        // need a live editor.
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.shown[0].kind, c.kind);
        EXPECT_EQ(messages.shown[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(messages.shown[0].text, c.text);
        EXPECT_TRUE(moneyRow(key).isEmpty());
        // Closing unsaved asks, writes nothing and leaves no history.
        messages.answer(MessageService::Yes);
        editor->close();
        settle();
        EXPECT_FALSE(editor);
        EXPECT_TRUE(moneyRow(key).isEmpty());
        // A new document that was never saved leaves no visit in HISTORY when it is discarded.
        EXPECT_EQ(historyRows(key), 0);
    }
}

// Answering No to "Отменить изменения?" cancels the close. The editor stays alive and visible
// after one question.
TEST_F(MoneyEditorTest, ClosingWithChangesAsksAndStaysOnNo)
{
    QPointer<TfrmPaymentIssue> editor = openEditor();
    ASSERT_TRUE(editor);
    messages.answer(MessageService::No);
    editor->actClose->trigger();
    settle();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Закрытие");
    EXPECT_EQ(messages.shown[0].text, "Отменить изменения?");
}

// An existing document opens read-only. Correct and Delete are offered, and Save is hidden.
TEST_F(MoneyEditorTest, AnExistingDocumentOpenedAndClosedWritesOneHistoryRow)
{
    addExpense(600, "2024-03-10", 11, "250", "7", "Зарплата");
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->headerEditable());
    EXPECT_FALSE(editor->actSave->isVisible());
    EXPECT_TRUE(editor->actCorrect->isVisible());
    EXPECT_TRUE(editor->actDelete->isVisible());
    EXPECT_EQ(editor->edtNum->text(), "7");
    EXPECT_EQ(editor->edtDat1->text(), "10.03.2024");
    // The stored 250 is shown with two decimals and a decimal comma.
    EXPECT_EQ(editor->edtSum->text(), "250,00");
    EXPECT_EQ(editor->cmbReason->currentText(), "Зарплата");
    EXPECT_EQ(editor->edtPurpose->text(), "Зарплата");
    EXPECT_EQ(editor->windowTitle(), "Расход № 7");
    editor->actClose->trigger();
    settle();
    EXPECT_FALSE(editor);
    // Nothing was changed, so closing asks nothing and only records the visit.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(store.rows("SELECT TYP,LUSER,NUM,SUM1,DAT1 FROM HISTORY WHERE LDOC=600"),
              (QList<QStringList>{{"11", "1", "7", "250", "2024-03-10T00:00:00"}}));

    // Without a logged-on user nothing is recorded.
    dm->CurrentUserKey = 0;
    editor = openEditor(600);
    ASSERT_TRUE(editor);
    editor->close();
    settle();
    EXPECT_EQ(historyRows(600), 1);
}

// After Correct, the same key is rewritten. The number becomes "7а", the sum 300 and the reason
// 10. PURP1 stays "Зарплата" because a typed purpose is not replaced by the reason's suggestion.
TEST_F(MoneyEditorTest, CorrectionRewritesTheRowAndRecordsOneHistoryRow)
{
    addExpense(600, "2024-03-10", 11, "250", "7", "Зарплата");
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    editor->actCorrect->trigger();
    EXPECT_TRUE(editor->headerEditable());
    EXPECT_TRUE(editor->actSave->isVisible());
    EXPECT_FALSE(editor->actCorrect->isVisible());
    EXPECT_FALSE(editor->actDelete->isVisible());
    editor->edtNum->setText("7а");
    fill(*editor, "Аренда", "300");
    editor->actSave->trigger();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(moneyRow(600), (QStringList{"11", "7а", "2024-03-10T00:00:00", "300", "10", "Зарплата", QString(), QString()}));
    // The correction with its save and close leaves one HISTORY row for the document, not one per
    // step.
    EXPECT_EQ(historyRows(600), 1);
}

TEST_F(MoneyEditorTest, AMissingDocumentIsReportedAndTheWindowGoes)
{
    // Key 999 has no OPER row, so OpenWithin fails, openEditor settles, and the editor shows one
    // message and closes itself.
    QPointer<TfrmPaymentIssue> editor = openEditor(999);
    settle();
    EXPECT_FALSE(editor);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Документ не существует!");
    EXPECT_EQ(historyRows(999), 0);
}

TEST_F(MoneyEditorTest, ADocumentIncludedInReportsIsNeitherCorrectedNorDeleted)
{
    addExpense(600, "2024-03-10", 11, "250", "7");
    // ARC=1 marks the row as included in reports. Both Correct and Delete then refuse with an
    // Error message.
    store.exec("UPDATE OPER SET ARC=1 WHERE PRKEY=600");
    const QList<QStringList> before = store.snapshot();
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    editor->actCorrect->trigger();
    EXPECT_FALSE(editor->headerEditable());
    editor->actDelete->trigger();
    settle();
    ASSERT_TRUE(editor);
    ASSERT_EQ(messages.shown.size(), 2);
    for (const auto& shown : messages.shown)
        EXPECT_EQ(shown.kind, Kind::Error);
    EXPECT_EQ(messages.shown[0].text,
              "Документ включен в отчеты.\rЕго нельзя корректировать.\r\rИсключите документ из отчета для внесения изменений.");
    EXPECT_EQ(messages.shown[1].text,
              "Документ включен в отчеты.\rЕго нельзя удалить.\r\rИсключите документ из отчета для удаления.");
    // The unchanged snapshot shows that neither refusal wrote anything.
    EXPECT_EQ(store.snapshot(), before);
}

TEST_F(MoneyEditorTest, DeletingAsksAndLeavesNoHistory)
{
    addExpense(600, "2024-03-10", 11, "250", "7");
    addExpense(601, "2024-03-11", 11, "50", "8");
    // No: the document stays and its visit is recorded.
    messages.answer(MessageService::No);
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    editor->actDelete->trigger();
    settle();
    EXPECT_FALSE(editor);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Удаление");
    EXPECT_EQ(messages.shown[0].text, "Вы уверенны, что хотите удалить документ?");
    EXPECT_FALSE(moneyRow(600).isEmpty());
    EXPECT_EQ(historyRows(600), 1);
    // Yes: the document and its history go, and no history row is added.
    messages.answer(MessageService::Yes);
    editor = openEditor(601);
    ASSERT_TRUE(editor);
    editor->actDelete->trigger();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_TRUE(moneyRow(601).isEmpty());
    EXPECT_EQ(historyRows(601), 0);
}

// Supplier payments and prepayments open in this editor read-only. They can be deleted but not
// corrected.
TEST_F(MoneyEditorTest, PaymentsAndPrepaymentsAreViewedButNotCorrected)
{
    addIncome(1, "2024-03-01", 101, "12", "200", "250", QString());
    addPayment(600, "2024-03-05", 1, "80");
    addPrepayment(601, "2024-03-06", 102, "40");
    for (const int key : {600, 601}) {
        SCOPED_TRACE(key);
        QPointer<TfrmPaymentIssue> editor = openEditor(key);
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->actCorrect->isVisible());
        EXPECT_TRUE(editor->actDelete->isVisible());
        editor->close();
        settle();
    }
    // Deleting the payment lowers the document's paid sum.
    messages.answer(MessageService::Yes);
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    editor->actDelete->trigger();
    settle();
    EXPECT_TRUE(moneyRow(600).isEmpty());
    // Deleting the 80 payment linked to incoming document 1 brings that document's paid state back
    // to "0".
    EXPECT_EQ(paidState(1).value(0), "0");
}

// The report kinds cover different rows. Kind 101 (cash) covers payments, prepayments and
// expenses. Kind 5 (suppliers) covers payments and prepayments only. Kind 6, as tested, covers a
// payment not at all.
TEST_F(MoneyEditorTest, DeletingWhatASavedReportCoversIsRefusedAsCancellingIs)
{
    struct Case {
        const char* name;
        int reportKind;
        const char* row; // "payment", "prepayment", "expense"
        const char* refusal; // empty: deleted
    };
    const Case cases[] = {
        {"PaymentInCashReport", 101, "payment", "Оплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        {"PrepaymentInCashReport", 101, "prepayment", "Предоплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        {"ExpenseInCashReport", 101, "expense", "Оплата включена в отчет по кассе!\rУдалите отчет по кассе."},
        {"PaymentInSuppliersReport", 5, "payment", "Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам."},
        {"PrepaymentInSuppliersReport", 5, "prepayment",
         "Оплата включена в отчет по поставщикам!\rУдалите отчет по поставщикам."},
        {"ExpenseInSuppliersReport", 5, "expense", ""},
        {"PaymentInBuyersReport", 6, "payment", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Removes the previous case's report and money rows, and incoming document 1, so that each
        // case starts from the same rows.
        store.exec({"DELETE FROM OPER WHERE TYP IN (11,5,6,101)", "DELETE FROM OPER WHERE TYP=1"});
        addIncome(1, "2024-03-01", 101, "12", "200", "250", QString());
        // The report period 01.03–10.03 contains the row dated 05.03.
        addReport(700, c.reportKind, "2024-03-01", "2024-03-10");
        const std::string row = c.row;
        if (row == "payment")
            addPayment(600, "2024-03-05", 1, "80");
        else if (row == "prepayment")
            addPrepayment(600, "2024-03-05", 102, "40");
        else
            addExpense(600, "2024-03-05", 10, "40");
        // The snapshot taken before the delete proves that a refusal writes nothing.
        const QList<QStringList> before = store.snapshot();
        messages.answer(MessageService::Yes);
        QPointer<TfrmPaymentIssue> editor = openEditor(600);
        ASSERT_TRUE(editor);
        editor->actDelete->trigger();
        settle();
        const QString refusal = QString::fromUtf8(c.refusal);
        // An empty refusal means the queued Yes goes through: the window closes and row 600 is
        // gone.
        if (refusal.isEmpty()) {
            EXPECT_FALSE(editor);
            EXPECT_TRUE(moneyRow(600).isEmpty());
            continue;
        }
        // Refused before the question: the window stays, nothing is written.
        ASSERT_TRUE(editor);
        ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.shown[0].kind, Kind::Warning);
        EXPECT_EQ(messages.shown[0].text, refusal);
        EXPECT_EQ(store.snapshot(), before);
        editor->close();
        settle();
    }
}

// The document is captured after the editor's checks would pass. A cash report is then added
// before DeleteMoneyDocument runs, so the deletion itself must check again and throw ReportCovers.
TEST_F(MoneyEditorTest, AReportSavedWhileTheWindowWasOpenStillStopsTheDeletion)
{
    addExpense(600, "2024-03-05", 10, "40");
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    // The check passes, the user is asked, and meanwhile a cash report is saved.
    messages.answer(MessageService::Yes);
    const trade::MoneyDocument document = editor->document();
    addReport(700, 101, "2024-03-01", "2024-03-10");
    try {
        trade::DeleteMoneyDocument(*dm, document);
        ADD_FAILURE() << "deleted";
    } catch (const trade::TradeError& e) {
        EXPECT_EQ(e.reason(), trade::TradeError::Reason::ReportCovers);
    }
    EXPECT_FALSE(moneyRow(600).isEmpty());
}

// The reason box lists the kind-2 reasons by name, without the "?"-prefixed one and without the
// kind-1 "Возврат". The purpose follows the reason only while it is empty.
TEST_F(MoneyEditorTest, ReasonsOfferedAndThePurposeSuggestion)
{
    addExpense(600, "2024-03-01", 10, "100", "1", "Аренда за февраль");
    addExpense(601, "2024-03-05", 10, "100", "2", "Аренда за март");
    addExpense(602, "2024-03-06", 12, "5", "3", "Старый склад");
    QPointer<TfrmPaymentIssue> editor = openEditor();
    ASSERT_TRUE(editor);
    // Money-out reasons not hidden, by name.
    EXPECT_EQ(editor->cmbReason->listedNames(), (QStringList{"Аренда", "Зарплата", "Оплата поставщику"}));
    // An empty purpose takes the latest one of the reason; a typed one stays.
    chooseReason(*editor, "Аренда");
    // "Аренда за март" comes from row 601 (05.03), which is newer than row 600 (01.03) with the
    // same reason 10.
    EXPECT_EQ(editor->edtPurpose->text(), "Аренда за март");
    editor->edtPurpose->setText("Своё");
    chooseReason(*editor, "Зарплата");
    EXPECT_EQ(editor->edtPurpose->text(), "Своё");
    // "Зарплата" is reason key 11. Choosing it changes the reason but not the typed purpose
    // "Своё".
    EXPECT_EQ(editor->document().reason, 11);
    // Leaving the box empty clears the reason.
    chooseReason(*editor, "");
    EXPECT_EQ(editor->document().reason, 0);
    EXPECT_EQ(editor->cmbReason->currentText(), "");
    messages.answer(MessageService::Yes);
    editor->close();
    settle();

    // A document with a hidden reason still shows its name.
    editor = openEditor(602);
    ASSERT_TRUE(editor);
    // Row 602 has reason 12, whose name starts with "?". The name is shown for this document even
    // though it is not offered in the list.
    EXPECT_EQ(editor->cmbReason->currentText(), "?Старый склад");
}

// A name that is not in the list first asks "Создать новый тип?". Ok opens the quick-add dialog.
TEST_F(MoneyEditorTest, ANewReasonIsMadeThroughTheQuickAddDialog)
{
    QPointer<TfrmPaymentIssue> editor = openEditor();
    ASSERT_TRUE(editor);
    // Confirmed: the dialog shows the typed name and "Затраты" set.
    messages.answer(MessageService::Ok);
    // The runner stands in for showing the dialog modally. It checks the prefilled dialog and
    // presses OK.
    VocsModal::SetRunner([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmVocsInsertReasonIssue&>(window);
        EXPECT_EQ(dialog.windowTitle(), "Новый тип расхода");
        EXPECT_EQ(dialog.edtReason->text(), "Связь");
        EXPECT_TRUE(dialog.chkExpence->isChecked());
        dialog.btnOK->click();
    });
    chooseReason(*editor, "Связь");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Создать новый тип?");
    const QList<QStringList> made = store.rows("SELECT PRKEY,TYP,FEXPENCE FROM REASONS WHERE REASON='Связь'");
    ASSERT_EQ(made.size(), 1);
    // The new reason is saved with TYP 2, and FEXPENCE 1 because the "Затраты" box was checked.
    // Its key becomes the document's reason.
    EXPECT_EQ(made[0].mid(1), (QStringList{"2", "1"}));
    EXPECT_EQ(editor->document().reason, made[0][0].toInt());
    EXPECT_EQ(editor->cmbReason->currentText(), "Связь");
    EXPECT_TRUE(editor->cmbReason->listedNames().contains("Связь"));

    // Refused: the box is emptied and no reason is set.
    messages.clear();
    // Cancel at the question opens no dialog. The box is emptied and no REASONS row is added.
    messages.answer(MessageService::Cancel);
    chooseReason(*editor, "Прочее");
    EXPECT_EQ(editor->document().reason, 0);
    EXPECT_EQ(editor->cmbReason->currentText(), "");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM REASONS WHERE REASON='Прочее'"), "0");

    // An empty name in the dialog: refused there, nothing saved.
    messages.clear();
    messages.answer(MessageService::Ok);
    // This runner empties the name before OK, so the dialog shows a second message, an Error, and
    // saves no row.
    VocsModal::SetRunner([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmVocsInsertReasonIssue&>(window);
        dialog.edtReason->clear();
        dialog.btnOK->click();
    });
    chooseReason(*editor, "Налоги");
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].kind, Kind::Error);
    EXPECT_EQ(messages.shown[1].caption, "Ошибка");
    EXPECT_EQ(messages.shown[1].text, "Не заполнены ключевые поля");
    EXPECT_EQ(editor->document().reason, 0);
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM REASONS WHERE REASON='Налоги' OR REASON=''"), "0");
}

// Two open-and-close visits leave two HISTORY rows, which the history dialog then lists.
TEST_F(MoneyEditorTest, HistoryListsTheVisits)
{
    addExpense(600, "2024-03-10", 11, "250", "7");
    for (int i = 0; i < 2; ++i) {
        QPointer<TfrmPaymentIssue> editor = openEditor(600);
        ASSERT_TRUE(editor);
        editor->close();
        settle();
    }
    EXPECT_EQ(historyRows(600), 2);
    QPointer<TfrmPaymentIssue> editor = openEditor(600);
    ASSERT_TRUE(editor);
    QStringList titles;
    QStringList sums;
    // The grid-select runner reads the column titles and the SUM1 values while the dialog is open.
    // It is reset afterwards so that it does not leak into later tests.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "История работы с документом");
        for (int c = 0; c < dialog.dbgrdSelect->gridColumnCount(); ++c)
            titles << dialog.dbgrdSelect->model()->headerData(c, Qt::Horizontal).toString();
        sums = columnTexts(*dialog.qrySelect, "SUM1");
    });
    editor->actHistory->trigger();
    GridSelectModal::SetRunner({});
    EXPECT_EQ(titles, (QStringList{"Дата / Время", "Пользователь", "Дата докум.", "№ докум.", "Сумма"}));
    EXPECT_EQ(sums, (QStringList{"250", "250"}));
}

} // namespace
