#pragma once

// A new store opened by a store data module in a temporary program folder,
// shared by the options tests.
#include "db/DataStoreProto.h"
#include "options/StoreOptions.h"
#include "platform/SettingsFile.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

class OptionsStoreTest : public ::testing::Test {
protected:
    // priceKind as NewStore takes it: 0 sale prices, 1 purchase prices, -1 production.
    explicit OptionsStoreTest(int priceKind = 0)
        : store(priceKind)
    {
    }

    void SetUp() override
    {
        SetTemplatePrintingCheck([](TemplateFormat) { return true; });
        dm = openModule();
    }

    void TearDown() override
    {
        dm.reset();
        SetTemplatePrintingCheck({});
    }

    // Another data module on the same store: another window or workstation.
    std::unique_ptr<TdtmdlDataStoreProto> openModule() const
    {
        auto module = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        module->dbMain.attach(store.params());
        return module;
    }

    // Writes entries {section, key, value} into the workstation's settings
    // file and opens the data module again.
    void writeSettings(std::initializer_list<std::array<const char*, 3>> entries)
    {
        dm.reset();
        {
            SettingsFile file(root.settingsPath());
            for (const auto& e : entries)
                file.writeString(e[0], e[1], e[2]);
            file.sync();
        }
        dm = openModule();
    }

    // The value list of the owner row as stored.
    QString storedList() const { return store.scalar("SELECT ETC FROM PARTS WHERE PRKEY=0"); }
    QString stored(const QString& name) const;
    bool isStored(const QString& name) const;

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
};

inline QString OptionsStoreTest::stored(const QString& name) const
{
    return ReadStoreOption(*dm, name);
}

inline bool OptionsStoreTest::isStored(const QString& name) const
{
    return StoreOptions(*dm).has(name);
}
