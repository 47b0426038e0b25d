/*
 * Seeds a store with one group, six goods, four stock cards and five partners, then runs the base
 * setup, which opens it through the data module. It then shows an owner window that the picking
 * panels and dialogs under test use as their parent. Teardown runs in the reverse order: it
 * settles first, then destroys the owner, then runs the base teardown.
 */
#pragma once

// A new store with a few goods, stock cards and partners, opened by a data
// module, and a shown window that owns the picking panels.
#include "support/KeyInput.h"
#include "support/StoreTest.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class PickStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        // These rows are the fixtures every picking test counts on. Goods 1 and 6 are in group 10,
        // and their barcodes both start with goods 2's barcode '4820'. Goods 3 is a service
        // (USLUG=1). Goods 4's name starts with '?'. Goods 5 has TYP=1 and no stock card. Goods 1
        // has stock -3 with MINUS=1, goods 2 has stock 5, and goods 6 and 3 have stock 0. Partner
        // 103 starts with '?', and partner 105 has TYP 2.
        store.exec({
            QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')"),
            QStringLiteral(
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (1,'Сок яблочный','л',10,0,1,'4820001')"),
            QStringLiteral(
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (2,'Хлеб белый','шт',0,0,0,'4820')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (3,'Доставка','усл',0,1,0)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (4,'?Старый сок','л',0,0,0)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,TYP) VALUES (5,'Торт','шт',0,1)"),
            QStringLiteral(
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (6,'Сок томатный',NULL,10,0,0,'4820002')"),
            QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (901,1,-3,10.5)"),
            QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (902,2,5,7.25)"),
            QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (906,6,0,30)"),
            QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (903,3,0,100)"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Альфа')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (102,1,'Бета')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (103,1,'?Скрытая альфа')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (104,1,'альфа-плюс')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (105,2,'Гамма')"),
        });
        // Runs after the inserts, so whatever the base setup opens sees the seeded rows.
        StoreTest::SetUp();
        // Shown, because tests activate it and compare panels' parentWidget against it.
        owner = std::make_unique<QWidget>();
        owner->resize(600, 400);
        owner->show();
    }

    void TearDown() override
    {
        // Settles before the owner is destroyed, so the owner still exists during settle().
        settle();
        owner.reset();
        StoreTest::TearDown();
    }

    // Parent of every panel and dialog a test opens, and the window whose activation must cancel a
    // panel.
    std::unique_ptr<QWidget> owner;
};
