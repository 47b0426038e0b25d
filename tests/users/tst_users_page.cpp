/*
 * Drives the users page TfrmVocsUsersPantrix on the VocsStoreTest fixture, with the store's
 * administrator logged on. Users are added, opened, edited, hidden and deleted through the page's
 * actions and buttons. USERS is then read back with store.scalar or ReadFieldText to see what was
 * saved. Rights form a 38-entry list of checkable items and headers: DATA2 keeps only the rights
 * that are off, and ticking Пользователи is what makes a user an administrator. Password changes
 * go through TfrmEnterPassword, run by a scripted runner, and each refusal is checked by its exact
 * message text.
 */
#include "vocs/VocsTestStore.h"

#include "Users/EnterPassword.h"
#include "Users/PasswordHash.h"
#include "Users/Users.h"
#include "core/ValueList.h"
#include "db/Query.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class UsersPageTest : public VocsStoreTest {
protected:
    // The store's administrator (no password) is logged on.
    void SetUp() override
    {
        VocsStoreTest::SetUp();
        // Key 1 is the store's administrator; tests that need someone else set another key
        // themselves.
        dm->CurrentUserKey = 1;
    }

    void TearDown() override
    {
        // Clears the password runner so no later test calls a lambda captured from this one.
        TfrmEnterPassword::SetRunner({});
        VocsStoreTest::TearDown();
    }

    // Adds a user named name; tick lists the entries ticked before saving.
    int addUser(TfrmVocsUsersPantrix& page, const QString& name, const QStringList& tick = {})
    {
        page.actAdd->trigger();
        // The key is read right after Add, while the new record is current and before anything is
        // saved.
        const int key = page.currentKey();
        TypeText(page.edtName, name);
        for (const QString& entry : tick)
            page.rightItem(entry)->setCheckState(Qt::Checked);
        page.btnEditOK->click();
        return key;
    }

    QString rights(int key) { return dm->ReadFieldText("USERS", "DATA2", key); }
    QStringList offEntries(int key)
    {
        const QString list = rights(key);
        QStringList names;
        QString name, value;
        // Walks the entries by index until ListEntryAt fails, and expects each stored value to be
        // off.
        for (int i = 0; ListEntryAt(list, i, name, value); ++i) {
            EXPECT_EQ(value, "off");
            names << name;
        }
        return names;
    }
};

// The rights entries without headers, in list order.
QStringList tickable()
{
    QStringList entries;
    for (const QString& e : UserRightEntries())
        if (!IsUserRightHeader(e))
            entries << e;
    return entries;
}

// Pins the list: 38 entries, 36 of them tickable, with Пользователи at index 36.
TEST_F(UsersPageTest, RightsListHas38EntriesAndTwoHeaders)
{
    EXPECT_EQ(UserRightEntries().size(), 38);
    EXPECT_EQ(tickable().size(), 36);
    EXPECT_EQ(UserRightEntries().at(36), "  Пользователи");
    EXPECT_EQ(UserRightEntries().at(15), "Отчеты");
    EXPECT_EQ(UserRightEntries().at(28), "Сервис");
}

TEST_F(UsersPageTest, ListsVisibleUsersWithAdministratorColumn)
{
    store.exec({QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"),
                QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10002,'?Старый',0)")});
    auto page = openPage<TfrmVocsUsersPantrix>();
    EXPECT_EQ(page->caption(), "Пользователи");
    Query& q = *page->qrySelect;
    // moveToName returns false for a name missing from the current list, so it doubles as a
    // visibility check.
    ASSERT_TRUE(moveToName(*page, "Администратор"));
    EXPECT_EQ(q.field("DisplayAdmin").asString(), "Да");
    ASSERT_TRUE(moveToName(*page, "Кассир"));
    EXPECT_EQ(q.field("DisplayAdmin").asString(), "");
    // The '?' user is hidden by default. The show-hidden action switches the list to hidden users
    // only, as the next two checks show.
    EXPECT_FALSE(moveToName(*page, "?Старый"));
    page->actShowHide->trigger();
    EXPECT_TRUE(moveToName(*page, "?Старый"));
    EXPECT_FALSE(moveToName(*page, "Кассир"));
}

TEST_F(UsersPageTest, NewUserSavedUntouchedHasEveryRightOff)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    const int key = addUser(*page, QStringLiteral("Кассир"));
    // New keys are expected above 10000, past the store's own user 1.
    EXPECT_GT(key, 10000);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    // An untouched new user gets every tickable right stored as off, in list order.
    EXPECT_EQ(offEntries(key), tickable());
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT ISADMIN FROM USERS WHERE PRKEY=%1").arg(key)), "0");
    // No password was given, and PASSW is expected NULL.
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE PRKEY=%1 AND PASSW IS NULL").arg(key)), "1");
}

