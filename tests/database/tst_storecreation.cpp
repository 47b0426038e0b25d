// Creating a new store: file name, content, registration, failures, master mode.
#include "core/ScriptedMessages.h"
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/Version.h"
#include "database/ScriptRunner.h"
#include "database/StoreCreation.h"
#include "database/BackupCopies.h"
#include "db/DataStoreProto.h"
#include "db/MasterDatabase.h"
#include "db/fb/Database.h"
#include "db/fb/FbError.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "support/ServerSuite.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Connection settings for a store file: stores are opened in SQL dialect 1, while the master list
// is opened in dialect 3 by masterParams below.
fb::ConnectParams storeParams(const QString& database)
{
    fb::ConnectParams p;
    p.database = database;
    p.dialect = 1;
    return p;
}

fb::ConnectParams masterParams(const QString& database)
{
    fb::ConnectParams p;
    p.database = database;
    p.dialect = 3;
    return p;
}

// Every row of the statement, each value as text (binary values as bytes in Latin-1).
QList<QStringList> rows(const fb::ConnectParams& params, const QString& sql)
{
    // Attaches on its own connection, runs the query in one transaction, and returns every fetched
    // row as a list of strings, one string per column.
    fb::Database db;
    db.attach(params);
    QList<QStringList> result;
    {
        fb::Transaction tr(db);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                // Byte values are widened through Latin-1, which maps each byte to one character.
                // Calling toLatin1 on the result gives back the exact bytes, and the template
                // comparison further down depends on that.
                row.append(v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray()) : v.toString());
            }
            result.append(row);
        }
    }
    db.detach();
    return result;
}

// Returns an empty array when the file cannot be opened, so a missing file looks the same as an
// empty one; callers assert non-empty where that matters.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString templatesFolder()
{
    // The template documents the tests compare against live in the PrintTemplates folder under the
    // read-only data directory.
    return QDir(ReadOnlyDataDir()).filePath(QStringLiteral("PrintTemplates"));
}

// Store files ("*.fdb") anywhere below the folder.
QStringList storeFilesBelow(const QString& folder)
{
    // Recurses into every subfolder, hidden ones included. The suffix test is exact, so only a
    // lower-case "fdb" suffix is collected.
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir())
            found += storeFilesBelow(info.filePath());
        else if (info.suffix() == QLatin1String("fdb"))
            found.append(info.filePath());
    }
    return found;
}

// ---------------------------------------------------------------------------
// File numbering

struct NumberingCase {
    // Used as the test-name suffix through PrintTo and the name generator, so every case name must
    // be unique and a valid gtest identifier.
    const char* name;
    // Names of empty files to create in the temporary folder before asking for the next name.
    QStringList files;
    // Names of subfolders to create; a folder whose name matches the store pattern counts like a
    // file.
    QStringList folders;
    // The expected file name relative to the temporary folder; the test joins it with the folder
    // path.
    QString expected;
};
// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const NumberingCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreFileNumbering : public ::testing::TestWithParam<NumberingCase> { };

// Builds the case's files and folders in a fresh temporary folder, then checks that
// NextStoreFileName returns the full path in that folder.
TEST_P(StoreFileNumbering, TakesTheLargestNumberPlusOne)
{
    const NumberingCase& c = GetParam();
    QTemporaryDir dir;
    for (const QString& name : c.files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& name : c.folders)
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    EXPECT_EQ(NextStoreFileName(dir.path()), dir.filePath(c.expected));
}

