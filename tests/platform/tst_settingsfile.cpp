/*
 * Tests SettingsFile, an INI reader and writer, against real files in a temporary folder. Values
 * written and synced are read back by a fresh object, a hand-written file keeps its layout,
 * comments and line ends when a few keys change, and numbers and flags fall back to the default
 * when their text does not parse. Other cases check several things: reading never creates the
 * file, sync merges with what another object wrote, the destructor writes pending changes,
 * unstorable names throw, and a file ends with the expected permission bits.
 */
#include "platform/SettingsFile.h"

#include "core/UserError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// A missing or unreadable file yields empty bytes, so a comparison fails instead of the test
// aborting.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT inside a void helper returns only from the helper, so the calling test keeps running
// after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SettingsFileTest : public ::testing::Test {
protected:
    // Without a valid temporary folder every path would point somewhere else, so the fixture stops
    // first.
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString iniPath() const { return temp.filePath(QStringLiteral("Pantrix.ini")); }

    QTemporaryDir temp;
};

struct Entry {
    QString section, key, value;
};

TEST_F(SettingsFileTest, ValuesRoundTripThroughTheFile)
{
    // Each value probes one hazard of INI text: '=' after the first one, blanks at either end,
    // quotes, an empty value, comment signs inside the value, a trailing backslash, and Cyrillic
    // section and key names.
    const Entry entries[] = {
        {"DB", "MasterIP", "192.168.0.10"},
        {"Status", "bStandalone", "0"},
        {"Version", "CurrVersion", "4.45"},
        {"Магазин", "Название точки", "Касса №1 = главная"},
        {"DB", "Path", "/home/продавец/Базы/S1.fdb"},
        {"Misc", "Formula", "a=b=c"},
        {"Misc", "Padded", "  two blanks each side  "},
        {"Misc", "Quoted", "\"in quotes\""},
        {"Misc", "Lone quote", "\""},
        {"Misc", "Empty", ""},
        {"Misc", "Comma", "a, b; c # not a comment"},
        {"Misc", "Backslashes", "C:\\Data\\x\\"},
    };
    {
        SettingsFile settings(iniPath());
        for (const Entry& e : entries)
            settings.writeString(e.section, e.key, e.value);
        settings.sync();
    }
    // A fresh object sees only what sync put on disk, and the default "default" would reveal any
    // key that was lost.
    SettingsFile reread(iniPath());
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key.toStdString());
        EXPECT_TRUE(reread.hasKey(e.section, e.key));
        EXPECT_EQ(reread.readString(e.section, e.key, QStringLiteral("default")), e.value);
    }

    // Readable by a person: plain UTF-8, no escapes.
    const QString text = QString::fromUtf8(readBytes(iniPath()));
    EXPECT_TRUE(text.contains(QStringLiteral("\n[Магазин]\nНазвание точки=Касса №1 = главная\n")));
    // The two DB keys were written apart, with other sections in between, yet come out together in
    // the first section followed by one blank line, so a later write to a section joins its
    // existing block.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[DB]\nMasterIP=192.168.0.10\nPath=/home/продавец/Базы/S1.fdb\n\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nBackslashes=C:\\Data\\x\\\n")));
}

