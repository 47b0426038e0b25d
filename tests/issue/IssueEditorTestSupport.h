#pragma once

#include "support/DocEditorTestSupport.h"

#include "Doc/Issue/DocOperDetailIssue.h"
#include "core/ValueList.h"
#include "options/StoreOptions.h"

#include <QAction>
#include <QMenu>

// A store with buyers 211 "Ромашка" and 212 "Лютик" and stock of milk (101)
// from two receipts, 5 at 10.00 (01.02.2026) and 5 at 12.00 (10.02.2026), of
// which 3 went to "Ромашка" with a 20 % mark-up (document "7" of 01.03.2026),
// and 20 of bread (102) at 4.00.
class IssueEditorTest : public DocEditorTest {
protected:
    explicit IssueEditorTest(int priceKind = 0) : DocEditorTest(priceKind) { }

    void SetUp() override
    {
        DocEditorTest::SetUp();
        store.exec({QStringLiteral("SET GENERATOR OPER_PRKEY_GEN TO 1000"),
                    QStringLiteral("SET GENERATOR DETAIL_PRKEY_GEN TO 1000"),
                    QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (211,2,'Ромашка')"),
                    QStringLiteral("INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (212,2,'Лютик')"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (500,1,'1','2026-02-01',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (500,500,101,5,10,0,10)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (501,500,102,20,4,0,4)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (510,1,'2','2026-02-10',201)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (510,510,101,5,12,0,12)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (600,2,'7','2026-03-01',211)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (600,600,101,3,10,20,12)")});
    }

    TfrmDocOperDetailIssue* correct(int key)
    {
        auto* editor = open<TfrmDocOperDetailIssue>(key);
        editor->actCorrect->trigger();
        return editor;
    }

    // A new document for the buyer.
    TfrmDocOperDetailIssue* startDocument(const QString& buyer = QStringLiteral("Ромашка"))
    {
        auto* editor = open<TfrmDocOperDetailIssue>();
        TypeText(editor->cmbPartner->lineEdit(), buyer);
        PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
        return editor;
    }

    // A new document with the focus in its lines and the picking panel open
    // on the new line, in a window of the size of the screen.
    TfrmDocOperDetailIssue* startTyping()
    {
        auto* editor = startDocument();
        editor->resize(1366, 768);
        doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
        ProcessAll();
        EXPECT_NE(doctest::FindTopLevel(panel()), nullptr);
        return editor;
    }

    // The lines of a document as "TVR KOL UCH PERC PROD" (or the columns given).
    QStringList lines(int key, const QString& columns = QStringLiteral("TVR, KOL, UCH, PERC, PROD")) const
    {
        QStringList result;
        for (const QStringList& row :
             store.rows(QStringLiteral("SELECT %1 FROM DETAIL WHERE LKOP=%2 ORDER BY PRKEY").arg(columns).arg(key)))
            result << row.join(' ');
        return result;
    }

    static const QString& panel()
    {
        static const QString name = QStringLiteral("TfrmKibitzDBGridTvrRest");
        return name;
    }
};
