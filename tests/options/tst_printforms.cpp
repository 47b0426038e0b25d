// The simple print-form table, the switched-on forms of an editor and the
// dialog that switches them.
#include "OptionsTestStore.h"

#include "Options/PrintFormsDialog.h"

#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "options/OptionMessages.h"
#include "options/OptionNames.h"
#include "options/PrintForms.h"

#include <QListWidget>

namespace {

// Checks the fixed print-form table, the per-editor lists of switched-on forms, and the dialog
// that turns forms on and off. Each switch is a stored option keyed by editor and report class,
// where "-1" means on and "0" means off. PrintFormsTest writes these switches directly. The
// queries then read them back, either through a StoreOptions built on the test data module or
// through the overloads that use the global data module. The dialog test ticks items, accepts, and
// reads the stored options to see what was written.
TEST(PrintFormTableTest, HasTheFixedRowsInOrder)
{
    const QList<PrintFormRow>& t = PrintFormTable();
    ASSERT_EQ(t.size(), 39);
    QList<int> sections;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].isSection()) {
            sections << i;
            EXPECT_TRUE(t[i].editorClass.isEmpty());
            EXPECT_TRUE(t[i].reportClass.isEmpty());
        } else {
            EXPECT_FALSE(t[i].editorClass.isEmpty());
            EXPECT_FALSE(t[i].reportClass.isEmpty());
        }
    }
    // The sections are the rows with both class names empty. Every row after a section up to the
    // next one belongs to it; for example, section 3 and section 17 enclose the 13 issue forms in
    // rows 4 to 16.
    EXPECT_EQ(sections, (QList<int>{0, 3, 17, 21, 25, 28, 30, 32, 35, 37}));

    struct Row {
        int index;
        const char* caption;
        const char* editor;
        const char* report;
    };
    const Row rows[] = {
        {0, "Приход", "", ""},
        {1, "Приходная накладная", "TfrmDocOperDetailIncome", "TqrepIncome"},
        {2, "Ценники", "TfrmDocOperDetailIncome", "TqrepIncome2"},
        {6, "Расходная накладная ТОРГ-12 (Россия)", "TfrmDocOperDetailIssue", "TqrepIssue_ru_torg12"},
        {14, "Расходная товарно-транспортная накладная (Украина)", "TfrmDocOperDetailIssue", "TqrepIssue_ua_TTN"},
        {16, "Налоговая накладная (Украина)", "TfrmDocOperDetailIssue", "TqrepIssue_ua_TAX"},
        {19, "Товарный чек для принтера чеков", "TfrmDocOperDetailCheque", "TqrepCashier_ru_76"},
        {21, "Окно кассира", "", ""},
        {24, "Товарный чек (Украина)", "TfrmIssueOperCashier", "TqrepCashier_ua"},
        {27, "Печать карточки", "TfrmKartBrowser2", "TqrepKartHistory"},
        {29, "Заказ", "TfrmDemandPane", "TqrepDemand"},
        {31, "Заявка", "TfrmDocOrder", "TqrepOrder"},
        {33, "Списание сырья на производство", "TfrmDocProduced", "TqrepProduction_WriteOffOfGoods"},
        {34, "Произведено", "TfrmDocProduced", "TqrepProduction_AdmissionAfter"},
        {36, "Ценники", "TfrmVocsTvr", "TqrepIncome2"},
        {38, "Список товара для переучета", "TfrmDocInventory", "TqrepInventoryList"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(t[r.index].caption, QString::fromUtf8(r.caption));
        EXPECT_EQ(t[r.index].editorClass, r.editor);
        EXPECT_EQ(t[r.index].reportClass, r.report);
    }
    // The option name is "Print.Use_" followed by the editor class, an underscore, and the report
    // class.
    EXPECT_EQ(t[1].optionName(), "Print.Use_TfrmDocOperDetailIncome_TqrepIncome");
}

// Fixture that adds a helper for writing one form's switch into the test store.
class PrintFormsTest : public OptionsStoreTest {
protected:
    void switchForm(const QString& editor, const QString& report, bool on)
    {
        // Writes the same "-1" or "0" text that the dialog stores, so this has the same effect as
        // ticking or unticking the form.
        WriteStoreOption(*dm, OptionName::PrintFormSwitch(editor, report), on ? "-1" : "0");
    }
};

