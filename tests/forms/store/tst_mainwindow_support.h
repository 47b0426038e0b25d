#pragma once

// A new store opened by a store data module in a temporary program folder,
// with the main window built over it, for the main window tests. The running
// copies live in a folder of the test's own; the clock stands still.
#include "Shell/Main.h"
#include "Shell/RunningCopies.h"

#include "core/Clock.h"
#include "core/ValueList.h"
#include "db/MasterDatabase.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/SettingsFile.h"
#include "support/StoreTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <initializer_list>
#include <memory>

class MainWindowTest : public StoreTest {
protected:
    using StoreTest::StoreTest;

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        SetRunningCopiesFolder(copies.path());
        writeSettings({{"Startup", "NoStartupDialog", "1"}});
        StoreTest::SetUp();
        started();
    }

    void TearDown() override
    {
        window.reset();
        StoreTest::TearDown();
        SetRunningCopiesFolder(QString());
    }

    // Opens dm again after writing the entries into the settings file, as the
    // start-up leaves it.
    void reopen(SettingsEntries entries = {})
    {
        window.reset();
        reopenModule(entries);
        started();
    }

    // What the start-up gives the data module: the caption and the user logged on.
    void started()
    {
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

    QString currentClass() const { return window && window->currentPane() ? window->currentPane()->className() : QString(); }

    QTemporaryDir copies;
    std::unique_ptr<TfrmMain> window;
};
