// Spreadsheets written to be shown: a folder of the user's own, names that
// cannot leave it, and old exports cleared unless an office program holds them.

#include "sheets/SheetShow.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

namespace {

void MakeOld(const QString& path)
{
    const time_t twoDaysAgo = QDateTime::currentDateTime().addDays(-2).toSecsSinceEpoch();
    utimbuf times{twoDaysAgo, twoDaysAgo};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(SpreadsheetExports, PrivateFolderUniqueNamesAndOldFilesCleared)
{
    QTemporaryDir cache;
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));

    const QString first = sheets::NewExportFilePath(QStringLiteral("Накладная №5"), QStringLiteral(".xlsx"));
    const QString folder = sheets::ExportFolder();
    EXPECT_TRUE(folder.startsWith(cache.path()));
    EXPECT_EQ(QFileInfo(first).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Накладная №5 ")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".xlsx")));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A title naming other folders stays a name in this one.
    const QString hostile = sheets::NewExportFilePath(QStringLiteral("../../etc/passwd"), QStringLiteral(".ods"));
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), folder);
    const QString second = sheets::NewExportFilePath(QStringLiteral("Накладная №5"), QStringLiteral(".xlsx"));
    EXPECT_NE(second, first);

    // Two days later: the file LibreOffice holds stays, the other goes.
    MakeOld(first);
    MakeOld(second);
    QFile lock(folder + QStringLiteral("/.~lock.") + QFileInfo(second).fileName() + QLatin1Char('#'));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    sheets::NewExportFilePath(QStringLiteral("Отчет"), QStringLiteral(".xlsx"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(hostile));

    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

} // namespace
