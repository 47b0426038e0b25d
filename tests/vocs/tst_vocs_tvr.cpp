/*
 * Tests the goods catalog page, its quick-add dialog and its group and price-tag helpers against a
 * test store that each test's fixture seeds with one group and five goods. Every test opens or
 * constructs a page, drives it through its actions, buttons and keys, then checks the stored rows,
 * the messages recorded by `messages` and the widgets' state. Where a window runs modally
 * (picking, quick add, choosing a group), the lambda given to VocsModal::SetRunner plays the user
 * at that point, and the call that opened the window returns only after it. The store, `dm` and
 * `messages` come from VocsStoreTest and hold for the whole test, so loops inside one test see
 * each other's saved rows.
 */
#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsGroups.h"
#include "PrjForms/Vocs/VocsInsertTvr.h"
#include "PrjForms/Vocs/VocsRegistration.h"
#include "PrjForms/Vocs/VocsTvr.h"
#include "core/UserError.h"
#include "options/StoreOptions.h"
#include "support/Screens.h"
#include "support/TestPaneHost.h"
#include "widgets/FormKeys.h"
#include "widgets/FormRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

namespace {

// Compared whole, including the three exclamation marks, so any change to the page's wording
// breaks the new-like test.
const QString kLikeRefusal
    = QStringLiteral("Название товара, созданного по подобию, должно отличаться от названия товара-прототипа!!!");

class GoodsPageTest : public VocsStoreTest {
protected:
    // The base SetUp runs first so the store exists before the seed statements are executed.
    void SetUp() override
    {
        VocsStoreTest::SetUp();
        // Seed: group 10; goods 1 in group 10 allowed below zero; goods 2 plain in default group
        // 0; goods 3 a service; goods 4 named with a leading '?', the mark of a hidden row; goods
        // 5 with TYP=1, which the list leaves out. The generator is moved to 100 so keys handed
        // out for new goods cannot collide with the seeded keys 1 to 5.
        store.exec({QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (1,'Сок яблочный','л',10,0,1)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (2,'Хлеб белый','шт',0,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (3,'Доставка','усл',0,1,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (4,'?Старый товар','шт',0,0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,TYP) VALUES (5,'Торт','шт',0,1)"),
                    QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 100")});
    }

    // Returns one column of one TVR row as text; the field name and key are pasted into the SQL,
    // so pass only names the test itself controls.
    QString stored(int key, const QString& field) const
    {
        return store.scalar(QStringLiteral("SELECT %1 FROM TVR WHERE PRKEY=%2").arg(field).arg(key));
    }
};

// Attaches the page to a test pane host, saves a screenshot, then requires each visible captioned
// tool button to be at least 4 pixels wider than its caption text.
TEST_F(GoodsPageTest, ToolButtonsShowTheirWholeCaptions)
{
    auto host = std::make_unique<TestPaneHost>();
    auto* page = new TfrmVocsTvr(*dm, host.get());
    page->setPaneHost(host.get());
    page->Attach(std::make_unique<TPaneInfo>());
    SaveScreen(*host, QStringLiteral("goods-catalog"));
    const QList<QToolButton*> buttons = host->menuPanel->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* button : buttons) {
        // Hidden buttons and icon-only buttons are skipped, since their width says nothing about a
        // cut caption.
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 4) << button->text().toStdString();
    }
    // And the grid's titles theirs.
    QHeaderView* header = page->dbgrdBrowse->horizontalHeader();
    // Each grid column's section must be at least as wide as its title drawn in the header's font.
    for (int c = 0; c < page->dbgrdBrowse->gridColumnCount(); ++c) {
        const QString title = page->dbgrdBrowse->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), QFontMetrics(header->font()).horizontalAdvance(title)) << title.toStdString();
    }
}

TEST_F(GoodsPageTest, ListsVisibleOrdinaryGoodsByName)
{
    auto page = openPage<TfrmVocsTvr>();
    // Goods 4 (the '?' mark) and goods 5 (TYP=1) are absent, and the rest come sorted by name.
    EXPECT_EQ(listedNames(*page), (QStringList{"Доставка", "Сок яблочный", "Хлеб белый"}));
    EXPECT_EQ(page->caption(), "Товары");
    EXPECT_FALSE(page->onEditPage());
    EXPECT_TRUE(page->actAdd->isVisible());
    EXPECT_TRUE(page->actOpen->isVisible());
    EXPECT_TRUE(page->actShowHide->isVisible());
    // Edit and delete appear only once a row is opened; the picker panel shows only while the page
    // is picking.
    EXPECT_FALSE(page->actEdit->isVisible());
    EXPECT_FALSE(page->actDelete->isVisible());
    EXPECT_FALSE(page->pnlPicker->isVisible());
}

TEST_F(GoodsPageTest, ServiceAndBelowZeroColumnsReadYes)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Доставка"));
    // Flag columns read "Да" for 1 and an empty string for 0; GNAM is the name of the group in
    // LGROUP, here group 10.
    EXPECT_EQ(page->qrySelect->field("USLUG").displayText(), "Да");
    EXPECT_EQ(page->qrySelect->field("MINUS").displayText(), "");
    ASSERT_TRUE(moveToName(*page, "Сок яблочный"));
    EXPECT_EQ(page->qrySelect->field("MINUS").displayText(), "Да");
    EXPECT_EQ(page->qrySelect->field("GNAM").asString(), "Напитки");
}

