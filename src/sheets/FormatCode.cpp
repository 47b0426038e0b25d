/*
 * Reads spreadsheet number-format codes in three ways: whether a code shows a date or time, how a
 * date code splits into parts, and how a numeric code is rewritten in the program's own format
 * text. Each scans the code character by character and handles double-quoted text, backslash
 * escapes and bracketed sections apart from the placeholders. The two date functions look only at
 * the first ";"-separated section, while DisplayNumberFormat keeps every section.
 */
#include "sheets/FormatCode.h"

#include <QRegularExpression>

namespace sheets {

bool IsDateFormat(const QString& code)
{
    // Quoted texts, escapes and bracketed sections are removed first, so their letters and digits
    // decide nothing: 0" days" leaves "0" and is no date, though "days" holds d, y and s.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    const QString bare = code.section(u';', 0, 0).remove(quoted);
    static const QRegularExpression letters(QStringLiteral("[dmyhsDMYHS]"));
    return !bare.contains(u'0') && !bare.contains(u'#') && !bare.contains(u'?') && bare.contains(letters)
        && bare.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0;
}

std::vector<DatePart> DateParts(const QString& fullCode)
{
    const QString code = fullCode.section(u';', 0, 0);
    std::vector<DatePart> parts;
    // Adjacent literals merge into one part, so "dd. mm" gives a single ". " part between day and
    // month.
    auto literal = [&](const QString& text) {
        if (!parts.empty() && parts.back().kind == DatePart::Kind::Literal)
            parts.back().literal += text;
        else
            parts.push_back({DatePart::Kind::Literal, 1, text});
    };
    // Set by an hour and cleared by a day or a year, so in "hh:mm dd.mm" the first "mm" is minutes
    // and the second a month.
    bool afterHour = false;
    for (int i = 0; i < code.size();) {
        const QChar ch = code[i].toLower();
        int len = 1;
        // A run of one letter in either case is one part, and its length picks the kind: "ddd" is
        // a day of the week, "mmm" a month name.
        if (QStringLiteral("dmyhs").contains(ch))
            while (i + len < code.size() && code[i + len].toLower() == ch)
                ++len;
        using K = DatePart::Kind;
        if (ch == u'd') {
            parts.push_back({len >= 3 ? K::DayOfWeek : K::Day, len, {}});
        } else if (ch == u'm') {
            // Minutes right after hours or right before seconds.
            int j = i + len;
            // Skips non-letters to the next date letter, so in "mm:ss" the "mm" is minutes
            // although no hour came before.
            while (j < code.size() && !QStringLiteral("dmyhs").contains(code[j].toLower()))
                ++j;
            const bool beforeSecond = j < code.size() && code[j].toLower() == u's';
            if ((afterHour || beforeSecond) && len <= 2)
                parts.push_back({K::Minute, len, {}});
            else
                parts.push_back({len >= 3 ? K::MonthName : K::Month, len, {}});
        } else if (ch == u'y') {
            parts.push_back({K::Year, len, {}});
        } else if (ch == u'h') {
            afterHour = true;
            parts.push_back({K::Hour, len, {}});
        } else if (ch == u's') {
            parts.push_back({K::Second, len, {}});
        } else if (code[i] == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            // An unclosed quote takes the rest of the code as literal text.
            len = (end < 0 ? code.size() : end + 1) - i;
        } else if (code[i] == u'\\' && i + 1 < code.size()) {
            literal(code.mid(i + 1, 1));
            len = 2;
        } else if (code[i] == u'[') { // colours and conditions are not shown
            const int end = code.indexOf(u']', i);
            len = (end < 0 ? code.size() : end + 1) - i;
        } else {
            literal(code.mid(i, 1));
        }
        if (ch == u'd' || ch == u'y')
            afterHour = false;
        i += len;
    }
    return parts;
}

QString DisplayNumberFormat(const QString& code)
{
    QString result;
    auto literal = [&result](const QString& text) {
        if (text.isEmpty())
            return;
        if (text.contains(u'"'))
            result += u'\'' + text + u'\'';
        else
            result += u'"' + text + u'"';
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            literal(code.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\' && i + 1 < code.size()) {
            literal(code.mid(i + 1, 1));
            ++i;
        } else if (c == u'_' && i + 1 < code.size()) {
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == u'*' && i + 1 < code.size()) {
            // The fill character after "*" is dropped together with it.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const qsizetype stop = end < 0 ? code.size() : end;
            const QString inside = code.mid(i + 1, stop - i - 1);
            // "[$₽-419]": the symbol before the locale; "[$-419]" shows nothing.
            if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0));
            i = stop;
        } else if (c == u'\'') {
            literal(QStringLiteral("'"));
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace sheets
