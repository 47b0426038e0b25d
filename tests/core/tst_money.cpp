/*
 * Exercises the fixed-point Money type, whose value is a signed 64-bit count of 0.0001 units,
 * together with the rounding helpers it shares with display code. Multiplication, division,
 * conversion from double and text parsing all round to four decimals, with ties going to the even
 * neighbour. RoundHalfAway instead rounds ties away from zero. Failures show up as exceptions from
 * Money operations and as a false flag from parse. One test changes the program's default QLocale
 * and restores it at its end, so later tests see the locale they started with.
 */
#include "core/Money.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <iomanip>
#include <random>
#include <limits>
#include <stdexcept>

namespace {

// Shorthand that builds a Money straight from its raw unit count, so U(12345) is 1.2345.
Money U(qint64 units)
{
    return Money::fromUnits(units);
}

// One arithmetic case: both operands and the expected result, all as raw unit counts.
struct BinaryCase {
    qint64 a, b, expected; // in units of 0.0001
};

// A product of unit counts a and b is a·b/10000 units: 3 × 5000 = 15000 is 1.5 units, a tie that
// goes to the even 2, and 12345 × 12345 = 152399025 is 15239.9025, rounded to 15240. In the last
// case 1e12 × 1e7 = 1e19 exceeds the qint64 maximum of about 9.22e18 before the division brings it
// back to 1e15.
TEST(MoneyArithmetic, ProductRoundsToFourDecimalsTiesToEven)
{
    const BinaryCase cases[] = {
        {20000, 30000, 60000}, // 2 × 3
        {1, 5000, 0}, // 0.00005 → 0 (even)
        {3, 5000, 2}, // 0.00015 → 0.0002 (even)
        {5, 5000, 2}, // 0.00025 → 0.0002 (even)
        {-3, 5000, -2}, // −0.00015 → −0.0002
        {-1, 5000, 0}, // −0.00005 → 0
        {1, 5001, 1}, // just above the tie
        {12345, 12345, 15240}, // 1.2345² = 1.52399025
        {-12345, 12345, -15240},
        {12500, 1, 1}, // 0.000125 → 0.0001
        {13500, 1, 1}, // 0.000135 → 0.0001
        {1000000000000, 10000000, 1000000000000000}, // 1e8 × 1000: needs a wide intermediate
    };
    for (const auto& c : cases)
        EXPECT_EQ((U(c.a) * U(c.b)).units(), c.expected) << c.a << " * " << c.b;
}

// A quotient is a·10000/b units: 10000 / 30000 gives 3333.33, so 3333, and 1 / 2 gives exactly
// 5000. In the last case 1e15 × 10000 = 1e19 already overflows qint64, although the result of 1e12
// units fits.
TEST(MoneyArithmetic, QuotientRoundsToFourDecimalsTiesToEven)
{
    const BinaryCase cases[] = {
        {10000, 30000, 3333}, // 1 / 3
        {20000, 30000, 6667}, // 2 / 3
        {-20000, 30000, -6667},
        {20000, -30000, -6667},
        {1, 20000, 0}, // 0.00005 → 0
        {3, 20000, 2}, // 0.00015 → 0.0002
        {-3, 20000, -2},
        {10000, 80000, 1250}, // 1 / 8
        {1, 2, 5000}, // 0.0001 / 0.0002
        {1000000000000000, 10000000, 1000000000000}, // 1e11 / 1000: needs a wide intermediate
    };
    for (const auto& c : cases)
        EXPECT_EQ((U(c.a) / U(c.b)).units(), c.expected) << c.a << " / " << c.b;
}

// A default Money as divisor throws domain_error, and any result beyond the qint64 range throws
// overflow_error. Both the largest value times 2 and the largest value divided by 0.0001, which
// multiplies its units by 10000, leave that range.
TEST(MoneyArithmetic, FailuresThrow)
{
    EXPECT_THROW(U(10000) / Money(), std::domain_error);
    const Money big = U(std::numeric_limits<qint64>::max());
    EXPECT_THROW(big * Money::fromInt(2), std::overflow_error);
    EXPECT_THROW(big / U(1), std::overflow_error);
}

// fromDouble rounds the decimal the double is written as, not its exact binary value. 2.00015 is
// stored slightly below the tie yet still lands on the even 20002. 99999999999.99995 is a tie at
// 999999999999999.5 units and goes to the even 1000000000000000.
TEST(MoneyFromDouble, RoundsTheDecimalTheDoubleStandsFor)
{
    // Each case pairs a double with the unit count it must round to.
    const struct {
        double value;
        qint64 units;
    } cases[] = {
        {12.345599999999999, 123456},
        {0.30000000000000004, 3000},
        {0.1 + 0.7, 8000},
        {2.00005, 20000}, // a decimal tie goes to the even neighbour...
        {2.00015, 20002}, // ...although the double lies just below it
        {-2.00015, -20002},
        {1.00025, 10002},
        {0.00005, 0},
        {0.00006, 1},
        {-0.00004, 0},
        {1234567890.12345, 12345678901234},
        {-1234567890.12355, -12345678901236},
        {0.0, 0},
        {-0.0, 0},
        {99999999999.99995, 1000000000000000},
        {5e-324, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromDouble(c.value).units(), c.units) << c.value;
}

// The units the double's decimal digits round to, digit by digit.
qint64 DecimalUnits(double value)
{
    // RoundDecimal gives the digits as text: whole is empty when the integer part is zero, and
    // fraction has exactly four digits. Joining them therefore yields the unit count, so whole
    // "12" and fraction "3456" become 123456.
    const RoundedDecimal r = RoundDecimal(value, 4, Tie::ToEven);
    qint64 units = 0;
    // Each character is an ASCII digit, so c - '0' is its value; the loop builds the magnitude and
    // the sign is applied afterwards.
    for (char c : r.whole + r.fraction)
        units = units * 10 + (c - '0');
    return r.negative ? -units : units;
}

// Values a store holds (four decimals, sums and products of them with binary
// noise, halves of the last decimal and their neighbours) and any others, at
// every magnitude: rounding them must agree with their decimal digits.
TEST(MoneyFromDouble, AgreesWithTheDecimalDigitsAtEveryMagnitude)
{
    // A fixed seed makes every run draw the same values, so a failing value can be reproduced.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Magnitudes step through 1e-5, 1e-4, …, 1e10, sixteen in all, with 20000 draws at each.
    for (double magnitude = 1e-5; magnitude < 1e11; magnitude *= 10) {
        for (int i = 0; i < 20000; ++i) {
            // Maps a uniform draw in [0, 1) onto [-magnitude, magnitude).
            const double any = (unit(random) - 0.5) * 2 * magnitude;
            // Snaps the draw to four decimals, as stored amounts are. tie then sits half a unit
            // above it, and noisy adds binary error from steps that cancel out in decimal.
            const double fourDecimals = std::round(any * 10000) / 10000;
            const double tie = fourDecimals + 0.00005;
            const double noisy = fourDecimals * 3 / 3 + 0.1 + 0.2 - 0.3;
            // Besides the tie itself, this checks its neighbouring doubles on both sides and its
            // negation. ASSERT stops at the first mismatch, and 17 significant digits print the
            // failing double exactly.
            for (double v : {any, fourDecimals, tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300), noisy, -tie})
                ASSERT_EQ(Money::fromDouble(v).units(), DecimalUnits(v)) << std::setprecision(17) << v;
        }
    }
}

// NaN, the infinities and any value whose unit count leaves qint64 throw range_error; 1e15 would
// be 1e19 units, above the maximum of about 9.22e18.
TEST(MoneyFromDouble, NonFiniteOrTooLargeThrows)
{
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e15, -1e300})
        EXPECT_THROW(Money::fromDouble(v), std::range_error) << v;
}