TEST_F(GoodsPageTest, AddSavesNewGoodsInDefaultGroup)
{
    auto page = openPage<TfrmVocsTvr>();
    page->actAdd->trigger();
    ASSERT_TRUE(page->onEditPage());
    EXPECT_EQ(page->lblCurrOperation->text(), "Добавление");
    EXPECT_EQ(page->btnEditOK->text(), "Добавить");
    EXPECT_FALSE(page->actHide->isVisible());
    EXPECT_TRUE(page->edtName->isEnabled());
    EXPECT_EQ(page->edtGroup->text(), "По умолчанию");
    // The key is assigned when adding starts, and the saved row gets that same key, so it can be
    // read before the OK click.
    const int key = page->currentKey();
    TypeText(page->edtName, "Молоко");
    TypeText(page->edtEI, "л");
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    // A new goods row gets group 0 and both flags 0 unless the boxes are set.
    EXPECT_EQ(store.rows(QStringLiteral("SELECT LNAM,EI,LGROUP,USLUG,MINUS FROM TVR WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"Молоко", "л", "0", "0", "0"}}));
    EXPECT_EQ(page->qrySelect->field("LNAM").asString(), "Молоко");
}

TEST_F(GoodsPageTest, OpenShowsRowReadOnlyThenCorrectSaves)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Хлеб белый"));
    page->actOpen->trigger();
    ASSERT_TRUE(page->onEditPage());
    // The view and correction labels start with a space and the add label does not; the texts are
    // compared exactly.
    EXPECT_EQ(page->lblCurrOperation->text(), " Просмотр");
    EXPECT_EQ(page->btnEditOK->text(), "OK");
    EXPECT_FALSE(page->edtName->isEnabled());
    EXPECT_TRUE(page->actEdit->isVisible());
    EXPECT_TRUE(page->actDelete->isVisible());
    EXPECT_TRUE(page->actHide->isVisible());
    EXPECT_EQ(page->actHide->text(), "Скрыть");
    EXPECT_EQ(page->edtName->text(), "Хлеб белый");
    page->actEdit->trigger();
    EXPECT_EQ(page->lblCurrOperation->text(), " Коррекция");
    EXPECT_TRUE(page->edtName->isEnabled());
    ReplaceText(page->edtName, "Хлеб ржаной");
    page->chkMinus->setChecked(true);
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(stored(2, "LNAM"), "Хлеб ржаной");
    EXPECT_EQ(stored(2, "MINUS"), "1");
    // After saving a correction the list stays on the corrected row.
    EXPECT_EQ(page->currentKey(), 2);
}

TEST_F(GoodsPageTest, CancelDiscardsChanges)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Хлеб белый"));
    page->actOpen->trigger();
    page->actEdit->trigger();
    ReplaceText(page->edtName, "Что-то другое");
    page->btnEditCancel->click();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(stored(2, "LNAM"), "Хлеб белый");
}

TEST_F(GoodsPageTest, ServiceAndBelowZeroExcludeEachOther)
{
    auto page = openPage<TfrmVocsTvr>();
    page->actAdd->trigger();
    page->chkUslug->setChecked(true);
    // Checking either box hides the other one.
    EXPECT_TRUE(page->chkMinus->isHidden());
    page->chkUslug->setChecked(false);
    page->chkMinus->setChecked(true);
    EXPECT_TRUE(page->chkUslug->isHidden());
    // Cancelled so the half-filled row is never saved.
    page->btnEditCancel->click();
}

TEST_F(GoodsPageTest, HideAndRestoreOnlyToggleTheMark)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Хлеб белый"));
    page->actOpen->trigger();
    // Hiding prepends '?' to the stored name and returns to the list, where the row no longer
    // appears.
    page->actHide->trigger(); // pressed
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(stored(2, "LNAM"), "?Хлеб белый");
    EXPECT_EQ(listedNames(*page), (QStringList{"Доставка", "Сок яблочный"}));

    page->actShowHide->trigger();
    // While hidden rows are shown, every action that creates goods or prints tags is unavailable.
    EXPECT_FALSE(page->actAdd->isVisible());
    EXPECT_FALSE(page->actAddLike->isVisible());
    EXPECT_FALSE(page->actImport->isVisible());
    EXPECT_FALSE(page->actPriceTags->isVisible());
    EXPECT_EQ(listedNames(*page), (QStringList{"?Старый товар", "?Хлеб белый"}));

    ASSERT_TRUE(moveToName(*page, "?Хлеб белый"));
    page->actOpen->trigger();
    EXPECT_TRUE(page->actHide->isChecked());
    EXPECT_EQ(page->actHide->text(), "Восстановить");
    // Releasing the checked hide action strips the '?', so only goods 4 remains in the hidden
    // list.
    page->actHide->trigger(); // released
    EXPECT_EQ(stored(2, "LNAM"), "Хлеб белый");
    EXPECT_EQ(listedNames(*page), (QStringList{"?Старый товар"}));

    page->actShowHide->trigger();
    EXPECT_TRUE(page->actAdd->isVisible());
    EXPECT_EQ(listedNames(*page), (QStringList{"Доставка", "Сок яблочный", "Хлеб белый"}));
}

