// The store selection window: its two modes, the list, OK, and the management
// commands (restore from a copy, delete, add, rename, create, import).
#include "tst_startup_support.h"

#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "platform/ProgramRoot.h"
#include "support/Screens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace startuptest;

namespace {

// Fixture for the store selection window. Each test gets its own temporary program root with a
// master list, scripted answers for any message the window shows, a data module built on the
// root's settings file, and a master module built over that data module. Members are constructed
// in declaration order, so `install` is built after `messages` and destroyed before it.
class SelectStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `dm` must exist before `module` takes it by reference. Members are destroyed in reverse
        // declaration order, so `module` goes first and `dm` is still alive while it goes.
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        module = std::make_unique<TdtmdlMaster>(*dm);
    }
    // Connection parameters for this root's master database. `registerStore` and `masterRows` use
    // them to write and read the list the window shows.
    fb::ConnectParams master() const { return masterParams(root.masterPath()); }
    // Puts a store file under the root's Databases folder and registers it in the master list
    // under the caption. Returns the full path, which the window shows in column 1 and which
    // `masterRows` reports. Stores registered one after another get keys 1, 2, 3 and so on.
    QString addStore(const QString& caption, const QString& file)
    {
        const QString path = root.file("Databases/" + file);
        placeStore(path);
        registerStore(master(), path, caption);
        return path;
    }
    // Column 0 text of each top-level row, top to bottom. This is what the user reads: the
    // caption, or the file path when the caption is blank.
    QStringList shownCaptions(const TfrmSelectStore& window) const
    {
        QStringList texts;
        for (int i = 0; i < window.list()->topLevelItemCount(); ++i)
            texts.append(window.list()->topLevelItem(i)->text(0));
        return texts;
    }
    // OPTIONS row 4 serves as a marker. Each backup copy is made while it holds a different value,
    // so after a restore the value shows which copy came back.
    QString marker(const QString& path) const { return storeScalar(storeParams(path), "SELECT VAL FROM OPTIONS WHERE PRKEY=4"); }
    void setMarker(const QString& path, const QString& value) const
    {
        execStore(storeParams(path), {"UPDATE OPTIONS SET VAL='" + value + "' WHERE PRKEY=4"});
    }

    // One temporary program folder per test. Its Databases folder and master database are where
    // all the stores below live.
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    std::unique_ptr<TdtmdlMaster> module;
};

// Built without the third argument, the window is in normal mode. Only the caption column shows,
// and the OK/Cancel panel replaces the management controls. Cancel here leaves the program, as its
// tooltip says.
TEST_F(SelectStoreTest, NormalModeShowsTheNamesWithOkAndCancel)
{
    TfrmSelectStore window(*dm, *module);
    EXPECT_FALSE(window.isManagement());
    EXPECT_EQ(window.windowTitle(), "Выберите базу данных");
    EXPECT_EQ(window.titleLabel()->text(), "Выберите базу данных, к которой небходимо подключиться:");
    EXPECT_TRUE(window.titleLabel()->isVisibleTo(&window));
    EXPECT_EQ(window.list()->toolTip(), "Список доступных для подключения баз данных");
    EXPECT_EQ(window.list()->headerItem()->text(0), "Название");
    EXPECT_EQ(window.list()->headerItem()->text(1), "Файл базы данных");
    EXPECT_FALSE(window.list()->isColumnHidden(0));
    EXPECT_TRUE(window.list()->isColumnHidden(1));
    EXPECT_EQ(window.okButton()->text(), "OK");
    EXPECT_EQ(window.okButton()->toolTip(), "Подключение к выбранной базе данных");
    EXPECT_TRUE(window.okButton()->isDefault());
    EXPECT_EQ(window.cancelButton()->text(), "Отмена");
    EXPECT_EQ(window.cancelButton()->toolTip(), "Выход из программы");
    EXPECT_TRUE(window.okPanel()->isVisibleTo(&window));
    EXPECT_FALSE(window.controlPanel()->isVisibleTo(&window));
}