TEST_F(UsersPageTest, TickingOnlyUsersMakesAnAdministrator)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    // Only Пользователи is ticked, so it drops out of the off list and ISADMIN becomes 1.
    const int key = addUser(*page, QStringLiteral("Старший"), {QStringLiteral("  Пользователи")});
    QStringList expected = tickable();
    expected.removeAll(QStringLiteral("  Пользователи"));
    EXPECT_EQ(offEntries(key), expected);
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT ISADMIN FROM USERS WHERE PRKEY=%1").arg(key)), "1");
}

TEST_F(UsersPageTest, OpeningFillsTheListFromTheRightsText)
{
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"));
    {
        // The rights text goes in as the program writes it (code page 1251 in the blob).
        Query q(dm->dbMain);
        q.sql = QStringList{QStringLiteral("UPDATE USERS SET DATA2=:DATA2 WHERE PRKEY=10001")};
        // Приход appears twice, first off and then on, and the checks below expect it unchecked,
        // so the first entry decides. Rights the text does not mention come out checked.
        q.setParam(QStringLiteral("DATA2"), QStringLiteral("  Приход=off\x01Приход=on\x01  Настройка=off\x01"));
        q.transaction().startIfNeeded();
        q.execSql();
        q.transaction().commit();
    }
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, "Кассир"));
    page->actOpen->trigger();
    ASSERT_EQ(page->chklstbox->count(), 38);
    for (int i = 0; i < 38; ++i) {
        const QListWidgetItem* item = page->chklstbox->item(i);
        const QString text = item->text();
        ASSERT_EQ(text, UserRightEntries().at(i));
        // Only these two rights were stored off.
        const bool off = text == "  Приход" || text == "  Настройка";
        if (IsUserRightHeader(text))
            EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
        else
            EXPECT_EQ(item->checkState(), off ? Qt::Unchecked : Qt::Checked) << text.toStdString();
    }
    EXPECT_EQ(page->lblWhoUser->text(), "имеет права простого пользователя");
}

TEST_F(UsersPageTest, EmptyNameIsRefused)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    page->actAdd->trigger();
    // A name of spaces counts as empty: the page stays in edit mode and the query keeps editing.
    TypeText(page->edtName, QStringLiteral("   "));
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList{"Укажите имя пользовтеля!"});
    EXPECT_TRUE(page->onEditPage());
    EXPECT_TRUE(page->qrySelect->isEditing());
}

TEST_F(UsersPageTest, AdministratorCannotBeHidden)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, "Администратор"));
    page->actOpen->trigger();
    EXPECT_EQ(page->lblWhoUser->text(), "имеет права Администратора");
    // Hiding the administrator is refused with a message, the action goes back to unchecked, and
    // LNAM gets no '?' prefix.
    page->actHide->trigger();
    EXPECT_EQ(messages.texts(), QStringList{"Администратора скрыть нельзя."});
    EXPECT_FALSE(page->actHide->isChecked());
    EXPECT_EQ(store.scalar("SELECT LNAM FROM USERS WHERE PRKEY=1"), "Администратор");
}

TEST_F(UsersPageTest, OrdinaryUserIsHiddenAndRestored)
{
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"));
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, "Кассир"));
    page->actOpen->trigger();
    // Hiding an ordinary user needs no confirmation. It prefixes LNAM with '?' and leaves the edit
    // page.
    page->actHide->trigger();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(store.scalar("SELECT LNAM FROM USERS WHERE PRKEY=10001"), "?Кассир");
    EXPECT_FALSE(page->onEditPage());
}

TEST_F(UsersPageTest, LastAdministratorKeepsTheFlag)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, "Администратор"));
    page->actOpen->trigger();
    page->actEdit->trigger();
    // Unticking Пользователи changes the label at once. The save is still refused because no
    // administrator would remain, the page stays in edit mode, and ISADMIN stays 1.
    page->rightItem(QStringLiteral("  Пользователи"))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page->lblWhoUser->text(), "имеет права простого пользователя");
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList{"В базе данных должен быть хотя бы один администратор!"});
    EXPECT_TRUE(page->onEditPage());
    EXPECT_TRUE(page->qrySelect->isEditing());
    EXPECT_EQ(store.scalar("SELECT ISADMIN FROM USERS WHERE PRKEY=1"), "1");
}

struct DeleteCase {
    const char* name;
    QStringList setup;
    QString user;
    QString refusal; // empty: the user is deleted
};

// Refusals follow the setups: the only user, the only administrator beside an ordinary user, and a
// user referenced by HISTORY.LUSER. An ordinary, unreferenced user is deleted.
const DeleteCase deleteCases[] = {
    {"LastUser", {}, QStringLiteral("Администратор"), QStringLiteral("Невозмoжно удалить последнего пользователя!")},
    {"LastAdministrator",
     {QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)")},
     QStringLiteral("Администратор"),
     QStringLiteral("Невозмoжно удалить последнего администратора!")},
    {"UserInHistory",
     {QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"),
      QStringLiteral("INSERT INTO HISTORY (PRKEY,TYP,LUSER) VALUES (1,0,10001)")},
     QStringLiteral("Кассир"),
     QStringLiteral("Вы не можете удалить данного пользователя. Он используется в истории.")},
    {"OrdinaryUser",
     {QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)")},
     QStringLiteral("Кассир"),
     QString()},
};

