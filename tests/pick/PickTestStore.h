#pragma once

// A new store with a few goods, stock cards and partners, opened by a data
// module, and helpers that work the picking panels the way a user does.
#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Scripted answers that also keep the value each input was opened with.
class PrefillMessages : public ScriptedMessages {
public:
    QStringList prefills;

    bool inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override
    {
        prefills.append(value);
        return ScriptedMessages::inputText(owner, caption, prompt, value);
    }
};

class PickStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.exec({
            QStringLiteral("INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (1,'Сок яблочный','л',10,0,1,'4820001')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (2,'Хлеб белый','шт',0,0,0,'4820')"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (3,'Доставка','усл',0,1,0)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS) VALUES (4,'?Старый сок','л',0,0,0)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,TYP) VALUES (5,'Торт','шт',0,1)"),
            QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,USLUG,MINUS,BARCODE) VALUES (6,'Сок томатный',NULL,10,0,0,'4820002')"),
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
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(store.params());
        owner = std::make_unique<QWidget>();
        owner->resize(600, 400);
        owner->show();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        dm.reset();
    }

    static void sendKey(QWidget* widget, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &release);
    }

    // Types text as key events, one per character (Cyrillic included).
    static void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text)
            sendKey(widget, 0, QString(ch));
    }

    // Lets the panels that closed go away.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    std::unique_ptr<QWidget> owner;
    PrefillMessages messages;
    ScriptedMessages::Install installMessages{messages};
};