// Worked cases: numbers 1 and 7 plus a lettered name give 8, because the letter counts as zero.
// Numbers 9, 12 and 3 give 13, because they compare as numbers and not as text. A number too large
// for an int counts as zero, so only 2 remains and the answer is 3. The mask ignores letter case,
// but the new name always uses the canonical spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreFileNumbering,
    ::testing::Values(
        NumberingCase{"EmptyFolder", {}, {}, "Pantrix1.fdb"},
        NumberingCase{"NonNumbersCountAsZero", {"Pantrix1.fdb", "Pantrix7.fdb", "PantrixA.fdb"}, {}, "Pantrix8.fdb"},
        NumberingCase{"OnlyANonNumber", {"PantrixA.fdb"}, {}, "Pantrix1.fdb"},
        NumberingCase{"NoNumberAtAll", {"Pantrix.fdb"}, {}, "Pantrix1.fdb"},
        NumberingCase{"NumbersNotText", {"Pantrix9.fdb", "Pantrix12.fdb", "Pantrix3.fdb"}, {}, "Pantrix13.fdb"},
        NumberingCase{"OtherFilesIgnored", {"Pantrix5.fdb", "Pantrix9.gbk", "Store20.fdb", "fb_util.ssm"}, {}, "Pantrix6.fdb"},
        NumberingCase{"LetterCaseOfTheMaskIgnored", {"PANTRIX4.FDB"}, {}, "Pantrix5.fdb"},
        NumberingCase{"FoldersCountToo", {"Pantrix2.fdb"}, {"Pantrix6.fdb"}, "Pantrix7.fdb"},
        NumberingCase{"TooLargeForAnIntegerCountsAsZero", {"Pantrix99999999999.fdb", "Pantrix2.fdb"}, {}, "Pantrix3.fdb"}),
    [](const ::testing::TestParamInfo<NumberingCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Filling a new store

struct TemplateRow {
    int key;
    int kind;
    QString name;
    QString file;
    QString ext;
};

// The twelve print forms a new store must hold, in key order (10 to 120, step 10). Each title
// appears once as docx and once as odt; the static list is built on first use.
const QList<TemplateRow>& expectedTemplates()
{
    static const QList<TemplateRow> rows = {
        {10, 1, "Приходная накладная", "Приходная накладная.docx", "docx"},
        {20, 2, "Расходная накладная", "Расходная накладная.docx", "docx"},
        {30, 2, "Расходная накладная НДС", "Расходная накладная НДС.docx", "docx"},
        {40, 1, "Ценники", "Ценники.docx", "docx"},
        {50, 9, "Заявка", "Заявка.docx", "docx"},
        {60, 14, "Ценники", "Ценники.docx", "docx"},
        {70, 1, "Приходная накладная", "Приходная накладная.odt", "odt"},
        {80, 2, "Расходная накладная", "Расходная накладная.odt", "odt"},
        {90, 2, "Расходная накладная НДС", "Расходная накладная НДС.odt", "odt"},
        {100, 1, "Ценники", "Ценники.odt", "odt"},
        {110, 9, "Заявка", "Заявка.odt", "odt"},
        {120, 14, "Ценники", "Ценники.odt", "odt"},
    };
    return rows;
}

// An empty database (dialect 1, WIN1251) in a temporary folder, attached.
class EmptyDatabase : public ::testing::Test {
protected:
    // A failed assert here stops SetUp before the database is created, and gtest then skips the
    // test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("new.fdb");
        db.create(storeParams(path));
    }
    void TearDown() override
    {
        // query() drops the fixture's attachment, so after any query the database is already
        // detached. TearDown checks first so it never detaches twice.
        if (db.isConnected())
            db.detach();
    }
    // Detaches the fixture's connection and reads through a fresh one made by rows(). Any further
    // use of db in the test would need it attached again.
    QList<QStringList> query(const QString& sql)
    {
        db.detach();
        return rows(storeParams(path), sql);
    }

    QTemporaryDir dir;
    QString path;
    fb::Database db;
};

struct OptionsCase {
    const char* name;
    StoreKind kind;
    QString caption;
    // The full value list expected in PARTS.ETC. "%1" is filled with DatabaseRevision, and each
    // entry ends with the same separator byte.
    QString options;
};
void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the empty-database fixture with a parameter, so each options case gets its own new
// database.
class InitializeNewStoreOptions : public EmptyDatabase, public ::testing::WithParamInterface<OptionsCase> { };

TEST_P(InitializeNewStoreOptions, WritesTheNamedOptionsAsOneValueList)
{
    const OptionsCase& c = GetParam();
    // A single key-0 row must result. Its whole text must equal the expected list, which fixes
    // both the entry order and the trailing separator.
    InitializeNewStore(db, c.caption, c.kind, templatesFolder());
    const QList<QStringList> etc = query("SELECT ETC FROM PARTS WHERE PRKEY=0");
    ASSERT_EQ(etc.size(), 1);
    EXPECT_EQ(etc[0][0], c.options.arg(DatabaseRevision));
    // Reading StoreCapt back through ReadListValue checks that the caption survives the list
    // format, including the trailing space in the production caption.
    EXPECT_EQ(ReadListValue(etc[0][0], "StoreCapt"), c.caption);
}

