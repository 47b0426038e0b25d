// The engine's lock folder: only a private folder of the user is taken.
#include "db/fb/FbEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a symlink itself, not its target; a path that cannot be read gives 0, which is
// neither a folder nor writable by anyone.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

// mkdir's mode is cut down by the umask, so chmod sets the exact bits afterwards, sticky bit
// included.
void makeFolder(const QString& path, mode_t mode)
{
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

TEST(LockFolder, OnlyAPrivateRealFolderOfTheUserIsUsed)
{
    enum class Prepared { Nothing, Private, ReadableByOthers, GroupWritable, OpenToAll, LinkToPrivate };
    struct Case {
        const char* name;
        Prepared prepared;
        bool keptName; // the usual name is used, else a fresh folder beside it
    };
    // Write access for the group or others makes the usual folder unusable, and so does a symlink
    // even when it points at a private folder; read and search access for others (0755) does not.
    const Case cases[] = {
        {"missing", Prepared::Nothing, true},
        {"private", Prepared::Private, true},
        {"readable by others", Prepared::ReadableByOthers, true},
        {"group writable", Prepared::GroupWritable, false},
        {"open to all", Prepared::OpenToAll, false},
        {"link", Prepared::LinkToPrivate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        // The usual name ends with the effective user id, so each user has a name of its own under
        // the base folder.
        const QString usual = temp.filePath(QStringLiteral("pantrix-fblock-%1").arg(geteuid()));
        const QString elsewhere = temp.filePath("elsewhere");
        switch (c.prepared) {
        case Prepared::Nothing:
            break;
        case Prepared::Private:
            makeFolder(usual, 0700);
            break;
        case Prepared::ReadableByOthers:
            makeFolder(usual, 0755);
            break;
        case Prepared::GroupWritable:
            makeFolder(usual, 0770);
            break;
        case Prepared::OpenToAll:
            makeFolder(usual, 01777);
            break;
        case Prepared::LinkToPrivate:
            makeFolder(elsewhere, 0700);
            ASSERT_TRUE(QFile::link(elsewhere, usual));
            break;
        }
        // With no runtime folder given, the base folder passed in is the only place to look.
        const QString chosen = fb::ChooseLockFolder(QString(), temp.path());
        ASSERT_FALSE(chosen.isEmpty());
        if (c.keptName) {
            EXPECT_EQ(chosen, usual);
        } else {
            EXPECT_NE(chosen, usual);
            // The replacement sits beside the usual folder, named after it with a "-" and a
            // suffix, and is private (0700).
            EXPECT_TRUE(chosen.startsWith(usual + "-")) << chosen.toStdString();
            EXPECT_EQ(modeOf(chosen) & 07777, mode_t(0700));
        }
        EXPECT_TRUE(S_ISDIR(modeOf(chosen)));
        // Whichever folder is chosen, neither the group nor others can write into it.
        EXPECT_EQ(modeOf(chosen) & (S_IWGRP | S_IWOTH), mode_t(0));
        if (c.prepared == Prepared::Nothing) {
            // A folder made from nothing is created private.
            EXPECT_EQ(modeOf(chosen) & 07777, mode_t(0700));
        }
    }
}

// Every start of a program finding the usual folder unusable takes the same
// folder of its own: they do not pile up one per start.
TEST(LockFolder, TheFolderMadeInsteadIsTakenAgainByEveryLaterProcess)
{
    QTemporaryDir temp;
    const QString usual = temp.filePath(QStringLiteral("pantrix-fblock-%1").arg(geteuid()));
    // A world-writable usual folder, sticky bit or not, forces a replacement.
    makeFolder(usual, 01777);
    // One of the same form that others may write into is not taken.
    makeFolder(usual + "-AAAAAA", 0770);
    const QString first = fb::ChooseLockFolder(QString(), temp.path());
    ASSERT_TRUE(first.startsWith(usual + "-")) << first.toStdString();
    // Three more starts find the same replacement instead of making new ones.
    for (int start = 0; start < 3; ++start)
        EXPECT_EQ(fb::ChooseLockFolder(QString(), temp.path()), first);
    // Exactly three folders: the usual one, the group-writable one and the single replacement.
    EXPECT_EQ(QDir(temp.path()).entryList({"pantrix-fblock-*"}, QDir::Dirs).size(), 3);
}

TEST(LockFolder, RuntimeFolderIsPreferredWhenItIsPrivate)
{
    QTemporaryDir temp;
    const QString name = QStringLiteral("pantrix-fblock-%1").arg(geteuid());
    const QString runtime = temp.filePath("runtime");
    const QString open = temp.filePath("open");
    const QString tmp = temp.filePath("tmp");
    makeFolder(runtime, 0700);
    makeFolder(open, 0777);
    makeFolder(tmp, 01777);
    // A private runtime folder takes the usual name directly under it.
    EXPECT_EQ(fb::ChooseLockFolder(runtime, tmp), runtime + "/" + name);
    // A runtime folder open to all is not used; the name goes under the temp folder instead, as
    // the usual name or a replacement beside it.
    EXPECT_TRUE(fb::ChooseLockFolder(open, tmp).startsWith(tmp + "/" + name));
    EXPECT_TRUE(fb::ChooseLockFolder(temp.filePath("missing"), tmp).startsWith(tmp + "/" + name));
}
