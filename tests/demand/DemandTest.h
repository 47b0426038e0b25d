#pragma once

// A store for the ordering pane: suppliers "Оптторг" 101 and "Метиз" 102 (an
// exchange identifier), buyers "Ромашка" 211 and "Лютик" 212, the group
// "Крепеж" 5 and the goods
//   1 "Гвозди"  (group 5) 100 received at 12.50 / 15.00, 30 sold on 10.01.2026,
//               20 on 01.03.2026 and 22 on 10.03.2026: 28 in stock;
//   2 "Шурупы"  (group 5)   5 received at 4.00 / 5.00;
//   3 "Краска"              8 received at 30.00 / 40.00;
//   4 "?Старый товар"       hidden, 10 received, 1 sold on 01.03.2026;
//   5 "Шкаф"    an article of 2 "Гвозди" a piece, without stock;
// and the open request of "Ромашка" for 3 "Шкаф" and 1 "Гвозди" (7 "Гвозди" in
// all), and a postponed one of "Лютик" for 5 "Гвозди". Today is 15.03.2026.
#include "Demand/DemandPane.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "support/StoreTest.h"

#include <QApplication>
#include <QDateTime>

class DemandTest : public StoreTest {
protected:
    explicit DemandTest(int priceKind = 0) : StoreTest(priceKind) { }

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        store.exec({
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Оптторг')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM,EBUFFERID) VALUES (102,1,'Метиз','M1')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (211,2,'Ромашка')"),
            QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (212,2,'Лютик')"),
            QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (5,'Крепеж')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP,KOL) VALUES (1,'Гвозди','шт',5,0,0,0,1)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP,KOL) VALUES (2,'Шурупы','шт',5,0,0,0,1)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP,KOL) VALUES (3,'Краска','кг',0,0,0,0,1)"),
            QStringLiteral(
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP,KOL) VALUES (4,'?Старый товар','шт',0,0,0,0,1)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,TYP,KOL) VALUES (5,'Шкаф','шт',0,0,0,1,1)"),
            QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (1,5,1,2)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (500,1,'1','2026-02-01','2026-02-01',101)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,1,100,12.5,20,15)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,2,5,4,25,5)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (502,500,3,8,30,33.3333,40)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (503,500,4,10,1,100,2)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (510,2,'1','2026-01-10',211)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (510,510,1,30,12.5,20,15)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (511,2,'2','2026-03-01',211)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (511,511,1,20,12.5,20,15)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (512,511,4,1,1,100,2)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (512,2,'3','2026-03-10',212)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (513,512,1,22,12.5,20,15)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1,INT2) VALUES (520,9,'1','2026-03-05',211,1,0)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (520,520,5,3,0,100,0,100,1)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (521,520,1,1,0,15,0,15,1)"),
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1,INT2) VALUES (521,9,'2','2026-03-06',212,0,0)"),
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (522,521,1,5,0,15,0,15,1)"),
        });
        StoreTest::SetUp();
    }

    // The pane shown as the main window shows it.
    std::unique_ptr<TfrmDemandPane> openPane()
    {
        auto pane = std::make_unique<TfrmDemandPane>(*dm);
        pane->resize(1366, 700);
        pane->show();
        pane->Attach(nullptr);
        QApplication::processEvents();
        return pane;
    }

    // The text a cell shows, by the column's tag and the goods.
    static QString cellText(TfrmDemandPane& pane, const QString& column, int goods)
    {
        return pane.dinScreen->data().DisplayText(pane.ColumnOf(column), pane.RowOfGoods(goods));
    }

    // The names of the goods rows in their order.
    static QStringList listedNames(TfrmDemandPane& pane)
    {
        QStringList names;
        for (int row : pane.GoodsRows())
            names << pane.dinScreen->data().GetCellText(0, row);
        return names;
    }

    // Types into a cell through the grid's editing event.
    static void typeInto(TfrmDemandPane& pane, const QString& column, int goods, const QString& text)
    {
        pane.dinScreen->SetEditText(pane.ColumnOf(column), pane.RowOfGoods(goods), text);
    }

    QString goodsSettings(int goods) const { return dm->ReadFieldText(QStringLiteral("TVR"), QStringLiteral("ETC"), goods); }
};
