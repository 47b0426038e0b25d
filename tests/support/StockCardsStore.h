#pragma once

// A sale-price store whose goods have stock cards moved by documents: apple
// juice brought in three times and sold on two days, bread, water sold out,
// salt below zero, sugar held without any document, flour only in requests,
// orders and stocktakings.
#include "core/Clock.h"
#include "support/StoreTest.h"
#include "support/TestPaneHost.h"

#include <QSet>

// The main window's stand-in, with commands switched off by the user's rights.
class RightsPaneHost : public TestPaneHost {
public:
    // A command is refused only when its class name is in denied; an empty set allows every
    // command.
    bool commandAllowed(const QString& className) const override { return !denied.contains(className); }
    QSet<QString> denied;
};

// Fixture whose rows are written before the data module opens.
class RestsStoreTest : public StoreTest {
protected:
    // Each value is the PRKEY the goods get in TVR below, so tests can name goods instead of
    // numbers.
    enum Goods { Juice = 1, Bread = 2, Water = 3, Salt = 4, Flour = 5, Sugar = 6 };

    // priceKind goes unchanged to StoreTest and NewStore.
    explicit RestsStoreTest(int priceKind = 0) : StoreTest(priceKind) { }

    void SetUp() override
    {
        // Fixed at 15 March 2026 14:30, after every document date below, so every document lies in
        // the past.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(14, 30)));
        // Totals by goods: juice comes in 8 + 3 + 4 = 15 and goes out 1 + 1 + 2 + 1 = 5; water 2
        // in, 2 out; salt only 3 out with MINUS=1; bread 5 in; flour only in documents of types 9,
        // 13 and 15; sugar only in a KARTS row with KOL 5.
        store.exec({
            "INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Альфа')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (201,2,'Бета')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,BARCODE) VALUES (1,'Сок яблочный','л',10,0,'4820001')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,BARCODE) VALUES (2,'ХЛЕБ БЕЛЫЙ','шт',0,0,'777')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (3,'Вода','л',10,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (4,'Соль','кг',0,1)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (5,'Мука','кг',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (6,'Сахар','кг',0,0)",
            // Juice: in 8 at 4.50, 3 at 5.00, 4 at 5.00; out 1 + 1 + 2 on 5 March, 1 on 6 March.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (10,1,'П-1','2026-01-10',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,8,4.5,0,7)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (101,10,2,5,3,0,4)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (102,10,3,2,1,0,2)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (11,1,'П-2','2026-02-01',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (110,11,1,3,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (12,1,'П-3','2026-03-01',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (120,12,1,4,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (20,2,'Р-1','2026-03-05',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,1,1,5,0,7)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (201,20,3,2,1,0,2)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (202,20,4,3,1,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (21,2,'Р-2','2026-03-05',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (210,21,1,1,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (22,2,'Р-3','2026-03-05',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (220,22,1,2,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (23,2,'Р-4','2026-03-06',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (230,23,1,1,5,0,7)",
            // A request, a supplier order and a stocktaking move nothing and stay out of cards.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (30,9,'З-1','2026-03-07',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (300,30,1,5,5,0,7)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (301,30,5,5,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (31,13,'З-2','2026-03-07',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (310,31,5,5,5,0,7)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (32,15,'И-1','2026-03-07',2)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (320,32,5,5,5,0,7)",
            "INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (906,6,5,12)",
        });
        // Last, so the module opens after all the rows above exist.
        StoreTest::SetUp();
    }

    void TearDown() override
    {
        // Undoes the fixed time before the base fixture closes the module.
        Clock::reset();
        StoreTest::TearDown();
    }

    int cardKey(int goods) const
    {
        // The goods' KARTS key; with no card scalar gives "" and toInt turns it into 0, and with
        // several cards the first row fetched wins.
        return store.scalar(QStringLiteral("SELECT PRKEY FROM KARTS WHERE TVR=%1").arg(goods)).toInt();
    }
};
