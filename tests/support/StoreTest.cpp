/*
 * Implements the store fixture: SetUp opens dm on the store's connection, and reopenModule closes
 * it, writes workstation settings and opens it again, so settings reach a module only through a
 * new open. Each module reads the settings file in the temporary program folder. The static
 * helpers tidy up windows between steps and read whole queries into plain lists for assertions.
 */
#include "support/StoreTest.h"

#include "core/Clock.h"
#include "db/Field.h"
#include "db/Query.h"
#include "platform/SettingsFile.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

bool TestMessages::inputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value)
{
    // The value is recorded before the scripted answer may overwrite it.
    prefills.append(value);
    return ScriptedMessages::inputText(owner, caption, prompt, value);
}

StoreTest::StoreTest(int priceKind) : store(priceKind) { }

StoreTest::~StoreTest() = default;

void StoreTest::SetUp()
{
    dm = openModule();
}

void StoreTest::TearDown()
{
    // The module closes before the clock returns to the system clock.
    dm.reset();
    Clock::reset();
}

fb::ConnectParams StoreTest::connection() const
{
    return store.params();
}

std::unique_ptr<TdtmdlDataStoreProto> StoreTest::openModule() const
{
    return openModule(connection());
}

std::unique_ptr<TdtmdlDataStoreProto> StoreTest::openModule(const fb::ConnectParams& params) const
{
    // Given the temporary folder's settings path, so it reads what writeSettings wrote.
    auto module = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
    module->dbMain.attach(params);
    return module;
}

void StoreTest::writeSettings(SettingsEntries entries) const
{
    SettingsFile file(root.settingsPath());
    // Each entry is {section, key, value}.
    for (const auto& e : entries)
        file.writeString(e[0], e[1], e[2]);
    // Flushed so that a module opened next sees the entries.
    file.sync();
}

void StoreTest::reopenModule(SettingsEntries entries)
{
    // The old module closes before the settings change.
    dm.reset();
    writeSettings(entries);
    dm = openModule();
}

void StoreTest::settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void StoreTest::closeWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->close();
    }
    // Close events are handled first; settle then deletes what they scheduled for deletion.
    QApplication::processEvents();
    settle();
}

QStringList StoreTest::columnTexts(Query& query, const QString& field)
{
    // Without fetchAll rowCount could miss rows not yet read.
    query.fetchAll();
    const int index = query.field(field).index();
    QStringList texts;
    for (int row = 0; row < query.rowCount(); ++row)
        texts << query.rowValue(row, index).toString();
    return texts;
}

QList<int> StoreTest::sortedKeys(Query& query)
{
    QList<int> keys;
    for (const QString& key : columnTexts(query, QStringLiteral("PRKEY")))
        keys << key.toInt();
    std::sort(keys.begin(), keys.end());
    return keys;
}

int StoreTest::rowOfKey(Query& query, int key)
{
    const QStringList keys = columnTexts(query, QStringLiteral("PRKEY"));
    // Keys are matched as text; a missing key gives -1.
    return int(keys.indexOf(QString::number(key)));
}
