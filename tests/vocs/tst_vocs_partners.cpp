/*
 * Tests the supplier page TfrmVocsIncome and the buyer page TfrmVocsIssue, whose partner kinds 1
 * and 2 match PARTS.TYP. It also tests their quick-add dialogs and their registration. SetUp adds
 * three suppliers, one hidden by a leading '?', and two buyers, one of them with ETC options. It
 * also moves the PARTS key generator to 200, so new partners get keys above 200. Page tests drive
 * the actions and the edit page, while pickers and dialogs run inside a VocsModal runner. The fake
 * message service records the messages shown and returns the answers queued for it.
 */
#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsInsertPartners.h"
#include "PrjForms/Vocs/VocsPartners.h"
#include "PrjForms/Vocs/VocsRegistration.h"
#include "core/ValueList.h"
#include "widgets/FormRegistry.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>

namespace {

class PartnersPageTest : public VocsStoreTest {
protected:
    void SetUp() override
    {
        VocsStoreTest::SetUp();
        store.exec(
            {QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (101,1,'Молокозавод','Киев')"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,ETC) VALUES (102,1,'Хлебзавод','COL=3' || ASCII_CHAR(1))"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (103,1,'?Старый поставщик')"),
             QStringLiteral(
                 "INSERT INTO PARTS (PRKEY,TYP,LNAM,ETC) VALUES (111,2,'Кафе','PRINT=1' || ASCII_CHAR(1) || 'NamePayer=ООО Кафе' || ASCII_CHAR(1))"),
             QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (112,2,'Столовая')"),
             QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 200")});
    }

    // The field name is pasted into the SQL text, so it must be a plain column name.
    QString stored(int key, const QString& field) const
    {
        return store.scalar(QStringLiteral("SELECT %1 FROM PARTS WHERE PRKEY=%2").arg(field).arg(key));
    }

    // A row without a QLabel adds an empty string, so index i in the result is always form row i.
    static QStringList captions(QFormLayout* layout)
    {
        QStringList result;
        for (int row = 0; row < layout->rowCount(); ++row) {
            auto* item = layout->itemAt(row, QFormLayout::LabelRole);
            auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            result << (label ? label->text() : QString());
        }
        return result;
    }
};

// The field captions from top to bottom; the buyer page adds "Плательщик" after them, and the
// asterisk marks the required name.
const QStringList kPartnerCaptions = {"* Название",
                                      "№ налогового свидетельства",
                                      "Налоговый код / ИНН",
                                      "ОКПО",
                                      "КПП",
                                      "Город",
                                      "Адрес",
                                      "Телефон",
                                      "Контактное лицо",
                                      "Расчётный счёт",
                                      "Название банка",
                                      "Город банка",
                                      "МФО банка / БИК банка",
                                      "Корреспондирующий счет"};

TEST_F(PartnersPageTest, SuppliersListFixedRowsButNeverServices)
{
    auto page = openPage<TfrmVocsIncome>();
    EXPECT_EQ(page->caption(), "Поставщики");
    EXPECT_EQ(page->partnerKind(), 1);
    // Инвентаризация, Переоценка and С другого склада are not inserted by SetUp, so they come with
    // the store; the hidden supplier and the buyers are absent.
    EXPECT_EQ(listedNames(*page), (QStringList{"Инвентаризация", "Молокозавод", "Переоценка", "С другого склада", "Хлебзавод"}));
}

TEST_F(PartnersPageTest, BuyersListCashReceiptBuyer)
{
    auto page = openPage<TfrmVocsIssue>();
    EXPECT_EQ(page->caption(), "Покупатели");
    EXPECT_EQ(page->partnerKind(), 2);
    EXPECT_EQ(listedNames(*page),
              (QStringList{"Акт списания", "Кафе", "На другой склад", "Переоценка", "Покупка за наличные (чеки)", "Столовая"}));
}

TEST_F(PartnersPageTest, ListStatementAndGridColumn)
{
    auto page = openPage<TfrmVocsIncome>();
    // Element 4 is the hidden filter: NOT LIKE '?%' by default, and LIKE '?%' after the toggle;
    // key -3 is always excluded, and the name mask is matched with the PXW_CYRL collation.
    EXPECT_EQ(page->qrySelect->sql,
              (QStringList{"SELECT * FROM PARTS P", "WHERE P.TYP=:ITYP", "and (LNAM COLLATE PXW_CYRL)CONTAINING :MASK",
                           "AND (NOT P.PRKEY IN (-3))", "AND (NOT LNAM LIKE '?%')", "ORDER BY LNAM"}));
    page->actShowHide->trigger();
    EXPECT_EQ(page->qrySelect->sql[4], "AND (LNAM LIKE '?%')");
    EXPECT_EQ(listedNames(*page), (QStringList{"?Старый поставщик"}));
    // The grid's first column is headed "Название".
    EXPECT_EQ(page->dbgrdBrowse->model()->headerData(0, Qt::Horizontal).toString(), "Название");
}

TEST_F(PartnersPageTest, FieldsTopToBottom)
{
    auto suppliers = openPage<TfrmVocsIncome>();
    EXPECT_EQ(captions(suppliers->fieldsLayout), kPartnerCaptions);
    auto buyers = openPage<TfrmVocsIssue>();
    EXPECT_EQ(captions(buyers->fieldsLayout), QStringList(kPartnerCaptions) << "Плательщик");
}

struct HintCase {
    bool buyers;
    const char* add;
    const char* edit;
    const char* del;
};

class PartnersHintTest : public PartnersPageTest, public ::testing::WithParamInterface<HintCase> { };

TEST_P(PartnersHintTest, ToolHintsNameTheKind)
{
    std::unique_ptr<TfrmVocsPartners> page;
    // The page is built without being shown, so the tooltips have to be set during construction.
    if (GetParam().buyers)
        page = std::make_unique<TfrmVocsIssue>(*dm);
    else
        page = std::make_unique<TfrmVocsIncome>(*dm);
    EXPECT_EQ(page->actAdd->toolTip(), QString::fromUtf8(GetParam().add));
    EXPECT_EQ(page->actEdit->toolTip(), QString::fromUtf8(GetParam().edit));
    EXPECT_EQ(page->actDelete->toolTip(), QString::fromUtf8(GetParam().del));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartnersHintTest,
    ::testing::Values(HintCase{false, "Добавление нового поставщика", "Коррекция сведений о поставщике", "Удаление поставщика"},
                      HintCase{true, "Добавление нового покупателя", "Коррекция сведений о покупателе", "Удаление покупателя"}));

TEST_F(PartnersPageTest, AddSavesPartnerOfPageKind)
{
    auto page = openPage<TfrmVocsIncome>();
    page->actAdd->trigger();
    ASSERT_TRUE(page->onEditPage());
    const int key = page->currentKey();
    // The key is above 200 because SetUp moved the generator there.
    EXPECT_GT(key, 200);
    TypeText(page->edtName, "Мясокомбинат");
    // Each edit gets its own index as text, so the stored row shows the mapping: edits[1] feeds
    // NUMS and so on up to edits[13] feeding KORS, while TYP 1 comes from the page kind.
    for (int i = 1; i < page->edits.size(); ++i)
        TypeText(page->edits[i], QString::number(i));
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,LNAM,NUMS,INDN,ID,KPP,CITY,ADDRESS,TEL,FDIR,RS,INBANK,INCITY,MFO,KORS "
                                        "FROM PARTS WHERE PRKEY=%1")
                             .arg(key)),
              (QList<QStringList>{{"1", "Мясокомбинат", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}}));
    EXPECT_TRUE(listedNames(*page).contains("Мясокомбинат"));
}