TEST_F(PrintFormsTest, EnabledFormsOfAnEditorInTableOrder)
{
    const StoreOptions o(*dm);
    struct Case {
        const char* editor;
        QStringList captions;
    };
    const Case cases[] = {
        {"TfrmDocOperDetailIncome", {"Приходная накладная", "Ценники"}},
        {"TfrmDocOperDetailCheque", {"Товарный чек (Россия)", "Товарный чек для принтера чеков", "Товарный чек (Украина)"}},
        {"TfrmKartBrowser", {"Остатки склада"}},
        {"TfrmDocInventory", {"Список товара для переучета"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        EXPECT_EQ(EnabledPrintForms(o, c.editor), c.captions);
        EXPECT_EQ(EnabledPrintFormCount(o, c.editor), c.captions.size());
    }
    // In the fresh store every issue form counts as on, so the count is all 13 rows of that
    // section.
    EXPECT_EQ(EnabledPrintFormCount(o, "TfrmDocOperDetailIssue"), 13);
    EXPECT_EQ(EnabledPrintFormClass(o, "TfrmDocOperDetailIssue", 0), "TqrepIssue");
    EXPECT_EQ(EnabledPrintFormClass(o, "TfrmDocOperDetailIssue", 5), "TqrepIssue_ru_upd1");
    EXPECT_EQ(EnabledPrintFormClass(o, "TfrmDocOperDetailIssue", 6), "TqrepIssue_ru_upd2");
    EXPECT_EQ(EnabledPrintFormClass(o, "TfrmDocOperDetailIssue", 12), "TqrepIssue_ua_TAX");
    // An index past the last enabled form gives an empty class name, not an error.
    EXPECT_EQ(EnabledPrintFormClass(o, "TfrmDocOperDetailIssue", 13), "");

    // Switching some off moves the later ones up.
    switchForm("TfrmDocOperDetailIssue", "TqrepIssue", false);
    switchForm("TfrmDocOperDetailIssue", "TqrepIssue_ru_torg12", false);
    // The list starts with an entry so the check can show that the call replaces the contents
    // rather than appending to them.
    QStringList list{"stale"};
    EnabledPrintForms("TfrmDocOperDetailIssue", list); // global data module
    EXPECT_EQ(list.size(), 11);
    EXPECT_EQ(list.first(), QStringLiteral("Расходная накладная с НДС"));
    // Two forms are off, so 11 remain, and index 0 now maps to the form that used to be at index
    // 2.
    EXPECT_EQ(EnabledPrintFormCount("TfrmDocOperDetailIssue"), 11);
    EXPECT_EQ(EnabledPrintFormClass("TfrmDocOperDetailIssue", 0), "TqrepIssueNDS");
    EXPECT_EQ(EnabledPrintFormClass("TfrmDocOperDetailIssue", 1), "TqrepIssue_ru_TN");
}

TEST_F(PrintFormsTest, NoEnabledFormIsAnError)
{
    switchForm("TfrmDocOperDetailIncome", "TqrepIncome", false);
    switchForm("TfrmDocOperDetailIncome", "TqrepIncome2", false);
    QStringList list{"stale"};
    try {
        EnabledPrintForms(StoreOptions(*dm), "TfrmDocOperDetailIncome", list);
        FAIL() << "no error";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нет подключенных простых печатных форм! Подключите их в опциях программы."));
    }
    // The call clears the list before it throws, so no stale entry is left behind.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(EnabledPrintFormCount(StoreOptions(*dm), "TfrmDocOperDetailIncome"), 0);
    // An editor with no rows at all is handled the same way as one whose forms are all switched
    // off.
    EXPECT_THROW(EnabledPrintForms(StoreOptions(*dm), "TfrmNoSuchEditor"), UserError);
    // The same form of another editor is not touched.
    EXPECT_EQ(EnabledPrintForms(StoreOptions(*dm), "TfrmVocsTvr"), QStringList{QStringLiteral("Ценники")});
}

TEST_F(PrintFormsTest, DialogShowsEveryRowAndWritesTheTicks)
{
    switchForm("TfrmDocOrder", "TqrepOrder", false);
    // The dialog takes its initial ticks from the store, so the order form switched off above must
    // show as unchecked.
    TfrmPrintFormsDialog dialog(*dm);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Стандартные печатные формы"));
    const QList<PrintFormRow>& t = PrintFormTable();
    ASSERT_EQ(dialog.list()->count(), t.size());
    for (int i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        QListWidgetItem* item = dialog.item(i);
        EXPECT_EQ(item->text(), t[i].caption);
        // Section rows are shown with their caption but cannot be checked, so only the 29 form
        // rows can carry a switch.
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsUserCheckable), !t[i].isSection());
        if (!t[i].isSection()) {
            // Index 31 is the order form switched off before the dialog was built; every other
            // form was still on.
            EXPECT_EQ(item->checkState(), i == 31 ? Qt::Unchecked : Qt::Checked);
        }
    }

    dialog.item(31)->setCheckState(Qt::Checked); // Заявка
    dialog.item(1)->setCheckState(Qt::Unchecked); // Приходная накладная
    dialog.item(38)->setCheckState(Qt::Unchecked); // Список товара для переучета
    // Accepting is what writes the ticks; changing the check state alone does not reach the store.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A normal accept shows no message, even though the inventory editor is left with no enabled
    // form.
    EXPECT_TRUE(messages.shown.isEmpty());

    EXPECT_EQ(stored("Print.Use_TfrmDocOrder_TqrepOrder"), "-1");
    EXPECT_EQ(stored("Print.Use_TfrmDocOperDetailIncome_TqrepIncome"), "0");
    EXPECT_EQ(stored("Print.Use_TfrmDocInventory_TqrepInventoryList"), "0");
    EXPECT_EQ(stored("Print.Use_TfrmDocOperDetailIncome_TqrepIncome2"), "-1");
    EXPECT_EQ(EnabledPrintForms(StoreOptions(*dm), "TfrmDocOperDetailIncome"), QStringList{QStringLiteral("Ценники")});
    EXPECT_THROW(EnabledPrintForms(StoreOptions(*dm), "TfrmDocInventory"), UserError);
    // Every form has its switch now, the owner's other entries are kept.
    EXPECT_EQ(stored("StoreCapt"), QStringLiteral("Тестовый склад"));
    // Counts the forms whose switch is now present in the store, including those left unchanged in
    // the dialog.
    int switches = 0;
    for (const PrintFormRow& row : t)
        switches += row.isSection() ? 0 : isStored(row.optionName());
    EXPECT_EQ(switches, 29);
}

} // namespace