// Passing true as the third argument gives management mode. The path column is shown, the title
// label is hidden, and the control panel takes the place of the OK panel.
TEST_F(SelectStoreTest, ManagementModeShowsThePathsAndTheCommands)
{
    TfrmSelectStore window(*dm, *module, true);
    EXPECT_TRUE(window.isManagement());
    EXPECT_EQ(window.windowTitle(), "Управление базами данных");
    EXPECT_EQ(window.titleLabel()->text(), "Список используемых баз данных");
    EXPECT_FALSE(window.titleLabel()->isVisibleTo(&window));
    EXPECT_EQ(window.cancelButton()->text(), "Выход");
    EXPECT_FALSE(window.okPanel()->isVisibleTo(&window));
    EXPECT_TRUE(window.controlPanel()->isVisibleTo(&window));
    EXPECT_FALSE(window.list()->isColumnHidden(0));
    EXPECT_FALSE(window.list()->isColumnHidden(1));

    // The expectation fixes both the set of group titles and the order in which `findChildren`
    // returns them.
    QStringList groups;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        groups.append(box->title());
    EXPECT_EQ(groups, (QStringList{"Восстановить:", "Создать склад:"}));
    EXPECT_EQ(window.restoreButton("Reserv")->text(), "текущую копию...");
    EXPECT_EQ(window.restoreButton("Yesterday")->text(), "вчерашнюю копию...");
    EXPECT_EQ(window.restoreButton("Week")->text(), "еженедельную копию...");
    EXPECT_EQ(window.deleteButton()->text(), "Удалить из списка");
    EXPECT_EQ(window.deleteButton()->toolTip(), "Удаление подключения. Удаляется только из этого списка, база данных остается.");
    EXPECT_EQ(window.addButton()->text(), "Добавить");
    EXPECT_EQ(window.renameButton()->text(), "Переименовать");
    EXPECT_EQ(window.createButton(StoreKind::SalePrices)->text(), "в продажных ценах");
    EXPECT_EQ(window.createButton(StoreKind::PurchasePrices)->text(), "в закупочных ценах");
    EXPECT_EQ(window.createButton(StoreKind::Production)->text(), "производственный");
    EXPECT_EQ(window.importButton()->text(), "Импорт из Pantrix 3.21");
    // The create menu repeats the three create buttons and adds import as its fourth action. The
    // import test below triggers index 3 for that reason.
    QStringList actions;
    for (const QAction* action : window.createMenu()->actions())
        actions.append(action->text());
    EXPECT_EQ(actions,
              (QStringList{"Создать склад в продажных ценах...", "Создать склад в закупочных ценах...",
                           "Создать производственный склад...", "Импорт из Pantrix 3.21"}));
}

