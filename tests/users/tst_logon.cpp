/*
 * Checks the logon step against a fresh store. Each LogonCase seeds USERS rows and, if set, the
 * workstation's last user, then runs TfrmUserLogon::Logon with a scripted runner in place of the
 * dialog's modal run. The runner records what the dialog shows, picks a user when the case says
 * so, types the password and clicks OK. If OK does not close the dialog, the runner clicks Cancel.
 * The result, CurrentUserKey, recorded messages and saved last user are then compared with the
 * case, and two more tests drive a real shown dialog.
 */
#include "support/StoreTest.h"

#include "Users/PasswordHash.h"
#include "Users/UserLogon.h"
#include "options/WorkstationSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// One table row: the store setup and the inputs first, then everything the run is expected to
// produce.
struct LogonCase {
    const char* name;
    QStringList setup; // statements run on the new store; %HASH% is the hash of "секрет"
    int lastUser; // -1: not written
    std::optional<int> choose; // key to pick in the dialog; none: keep the preselection
    QString typed; // password typed in the dialog
    // Expected.
    bool dialogShown;
    QStringList listed; // names listed by the dialog
    int preselected; // key preselected (0: none)
    bool result;
    // CurrentUserKey after Logon; it is 0 in every case that fails and when no visible user
    // exists.
    int currentUser;
    // Texts recorded by the scripted message service, in the order they were shown.
    QStringList shownTexts;
};

const QString Sql2User = QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)");
// A name starting with '?' is hidden: the cases expect such users neither listed nor counted
// toward the single-user shortcut.
const QString SqlHidden = QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10002,'?Сервис',0)");
const QString SqlAdminPassword = QStringLiteral("UPDATE USERS SET PASSW='%HASH%' WHERE PRKEY=1");
const QString SqlHideAdmin = QStringLiteral("UPDATE USERS SET LNAM='?Администратор' WHERE PRKEY=1");

// Trace of LastUserMissing: the last user is 10002, which has no row, so nothing is preselected.
// OK with no user does not accept, the runner clicks Cancel, and Logon returns false with
// CurrentUserKey 0. When the only visible user has no password, no dialog is shown and that user
// is logged on directly. With no visible user at all, Logon returns true with key 0.
const LogonCase logonCases[] = {
    {"NoVisibleUser", {SqlHideAdmin}, -1, {}, {}, false, {}, 0, true, 0, {}},
    {"OneUserWithoutPassword", {}, -1, {}, {}, false, {}, 0, true, 1, {}},
    {"OneUserWithEmptyPassword",
     {QStringLiteral("UPDATE USERS SET PASSW='01' WHERE PRKEY=1")},
     -1,
     {},
     {},
     false,
     {},
     0,
     true,
     1,
     {}},
    {"OneUserAndHiddenOnes", {SqlHidden}, -1, {}, {}, false, {}, 0, true, 1, {}},
    {"OneUserWithPassword", {SqlAdminPassword}, -1, {}, QStringLiteral("секрет"), true, {"Администратор "}, 1, true, 1, {}},
    {"WrongPassword",
     {SqlAdminPassword},
     -1,
     {},
     QStringLiteral("секрет2"),
     true,
     {"Администратор "},
     1,
     false,
     0,
     {"Пароль неверен!"}},
    {"TwoUsersWithoutPasswords",
     {Sql2User, SqlHidden},
     -1,
     10001,
     QStringLiteral("что угодно"),
     true,
     {"Администратор ", "Кассир "},
     1,
     true,
     10001,
     {}},
    {"TwoUsersPasswordChecked",
     {Sql2User, SqlAdminPassword},
     -1,
     1,
     QStringLiteral("секрет"),
     true,
     {"Администратор ", "Кассир "},
     1,
     true,
     1,
     {}},
    {"LastUserPreselected", {Sql2User}, 10001, {}, {}, true, {"Администратор ", "Кассир "}, 10001, true, 10001, {}},
    {"LastUserMissing", {Sql2User}, 10002, {}, {}, true, {"Администратор ", "Кассир "}, 0, false, 0, {}},
    {"LastUserHidden", {Sql2User, SqlHidden}, 10002, {}, {}, true, {"Администратор ", "Кассир "}, 0, false, 0, {}},
};

