// The program update dialog offscreen: its texts, the help topic, and the
// button that upgrades every registered store.
#include "StoreAdmin/Update.h"

#include "core/ScriptedMessages.h"
#include "database/tst_upgrade_support.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "platform/SettingsFile.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace upgradetest;

namespace {

// Collects the text of every QLabel below w, in the order findChildren returns them. The tests
// compare this as one whole list.
QStringList labelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

fb::ConnectParams masterParams(const QString& path)
{
    fb::ConnectParams p;
    p.database = path;
    p.dialect = 3;
    return p;
}

// Writes the settings' CurrVersion. The dialog shows this value as the version being updated from,
// and a successful update rewrites it to 4.45.
void setCurrVersion(const TempRoot& root, const QString& version)
{
    SettingsFile settings(root.settingsPath());
    settings.writeString("Version", "CurrVersion", version);
    settings.sync();
}

} // namespace

TEST(Update, ShowsItsTextsAndTheVersions)
{
    TempRoot root;
    // The value 4.37 ends up in previousVersionLabel, while programVersionLabel shows 4.45.
    setCurrVersion(root, "4.37");
    TdtmdlDataStoreProto dm(root.settingsPath());
    TfrmUpdate dialog(dm);
    EXPECT_EQ(dialog.windowTitle(), "Обновление программы");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(labelTexts(dialog),
              (QStringList{"Обновление до версии", "4.45", "Версия для обновления:", "4.37", "Версия программы изменилась.",
                           "Необходимо произвести её обновление.", "Это может занять некоторое время."}));
    EXPECT_EQ(dialog.programVersionLabel()->text(), "4.45");
    EXPECT_EQ(dialog.previousVersionLabel()->text(), "4.37");
    EXPECT_EQ(dialog.newsPanel()->title(), "Новые возможности версии");
    EXPECT_EQ(dialog.startButton()->text(), "Начать обновление...");
}

TEST(Update, TheHelpViewerShowsTheNewsTopicWhenTheHelpHasIt)
{
    TempRoot root;
    {
        TdtmdlDataStoreProto dm(root.settingsPath());
        // The topic file is removed first, so the first dialog is built without it and its viewer
        // must stay empty.
        QFile::remove(TfrmUpdate::NewsTopicFile(dm.HelpFileName));
        TfrmUpdate dialog(dm);
        EXPECT_TRUE(dialog.helpViewer()->toPlainText().isEmpty());
    }
    // A second data module and dialog are made only after the topic file is written, so the dialog
    // is constructed with the file present.
    TdtmdlDataStoreProto dm(root.settingsPath());
    const QString topic = TfrmUpdate::NewsTopicFile(dm.HelpFileName);
    QDir().mkpath(QFileInfo(topic).path());
    QFile file(topic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds HTML; toPlainText drops the markup and leaves only the paragraph text.
    file.write("<html><body><p>Склады обновляются каждый со своей версии.</p></body></html>");
    file.close();
    TfrmUpdate dialog(dm);
    EXPECT_EQ(dialog.helpViewer()->toPlainText(), "Склады обновляются каждый со своей версии.");
}

TEST(Update, TheButtonUpgradesEveryStoreAndClosesTheDialog)
{
    TempRoot root;
    setCurrVersion(root, "4.33");
    // Store A is at 4.37 and store B at 4.33, while the settings say 4.33. Each store must be
    // upgraded from its own DBVersion, not from the settings' version.
    OldStore a("4.37", root.file("Databases/A.fdb"));
    OldStore b("4.33", root.file("Databases/B.fdb"));
    // Without templates of its own: a store that runs step 4.37 gets them.
    exec(a.params(), {"DELETE FROM PRINTFORMS"});
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), a.path(), "Склад А");
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), b.path(), "Склад Б");

    // While guard lives, messages are collected in messages.shown, so the test can check their
    // kind and text.
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    TfrmUpdate dialog(dm);
    dialog.show();
    // The checks below run right after the click returns, so the upgrade of both stores and the
    // closing of the dialog happen within the click.
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);

    EXPECT_EQ(storeVersion(a.params()), "4.45");
    EXPECT_EQ(storeVersion(b.params()), "4.45");
    // Each from its own version: step 4.37 ran on B only.
    EXPECT_EQ(scalar(b.params(), "SELECT COUNT(*) FROM PRINTFORMS"), "12");
    EXPECT_EQ(scalar(a.params(), "SELECT COUNT(*) FROM PRINTFORMS"), "0");
    // The settings' CurrVersion is raised to 4.45 along with the stores.
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.45");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Information);
    EXPECT_EQ(messages.shown[0].text, "Обновление завершено.\r\rПерезапустите программу.");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(Update, AnErrorIsShownAndTheDialogStays)
{
    TempRoot root;
    setCurrVersion(root, "4.21");
    OldStore b("4.21", root.file("Databases/B.fdb"));
    // A price row plus the option with PRKEY 3 set to '9' make the upgrade from 4.21 fail. The
    // error text names rounding code 9.
    exec(b.params(),
         {"INSERT INTO PRICES (PRKEY, LTVR, PROD) VALUES (1, 5, 12.5)", "UPDATE OPTIONS SET VAL = '9' WHERE PRKEY = 3"});
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), b.path(), "Склад Б");

    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    TdtmdlDataStoreProto dm(root.settingsPath());
    TfrmUpdate dialog(dm);
    dialog.show();
    // startUpdate is called directly here and reports failure by returning false.
    EXPECT_FALSE(dialog.startUpdate());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains("rounding code 9")) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // After the failure, the store's version and the settings' CurrVersion both stay at 4.21.
    EXPECT_EQ(storeVersion(b.params()), "4.21");
    EXPECT_EQ(SettingsFile(root.settingsPath()).readString("Version", "CurrVersion"), "4.21");
}
