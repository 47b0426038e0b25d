#pragma once

// A new store opened by a data module, with two suppliers, for the trade
// operations tested without any window.
#include "db/DataStoreProto.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"
#include "trade/TradeError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TradeStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Молокозавод')"),
                    QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (102,1,'Хлебзавод')"),
                    QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000")});
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(store.params());
    }
    void TearDown() override { dm.reset(); }

    // An incoming document of supplier 101; sum1 empty for NULL.
    void addIncome(int key, const QString& number, const QString& such, const QString& sum1 = QString()) const
    {
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SUCH,SPROD,SUM1) "
                                  "VALUES (%1,1,'2024-03-01',101,'%2',%3,%3,%4)")
                       .arg(key)
                       .arg(number, such, sum1.isEmpty() ? QStringLiteral("NULL") : sum1));
    }
    void addPrepayment(int key, const QString& date, int partner, const QString& sum) const
    {
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON,PURP1) "
                                  "VALUES (%1,11,'%2',%3,%4,0,'Предоплата')")
                       .arg(key)
                       .arg(date)
                       .arg(partner)
                       .arg(sum));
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

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
};
