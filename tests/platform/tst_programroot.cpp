/*
 * Checks how the program's root folder is found and cached, how paths are joined below it, and
 * where read-only data is looked for. The fixture points HOME into a temporary folder and saves
 * and restores the two program variables, so the cases never touch the real home or leave the
 * environment changed. It also clears any root set through SetProgramRoot before and after each
 * test.
 */
#include "platform/ProgramRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Saves an environment variable and puts it back when the test ends.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            saved_ = std::string(value);
    }
    // Restores the value seen at construction, or removes the variable if it was unset then.
    ~ScopedEnv()
    {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    void set(const QString& value) { ::setenv(name_, QFile::encodeName(value).constData(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class ProgramRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The home fallback then lands inside the temporary folder.
        home.set(temp.filePath(QStringLiteral("home")));
        portable = temp.filePath(QStringLiteral("portable"));
        plain = temp.filePath(QStringLiteral("plain"));
        ASSERT_TRUE(QDir().mkpath(portable));
        ASSERT_TRUE(QDir().mkpath(plain));
        // An empty settings file is enough to make portable a folder that holds one.
        QFile ini(portable + QStringLiteral("/Pantrix.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Clears any root left by another test, so ProgramRoot() resolves afresh.
        SetProgramRoot(QString());
    }
    void TearDown() override { SetProgramRoot(QString()); }

    ScopedEnv pantrixHome{"PANTRIX_HOME"};
    ScopedEnv dataDir{"PANTRIX_DATA_DIR"};
    ScopedEnv home{"HOME"};
    QTemporaryDir temp;
    QString portable; // an executable folder that holds the settings file
    QString plain; // one that does not
};

TEST_F(ProgramRootTest, ResolutionOrder)
{
    const QString explicitRoot = temp.filePath(QStringLiteral("explicit"));
    const QString homeRoot = temp.filePath(QStringLiteral("home/.local/share/Pantrix"));
    struct Case {
        const char* name;
        std::optional<QString> environment;
        QString applicationDir;
        QString expected;
    };
    // The variable wins when set and not empty, with a trailing slash dropped; next comes an
    // executable folder holding the settings file; last a folder under HOME/.local/share, which is
    // also used when no executable folder is given.
    const Case cases[] = {
        {"environment wins over a portable folder", explicitRoot + QStringLiteral("/"), portable, explicitRoot},
        {"environment wins over the home folder", explicitRoot, plain, explicitRoot},
        {"portable folder", std::nullopt, portable, portable},
        {"empty environment counts as unset", QString(), portable, portable},
        {"home fallback", std::nullopt, plain, homeRoot},
        {"home fallback without an executable folder", std::nullopt, QString(), homeRoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.environment)
            pantrixHome.set(*c.environment);
        else
            pantrixHome.unset();
        EXPECT_EQ(ResolveProgramRoot(c.applicationDir), c.expected);
    }
}

TEST_F(ProgramRootTest, IsResolvedOnceUntilOverridden)
{
    const QString first = temp.filePath(QStringLiteral("first"));
    const QString second = temp.filePath(QStringLiteral("second"));
    const QString chosen = temp.filePath(QStringLiteral("chosen"));

    pantrixHome.set(first);
    EXPECT_EQ(ProgramRoot(), first);
    pantrixHome.set(second);
    // The first answer is cached, so a later change to the variable is not seen.
    EXPECT_EQ(ProgramRoot(), first);

    SetProgramRoot(chosen + QStringLiteral("/"));
    EXPECT_EQ(ProgramRoot(), chosen);

    // Clearing the override also drops the cached value, so the variable is read again.
    SetProgramRoot(QString());
    EXPECT_EQ(ProgramRoot(), second);
}

TEST_F(ProgramRootTest, RootPathJoinsBelowTheRoot)
{
    SetProgramRoot(temp.path());
    EXPECT_EQ(RootPath(QStringLiteral("Databases/S1.fdb")), temp.path() + QStringLiteral("/Databases/S1.fdb"));
    EXPECT_EQ(RootPath(SettingsFileName()), temp.path() + QStringLiteral("/Pantrix.ini"));
    // An absolute path is returned as it is.
    EXPECT_EQ(RootPath(QStringLiteral("/var/other/file")), QStringLiteral("/var/other/file"));
}

TEST_F(ProgramRootTest, ReadOnlyDataDirPrefersTheEnvironment)
{
    dataDir.set(temp.filePath(QStringLiteral("data")));
    EXPECT_EQ(ReadOnlyDataDir(), temp.filePath(QStringLiteral("data")));

    dataDir.unset();
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pantrix"));
    // Beside an installed binary its ../share folder would be chosen, so the source-tree fallback
    // cannot be checked there.
    if (QFileInfo(installed).isDir())
        GTEST_SKIP() << "an installed data folder is beside the test binary";
    // A developer build falls back to the source tree's data folder.
    const QString sourceData = QDir::cleanPath(QStringLiteral(PANTRIX_TESTS_DIR "/../data"));
    EXPECT_EQ(ReadOnlyDataDir(), sourceData);
}

} // namespace
