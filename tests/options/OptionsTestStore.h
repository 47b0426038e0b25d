#pragma once

// A new store opened by a store data module in a temporary program folder,
// shared by the options tests; the print templates count as printable.
#include "options/StoreOptions.h"
#include "support/StoreTest.h"

class OptionsStoreTest : public StoreTest {
protected:
    using StoreTest::StoreTest;

    void SetUp() override
    {
        SetTemplatePrintingCheck([](TemplateFormat) { return true; });
        StoreTest::SetUp();
    }

    void TearDown() override
    {
        StoreTest::TearDown();
        SetTemplatePrintingCheck({});
    }

    // The value list of the owner row as stored.
    QString storedList() const { return store.scalar("SELECT ETC FROM PARTS WHERE PRKEY=0"); }
    QString stored(const QString& name) const { return ReadStoreOption(*dm, name); }
    bool isStored(const QString& name) const { return StoreOptions(*dm).has(name); }
};
