/*
 * Turns a journal's SELECT into an aggregate statement that sums chosen columns.
 * DirectTotalsStatement rewrites the statement itself: scanTopLevel finds its top-level words and
 * commas, the select list is split into items, each wanted column's expression is found by name
 * through splitItem, and the text from FROM up to ORDER BY is kept; any shape it does not handle
 * gives an empty list. WrappedTotalsStatement instead sums the named columns of the whole
 * statement, without its trailing ORDER BY, as derived table J. PartsTotalsStatement applies
 * either form to each part and adds the parts' sums in an outer UNION ALL.
 */
#include "Doc/Browsers/TotalsStatement.h"

#include <QList>
#include <QRegularExpression>

namespace {

// A word never starts with a digit (the scanner checks that), so a number such as 1.5 is never
// taken for a word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// What a statement holds outside parentheses, string literals and comments:
// its words (upper-cased, with their positions) and its commas.
struct TopLevel {
    struct Word {
        QString text;
        // Offsets into the joined text; end is one past the word's last character.
        int start;
        int end;
    };
    QList<Word> words;
    QList<int> commas;
    // False when a ')' closes nothing or a '(' is never closed; the direct form then gives up.
    bool balanced = true;
};

TopLevel scanTopLevel(const QString& sql)
{
    TopLevel top;
    int depth = 0;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal; a doubled quote stays inside it.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // Example: in 'it''s' the doubled quote is skipped and the literal ends at the
                    // last quote; an unclosed literal runs j to n, which ends the scan.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline itself is left for the next step.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                top.balanced = false;
            ++i;
        } else if (isWordChar(c) && !c.isDigit()) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            // A word after a dot is a column of an alias, as in O.TYP, so it is never taken for a
            // keyword; the alias before the dot is still recorded.
            const bool qualified = i > 0 && sql[i - 1] == QLatin1Char('.');
            if (depth == 0 && !qualified)
                top.words.append({sql.mid(i, j - i).toUpper(), i, j});
            i = j;
        } else {
            if (depth == 0 && c == QLatin1Char(','))
                top.commas.append(i);
            ++i;
        }
    }
    if (depth != 0)
        top.balanced = false;
    return top;
}

// The name a select-list item gives its column: its alias, or the column of
// a plain (qualified) column reference; empty for an unnamed expression.
void splitItem(const QString& item, QString& expression, QString& name)
{
    // AS is optional: "O.SPROD*2 AS TOTAL" and "O.SPROD*2 TOTAL" both give expression "O.SPROD*2"
    // and name TOTAL.
    static const QRegularExpression aliased(QStringLiteral("^(.*\\S)\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_$]*)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_$]*\\.)?([A-Za-z_][A-Za-z0-9_$]*)$"));
    const QString text = item.trimmed();
    // A plain column is tried first, so "O.SPROD" gives name SPROD with the whole reference as its
    // expression.
    if (const auto m = column.match(text); m.hasMatch()) {
        expression = text;
        name = m.captured(1);
        return;
    }
    if (const auto m = aliased.match(text); m.hasMatch()) {
        expression = m.captured(1);
        name = m.captured(2);
        return;
    }
    expression = text;
    name.clear();
}

QString sumOf(const QString& expression)
{
    // Each value is taken as the money value it stands for (four decimals),
    // as a sum row by row would take it.
    return QStringLiteral("SUM(ROUND(%1,4))").arg(expression);
}

} // namespace