// toPlainText writes "." as the point and drops trailing fractional zeros, along with the point
// when the fraction is zero. parse must read every text back to the same units, including both
// ends of the qint64 range.
TEST(MoneyText, PlainTextDropsTrailingZeros)
{
    const struct {
        qint64 units;
        const char* text;
    } cases[] = {
        {125000, "12.5"},
        {-30000, "-3"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {0, "0"},
        {12345678, "1234.5678"},
        {std::numeric_limits<qint64>::max(), "922337203685477.5807"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U(c.units).toPlainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(Money::parse(U(c.units).toPlainText()).units(), c.units) << c.text;
    }
}

// parse accepts "." or the locale's point and skips spaces and no-break spaces between digits. It
// allows blanks after a sign and an empty integer or fraction part. Past four decimals it rounds
// ties to even: "0.00015" is 1.5 units and gives 2, while "0.000050001" lies above the tie and
// gives 1.
TEST(MoneyText, ParseAcceptsPointOrLocaleSeparator)
{
    // The cases write "," as the decimal point, so they need a default locale that uses it; the
    // assertion stops the test otherwise.
    ASSERT_EQ(QLocale().decimalPoint(), u",");
    const struct {
        const char* text;
        qint64 units;
    } cases[] = {
        {"12.5", 125000},       {"-3,25", -32500},
        {"1 234,50", 12345000}, {"1\u00A0234,50", 12345000},
        {" +7 ", 70000},        {"- 7", -70000},
        {".5", 5000},           {"5.", 50000},
        {"0.00005", 0},         {"0.00015", 2},
        {"0.000150001", 2},     {"0.000050001", 1},
        {"-0.00015", -2},       {"922337203685477.5807", std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text), &ok).units(), c.units) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(MoneyText, ParseRejectsWhatIsNotANumber)
{
    // Empty text, stray or repeated signs, repeated or mixed separators, exponents and values past
    // the qint64 maximum are refused, including "…5808", one unit above it.
    for (const char* text : {"", " ", "abc", "1.2.3", "1,2.3", "--1", "1-", "12e3", "-", ".", "1 2x", "922337203685477.5808",
                             "99999999999999999999999"}) {
        // ok starts out true so the test can see parse clear it, and the returned value must then
        // be zero.
        bool ok = true;
        EXPECT_TRUE(Money::parse(QString::fromUtf8(text), &ok).isZero()) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(MoneyText, ParseFollowsTheProgramLocale)
{
    // The default locale is saved and restored at the end, because QLocale::setDefault changes it
    // for the whole program.
    const QLocale saved;
    QLocale::setDefault(QLocale::c()); // "." decimal, "," group
    bool ok = false;
    // Under the C locale "," is a group separator, so "1,234.5" reads as 1234.5.
    EXPECT_EQ(Money::parse(QStringLiteral("1,234.5"), &ok).units(), 12345000);
    EXPECT_TRUE(ok);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // "," decimal, "." group
    // Even where "." is the group separator, a single "." is still read as the decimal point.
    EXPECT_EQ(Money::parse(QStringLiteral("2.5"), &ok).units(), 25000); // "." stays the point
    EXPECT_EQ(Money::parse(QStringLiteral("2,5"), &ok).units(), 25000);
    QLocale::setDefault(saved);
}

// --- Rounding helpers ---

TEST(Rounding, RoundHalfAwayIsDecimalCorrect)
{
    // RoundHalfAway(decimals, x) rounds the decimal x is written as, with ties away from zero.
    // 1.005 and 2.675 are stored just below their ties yet give 1.01 and 2.68, and negative
    // decimals count as zero.
    const struct {
        int decimals;
        double x, expected;
    } cases[] = {
        {2, 0.125, 0.13}, {2, -0.125, -0.13},  {2, 1.005, 1.01},   {2, 2.675, 2.68},     {2, -2.675, -2.68},
        {2, 0.285, 0.29}, {2, 1.00499, 1.0},   {2, 99.995, 100.0}, {3, 1.0005, 1.001},   {4, 12.34565, 12.3457},
        {0, 0.5, 1.0},    {0, -0.5, -1.0},     {0, 2.5, 3.0},      {0, 0.49999999, 0.0}, {2, 123456789.125, 123456789.13},
        {2, 1e20, 1e20},  {2, 0.1 + 0.2, 0.3}, {-1, 2.5, 3.0}, // negative decimals count as zero
        {2, 0.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.decimals, c.x), c.expected) << c.x << " to " << c.decimals;
    // NaN and infinity pass through unchanged.
    EXPECT_TRUE(std::isnan(RoundHalfAway(2, std::nan(""))));
    EXPECT_EQ(RoundHalfAway(2, HUGE_VAL), HUGE_VAL);
}

// RoundDecimal returns the rounded number as digit strings plus a sign flag. whole is empty for a
// zero integer part, fraction always has exactly decimals digits, and a result that rounds to zero
// is never negative, as with -0.001 to two places. With ToEven, 0.125 gives "12" and 0.135 gives
// "14", since ties go to the even last digit.
TEST(Rounding, RoundDecimalTies)
{
    const struct {
        double x;
        int decimals;
        Tie tie;
        const char* whole;
        const char* fraction;
        bool negative;
    } cases[] = {
        {0.125, 2, Tie::ToEven, "", "12", false},
        {0.125, 2, Tie::AwayFromZero, "", "13", false},
        {0.135, 2, Tie::ToEven, "", "14", false},
        {2.5, 0, Tie::ToEven, "2", "", false},
        {3.5, 0, Tie::ToEven, "4", "", false},
        {0.5, 0, Tie::ToEven, "", "", false},
        {9.995, 2, Tie::AwayFromZero, "10", "00", false},
        {-0.001, 2, Tie::AwayFromZero, "", "00", false}, // no negative zero
        {-0.005, 2, Tie::AwayFromZero, "", "01", true},
        {1.5e17, 1, Tie::ToEven, "150000000000000000", "0", false},
        {3e-7, 6, Tie::ToEven, "", "000000", false},
        {7e-7, 6, Tie::ToEven, "", "000001", false},
    };
    for (const auto& c : cases) {
        const RoundedDecimal r = RoundDecimal(c.x, c.decimals, c.tie);
        EXPECT_EQ(r.whole, c.whole) << c.x;
        EXPECT_EQ(r.fraction, c.fraction) << c.x;
        EXPECT_EQ(r.negative, c.negative) << c.x;
    }
}

// SafeDivide takes the divisor first and the dividend second, and it returns zero for a zero
// divisor, for doubles and Money alike. SafeDivide(3, 1) is 1 / 3, rounded to 3333 units.
TEST(Rounding, SafeDivideTakesTheDivisorFirst)
{
    const struct {
        double divisor, dividend, expected;
    } cases[] = {
        {0, 5, 0},
        {2, 5, 2.5},
        {-4, 2, -0.5},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeDivide(c.divisor, c.dividend), c.expected) << c.dividend << " / " << c.divisor;

    EXPECT_TRUE(SafeDivide(Money(), Money::fromInt(5)).isZero());
    EXPECT_EQ(SafeDivide(Money::fromInt(3), Money::fromInt(1)).units(), 3333);
    EXPECT_EQ(SafeDivide(Money::fromInt(1), Money::fromInt(3)).units(), 30000);
}

} // namespace
