/*
 * Checks how the per-user settings text moves between the data module and the USERS row of
 * CurrentUserKey. The tests cover a round trip for two users, no reads or writes without a user,
 * and concurrent saves. SaveUserSettings does not overwrite the row outright. The locking test and
 * the merge table show that only the writer's own changes, measured against what it loaded, land
 * on the stored value.
 */
#include "support/StoreTest.h"

#include "core/ValueList.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "trade/UserRights.h"

#include <QElapsedTimer>

#include <thread>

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
        // Settings follow CurrentUserKey, so switching it before each save writes each user's own
        // row.
        dm->CurrentUserKey = c.user;
        dm->setUserSettingsText(c.text);
        trade::SaveUserSettings(*dm);
        // Clearing the text first proves that the value checked below came back from the store.
        dm->setUserSettingsText(QString());
        trade::LoadUserSettings(*dm);
        EXPECT_EQ(dm->userSettingsText(), c.text);
    }
    // Reloading user 1 after user 10001 was saved shows that the second save left the first row
    // alone.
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
    // DATA1 is where the settings text is read from at the end of the next test, so no non-null
    // value means nothing was written.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM USERS WHERE DATA1 IS NOT NULL"), "0");
}

// Two workstations of one user end at the same moment: the second waits while
// the first holds the user's row, and each keeps what it changed.
TEST_F(UserSettingsTest, TwoWorkstationsOfOneUserEndingAtOnceKeepBothTheirChanges)
{
    dm->CurrentUserKey = 1;
    dm->setUserSettingsText(QStringLiteral("Общая=1\x01Касса=100\x01Склад=200\x01"));
    trade::SaveUserSettings(*dm);
    // The reload gives dm its base for the merge; other loads the same base just after.
    trade::LoadUserSettings(*dm);
    std::unique_ptr<TdtmdlDataStoreProto> other = openModule();
    other->CurrentUserKey = 1;
    trade::LoadUserSettings(*other);

    QString mine = dm->userSettingsText();
    WriteListValue(mine, QStringLiteral("Касса"), QStringLiteral("150"));
    WriteListValue(mine, QStringLiteral("Новая"), QStringLiteral("1"));
    dm->setUserSettingsText(mine);
    QString theirs = other->userSettingsText();
    WriteListValue(theirs, QStringLiteral("Склад"), QStringLiteral("250"));
    other->setUserSettingsText(theirs);

    // The other workstation is writing the row right now.
    fb::Transaction holding(other->dbMain);
    // An uncommitted no-op update on user 1 holds that row until the thread commits.
    fb::Statement hold(holding);
    hold.prepare(QStringLiteral("UPDATE USERS SET DATA1=DATA1 WHERE PRKEY=1"));
    hold.execute();
    QElapsedTimer waited;
    waited.start();
    // The commit comes after 300 ms. The 250 ms floor below leaves room for timer coarseness.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holding.commit();
    });
    try {
        trade::SaveUserSettings(*dm);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    release.join();
    EXPECT_GE(waited.elapsed(), 250) << "the write waited for its turn";
    trade::SaveUserSettings(*other);

    // dm changed Касса and added Новая, and other changed Склад. All these changes survive, with
    // the new entry appended at the end.
    EXPECT_EQ(dm->ReadFieldText(QStringLiteral("USERS"), QStringLiteral("DATA1"), 1),
              QStringLiteral("Общая=1\x01Касса=150\x01Склад=250\x01Новая=1\x01"));
}

TEST(UserSettingsMerge, OnlyTheWritersOwnChangesLandOnWhatIsStored)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* base;
        const char* changed;
        const char* merged;
    };
    // Read each row as stored, base, changed, then merged. In ChangedAndAdded the writer moved A
    // from 1 to 5 and added C, so both apply, while B, left at its base value 1, keeps the stored
    // 2.
    const Case cases[] = {
        {"NothingChanged", "A=1|B=2|", "A=1|B=1|", "A=1|B=1|", "A=1|B=2|"},
        {"ChangedAndAdded", "A=1|B=2|", "A=1|B=1|", "A=5|B=1|C=3|", "A=5|B=2|C=3|"},
        {"RemovedByTheWriter", "A=1|B=2|", "A=1|B=2|", "B=2|", "B=2|"},
        {"RemovedByAnother", "B=2|", "A=1|B=2|", "A=1|B=2|", "B=2|"},
        {"FirstWrite", "", "", "A=1|", "A=1|"},
    };
    // Each '|' is replaced by ListEntryEnd, so the table can spell the entries readably.
    const auto list = [](const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('|'), ListEntryEnd); };
    for (const Case& c : cases)
        EXPECT_EQ(MergeListChanges(list(c.stored), list(c.base), list(c.changed)), list(c.merged)) << c.name;
}

} // namespace