// Users and rights are changed by an administrator of the program alone:
// the store's procedures refuse anyone else, whatever the window allowed.
TEST_F(UsersPageTest, OnlyAnAdministratorChangesUsers)
{
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"));
    // 10001 is no administrator. The page lets the add and the tick through, the store refuses
    // them, and no row is left.
    dm->CurrentUserKey = 10001;
    auto page = openPage<TfrmVocsUsersPantrix>();
    addUser(*page, QStringLiteral("Самозванец"), {QStringLiteral("  Пользователи")});
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text,
              QStringLiteral("Изменять пользователей и их права может только администратор программы."));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE LNAM='Самозванец'")), "0");
}

class UsersDeleteTest : public UsersPageTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(UsersDeleteTest, DeleteOrRefusal)
{
    const DeleteCase& c = GetParam();
    store.exec(c.setup);
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, c.user));
    page->actOpen->trigger();
    // The scripted Yes answers the delete confirmation, which is the first message shown; a
    // refusal would be the second.
    messages.answer(MessageService::Yes);
    page->actDelete->trigger();
    const QString count = store.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE LNAM='%1'").arg(c.user));
    if (c.refusal.isEmpty()) {
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(count, "0");
        EXPECT_FALSE(moveToName(*page, c.user));
    } else {
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown.at(1).text, c.refusal);
        EXPECT_EQ(count, "1");
        EXPECT_TRUE(moveToName(*page, c.user));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UsersDeleteTest, ::testing::ValuesIn(deleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsersPageTest, FilterIsHidden)
{
    auto page = openPage<TfrmVocsUsersPantrix>();
    // On this page the filter box is hidden, and its menu item is both invisible and disabled.
    EXPECT_FALSE(page->edtFilter->isVisibleTo(page.get()));
    for (QAction* a : page->pmnBrowse->actions())
        if (a->text() == "Фильтр...") {
            EXPECT_FALSE(a->isVisible() || a->isEnabled());
        }
}

TEST_F(UsersPageTest, PasswordIsSetAsHashAndClearedOnCancel)
{
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"));
    auto page = openPage<TfrmVocsUsersPantrix>();
    ASSERT_TRUE(moveToName(*page, "Кассир"));
    page->actOpen->trigger();
    EXPECT_TRUE(page->actChangePassword->isVisible());
    // This runner types matching passwords and clicks OK. The hash reaches the store only when the
    // edit is saved with btnEditOK.
    TfrmEnterPassword::SetRunner([](TfrmEnterPassword& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Введите пароль!");
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        dialog.edtPassword->setText(QStringLiteral("касса"));
        dialog.edtConfirm->setText(QStringLiteral("касса"));
        dialog.btnOk->click();
        return dialog.result();
    });
    page->actChangePassword->trigger();
    page->btnEditOK->click();
    const QString stored = dm->ReadFieldText("USERS", "PASSW", 10001);
    // The stored value is an Argon2id hash that verifies against the typed text.
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_TRUE(PasswordHash::Verify(stored, QStringLiteral("касса")));

    ASSERT_TRUE(moveToName(*page, "Кассир"));
    page->actOpen->trigger();
    // Cancelling the password dialog on the second pass leaves PASSW NULL after saving, with no
    // message shown.
    TfrmEnterPassword::SetRunner([](TfrmEnterPassword& dialog) {
        dialog.btnCancel->click();
        return dialog.result();
    });
    page->actChangePassword->trigger();
    page->btnEditOK->click();
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM USERS WHERE PRKEY=10001 AND PASSW IS NULL"), "1");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST(EnterPassword, MismatchIsReportedAndFieldsCleared)
{
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    int rounds = 0;
    // The first OK, with different texts, reports the mismatch and clears both fields. The second
    // OK, with both empty, accepts the empty password.
    TfrmEnterPassword::SetRunner([&](TfrmEnterPassword& dialog) {
        dialog.edtPassword->setText(QStringLiteral("один"));
        dialog.edtConfirm->setText(QStringLiteral("два"));
        dialog.btnOk->click();
        EXPECT_TRUE(dialog.edtPassword->text().isEmpty());
        EXPECT_TRUE(dialog.edtConfirm->text().isEmpty());
        ++rounds;
        dialog.btnOk->click(); // both empty now: the empty password
        return dialog.result();
    });
    QString value;
    EXPECT_TRUE(TfrmEnterPassword::AskNewPassword(nullptr, value));
    TfrmEnterPassword::SetRunner({});
    EXPECT_EQ(rounds, 1);
    // The empty password comes back as the "01" no-password marker.
    EXPECT_EQ(value, "01");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    // The message's two lines are joined by a carriage return.
    EXPECT_EQ(messages.shown[0].text, "Пароли не совпадают.\rПовторите ввод");
}

} // namespace
