/*
 * Keeps the named command handlers and parses the command language. runLine cuts a line into
 * commands at each ")", runCommand splits one command into its name and argument text and calls
 * the handler found by name, and argument splits that text at commas and decodes the numeric
 * escapes that escape writes.
 */
#include "core/CommandList.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

void TCommandList::add(const QString& name, Handler handler)
{
    m_entries.append({name, std::move(handler)});
}

const TCommandList::Entry* TCommandList::lookup(const QString& name) const
{
    // With duplicate names, the first one added wins.
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const Entry& e : m_entries) {
        if (e.name.compare(name, cs) == 0)
            return &e;
    }
    return nullptr;
}

const TCommandList::Entry& TCommandList::find(const QString& name) const
{
    if (const Entry* e = lookup(name))
        return *e;
    throw ECommandListError(QStringLiteral("Command \"%1\" not found!").arg(name));
}

void TCommandList::runCommand(const QString& text) const
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // The last ")" is taken, so the argument text runs up to the end of the command text.
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        throw ECommandParserError(QStringLiteral("Bracket's not found in line \"%1\"").arg(text));
    const QString name = text.left(open).trimmed();
    const Entry& entry = find(name);
    entry.handler(text.mid(open + 1, close - open - 1));
}

void TCommandList::runLine(const QString& line) const
{
    qsizetype pos = 0;
    const qsizetype n = line.size();
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        if (pos >= n)
            return;
        // A command ends at the first ")" after its start, so "a(1) b(x,y)" runs "a(1)" and then
        // "b(x,y)"; a ")" inside an argument must be escaped.
        const qsizetype close = line.indexOf(QLatin1Char(')'), pos);
        if (close < 0)
            throw ECommandParserError(
                QStringLiteral("Bracket's not found in line \"%1\" pos %2").arg(line, QString::number(pos + 1)));
        runCommand(line.mid(pos, close - pos + 1));
        pos = close + 1;
    }
}

int TCommandList::argumentCount(const QString& arguments)
{
    // Empty text still counts as one argument, and "a,b" gives 2.
    return int(arguments.count(QLatin1Char(','))) + 1;
}

QString TCommandList::argument(const QString& arguments, int n)
{
    if (n < 1 || n > argumentCount(arguments))
        throw ECommandListParserError(QStringLiteral("In line %1 parameter %2 not found!").arg(arguments, QString::number(n)));
    return unescape(arguments.section(QLatin1Char(','), n - 1, n - 1));
}

QString TCommandList::unescape(const QString& argument)
{
    QString result;
    result.reserve(argument.size());
    qsizetype i = 0;
    const qsizetype n = argument.size();
    while (i < n) {
        const QChar c = argument[i];
        if (c != QLatin1Char('\\')) {
            result += c;
            ++i;
            continue;
        }
        // The escape runs to the next backslash: "a\44\b" gives "a,b".
        const qsizetype right = argument.indexOf(QLatin1Char('\\'), i + 1);
        if (right < 0)
            throw ECommandListParserError(QStringLiteral("Right \\ not found in parameter %1 !").arg(argument));
        const QString digits = argument.mid(i + 1, right - i - 1);
        bool ok = !digits.isEmpty();
        for (const QChar d : digits)
            ok = ok && d >= QLatin1Char('0') && d <= QLatin1Char('9');
        const uint code = ok ? digits.toUInt(&ok) : 0;
        // The code is refused when empty, not all digits, above U+10FFFF or a surrogate.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw ECommandListParserError(QStringLiteral("Wrong character code \"%1\" in parameter %2 !").arg(digits, argument));
        const char32_t ch = char32_t(code);
        result += QString::fromUcs4(&ch, 1);
        i = right + 1;
    }
    return result;
}

QString TCommandList::escape(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        // For example "x,y" becomes "x\44\y", which argument() reads back as one argument.
        if (c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\') + QString::number(c.unicode()) + QLatin1Char('\\');
        else
            result += c;
    }
    return result;
}
