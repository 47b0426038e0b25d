#pragma once

// A new store with two suppliers opened by a data module, for the trade
// operations tested without any window.
#include "support/SupplierStoreTest.h"
#include "trade/TradeError.h"

#include <functional>

class TradeStoreTest : public SupplierStoreTest {
protected:
    // An incoming document of supplier 101 dated 01.03.2024; sum1 empty for NULL.
    void addIncome(int key, const QString& number, const QString& sum, const QString& sum1 = QString()) const
    {
        SupplierStoreTest::addIncome(key, QStringLiteral("2024-03-01"), 101, number, sum, sum, sum1);
    }

    // Runs the operation, expects the refusal, and checks that nothing in
    // the store changed.
    void expectRefusal(const std::function<void()>& operation, trade::TradeError::Reason reason, const QString& text)
    {
        const QList<QStringList> before = store.snapshot();
        try {
            operation();
            ADD_FAILURE() << "no refusal: " << text.toStdString();
        } catch (const trade::TradeError& e) {
            EXPECT_EQ(int(e.reason()), int(reason));
            EXPECT_EQ(e.message(), text);
        }
        EXPECT_EQ(store.snapshot(), before);
    }
};
