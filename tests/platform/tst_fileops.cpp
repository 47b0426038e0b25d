/*
 * Tests the file helpers used for store copies: a recursive folder copy and its error messages,
 * running a program and waiting for its exit code, making a unique temporary path and renaming it
 * over a file, clearing stale leftovers of killed work, and judging whether the database server's
 * account can reach a path and handing paths to its group. All of them work on real files in a
 * QTemporaryDir. The access and group tests need root and the server's account, and skip or stop
 * early without them. Small helpers write, read and list files so each check compares whole trees
 * and contents.
 */
#include "platform/FileOps.h"

#include "core/UserError.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the parent folders first, so a test can write deep paths into a fresh tree; an ASSERT in
// this void helper only returns from the helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<unreadable>", so a missing file fails a comparison
    // instead of matching empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Names of everything below a folder, relative to it, sorted.
QStringList treeOf(const QString& root)
{
    QStringList names;
    const QDir base(root);
    // Recurses through subfolders and lists hidden entries too; folders carry a trailing slash, so
    // "empty/" tells an empty folder from a file. The filter has no QDir::System, so special files
    // such as pipes are not listed.
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        const QFileInfoList entries
            = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            names << base.relativeFilePath(entry.filePath()) + (entry.isDir() ? "/" : "");
            if (entry.isDir())
                walk(entry.filePath());
        }
    };
    walk(root);
    names.sort();
    return names;
}

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Both paths end in the same folder name, so a copy of source into target mirrors it under
        // another parent.
        source = temp.filePath("Databases/Reserv");
        target = temp.filePath("Archive/Reserv");
    }
    QTemporaryDir temp;
    QString source;
    QString target;
};

