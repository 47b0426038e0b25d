#pragma once

#include <QString>

// Value lists: a text made of entries, each a name, "=", a value and the character
// 0x01, with no other separator ("NDS_MUL=0.2\x01PRICE=1\x01"). A value may contain
// "=": an entry is split at its first "=". An entry without "=" has an empty value.
// A trailing piece without its 0x01 is not an entry.
// Every function works in one pass over the text.

inline constexpr QChar ListEntryEnd = QChar(0x01);

// Value of the first entry named exactly `name`; empty when there is none.
QString ReadListValue(const QString& list, const QString& name);
// Removes every entry named `name` and appends "name=value". A name containing
// "=" or 0x01 cannot be stored and is ignored; 0x01 characters are dropped from the value.
void WriteListValue(QString& list, const QString& name, const QString& value);
// Appends an entry to a list being built that does not hold the name yet
// (WriteListValue without looking for an earlier entry).
void AppendListValue(QString& list, const QString& name, const QString& value);
// Number of entries (0x01 characters).
int ListEntryCount(const QString& list);
// Name and value of the entry at zero-based position i; false when there is none.
bool ListEntryAt(const QString& list, int i, QString& name, QString& value);
bool ListHasName(const QString& list, const QString& name);

// Puts the changes a writer made to its copy of a list (`base`, as it was
// read, to `changed`) on the list as it is stored now: entries it set or
// changed take its value, entries it removed go, every other entry stays as
// stored (another writer's change included). The entries come out in the
// stored order, new ones appended in the writer's order.
QString MergeListChanges(const QString& stored, const QString& base, const QString& changed);
