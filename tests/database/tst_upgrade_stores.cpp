// The program update: every registered store upgraded from its own version,
// the older list of stores taken over, the settings file stamped.

#include "tst_upgrade_support.h"

#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "platform/SettingsFile.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

using namespace upgradetest;

namespace {

// Opens a list of stores in SQL dialect 3, while storeParams in the support header opens the
// stores themselves in dialect 1.
fb::ConnectParams masterParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.dialect = 3;
    return p;
}

// Adds a store to the current list at the root's master path, which the update later reads to find
// the stores it upgrades.
void registerStore(const TempRoot& root, const QString& path, const QString& caption)
{
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), path, caption);
}

// Each call opens the file anew and syncs, so the value is on disk before the code under test
// opens its own SettingsFile on the same path.
void setSettings(const TempRoot& root, const QString& section, const QString& key, const QString& value)
{
    SettingsFile settings(root.settingsPath());
    settings.writeString(section, key, value);
    settings.sync();
}

// Keys the reports by store path, so the tests do not depend on the order the update visits
// stores. The map is const at its use sites, so operator[] on a path with no report yields a
// default report instead of inserting one.
QMap<QString, StoreUpgradeReport> byPath(const QList<StoreUpgradeReport>& reports)
{
    QMap<QString, StoreUpgradeReport> map;
    for (const StoreUpgradeReport& r : reports)
        map.insert(r.path, r);
    return map;
}

// Rows come back ordered by PRKEY, which is registration order, each as caption then path.
QList<QStringList> masterList(const TempRoot& root)
{
    return rows(masterParams(root.masterPath()), "SELECT DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY");
}

} // namespace

// Settings say 4.33. Store a at 4.37 runs only 4.40 and 4.45, b at 4.10 runs nine steps, and c has
// its stamp removed. The expected results are all three stores at 4.45, the settings stamped 4.45,
// the startup dialog flag reset to "0", exactly one information message, and the main connection
// closed.
TEST(UpgradeStores, EachRegisteredStoreIsUpgradedFromItsOwnVersion)
{
    TempRoot root;
    setSettings(root, "Version", "CurrVersion", "4.33");
    setSettings(root, "Startup", "NoStartupDialog", "1");
    OldStore a("4.37", root.file("Databases/A.fdb"));
    OldStore b("4.10", root.file("Databases/B.fdb"));
    OldStore c("4.33", root.file("Databases/C.fdb"));
    setStoreOption(c.params(), "DBVersion", QString()); // no stamp: from the settings file's version
    registerStore(root, a.path(), "Склад А");
    registerStore(root, b.path(), "Склад Б");
    registerStore(root, c.path(), "Склад В");

    // While the guard lives, every message the update shows is recorded in messages.shown, so the
    // test can count and read them.
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    // Both flags true: every registered store is upgraded and the closing message is shown.
    const auto reports = byPath(UpgradeStores(dm, true, true, VersionNumber("4.33")));

    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[a.path()].fromVersion, "4.37");
    EXPECT_EQ(reports[a.path()].steps, (QStringList{"4.40", "4.45"}));
    EXPECT_EQ(reports[b.path()].fromVersion, "4.10");
    EXPECT_EQ(reports[b.path()].steps, (QStringList{"4.21", "4.23", "4.24", "4.25", "4.32", "4.33", "4.37", "4.40", "4.45"}));
    // For the unstamped store the report gives no starting version, yet its steps begin after the
    // settings file's 4.33.
    EXPECT_EQ(reports[c.path()].fromVersion, "");
    EXPECT_EQ(reports[c.path()].steps, (QStringList{"4.37", "4.40", "4.45"}));
    for (const OldStore* s : {&a, &b, &c})
        EXPECT_EQ(storeVersion(s->params()), "4.45") << s->path().toStdString();
    // The update leaves the main connection detached once it has finished.
    EXPECT_FALSE(dm.dbMain.isConnected());

    SettingsFile settings(root.settingsPath());
    EXPECT_EQ(settings.readString("Version", "CurrVersion"), "4.45");
    EXPECT_EQ(settings.readString("Startup", "NoStartupDialog"), "0");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Information);
    EXPECT_EQ(messages.shown[0].text, "Обновление завершено.\r\rПерезапустите программу.");
}

// Store a is opened through dm but never registered, and b is registered but not opened. With both
// flags false, only a is upgraded and no message appears, yet the settings file is still stamped
// 4.45 even though no version was written to it beforehand.
TEST(UpgradeStores, TheOpenStoreAloneWithoutTheResultMessage)
{
    TempRoot root;
    OldStore a("4.37", root.file("Databases/A.fdb"));
    OldStore b("4.37", root.file("Databases/B.fdb"));
    registerStore(root, b.path(), "Склад Б");

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    dm.OpenStore(a.path());
    const QList<StoreUpgradeReport> reports = UpgradeStores(dm, false, false, VersionNumber("4.37"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].path, a.path());
    EXPECT_EQ(reports[0].steps, (QStringList{"4.40", "4.45"}));
    // The test closes the open store before attaching to a on its own to read the stamp.
    dm.closeStore();
    EXPECT_EQ(storeVersion(a.params()), "4.45");
    EXPECT_EQ(storeVersion(b.params()), "4.37");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.45");
}

