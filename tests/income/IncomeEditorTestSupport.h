/*
 * Shared fixture for the income editor tests. SetUp sets both key generators to 1000, so new
 * documents and lines get keys above the seeded 500, 501 and 600. It also gives bread 102 the
 * barcode 4601 and inserts document 500 with its two lines and issue 600 of 6 milk. correct opens
 * a saved document and switches it to editing, as most line tests need. panel gives the class name
 * used to find the picking panel as a top-level window.
 */
#pragma once

#include "support/DocEditorTestSupport.h"

#include "Doc/Income/DocOperDetailIncome.h"
#include "core/ValueList.h"
#include "options/StoreOptions.h"

#include <QAction>
#include <QMenu>

// A store with a saved income document 500 from supplier 201: 10 of milk
// (UCH 10, PROD 12) and 5 of bread (UCH 4, PROD 5); 6 of the milk were issued
// with the outgoing document "Р-7" of 12.03.2026.
class IncomeEditorTest : public DocEditorTest {
protected:
    explicit IncomeEditorTest(int priceKind = 0) : DocEditorTest(priceKind) { }

    void SetUp() override
    {
        DocEditorTest::SetUp();
        store.exec({QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"),
                    QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
                    QStringLiteral("UPDATE TVR SET BARCODE='4601' WHERE PRKEY=102"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'5','2026-03-10',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,10,10,20,12)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,102,5,4,25,5)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1) VALUES (600,2,'Р-7','2026-03-12')"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL) VALUES (600,600,101,6)")});
    }

    TfrmDocOperDetailIncome* correct(int key)
    {
        auto* editor = open<TfrmDocOperDetailIncome>(key);
        editor->actCorrect->trigger();
        return editor;
    }

    static const QString& panel()
    {
        static const QString name = QStringLiteral("TfrmKibitzDBGridTvrIncome");
        return name;
    }
};