// Rows are sorted by caption. The blank caption (three spaces) comes first and shows its path in
// its place. After `FillList` the first row is selected, and the master connection is not left
// open.
TEST_F(SelectStoreTest, TheListShowsCaptionsOrPathsAndSelectsTheFirst)
{
    addStore("Склад Б", "Pantrix1.fdb");
    const QString blank = addStore("   ", "Pantrix2.fdb");
    addStore("Склад А", "Pantrix3.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    EXPECT_EQ(shownCaptions(window), (QStringList{blank, "Склад А", "Склад Б"}));
    EXPECT_EQ(window.list()->topLevelItem(1)->text(1), root.file("Databases/Pantrix3.fdb"));
    EXPECT_EQ(window.selectedIndex(), 0);
    EXPECT_FALSE(module->dbMaster.isConnected());
}

// `selectIndex(-1)` clears the selection. OK then warns and leaves the dialog open. With a row
// selected, OK accepts with no message.
TEST_F(SelectStoreTest, OkWithoutASelectionSaysSoAndStays)
{
    addStore("Склад", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module);
    window.FillList();
    window.selectIndex(-1);
    window.okButton()->click();
    EXPECT_EQ(messages.texts(), QStringList{"Выделите необходимую базу!"});
    EXPECT_NE(window.result(), QDialog::Accepted);

    messages.clear();
    window.selectIndex(0);
    window.okButton()->click();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// The signal is emitted directly, as a double click on the first row would. In management mode
// this neither accepts nor shows anything.
TEST_F(SelectStoreTest, DoubleClickDoesNotChooseInManagementMode)
{
    addStore("Склад", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    emit window.list()->itemDoubleClicked(window.list()->topLevelItem(0), 0);
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// `present` lists which backup copies the first store ("Склад А", sorted first) is given. `name`
// becomes the test name.
struct CopiesCase {
    const char* name;
    QStringList present;
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const CopiesCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectStoreRestoreButtons : public SelectStoreTest, public ::testing::WithParamInterface<CopiesCase> { };

// Only the store that has copies enables buttons, and only for the copies it has. Selecting the
// second store, or nothing, disables all three. For example, "OnlyWeek" with row 0 selected
// enables Week alone.
TEST_P(SelectStoreRestoreButtons, AreEnabledOnlyForTheCopiesTheSelectedStoreHas)
{
    const QString with = addStore("Склад А", "Pantrix1.fdb");
    addStore("Склад Б", "Pantrix2.fdb");
    for (const QString& name : GetParam().present)
        ASSERT_TRUE(BackupCopies::MakeBackupCopy(*dm, name, BackupCopies::AgeRule::Always, false, false, with));
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"})
        EXPECT_EQ(window.restoreButton(name)->isEnabled(), GetParam().present.contains(name)) << name.toStdString();
    window.selectIndex(1);
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"})
        EXPECT_FALSE(window.restoreButton(name)->isEnabled()) << name.toStdString();
    window.selectIndex(-1);
    for (const QString& name : QStringList{"Reserv", "Yesterday", "Week"})
        EXPECT_FALSE(window.restoreButton(name)->isEnabled()) << name.toStdString();
}

// The window is sized and shown so the second row has an on-screen rectangle to click. A real
// mouse click on it must change the selection and refresh the buttons: "Склад Б" has only a
// current copy, so Reserv is on and Week is off.
TEST_F(SelectStoreTest, AStoreChosenWithTheMouseEnablesItsRestoreButtons)
{
    addStore("Склад А", "Pantrix1.fdb");
    const QString with = addStore("Склад Б", "Pantrix2.fdb");
    ASSERT_TRUE(BackupCopies::MakeBackupCopy(*dm, "Reserv", BackupCopies::AgeRule::Always, false, false, with));
    TfrmSelectStore window(*dm, *module, true);
    window.resize(1366, 768);
    window.FillList();
    window.show();
    QTreeWidget* list = window.list();
    const QRect second = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(window.selectedIndex(), 1);
    EXPECT_TRUE(window.restoreButton("Reserv")->isEnabled());
    EXPECT_FALSE(window.restoreButton("Week")->isEnabled());
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Keeps a picture of the window for the screenshot set under the name "store-selection".
    SaveScreen(window, "store-selection");
}

// Each instance is named after its case, for example
// Cases/SelectStoreRestoreButtons.AreEnabledOnlyForTheCopiesTheSelectedStoreHas/OnlyWeek.
INSTANTIATE_TEST_SUITE_P(Cases, SelectStoreRestoreButtons,
                         ::testing::Values(CopiesCase{"None", {}}, CopiesCase{"OnlyReserv", {"Reserv"}},
                                           CopiesCase{"OnlyWeek", {"Week"}}, CopiesCase{"All", {"Reserv", "Yesterday", "Week"}}),
                         [](const ::testing::TestParamInfo<CopiesCase>& info) { return std::string(info.param.name); });

// Which copy to restore and the marker it was made with.
struct RestoreCase {
    const char* name;
    QString copy;
    QString marker; // what the store holds after the restore
};
void PrintTo(const RestoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectStoreRestore : public SelectStoreTest, public ::testing::WithParamInterface<RestoreCase> { };

// The copies are made with markers 0, 2 and 3, and then the live store is set to 1. One click must
// replace the store with that copy at once, with no question asked and no message. It must also
// leave no busy cursor behind. For example, "Weekly" clicks Week and reads back "3".
TEST_P(SelectStoreRestore, EachButtonRestoresFromItsOwnCopyAtOnce)
{
    const QString path = addStore("Склад", "Pantrix1.fdb");
    const QList<std::pair<QString, QString>> states = {{"Reserv", "0"}, {"Yesterday", "2"}, {"Week", "3"}};
    for (const auto& [copy, value] : states) {
        setMarker(path, value);
        ASSERT_TRUE(BackupCopies::MakeBackupCopy(*dm, copy, BackupCopies::AgeRule::Always, false, false, path));
    }
    setMarker(path, "1");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    window.restoreButton(GetParam().copy)->click();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(marker(path), GetParam().marker);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectStoreRestore,
                         ::testing::Values(RestoreCase{"Current", "Reserv", "0"}, RestoreCase{"Yesterdays", "Yesterday", "2"},
                                           RestoreCase{"Weekly", "Week", "3"}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

// Calling `restoreCopy` directly skips the button's enabled state. Without a selection it gives
// the same warning as OK.
TEST_F(SelectStoreTest, RestoreWithoutASelectionSaysSo)
{
    addStore("Склад", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(-1);
    window.restoreCopy("Reserv");
    EXPECT_EQ(messages.texts(), QStringList{"Выделите необходимую базу!"});
}

// A 4096-byte file of 'x' at the current copy's path is enough to enable the Reserv button.
// Restoring from it fails, and the failure must come out as exactly one error message with the
// cursor restored.
TEST_F(SelectStoreTest, AFailedRestoreIsShownAsAnError)
{
    const QString path = addStore("Склад", "Pantrix1.fdb");
    QDir().mkpath(root.file("Databases/Reserv"));
    QFile copy(root.file("Databases/Reserv/Pantrix1.gbk"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QByteArray(4096, 'x'));
    copy.close();
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    ASSERT_TRUE(window.restoreButton("Reserv")->isEnabled());

    window.restoreButton("Reserv")->click();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_FALSE(messages.shown[0].text.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Q_UNUSED(path);
}

// Deleting asks first. An unanswered question counts as No, so the first click removes nothing.
// After Yes the middle store goes, and the two left are written back with new keys: 1 and 3 become
// 4 and 5. The window's entries carry the same new keys, and the store file itself stays on disk.
TEST_F(SelectStoreTest, DeletingAskesAndWritesTheListBackWithNewKeys)
{
    const QString a = addStore("Склад А", "Pantrix1.fdb");
    const QString b = addStore("Склад Б", "Pantrix2.fdb");
    const QString c = addStore("Склад В", "Pantrix3.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(1);

    window.deleteButton()->click(); // unanswered: the default button, No
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Question);
    EXPECT_EQ(messages.shown[0].caption, "Удаление");
    EXPECT_EQ(messages.shown[0].text, "Вы уверенны, что хотите удалить запись?");
    EXPECT_EQ(masterRows(master()).size(), 3);

    messages.answer(MessageService::Yes);
    window.deleteButton()->click();
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{4, "Склад А", a}, {5, "Склад В", c}}));
    EXPECT_EQ(shownCaptions(window), (QStringList{"Склад А", "Склад В"}));
    EXPECT_EQ(window.entries()[1].key, 5);
    EXPECT_TRUE(QFileInfo::exists(b));
}

// With no selection, delete does nothing and says nothing. With a single store, even a Yes answer
// is refused: the only message is the refusal, so no question is asked before it.
TEST_F(SelectStoreTest, NothingIsDeletedWithoutASelectionAndTheOnlyStoreStays)
{
    addStore("Склад", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(-1);
    window.deleteButton()->click();
    EXPECT_TRUE(messages.shown.isEmpty());

    window.selectIndex(0);
    messages.answer(MessageService::Yes);
    window.deleteButton()->click();
    EXPECT_EQ(messages.texts(), QStringList{"Вы не можете удалить единственную базу данных!"});
    EXPECT_EQ(masterRows(master()).size(), 1);
}

// The `openFile` hook stands in for the file dialog and records its title, start folder and
// filter. The chosen file is registered under its file name, extension included. The whole list is
// written back, so the keys become 2 and 3, and the new entry is selected.
TEST_F(SelectStoreTest, AddingAppendsTheChosenFileUnderItsName)
{
    const QString a = addStore("Склад А", "Pantrix1.fdb");
    const QString other = root.file("Другие базы/Магазин 2.fdb");
    placeStore(other);
    QStringList asked;
    TfrmSelectStore::hooks().openFile = [&](QWidget*, const QString& title, const QString& folder, const QString& filter) {
        asked = {title, folder, filter};
        return other;
    };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    window.addButton()->click();

    EXPECT_EQ(asked, (QStringList{"Выберите базу данных", RootPath("Databases"), "Базы данных (*.fdb)"}));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{2, "Склад А", a}, {3, "Магазин 2.fdb", other}}));
    ASSERT_NE(window.selectedEntry(), nullptr);
    EXPECT_EQ(window.selectedEntry()->path, other);
}

// A chosen name with no extension is registered with ".fdb" appended. `value(1)` is the second
// row, the new one.
TEST_F(SelectStoreTest, AddingAFileWithoutExtensionTakesTheDatabaseExtension)
{
    addStore("Склад А", "Pantrix1.fdb");
    TfrmSelectStore::hooks().openFile
        = [&](QWidget*, const QString&, const QString&, const QString&) { return root.file("Databases/Новая"); };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.addStore();
    EXPECT_EQ(masterRows(master()).value(1).path, root.file("Databases/Новая.fdb"));
}

struct ListedCase {
    const char* name;
    bool upperCase;
};
void PrintTo(const ListedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectStoreAddListed : public SelectStoreTest, public ::testing::WithParamInterface<ListedCase> { };

// The chosen path is compared with the listed paths regardless of letter case. A match moves the
// selection to the existing row (index 1) and explains why. Nothing is written back, so the first
// key is still 1.
TEST_P(SelectStoreAddListed, AFileAlreadyListedIsSelectedAndNotAddedAgain)
{
    addStore("Склад А", "Pantrix1.fdb");
    const QString b = addStore("Склад Б", "Pantrix2.fdb");
    TfrmSelectStore::hooks().openFile
        = [&](QWidget*, const QString&, const QString&, const QString&) { return GetParam().upperCase ? b.toUpper() : b; };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    ASSERT_EQ(window.selectedIndex(), 0);

    window.addButton()->click();

    EXPECT_EQ(window.selectedIndex(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Добавление базы данных");
    EXPECT_EQ(messages.shown[0].text, "Выбранная Вами база данных уже присутствует в списке!");
    EXPECT_EQ(masterRows(master()).size(), 2);
    EXPECT_EQ(masterRows(master()).value(0).key, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectStoreAddListed,
                         ::testing::Values(ListedCase{"SamePath", false}, ListedCase{"OtherLetterCase", true}),
                         [](const ::testing::TestParamInfo<ListedCase>& info) { return std::string(info.param.name); });

// An empty string from the hook means the dialog was cancelled. The master list is not rewritten
// (the key stays 1) and nothing is shown.
TEST_F(SelectStoreTest, ACancelledFileDialogAddsNothing)
{
    addStore("Склад А", "Pantrix1.fdb");
    TfrmSelectStore::hooks().openFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.addButton()->click();
    EXPECT_EQ(masterRows(master()).size(), 1);
    EXPECT_EQ(masterRows(master()).value(0).key, 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Rename asks for the caption through an input prompt. Declining it changes nothing. Accepting
// stores the new caption under the same key and sorts the list again ("Аптека" before "Склад А").
// The selection follows the renamed store.
TEST_F(SelectStoreTest, RenamingAsksForTheCaptionAndStoresIt)
{
    const QString a = addStore("Склад А", "Pantrix1.fdb");
    const QString b = addStore("Склад Б", "Pantrix2.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(1);

    messages.answerInput(false);
    window.renameButton()->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Input);
    EXPECT_EQ(messages.shown[0].caption, "Переименовать базу данных");
    EXPECT_EQ(messages.shown[0].text, "Название:");
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{1, "Склад А", a}, {2, "Склад Б", b}}));

    messages.answerInput(true, "Аптека");
    window.renameButton()->click();
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{1, "Склад А", a}, {2, "Аптека", b}}));
    EXPECT_EQ(shownCaptions(window), (QStringList{"Аптека", "Склад А"}));
    ASSERT_NE(window.selectedEntry(), nullptr);
    EXPECT_EQ(window.selectedEntry()->path, b);
}

// An empty caption shows as the path. Renaming writes the typed caption under key 1.
TEST_F(SelectStoreTest, ABlankCaptionShowsThePathAndRenamingWritesTheTypedCaption)
{
    const QString a = addStore("", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    EXPECT_EQ(shownCaptions(window), QStringList{a});
    messages.answerInput(true, "Склад");
    window.renameStore();
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{1, "Склад", a}}));
}

// The delete rewrote "Склад Б" from key 2 to key 3. The rename must use the key the window now
// holds, so it changes row 3.
TEST_F(SelectStoreTest, AfterADeleteARenameGoesToTheOtherStoresNewKey)
{
    addStore("Склад А", "Pantrix1.fdb");
    const QString b = addStore("Склад Б", "Pantrix2.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(0);
    messages.answer(MessageService::Yes);
    window.deleteFromList();
    ASSERT_EQ(masterRows(master()), (QList<Registered>{{3, "Склад Б", b}}));

    window.selectIndex(0);
    messages.answerInput(true, "Склад Б на Садовой");
    window.renameStore();
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{3, "Склад Б на Садовой", b}}));
}

// With no selection, rename asks nothing and shows nothing.
TEST_F(SelectStoreTest, NothingIsRenamedWithoutASelection)
{
    addStore("Склад", "Pantrix1.fdb");
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.selectIndex(-1);
    window.renameButton()->click();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Which kind to create, whether through the menu or the button, and the default caption the window
// offers for that kind.
struct CreateCase {
    const char* name;
    StoreKind kind;
    bool fromMenu;
    QString caption;
};
void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectStoreCreate : public SelectStoreTest, public ::testing::WithParamInterface<CreateCase> { };

// The `createStore` hook stands in for the creation dialog. It records the offered caption and
// kind, checks that a parent window is passed, and registers Pantrix9 itself. The fourth argument,
// the copy maker, is ignored here.
TEST_P(SelectStoreCreate, EachCommandCreatesItsKindAndTheListIsFilledAgain)
{
    addStore("Склад А", "Pantrix1.fdb");
    QStringList asked;
    TfrmSelectStore::hooks().createStore = [&](QWidget* parent, const QString& caption, StoreKind kind, auto) {
        asked.append(caption + "|" + QString::number(int(kind)));
        EXPECT_NE(parent, nullptr);
        registerStore(master(), root.file("Databases/Pantrix9.fdb"), caption);
        return true;
    };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    // Menu positions follow the buttons: sale prices 0, purchase prices 1, production 2.
    const int index = GetParam().kind == StoreKind::SalePrices ? 0 : GetParam().kind == StoreKind::PurchasePrices ? 1 : 2;
    if (GetParam().fromMenu)
        window.createMenu()->actions().at(index)->trigger();
    else
        window.createButton(GetParam().kind)->click();

    // After creation the list is filled again from the master list, so both stores appear. The
    // selection is on "Склад А", not on the new store.
    EXPECT_EQ(asked, QStringList{GetParam().caption + "|" + QString::number(int(GetParam().kind))});
    EXPECT_EQ(window.entries().size(), 2);
    EXPECT_EQ(window.selectedEntry()->caption, "Склад А");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectStoreCreate,
    ::testing::Values(CreateCase{"SalePricesButton", StoreKind::SalePrices, false, "Новый склад в продажных ценах"},
                      CreateCase{"PurchasePricesButton", StoreKind::PurchasePrices, false, "Новый склад в закупочных ценах"},
                      CreateCase{"ProductionButton", StoreKind::Production, false, "Новый склад производственный"},
                      CreateCase{"SalePricesMenu", StoreKind::SalePrices, true, "Новый склад в продажных ценах"},
                      CreateCase{"PurchasePricesMenu", StoreKind::PurchasePrices, true, "Новый склад в закупочных ценах"},
                      CreateCase{"ProductionMenu", StoreKind::Production, true, "Новый склад производственный"}),
    [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

// This hook runs the real creation for the program root and passes the window's copy maker
// through. The new store must land as Databases/Pantrix1.fdb with key 1, with all three copies
// beside it.
TEST_F(SelectStoreTest, ACreatedStoreIsRegisteredWithItsCopies)
{
    TfrmSelectStore::hooks().createStore
        = [](QWidget*, const QString& caption, StoreKind kind, std::function<void(const QString&)> copies) {
              StoreCreationRequest request = StoreCreationRequestFor(ProgramRoot(), caption, kind);
              request.makeBackupCopies = std::move(copies);
              CreateStore(request);
              return true;
          };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    window.createButton(StoreKind::PurchasePrices)->click();

    const QString path = root.file("Databases/Pantrix1.fdb");
    EXPECT_EQ(masterRows(master()), (QList<Registered>{{1, "Новый склад в закупочных ценах", path}}));
    EXPECT_EQ(shownCaptions(window), QStringList{"Новый склад в закупочных ценах"});
    for (const QString& copy : QStringList{"Reserv", "Yesterday", "Week"})
        EXPECT_TRUE(QFileInfo::exists(root.file("Databases/" + copy + "/Pantrix1.gbk"))) << copy.toStdString();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

// A path in server form ("localhost:" prefix) gets no copies: not even the Reserv folder appears.
// A plain file path gets them, checked here by the weekly copy.
TEST_F(SelectStoreTest, NewStoreCopiesAreMadeOnlyForAPlainFile)
{
    const QString path = root.file("Databases/Pantrix1.fdb");
    placeStore(path);
    TfrmSelectStore::MakeNewStoreCopies(*dm, "localhost:" + path);
    EXPECT_FALSE(QFileInfo::exists(root.file("Databases/Reserv")));
    TfrmSelectStore::MakeNewStoreCopies(*dm, path);
    EXPECT_TRUE(QFileInfo::exists(root.file("Databases/Week/Pantrix1.gbk")));
}

// The `showImport` hook fills the import dialog's path and caption, presses OK and returns the
// dialog's result. The store is brought in as Databases/Pantrix2.fdb, since Pantrix1 is taken. It
// becomes the second row, key 2, under the new caption, and is selected.
TEST_F(SelectStoreTest, AnImportedStoreIsRegisteredUnderItsNewCaption)
{
    addStore("Склад А", "Pantrix1.fdb");
    const QString source = root.file("Старая установка/Склад 1.fdb");
    placeStore(source);
    TfrmSelectStore::hooks().showImport = [&](TfrmImportDB& dialog) {
        dialog.pathEdit()->setText(source);
        dialog.captionEdit()->setText("Импортированный склад");
        dialog.okButton()->click();
        return dialog.result();
    };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();

    window.importButton()->click();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    const QString imported = root.file("Databases/Pantrix2.fdb");
    EXPECT_EQ(masterRows(master()).value(1), (Registered{2, "Импортированный склад", imported}));
    ASSERT_NE(window.selectedEntry(), nullptr);
    EXPECT_EQ(window.selectedEntry()->path, imported);
}

// Cancel in the import dialog, reached through the fourth menu action, leaves the master list
// empty.
TEST_F(SelectStoreTest, ACancelledImportRegistersNothing)
{
    TfrmSelectStore::hooks().showImport = [](TfrmImportDB& dialog) {
        dialog.cancelButton()->click();
        return dialog.result();
    };
    TfrmSelectStore window(*dm, *module, true);
    window.FillList();
    window.createMenu()->actions().at(3)->trigger();
    EXPECT_TRUE(masterRows(master()).isEmpty());
}

} // namespace