QStringList DirectTotalsStatement(const QStringList& journalSql, const QStringList& columns)
{
    const QString sql = journalSql.join(QLatin1Char('\n'));
    const TopLevel top = scanTopLevel(sql);
    // Only a statement that begins with SELECT and has balanced parentheses is rewritten.
    if (!top.balanced || top.words.isEmpty() || top.words.first().text != QLatin1String("SELECT"))
        return {};
    int from = -1;
    int order = -1;
    for (int w = 1; w < top.words.size(); ++w) {
        const QString& word = top.words[w].text;
        // A word right after SELECT such as DISTINCT, FIRST or SKIP changes which rows the journal
        // lists, so the bare FROM part would sum other rows.
        if (w == 1
            && (word == QLatin1String("DISTINCT") || word == QLatin1String("FIRST") || word == QLatin1String("SKIP")
                || word == QLatin1String("ALL")))
            return {};
        // Any of these at top level changes or merges the rows; inside parentheses they are never
        // seen.
        if (word == QLatin1String("UNION") || word == QLatin1String("GROUP") || word == QLatin1String("HAVING")
            || word == QLatin1String("ROWS") || word == QLatin1String("FETCH") || word == QLatin1String("OFFSET")
            || word == QLatin1String("INTO"))
            return {};
        // The first top-level FROM ends the select list; a subquery's FROM sits inside parentheses
        // and is never seen.
        if (word == QLatin1String("FROM") && from < 0)
            from = w;
        // Each later top-level ORDER BY overwrites the earlier one, so the last one cuts the tail.
        if (word == QLatin1String("ORDER") && from >= 0 && w + 1 < top.words.size()
            && top.words[w + 1].text == QLatin1String("BY"))
            order = w;
    }
    if (from < 0)
        return {};
    const int listStart = top.words.first().end;
    const int listEnd = top.words[from].start;
    const int restEnd = order >= 0 ? top.words[order].start : int(sql.size());

    // The select list, item by item.
    QStringList items;
    int itemStart = listStart;
    // Only commas between SELECT and FROM split items. Example: "SELECT O.PRKEY, O.SPROD FROM OPER
    // O" gives " O.PRKEY" and " O.SPROD ".
    for (int comma : top.commas) {
        if (comma <= listStart || comma >= listEnd)
            continue;
        items << sql.mid(itemStart, comma - itemStart);
        itemStart = comma + 1;
    }
    items << sql.mid(itemStart, listEnd - itemStart);

    QStringList sums;
    // Sums follow the order of columns; the first item whose name matches case-insensitively is
    // used, and one column without a match empties the whole result.
    for (const QString& wanted : columns) {
        QString found;
        for (const QString& item : std::as_const(items)) {
            QString expression, name;
            splitItem(item, expression, name);
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = expression;
                break;
            }
        }
        if (found.isEmpty())
            return {};
        sums << sumOf(found);
    }
    QStringList statement;
    statement << QStringLiteral("SELECT ") + sums.join(QLatin1Char(','));
    // The kept tail, from FROM with its joins and conditions, is split back into the lines the
    // join made.
    statement << sql.mid(listEnd, restEnd - listEnd).split(QLatin1Char('\n'));
    return statement;
}

QStringList WrappedTotalsStatement(const QStringList& journalSql, const QStringList& columns)
{
    // The journal's order does not change a sum; sorting every row would cost
    // more than the sums themselves.
    QStringList body = journalSql;
    // Only the last line that starts with ORDER BY is cut, together with every line after it.
    for (int i = int(body.size()) - 1; i >= 0; --i) {
        if (body[i].trimmed().startsWith(QStringLiteral("ORDER BY"), Qt::CaseInsensitive)) {
            body = body.mid(0, i);
            break;
        }
    }
    QStringList sums;
    for (const QString& column : columns)
        sums << sumOf(QStringLiteral("J.") + column);
    QStringList statement;
    statement << QStringLiteral("SELECT ") + sums.join(QLatin1Char(',')) << QStringLiteral("FROM (");
    statement << body;
    statement << QStringLiteral(") J");
    return statement;
}

QStringList PartsTotalsStatement(const QList<QStringList>& parts, const QStringList& columns, bool direct)
{
    const auto summed = [&](const QStringList& part) {
        return direct ? DirectTotalsStatement(part, columns) : WrappedTotalsStatement(part, columns);
    };
    // A single part is summed by its own statement, without an outer sum.
    if (parts.size() == 1)
        return summed(parts.first());
    QStringList names, sums;
    for (int i = 0; i < columns.size(); ++i) {
        // Each part's i-th sum is column S<i> of T. Example with SPROD and SUCH: "SELECT
        // SUM(T.S0),SUM(T.S1) FROM (" part UNION ALL part ") T (S0,S1)".
        names << QStringLiteral("S%1").arg(i);
        sums << QStringLiteral("SUM(T.S%1)").arg(i);
    }
    QStringList statement;
    statement << QStringLiteral("SELECT ") + sums.join(QLatin1Char(',')) << QStringLiteral("FROM (");
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList part = summed(parts[i]);
        // Only the direct form can give an empty part; one such part empties the whole statement.
        if (part.isEmpty())
            return {};
        if (i > 0)
            statement << QStringLiteral("UNION ALL");
        statement << part;
    }
    statement << QStringLiteral(") T (%1)").arg(names.join(QLatin1Char(',')));
    return statement;
}
