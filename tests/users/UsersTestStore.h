#pragma once

// A new store opened by a data module, for the logon and users page tests.
#include "core/ScriptedMessages.h"
#include "db/DataStoreProto.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class UsersStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(store.params());
    }

    void TearDown() override { dm.reset(); }

    // Types text into a widget as key events, one per character (Cyrillic included).
    static void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }

    TempRoot root;
    NewStore store;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    ScriptedMessages messages;
    ScriptedMessages::Install installMessages{messages};
};
