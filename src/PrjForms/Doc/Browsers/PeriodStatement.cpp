#include "Doc/Browsers/PeriodStatement.h"

#include <QRegularExpression>

namespace {

// Ordered parts of one statement, one after the other: a derived table keeps
// its own order, and the parts of a UNION ALL come in the order written.
QStringList Concatenated(const QList<QStringList>& parts)
{
    if (parts.size() == 1)
        return parts.first();
    QStringList sql;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral("UNION ALL");
        sql << QStringLiteral("SELECT * FROM (") << parts[i] << QStringLiteral(") D%1").arg(i);
    }
    return sql;
}

QStringList Ordered(QStringList part, const QString& order)
{
    return part << QStringLiteral("ORDER BY ") + order;
}

} // namespace

void PeriodStatement::walkKindIndex()
{
    order = QStringLiteral("O.TYP DESC, O.DAT1 DESC, O.PRKEY DESC");
    plan = QStringLiteral("PLAN (O ORDER OPER_TYP_DAT1_PRKEY_DESC)");
    reverseOrder = QStringLiteral("O.TYP, O.DAT1, O.PRKEY");
    reversePlan.clear();
    ties.clear();
}

QStringList PeriodStatement::datedPart() const
{
    return select + where + QStringList{QStringLiteral("and %1 BETWEEN %2 and %3").arg(date, start, end)};
}

QStringList PeriodStatement::undatedPart() const
{
    return select + where + QStringList{QStringLiteral("and %1 IS NULL").arg(date)};
}

QStringList PeriodStatement::anyDatePart(const QString& dateCondition) const
{
    return select + where + QStringList{QStringLiteral("and ") + anyDate, QStringLiteral("and ") + dateCondition};
}

QStringList PeriodStatement::newerPart() const
{
    return anyDatePart(QStringLiteral("%1 > %2").arg(date, end));
}

QStringList PeriodStatement::olderPart() const
{
    return anyDatePart(QStringLiteral("%1 < %2").arg(date, start));
}

QStringList PeriodStatement::anyUndatedPart() const
{
    return anyDatePart(QStringLiteral("%1 IS NULL").arg(date));
}

QStringList PeriodStatement::statement() const
{
    QStringList dated = datedPart();
    if (!plan.isEmpty())
        dated << plan;
    dated << QStringLiteral("ORDER BY ") + order;
    if (anyDate.isEmpty()) {
        if (!undated)
            return dated;
        // The undated part has no order of its own: it is the last part.
        return QStringList{QStringLiteral("SELECT * FROM (")} + dated
            + QStringList{QStringLiteral(") D"), QStringLiteral("UNION ALL")} + undatedPart();
    }
    QList<QStringList> parts{Ordered(newerPart(), order), dated, Ordered(olderPart(), order)};
    if (undated)
        parts << undatedPart();
    parts << Ordered(anyUndatedPart(), order);
    return Concatenated(parts);
}

QStringList PeriodStatement::reverse() const
{
    QStringList dated = datedPart();
    if (!reversePlan.isEmpty())
        dated << reversePlan;
    dated << QStringLiteral("ORDER BY ") + reverseOrder;
    if (anyDate.isEmpty()) {
        if (!undated)
            return dated;
        return undatedPart() + QStringList{QStringLiteral("UNION ALL"), QStringLiteral("SELECT * FROM (")} + dated
            + QStringList{QStringLiteral(") D")};
    }
    QList<QStringList> parts{Ordered(anyUndatedPart(), reverseOrder)};
    if (undated)
        parts << undatedPart();
    parts << Ordered(olderPart(), reverseOrder) << dated << Ordered(newerPart(), reverseOrder);
    return Concatenated(parts);
}

QList<QStringList> PeriodStatement::parts() const
{
    QList<QStringList> result{datedPart()};
    if (undated)
        result << undatedPart();
    if (!anyDate.isEmpty())
        result << newerPart() << olderPart() << anyUndatedPart();
    return result;
}
QStringList ReversedOrderStatement(const QStringList& sql)
{
    if (sql.isEmpty())
        return {};
    static const QRegularExpression orderBy(QStringLiteral("^\\s*ORDER\\s+BY\\s+(.*\\S)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = orderBy.match(sql.last());
    if (!m.hasMatch())
        return {};
    static const QRegularExpression direction(QStringLiteral("^(.*?)\\s+(ASC|ASCENDING|DESC|DESCENDING)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList keys;
    for (const QString& item : m.captured(1).split(QLatin1Char(','))) {
        const QString key = item.trimmed();
        if (key.isEmpty() || key.contains(QLatin1Char('(')) || key.contains(QStringLiteral("NULLS"), Qt::CaseInsensitive))
            return {}; // an expression or an explicit NULLs place: not taken apart
        const auto d = direction.match(key);
        if (!d.hasMatch())
            keys << key + QStringLiteral(" DESC");
        else if (d.captured(2).startsWith(QLatin1String("DESC"), Qt::CaseInsensitive))
            keys << d.captured(1);
        else
            keys << d.captured(1) + QStringLiteral(" DESC");
    }
    QStringList reversed = sql;
    reversed.last() = QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
    return reversed;
}