TEST_F(FileOpsTest, CopyFolderCopiesTheTreeAndOverwritesFiles)
{
    writeFile(source + "/S1.gbk", "store one");
    writeFile(source + "/.hidden", "hidden");
    writeFile(source + "/Магазин/S2.gbk", "store two");
    // A 100000-byte file checks that large contents arrive whole.
    writeFile(source + "/Магазин/old/S3.gbk", QByteArray(100000, 'x'));
    ASSERT_TRUE(QDir().mkpath(source + "/empty"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/pipe").constData(), 0600), 0); // would block a copy
    // A fixed modification time on S1.gbk, checked on the copy below to show that the copy keeps
    // it.
    const QDateTime stamp(QDate(2020, 2, 3), QTime(4, 5, 6));
    {
        QFile file(source + "/S1.gbk");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The old target copy is longer than the new contents, so a copy that did not truncate would
    // leave its tail behind.
    writeFile(target + "/S1.gbk", "an older copy that is longer than the new one");
    // A file only the target has; the copy merges into the target and leaves it.
    writeFile(target + "/Магазин/unrelated.txt", "stays");

    // The source is given with a trailing slash, which names the same folder; the test ending at
    // all shows the pipe did not stall the copy.
    CopyFolder(source + "/", target);

    // The empty folder and the hidden file arrive; the pipe is not shown by either listing.
    EXPECT_EQ(treeOf(target),
              QStringList({".hidden", "S1.gbk", "empty/", "Магазин/", "Магазин/S2.gbk", "Магазин/old/", "Магазин/old/S3.gbk",
                           "Магазин/unrelated.txt"}));
    EXPECT_EQ(readFile(target + "/S1.gbk"), "store one");
    EXPECT_EQ(readFile(target + "/Магазин/S2.gbk"), "store two");
    EXPECT_EQ(readFile(target + "/Магазин/old/S3.gbk"), QByteArray(100000, 'x'));
    EXPECT_EQ(readFile(target + "/Магазин/unrelated.txt"), "stays");
    EXPECT_EQ(QFileInfo(target + "/S1.gbk").lastModified(), stamp);
    // The source is left as it was.
    EXPECT_EQ(treeOf(source),
              QStringList({".hidden", "S1.gbk", "empty/", "Магазин/", "Магазин/S2.gbk", "Магазин/old/", "Магазин/old/S3.gbk"}));
}

TEST_F(FileOpsTest, CopyFolderIntoItsOwnSubfolderEnds)
{
    writeFile(source + "/S1.gbk", "store one");
    // The result has copy/S1.gbk but no copy/copy, so the new folder is not copied into itself and
    // the run ends.
    CopyFolder(source, source + "/copy");
    EXPECT_EQ(treeOf(source), QStringList({"S1.gbk", "copy/", "copy/S1.gbk"}));
}

TEST_F(FileOpsTest, CopyFolderFailures)
{
    // Only the failed file copy appends this text to its message, after a carriage return.
    const QString closing = "\rЗакройте все программы, перезагрузите компьютер и попробуйте еще раз!";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString sourceArgument;
        QString expected;
    };
    // Each case gives a setup, the argument passed as the source and the exact message expected;
    // folder errors name the folder, the file error names both ends.
    const Case cases[] = {
        {"the source folder is missing", [] {}, temp.filePath("missing/"),
         "Не удается скопировать каталог: \"" + temp.filePath("missing/") + "\""},
        {"the source is a file", [&] { writeFile(temp.filePath("plain.txt"), "text"); }, temp.filePath("plain.txt"),
         "Не удается скопировать каталог: \"" + temp.filePath("plain.txt") + "\""},
        {"a file stands where a target subfolder belongs",
         [&] {
             // Week is a folder in the source but a plain file in the target, so creating the
             // target folder fails.
             writeFile(source + "/Week/S1.gbk", "copy");
             writeFile(target + "/Week", "a file, not a folder");
         },
         source, "Не удается создать каталог: \"" + target + "/Week\""},
        {"a folder stands where a target file belongs",
         [&] {
             writeFile(source + "/S1.gbk", "copy");
             // The target S1.gbk is a non-empty folder, so the file cannot be written over it.
             writeFile(target + "/S1.gbk/inside.txt", "keeps the folder busy");
         },
         source + "/", "Не удается скопировать файл: \"" + source + "/S1.gbk\" -> \"" + target + "/S1.gbk\"" + closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the temporary folder clears what the previous case made; it is then made again
        // so temp.filePath() stays usable.
        QDir(temp.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temp.path()));
        c.prepare();
        try {
            CopyFolder(c.sourceArgument, target);
            // Reached only when CopyFolder returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const UserError& error) {
            // Messages are compared in full, so any change of wording or quoting breaks the case.
            EXPECT_EQ(error.message(), c.expected);
        }
    }
    // A failed file copy leaves nothing half-written behind.
    EXPECT_EQ(treeOf(target), QStringList({"S1.gbk/", "S1.gbk/inside.txt"}));
}

TEST(RunAndWait, ReturnsTheExitCode)
{
    struct Case {
        const char* name;
        QString program;
        QStringList args;
        int expected;
    };
    // Every case that does not end normally expects -1: a program that cannot start, a folder
    // given as a program, and a process killed by a signal. test exits 0 only if "a b; c" arrives
    // as one argument both times, so no shell splits the arguments, and cat ends at once, so it
    // gets no open input to wait on.
    const Case cases[] = {
        {"success", "true", {}, 0},
        {"failure", "false", {}, 1},
        {"exit code", "sh", {"-c", "exit 42"}, 42},
        {"arguments are passed as they are", "test", {"a b; c", "=", "a b; c"}, 0},
        {"no input is waited for", "cat", {}, 0},
        {"program that does not exist", "/nonexistent/pantrix-no-such-program", {}, -1},
        {"a folder is not a program", "/", {}, -1},
        {"crash", "sh", {"-c", "kill -SEGV $$"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunAndWait(c.program, c.args), c.expected);
    }
}

TEST_F(FileOpsTest, ReplaceFileAtomically)
{
    ASSERT_TRUE(QDir().mkpath(target));
    const QString file = target + "/S1.gbk";
    writeFile(file, "previous copy");

    // The path is only made, not created: it sits in the given folder, keeps the suffix, does not
    // exist yet, and each call gives a new one.
    const QString temporary = UniqueTempFilePath(target, ".gbk");
    EXPECT_TRUE(temporary.startsWith(target + "/"));
    EXPECT_TRUE(temporary.endsWith(".gbk"));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_NE(UniqueTempFilePath(target, ".gbk"), temporary);

    // Nothing to put in place: the previous copy stays.
    EXPECT_FALSE(ReplaceFileAtomically(temporary, file));
    EXPECT_EQ(readFile(file), "previous copy");

    writeFile(temporary, "new copy");
    // On success the temporary file is gone, moved into place.
    EXPECT_TRUE(ReplaceFileAtomically(temporary, file));
    EXPECT_EQ(readFile(file), "new copy");
    EXPECT_FALSE(QFileInfo::exists(temporary));

    // A folder in the way is not replaced.
    writeFile(temporary, "another copy");
    writeFile(target + "/busy/inside.txt", "x");
    // The move fails and leaves both the temporary file and the folder's contents as they were.
    EXPECT_FALSE(ReplaceFileAtomically(temporary, target + "/busy"));
    EXPECT_EQ(readFile(temporary), "another copy");
    EXPECT_EQ(readFile(target + "/busy/inside.txt"), "x");
}

// What killed backups and restores left goes once nobody wrote it for a day:
// files, and a backup's own folder with the copy inside; fresh work, other
// names and links stay.
TEST_F(FileOpsTest, StaleLeftoversOfKilledWorkGoFilesAndFoldersAlike)
{
    ASSERT_TRUE(QDir().mkpath(target));
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    // Sets a path's modification time two days back, past the one-day limit. QFile cannot open a
    // folder, so for folders both access and modification times are set through utimensat instead.
    const auto age = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) || QFileInfo(path).isDir());
        if (QFileInfo(path).isDir()) {
            const struct timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        } else {
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    };
    // Leftover names carry a 16-digit hex tag and an extension; otherName lacks the tag, so it
    // stays even though it is old.
    const QString staleFile = target + "/~pantrix-0123456789abcdef.gbk";
    const QString staleFolder = target + "/~pantrix-00000000000000aa.dir";
    const QString busyFolder = target + "/~pantrix-00000000000000bb.dir";
    const QString freshFile = target + "/~pantrix-00000000000000cc.fdb";
    const QString otherName = target + "/~pantrix-notours.dir";
    writeFile(staleFile, "x");
    age(staleFile);
    writeFile(staleFolder + "/~pantrix-00000000000000dd.gbk", "copy");
    age(staleFolder + "/~pantrix-00000000000000dd.gbk");
    // The folder is aged after its copy was written, since creating the copy updated the folder's
    // time.
    age(staleFolder);
    // A backup under way: its folder is old, the copy in it is being written.
    writeFile(busyFolder + "/~pantrix-00000000000000ee.gbk", "copy");
    age(busyFolder);
    writeFile(freshFile, "x");
    writeFile(otherName + "/inside.txt", "x");
    age(otherName);
    // A link with a leftover's name that points at the stale folder.
    ASSERT_TRUE(QFile::link(staleFolder, target + "/~pantrix-00000000000000ff.dir"));

    // Only staleFile and staleFolder count; the busy folder stays because the copy inside it is
    // fresh, and the link is left as a link.
    EXPECT_EQ(RemoveStaleTempFiles(target), 2);
    EXPECT_FALSE(QFileInfo::exists(staleFile));
    EXPECT_FALSE(QFileInfo::exists(staleFolder));
    EXPECT_TRUE(QFileInfo::exists(busyFolder + "/~pantrix-00000000000000ee.gbk"));
    EXPECT_TRUE(QFileInfo::exists(freshFile));
    EXPECT_TRUE(QFileInfo::exists(otherName + "/inside.txt"));
    EXPECT_TRUE(QFileInfo(target + "/~pantrix-00000000000000ff.dir").isSymLink());
}

} // namespace