// The text typed into the filter and the names the list should show afterwards.
struct FilterCase {
    const char* typed;
    QStringList expected;
};

class GoodsFilterTest : public GoodsPageTest, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(GoodsFilterTest, MatchesAnyPartWhateverTheCase)
{
    auto page = openPage<TfrmVocsTvr>();
    page->edtFilter->setFocus();
    TypeText(page->edtFilter, QString::fromUtf8(GetParam().typed));
    // Filtering is a case-insensitive substring match on the name.
    page->RefreshList(); // what leaving the filter edit does
    EXPECT_EQ(listedNames(*page), GetParam().expected);
}

// "о" matches Доставка and Сок яблочный but not Хлеб белый, which has none; the quote-laden text
// is matched as plain text and finds nothing; "Старый" matches only the hidden goods 4, so the
// filter covers visible goods only.
INSTANTIATE_TEST_SUITE_P(Cases, GoodsFilterTest,
                         ::testing::Values(FilterCase{"", {"Доставка", "Сок яблочный", "Хлеб белый"}},
                                           FilterCase{"хлеб", {"Хлеб белый"}}, FilterCase{"ЯБЛОЧ", {"Сок яблочный"}},
                                           FilterCase{"о", {"Доставка", "Сок яблочный"}}, FilterCase{"'; DROP TABLE TVR", {}},
                                           FilterCase{"Старый", {}}));

TEST_F(GoodsPageTest, RefreshKeepsCurrentRowOrMovesToFollowing)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Сок яблочный"));
    page->RefreshList();
    EXPECT_EQ(page->currentKey(), 1);
    store.exec("DELETE FROM TVR WHERE PRKEY=1");
    // The page's own transaction is committed so that its next read can see the row deleted
    // outside it.
    page->qrySelect->transaction().commit();
    page->RefreshList();
    // With goods 1 gone, the list moves to goods 2, the row that followed it in name order.
    EXPECT_EQ(page->currentKey(), 2);
}

