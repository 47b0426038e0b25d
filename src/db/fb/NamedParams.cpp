/*
 * Scans a statement text once, character by character. String literals and comments are found by
 * SkipLiteralOrComment and copied unchanged; each ":name" outside them is replaced by "?" and its
 * name recorded in order. The skipper is public so that other code can step over literals and
 * comments by the same rules.
 */
#include "db/fb/NamedParams.h"

namespace fb {

namespace {
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
} // namespace

qsizetype SkipLiteralOrComment(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    if (i >= n)
        return i;
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                // A doubled quote is an escaped quote inside the literal: in 'it''s' the scan
                // steps over both quotes and goes on, ending just past the final quote.
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated literal runs to the end of the text.
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
        // A line comment ends at the newline, which is not skipped and is left for the caller to
        // copy.
        const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
        const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
        // An unclosed block comment runs to the end of the text.
        return j < 0 ? n : j + 2;
    }
    return i;
}

PositionalSql RewriteNamedParams(const QString& sql)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = SkipLiteralOrComment(sql, i);
        if (skipped != i) {
            out.sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(sql[j]))
                ++j;
            // Names are upper-cased, so ":prkey" and ":PRKEY" are the same parameter. Each
            // occurrence gets its own "?" and its own entry: "a = :x or b = :x" gives two markers,
            // both named X.
            out.names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // A plain "?" keeps its place in names with an empty name, so that names[i] stays
            // aligned with the i-th marker.
            out.names.append(QString());
            out.sql += c;
            ++i;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace fb
