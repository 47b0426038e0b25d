#include "support/StoreTest.h"

#include "trade/UserRights.h"

namespace {

class UserSettingsTest : public StoreTest { };

TEST_F(UserSettingsTest, WrittenAndReadBack)
{
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (10001,'Кассир',0)"));
    struct Case {
        int user;
        QString text;
    };
    const Case cases[]
        = {{1, QStringLiteral("TfrmVocsTvr|TDBGridLNAMWidth=120\x01")}, {10001, QStringLiteral("A=1\x01Ширина=2\x01")}};
    for (const Case& c : cases) {
        dm->CurrentUserKey = c.user;
        dm->setUserSettingsText(c.text);
        trade::SaveUserSettings(*dm);
        dm->setUserSettingsText(QString());
        trade::LoadUserSettings(*dm);
        EXPECT_EQ(dm->userSettingsText(), c.text);
    }
    dm->CurrentUserKey = 1;
    trade::LoadUserSettings(*dm);
    EXPECT_EQ(dm->userSettingsText(), cases[0].text);
}

TEST_F(UserSettingsTest, NoCurrentUserReadsNothingAndWritesNothing)
{
    dm->CurrentUserKey = 0;
    dm->setUserSettingsText(QStringLiteral("X=1\x01"));
    trade::SaveUserSettings(*dm);
    trade::LoadUserSettings(*dm);
    EXPECT_EQ(dm->userSettingsText(), "");
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM USERS WHERE DATA1 IS NOT NULL"), "0");
}

} // namespace
