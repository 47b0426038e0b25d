// The new-store dialog offscreen, and creating a store through it.
#include "StoreAdmin/InputDBDefs.h"
#include "StoreAdmin/StoreCreationUi.h"

#include "core/ScriptedMessages.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Collects label texts in findChildren order, so the expected lists must follow the order in which
// the dialog builds its labels.
QStringList labelTexts(const QWidget& w)
{
    QStringList texts;
    for (const QLabel* label : w.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(InputDBDefs, ShowsItsTextsAndThePrefilledValues)
{
    // The constructor takes the caption and the folder to prefill.
    TfrmInputDBDefs dialog("Новый склад в продажных ценах", "/srv/pantrix/Databases");
    EXPECT_EQ(dialog.windowTitle(), "Создание нового склада");
    EXPECT_EQ(labelTexts(dialog), (QStringList{"Название нового склада:", "Папка для хранения базы данных:"}));
    EXPECT_EQ(dialog.captionEdit()->text(), "Новый склад в продажных ценах");
    EXPECT_EQ(dialog.folderEdit()->text(), "/srv/pantrix/Databases");
    EXPECT_EQ(dialog.chooseButton()->text(), "Выбрать...");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Отмена");
    // storeCaption() and folder() read the current field texts.
    EXPECT_EQ(dialog.storeCaption(), "Новый склад в продажных ценах");
    EXPECT_EQ(dialog.folder(), "/srv/pantrix/Databases");
}

// One run of the folder picker: what it returns and what the folder field should hold afterwards.
struct PickerCase {
    const char* name;
    QString picked; // empty: the picker was cancelled
    QString expected;
};
void PrintTo(const PickerCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputDBDefsPicker : public ::testing::TestWithParam<PickerCase> { };

// The picker is called with the dialog as parent and the current field as its start folder; the
// result is stored without trailing separators.
TEST_P(InputDBDefsPicker, PutsTheChosenFolderWithoutTrailingSeparator)
{
    const PickerCase& c = GetParam();
    TfrmInputDBDefs dialog("Склад", "/home/shop/Databases");
    QString title, start;
    // EXPECT_EQ in the lambda runs during the click, so a wrong parent fails this test.
    dialog.setFolderPicker([&](QWidget* parent, const QString& t, const QString& s) {
        EXPECT_EQ(parent, &dialog);
        title = t;
        start = s;
        return c.picked;
    });
    dialog.chooseButton()->click();
    EXPECT_EQ(title, "Выберите папку для хранения базы данных");
    EXPECT_EQ(start, "/home/shop/Databases");
    EXPECT_EQ(dialog.folder(), c.expected);
}

// Every trailing separator is dropped ("/data/stores//" gives "/data/stores"), but "/" alone is
// kept, and a cancelled picker leaves the field as it was.
INSTANTIATE_TEST_SUITE_P(Cases, InputDBDefsPicker,
                         ::testing::Values(PickerCase{"TrailingSeparatorDropped", "/data/stores/", "/data/stores"},
                                           PickerCase{"SeveralTrailingSeparatorsDropped", "/data/stores//", "/data/stores"},
                                           PickerCase{"PlainFolderKept", "/data/stores", "/data/stores"},
                                           PickerCase{"RootStaysRoot", "/", "/"},
                                           PickerCase{"CancelledPickerKeepsTheField", "", "/home/shop/Databases"}),
                         [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

// The parameter is the object name of one of the dialog's line edits.
class InputDBDefsEnter : public ::testing::TestWithParam<const char*> { };

// Return or Enter in a field only moves the focus to OK; only Return on OK accepts and hides the
// dialog.
TEST_P(InputDBDefsEnter, InAFieldMovesToOkAndOkAccepts)
{
    TfrmInputDBDefs dialog("Склад", "/tmp");
    // The dialog must be shown and active for focus and key events to reach it.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QLineEdit* field = dialog.findChild<QLineEdit*>(GetParam());
    ASSERT_NE(field, nullptr);
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // A dialog that has accepted nothing reports Rejected, QDialog's initial result.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.focusWidget(), dialog.okButton());

    field->setFocus();
    // The keypad Enter key behaves like Return.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.okButton());

    QTest::keyClick(dialog.okButton(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Fields, InputDBDefsEnter, ::testing::Values("edtCaption", "edtFolder"));

// The caption field takes at most 150 characters: typing 151 leaves 150.
TEST(InputDBDefs, CaptionTakesNoMoreThanTheMasterListHolds)
{
    TfrmInputDBDefs dialog("Склад", "/tmp");
    dialog.captionEdit()->clear();
    QTest::keyClicks(dialog.captionEdit(), QString(151, QLatin1Char('a')));
    EXPECT_EQ(dialog.storeCaption(), QString(150, QLatin1Char('a')));
}

TEST(InputDBDefs, CancelRejects)
{
    TfrmInputDBDefs dialog("Склад", "/tmp");
    dialog.show();
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---------------------------------------------------------------------------
// Creating through the dialog

// Works the dialog as soon as CreateStoreInteractive shows it.
void whenDialogShown(std::function<void(TfrmInputDBDefs&)> work, int attempts = 1000)
{
    // CreateStoreInteractive runs the dialog modally and blocks the test, so the work is queued on
    // a zero timer that fires inside the modal loop. If no modal dialog is up yet the function
    // queues itself again, up to attempts times, then records a failure. work and attempts are
    // captured by value because this function has returned before the timer fires.
    QTimer::singleShot(0, [work, attempts] {
        // qobject_cast yields null when no modal widget is active or it is some other dialog, and
        // the check is then retried.
        auto* dialog = qobject_cast<TfrmInputDBDefs*>(QApplication::activeModalWidget());
        if (dialog) {
            work(*dialog);
            return;
        }
        if (attempts > 0)
            whenDialogShown(work, attempts - 1);
        else
            ADD_FAILURE() << "the dialog was never shown";
    });
}

// Reads every registered store as caption and path from the master database under the temporary
// root, in PRKEY order.
QList<QStringList> registeredStores(const TempRoot& root)
{
    fb::ConnectParams p;
    p.database = root.masterPath();
    // Dialect 3 is set on the connection parameters before attaching.
    p.dialect = 3;
    fb::Database db;
    db.attach(p);
    QList<QStringList> result;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare("SELECT DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY");
        st.execute();
        while (st.fetch())
            result.append({st.value(0).toString(), st.value(1).toString()});
    }
    db.detach();
    return result;
}

QStringList databaseFiles(const TempRoot& root)
{
    return QDir(root.file("Databases")).entryList({"*.fdb"}, QDir::Files);
}

// The dialog opens with the caption passed in, including its trailing space, and with the
// program's Databases folder.
TEST(CreateStoreInteractive, DialogStartsWithTheCaptionAndTheProgramsDatabasesFolder)
{
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    QString caption, folder;
    whenDialogShown([&](TfrmInputDBDefs& dialog) {
        caption = dialog.storeCaption();
        folder = dialog.folder();
        dialog.cancelButton()->click();
    });
    // Cancelling makes CreateStoreInteractive return false.
    EXPECT_FALSE(CreateStoreInteractive(nullptr, "Новый производственный склад ", StoreKind::Production));
    EXPECT_EQ(caption, "Новый производственный склад ");
    EXPECT_EQ(folder, RootPath("Databases"));
}

TEST(CreateStoreInteractive, CancelCreatesNothingAndSaysNothing)
{
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    whenDialogShown([](TfrmInputDBDefs& dialog) { dialog.cancelButton()->click(); });

    // A cancelled dialog shows no message, registers no store and writes no file.
    EXPECT_FALSE(CreateStoreInteractive(nullptr, "Новый склад в продажных ценах", StoreKind::SalePrices));

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(registeredStores(root).isEmpty());
    EXPECT_TRUE(databaseFiles(root).isEmpty());
}

TEST(CreateStoreInteractive, OkCreatesRegistersAndReportsSuccess)
{
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    whenDialogShown([](TfrmInputDBDefs& dialog) {
        dialog.captionEdit()->setText("Склад на Садовой");
        dialog.okButton()->click();
    });
    QStringList backups;

    // The last argument is called with the new store's path; the test records each call.
    EXPECT_TRUE(CreateStoreInteractive(nullptr, "Новый склад в продажных ценах", StoreKind::SalePrices,
                                       [&](const QString& dbPath) { backups.append(dbPath); }));

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Information);
    EXPECT_EQ(messages.shown[0].caption, "Создание");
    // The success text uses \r line breaks and tells the user to restart the program.
    EXPECT_EQ(messages.shown[0].text, "Операция произведена успешно!\rДля использования новой базы запустите программу заново.");
    const QString path = root.file("Databases/Pantrix1.fdb");
    // The registered caption is the one typed in the dialog, not the one passed to
    // CreateStoreInteractive.
    EXPECT_EQ(registeredStores(root), (QList<QStringList>{{"Склад на Садовой", path}}));
    // The callback runs once, with the same path that was registered.
    EXPECT_EQ(backups, QStringList{path});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CreateStoreInteractive, ChosenFolderIsUsed)
{
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    const QString elsewhere = root.file("Other");
    whenDialogShown([&](TfrmInputDBDefs& dialog) {
        // The picker answers with a trailing slash, which must not reach the stored path.
        dialog.setFolderPicker([&](QWidget*, const QString&, const QString&) { return elsewhere + "/"; });
        dialog.chooseButton()->click();
        dialog.okButton()->click();
    });

    EXPECT_TRUE(CreateStoreInteractive(nullptr, "Склад", StoreKind::PurchasePrices));
    EXPECT_TRUE(QFileInfo(elsewhere + "/Pantrix1.fdb").isFile());
    // The registered path joins the folder and file name with a single separator.
    EXPECT_EQ(registeredStores(root), (QList<QStringList>{{"Склад", elsewhere + "/Pantrix1.fdb"}}));
}

TEST(CreateStoreInteractive, FailureShowsTheErrorAndRegistersNothing)
{
    TempRoot root;
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    // A plain file named blocker makes any folder beneath it impossible to create, which forces
    // creation to fail.
    QFile blocker(root.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    whenDialogShown([&](TfrmInputDBDefs& dialog) {
        dialog.folderEdit()->setText(root.file("blocker/Databases"));
        dialog.okButton()->click();
    });

    EXPECT_FALSE(CreateStoreInteractive(nullptr, "Склад", StoreKind::SalePrices));

    // The failure is reported once, as an error with some text, and leaves nothing registered and
    // the cursor restored.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Error);
    EXPECT_FALSE(messages.shown[0].text.isEmpty());
    EXPECT_TRUE(registeredStores(root).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