// ------------------------------------------------ the database server's access

namespace {

// A folder the server's account may enter, with a file and a subfolder whose
// modes each case sets; the account is the server's when this computer has it.
struct AccessCase {
    const char* name;
    mode_t folderMode; // of "inner"
    mode_t fileMode; // of "inner/store.fdb"
    bool fileToGroup; // the file belongs to the server's group
    // Whether write access is asked for, not only read.
    bool write;
    const char* blockedAt; // "", "inner" or "inner/store.fdb"
};
void PrintTo(const AccessCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccountAccess : public ::testing::TestWithParam<AccessCase> { };

TEST_P(AccountAccess, IsJudgedByTheModesOfThePathAndTheFoldersAbove)
{
    // Skipped unless both hold, since the cases hand a file to the server's group.
    if (!AccountExists(DatabaseServerAccount) || ::geteuid() != 0)
        GTEST_SKIP() << "needs the server's account and root";
    const AccessCase& c = GetParam();
    QTemporaryDir dir;
    // The temporary folder is opened to all, so only inner and the file can block.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString inner = dir.filePath("inner");
    const QString file = dir.filePath("inner/store.fdb");
    writeFile(file, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    if (c.fileToGroup) {
        // ShareWithGroup sets its own mode, so the case's mode is put back after the group change.
        ASSERT_TRUE(ShareWithGroup(file, DatabaseServerAccount) && ::chmod(QFile::encodeName(file).constData(), c.fileMode) == 0);
    }
    // inner's mode is set last, after the file inside it is in place.
    ASSERT_EQ(::chmod(QFile::encodeName(inner).constData(), c.folderMode), 0);

    // An empty blockedAt means no block, for which AccountBlockedAt returns an empty string;
    // otherwise it returns the full path where access stops.
    const QString expected = QString(c.blockedAt).isEmpty() ? QString() : dir.filePath(c.blockedAt);
    EXPECT_EQ(AccountBlockedAt(file, DatabaseServerAccount, c.write), expected);
}

// 0600 blocks reading; 0644 lets others read but not write; group bits count only when the file is
// in the server's group; a closed folder is reported at the folder even though the file is 0666.
INSTANTIATE_TEST_SUITE_P(Cases, AccountAccess,
                         ::testing::Values(AccessCase{"OwnersOnlyFile", 0755, 0600, false, false, "inner/store.fdb"},
                                           AccessCase{"ReadableByAll", 0755, 0644, false, false, ""},
                                           AccessCase{"ReadableByAllButNotWritable", 0755, 0644, false, true, "inner/store.fdb"},
                                           AccessCase{"TheServersGroupMayWrite", 0755, 0660, true, true, ""},
                                           AccessCase{"TheServersGroupMayOnlyRead", 0755, 0640, true, true, "inner/store.fdb"},
                                           AccessCase{"AFolderAboveIsClosed", 0700, 0666, false, true, "inner"}),
                         [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

TEST(AccountAccessOther, NoAccountAndAMissingPath)
{
    QTemporaryDir dir;
    // An account that does not exist gives an empty result, with no block reported.
    EXPECT_EQ(AccountBlockedAt(dir.filePath("x"), "no-such-account-here", true), QString());
    if (!AccountExists(DatabaseServerAccount) || ::geteuid() != 0)
        return;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // A missing file is reported as blocked at its own path.
    EXPECT_EQ(AccountBlockedAt(dir.filePath("missing.fdb"), DatabaseServerAccount, false), dir.filePath("missing.fdb"));
}

TEST(ShareWithGroup, GivesFilesAndFoldersToTheGroupAndShutsOthersOut)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("store.fdb");
    const QString folder = dir.filePath("Reserv");
    writeFile(file, "x");
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    // An unknown group changes nothing.
    EXPECT_FALSE(ShareWithGroup(file, "no-such-group-here"));
    // A missing path fails too.
    EXPECT_FALSE(ShareWithGroup(dir.filePath("missing"), DatabaseServerAccount));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // The failed calls left the file's mode as it was.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0644));

    if (!AccountExists(DatabaseServerAccount) || ::geteuid() != 0)
        return;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // A file gets group read and write, 0660; a folder also gets the set-group-ID bit, 02770.
    // Others lose all bits in both, and the server's account may then write to either.
    for (const auto& [path, mode] : {std::pair{file, mode_t(0660)}, std::pair{folder, mode_t(02770)}}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(ShareWithGroup(path, DatabaseServerAccount));
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(AccountBlockedAt(path, DatabaseServerAccount, true), QString());
    }
}

} // namespace