TEST_F(GoodsPageTest, NewLikeCopiesPrototypeAndNeedsAnotherName)
{
    // Barcode and KVED are set on the prototype only to show that a copy does not take them.
    store.exec("UPDATE TVR SET BARCODE='4820001',KVED='2202' WHERE PRKEY=1");
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Сок яблочный"));
    page->actAddLike->trigger();
    ASSERT_TRUE(page->onEditPage());
    EXPECT_EQ(page->edtName->text(), "Сок яблочный");
    EXPECT_EQ(page->edtEI->text(), "л");
    EXPECT_EQ(page->edtBarcode->text(), "");
    EXPECT_EQ(page->edtKved->text(), "");
    EXPECT_EQ(page->edtGroup->text(), "Напитки");
    EXPECT_TRUE(page->chkMinus->isChecked());
    const int key = page->currentKey();

    page->btnEditOK->click();
    // Saving a copy under its prototype's unchanged name is refused: the page stays on editing and
    // no row with the new key exists.
    EXPECT_TRUE(page->onEditPage());
    EXPECT_EQ(messages.texts(), QStringList{kLikeRefusal});
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR WHERE PRKEY=%1").arg(key)), "0");

    ReplaceText(page->edtName, "Сок грушевый");
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    // Once the copy is saved, the prototype key is cleared back to 0.
    EXPECT_EQ(page->prototypeKey(), 0);
    EXPECT_EQ(store.rows(QStringLiteral("SELECT LNAM,EI,LGROUP,USLUG,MINUS,BARCODE,KVED FROM TVR WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"Сок грушевый", "л", "10", "0", "1", QString(), QString()}}));
}

// The answer given to the delete confirmation and whether goods 3 should be gone afterwards.
struct DeleteCase {
    int answer;
    bool deleted;
};

class GoodsDeleteTest : public GoodsPageTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(GoodsDeleteTest, DeletesOnlyOnYes)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Доставка"));
    page->actOpen->trigger();
    messages.answer(GetParam().answer);
    page->actDelete->trigger();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR WHERE PRKEY=3"), GetParam().deleted ? "0" : "1");
    if (GetParam().deleted) {
        // Доставка was first by name, so the list lands on Сок яблочный, key 1.
        EXPECT_EQ(page->currentKey(), 1); // the row that followed
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsDeleteTest,
                         ::testing::Values(DeleteCase{MessageService::Yes, true}, DeleteCase{MessageService::No, false}));

TEST_F(GoodsPageTest, PickerReturnsChosenKey)
{
    // Constructed without opening it as a page, the catalog acts as a picker through PickRecord.
    auto* picker = new TfrmVocsTvr(*dm);
    VocsModal::SetRunner([&](QWidget&) {
        EXPECT_FALSE(picker->actShowHide->isVisible());
        EXPECT_TRUE(picker->pnlPicker->isVisible());
        EXPECT_EQ(picker->btnOk->text(), "Выбрать");
        ASSERT_TRUE(moveToName(*picker, "Хлеб белый"));
        picker->btnOk->click();
    });
    int key = 0;
    // PickRecord returns true and writes the key of the row that was current when the choice was
    // confirmed.
    EXPECT_TRUE(picker->PickRecord(key));
    EXPECT_EQ(key, 2);
    delete picker;
}

TEST_F(GoodsPageTest, PickerEnterConfirmsAndEscapeCancels)
{
    // Return confirms and Escape cancels; in both runs the key of the current row, 1, is still
    // written into `key`.
    for (const auto& [keyCode, confirmed] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
        auto* picker = new TfrmVocsTvr(*dm);
        VocsModal::SetRunner([&](QWidget&) {
            ASSERT_TRUE(moveToName(*picker, "Сок яблочный"));
            PressKey(picker->dbgrdBrowse, keyCode);
        });
        int key = 0;
        EXPECT_EQ(picker->PickRecord(key), confirmed);
        EXPECT_EQ(key, 1);
        delete picker;
    }
}

TEST_F(GoodsPageTest, PriceTagsNeedMarkedGoods)
{
    auto page = openPage<TfrmVocsTvr>();
    // The tag page hides the create actions until the user goes back.
    page->actPriceTags->trigger();
    ASSERT_TRUE(page->onPriceTagPage());
    EXPECT_FALSE(page->actAdd->isVisible());
    EXPECT_FALSE(page->actAddLike->isVisible());
    page->btnPrintTags->click();
    EXPECT_EQ(messages.texts(), QStringList{"Вы не отметили товар для распечатывания ценников!"});
    page->btnBackFromTags->click();
    EXPECT_FALSE(page->onPriceTagPage());
    EXPECT_TRUE(page->actAdd->isVisible());
}

TEST_F(GoodsPageTest, EachPriceTagPrintGetsItsOwnDocumentDeletedWhenPrintingEnds)
{
    // A stock card gives goods 1 a selling price of 12.5; goods 2 has no card and prints with
    // price 0.
    store.exec("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (900,1,5,12.5)");
    auto page = openPage<TfrmVocsTvr>();
    page->actPriceTags->trigger();
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 1));
    page->MarkPriceTag();
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 2));
    page->MarkPriceTag();
    EXPECT_EQ(page->markedGoods(), (QList<int>{1, 2}));
    // The print step sees its document; the second one fails.
    QList<QList<QStringList>> printed;
    QStringList kinds;
    // The hook reads the document it is given; it throws a UserError on its second call so the
    // failing print can be checked too.
    TfrmVocsTvr::SetPriceTagPrinter([&](int document) {
        printed << store.rows(QStringLiteral("SELECT TVR,PROD FROM DETAIL WHERE LKOP=%1 ORDER BY TVR").arg(document));
        kinds << store.scalar(QStringLiteral("SELECT TYP FROM OPER WHERE PRKEY=%1").arg(document));
        if (printed.size() == 2)
            throw UserError(QStringLiteral("Принтер не готов"));
    });
    // Each print makes its own document: both keys are positive and differ, and both hold type 14.
    const int first = page->PrintPriceTags();
    const int second = page->PrintPriceTags();
    // The hook is cleared because it captures this test's locals.
    TfrmVocsTvr::SetPriceTagPrinter({});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], (QList<QStringList>{{"1", "12.5"}, {"2", "0"}}));
    EXPECT_EQ(kinds, (QStringList{"14", "14"}));
    // The text of the thrown UserError is shown as the only message.
    EXPECT_EQ(messages.texts(), QStringList{"Принтер не готов"});
    // Nothing of either stays in the store.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=14")), "0");
    // Both documents and their lines are gone, including the one whose printing failed.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP IN (%1,%2)").arg(first).arg(second)), "0");
}

