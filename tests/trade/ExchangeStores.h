#pragma once

// Two stores that trade with each other: store A (the fixture's own store,
// dm) with suppliers 101 and 102, buyer 103 "Магазин Б" and an incoming
// document 1001 of two lines; store B (otherStore, other) with supplier 101
// "Молокозавод", the goods "Молоко" "л" (501) and an empty incoming document
// 2001 as an editor leaves it when it opens.
#include "support/SupplierStoreTest.h"

#include "reportgrid/model/DingerDataIntermediate.h"
#include "trade/Exchange.h"
#include "trade/ExchangeBuffer.h"

class ExchangeStoresTest : public SupplierStoreTest {
protected:
    void SetUp() override
    {
        store.exec(
            {QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (103,2,'Магазин Б')"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE) VALUES (501,'Молоко','л','4820000')"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,BARCODE) VALUES (502,'Кефир','шт','4820001')"),
             QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 600"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SPROD) VALUES (1001,1,'2024-03-05',103,'A-17',151.5)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (1,1001,501,3,40.5,40.5)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (2,1001,502,2.5,12,12)"),
             QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 100")});
        otherStore.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Молокозавод')"),
                         QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 200"),
                         QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI) VALUES (501,'Молоко','л')"),
                         QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 700"),
                         QStringLiteral("INSERT INTO OPER (PRKEY,TYP) VALUES (2001,1)"),
                         QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 3000")});
        SupplierStoreTest::SetUp();
        other = openModule(otherStore.params());
    }

    void TearDown() override
    {
        other.reset();
        SupplierStoreTest::TearDown();
    }

    // Store A's document 1001 sent to buyer 103 with the goods codes.
    QString sendWaybill(trade::ExchangeBuffer& buffer)
    {
        const trade::ExchangeDocument doc = trade::ReadWaybillForExchange(*dm, 1001, true);
        TDingerDataIntermediate grid;
        trade::BuildExchangeGrid(grid, doc);
        return trade::SendExchangeDocument(*dm, buffer, trade::ExchangeKind::Waybill, 103, grid);
    }

    static trade::ReceivedDocument readFile(trade::ExchangeBuffer& buffer, const QString& name)
    {
        TDingerDataIntermediate grid;
        trade::LoadExchangeFile(grid, buffer.Fetch(name));
        return trade::ReadReceivedDocument(grid);
    }

    NewStore otherStore;
    std::unique_ptr<TdtmdlDataStoreProto> other;
};