class LogonTest : public StoreTest, public ::testing::WithParamInterface<LogonCase> {
protected:
    void TearDown() override
    {
        // Clears the runner so no later test calls this test's lambda, whose reference captures no
        // longer exist.
        TfrmUserLogon::SetRunner({});
        StoreTest::TearDown();
    }
};

TEST_P(LogonTest, Logon)
{
    const LogonCase& c = GetParam();
    const QString hash = PasswordHash::Hash(QStringLiteral("секрет"));
    // sql is a copy, so replacing %HASH% leaves the shared case table untouched.
    for (QString sql : c.setup)
        store.exec(sql.replace(QStringLiteral("%HASH%"), hash));
    // -1 leaves the setting unwritten, so the dialog has no last user to preselect.
    if (c.lastUser != -1)
        WorkstationSettings(dm->Settings.get()).setLastUser(c.lastUser);

    bool shown = false;
    QStringList listed;
    int preselected = 0;
    // The lambda's return value is taken as the dialog's result. It runs only when Logon decides
    // to show the dialog, which is how shown is measured.
    TfrmUserLogon::SetRunner([&](TfrmUserLogon& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), "Вход в программу");
        EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
        for (int i = 0; i < dialog.cbbxUser->count(); ++i)
            listed << dialog.cbbxUser->itemText(i);
        // An empty selection reports 0, the same value the cases use for no preselection.
        preselected = dialog.cbbxUser->currentIndex() < 0 ? 0 : dialog.cbbxUser->currentData().toInt();
        if (c.choose)
            dialog.cbbxUser->setCurrentIndex(dialog.cbbxUser->findData(*c.choose));
        dialog.edtPassword->setText(c.typed);
        dialog.btnOK->click();
        if (dialog.result() != QDialog::Accepted)
            dialog.btnCancel->click(); // the dialog stayed open: the user gives up
        return dialog.result();
    });

    EXPECT_EQ(TfrmUserLogon::Logon(*dm), c.result);
    EXPECT_EQ(shown, c.dialogShown);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(preselected, c.preselected);
    EXPECT_EQ(dm->CurrentUserKey, c.currentUser);
    EXPECT_EQ(messages.texts(), c.shownTexts);
    for (const auto& m : messages.shown)
        EXPECT_EQ(m.caption, "Ошибка");
    // The saved last user is checked only after a successful logon through the dialog.
    if (c.dialogShown && c.result) {
        EXPECT_EQ(WorkstationSettings(dm->Settings.get()).LastUser(), c.currentUser);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LogonTest, ::testing::ValuesIn(logonCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LogonDialogTest : public StoreTest { };

// A wrong password shows the error, keeps the dialog visible and logs nobody on. The retry with
// the right password then accepts and sets user 1.
TEST_F(LogonDialogTest, WrongPasswordKeepsTheDialogOpen)
{
    store.exec(QStringLiteral("UPDATE USERS SET PASSW='%1' WHERE PRKEY=1").arg(PasswordHash::Hash(QStringLiteral("abc"))));
    TfrmUserLogon dialog(*dm);
    dialog.show();
    dialog.edtPassword->setText(QStringLiteral("abd"));
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.texts(), QStringList{"Пароль неверен!"});
    EXPECT_EQ(dm->CurrentUserKey, 0);
    dialog.edtPassword->setText(QStringLiteral("abc"));
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dm->CurrentUserKey, 1);
}

TEST_F(LogonDialogTest, EnterMovesToTheNextFieldAndEscapeCancels)
{
    TfrmUserLogon dialog(*dm);
    dialog.show();
    // Focus checks need an active window, so the dialog is activated before the combo box takes
    // focus.
    QApplication::setActiveWindow(&dialog);
    dialog.cbbxUser->setFocus();
    ASSERT_TRUE(dialog.cbbxUser->hasFocus());
    QTest::keyClick(dialog.cbbxUser, Qt::Key_Return);
    EXPECT_TRUE(dialog.edtPassword->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.edtPassword, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dm->CurrentUserKey, 0);
}

} // namespace
