/*
 * Reads and writes one column's value through its query's current row or edit buffer, converting
 * between the stored variant and the program's types. Typed text is parsed according to the
 * field's kind and refused with a Russian UserError when it does not fit. Display and edit texts
 * format numbers, dates and money for grids and editors. Doubles pass through Money, so float
 * values show and convert at four decimals.
 */
#include "db/Field.h"

#include "core/Cp1251.h"
#include "core/DateFormat.h"
#include "core/MessageTexts.h"
#include "core/Money.h"
#include "core/NumberFormat.h"
#include "core/UserError.h"
#include "db/Query.h"

#include <QLocale>

#include <cmath>

Field::Field(Query* query, int index, const QString& name, fb::ValueKind kind, bool calculated)
    : m_query(query), m_index(index), m_name(name), m_kind(kind), m_calculated(calculated)
{
}

QVariant Field::value() const
{
    return m_query->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_query->currentOldValue(m_index);
}

bool Field::isNull() const
{
    const QVariant v = value();
    // An invalid variant, such as a value never set, counts as NULL just like an SQL NULL.
    return v.isNull() || !v.isValid();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        // A byte array is a blob and comes back decoded from code page 1251.
        return FromCp1251(v.toByteArray());
    case QMetaType::Double:
        // A double is rounded to money at four decimals before it becomes text.
        return Money::fromDouble(v.toDouble()).toPlainText();
    case QMetaType::QDateTime:
        return DateText(v.toDateTime());
    case QMetaType::QDate:
        return DateText(v.toDate());
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that is not a whole number, such as "abc", gives 0 rather than throwing.
    return ok ? n : 0;
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is parsed as money, and text that Money::parse refuses gives 0.0.
        const Money m = Money::parse(v.toString(), &ok);
        return ok ? m.toDouble() : 0.0;
    }
    return v.toDouble();
}

Money Field::asMoney() const
{
    return Money::fromDouble(asFloat());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return QDateTime(ParseDateText(v.toString()), QTime(0, 0));
    return v.toDateTime();
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return ToCp1251(v.toString());
    return v.toByteArray();
}

bool Field::asBool() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("-1") || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

void Field::setValue(const QVariant& value)
{
    m_query->setCurrentValue(m_index, value);
}

void Field::setText(const QString& text)
{
    const QString t = text.trimmed();
    // Blank input clears a number or date column to NULL. Text columns keep it, because the
    // default branch stores the untrimmed original.
    if (t.isEmpty() && m_kind != fb::ValueKind::Text && m_kind != fb::ValueKind::TextBlob) {
        setValue(QVariant());
        return;
    }
    switch (m_kind) {
    case fb::ValueKind::Integer: {
        bool ok = false;
        // The trimmed text must be a whole number: "12" passes, while "12.0" or "1 000" throws.
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw UserError(QStringLiteral("'%1' не является целым числом.").arg(text));
        setValue(n);
        return;
    }
    case fb::ValueKind::Float: {
        Money m;
        switch (ReadTypedNumber(t, m)) {
        case TypedNumber::Ok:
            break;
        // A number too long for money is a number still: say what is wrong with it.
        case TypedNumber::TooLarge:
            throw UserError(Msg::NumberTooLarge.arg(t));
        default:
            throw UserError(QStringLiteral("'%1' не является числом.").arg(text));
        }
        // The stored double carries the value as Money read it, at most four decimals.
        setValue(m.toDouble());
        return;
    }
    case fb::ValueKind::Timestamp:
    case fb::ValueKind::Date: {
        const QDate d = ParseDateText(t);
        if (!d.isValid())
            throw UserError(QStringLiteral("'%1' не является датой.").arg(text));
        // A Timestamp column gets the date at midnight, and a Date column gets the plain date.
        setValue(m_kind == fb::ValueKind::Date ? QVariant(d) : QVariant(QDateTime(d, QTime(0, 0))));
        return;
    }
    default:
        // Text and blob columns receive the text exactly as typed, untrimmed.
        setValue(text);
        return;
    }
}

QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this);
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_kind) {
    case fb::ValueKind::Float:
    case fb::ValueKind::Integer:
        // A display format applies to integer columns as well as to float columns.
        if (!displayFormat.isEmpty())
            return FormatFloat(displayFormat, asFloat());
        if (m_kind == fb::ValueKind::Integer)
            return QString::number(asInteger());
        // Without a format, a float is rounded to money first and then formatted with the default
        // format.
        return FormatFloat(QString(), asMoney().toDouble());
    case fb::ValueKind::Timestamp: {
        const QDateTime dt = asDateTime();
        // A timestamp at exactly midnight shows as a date alone; any other time of day adds the
        // time.
        return dt.time() == QTime(0, 0) ? DateText(dt) : DateTimeText(dt);
    }
    case fb::ValueKind::Date:
        return DateText(asDate());
    case fb::ValueKind::BinaryBlob:
        return asString();
    default:
        return asString();
    }
}

QString Field::editText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (m_kind) {
    case fb::ValueKind::Float:
        // The money text's "." is swapped for the locale's decimal point, for example "," in a
        // Russian locale, with no digit grouping.
        return asMoney().toPlainText().replace(QLatin1Char('.'), QLocale().decimalPoint());
    case fb::ValueKind::Timestamp:
    case fb::ValueKind::Date:
        return DateText(asDate());
    default:
        return asString();
    }
}

QString DateFieldText(const Field& field)
{
    return field.isNull() ? QString() : DateText(field.asDate());
}
