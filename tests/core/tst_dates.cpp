/*
 * Checks the dd.MM.yyyy date texts and their parsing, and a Clock that can be frozen at a given
 * moment and set back to the system time.
 */
#include "core/Clock.h"
#include "core/DateFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(DateFormat, Texts)
{
    EXPECT_EQ(DateText(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(DateText(QDate()), QString());
    EXPECT_EQ(DateText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))), QStringLiteral("31.12.1999"));
    EXPECT_EQ(DateText(QDateTime()), QString());
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), QStringLiteral("05.03.2024 07:08:09"));
    EXPECT_EQ(DateTimeText(QDateTime()), QString());
}

// Parsing accepts one- or two-digit day and month, '.' or '/', and surrounding spaces. It gives an
// invalid QDate for impossible days, mixed separators, two-digit years and ISO order.
TEST(DateFormat, Parse)
{
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"05.03.2024", QDate(2024, 3, 5)},
        {"5.3.2024", QDate(2024, 3, 5)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        // not dates
        {"29.02.2023", QDate()},
        {"32.01.2024", QDate()},
        {"05.03/2024", QDate()},
        {"05.03.24", QDate()},
        {"2024-03-05", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDateText(QString::fromUtf8(c.text)), c.date) << c.text;
    // Whatever DateText writes, ParseDateText reads back to the same date.
    const QDate d(2031, 1, 9);
    EXPECT_EQ(ParseDateText(DateText(d)), d);
}

TEST(Clock, FixedMomentStandsStill)
{
    const QDateTime moment(QDate(2020, 2, 29), QTime(12, 30, 0));
    Clock::setFixed(moment);
    EXPECT_EQ(Clock::now(), moment);
    EXPECT_EQ(Clock::now(), moment);
    EXPECT_EQ(Clock::today(), QDate(2020, 2, 29));

    Clock::reset();
    // This relies on the system clock not reading exactly the fixed moment.
    EXPECT_NE(Clock::now(), moment);

    Clock::setFixed(moment);
    Clock::setFixed(QDateTime()); // an invalid moment returns to the system clock
    EXPECT_NE(Clock::now(), moment);
}

} // namespace
