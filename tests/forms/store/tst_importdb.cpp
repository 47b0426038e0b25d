// Importing a store database from another installation.
#include "tst_startup_support.h"

#include "db/DataStoreProto.h"
#include "db/Master.h"
#include "platform/ProgramRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace startuptest;

namespace {

// Fixture for the import dialog tests. Each test gets a fresh temporary program root, scripted
// message boxes and startup seams. SetUp builds the data module on the root's settings and the
// master module over it, and points source at a store file in a folder outside the program's
// Databases folder.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The master module is built from *dm, so the data module must exist first.
        dm = std::make_unique<TdtmdlDataStoreProto>(root.settingsPath());
        module = std::make_unique<TdtmdlMaster>(*dm);
        // Only the path is set here; each test decides whether a real store, a junk file or
        // nothing lies there.
        source = root.file("Другая установка/Склад на Садовой.fdb");
    }
    // Files the import must not leave behind in the program's folder.
    QStringList scratchFiles() const
    {
        // Both spellings of the extension are listed because name filters can be case-sensitive;
        // QDir::Hidden also catches scratch files marked hidden.
        return QDir(root.path()).entryList({"*.TMP", "*.tmp", "~pantrix-*"}, QDir::Files | QDir::Hidden);
    }
    // Only .fdb files directly in Databases are listed, so an empty list means the import wrote no
    // store file.
    QStringList storeFiles() const { return QDir(root.file("Databases")).entryList({"*.fdb"}, QDir::Files); }

    // Members are destroyed in reverse order, so the modules go before the temporary root is
    // removed.
    TempRoot root;
    ScriptedMessages messages;
    // install refers to messages and is declared after it, so it is built after it and destroyed
    // before it.
    ScriptedMessages::Install install{messages};
    StartupSeams seams;
    std::unique_ptr<TdtmdlDataStoreProto> dm;
    std::unique_ptr<TdtmdlMaster> module;
    QString source;
};

TEST_F(ImportTest, TheDialogShowsItsTexts)
{
    // The constructor alone must set every text; nothing is clicked.
    TfrmImportDB dialog(*dm, *module);
    EXPECT_EQ(dialog.windowTitle(), "Импорт базы данных");
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    // The labels are compared in findChildren order, so their order counts as well as their texts.
    EXPECT_EQ(labels, (QStringList{"База данных Pantrix:", "Новое название для базы данных:"}));
    EXPECT_EQ(dialog.chooseButton()->text(), "Выбрать...");
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Отмена");
    // The filter is kept as description|pattern pairs; the chooser test shows the picker receiving
    // it in Qt's ";;" form, so the dialog converts it.
    EXPECT_EQ(TfrmImportDB::FileFilter(), "Файлы баз данных (*.fdb)|*.fdb|Все файлы (*.*)|*.*");
}