TEST_F(GoodsPageTest, OptionsHideCodeAndGroupColumns)
{
    {
        // Options are read when a page opens, so this first page shows the defaults and a second
        // page is opened after writing the options.
        auto page = openPage<TfrmVocsTvr>();
        EXPECT_TRUE(page->edtBarcode->isHidden()); // "Use_Barcodes" off by default
        EXPECT_FALSE(page->edtGroup->isHidden()); // "GroupsEnabled" on by default
        EXPECT_NO_THROW(GridColumnIndex(page->dbgrdBrowse, "GNAM"));
        // GridColumnIndex throws when the grid has no column for the field.
        EXPECT_THROW(GridColumnIndex(page->dbgrdBrowse, "BARCODE"), std::exception);
    }
    WriteStoreOption(*dm, "Use_Barcodes", "True");
    WriteStoreOption(*dm, "GroupsEnabled", "False");
    auto page = openPage<TfrmVocsTvr>();
    EXPECT_FALSE(page->edtBarcode->isHidden());
    EXPECT_TRUE(page->edtGroup->isHidden());
    EXPECT_NO_THROW(GridColumnIndex(page->dbgrdBrowse, "BARCODE"));
    EXPECT_THROW(GridColumnIndex(page->dbgrdBrowse, "GNAM"), std::exception);
}

