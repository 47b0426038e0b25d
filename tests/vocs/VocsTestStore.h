#pragma once

// A new store opened by a data module, shared by the catalog tests, and
// helpers that work the catalog pages the way a user does.
#include "PrjForms/Vocs/Vocs.h"
#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "db/Query.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

class VocsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(store.params());
    }

    void TearDown() override
    {
        VocsModal::SetRunner({});
        dm.reset();
    }

    // Types text into the focused edit as key events, one per character
    // (Cyrillic included).
    static void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }

    static void replaceText(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        edit->del();
        typeText(edit, text);
    }

    // Names listed by the page, in list order.
    static QStringList listedNames(TfrmVocs& page)
    {
        QStringList names;
        Query& q = *page.qrySelect;
        q.fetchAll();
        const int index = q.field(QStringLiteral("LNAM")).index();
        for (int row = 0; row < q.rowCount(); ++row)
            names << q.rowValue(row, index).toString();
        return names;
    }

    static bool moveToName(TfrmVocs& page, const QString& name)
    {
        return page.qrySelect->locate(QStringLiteral("LNAM"), name);
    }

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    ScriptedMessages messages;
    ScriptedMessages::Install installMessages{messages};
};