// Sale-price stores write Store_Price=0. The other two kinds write 1, and only the production kind
// adds the extra Production_Storehouse entry.
INSTANTIATE_TEST_SUITE_P(Kinds, InitializeNewStoreOptions,
                         ::testing::Values(OptionsCase{"SalePrices", StoreKind::SalePrices, "Новый склад в продажных ценах",
                                                       "StoreCapt=Новый склад в продажных ценах\x01"
                                                       "DBVersion=4.45\x01"
                                                       "DBRevision=%1\x01"
                                                       "Store_Price=0\x01"},
                                           OptionsCase{"PurchasePrices", StoreKind::PurchasePrices,
                                                       "Новый склад в закупочных ценах",
                                                       "StoreCapt=Новый склад в закупочных ценах\x01"
                                                       "DBVersion=4.45\x01"
                                                       "DBRevision=%1\x01"
                                                       "Store_Price=1\x01"},
                                           OptionsCase{"Production", StoreKind::Production, "Новый производственный склад ",
                                                       "StoreCapt=Новый производственный склад \x01"
                                                       "DBVersion=4.45\x01"
                                                       "DBRevision=%1\x01"
                                                       "Store_Price=1\x01"
                                                       "Production_Storehouse=-1\x01"}),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST_F(EmptyDatabase, NewStoreGetsTheRoundingCodesAndTheTwelveTemplates)
{
    InitializeNewStore(db, "Склад", StoreKind::SalePrices, templatesFolder());

    // OPTIONS must hold exactly these four key/value rows after initialization. ORDER BY makes the
    // comparison independent of insert order.
    EXPECT_EQ(query("SELECT PRKEY, VAL FROM OPTIONS ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "1"}, {"2", "3"}, {"3", "1"}, {"4", "1"}}));

    // OCTET_LENGTH gives the stored size in bytes, so a size mismatch is reported even when the
    // byte comparison would only say "differs".
    const QList<QStringList> forms
        = query("SELECT PRKEY, LTYP, NAME, EXT, OCTET_LENGTH(DATA), DATA FROM PRINTFORMS ORDER BY PRKEY");
    // The rows are compared by position, which works because both the query and expectedTemplates
    // are in ascending key order.
    ASSERT_EQ(forms.size(), expectedTemplates().size());
    for (int i = 0; i < forms.size(); ++i) {
        const TemplateRow& t = expectedTemplates()[i];
        SCOPED_TRACE(t.file.toStdString());
        EXPECT_EQ(forms[i][0], QString::number(t.key));
        EXPECT_EQ(forms[i][1], QString::number(t.kind));
        EXPECT_EQ(forms[i][2], t.name);
        EXPECT_EQ(forms[i][3], t.ext);
        const QByteArray file = fileBytes(QDir(templatesFolder()).filePath(t.file));
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(forms[i][4], QString::number(file.size()));
        // Possible because rows() turned the blob into Latin-1 text; converting back yields the
        // stored bytes for comparison with the file.
        EXPECT_TRUE(forms[i][5].toLatin1() == file) << "stored template differs from the file";
    }
}

// Checks the shipped template files are ZIP containers of the right office format, so a broken
// file is caught apart from the database tests.
TEST(NewStoreTemplateFiles, AreDocumentsOfTheirFormat)
{
    for (const TemplateRow& t : expectedTemplates()) {
        SCOPED_TRACE(t.file.toStdString());
        const QByteArray data = fileBytes(QDir(templatesFolder()).filePath(t.file));
        // Every template must begin with the ZIP local-file-header signature.
        ASSERT_TRUE(data.startsWith("PK\x03\x04"));
        if (t.ext == "odt") {
            // The media type is the first member, stored uncompressed under its fixed name.
            EXPECT_EQ(data.mid(8, 2), QByteArray(2, '\0'));
            // Under the ZIP layout, offset 8 holds the compression method (zero means stored) and
            // the name starts at offset 30. The 8-byte name "mimetype" therefore ends at 38, where
            // the 39-byte media type begins.
            EXPECT_EQ(data.mid(30, 8), "mimetype");
            EXPECT_EQ(data.mid(38, 39), "application/vnd.oasis.opendocument.text");
            EXPECT_TRUE(data.contains("META-INF/manifest.xml"));
            EXPECT_TRUE(data.contains("content.xml"));
        } else {
            // docx files are recognised only by the presence of their standard part names anywhere
            // in the archive.
            EXPECT_TRUE(data.contains("[Content_Types].xml"));
            EXPECT_TRUE(data.contains("word/document.xml"));
            EXPECT_TRUE(data.contains("_rels/.rels"));
        }
    }
}

// Checks that a failure partway through copying templates rolls back everything InitializeNewStore
// wrote, not only the templates.
TEST_F(EmptyDatabase, TemplateThatCannotBeReadNamesItsFileAndLeavesNoOptionsOrTemplates)
{
    QTemporaryDir partial;
    for (const TemplateRow& t : expectedTemplates()) {
        // Copies every template except one into a fresh folder, so reading fails on a file that is
        // not the first.
        if (t.file != "Заявка.odt")
            QFile::copy(QDir(templatesFolder()).filePath(t.file), partial.filePath(t.file));
    }
    try {
        // Reaching the next line means no exception was thrown. Any exception other than UserError
        // escapes the catch and fails the test as well.
        InitializeNewStore(db, "Склад", StoreKind::SalePrices, partial.path());
        FAIL() << "no error for a missing template";
    } catch (const UserError& e) {
        // The message must carry the full path of the missing file, not just its name.
        EXPECT_TRUE(e.message().contains(partial.filePath("Заявка.odt"))) << e.message().toStdString();
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"0"}}));
    // Only non-empty values are counted, so OPTIONS rows with empty values may remain; what is
    // checked is that none were set.
    EXPECT_EQ(query("SELECT COUNT(*) FROM OPTIONS WHERE VAL <> ''"), (QList<QStringList>{{"0"}}));
    // The key-0 PARTS row may exist, but its option list must still be NULL.
    EXPECT_EQ(query("SELECT COUNT(*) FROM PARTS WHERE PRKEY=0 AND ETC IS NOT NULL"), (QList<QStringList>{{"0"}}));
}

