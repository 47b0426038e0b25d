#pragma once

#include "issue/IssueEditorTestSupport.h"

#include "Doc/Order/DocBrowserOrder.h"
#include "Doc/Order/DocOrder.h"
#include "Doc/Order/OrderColors.h"

// The store of the outgoing editor's tests (buyers "Ромашка" 211 and "Лютик"
// 212; 7 of milk 101 and 20 of bread 102 in stock; "Ромашка" bought milk at
// 20 %) with customer requests: 800 of "Ромашка" in work (milk 10 asked, 4
// delivered; bread 5 asked), and the request journal over March 2026.
class OrderTest : public IssueEditorTest {
protected:
    explicit OrderTest(int priceKind = 0) : IssueEditorTest(priceKind) { }

    void SetUp() override
    {
        IssueEditorTest::SetUp();
        store.exec(
            {QStringLiteral(
                 "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1,INT2) VALUES (800,9,'1','2026-03-05',211,210,1,0)"),
             QStringLiteral(
                 "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (800,800,101,10,4,15,0,15,1)"),
             QStringLiteral(
                 "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD,INT1) VALUES (801,800,102,5,0,12,0,12,1)")});
    }

    // The request in a correction.
    TfrmDocOrder* correctRequest(int key)
    {
        auto* editor = open<TfrmDocOrder>(key);
        editor->actCorrect->trigger();
        return editor;
    }

    // A new request for the buyer.
    TfrmDocOrder* startRequest(const QString& buyer)
    {
        auto* editor = open<TfrmDocOrder>();
        TypeText(editor->cmbPartner->lineEdit(), buyer);
        PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
        return editor;
    }

    // "Сохранить": the editor closes.
    void saveEditor(TfrmDoc* editor)
    {
        QPointer<TfrmDoc> guard(editor);
        editor->actSave->trigger();
        settle();
        EXPECT_TRUE(guard.isNull()) << messages.texts().join('|').toStdString();
    }

    // The lines of a request as "TVR KOL KOL2 UCH PERC PROD INT1".
    QStringList requestLines(int key) const
    {
        QStringList result;
        for (const QStringList& row : store.rows(
                 QStringLiteral("SELECT TVR,KOL,KOL2,UCH,PERC,PROD,INT1 FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY").arg(key)))
            result << row.join(' ');
        return result;
    }

    std::unique_ptr<TfrmDocBrowserOrder> openJournal()
    {
        auto page = std::make_unique<TfrmDocBrowserOrder>(*dm);
        page->setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page->resize(1366, 768);
        page->Attach(nullptr);
        EXPECT_TRUE(page->WaitForTotals());
        return page;
    }

    static int rowOf(TfrmDocBrowserOrder& page, int key)
    {
        Query& q = *page.qryBrowse;
        q.fetchAll();
        for (int row = 0; row < q.rowCount(); ++row) {
            if (q.rowValue(row, q.field("PRKEY").index()).toInt() == key)
                return row;
        }
        return -1;
    }
};