TEST_F(GoodsPageTest, QuickAddSavesGoodsWithGivenName)
{
    // AddByName fills in the given name and the default group, and on OK returns true with the key
    // of the new row.
    auto* dialog = new TfrmVocsInsertTvr(*dm);
    VocsModal::SetRunner([&](QWidget&) {
        EXPECT_EQ(dialog->windowTitle(), "Добавить новый товар");
        EXPECT_EQ(dialog->edtName->text(), "Кефир");
        EXPECT_EQ(dialog->edtGroup->text(), "По умолчанию");
        TypeText(dialog->edtEI, "л");
        dialog->chkMinus->setChecked(true);
        dialog->btnOK->click();
    });
    int key = 0;
    EXPECT_TRUE(dialog->AddByName("Кефир", key));
    ASSERT_GT(key, 0);
    EXPECT_EQ(store.rows(QStringLiteral("SELECT LNAM,EI,LGROUP,USLUG,MINUS FROM TVR WHERE PRKEY=%1").arg(key)),
              (QList<QStringList>{{"Кефир", "л", "0", "0", "1"}}));
}

TEST_F(GoodsPageTest, QuickAddCancelSavesNothing)
{
    auto* dialog = new TfrmVocsInsertTvr(*dm);
    VocsModal::SetRunner([&](QWidget&) { dialog->btnCancel->click(); });
    int key = 0;
    // Cancelling returns false and stores nothing.
    EXPECT_FALSE(dialog->AddByName("Кефир", key));
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR WHERE LNAM='Кефир'"), "0");
}

// Gives the widget the focus in its active window.
void FocusOn(QWidget* widget)
{
    // The window is shown and made active first, since focus given to a widget in an inactive
    // window does not make it QApplication::focusWidget.
    widget->window()->show();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::TabFocusReason);
}

// The last field of a form before its OK and Cancel buttons.
QWidget* LastField(QWidget* form)
{
    // The form's key handler lists its tab stops with OK and Cancel last, so the third from the
    // end is the last field; forms with fewer than three stops yield nullptr.
    const QList<QWidget*> stops = form->findChild<TFormKeys*>(QStringLiteral("formKeys"))->stops();
    return stops.size() > 2 ? stops[stops.size() - 3] : nullptr;
}

TEST_F(GoodsPageTest, EditPageKeysStayOnThePageEnterMovesOnAndConfirmsEscapeCancels)
{
    // Both runs share one store: the Enter run saves Молоко and the Escape run adds nothing, so
    // the count stays 1 after each.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Enter");
        auto page = openPage<TfrmVocsTvr>();
        page->actAdd->trigger();
        ASSERT_TRUE(page->onEditPage());
        FocusOn(page->edtName);
        TypeText(page->edtName, "Молоко");
        // Enter in a field moves the focus to the next one instead of confirming.
        PressKey(page->edtName, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), page->edtEI);
        TypeText(page->edtEI, "л");
        QWidget* last = LastField(page->tbshtEdit);
        FocusOn(last);
        PressKey(last, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->btnEditOK);
        PressKey(page->btnEditOK, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->btnEditCancel);
        PressKey(page->btnEditCancel, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), page->btnEditOK);
        // Enter on OK saves and Escape cancels; either way the page leaves editing.
        PressKey(page->btnEditOK, escape ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(page->onEditPage());
        if (escape)
            SaveScreen(*page, QStringLiteral("goods-catalog-edit"));
        // Saved by Enter; the second, cancelled with Escape, adds nothing.
        EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR WHERE LNAM='Молоко'"), "1");
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(GoodsPageTest, QuickAddKeysEnterMovesOnAndConfirmsEscapeCancels)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Enter");
        auto* dialog = new TfrmVocsInsertTvr(*dm);
        VocsModal::SetRunner([&](QWidget&) {
            // OK is the dialog's default button, so Return on it confirms.
            EXPECT_TRUE(dialog->btnOK->isDefault());
            FocusOn(dialog->edtName);
            PressKey(dialog->edtName, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), dialog->edtEI);
            TypeText(dialog->edtEI, "л");
            QWidget* last = LastField(dialog);
            FocusOn(last);
            PressKey(last, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), dialog->btnOK);
            PressKey(dialog->btnOK, escape ? Qt::Key_Escape : Qt::Key_Return);
        });
        int key = 0;
        // Only the Enter run saves, so exactly one Кефир exists after the loop.
        EXPECT_EQ(dialog->AddByName("Кефир", key), !escape);
    }
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM TVR WHERE LNAM='Кефир'"), "1");
}

