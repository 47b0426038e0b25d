/*
 * Checks the text helpers: pipe-separated fields, character and substring replacement, digit
 * filtering, conversion between spreadsheet column letters and numbers, cell names, plain-text
 * currency and UserError. Refusals arrive as a UserError carrying a Msg text, which the tests
 * compare exactly. ColumnToNumber and CellName are checked against each other over every one- and
 * two-letter column.
 */
#include "core/MessageTexts.h"
#include "core/TextHelpers.h"
#include "core/UserError.h"

#include <gtest/gtest.h>

namespace {

// PipeField counts fields from 1 and returns only a field closed by "|". So "a|bb|ccc" has no
// third field, and n of 0 or less gives empty text.
TEST(TextHelpers, PipeField)
{
    const struct {
        int n;
        const char* text;
        const char* expected;
    } cases[] = {
        {1, "a|bb|ccc|", "a"}, {2, "a|bb|ccc|", "bb"}, {3, "a|bb|ccc|", "ccc"},
        {4, "a|bb|ccc|", ""},  {3, "a|bb|ccc", ""}, // the last field lacks its "|"
        {1, "abc", ""},        {2, "a||c|", ""}, // an empty field
        {3, "a||c|", "c"},     {0, "a|b|", ""},        {-1, "a|b|", ""},
        {1, "", ""},           {1, "|", ""},           {2, "Иванов|Пётр|", "Пётр"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipeField(c.n, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.n << " of " << c.text;
}

// ReplaceChar swaps every occurrence of one character and leaves text without it unchanged.
TEST(TextHelpers, Replacing)
{
    EXPECT_EQ(ReplaceChar(u',', u'.', QStringLiteral("1,2,3")), QStringLiteral("1.2.3"));
    EXPECT_EQ(ReplaceChar(u'x', u'y', QStringLiteral("abc")), QStringLiteral("abc"));

    const struct {
        const char* oldText;
        const char* newText;
        const char* text;
        const char* expected;
    } cases[] = {
        {"ab", "X", "abcabab", "XcXX"},
        {"aa", "a", "aaaa", "aa"}, // no rescanning of the replacement
        {"a", "aa", "aba", "aabaa"},
        {"", "X", "abc", "abc"}, // nothing to look for
        {"\\", "/", "C:\\data\\", "C:/data/"},
        {"руб", "грн", "10 руб.", "10 грн."},
        {"x", "", "axbxc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.text;
}

// Only ASCII 0-9 are kept, so Arabic-Indic digits are dropped.
TEST(TextHelpers, DigitsOnlyKeepsAsciiDigits)
{
    EXPECT_EQ(DigitsOnly(QStringLiteral("+38 (044) 123-45-67")), QStringLiteral("380441234567"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("abc")), QString());
    EXPECT_EQ(DigitsOnly(QStringLiteral("١٢3")), QStringLiteral("3")); // other scripts' digits are not kept
}

// Letters count in base 26 with A as 1, regardless of case, so "AZ" is 1·26 + 26 = 52 and "ZZ" is
// 702. A number passes through unchanged, and surrounding blanks are ignored.
TEST(TextHelpers, ColumnToNumber)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"A", "1"},   {"z", "26"},   {" c ", "3"}, {"AA", "27"},   {"az", "52"},
        {"BA", "53"}, {"ZZ", "702"}, {"7", "7"},   {" 12 ", "12"}, {"0", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnToNumber(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // Empty text, three letters, letters mixed with digits, non-Latin letters, inner blanks and
    // signs all throw UserError with Msg::ColumnWrong.
    for (const char* text : {"", " ", "AAA", "A1", "1A", "Б", "A B", "-", "A-"}) {
        try {
            ColumnToNumber(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), Msg::ColumnWrong);
        }
    }
}

// CellName takes a 0-based column and row, so column 26 is "AA" and row 9 is "10"; a negative
// column or row gives empty text.
TEST(TextHelpers, CellName)
{
    const struct {
        int column, row;
        const char* expected;
    } cases[] = {
        {0, 0, "A1"},   {25, 9, "Z10"},  {26, 0, "AA1"},   {27, 1, "AB2"}, {51, 0, "AZ1"},
        {52, 0, "BA1"}, {701, 0, "ZZ1"}, {702, 0, "AAA1"}, {-1, 0, ""},    {0, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellName(c.column, c.row), QString::fromUtf8(c.expected)) << c.column << "," << c.row;
}

TEST(TextHelpers, CellNameAndColumnToNumberAgree)
{
    // Names every column from 0 through 701, "A" to "ZZ", at row 0 and cuts off the trailing "1";
    // ColumnToNumber must then return the 1-based column.
    for (int column = 0; column < 702; ++column) {
        const QString name = CellName(column, 0);
        EXPECT_EQ(ColumnToNumber(name.chopped(1)).toInt(), column + 1) << name.toStdString();
    }
}

// CurrencyToPlainText writes "." and drops trailing zeros. PlainTextToCurrency accepts either
// separator and spaced thousands, and it throws UserError with Msg::NumberWrong for anything that
// is not a number.
TEST(TextHelpers, CurrencyPlainText)
{
    EXPECT_EQ(CurrencyToPlainText(Money::fromUnits(-12345000)), QStringLiteral("-1234.5"));

    const struct {
        const char* text;
        qint64 units;
    } cases[] = {
        {"1234.5", 12345000}, {"1234,5", 12345000}, {"-0.0001", -1}, {"0", 0}, {" 1 000 ", 10000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainTextToCurrency(QString::fromUtf8(c.text)).units(), c.units) << c.text;

    for (const char* text : {"", "abc", "1.2.3", "1e5"}) {
        try {
            PlainTextToCurrency(QString::fromUtf8(text));
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), Msg::NumberWrong);
        }
    }
}

// UserError is a std::runtime_error whose what() returns the message in UTF-8, so code that
// catches the base type still reads the Russian text.
TEST(TextHelpers, UserErrorCarriesTheTextInUtf8)
{
    const UserError e(Msg::ColumnWrong);
    EXPECT_EQ(e.message(), QStringLiteral("Неправильная колонка!"));
    EXPECT_STREQ(e.what(), "Неправильная колонка!");
    const std::runtime_error& base = e;
    EXPECT_EQ(QString::fromUtf8(base.what()), Msg::ColumnWrong);
}

} // namespace