// ---------------------------------------------------------------------------
// The master list

TEST(MasterList, RegisterStoreAddsARowWithTheNextKey)
{
    // TempRoot provides a fresh root with its own master list file; it starts empty, so the first
    // key is 1.
    TempRoot root;
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), "/srv/a/Pantrix1.fdb", "Склад А");
    // An empty caption is accepted and stored as empty text; it is not turned into NULL.
    MasterDatabase::RegisterStore(masterParams(root.masterPath()), "/srv/a/Pantrix2.fdb", "");
    EXPECT_EQ(rows(masterParams(root.masterPath()), "SELECT PRKEY, DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY"),
              (QList<QStringList>{{"1", "Склад А", "/srv/a/Pantrix1.fdb"}, {"2", "", "/srv/a/Pantrix2.fdb"}}));
}

struct MasterNameCase {
    const char* name;
    // Each key is split at the first slash into the section and the key written to the settings
    // file.
    QList<std::pair<QString, QString>> settings; // "Section/Key", value
    // Expected text before the install path; empty when the master list is opened as a local file.
    QString prefix; // before the file path
};
void PrintTo(const MasterNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterListName : public ::testing::TestWithParam<MasterNameCase> { };

// The master list file always sits in the given install folder. Only in master mode is it reached
// through the configured address, written as address, colon, path.
TEST_P(MasterListName, IsTheFileOrTheFileThroughTheMastersAddress)
{
    const MasterNameCase& c = GetParam();
    QTemporaryDir dir;
    SettingsFile ini(dir.filePath("Pantrix.ini"));
    for (const auto& [key, value] : c.settings)
        ini.writeString(key.section('/', 0, 0), key.section('/', 1), value);
    // Worked case: with no settings the result is the bare path ending in fb_util.ssm. An address
    // alone, with standalone still 1, changes nothing. With standalone 0 and master 1, the
    // configured address, port part included, goes in front.
    EXPECT_EQ(MasterDatabase::LocalDatabaseName(ini, "/opt/shop"), c.prefix + "/opt/shop/fb_util.ssm");
    // The database argument is arbitrary here; only the dialect is checked, and it must be 3 in
    // every mode.
    const fb::ConnectParams p = MasterDatabase::ConnectParamsFor(ini, "x");
    EXPECT_EQ(p.dialect, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MasterListName,
    ::testing::Values(MasterNameCase{"SingleUserByDefault", {}, ""},
                      MasterNameCase{"SingleUser", {{"Status/bStandalone", "1"}, {"DB/MasterIP", "10.0.0.5"}}, ""},
                      MasterNameCase{"Master",
                                     {{"Status/bStandalone", "0"}, {"Status/bIsMaster", "1"}, {"DB/MasterIP", "10.0.0.5"}},
                                     "10.0.0.5:"},
                      MasterNameCase{"MasterWithPort",
                                     {{"Status/bStandalone", "0"}, {"Status/bIsMaster", "1"}, {"DB/MasterIP", "127.0.0.1/3051"}},
                                     "127.0.0.1/3051:"}),
    [](const ::testing::TestParamInfo<MasterNameCase>& info) { return std::string(info.param.name); });

// An empty settings file yields built-in default credentials; once the DB section names a user and
// password, those replace the defaults.
TEST(MasterList, CredentialsComeFromTheSettingsFile)
{
    QTemporaryDir dir;
    SettingsFile ini(dir.filePath("Pantrix.ini"));
    fb::ConnectParams p = MasterDatabase::ConnectParamsFor(ini, "/a/fb_util.ssm");
    EXPECT_EQ(p.database, "/a/fb_util.ssm");
    EXPECT_EQ(p.user, "SYSDBA");
    EXPECT_EQ(p.password, "quovintal");
    ini.writeString("DB", "User", "KEEPER");
    ini.writeString("DB", "Password", "s3cret");
    p = MasterDatabase::ConnectParamsFor(ini, "/a/fb_util.ssm");
    EXPECT_EQ(p.user, "KEEPER");
    EXPECT_EQ(p.password, "s3cret");
}

// ---------------------------------------------------------------------------
// Creating and registering in single-user mode

QList<QStringList> registeredStores(const TempRoot& root)
{
    // Captions and paths in key order, which is registration order, so later tests can check which
    // store was listed first.
    return rows(masterParams(root.masterPath()), "SELECT DBCAPTION, DBPATH FROM DATABASES ORDER BY PRKEY");
}

// Looks up the server group by name. *exists tells whether it was found, and gid_t(-1) is returned
// when it is absent.
gid_t serverGroupId(bool* exists)
{
    const struct group* g = ::getgrnam(DatabaseServerGroup.toLocal8Bit().constData());
    *exists = g != nullptr;
    return g ? g->gr_gid : gid_t(-1);
}

TEST(CreateStore, SingleUserCreatesFillsAndRegistersTheStore)
{
    TempRoot root;
    // StoreCreationRequestFor derives the folder, the master list and the mode from the root's
    // settings. Tests then override single fields.
    StoreCreationRequest request
        = StoreCreationRequestFor(root.path(), "Новый склад в закупочных ценах", StoreKind::PurchasePrices);
    QStringList backups;
    // Records each path passed to the backup hook; the test expects exactly one call, with the new
    // store's path.
    request.makeBackupCopies = [&](const QString& dbPath) { backups.append(dbPath); };

    // Runs the whole sequence: pick the next name, create the file, fill it, register it, and call
    // the backup hook.
    const QString path = CreateStore(request);

    const QString expected = root.file("Databases/Pantrix1.fdb");
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(registeredStores(root), (QList<QStringList>{{"Новый склад в закупочных ценах", expected}}));
    EXPECT_EQ(backups, QStringList{expected});

    const QList<QStringList> etc = rows(storeParams(path), "SELECT ETC FROM PARTS WHERE PRKEY=0");
    ASSERT_EQ(etc.size(), 1);
    EXPECT_EQ(ReadListValue(etc[0][0], "StoreCapt"), "Новый склад в закупочных ценах");
    EXPECT_EQ(ReadListValue(etc[0][0], "Store_Price"), "1");
    EXPECT_EQ(rows(storeParams(path), "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"12"}}));
    // The new file must be dialect 1 with the WIN1251 character set, and its page-buffer setting
    // must equal StorePageBuffers.
    EXPECT_EQ(rows(storeParams(path),
                   "SELECT MON$SQL_DIALECT, RDB$CHARACTER_SET_NAME, MON$PAGE_BUFFERS"
                   " FROM MON$DATABASE, RDB$DATABASE"),
              (QList<QStringList>{{"1", "WIN1251", QString::number(StorePageBuffers)}}));

    // The server's group may read and write the folder and the file.
    bool groupExists = false;
    const gid_t gid = serverGroupId(&groupExists);
    // Only checked when the group exists and the test runs as root. Without root, files cannot be
    // handed to an arbitrary group, so the check would fail for reasons outside the code under
    // test.
    if (groupExists && ::geteuid() == 0) {
        struct stat file {
        }, folder{};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
        ASSERT_EQ(::stat(QFile::encodeName(root.file("Databases")).constData(), &folder), 0);
        EXPECT_EQ(file.st_gid, gid);
        // Group read and write must both be set on the file; other bits are masked out.
        EXPECT_EQ(file.st_mode & (S_IRGRP | S_IWGRP), mode_t(S_IRGRP | S_IWGRP));
        EXPECT_EQ(folder.st_gid, gid);
        // The folder needs all three group bits; execute lets the server open files inside it.
        EXPECT_EQ(folder.st_mode & S_IRWXG, mode_t(S_IRWXG));
    }

    // The next store takes the next number and is listed after the first.
    const QString second
        = CreateStore(StoreCreationRequestFor(root.path(), "Новый производственный склад ", StoreKind::Production));
    // No backup hook is set for this request, so the numbering and registration still work when
    // the hook is left at its default.
    EXPECT_EQ(second, root.file("Databases/Pantrix2.fdb"));
    EXPECT_EQ(registeredStores(root),
              (QList<QStringList>{{"Новый склад в закупочных ценах", expected}, {"Новый производственный склад ", second}}));
}

// A program waits on its user with no store open: the engine must still be
// there for the next creation, copy and restore, however long the wait.
TEST(CreateStore, CreationCopiesAndRestoreStillWorkAfterTheEngineWasIdle)
{
    // Captures every message shown to the user while this object is installed; the rounds check
    // that nothing was shown.
    ScriptedMessages messages;
    ScriptedMessages::Install install(messages);
    TempRoot root;
    // One data-module object is shared by all rounds, so its state carries over the idle wait like
    // a running program's would.
    TdtmdlDataStoreProto dm(root.settingsPath());
    // Each round creates a store, makes the new-store backup copies, restores from them and checks
    // the restored file still has all twelve templates.
    const auto createAndRestore = [&](int round) {
        SCOPED_TRACE(round);
        StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад", StoreKind::SalePrices);
        request.makeBackupCopies = [&](const QString& path) { MakeNewStoreBackupCopies(dm, path); };
        const QString path = CreateStore(request);
        EXPECT_TRUE(BackupCopies::RestoreBackupCopy(dm, path, "Reserv", false));
        EXPECT_EQ(rows(storeParams(path), "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"12"}}));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    };
    createAndRestore(1);
    // The engine's plugin is let go a minute after its last connection ends.
    QThread::sleep(65);
    // Five more rounds after the idle period check that the engine can be used repeatedly after it
    // was reloaded, not only once.
    for (int round = 2; round <= 6; ++round)
        createAndRestore(round);
}

TEST(CreateStore, MissingFolderIsMade)
{
    TempRoot root;
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад", StoreKind::SalePrices);
    // Two levels that do not exist yet: CreateStore must make the whole chain of folders before
    // creating the file.
    request.folder = root.file("Stores/2024");
    EXPECT_EQ(CreateStore(request), root.file("Stores/2024/Pantrix1.fdb"));
    EXPECT_EQ(registeredStores(root).size(), 1);
}

// GrantGroupAccess quietly does nothing for an unknown group or a missing path: it neither changes
// the permissions nor creates the file.
TEST(CreateStore, GroupAccessOfAMissingGroupOrPathDoesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.fdb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto before = QFileInfo(file).permissions();
    GrantGroupAccess(file, "no-such-group-here");
    GrantGroupAccess(dir.filePath("missing.fdb"), DatabaseServerGroup);
    // The file's permissions are compared before and after the call with the unknown group.
    EXPECT_EQ(QFileInfo(file).permissions(), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.fdb")));
}

// A creation that fails registers nothing and leaves no database file behind.
struct FailureCase {
    const char* name;
    // Changes the request, or the files under the root, so that one step of CreateStore fails.
    std::function<void(const TempRoot&, StoreCreationRequest&)> spoil;
};
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreateStoreFailure : public ::testing::TestWithParam<FailureCase> { };

// Each failure must leave no registration and no .fdb file anywhere under the root, and the backup
// hook must not have run, so backups come only after success.
TEST_P(CreateStoreFailure, RegistersNothingAndLeavesNoFile)
{
    TempRoot root;
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад", StoreKind::SalePrices);
    bool backedUp = false;
    request.makeBackupCopies = [&](const QString&) { backedUp = true; };
    GetParam().spoil(root, request);

    EXPECT_ANY_THROW(CreateStore(request));

    EXPECT_TRUE(registeredStores(root).isEmpty());
    EXPECT_EQ(storeFilesBelow(root.path()), QStringList{});
    // The hook is the last step, so it must not run when any earlier step fails.
    EXPECT_FALSE(backedUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateStoreFailure,
                         ::testing::Values(FailureCase{"FolderCannotBeMade",
                                                       [](const TempRoot& root, StoreCreationRequest& r) {
                                                           // A plain file standing where a folder is needed
                                                           // makes it impossible to create the folder below it.
                                                           QFile blocker(root.file("blocker"));
                                                           blocker.open(QIODevice::WriteOnly);
                                                           r.folder = root.file("blocker/Databases");
                                                       }},
                                           FailureCase{"TemplatesMissing",
                                                       [](const TempRoot& root, StoreCreationRequest& r) {
                                                           // A templates folder that does not exist fails
                                                           // filling after the file has been created, so that
                                                           // file must be removed again.
                                                           r.templatesFolder = root.file("NoTemplates");
                                                       }},
                                           FailureCase{"MasterDatabaseUnreachable",
                                                       [](const TempRoot& root, StoreCreationRequest& r) {
                                                           // Points the master list at a folder that does not
                                                           // exist, so registration fails after the store was
                                                           // created and filled.
                                                           r.master.database = root.file("Elsewhere/fb_util.ssm");
                                                       }},
                                           FailureCase{"ServerUnreachable",
                                                       [](const TempRoot&, StoreCreationRequest& r) {
                                                           // Switches to server mode with port 1, where nothing
                                                           // listens, so creation through the server fails
                                                           // before any file exists.
                                                           r.singleUser = false;
                                                           r.serverAddress = "127.0.0.1/1";
                                                       }}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Wrong input is refused in Russian, naming what is wrong, and leaves nothing behind.
struct RefusalCase {
    const char* name;
    QString caption;
    QString folder; // below the root
    // Each piece must appear in the message. "%root" is replaced with the root path before the
    // search, since the temporary path is not known in advance.
    QStringList expected; // pieces of the message; "%root" stands for the root
};
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreateStoreRefusal : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(CreateStoreRefusal, SaysWhatIsWrongAndLeavesNothing)
{
    const RefusalCase& c = GetParam();
    TempRoot root;
    // Every case gets the blocker file, but only the FolderUnderAFile case places its folder
    // beneath it.
    QFile blocker(root.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), c.caption, StoreKind::SalePrices);
    // The folder is given relative to the root and made absolute here, so the test can later check
    // that it was not created.
    request.folder = root.file(c.folder);

    QString message;
    // A refusal must come as UserError. Any other exception escapes and fails the test, and no
    // exception leaves the message empty so the piece checks fail.
    try {
        CreateStore(request);
    } catch (const UserError& e) {
        message = e.message();
    }
    // The piece is taken by value because replace() changes the string, and the case's own list
    // must stay unchanged.
    for (QString piece : c.expected)
        EXPECT_TRUE(message.contains(piece.replace("%root", root.path()))) << message.toStdString();
    // The refusal must happen before any folder is made: neither the target nor its parent "New"
    // may exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(root.file(c.folder)));
    EXPECT_FALSE(QFileInfo::exists(root.file("New")));
    EXPECT_TRUE(registeredStores(root).isEmpty());
    EXPECT_EQ(storeFilesBelow(root.path()), QStringList{});
}

// A caption of 151 characters is refused with both numbers in the message. The folder case must
// name both the folder that could not be made and the file that blocks it.
INSTANTIATE_TEST_SUITE_P(Cases, CreateStoreRefusal,
                         ::testing::Values(RefusalCase{"CaptionLongerThanTheListHolds",
                                                       QString(151, QChar(u'я')),
                                                       "New/Stores",
                                                       {"Название склада слишком длинное: 151 символов, а можно не больше 150"}},
                                           RefusalCase{"FolderUnderAFile",
                                                       "Склад",
                                                       "blocker/Databases",
                                                       {"Не удалось создать папку \"%root/blocker/Databases\"",
                                                        "\"%root/blocker\" — это файл, а не папка"}}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(CreateStore, CaptionOfTheLongestLengthIsRegistered)
{
    TempRoot root;
    // 150 characters is the largest allowed length, one below the refused case; the caption must
    // be stored whole in the master list.
    const QString caption(150, QChar(u'я'));
    const QString path = CreateStore(StoreCreationRequestFor(root.path(), caption, StoreKind::SalePrices));
    EXPECT_EQ(registeredStores(root), (QList<QStringList>{{caption, path}}));
}

// A small file system mounted for the test and unmounted at its end.
class SmallDisk {
public:
    // Mounts a tmpfs of the given size on the temporary folder; mounted() reports whether the
    // mount command succeeded.
    explicit SmallDisk(const QString& size)
    {
        m_mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_dir.path()}) == 0;
    }
    // The body unmounts before m_dir's destructor runs, so the temporary folder is removed only
    // after it is an ordinary folder again.
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    // Declared before m_mounted and built before the constructor body runs, so the mount point
    // exists when mount is called.
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

struct FullDiskCase {
    const char* name;
    QString size;
    // An empty piece matches any message, because every string contains the empty string.
    QString expected; // a piece of the message, empty: any
};
void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class CreateStoreOnAFullDisk : public ::testing::TestWithParam<FullDiskCase> { };

// Whichever step runs out of space, the partly written file must be removed. Then the next call to
// NextStoreFileName gives 1 again instead of skipping a number.
TEST_P(CreateStoreOnAFullDisk, RemovesItsFileSoTheNumberIsTakenAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const FullDiskCase& c = GetParam();
    SmallDisk disk(c.size);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs could not be mounted here";
    TempRoot root;
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад", StoreKind::SalePrices);
    // The store is placed directly on the small mount, so only the store file competes for its
    // space.
    request.folder = disk.path();

    QString message;
    try {
        CreateStore(request);
        ADD_FAILURE() << "the store fitted on the disk";
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
    // The mount must be completely empty afterwards, hidden files included.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    EXPECT_TRUE(registeredStores(root).isEmpty());
    EXPECT_EQ(NextStoreFileName(disk.path()), disk.path() + "/Pantrix1.fdb");
}

// 256k is too small for the engine to create the file at all, and its message must name the
// missing disk space. With 2m the file is created but runs out of room while it is being filled.
INSTANTIATE_TEST_SUITE_P(Cases, CreateStoreOnAFullDisk,
                         ::testing::Values(FullDiskCase{"WhileTheEngineCreatesTheFile", "256k", "на диске нет свободного места"},
                                           FullDiskCase{"WhileTheStoreIsFilled", "2m", ""}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// A broken symbolic link under the first free name must not be created through. CreateStore has to
// skip the number and leave the link as it was.
TEST(CreateStore, NameHeldByADanglingLinkIsNotReused)
{
    TempRoot root;
    // A link to nowhere under the first name: creating through it would write
    // somewhere else, so the name counts as taken.
    const QString taken = root.file("Databases/Pantrix1.fdb");
    // QFile::link takes the target first and the link name second; the target folder does not
    // exist, so the link points nowhere.
    ASSERT_TRUE(QFile::link(root.file("Databases/nowhere/x.fdb"), taken));
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад", StoreKind::SalePrices);
    request.folder = root.file("Databases");
    const QString path = CreateStore(request);
    // The link counts as taken: the store gets the next number.
    EXPECT_EQ(path, root.file("Databases/Pantrix2.fdb"));
    // The link must still be a link afterwards, so creation did not replace or follow it.
    EXPECT_TRUE(QFileInfo(taken).isSymLink());
}

// ---------------------------------------------------------------------------
// Master mode: the server creates the file

class CreateStoreOnServer : public ServerSuite { };

// Server mode: the settings name this as the master, the file is created by the running server in
// its data folder, and both the master list and the store are read back through the server.
TEST_F(CreateStoreOnServer, DatabaseIsCreatedThroughTheMastersAddressAndRegistered)
{
    TempRoot root;
    {
        // The settings object is closed at the end of the block, after sync() has written it out,
        // so StoreCreationRequestFor reads the finished file.
        SettingsFile ini(root.settingsPath());
        ini.writeInteger("Status", "bStandalone", 0);
        ini.writeInteger("Status", "bIsMaster", 1);
        ini.writeString("DB", "MasterIP", server->host());
        ini.writeString("DB", "User", server->user());
        ini.writeString("DB", "Password", server->password());
        ini.sync();
    }
    StoreCreationRequest request = StoreCreationRequestFor(root.path(), "Склад на сервере", StoreKind::SalePrices);
    // The request must come out in server mode, with the master list addressed through the
    // server's connection string rather than as a local path.
    EXPECT_FALSE(request.singleUser);
    EXPECT_EQ(request.serverAddress, server->host());
    EXPECT_EQ(request.master.database, server->connectionString(root.masterPath()));
    request.folder = server->dataDir();
    QStringList connections;
    // In server mode the backup hook receives a connection name, not a bare path; the test records
    // it to check its form.
    request.makeBackupCopies = [&](const QString& name) { connections.append(name); };

    const QString path = CreateStore(request);

    EXPECT_EQ(path, server->dataDir() + "/Pantrix1.fdb");
    // The expected name is the loopback host, a slash, the server's port, a colon and the file
    // path.
    EXPECT_EQ(connections, QStringList{"127.0.0.1/" + QString::number(server->port()) + ":" + path});

    // Remote attachments need the server's credentials, which masterParams and storeParams do not
    // set.
    fb::ConnectParams master = masterParams(server->connectionString(root.masterPath()));
    master.user = server->user();
    master.password = server->password();
    EXPECT_EQ(rows(master, "SELECT DBCAPTION, DBPATH FROM DATABASES"), (QList<QStringList>{{"Склад на сервере", path}}));

    // The store is read back through the server's connection string to check it was filled as in
    // single-user mode: same caption, twelve templates.
    fb::ConnectParams store = storeParams(server->connectionString(path));
    store.user = server->user();
    store.password = server->password();
    const QList<QStringList> etc = rows(store, "SELECT ETC FROM PARTS WHERE PRKEY=0");
    ASSERT_EQ(etc.size(), 1);
    EXPECT_EQ(ReadListValue(etc[0][0], "StoreCapt"), "Склад на сервере");
    EXPECT_EQ(rows(store, "SELECT COUNT(*) FROM PRINTFORMS"), (QList<QStringList>{{"12"}}));
}

} // namespace
