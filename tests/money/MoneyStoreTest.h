#pragma once

// A new store with suppliers, incoming documents, money-out reasons and a
// logged-on user; the clock stands on 15.03.2024 and message boxes are
// answered by a script. Money editors are opened and worked as a user does.
#include "PrjForms/Doc/Money/OperProto.h"
#include "PrjForms/Vocs/Vocs.h"
#include "core/Clock.h"
#include "support/SupplierStoreTest.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <memory>

class MoneyStoreTest : public SupplierStoreTest {
protected:
    using SupplierStoreTest::SupplierStoreTest;

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        store.exec({QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (10,2,'Аренда',1)"),
                    QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (11,2,'Зарплата',0)"),
                    QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (12,2,'?Старый склад',1)"),
                    QStringLiteral("INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (13,1,'Возврат',1)")});
        SupplierStoreTest::SetUp();
        dm->CurrentUserKey = 1;
    }

    void TearDown() override
    {
        // Editors still being changed are closed without keeping the changes.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* editor = qobject_cast<TfrmOperProto*>(window); editor && editor->isVisible()) {
                messages.answer(MessageService::Yes);
                editor->close();
            }
        }
        closeWindows();
        VocsModal::SetRunner({});
        SupplierStoreTest::TearDown();
    }

    // An expense (or any kind-11 row) as the editor writes it.
    void addExpense(int key, const QString& date, int reason, const QString& sum, const QString& number = QString(),
                    const QString& purpose = QString()) const
    {
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,LREASON,SUM1,NUM,PURP1) VALUES (%1,11,'%2',%3,%4,'%5','%6')")
                       .arg(key)
                       .arg(date)
                       .arg(reason)
                       .arg(sum, number, purpose));
    }

    // A saved report of the kind over a period.
    void addReport(int key, int kind, const QString& from, const QString& to) const
    {
        store.exec(
            QStringLiteral("INSERT INTO OPER (PRKEY,TYP,DAT1,DAT2) VALUES (%1,%2,'%3','%4')").arg(key).arg(kind).arg(from, to));
    }

    // Opens the money-out editor as the journal does; null when it did not open.
    QPointer<TfrmPaymentIssue> openEditor(int key = 0)
    {
        auto info = std::make_unique<TDocInfo>();
        info->mode = key == 0 ? TDocInfo::New : TDocInfo::Existing;
        info->key = key;
        QPointer<TfrmPaymentIssue> editor = new TfrmPaymentIssue(*dm);
        if (!editor->OpenWithin(std::move(info)))
            settle();
        return editor;
    }

    // Types into the reason box and leaves it.
    static void chooseReason(TfrmPaymentIssue& editor, const QString& text) { editor.ReasonLeft(text); }

    static void fill(TfrmPaymentIssue& editor, const QString& reason, const QString& sum, const QString& purpose = QString())
    {
        if (!reason.isNull())
            chooseReason(editor, reason);
        editor.edtSum->setText(sum);
        if (!purpose.isNull())
            editor.edtPurpose->setText(purpose);
    }

    int historyRows(int key) const
    {
        return store.scalar(QStringLiteral("SELECT COUNT(*) FROM HISTORY WHERE LDOC=%1").arg(key)).toInt();
    }

    // TYP, NUM, DAT1, SUM1, LREASON, PURP1, LINK1, LPART of a row.
    QStringList moneyRow(int key) const
    {
        return store.rows(QStringLiteral("SELECT TYP,NUM,DAT1,SUM1,LREASON,PURP1,LINK1,LPART FROM OPER WHERE PRKEY=%1").arg(key))
            .value(0);
    }
};
