#pragma once

#include "core/CommandErrors.h"

#include <QList>
#include <QString>

#include <functional>

// The registry of the command language: commands written as name(arguments),
// one or more on a command line.
class TCommandList {
public:
    // A handler gets the argument text between the brackets, as written.
    using Handler = std::function<void(const QString& arguments)>;

    struct Entry {
        QString name;
        Handler handler;
    };

    // Look-up ignores letter case unless this is set.
    bool caseSensitive = false;

    void add(const QString& name, Handler handler);
    const QList<Entry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    // The entry of that name; throws ECommandListError "Command \"name\" not found!".
    const Entry& find(const QString& name) const;
    // nullptr when there is no such entry.
    const Entry* lookup(const QString& name) const;

    // Runs one command text "name(arguments)". The name is the text before the
    // first "(", the arguments reach to the last ")". Throws ECommandParserError
    // when a bracket is missing.
    void runCommand(const QString& text) const;
    // Runs every command of a command line in order. A command starts after any
    // blanks and ends at the first ")" from its start.
    void runLine(const QString& line) const;

    // Argument n (from 1) of an argument text split at commas, with the escapes
    // "\" code "\" turned into their characters. Throws ECommandListParserError.
    static QString argument(const QString& arguments, int n);
    // Number of positional arguments in the text (1 + number of commas).
    static int argumentCount(const QString& arguments);
    // Writes a value so that argument() gives it back: ")", "," and "\" become
    // \41\, \44\ and \92\.
    static QString escape(const QString& value);
    // Turns the escapes of one argument into their characters.
    static QString unescape(const QString& argument);

private:
    QList<Entry> m_entries;
};