TEST_F(PartnersPageTest, PartnerWithoutNameIsRefusedAndStaysInEditing)
{
    auto page = openPage<TfrmVocsIssue>();
    page->actAdd->trigger();
    TypeText(page->edits[5], "Львов");
    page->btnEditOK->click();
    ASSERT_EQ(messages.shown.size(), 1);
    // A missing name on the page is a Warning that keeps the record in editing, unlike the
    // quick-add dialog's Error, which closes it.
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, "Должно быть указано название!");
    EXPECT_TRUE(page->onEditPage());
    EXPECT_TRUE(page->qrySelect->isEditing());
    // The alternative allows for a run in which no window holds focus at all.
    EXPECT_TRUE(page->edtName->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE CITY='Львов'"), "0");
    page->btnEditCancel->click();
}

TEST_F(PartnersPageTest, CorrectSavesFieldsAndKeepsSupplierEtc)
{
    auto page = openPage<TfrmVocsIncome>();
    ASSERT_TRUE(moveToName(*page, "Хлебзавод"));
    page->actOpen->trigger();
    EXPECT_EQ(page->edtName->text(), "Хлебзавод");
    page->actEdit->trigger();
    // Another window changes the supplier's settings meanwhile.
    store.exec(QStringLiteral("UPDATE PARTS SET ETC='COL=5' || ASCII_CHAR(1) WHERE PRKEY=102"));
    ReplaceText(page->edtName, "Хлебокомбинат");
    TypeText(page->edits[7], "555");
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(stored(102, "LNAM"), "Хлебокомбинат");
    EXPECT_EQ(stored(102, "TEL"), "555");
    EXPECT_EQ(stored(102, "TYP"), "1");
    EXPECT_EQ(ReadListValue(stored(102, "ETC"), "COL"), "5");
}