TEST(VocsRegistration, RegistersGoodsAndGroupsPages)
{
    // Registration makes both pages findable by class name through FormRegistry::Pane.
    RegisterVocsPages();
    EXPECT_TRUE(bool(FormRegistry::Pane("TfrmVocsTvr")));
    EXPECT_TRUE(bool(FormRegistry::Pane("TfrmVocsGroups")));
}

} // namespace

namespace {

TEST_F(GoodsPageTest, GroupPickedForGoodsIsSaved)
{
    auto page = openPage<TfrmVocsTvr>();
    ASSERT_TRUE(moveToName(*page, "Хлеб белый"));
    page->actOpen->trigger();
    page->actEdit->trigger();
    // PickGroup opens the groups catalog as a picker; the runner receives that window and chooses
    // group 10.
    VocsModal::SetRunner([&](QWidget& window) {
        auto& picker = dynamic_cast<TfrmVocsGroups&>(window);
        ASSERT_TRUE(moveToName(picker, "Напитки"));
        picker.btnOk->click();
    });
    page->PickGroup();
    EXPECT_EQ(page->edtGroup->text(), "Напитки");
    page->btnEditOK->click();
    // The page shows the picked group's name and saves its key in LGROUP.
    EXPECT_EQ(stored(2, "LGROUP"), "10");
}

TEST_F(GoodsPageTest, MarkingTwiceUnmarks)
{
    auto page = openPage<TfrmVocsTvr>();
    page->actPriceTags->trigger();
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 3));
    page->btnMarkTag->click();
    EXPECT_EQ(page->markedGoods(), QList<int>{3});
    // The row is located again before the second click so the click acts on goods 3 whatever the
    // first click did to the cursor.
    ASSERT_TRUE(page->qryPriceTag->locate("PRKEY", 3));
    page->btnMarkTag->click();
    EXPECT_TRUE(page->markedGoods().isEmpty());
}

} // namespace

namespace {

// The two boxes as set, and the USLUG and MINUS values expected in the saved row.
struct KindCase {
    bool service;
    bool belowZero;
    const char* uslug;
    const char* minus;
};

class GoodsKindTest : public GoodsPageTest, public ::testing::WithParamInterface<KindCase> { };

// A service is never saved as allowed below zero, whatever the boxes say.
TEST_P(GoodsKindTest, SavedFlagsFollowTheBoxes)
{
    auto page = openPage<TfrmVocsTvr>();
    page->actAdd->trigger();
    const int key = page->currentKey();
    TypeText(page->edtName, "Позиция");
    page->chkUslug->setChecked(GetParam().service);
    page->chkMinus->setChecked(GetParam().belowZero);
    page->btnEditOK->click();
    EXPECT_EQ(stored(key, "USLUG"), GetParam().uslug);
    EXPECT_EQ(stored(key, "MINUS"), GetParam().minus);
}

// The fourth case checks both boxes and expects MINUS stored as 0.
INSTANTIATE_TEST_SUITE_P(Cases, GoodsKindTest,
                         ::testing::Values(KindCase{false, false, "0", "0"}, KindCase{true, false, "1", "0"},
                                           KindCase{false, true, "0", "1"}, KindCase{true, true, "1", "0"}));

TEST_F(GoodsPageTest, NewGoodsGetDefaultGroupWithGroupsOff)
{
    WriteStoreOption(*dm, "GroupsEnabled", "False");
    auto page = openPage<TfrmVocsTvr>();
    page->actAdd->trigger();
    const int key = page->currentKey();
    TypeText(page->edtName, "Соль");
    page->btnEditOK->click();
    // With groups switched off the group field is hidden, yet new goods still get group 0.
    EXPECT_EQ(stored(key, "LGROUP"), "0");
}

} // namespace
