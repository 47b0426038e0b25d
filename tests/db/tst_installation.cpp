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
    const mode_t before[] = {0, 0644, 0666}; // 0: no file yet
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
        struct stat info { };
        ASSERT_EQ(::stat(ini.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
        if (mode) {
            EXPECT_EQ(SettingsFile(dir.filePath(SettingsFileName())).readString("DB", "Password"), "secret");
        }
    }
}

// A master and a client get their mode keys, the server's address or the
// master's folder and the login; only the master has a master database.
struct ModeCase {
    const char* name;
    bool master;
    QString where; // the server (master) or the master's folder (client)
    QStringList keys; // section/key=value
    bool hasMasterDatabase;
};
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class InstallationModes : public ::testing::TestWithParam<ModeCase> { };

TEST_P(InstallationModes, WriteTheirKeys)
{
    const ModeCase& c = GetParam();
    QTemporaryDir dir;
    // A folder that was single-user before: the mode changes, the login is added.
    InstallProgramRoot(dir.path());
    const ServerLoginChange login{QString(), QStringLiteral("secret")};
    if (c.master)
        EXPECT_TRUE(InstallMasterRoot(dir.path(), c.where, login).isEmpty());
    else
        InstallClientRoot(dir.path(), c.where, login);
    const SettingsFile ini(dir.filePath(SettingsFileName()));
    for (const QString& key : c.keys) {
        SCOPED_TRACE(key.toStdString());
        const QString sectionKey = key.section('=', 0, 0);
        EXPECT_EQ(ini.readString(sectionKey.section('/', 0, 0), sectionKey.section('/', 1)), key.section('=', 1));
    }
    EXPECT_EQ(ini.readString("DB", "User", "<none>"), "<none>");
    EXPECT_EQ(ini.readString("Version", "CurrVersion"), "4.45");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(SettingsFileName())).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));

    // A client made from scratch has no master database.
    QTemporaryDir fresh;
    if (c.master)
        EXPECT_EQ(InstallMasterRoot(fresh.path(), c.where, login), fresh.filePath(MasterDatabaseFileName()));
    else
        InstallClientRoot(fresh.path(), c.where, login);
    EXPECT_EQ(QFileInfo::exists(fresh.filePath(MasterDatabaseFileName())), c.hasMasterDatabase);
    EXPECT_TRUE(QFileInfo(fresh.filePath("Databases")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallationModes,
                         ::testing::Values(ModeCase{"Master",
                                                    true,
                                                    "10.0.0.5/3050",
                                                    {"Status/bStandalone=0", "Status/bIsMaster=1", "DB/MasterIP=10.0.0.5/3050",
                                                     "DB/Password=secret"},
                                                    true},
                                           ModeCase{"Client",
                                                    false,
                                                    "10.0.0.5/3050:/srv/pantrix",
                                                    {"Status/bStandalone=0", "Status/bIsMaster=0",
                                                     "DB/MasterDBPath=10.0.0.5/3050:/srv/pantrix", "DB/Password=secret"},
                                                    false}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });
