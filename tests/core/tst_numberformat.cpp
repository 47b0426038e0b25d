/*
 * Checks FormatFloat, which turns a double into text following a pattern. The pattern uses "0" and
 * "#" digit placeholders, "," for grouping, ";"-separated sections for positive, negative and zero
 * values, and quoted literal text, with the locale's decimal point and group separator. Values
 * round half away from zero to the decimals of the section in use, and an empty format falls back
 * to a general form. Most cases use the default locale and assume it writes "," as the point and a
 * no-break space between groups. RoundingDisplayFormat and RoundingDecimals map a rounding code to
 * a pattern and its decimals.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* expected; // "_" stands for the locale's group separator
};

// Expected texts write "_" for grouping, and it is replaced here by the locale's own separator, so
// one table serves any locale.
void checkFormats(const QLocale& locale, std::initializer_list<FormatCase> cases)
{
    for (const auto& c : cases) {
        const QString expected = QString::fromUtf8(c.expected).replace(u'_', locale.groupSeparator());
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, locale), expected)
            << "format \"" << c.format << "\", value " << c.value;
    }
}

// "0" always shows a digit and "#" only a significant one, so "#" on zero prints nothing. Integer
// digits beyond the placeholders are all shown. Characters such as "-" between placeholders keep
// their place counted from the point, so 123 with "0-0" gives "12-3".
TEST(FormatFloat, Placeholders)
{
    checkFormats(QLocale(),
                 {
                     {"#0.00", 1234.5, "1234,50"},
                     {"0.####", 2.5, "2,5"},
                     {"0.####", 3, "3"},
                     {"0.####", 0.00004, "0"},
                     {"#", 0, ""},
                     {"#", 7, "7"},
                     {"#.##", 0.5, ",5"},
                     {".00", 12.5, "12,50"}, // integer digits go before the point
                     {"000", 7, "007"},
                     {"0", 12345, "12345"}, // digits beyond the placeholders are all shown
                     {"0.0000", 1.23456, "1,2346"},
                     {"0.#0", 1.5, "1,50"}, // a "0" after "#" keeps the digits before it
                     {"0.00", 0.1 + 0.2, "0,30"},
                     {"0-0", 12, "1-2"},
                     {"0-0", 123, "12-3"},
                 });
}

// Ties round away from zero, so 2.5 gives 3 and -1.005 gives -1,01, and a negative value that
// rounds to zero prints without a sign.
TEST(FormatFloat, RoundsHalfAwayFromZero)
{
    checkFormats(QLocale(),
                 {
                     {"#0.00", -1.005, "-1,01"},
                     {"#0.00", 1.005, "1,01"},
                     {"#0.00", 2.675, "2,68"},
                     {"0", 2.5, "3"},
                     {"0", -2.5, "-3"},
                     {"0", 0.5, "1"},
                     {"#0.00", 99.995, "100,00"},
                     {"#0.00", -0.001, "0,00"}, // no negative zero
                 });
}

// A "," among the integer placeholders turns on grouping by threes wherever it stands, even at the
// end as in "0,".
TEST(FormatFloat, ThousandsSeparator)
{
    checkFormats(QLocale(),
                 {
                     {"#,##0.00", 1234567.891, "1_234_567,89"},
                     {"#,##0", 999, "999"},
                     {"#,##0", 1000, "1_000"},
                     {"#,##0", -1234, "-1_234"},
                     {"#,#", 1234567, "1_234_567"},
                     {"0,", 100000, "100_000"},
                     {"#,##0.00", 0.5, "0,50"},
                 });
    // Formats given without a locale use the default one, whose separator here is a no-break
    // space.
    ASSERT_EQ(QLocale().groupSeparator(), QStringLiteral("\u00A0"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891), QStringLiteral("1\u00A0234\u00A0567,89"));
}

// Sections split at ";" outside quotes. The second serves negative values and carries its own
// sign, and the third serves values that round to zero under the first, as -0.001 does. An empty
// section falls back to the first. Quoted text is copied as is, and "%" is copied without scaling,
// so 12 gives "12%".
TEST(FormatFloat, SectionsAndLiterals)
{
    checkFormats(QLocale(),
                 {
                     {"#0.00;-#0.00;'нет'", 0, "нет"},
                     {"#0.00;-#0.00;'нет'", -0.001, "нет"}, // rounds to zero
                     {"#0.00;-#0.00;'нет'", -2, "-2,00"},
                     {"#0.00;(#0.00)", -5, "(5,00)"}, // the negative section brings its own sign
                     {"#0.00;(#0.00)", 5, "5,00"},
                     {"#0.00;;'нет'", -5, "-5,00"}, // an empty section falls back to the first
                     {"#0.00;(#0.00);", 0, "0,00"},
                     {"#0.00;(0)", -2.5, "(3)"}, // rounded by the section in use
                     {"#0.00 'руб.'", 5, "5,00 руб."},
                     {"0\" шт.\"", 3, "3 шт."},
                     {"'#0;.'0", 5, "#0;.5"}, // quoted placeholders, points and ";" are text
                     {"$0", 5, "$5"},
                     {"0%", 12, "12%"},
                 });
}

// With an empty format, or an empty first section, the value is written in its shortest form with
// the locale's point and no grouping, switching to exponent form for 1e20. NaN and -infinity give
// "NAN" and "-INF".
TEST(FormatFloat, GeneralFormWithoutFormat)
{
    checkFormats(QLocale(),
                 {
                     {"", 1234.5, "1234,5"},
                     {"", 0.1 + 0.2, "0,3"},
                     {"", -2, "-2"},
                     {"", 0, "0"},
                     {"", -0.0, "0"},
                     {"", 123456789012.345, "123456789012,345"},
                     {"", 1e20, "1e+20"},
                     {";0.00", 5, "5"},
                 });
    EXPECT_EQ(FormatFloat(QString(), std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QString(), -HUGE_VAL), QStringLiteral("-INF"));
}

// Under the C locale "," groups digits and "." is the point.
TEST(FormatFloat, OtherLocale)
{
    checkFormats(QLocale::c(),
                 {
                     {"#,##0.00", 1234.5, "1,234.50"},
                     {"", 2.5, "2.5"},
                 });
}

// Codes 1 to 3 select 2 to 4 fixed decimals, while 0, 4 and the out-of-range -1 all give "0.####"
// with 4 decimals.
TEST(FormatFloat, RoundingCodes)
{
    const struct {
        int code;
        const char* format;
        int decimals;
    } cases[] = {
        {0, "0.####", 4}, {1, "#0.00", 2}, {2, "#0.000", 3}, {3, "#0.0000", 4}, {4, "0.####", 4}, {-1, "0.####", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundingDisplayFormat(c.code), QString::fromUtf8(c.format)) << c.code;
        EXPECT_EQ(RoundingDecimals(c.code), c.decimals) << c.code;
    }
}

} // namespace