struct PayerCase {
    const char* buyer;
    int key;
    const char* shownBefore;
    const char* typed;
    const char* etcAfter; // with '|' for the entry end
};

class PayerTest : public PartnersPageTest, public ::testing::WithParamInterface<PayerCase> { };

TEST_P(PayerTest, PayerIsKeptInEtc)
{
    auto page = openPage<TfrmVocsIssue>();
    ASSERT_TRUE(moveToName(*page, QString::fromUtf8(GetParam().buyer)));
    page->actOpen->trigger();
    EXPECT_EQ(page->edtPayer->text(), QString::fromUtf8(GetParam().shownBefore));
    // The payer field is read-only until Edit; the text typed is stored in ETC under NamePayer,
    // after existing entries such as PRINT=1, and the entry is written even when empty, as in
    // "NamePayer=|".
    EXPECT_FALSE(page->edtPayer->isEnabled());
    page->actEdit->trigger();
    EXPECT_TRUE(page->edtPayer->isEnabled());
    ReplaceText(page->edtPayer, QString::fromUtf8(GetParam().typed));
    page->btnEditOK->click();
    EXPECT_FALSE(page->onEditPage());
    QString expected = QString::fromUtf8(GetParam().etcAfter);
    expected.replace(QLatin1Char('|'), ListEntryEnd);
    EXPECT_EQ(stored(GetParam().key, "ETC"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PayerTest,
                         ::testing::Values(PayerCase{"Кафе", 111, "ООО Кафе", "ЧП Иванов", "PRINT=1|NamePayer=ЧП Иванов|"},
                                           PayerCase{"Кафе", 111, "ООО Кафе", "", "PRINT=1|NamePayer=|"},
                                           PayerCase{"Столовая", 112, "", "", "NamePayer=|"},
                                           PayerCase{"Столовая", 112, "", "Школа", "NamePayer=Школа|"}));

TEST_F(PartnersPageTest, NewBuyerGetsPayer)
{
    auto page = openPage<TfrmVocsIssue>();
    page->actAdd->trigger();
    const int key = page->currentKey();
    // A new buyer's payer field starts empty.
    EXPECT_EQ(page->edtPayer->text(), "");
    TypeText(page->edtName, "Ресторан");
    TypeText(page->edtPayer, "ООО Ресторан");
    page->btnEditOK->click();
    EXPECT_EQ(stored(key, "TYP"), "2");
    EXPECT_EQ(ReadListValue(stored(key, "ETC"), "NamePayer"), "ООО Ресторан");
}

TEST_F(PartnersPageTest, CashReceiptBuyerIsNeverDeleted)
{
    auto page = openPage<TfrmVocsIssue>();
    // The cash-receipt buyer, key -2, is not inserted by SetUp; Delete only warns and leaves the
    // row in place.
    ASSERT_TRUE(moveToName(*page, "Покупка за наличные (чеки)"));
    page->actOpen->trigger();
    page->actDelete->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_EQ(messages.shown[0].text, "Этого партнера нельзя удалить!");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE PRKEY=-2"), "1");
    // Cancel closes the edit page that stayed open after the refused delete.
    page->btnEditCancel->click();
}

struct DeleteCase {
    int answer;
    bool deleted;
};

class PartnersDeleteTest : public PartnersPageTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(PartnersDeleteTest, DeletesOnlyOnYes)
{
    auto page = openPage<TfrmVocsIssue>();
    ASSERT_TRUE(moveToName(*page, "Столовая"));
    page->actOpen->trigger();
    // The queued answer decides the confirmation: Yes removes row 112 from the table and the list,
    // No keeps it; either way the page leaves editing.
    messages.answer(GetParam().answer);
    page->actDelete->trigger();
    EXPECT_FALSE(page->onEditPage());
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE PRKEY=112"), GetParam().deleted ? "0" : "1");
    EXPECT_EQ(listedNames(*page).contains("Столовая"), !GetParam().deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PartnersDeleteTest,
                         ::testing::Values(DeleteCase{MessageService::Yes, true}, DeleteCase{MessageService::No, false}));

TEST_F(PartnersPageTest, HideAndRestoreToggleTheMark)
{
    auto page = openPage<TfrmVocsIncome>();
    ASSERT_TRUE(moveToName(*page, "Инвентаризация"));
    page->actOpen->trigger();
    EXPECT_TRUE(page->actHide->isVisible());
    // Hiding a fixed row works too: key 2 gets the '?' prefix and drops out of the default list.
    page->actHide->trigger();
    EXPECT_EQ(stored(2, "LNAM"), "?Инвентаризация");
    EXPECT_FALSE(listedNames(*page).contains("Инвентаризация"));
    page->actShowHide->trigger();
    ASSERT_TRUE(moveToName(*page, "?Инвентаризация"));
    page->actOpen->trigger();
    EXPECT_EQ(page->actHide->text(), "Восстановить");
    page->actHide->trigger();
    EXPECT_EQ(stored(2, "LNAM"), "Инвентаризация");
}

TEST_F(PartnersPageTest, PickerReturnsChosenKey)
{
    auto* picker = new TfrmVocsIssue(*dm);
    VocsModal::SetRunner([&](QWidget&) {
        ASSERT_TRUE(moveToName(*picker, "Кафе"));
        picker->btnOk->click();
    });
    int key = 0;
    EXPECT_TRUE(picker->PickRecord(key));
    EXPECT_EQ(key, 111);
    delete picker;
}

TEST_F(PartnersPageTest, QuickAddSavesPartnerWithGivenName)
{
    for (const int kind : {1, 2}) {
        TfrmVocsInsertPartners* dialog
            = kind == 1 ? static_cast<TfrmVocsInsertPartners*>(new TfrmVocsInsertIncome(*dm)) : new TfrmVocsInsertIssue(*dm);
        VocsModal::SetRunner([&](QWidget&) {
            EXPECT_EQ(dialog->windowTitle(), kind == 1 ? "Новый поставщик" : "Новый покупатель");
            EXPECT_EQ(dialog->edtName->text(), "Фермер");
            // The dialog's label for row 2 is shorter than the page's "Налоговый код / ИНН".
            EXPECT_EQ(captions(dialog->fieldsLayout)[2], "Налоговый код");
            TypeText(dialog->edits[5], "Одесса");
            dialog->btnOK->click();
        });
        int key = 0;
        // AddByName fills in the name, runs the dialog and returns true with the new key; TYP
        // follows the dialog class, 1 or 2.
        EXPECT_TRUE(dialog->AddByName("Фермер", key));
        ASSERT_GT(key, 200);
        EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,LNAM,CITY FROM PARTS WHERE PRKEY=%1").arg(key)),
                  (QList<QStringList>{{QString::number(kind), "Фермер", "Одесса"}}));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PartnersPageTest, QuickAddWithoutNameClosesCancelled)
{
    auto* dialog = new TfrmVocsInsertIncome(*dm);
    VocsModal::SetRunner([&](QWidget&) {
        dialog->edtName->clear();
        TypeText(dialog->edits[5], "Одесса");
        dialog->btnOK->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    int key = 0;
    // Emptying the name and pressing OK closes the dialog with an Error; AddByName returns false,
    // leaves key at 0, and does not store the city.
    EXPECT_FALSE(dialog->AddByName("Фермер", key));
    EXPECT_EQ(key, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    EXPECT_EQ(messages.shown[0].text, "Не заполнены ключевые поля");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE CITY='Одесса'"), "0");
}

TEST_F(PartnersPageTest, QuickAddCancelSavesNothing)
{
    auto* dialog = new TfrmVocsInsertIssue(*dm);
    // Cancel right away saves no partner under the name that was passed in.
    VocsModal::SetRunner([&](QWidget&) { dialog->btnCancel->click(); });
    int key = 0;
    EXPECT_FALSE(dialog->AddByName("Фермер", key));
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE LNAM='Фермер'"), "0");
}

TEST(PartnersRegistration, RegistersBothPages)
{
    // Registration takes no store; the two pages register as panes and the owner card as a window.
    RegisterVocsPages();
    EXPECT_TRUE(bool(FormRegistry::Pane("TfrmVocsIncome")));
    EXPECT_TRUE(bool(FormRegistry::Pane("TfrmVocsIssue")));
    EXPECT_TRUE(bool(FormRegistry::Window("TfrmVocsInsertOwner")));
}

} // namespace