// The current list starts empty and the older list beside it holds two stores, so the update takes
// the older entries over. The first caption is longer than the current list keeps: 160 characters
// in, the first 150 out.
TEST(UpgradeStores, TheOlderListIsTakenOverWhenTheListIsEmpty)
{
    TempRoot root;
    setSettings(root, "Version", "CurrVersion", "4.37");
    OldStore a("4.37", root.file("Databases/A.fdb"));
    OldStore b("4.40", root.file("Databases/B.fdb"));
    // The older list's columns are wider than the current list's.
    const QString older = root.file("fb_util.dll");
    {
        // The older list is created with the same dialect and character set the tests use for
        // lists, then detached before exec attaches on its own.
        fb::Database db;
        fb::CreateParams create;
        create.dialect = 3;
        create.defaultCharset = QStringLiteral("WIN1251");
        db.create(masterParams(older), create);
        db.detach();
    }
    // 160 copies of one Cyrillic letter: longer than the 150 characters kept in the current list
    // (see the check after the update).
    const QString longCaption = QString(160, QChar(0x0416));
    exec(masterParams(older),
         {"CREATE TABLE DATABASES (PRKEY INTEGER NOT NULL PRIMARY KEY, DBCAPTION VARCHAR(200),"
          " DBPATH VARCHAR(300))"});
    exec(masterParams(older),
         {QStringLiteral("INSERT INTO DATABASES VALUES (1, '%1', '%2')").arg(longCaption, a.path()),
          QStringLiteral("INSERT INTO DATABASES VALUES (2, 'Склад Б', '%1')").arg(b.path())});

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    const auto reports = byPath(UpgradeStores(dm, true, true, VersionNumber("4.37")));

    EXPECT_EQ(masterList(root), (QList<QStringList>{{longCaption.left(150), a.path()}, {"Склад Б", b.path()}}));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[a.path()].steps, (QStringList{"4.40", "4.45"}));
    EXPECT_EQ(reports[b.path()].steps, QStringList{"4.45"});
    EXPECT_EQ(storeVersion(a.params()), "4.45");
    EXPECT_EQ(storeVersion(b.params()), "4.45");
}

// The current list already has a store, so MigrateOlderStoreList reports 0 taken over and the
// older entry is not added.
TEST(UpgradeStores, TheOlderListIsLeftAloneWhenTheListHasStores)
{
    TempRoot root;
    const QString older = root.file("fb_util.dll");
    MasterDatabase::Create(masterParams(older));
    MasterDatabase::RegisterStore(masterParams(older), "/old/a.fdb", "Старый");
    registerStore(root, "/new/b.fdb", "Новый");
    SettingsFile settings(root.settingsPath());
    EXPECT_EQ(MigrateOlderStoreList(settings, root.path()), 0);
    EXPECT_EQ(masterList(root), (QList<QStringList>{{"Новый", "/new/b.fdb"}}));
}

// With both status flags "0" the program acts as a client: it upgrades no store and takes over no
// list, even though an older list exists, but it still stamps its settings file and shows one
// message.
TEST(UpgradeStores, AClientOnlyStampsItsSettingsFile)
{
    TempRoot root;
    setSettings(root, "Status", "bStandalone", "0");
    setSettings(root, "Status", "bIsMaster", "0");
    setSettings(root, "Version", "CurrVersion", "4.37");
    const QString older = root.file("fb_util.dll");
    MasterDatabase::Create(masterParams(older));
    MasterDatabase::RegisterStore(masterParams(older), "/old/a.fdb", "Старый");

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    EXPECT_TRUE(UpgradeStores(dm, true, true, VersionNumber("4.37")).isEmpty());
    EXPECT_TRUE(masterList(root).isEmpty());
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.45");
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST(UpgradeStores, AFailingStoreStopsTheUpdateAndKeepsItsLastGoodStep)
{
    TempRoot root;
    setSettings(root, "Version", "CurrVersion", "4.21");
    OldStore a("4.37", root.file("Databases/A.fdb"));
    OldStore b("4.21", root.file("Databases/B.fdb"));
    // The price cannot be rounded while the rounding code is broken.
    exec(b.params(),
         {"INSERT INTO PRICES (PRKEY, LTVR, PROD) VALUES (1, 5, 12.5)", "UPDATE OPTIONS SET VAL = '9' WHERE PRKEY = 3"});
    registerStore(root, a.path(), "Склад А");
    registerStore(root, b.path(), "Склад Б");

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    // The script error is not caught inside UpgradeStores; it reaches the caller.
    EXPECT_THROW(UpgradeStores(dm, true, true, VersionNumber("4.21")), ScriptError);
    EXPECT_FALSE(dm.dbMain.isConnected());
    EXPECT_EQ(storeVersion(a.params()), "4.45");
    EXPECT_EQ(storeVersion(b.params()), "4.21");
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.21");
    EXPECT_TRUE(messages.shown.isEmpty());

    // Mended, the update runs again: the finished store runs no step.
    exec(b.params(), {"UPDATE OPTIONS SET VAL = '1' WHERE PRKEY = 3"});
    // The same dm runs the update again. Store a, already at 4.45, runs nothing, and b resumes at
    // 4.23 with the eight remaining steps.
    const auto reports = byPath(UpgradeStores(dm, true, true, VersionNumber("4.21")));
    EXPECT_EQ(reports[a.path()].steps, QStringList());
    EXPECT_EQ(reports[b.path()].steps, (QStringList{"4.23", "4.24", "4.25", "4.32", "4.33", "4.37", "4.40", "4.45"}));
    EXPECT_EQ(storeVersion(b.params()), "4.45");
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.45");
}
