// The program folder as the installation prepares it.
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "platform/ProgramRoot.h"
#include "platform/SettingsFile.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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
