// The program folder as the installation prepares it.
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include "db/Installation.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

TEST(Installation, TempRootIsAReadyProgramFolder)
{
    TempRoot root;
    EXPECT_EQ(ProgramRoot(), root.path());
    EXPECT_TRUE(QFileInfo(root.file("Databases")).isDir());
    SettingsFile ini(root.settingsPath());
    EXPECT_EQ(ini.readString("Version", "CurrVersion"), "4.45");

    fb::ConnectParams p;
    p.database = root.masterPath();
    p.dialect = 3;
    fb::Database master;
    master.attach(p);
    fb::Transaction tr(master);
    fb::Statement st(tr);
    st.prepare("SELECT COUNT(*), GEN_ID(DATABASES_PRKEY_GEN, 0) FROM DATABASES");
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 0);
    EXPECT_EQ(st.value(1).toInt(), 0);
}

// The settings file may hold the server password: the installation leaves it
// open to its owner only, also one an older version wrote open to others.
TEST(Installation, SettingsFileIsTheOwnersOnly)
{
    const mode_t before[] = {0, 0644, 0666};   // 0: no file yet
    for (const mode_t mode : before) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QByteArray ini = QFile::encodeName(dir.filePath(SettingsFileName()));
        if (mode) {
            QFile file(dir.filePath(SettingsFileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[DB]\nPassword=secret\n");
            file.close();
            ASSERT_EQ(::chmod(ini.constData(), mode), 0);
        }
        InstallProgramRoot(dir.path());
        struct stat info {};
        ASSERT_EQ(::stat(ini.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
        if (mode) {
            EXPECT_EQ(SettingsFile(dir.filePath(SettingsFileName())).readString("DB", "Password"), "secret");
        }
    }
}