TEST_F(SettingsFileTest, HandWrittenFileIsReadAndKeptWhenWritten)
{
    // The layout written by hand has CRLF ends, comments, a key before any section and a lowercase
    // section. It also has blanks around a key, its '=' and a section name, a quoted value, a
    // duplicate key differing only in case, and a line without '='.
    writeBytes(iniPath(),
               "; written by hand\r\n"
               "orphan=before any section\r\n"
               "\r\n"
               "[db]\r\n"
               "  MasterIP = 10.0.0.7  \r\n"
               "Path=\"/srv/Базы/S1.fdb\"\r\n"
               "masterip=second entry is ignored\r\n"
               "\r\n"
               "# about the status\r\n"
               "[ Status ]\r\n"
               "bStandalone=0\r\n"
               "bIsMaster=yes please\r\n"
               "Timeout=0x1F\r\n"
               "a line without a sign\r\n");
    {
        SettingsFile settings(iniPath());
        // Lookups ignore case in both section and key, trim blanks and strip the surrounding
        // quotes, and the first of two matching entries wins.
        EXPECT_EQ(settings.readString("DB", "MASTERIP"), "10.0.0.7");
        EXPECT_EQ(settings.readString("DB", "Path"), "/srv/Базы/S1.fdb");
        EXPECT_EQ(settings.readInteger("status", "bStandalone", 1), 0);
        // "yes please" is not a number, so the default 0 comes back, while "0x1F" reads as 31.
        EXPECT_EQ(settings.readInteger("Status", "bIsMaster", 0), 0);
        EXPECT_EQ(settings.readInteger("Status", "Timeout", 0), 31);
        EXPECT_FALSE(settings.hasKey("DB", "orphan"));
        EXPECT_FALSE(settings.hasKey("Status", "a line without a sign"));

        // Next come a change in place, an integer change, a new key through a differently cased
        // section name, and a whole new section.
        settings.writeString("DB", "MasterIP", "10.0.0.8");
        settings.writeInteger("Status", "bIsMaster", 1);
        settings.writeString("db", "User", "SYSDBA");
        settings.writeString("Version", "CurrVersion", "4.45");
        settings.sync();
    }
    // Only the touched values change. The first MasterIP keeps its indent and " = " but loses its
    // trailing blanks, User goes after the last entry of [db] before its blank line, [Version] is
    // appended after a blank line, and every line keeps CRLF.
    EXPECT_EQ(readBytes(iniPath()),
              "; written by hand\r\n"
              "orphan=before any section\r\n"
              "\r\n"
              "[db]\r\n"
              "  MasterIP = 10.0.0.8\r\n"
              "Path=\"/srv/Базы/S1.fdb\"\r\n"
              "masterip=second entry is ignored\r\n"
              "User=SYSDBA\r\n"
              "\r\n"
              "# about the status\r\n"
              "[ Status ]\r\n"
              "bStandalone=0\r\n"
              "bIsMaster=1\r\n"
              "Timeout=0x1F\r\n"
              "a line without a sign\r\n"
              "\r\n"
              "[Version]\r\n"
              "CurrVersion=4.45\r\n");
}

TEST_F(SettingsFileTest, NumbersAndFlagsAreReadLeniently)
{
    struct Case {
        const char* text;
        int integer; // read with the default 7
        bool flag; // read with the default true
    };
    // "$10" reads as hexadecimal 16. The flag is false only for "0" and "FALSE" here, so "0x0" is
    // integer 0 yet flag true. "", "1.5", "12abc" and the overflowing "99999999999" all give the
    // integer default.
    const Case cases[] = {
        {"0", 0, false},   {"1", 1, true},   {" 42 ", 42, true}, {"-3", -3, true},
        {"$10", 16, true}, {"0x0", 0, true}, {"true", 7, true},  {"FALSE", 7, false},
        {"", 7, true},     {"1.5", 7, true}, {"12abc", 7, true}, {"99999999999", 7, true},
    };
    {
        SettingsFile settings(iniPath());
        // Keys are the trimmed text plus "_key", so "" gives "_key". No sync is called, which
        // leaves the writing to the destructor.
        for (const Case& c : cases)
            settings.writeString("Values", QString::fromUtf8(c.text).trimmed() + "_key", c.text);
    }
    SettingsFile settings(iniPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString key = QString::fromUtf8(c.text).trimmed() + "_key";
        EXPECT_EQ(settings.readInteger("Values", key, 7), c.integer);
        EXPECT_EQ(settings.readBool("Values", key, true), c.flag);
    }
    EXPECT_EQ(settings.readInteger("Values", "absent", 7), 7);
    EXPECT_FALSE(settings.readBool("Values", "absent", false));
}

