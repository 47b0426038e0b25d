// The command language on its own: command lines, arguments and their escapes,
// value lists.
#include "core/CommandList.h"
#include "core/DelimitedString.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <typeinfo>

namespace {

// Tells which branch of the error types a caught UserError falls in; None also means nothing was
// thrown, since the test starts from None and only the catch changes it.
enum class Kind { None, Parser, List, Arguments };

// The first cast that succeeds decides, so if one of these classes derives from another, the
// derived one must be checked first; an error of none of the three gives None.
Kind kindOf(const UserError& e)
{
    if (dynamic_cast<const ECommandListParserError*>(&e))
        return Kind::Arguments;
    if (dynamic_cast<const ECommandParserError*>(&e))
        return Kind::Parser;
    if (dynamic_cast<const ECommandListError*>(&e))
        return Kind::List;
    return Kind::None;
}

// A registry of A, Bee and Arg; each call is recorded as "name:arguments".
// Arg reads its first two positional arguments.
struct Recorder {
    TCommandList list;
    QStringList calls;

    Recorder()
    {
        // Each lambda records the registered spelling, not the one written in the line, so "a(1)"
        // shows up as "A:1"; the arguments arrive as the raw text between the brackets.
        list.add("A", [this](const QString& args) { calls << "A:" + args; });
        list.add("Bee", [this](const QString& args) { calls << "Bee:" + args; });
        // Both arguments are read before anything is appended, so when the second is missing the
        // throw leaves no record: "Arg(x)" expects no calls.
        list.add("Arg", [this](const QString& args) {
            calls << "Arg:" + TCommandList::argument(args, 1) + "|" + TCommandList::argument(args, 2);
        });
    }
};

struct LineCase {
    const char* line;
    QStringList calls; // calls made, in order (also those before an error)
    Kind error;
    const char* text; // the error's text
};

class CommandLine : public ::testing::TestWithParam<LineCase> { };

// Commands before the failing one have already run, so calls are compared even when an error is
// expected; with no throw, kind stays None and text stays empty, matching the rows written with
// "".
TEST_P(CommandLine, RunsItsCommandsInOrderOrFailsWithTheLanguagesText)
{
    const LineCase& c = GetParam();
    Recorder r;
    Kind kind = Kind::None;
    QString text;
    try {
        r.list.runLine(QString::fromUtf8(c.line));
    } catch (const UserError& e) {
        kind = kindOf(e);
        text = e.message();
    }
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(kind, c.error);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
}

// Names may follow each other without spaces, and an argument ends at the first right bracket, so
// "A((x)" passes "(x". Escapes are decimal codes between backslashes: "Arg(1\41\,\44\\92\)" gives
// "1)" and ",\". A missing right bracket reports the 1-based position where the unclosed command
// starts, pos 6 in "A(1) Bee(2"; a stray right bracket quotes only that command's trimmed text.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        LineCase{"A()", {"A:"}, Kind::None, ""}, LineCase{"A(x) Bee(y)A(z)", {"A:x", "Bee:y", "A:z"}, Kind::None, ""},
        LineCase{"  \t a(1)  BEE(2)  ", {"A:1", "Bee:2"}, Kind::None, ""}, LineCase{"A(a,b, c )", {"A:a,b, c "}, Kind::None, ""},
        LineCase{"A((x)", {"A:(x"}, Kind::None, ""}, LineCase{"Arg(1\\41\\,\\44\\\\92\\)", {"Arg:1)|,\\"}, Kind::None, ""},
        LineCase{"Arg(x,)", {"Arg:x|"}, Kind::None, ""}, LineCase{"A() Zed()", {"A:"}, Kind::List, "Command \"Zed\" not found!"},
        LineCase{"A(1) Bee(2", {"A:1"}, Kind::Parser, "Bracket's not found in line \"A(1) Bee(2\" pos 6"},
        LineCase{"Comment", {}, Kind::Parser, "Bracket's not found in line \"Comment\" pos 1"},
        LineCase{"  A)", {}, Kind::Parser, "Bracket's not found in line \"A)\""},
        LineCase{"A() Bee) A()", {"A:"}, Kind::Parser, "Bracket's not found in line \"Bee)\""},
        LineCase{"Arg(x)", {}, Kind::Arguments, "In line x parameter 2 not found!"},
        LineCase{"Arg(a\\41,b)", {}, Kind::Arguments, "Right \\ not found in parameter a\\41 !"},
        LineCase{"Arg(a\\x\\,b)", {}, Kind::Arguments, "Wrong character code \"x\" in parameter a\\x\\ !"}));

