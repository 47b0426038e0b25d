// The reasons catalogs "Типы расходов" and "Типы платежей" on a real store.
#include "MoneyStoreTest.h"

#include "PrjForms/Vocs/VocsReasons.h"
#include "db/Query.h"
#include "support/KeyInput.h"
#include "widgets/DBGrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Fixture on the money store: openPage builds a catalog page on the shared module dm and is used
// by each test below, while listedNames reads what the page currently lists.
class ReasonsCatalogTest : public MoneyStoreTest {
protected:
    // Builds the page on dm, gives it a fixed 900×700 size and runs showStep before returning it,
    // so the test reads the page as it stands after being shown; the caller owns the page and it
    // is destroyed with the unique_ptr.
    template <class Page>
    std::unique_ptr<Page> openPage()
    {
        auto page = std::make_unique<Page>(*dm);
        page->resize(900, 700);
        page->showStep();
        return page;
    }

    // Reads the REASON column of the page's select query in its current order, so the result
    // follows whatever filter and show-hidden state the page has at the moment of the call.
    static QStringList listedNames(TfrmVocs& page) { return columnTexts(*page.qrySelect, "REASON"); }
};

TEST_F(ReasonsCatalogTest, EachCatalogListsItsKindOfReasons)
{
    auto issue = openPage<TfrmVocsReasonsIssue>();
    EXPECT_EQ(issue->caption(), "Типы расходов");
    EXPECT_EQ(listedNames(*issue), (QStringList{"Аренда", "Зарплата", "Оплата поставщику"}));
    EXPECT_EQ(issue->dbgrdBrowse->model()->headerData(0, Qt::Horizontal).toString(), "Тип расхода");
    EXPECT_EQ(qobject_cast<QLabel*>(issue->fieldsLayout->labelForField(issue->edtReason))->text(), "* Тип расхода");
    // With actShowHide ticked the list holds only the hidden row, whose stored name carries the
    // leading "?", and none of the three visible names; unticking it restores the normal list
    // before the filter is tried.
    issue->actShowHide->setChecked(true);
    EXPECT_EQ(listedNames(*issue), QStringList{"?Старый склад"});
    issue->actShowHide->setChecked(false);
    // The upper-case filter "ЗАР" is expected to match "Зарплата", so the match ignores case;
    // RefreshList has to be called after setting the text for the list to change.
    issue->edtFilter->setText("ЗАР");
    issue->RefreshList();
    EXPECT_EQ(listedNames(*issue), QStringList{"Зарплата"});

    // A second page on the same store: the income catalog lists its own reasons, with a caption
    // and column header of its own.
    auto income = openPage<TfrmVocsReasons>();
    EXPECT_EQ(income->caption(), "Типы платежей");
    EXPECT_EQ(listedNames(*income), (QStringList{"Возврат", "Оплата продажи"}));
    EXPECT_EQ(income->dbgrdBrowse->model()->headerData(0, Qt::Horizontal).toString(), "Тип платежа");
}

TEST_F(ReasonsCatalogTest, ANewExpenseTypeCountsAsCostsUnlessUnchecked)
{
    auto page = openPage<TfrmVocsReasonsIssue>();
    page->actAdd->trigger();
    // The key is read right after actAdd, before saving, and is the key the new row is later
    // stored under.
    const int key = page->currentKey();
    EXPECT_TRUE(page->chkExpence->isChecked());
    EXPECT_TRUE(page->chkExpence->isEnabled());
    TypeText(page->edtReason, "Связь");
    page->btnEditOK->click();
    // A new expense type is expected to be stored with TYP 2, FEXPENCE 1 and CANDELETE 1, the
    // box's ticked state written as 1.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,REASON,FEXPENCE,CANDELETE FROM REASONS WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"2", "Связь", "1", "1"}}));

    // Opening a row shows its box; a click in the correction writes it.
    ASSERT_TRUE(page->qrySelect->locate("REASON", "Зарплата"));
    page->actOpen->trigger();
    // An existing row opened for viewing shows its stored FEXPENCE (unticked for "Зарплата") with
    // the box disabled; only after actEdit does a click reach it and OK write 1 to row 11.
    EXPECT_FALSE(page->chkExpence->isChecked());
    EXPECT_FALSE(page->chkExpence->isEnabled());
    page->actEdit->trigger();
    page->chkExpence->click();
    page->btnEditOK->click();
    EXPECT_EQ(store.scalar("SELECT FEXPENCE FROM REASONS WHERE PRKEY=11"), "1");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(ReasonsCatalogTest, RefusalsKeepTheRows)
{
    // The expense document created here is what makes the database refuse to delete "Аренда" in
    // the second case below.
    addExpense(600, "2024-03-01", 10, "5");
    auto page = openPage<TfrmVocsReasonsIssue>();
    // No name.
    page->actAdd->trigger();
    const int key = page->currentKey();
    // OK with an empty name gives only the warning, leaves the page in edit mode and stores
    // nothing under the new key; cancel is then needed before rows can be opened.
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList{"Должно быть указано название!"});
    EXPECT_TRUE(page->onEditPage());
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM REASONS WHERE PRKEY=%1").arg(key)), "0");
    page->btnEditCancel->click();

    // Built in, or used by a document: the database refuses.
    struct Case {
        const char* name;
        const char* exception;
    };
    for (const Case c : {Case{"Оплата поставщику", "Этот тип платежа удалять нельзя!"},
                         Case{"Аренда", "Нельзя удалить даный тип платежа! Он используется в документах!"}}) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ASSERT_TRUE(page->qrySelect->locate("REASON", QString::fromUtf8(c.name)));
        page->actOpen->trigger();
        // The delete confirmation is answered Yes, so two messages are expected: shown[0] is the
        // question and shown[1] carries the database's refusal text, which is matched with
        // contains rather than equality.
        messages.answer(MessageService::Yes);
        page->actDelete->trigger();
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_TRUE(messages.shown[1].text.contains(QString::fromUtf8(c.exception))) << messages.shown[1].text.toStdString();
        // The row count by name stays at one after each refused delete.
        EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM REASONS WHERE REASON='%1'").arg(QString::fromUtf8(c.name))),
                  "1");
    }
}

TEST_F(ReasonsCatalogTest, HidingAReasonTakesItOutOfTheEditorsBox)
{
    addExpense(600, "2024-03-01", 11, "5");
    auto page = openPage<TfrmVocsReasonsIssue>();
    ASSERT_TRUE(page->qrySelect->locate("REASON", "Зарплата"));
    page->actOpen->trigger();
    EXPECT_EQ(page->actHide->text(), "Скрыть");
    // Hiding renames the row with a leading "?" and drops it from the visible list, leaving the
    // other two names.
    page->actHide->trigger();
    EXPECT_EQ(store.scalar("SELECT REASON FROM REASONS WHERE PRKEY=11"), "?Зарплата");
    EXPECT_EQ(listedNames(*page), (QStringList{"Аренда", "Оплата поставщику"}));

    // QPointer because the editor may be deleted when closed; hidden key 11 must not appear among
    // the reasons its box offers for a new document.
    QPointer<TfrmPaymentIssue> editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->reasons().isEmpty());
    for (const trade::ReasonName& reason : editor->reasons())
        EXPECT_NE(reason.key, 11);
    // Yes answers the closing prompt; settle lets pending events run before the editor is opened
    // again.
    messages.answer(MessageService::Yes);
    editor->close();
    settle();
    // The existing document 600 reopens with its reason still 11, although that reason is hidden
    // from the box.
    editor = openEditor(600);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->document().reason, 11);
}

} // namespace