TEST_F(ImportTest, ChoosingAFileTakesItsPathAndStoreCaption)
{
    // A real store is needed because choosing a file reads its caption from the database.
    placeStore(source);
    QStringList asked;
    // The scripted picker replaces the file dialog: it records the title and filter it is given
    // and answers with source, as if the user had picked it.
    TfrmImportDB::SetFilePicker([&](QWidget*, const QString& title, const QString&, const QString& filter) {
        asked = {title, filter};
        return source;
    });
    TfrmImportDB dialog(*dm, *module);

    dialog.chooseButton()->click();

    EXPECT_EQ(asked, (QStringList{"Выберите базу данных", "Файлы баз данных (*.fdb);;Все файлы (*.*)"}));
    EXPECT_EQ(dialog.pathEdit()->text(), source);
    // The caption comes from the chosen store itself, not from its file name.
    EXPECT_EQ(dialog.captionEdit()->text(), "Тестовый склад");
    // Reading the caption must leave the module's main connection closed.
    EXPECT_FALSE(dm->dbMain.isConnected());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ImportTest, AFileThatIsNoStoreOnlyFillsThePath)
{
    // The folder has to be made by hand here because no store is placed.
    QDir().mkpath(QFileInfo(source).path());
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Twenty thousand 'x' bytes make a file that exists but is no database.
    file.write(QByteArray(20000, 'x'));
    file.close();
    TfrmImportDB::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&) { return source; });
    TfrmImportDB dialog(*dm, *module);
    // A caption set beforehand shows that a failed read neither clears nor overwrites it.
    dialog.captionEdit()->setText("Было");

    dialog.choose();

    EXPECT_EQ(dialog.pathEdit()->text(), source);
    EXPECT_EQ(dialog.captionEdit()->text(), "Было");
    EXPECT_FALSE(dm->dbMain.isConnected());
    // A file that cannot be read as a store is not reported; the path alone is taken.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ImportTest, ACancelledFileDialogChangesNothing)
{
    // An empty string from the picker stands for a cancelled file dialog.
    TfrmImportDB::SetFilePicker([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText("/было.fdb");
    dialog.choose();
    EXPECT_EQ(dialog.pathEdit()->text(), "/было.fdb");
}

// One case of missing input: the path and caption typed in and the single warning expected.
struct FieldsCase {
    // Used both by PrintTo and as the test name suffix.
    const char* name;
    QString path;
    QString caption;
    QString message;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const FieldsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportFields : public ImportTest, public ::testing::WithParamInterface<FieldsCase> { };

// Pressing OK with a missing field shows a warning and neither accepts the dialog nor records an
// imported path.
TEST_P(ImportFields, BothFieldsAreNeeded)
{
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText(GetParam().path);
    dialog.captionEdit()->setText(GetParam().caption);

    dialog.okButton()->click();

    // Exactly one message is expected, so with both fields empty only the path warning appears:
    // the path is checked first.
    EXPECT_EQ(messages.texts(), QStringList{GetParam().message});
    EXPECT_EQ(messages.shown[0].kind, MessageService::Kind::Warning);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.importedPath().isEmpty());
}

// The blank values are spaces, so the fields are judged after trimming, and a path of two spaces
// counts as no path.
INSTANTIATE_TEST_SUITE_P(Cases, ImportFields,
                         ::testing::Values(FieldsCase{"NoPath", "  ", "Склад", "Укажите файл базы данных!"},
                                           FieldsCase{"NoPathNoCaption", "", "", "Укажите файл базы данных!"},
                                           FieldsCase{"NoCaption", "/stores/a.fdb", "   ",
                                                      "Укажите новое название для базы данных!"}),
                         [](const ::testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, ADatabaseThatCannotBeOpenedIsReported)
{
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText(root.file("нет такой.fdb"));
    dialog.captionEdit()->setText("Склад");

    // runImport is called directly to test the import without the OK button.
    EXPECT_FALSE(dialog.runImport());

    ASSERT_EQ(messages.shown.size(), 1);
    // The fixed prefix with its \r breaks is followed by the error text itself.
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось подключиться к базе данных.\rВозникла ошибка:\r\r"));
    // A length above 60 shows that some error detail follows the prefix.
    EXPECT_GT(messages.shown[0].text.size(), 60);
    // A failed connection leaves no partial store file behind.
    EXPECT_TRUE(storeFiles().isEmpty());
    EXPECT_FALSE(dm->dbMain.isConnected());
}

// version is written into the placed store; shown is how the refusal message spells it.
struct NewerCase {
    const char* name;
    QString version;
    QString shown;
};
void PrintTo(const NewerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportNewer : public ImportTest, public ::testing::WithParamInterface<NewerCase> { };

TEST_P(ImportNewer, ADatabaseNewerThanTheProgramIsRefused)
{
    // Every version in these cases is above the program's own database version of 4.45, as seen
    // after a successful import.
    placeStore(source, GetParam().version);
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText(source);
    dialog.captionEdit()->setText("Склад");

    EXPECT_FALSE(dialog.runImport());

    EXPECT_EQ(messages.texts(),
              QStringList{"Версия этой базы данных: " + GetParam().shown
                          + ".\rВерсия старше данной программы и не может быть обработана."});
    EXPECT_TRUE(storeFiles().isEmpty());
    // A refused import removes its scratch files as well.
    EXPECT_TRUE(scratchFiles().isEmpty());
    EXPECT_FALSE(dm->dbMain.isConnected());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// The spelled version drops trailing zeros: "4.50" is shown as "4.5" and "5.00" as "5".
INSTANTIATE_TEST_SUITE_P(Cases, ImportNewer,
                         ::testing::Values(NewerCase{"OneStep", "4.46", "4.46"}, NewerCase{"TrailingZero", "4.50", "4.5"},
                                           NewerCase{"WholeNumber", "5.00", "5"}),
                         [](const ::testing::TestParamInfo<NewerCase>& info) { return std::string(info.param.name); });

// version is the source store's version; progress lists the progress texts expected, in order.
struct ImportCase {
    const char* name;
    QString version;
    QStringList progress;
};
void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportDone : public ImportTest, public ::testing::WithParamInterface<ImportCase> { };

TEST_P(ImportDone, TheDatabaseBecomesANewStoreFileOfThisInstallation)
{
    placeStore(source, GetParam().version);
    // A changed option row lets the test check that the data, not just the file, is carried into
    // the copy.
    execStore(storeParams(source), {"UPDATE OPTIONS SET VAL='2' WHERE PRKEY=4"});
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText(source);
    dialog.captionEdit()->setText("Склад с Садовой");

    // The OK button drives the whole import, ending in accept().
    dialog.okButton()->click();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // With an empty Databases folder the first store number is 1.
    const QString imported = root.file("Databases/Pantrix1.fdb");
    EXPECT_EQ(dialog.importedPath(), imported);
    EXPECT_EQ(dialog.caption(), "Склад с Садовой");
    // An older source adds an upgrade step after unpacking; a source of the same version does not.
    EXPECT_EQ(dialog.progressTexts(), GetParam().progress);
    EXPECT_EQ(storeScalar(storeParams(imported), "SELECT VAL FROM OPTIONS WHERE PRKEY=4"), "2");
    // The copy is brought to the program's version while the source keeps its own, so the import
    // never changes the source file.
    EXPECT_EQ(storeOption(storeParams(imported), "DBVersion"), "4.45");
    EXPECT_EQ(storeOption(storeParams(source), "DBVersion"), GetParam().version);
    EXPECT_TRUE(scratchFiles().isEmpty()) << scratchFiles().join(",").toStdString();
    EXPECT_FALSE(dm->dbMain.isConnected());
    // The busy cursor set during the import is restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Registering is the caller's part.
    EXPECT_TRUE(masterRows(masterParams(root.masterPath())).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDone,
    ::testing::Values(ImportCase{"SameVersion", "4.45", {"Архивирование базы данных...", "Распаковка базы данных..."}},
                      ImportCase{"OlderVersionIsUpgraded",
                                 "4.40",
                                 {"Архивирование базы данных...", "Распаковка базы данных...", "Обновление базы данных..."}}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, TheNewFileIsNumberedAsANewStore)
{
    placeStore(source);
    for (const QString& name : QStringList{"Pantrix1.fdb", "Pantrix7.fdb", "PantrixA.fdb"}) {
        QFile f(root.file("Databases/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TfrmImportDB dialog(*dm, *module);
    dialog.pathEdit()->setText(source);
    dialog.captionEdit()->setText("Склад");
    ASSERT_TRUE(dialog.runImport());
    // The new number is the highest numeric suffix plus one: 7 + 1 = 8; the gap at 2–6 is not
    // filled and PantrixA is ignored.
    EXPECT_EQ(dialog.importedPath(), root.file("Databases/Pantrix8.fdb"));
    // The existing Pantrix1 keeps its size of zero, so no existing file is overwritten.
    EXPECT_EQ(QFileInfo(root.file("Databases/Pantrix1.fdb")).size(), 0);
}

// A version stored as an integer scaled by 10000 and the text expected for it.
struct VersionTextCase {
    qint64 number;
    QString text;
};

TEST(ImportVersionText, IsWrittenWithAPointAndWithoutTrailingZeros)
{
    // 44500 / 10000 gives "4.45"; 20400 keeps its inner zero as "2.04"; 1234567 keeps all four
    // decimals as "123.4567"; zero is "0", not an empty text.
    const VersionTextCase cases[]
        = {{44500, "4.45"}, {45000, "4.5"}, {50000, "5"}, {20400, "2.04"}, {1234567, "123.4567"}, {0, "0"}};
    for (const VersionTextCase& c : cases)
        EXPECT_EQ(TfrmImportDB::VersionNumberText(c.number), c.text) << c.number;
}

} // namespace
