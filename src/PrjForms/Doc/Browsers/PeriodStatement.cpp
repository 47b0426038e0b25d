#include "Doc/Browsers/PeriodStatement.h"

#include <QRegularExpression>

QStringList PeriodStatement::datedPart() const
{
    return select + where + QStringList{QStringLiteral("and %1 BETWEEN %2 and %3").arg(date, start, end)};
}

QStringList PeriodStatement::undatedPart() const
{
    return select + where + QStringList{QStringLiteral("and %1 IS NULL").arg(date)};
}

QStringList PeriodStatement::statement() const
{
    QStringList dated = datedPart();
    if (!plan.isEmpty())
        dated << plan;
    dated << QStringLiteral("ORDER BY ") + order;
    if (!undated)
        return dated;
    // A derived table keeps its own order; the parts of a UNION ALL come one
    // after the other.
    return QStringList{QStringLiteral("SELECT * FROM (")} + dated
        + QStringList{QStringLiteral(") D"), QStringLiteral("UNION ALL")} + undatedPart();
}

QStringList PeriodStatement::reverse() const
{
    QStringList dated = datedPart();
    if (!reversePlan.isEmpty())
        dated << reversePlan;
    dated << QStringLiteral("ORDER BY ") + reverseOrder;
    if (!undated)
        return dated;
    return undatedPart() + QStringList{QStringLiteral("UNION ALL"), QStringLiteral("SELECT * FROM (")} + dated
        + QStringList{QStringLiteral(") D")};
}

QList<QStringList> PeriodStatement::parts() const
{
    if (!undated)
        return {datedPart()};
    return {datedPart(), undatedPart()};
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
