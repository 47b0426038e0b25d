/*
 * Reads and rewrites value lists by scanning the text in place, without splitting it first.
 * findEntry is the lookup that ReadListValue, WriteListValue and ListHasName share. ListEntries
 * and ListValues turn a whole list into ordered pairs and into a table of first values, which
 * MergeListChanges compares across its three texts before rebuilding the result with
 * AppendListValue.
 */
#include "core/ValueList.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <tuple>
#include <utility>

namespace {

// For an entry without "=", value equals end, so its value reads as empty.
struct Entry {
    qsizetype start = -1; // first character of the name
    qsizetype value = -1; // first character of the value
    qsizetype end = -1; // position of the closing 0x01
};

bool validName(QStringView name)
{
    return !name.contains(u'=') && !name.contains(ListEntryEnd);
}

// The first entry named `name` at or after `from` (an entry start); start == -1
// when there is none. Searches for the name itself and keeps only matches that
// begin an entry and are followed by "=" or the end of the entry.
Entry findEntry(QStringView list, QStringView name, qsizetype from = 0)
{
    if (!validName(name))
        return {};
    // A rejected match resumes one character later. In "NDS_MUL=0.2\x01PRICE=1\x01", "PRICE" is
    // found at 12, list[11] is 0x01, list[17] is "=" and the closing 0x01 is at 19, giving {12,
    // 18, 19}.
    for (qsizetype pos = from; (pos = list.indexOf(name, pos)) >= 0; ++pos) {
        // Only a match at the start or right after a 0x01 begins an entry, so "MUL" inside
        // "NDS_MUL" is skipped.
        if (pos > 0 && list[pos - 1] != ListEntryEnd)
            continue;
        const qsizetype after = pos + name.size();
        // A name that runs to the very end has no closing 0x01, so it is the trailing piece.
        if (after >= list.size())
            break;
        if (list[after] == ListEntryEnd)
            return {pos, after, after};
        // Any other character means the match is only the front of a longer name, as "PRICE" in
        // "PRICE2=5".
        if (list[after] != u'=')
            continue;
        const qsizetype end = list.indexOf(ListEntryEnd, after);
        if (end < 0)
            break;
        return {pos, after + 1, end};
    }
    return {};
}

} // namespace

QString ReadListValue(const QString& list, const QString& name)
{
    const Entry e = findEntry(list, name);
    if (e.start < 0)
        return {};
    return list.mid(e.value, e.end - e.value);
}

void WriteListValue(QString& list, const QString& name, const QString& value)
{
    if (!validName(name))
        return;

    Entry e = findEntry(list, name);
    if (e.start >= 0) {
        QString kept;
        kept.reserve(list.size());
        qsizetype copied = 0;
        // The list stays unchanged during this loop. Each matched entry is skipped together with
        // its closing 0x01, and the next search starts at the entry after it.
        for (; e.start >= 0; e = findEntry(list, name, e.end + 1)) {
            kept += QStringView(list).mid(copied, e.start - copied);
            copied = e.end + 1;
        }
        kept += QStringView(list).mid(copied);
        list = kept;
    }
    if (!list.isEmpty() && !list.endsWith(ListEntryEnd))
        list += ListEntryEnd; // keep a damaged tail from swallowing the new entry
    list += name + u'=' + QString(value).remove(ListEntryEnd) + ListEntryEnd;
}

// An earlier entry of the same name would stay the one ReadListValue returns.
void AppendListValue(QString& list, const QString& name, const QString& value)
{
    if (!validName(name))
        return;
    if (!list.isEmpty() && !list.endsWith(ListEntryEnd))
        list += ListEntryEnd;
    list += name;
    list += u'=';
    if (value.contains(ListEntryEnd))
        list += QString(value).remove(ListEntryEnd);
    else
        list += value;
    list += ListEntryEnd;
}

int ListEntryCount(const QString& list)
{
    return int(list.count(ListEntryEnd));
}

namespace {

// An entry's name and value, split at its first "=".
std::pair<QString, QString> SplitEntry(QStringView entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    return {(eq < 0 ? entry : entry.left(eq)).toString(), eq < 0 ? QString() : entry.mid(eq + 1).toString()};
}

} // namespace

bool ListEntryAt(const QString& list, int i, QString& name, QString& value)
{
    if (i < 0)
        return false;
    qsizetype start = 0;
    // Passes i closing 0x01 characters. For "A=1\x01B\x01" and i = 1, the entry spans 4 to 5,
    // giving name "B" and an empty value.
    for (int k = 0; k < i; ++k) {
        start = list.indexOf(ListEntryEnd, start);
        if (start < 0)
            return false;
        ++start;
    }
    const qsizetype end = list.indexOf(ListEntryEnd, start);
    if (end < 0)
        return false;
    std::tie(name, value) = SplitEntry(QStringView(list).mid(start, end - start));
    return true;
}

bool ListHasName(const QString& list, const QString& name)
{
    return findEntry(list, name).start >= 0;
}

namespace {

QList<std::pair<QString, QString>> ListEntries(const QString& list)
{
    QList<std::pair<QString, QString>> entries;
    qsizetype start = 0;
    // A trailing piece after the last 0x01 is never appended. Repeated names are kept in order.
    for (qsizetype end = list.indexOf(ListEntryEnd); end >= 0; end = list.indexOf(ListEntryEnd, start)) {
        entries.append(SplitEntry(QStringView(list).mid(start, end - start)));
        start = end + 1;
    }
    return entries;
}

// The first value of each name, as ReadListValue reads it.
QHash<QString, QString> ListValues(const QList<std::pair<QString, QString>>& entries)
{
    QHash<QString, QString> values;
    for (const auto& [name, value] : entries)
        values.insert(name, values.value(name, value));
    return values;
}

} // namespace

QString MergeListChanges(const QString& stored, const QString& base, const QString& changed)
{
    const QHash<QString, QString> was = ListValues(ListEntries(base));
    const QList<std::pair<QString, QString>> nowEntries = ListEntries(changed);
    const QHash<QString, QString> now = ListValues(nowEntries);
    const auto setByWriter
        = [&](const QString& name) { return now.contains(name) && (!was.contains(name) || was.value(name) != now.value(name)); };
    QString merged;
    QSet<QString> written;
    for (const auto& [name, value] : ListEntries(stored)) {
        // A name the writer removed is still marked as written, so the second loop cannot bring it
        // back.
        if (written.contains(name))
            continue;
        written.insert(name);
        const bool removedByWriter = was.contains(name) && !now.contains(name);
        if (!removedByWriter)
            AppendListValue(merged, name, setByWriter(name) ? now.value(name) : value);
    }
    // Names absent from stored return only if the writer set them, so an entry another writer
    // removed stays removed. With entries shown comma-separated, base "A=1,B=2", changed
    // "A=1,B=3,C=4" and stored "A=5,B=2,D=6" give "A=5,B=3,D=6,C=4".
    for (const auto& [name, value] : nowEntries) {
        if (written.contains(name))
            continue;
        written.insert(name);
        if (setByWriter(name))
            AppendListValue(merged, name, value);
    }
    return merged;
}
