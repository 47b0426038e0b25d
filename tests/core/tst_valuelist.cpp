/*
 * Checks a flat store of "name=value" entries kept in one QString, each closed by a terminator
 * character. Reading finds the first entry whose name matches exactly. Writing removes every entry
 * of that name and appends a fresh one, and positional access walks the entries in order. An
 * unterminated tail does not count as an entry but is closed before anything is appended, and
 * AppendListValue must build the same text as WriteListValue for new names.
 */
#include "core/ValueList.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Builds a list from "name=value" entries.
QString List(std::initializer_list<const char*> entries)
{
    QString list;
    for (const char* e : entries)
        list += QString::fromUtf8(e) + QChar(0x01);
    return list;
}

TEST(ValueList, ReadFindsTheExactNameOnly)
{
    // A value splits at the first "=", so "X=A=3" has name "X" and value "A=3". "BARE" has no "="
    // and reads as an empty value while still counting as present, and "=anon" has the empty name.
    const QString list = List({"AB=1", "A=2", "X=A=3", "A=4", "EMPTY=", "=anon", "BARE", "Имя=Значение"});
    const struct {
        const char* name;
        const char* value;
        bool has;
    } cases[] = {
        {"A", "2", true}, // not "AB", and the first of two entries
        {"AB", "1", true},         {"X", "A=3", true}, // split at the first "="
        {"EMPTY", "", true},       {"", "anon", true}, {"BARE", "", true}, // an entry without "="
        {"Имя", "Значение", true}, {"B", "", false}, // only the tail of a name
        {"X=A", "", false}, // names never contain "="
        {"a", "", false}, // names are case-sensitive
        {"MISSING", "", false},
    };
    // ListHasName tells an absent name from one with an empty value, which ReadListValue alone
    // cannot.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadListValue(list, QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;
        EXPECT_EQ(ListHasName(list, QString::fromUtf8(c.name)), c.has) << c.name;
    }
}

TEST(ValueList, UnterminatedTailIsNotAnEntry)
{
    // "B=2" lacks its terminator, so only "A=1" counts.
    const QString list = List({"A=1"}) + QStringLiteral("B=2");
    EXPECT_EQ(ListEntryCount(list), 1);
    EXPECT_FALSE(ListHasName(list, QStringLiteral("B")));
    EXPECT_EQ(ReadListValue(list, QStringLiteral("B")), QString());
}

TEST(ValueList, WriteReplacesEveryEntryOfTheName)
{
    // Writing drops every entry of the name, duplicates included, and appends one at the end, so
    // the other entries keep their order. A name containing "=" leaves the list as it was.
    const struct {
        QString before;
        const char* name;
        const char* value;
        QString after;
    } cases[] = {
        {QString(), "A", "1", List({"A=1"})},
        {List({"A=1", "B=2"}), "A", "3", List({"B=2", "A=3"})},
        {List({"A=1", "B=2", "A=5", "AB=6"}), "A", "3", List({"B=2", "AB=6", "A=3"})},
        {List({"A=1"}), "B", "x=y", List({"A=1", "B=x=y"})},
        {List({"A=1"}), "A", "", List({"A="})},
        {List({"A=1"}) + "B=2", "C", "3", List({"A=1", "B=2", "C=3"})}, // a damaged tail is closed
        {List({"A=1"}), "B=C", "3", List({"A=1"})}, // such a name cannot be stored
    };
    for (const auto& c : cases) {
        QString list = c.before;
        WriteListValue(list, QString::fromUtf8(c.name), QString::fromUtf8(c.value));
        EXPECT_EQ(list, c.after) << c.name;
    }

    QString list;
    // A terminator inside a value is removed, so the value cannot split into two entries and reads
    // back as "xy".
    WriteListValue(list, QStringLiteral("A"), QStringLiteral("x") + QChar(0x01) + QStringLiteral("y"));
    EXPECT_EQ(ListEntryCount(list), 1);
    EXPECT_EQ(ReadListValue(list, QStringLiteral("A")), QStringLiteral("xy"));
}

TEST(ValueList, EntriesByPosition)
{
    // Positions are 0-based, and a negative or too-large index returns false.
    const QString list = List({"A=1", "B=x=y", "BARE", "=v"});
    EXPECT_EQ(ListEntryCount(list), 4);
    const struct {
        int i;
        bool found;
        const char* name;
        const char* value;
    } cases[] = {
        {0, true, "A", "1"}, {1, true, "B", "x=y"}, {2, true, "BARE", ""},
        {3, true, "", "v"},  {4, false, "", ""},    {-1, false, "", ""},
    };
    for (const auto& c : cases) {
        // name and value start as "?" so a wrong read shows up, and they are compared only when an
        // entry is found.
        QString name = QStringLiteral("?"), value = QStringLiteral("?");
        ASSERT_EQ(ListEntryAt(list, c.i, name, value), c.found) << c.i;
        if (c.found) {
            EXPECT_EQ(name, QString::fromUtf8(c.name));
            EXPECT_EQ(value, QString::fromUtf8(c.value));
        }
    }
    QString name, value;
    EXPECT_EQ(ListEntryCount(QString()), 0);
    EXPECT_FALSE(ListEntryAt(QString(), 0, name, value));
}

TEST(ValueList, LargeListKeepsEveryValue)
{
    // Grid layouts keep thousands of entries in one list.
    const int count = 4000;
    QString list;
    for (int i = 0; i < count; ++i)
        WriteListValue(list, QStringLiteral("Grid.Col%1").arg(i), QStringLiteral("w=%1").arg(i));
    for (int i = 0; i < count; i += 2) // overwrite half of them: each moves to the end
        WriteListValue(list, QStringLiteral("Grid.Col%1").arg(i), QStringLiteral("new%1").arg(i));

    ASSERT_EQ(ListEntryCount(list), count);
    for (int i = 0; i < count; ++i) {
        const QString expected = i % 2 ? QStringLiteral("w=%1").arg(i) : QStringLiteral("new%1").arg(i);
        ASSERT_EQ(ReadListValue(list, QStringLiteral("Grid.Col%1").arg(i)), expected) << i;
    }
    QString name, value;
    // The 2000 odd entries stay in front, so position count / 2, the 2001st entry, is Grid.Col0,
    // the first one rewritten.
    ASSERT_TRUE(ListEntryAt(list, count / 2, name, value));
    EXPECT_EQ(name, QStringLiteral("Grid.Col0"));
    EXPECT_EQ(value, QStringLiteral("new0"));
}

} // namespace

TEST(ValueList, AppendBuildsWhatWriteBuildsForNewNames)
{
    QString written, appended;
    // Mixes plain entries, an empty value, a name containing the terminator and a value containing
    // it, so appending must handle each of them the way writing does.
    const QList<std::pair<QString, QString>> entries = {{"ROW_TVR_ID", "17"},
                                                        {"H", "1"},
                                                        {"EMPTY", ""},
                                                        {QString("BAD") + ListEntryEnd, "x"},
                                                        {"CUT", QString("a") + ListEntryEnd + "b"}};
    for (const auto& [name, value] : entries) {
        WriteListValue(written, name, value);
        AppendListValue(appended, name, value);
    }
    EXPECT_EQ(appended, written);
    QString tail = "A=1"; // a damaged tail is closed first, as writing does
    AppendListValue(tail, "B", "2");
    // Once "A=1" is closed, the appended B reads back as "2".
    EXPECT_EQ(ReadListValue(tail, "B"), "2");
}
