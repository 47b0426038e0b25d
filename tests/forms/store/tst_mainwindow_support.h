#pragma once

// A new store opened by a store data module in a temporary program folder,
// with the main window built over it, for the main window tests. The running
// copies live in a folder of the test's own; the clock stands still.
#include "Store/Main.h"
#include "Store/RunningCopies.h"

#include "core/Clock.h"
#include "core/ScriptedMessages.h"
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"
#include "support/NewStore.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <initializer_list>
#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    // priceKind as NewStore takes it: 0 sale prices, 1 purchase prices, -1 production.
    explicit MainWindowTest(int priceKind = 0) : store(priceKind) {}

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        SetRunningCopiesFolder(copies.path());
        writeSettings({{"Startup", "NoStartupDialog", "1"}});
        openModule();
    }

    void TearDown() override
    {
        window.reset();
        dm.reset();
        SetRunningCopiesFolder(QString());
        Clock::reset();
    }

    // Writes entries {section, key, value} into the settings file (before the
    // data module is opened, or openModule() again afterwards).
    void writeSettings(std::initializer_list<std::array<const char*, 3>> entries)
    {
        SettingsFile file(root.settingsPath());
        for (const auto& e : entries)
            file.writeString(e[0], e[1], e[2]);
        file.sync();
    }

    void openModule()
    {
        window.reset();
        dm.reset();
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        dm->dbMain.attach(store.params());
        dm->StoreCaption = QStringLiteral("Магазин");
        dm->CurrentUserKey = 1;
    }

    // Runs one statement with parameters on the store, committed.
    void execute(const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
    {
        fb::Transaction tr(dm->dbMain);
        fb::Statement st(tr);
        st.prepare(sql);
        for (const auto& [name, value] : params)
            st.setParam(name, value);
        st.execute();
        tr.commit();
    }

    // Sets named store options in the owner row.
    void setOptions(std::initializer_list<std::array<const char*, 2>> options)
    {
        QString list = dm->ReadFieldText("PARTS", "ETC", 0);
        for (const auto& o : options)
            WriteListValue(list, QString::fromUtf8(o[0]), QString::fromUtf8(o[1]));
        execute("UPDATE PARTS SET ETC=:ETC WHERE PRKEY=0", {{"ETC", list}});
    }

    // A user with rights switched off ("off" for each name); becomes the current user.
    void logOnAs(int key, const QStringList& switchedOff)
    {
        QString rights;
        for (const QString& name : switchedOff)
            WriteListValue(rights, name, QStringLiteral("off"));
        execute("UPDATE OR INSERT INTO USERS (PRKEY, LNAM, ISADMIN, DATA2) VALUES (:K, :N, :A, :D) MATCHING (PRKEY)",
                {{"K", key},
                 {"N", QStringLiteral("Продавец %1").arg(key)},
                 {"A", switchedOff.contains(QStringLiteral("  Пользователи")) ? 0 : 1},
                 {"D", rights}});
        dm->CurrentUserKey = key;
    }

    // Registers stores in the program folder's master list.
    void registerStore(const QString& path, const QString& caption)
    {
        SettingsFile settings(root.settingsPath());
        MasterDatabase::RegisterStore(MasterDatabase::ConnectParamsFor(settings, root.masterPath()), path, caption);
    }

    TfrmMain& open()
    {
        window.reset();
        window = std::make_unique<TfrmMain>(*dm);
        return *window;
    }

    // Shows the window and waits until it is the active one (keys reach its shortcuts).
    void showActive(QWidget& w)
    {
        w.show();
        w.activateWindow();
        for (int i = 0; i < 200 && !w.isActiveWindow(); ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(w.isActiveWindow());
    }

    QString currentClass() const
    {
        return window && window->currentPane() ? window->currentPane()->className() : QString();
    }

    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    TempRoot root;
    NewStore store;
    QTemporaryDir copies;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    std::unique_ptr<TfrmMain> window;
};