// find and lookup ignore letter case until caseSensitive is set; find hands back the entry itself,
// so both spellings give the same address, and the stored name keeps its registered case.
TEST(CommandList, LooksNamesUpInAnyLetterCaseUnlessToldNotTo)
{
    Recorder r;
    EXPECT_EQ(&r.list.find("bee"), &r.list.find("BEE"));
    EXPECT_EQ(r.list.find("bEe").name, "Bee");
    r.list.caseSensitive = true;
    EXPECT_NE(r.list.lookup("Bee"), nullptr);
    EXPECT_EQ(r.list.lookup("bee"), nullptr);
    try {
        r.list.runCommand("bee()");
        FAIL() << "a name in the wrong letter case was accepted";
    } catch (const ECommandListError& e) {
        EXPECT_EQ(e.message(), "Command \"bee\" not found!");
    }
    // Entries stay in registration order.
    QStringList names;
    for (const auto& e : r.list.entries())
        names << e.name;
    EXPECT_EQ(names, (QStringList{"A", "Bee", "Arg"}));
}

struct ArgumentCase {
    const char* arguments;
    int n;
    const char* value;
};

class PositionalArgument : public ::testing::TestWithParam<ArgumentCase> { };

TEST_P(PositionalArgument, IsTheTextBetweenCommasWithEscapesDecoded)
{
    const ArgumentCase& c = GetParam();
    EXPECT_EQ(TCommandList::argument(QString::fromUtf8(c.arguments), c.n), QString::fromUtf8(c.value));
}

INSTANTIATE_TEST_SUITE_P(Table, PositionalArgument,
                         ::testing::Values(ArgumentCase{"TVR,NOTE,12", 1, "TVR"}, ArgumentCase{"TVR,NOTE,12", 3, "12"},
                                           ArgumentCase{"", 1, ""}, ArgumentCase{" a , b ", 2, " b "},
                                           ArgumentCase{"a,,c", 2, ""}, ArgumentCase{"x\\41\\y", 1, "x)y"},
                                           ArgumentCase{"\\44\\,\\92\\", 1, ","}, ArgumentCase{"\\44\\,\\92\\", 2, "\\"},
                                           ArgumentCase{"\\1040\\\\1103\\", 1, "Ая"}, ArgumentCase{"Склад №1", 1, "Склад №1"}));

TEST(PositionalArgument, NumbersOutsideTheListAreMissing)
{
    for (int n : {0, 3, -1}) {
        try {
            TCommandList::argument("a,b", n);
            FAIL() << n;
        } catch (const ECommandListParserError& e) {
            EXPECT_EQ(e.message(), QString("In line a,b parameter %1 not found!").arg(n));
        }
    }
}

// escape replaces only ')', ',' and '\' with their codes and leaves '(' alone, so joining escaped
// values with ',' and reading them back by position returns each value unchanged, empty ones
// included.
TEST(PositionalArgument, EscapedValuesComeBackAsTheyWere)
{
    const QStringList values{"a)b", "1,2", "C:\\Базы\\", "", "\\41\\", "(x)", "plain"};
    QStringList escaped;
    for (const QString& v : values)
        escaped << TCommandList::escape(v);
    EXPECT_EQ(TCommandList::escape("a),\\"), "a\\41\\\\44\\\\92\\");
    EXPECT_EQ(TCommandList::escape("(Склад)"), "(Склад\\41\\");
    const QString arguments = escaped.join(',');
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(TCommandList::argument(arguments, i + 1), values[i]) << i;
    // An escaped argument list also survives the command line.
    QString seen;
    TCommandList list;
    list.add("Take", [&](const QString& args) { seen = TCommandList::argument(args, 3); });
    list.runLine("Take(" + arguments + ") ");
    EXPECT_EQ(seen, values[2]);
}

struct ValueListCase {
    const char* text;
    QStringList items;
};

class ValueList : public ::testing::TestWithParam<ValueListCase> { };

// Only text followed by a comma counts as a value: "a,b" holds just "a" and "a" holds nothing;
// item is 1-based and throws std::out_of_range at 0 and past count.
TEST_P(ValueList, HoldsTheValuesEachFollowedByAComma)
{
    const ValueListCase& c = GetParam();
    const TDelimitedString list(QString::fromUtf8(c.text));
    ASSERT_EQ(list.count(), c.items.size());
    for (int i = 0; i < c.items.size(); ++i)
        EXPECT_EQ(list.item(i + 1), c.items[i]) << i;
    EXPECT_THROW(list.item(0), std::out_of_range);
    EXPECT_THROW(list.item(list.count() + 1), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Table, ValueList,
                         ::testing::Values(ValueListCase{"", {}}, ValueListCase{"a", {}},
                                           ValueListCase{"Администратор,", {"Администратор"}}, ValueListCase{"a,b", {"a"}},
                                           ValueListCase{",", {""}}, ValueListCase{"x,,y z,", {"x", "", "y z"}}));

// append writes the value and then a comma, so the empty value leaves ",," and the text ends with
// a comma.
TEST(ValueList, AppendedValuesAreReadBackInOrder)
{
    TDelimitedString list;
    list.append("Владелец");
    list.append("");
    list.append("3");
    EXPECT_EQ(list.text(), "Владелец,,3,");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1), "Владелец");
    EXPECT_EQ(list.item(2), "");
    EXPECT_EQ(list.item(3), "3");
}

} // namespace
