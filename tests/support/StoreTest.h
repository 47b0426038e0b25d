#pragma once

// A new store in a temporary program folder, opened by a store data module,
// with message boxes answered by a script: what the tests of windows over a
// store start from. A folder's own fixture derives from it and adds its rows,
// windows and helpers.
#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

class Query;

// Scripted answers that also keep the value each input was opened with.
class TestMessages : public ScriptedMessages {
public:
    QStringList prefills;

    bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
};

class StoreTest : public ::testing::Test {
protected:
    // priceKind as NewStore takes it: 0 sale prices, 1 purchase prices, -1 production.
    explicit StoreTest(int priceKind = 0);
    ~StoreTest() override;

    // Opens dm. A fixture that fills the store before the module opens does
    // so first and then calls this.
    void SetUp() override;
    // Closes dm and returns the clock to the system clock (fixtures fix it in
    // SetUp as they need).
    void TearDown() override;

    // Where the data modules connect: the store file itself, unless a fixture
    // reaches the store another way (through a server).
    virtual fb::ConnectParams connection() const;

    // Another data module on the store: another window or workstation.
    std::unique_ptr<TdtmdlDataStoreProto> openModule() const;
    // A data module on another store (of the same program folder).
    std::unique_ptr<TdtmdlDataStoreProto> openModule(const fb::ConnectParams& params) const;

    using SettingsEntries = std::initializer_list<std::array<const char*, 3>>;
    // Writes entries {section, key, value} into the workstation's settings
    // file; a data module reads them when it opens.
    void writeSettings(SettingsEntries entries) const;
    // Closes dm, writes the entries and opens dm again.
    void reopenModule(SettingsEntries entries = {});

    // Lets widgets that closed themselves go away.
    static void settle();
    // Closes every visible top-level window and lets them go.
    static void closeWindows();

    // The values of a field in every row of the query (all rows read), as text.
    static QStringList columnTexts(Query& query, const QString& field);
    // The PRKEY values of every row, in ascending order.
    static QList<int> sortedKeys(Query& query);
    // The row holding the key (all rows read), or -1.
    static int rowOfKey(Query& query, int key);

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    TestMessages messages;
    ScriptedMessages::Install installMessages{messages};
};