TEST_F(SettingsFileTest, AbsentFileGivesDefaultsAndIsNotCreatedByReading)
{
    {
        SettingsFile settings(iniPath());
        EXPECT_EQ(settings.path(), iniPath());
        EXPECT_FALSE(settings.hasKey("Status", "bStandalone"));
        EXPECT_EQ(settings.readString("Version", "CurrVersion", "none"), "none");
        EXPECT_EQ(settings.readInteger("Status", "bStandalone", 1), 1);
        EXPECT_TRUE(settings.readBool("Status", "bStandalone", true));
        // Sync with nothing written must leave no file behind.
        settings.sync();
    }
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(SettingsFileTest, ChangesOfAnotherObjectAreSeenAfterReopeningAndKeptBySync)
{
    SettingsFile first(iniPath());
    first.writeString("DB", "MasterIP", "10.0.0.1");
    first.sync();

    {
        SettingsFile second(iniPath());
        EXPECT_EQ(second.readString("DB", "MasterIP"), "10.0.0.1");
        second.writeString("DB", "MasterIP", "10.0.0.2");
        second.writeString("Status", "bIsMaster", "1");
        second.sync();
    }
    EXPECT_EQ(SettingsFile(iniPath()).readString("DB", "MasterIP"), "10.0.0.2");

    // The first object writes another key: what the second wrote stays.
    first.writeString("Version", "CurrVersion", "4.45");
    first.sync();
    SettingsFile third(iniPath());
    EXPECT_EQ(third.readString("DB", "MasterIP"), "10.0.0.2");
    EXPECT_EQ(third.readString("Status", "bIsMaster"), "1");
    EXPECT_EQ(third.readString("Version", "CurrVersion"), "4.45");
}

TEST_F(SettingsFileTest, PendingChangesAreWrittenWhenDestroyed)
{
    {
        SettingsFile settings(iniPath());
        settings.writeInteger("Status", "bStandalone", 0);
        EXPECT_EQ(settings.readInteger("Status", "bStandalone", 1), 0);
    }
    EXPECT_EQ(SettingsFile(iniPath()).readInteger("Status", "bStandalone", 1), 0);
}

TEST_F(SettingsFileTest, NamesAndValuesThatCannotBeStoredAreRefused)
{
    SettingsFile settings(iniPath());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would break the line format: an empty or multi-line section, an empty key, a key
    // holding '=' or starting with '[' or ';', or a value with a CR or LF.
    const Case cases[] = {
        {"", "Key", "v"},         {"Sec\ntion", "Key", "v"}, {"Section", "", "v"},           {"Section", "a=b", "v"},
        {"Section", "[Key", "v"}, {"Section", ";Key", "v"},  {"Section", "Key", "one\rtwo"}, {"Section", "Key", "one\ntwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        EXPECT_THROW(settings.writeString(c.section, c.key, c.value), std::invalid_argument);
    }
    // A refused write stores nothing.
    EXPECT_FALSE(settings.hasKey("Section", "Key"));
}

TEST_F(SettingsFileTest, FileInTheWindowsCodePageIsRead)
{
    // Without the codec the legacy bytes cannot be produced, so the case is skipped rather than
    // failed.
    QStringEncoder encoder("windows-1251");
    if (!encoder.isValid())
        GTEST_SKIP() << "Qt without the windows-1251 codec";
    const QByteArray legacy = encoder(QStringLiteral("[Магазин]\r\nНазвание=Касса\r\n"));
    writeBytes(iniPath(), legacy);
    SettingsFile settings(iniPath());
    EXPECT_EQ(settings.readString("Магазин", "Название"), "Касса");
}

TEST_F(SettingsFileTest, NewFileIsTheOwnersOnlyAndAnExistingOneKeepsItsMode)
{
    struct Case {
        const char* name;
        mode_t before; // 0: no file yet
        mode_t after;
    };
    // before is the mode set ahead of the write. A file created by SettingsFile ends up 0600,
    // while an existing one keeps 0644 or 0640 after being rewritten.
    const Case cases[] = {{"new", 0, 0600}, {"open", 0644, 0644}, {"group", 0640, 0640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp.filePath(QString::fromLatin1(c.name) + ".ini");
        const QByteArray name = QFile::encodeName(path);
        if (c.before) {
            writeBytes(path, "[DB]\n");
            ASSERT_EQ(::chmod(name.constData(), c.before), 0);
        }
        SettingsFile ini(path);
        ini.writeString("DB", "Password", "secret");
        ini.sync();
        struct stat info { };
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        // Masking with 07777 drops the file-type bits, so only the permission bits are compared.
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
}

TEST_F(SettingsFileTest, SyncFailureIsReported)
{
    // A regular file sits where the folder of the INI path should be. writeString only changes
    // memory, so the failure surfaces in sync as a UserError.
    writeBytes(temp.filePath("occupied"), "a file where a folder is needed");
    SettingsFile settings(temp.filePath("occupied/Pantrix.ini"));
    settings.writeString("DB", "MasterIP", "10.0.0.1");
    EXPECT_THROW(settings.sync(), UserError);
}

} // namespace
