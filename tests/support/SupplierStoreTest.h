#pragma once

// A new store with two suppliers (101 "Молокозавод", 102 "Хлебзавод") and
// helpers that write incoming documents, prepayments and payments as the
// program writes them: what the tests of payments start from.
#include "core/Money.h"
#include "support/StoreTest.h"

#include <QDate>

class SupplierStoreTest : public StoreTest {
protected:
    // 0: sale prices, 1: purchase prices.
    using StoreTest::StoreTest;

    void SetUp() override
    {
        store.exec({QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Молокозавод')"),
                    QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (102,1,'Хлебзавод')"),
                    QStringLiteral("SET GENERATOR PARTS_PRKEY_GEN TO 200"),
                    QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000")});
        StoreTest::SetUp();
    }

    // An incoming document; sum1 empty for NULL.
    void addIncome(int key, const QString& date, int partner, const QString& number, const QString& such, const QString& sprod,
                   const QString& sum1 = QString(), int kind = 1) const
    {
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,NUM,SUCH,SPROD,SUM1) "
                                  "VALUES (%1,%2,'%3',%4,'%5',%6,%7,%8)")
                       .arg(key)
                       .arg(kind)
                       .arg(date)
                       .arg(partner)
                       .arg(number, such, sprod, sum1.isEmpty() ? QStringLiteral("NULL") : sum1));
    }

    // A supplier prepayment as "Предоплата" writes it.
    void addPrepayment(int key, const QString& date, int partner, const QString& sum) const
    {
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LPART,SUM1,LREASON,PURP1) "
                                  "VALUES (%1,11,'%2',%3,%4,0,'Предоплата')")
                       .arg(key)
                       .arg(date)
                       .arg(partner)
                       .arg(sum));
    }

    // A payment linked to a document, with the document's paid state raised.
    void addPayment(int key, const QString& date, int document, const QString& sum) const
    {
        store.exec(
            {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LINK1,SUM1,LREASON) VALUES (%1,11,'%2',%3,%4,1)")
                 .arg(key)
                 .arg(date)
                 .arg(document)
                 .arg(sum),
             QStringLiteral("UPDATE OPER SET SUM1=COALESCE(SUM1,0)+%1, DAT3='%2' WHERE PRKEY=%3").arg(sum, date).arg(document)});
    }

    // SUM1 (2 decimals) and DAT3 (dd.mm.yyyy) of a document.
    QStringList paidState(int key) const
    {
        const QStringList row = store.rows(QStringLiteral("SELECT SUM1,DAT3 FROM OPER WHERE PRKEY=%1").arg(key)).value(0);
        if (row.size() < 2)
            return {};
        return {row[0].isNull() ? QString() : Money::fromDouble(row[0].toDouble()).toPlainText(),
                row[1].isNull() ? QString() : QDate::fromString(row[1].left(10), Qt::ISODate).toString("dd.MM.yyyy")};
    }
};
