/*
 * Checks that VersionNumber turns a version text into its value times ten thousand, gives 0 for
 * any text it does not take as a version, does not change with the default locale, and yields
 * 44500 for both the program and database versions.
 */
#include "core/Version.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(Version, NumberIsTheValueTimesTenThousand)
{
    const struct {
        const char* text;
        qint64 number;
    } cases[] = {
        {"2.04", 20400},
        {"4.45", 44500},
        {"3.1", 31000},
        {"4", 40000},
        {"4,45", 44500},
        {" 4.45 ", 44500},
        {"10.0001", 100001},
        {"0.5", 5000},
        // not versions
        {"", 0},
        {"abc", 0},
        {"4.45a", 0},
        {"4.", 0},
        {".45", 0},
        {"4.45.1", 0},
        {"-4.45", 0},
        {"4.45001", 0},
    };
    // Up to four decimals fit the scaling, so 10.0001 gives 100001 and 3.1 gives 31000; a fifth
    // decimal, a sign, a lone dot, a second dot or a trailing letter each give 0.
    for (const auto& c : cases)
        EXPECT_EQ(VersionNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(Version, IndependentOfTheLocale)
{
    const QLocale saved;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::Russian)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(VersionNumber(QStringLiteral("2.04")), 20400) << locale.name().toStdString();
    }
    // Putting the saved default back keeps the German or Russian locale from reaching the two
    // checks below or later tests.
    QLocale::setDefault(saved);
    EXPECT_EQ(VersionNumber(ProgramVersion), 44500);
    EXPECT_EQ(VersionNumber(DatabaseVersion), 44500);
}

} // namespace
