/*
 * Tests the owner card, which edits the PARTS row with key 0. SetUp gives that row a city and two
 * ETC option entries, each ended by ASCII_CHAR(1). It records ETC so that each test can show that
 * the card left it as it was. runCard installs a VocsModal runner that casts the modal window to
 * the card and runs the test's work inside it. It then returns EditOwner's result, which is true
 * only when the card saved. The last test reaches the same card through the command that
 * FormRegistry registers.
 */
#include "VocsTestStore.h"

#include "PrjForms/Vocs/VocsInsertOwner.h"
#include "PrjForms/Vocs/VocsRegistration.h"
#include "core/ValueList.h"
#include "widgets/FormRegistry.h"

#include <QPointer>

namespace {

class OwnerCardTest : public VocsStoreTest {
protected:
    void SetUp() override
    {
        VocsStoreTest::SetUp();
        store.exec(QStringLiteral("UPDATE PARTS SET CITY='Харьков',ETC='SHOP_NAME=Лавка' || ASCII_CHAR(1) || "
                                  "'USE_GROUPS=1' || ASCII_CHAR(1) WHERE PRKEY=0"));
        etcBefore = ownerEtc();
        // ETC must read back non-empty, or the checks that ETC stayed unchanged would prove
        // nothing.
        ASSERT_FALSE(etcBefore.isEmpty());
    }

    QString ownerEtc() const { return store.scalar(QStringLiteral("SELECT ETC FROM PARTS WHERE PRKEY=0")); }
    QString owner(const QString& field) const
    {
        return store.scalar(QStringLiteral("SELECT %1 FROM PARTS WHERE PRKEY=0").arg(field));
    }

    // Runs the card on row 0 with the given work inside its modal run.
    bool runCard(const std::function<void(TfrmVocsInsertOwner&)>& work)
    {
        // The runner captures work by reference; that holds because the modal run happens inside
        // EditOwner, before runCard returns.
        VocsModal::SetRunner([&](QWidget& window) {
            auto* card = qobject_cast<TfrmVocsInsertOwner*>(&window);
            // In a void lambda, ASSERT_NE returns only from the lambda, so a wrong window type
            // skips the work and leaves the rest to EditOwner.
            ASSERT_NE(card, nullptr);
            work(*card);
        });
        return TfrmVocsInsertOwner::EditOwner(*dm, nullptr, 0);
    }

    QString etcBefore;
};

TEST_F(OwnerCardTest, ShowsOwnerRowAndSavesCorrections)
{
    const bool saved = runCard([&](TfrmVocsInsertOwner& card) {
        EXPECT_EQ(card.windowTitle(), "Карточка владельца");
        EXPECT_EQ(card.edtName->text(), owner("LNAM"));
        EXPECT_EQ(card.edits[5]->text(), "Харьков");
        ReplaceText(card.edtName, "ООО Ромашка");
        // edits[2] feeds INDN and edits[4] feeds KPP, as the checks below show; edits[5] is the
        // city.
        TypeText(card.edits[2], "1234567890");
        TypeText(card.edits[4], "770101001");
        card.btnOK->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(owner("LNAM"), "ООО Ромашка");
    EXPECT_EQ(owner("INDN"), "1234567890");
    EXPECT_EQ(owner("KPP"), "770101001");
    EXPECT_EQ(owner("CITY"), "Харьков");
    // TYP stays NULL after the save: the owner row has no partner kind.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM PARTS WHERE PRKEY=0 AND TYP IS NULL"), "1");
    EXPECT_EQ(ownerEtc(), etcBefore);
}

TEST_F(OwnerCardTest, OptionsWrittenWhileCardIsOpenSurvive)
{
    const QString changed = QStringLiteral("SHOP_NAME=Магазин") + ListEntryEnd;
    const bool saved = runCard([&](TfrmVocsInsertOwner& card) {
        // ETC is changed behind the open card; the save keeps this newer value and writes only the
        // fields that were typed (edits[7] is TEL).
        store.exec(QStringLiteral("UPDATE PARTS SET ETC='SHOP_NAME=Магазин' || ASCII_CHAR(1) WHERE PRKEY=0"));
        TypeText(card.edits[7], "123");
        card.btnOK->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(owner("TEL"), "123");
    EXPECT_EQ(ownerEtc(), changed);
}

TEST_F(OwnerCardTest, EmptyNameClosesCancelledAndSavesNothing)
{
    const QString name = owner("LNAM");
    const bool saved = runCard([&](TfrmVocsInsertOwner& card) {
        card.edtName->selectAll();
        card.edtName->del();
        TypeText(card.edits[7], "999");
        // With the name empty, OK shows the Error "Не заполнены ключевые поля", closes the card as
        // cancelled, and the phone typed is not saved.
        card.btnOK->click();
        EXPECT_FALSE(card.isVisible());
    });
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    EXPECT_EQ(messages.shown[0].text, "Не заполнены ключевые поля");
    EXPECT_EQ(owner("LNAM"), name);
    EXPECT_EQ(owner("TEL"), "");
    EXPECT_EQ(ownerEtc(), etcBefore);
}

TEST_F(OwnerCardTest, CancelSavesNothing)
{
    const bool saved = runCard([&](TfrmVocsInsertOwner& card) {
        ReplaceText(card.edtName, "Другое");
        card.btnCancel->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_NE(owner("LNAM"), "Другое");
    EXPECT_EQ(ownerEtc(), etcBefore);
}

TEST_F(OwnerCardTest, MainWindowCommandOpensCardOnRowZero)
{
    RegisterVocsPages();
    const FormRegistry::WindowOpener opener = FormRegistry::Window("TfrmVocsInsertOwner");
    ASSERT_TRUE(bool(opener));
    QString shownCity;
    VocsModal::SetRunner([&](QWidget& window) {
        auto* card = qobject_cast<TfrmVocsInsertOwner*>(&window);
        ASSERT_NE(card, nullptr);
        shownCity = card->edits[5]->text();
        card->btnCancel->click();
    });
    // The registered opener works on row 0 by itself, and shows the city that SetUp wrote.
    opener(*dm, nullptr);
    EXPECT_EQ(shownCity, "Харьков");
}

} // namespace
