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

} // namespace

QStringList PeriodStatement::ofKind(const QString& kindParameter, const QString& dateCondition) const
{
    return select + where + QStringList{QStringLiteral("and O.TYP=") + kindParameter, QStringLiteral("and ") + dateCondition};
}

QString PeriodStatement::periodCondition() const
{
    return QStringLiteral("%1 BETWEEN %2 and %3").arg(date, start, end);
}

QStringList PeriodStatement::datedPart() const
{
    QStringList part = select + where;
    if (!anyDateKind.isEmpty())
        part << QStringLiteral("and (O.TYP=%1 or O.TYP=%2)").arg(kind, anyDateKind);
    else if (!kind.isEmpty())
        part << QStringLiteral("and O.TYP=") + kind;
    return part << QStringLiteral("and ") + periodCondition();
}

QStringList PeriodStatement::undatedPart() const
{
    QStringList part = select + where;
    if (!kind.isEmpty())
        part << QStringLiteral("and O.TYP=") + kind;
    return part << QStringLiteral("and %1 IS NULL").arg(date);
}

QStringList PeriodStatement::newerPart() const
{
    return ofKind(anyDateKind, QStringLiteral("%1 > %2").arg(date, end));
}

QStringList PeriodStatement::olderPart() const
{
    return ofKind(anyDateKind, QStringLiteral("%1 < %2").arg(date, start));
}

QStringList PeriodStatement::anyUndatedPart() const
{
    return ofKind(anyDateKind, QStringLiteral("%1 IS NULL").arg(date));
}

namespace {

// The parts of the kind listed whatever its date: down the kind's index in
// the journal's order, and from the end the kind's few documents sorted.
const QString KindOrder = QStringLiteral("O.TYP DESC, O.DAT1 DESC, O.PRKEY DESC");
const QString KindPlan = QStringLiteral("PLAN (O ORDER OPER_TYP_DAT1_PRKEY_DESC)");
const QString KindReverseOrder = QStringLiteral("O.TYP, O.DAT1, O.PRKEY");
const QString KindRangePlan = QStringLiteral("PLAN (O INDEX (OPER_TYPIDX))");
const QString KindReversePlan = QStringLiteral("PLAN SORT (O INDEX (OPER_TYPIDX))");

QStringList Walked(QStringList part)
{
    return part << KindPlan << QStringLiteral("ORDER BY ") + KindOrder;
}

QStringList WalkedBack(QStringList part)
{
    return part << KindReversePlan << QStringLiteral("ORDER BY ") + KindReverseOrder;
}

} // namespace

void PeriodStatement::walkIndexOf(const QString& column, const QString& index)
{
    order = QStringLiteral("O.%1 DESC, O.DAT1 DESC, O.PRKEY DESC").arg(column);
    plan = QStringLiteral("PLAN (O ORDER %1)").arg(index);
    reverseOrder = QStringLiteral("O.%1, O.DAT1, O.PRKEY").arg(column);
    reversePlan.clear();
    ties.clear();
    periodPartsPlan = QStringLiteral("PLAN (O INDEX (%1))").arg(index);
}

void PeriodStatement::walkKindIndex()
{
    walkIndexOf(QStringLiteral("TYP"), QStringLiteral("OPER_TYP_DAT1_PRKEY_DESC"));
}

void PeriodStatement::walkPartnerIndex()
{
    walkIndexOf(QStringLiteral("LPART"), QStringLiteral("OPER_LPART_DAT1_PRKEY_DESC"));
}

QStringList PeriodStatement::statement() const
{
    QStringList dated = datedPart();
    if (!plan.isEmpty())
        dated << plan;
    dated << QStringLiteral("ORDER BY ") + order;
    if (anyDateKind.isEmpty()) {
        if (!undated)
            return dated;
        // The undated part has no order of its own: it is the last part.
        return QStringList{QStringLiteral("SELECT * FROM (")} + dated
            + QStringList{QStringLiteral(") D"), QStringLiteral("UNION ALL")} + undatedPart();
    }
    QList<QStringList> parts{Walked(newerPart()), dated, Walked(olderPart())};
    if (undated)
        parts << undatedPart();
    parts << Walked(anyUndatedPart());
    return Concatenated(parts);
}

QStringList PeriodStatement::reverse() const
{
    QStringList dated = datedPart();
    if (!reversePlan.isEmpty())
        dated << reversePlan;
    dated << QStringLiteral("ORDER BY ") + reverseOrder;
    if (anyDateKind.isEmpty()) {
        if (!undated)
            return dated;
        return undatedPart() + QStringList{QStringLiteral("UNION ALL"), QStringLiteral("SELECT * FROM (")} + dated
            + QStringList{QStringLiteral(") D")};
    }
    QList<QStringList> parts{WalkedBack(anyUndatedPart())};
    if (undated)
        parts << undatedPart();
    parts << WalkedBack(olderPart()) << dated << WalkedBack(newerPart());
    return Concatenated(parts);
}

QList<QStringList> PeriodStatement::parts() const
{
    if (anyDateKind.isEmpty()) {
        QList<QStringList> result{datedPart()};
        if (!periodPartsPlan.isEmpty())
            result.first() << periodPartsPlan;
        if (undated)
            result << undatedPart();
        return result;
    }
    // Each kind apart: one condition on either kind would leave the engine
    // the date alone to bound the period's documents by. Each reads its
    // kind's range of the period through the index of kind and date unless
    // the journal names another index, whatever figures the engine keeps of
    // its indexes.
    const QString kindPartsPlan = periodPartsPlan.isEmpty() ? KindRangePlan : periodPartsPlan;
    QList<QStringList> result{ofKind(kind, periodCondition()), ofKind(anyDateKind, periodCondition())};
    for (QStringList& part : result)
        part << kindPartsPlan;
    if (undated)
        result << undatedPart();
    for (const QStringList& part : {newerPart(), olderPart(), anyUndatedPart()})
        result << (QStringList(part) << KindRangePlan);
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
