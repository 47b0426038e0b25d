/*
 * Implements Money's conversions and rounded arithmetic on four-decimal units. Products and scaled
 * quotients go through 128-bit intermediates and are checked back into 64 bits, throwing
 * MoneyOverflow. parse reads text digit by digit, and ReadTypedNumber uses it to classify field
 * input.
 */
#include "core/Money.h"

#include "core/MessageTexts.h"
#include "core/Rounding.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

__extension__ typedef __int128 Wide; // exact intermediate for products and quotients

constexpr Wide MaxUnits = std::numeric_limits<qint64>::max();
constexpr Wide MinUnits = std::numeric_limits<qint64>::min();

Wide absWide(Wide v)
{
    return v < 0 ? -v : v;
}

// n ÷ d rounded to the nearest integer, ties to the even neighbour.
Wide divideToEven(Wide n, Wide d)
{
    // Division truncates toward zero, so twice the remainder against |d| decides a step away from
    // zero: 25 ÷ 10 keeps the even 2, while 35 ÷ 10 turns the odd 3 into 4.
    Wide q = n / d;
    const Wide twiceRest = absWide(n % d) * 2;
    const Wide step = (n < 0) != (d < 0) ? -1 : 1;
    if (twiceRest > absWide(d) || (twiceRest == absWide(d) && q % 2 != 0))
        q += step;
    return q;
}

// The second argument is unused; any out-of-range value throws MoneyOverflow.
Money checkedUnits(Wide units, const char*)
{
    if (units > MaxUnits || units < MinUnits)
        throw MoneyOverflow();
    return Money::fromUnits(qint64(units));
}

} // namespace

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::range_error("Money::fromDouble: not a finite number");
    // Most values are nowhere near a tie. Below a million the 15 significant
    // digits below keep nine decimals at least, so they and the product here
    // are within a hundred-thousandth of a unit of each other: a product more
    // than a thousandth of a unit away from a half rounds the same way, and
    // is rounded here without writing the digits out.
    if (std::fabs(value) < 1e6) {
        // Example: 1.23456 scales to 12345.6, whose rest is 0.1 from a half, so it becomes 12346;
        // a rest within 0.001 of a half falls through to exact decimal rounding.
        const double scaled = value * double(Scale);
        const double below = std::floor(scaled);
        const double rest = scaled - below;
        if (std::fabs(rest - 0.5) > 1e-3)
            return fromUnits(qint64(rest < 0.5 ? below : below + 1));
    }
    const RoundedDecimal r = RoundDecimal(value, 4, Tie::ToEven);
    // Fifteen whole digits can still exceed 64-bit units; checkedUnits catches that.
    if (r.whole.size() > 15)
        throw std::range_error("Money::fromDouble: value out of range");
    Wide units = 0;
    for (char c : r.whole + r.fraction)
        units = units * 10 + (c - '0');
    return checkedUnits(r.negative ? -units : units, "Money::fromDouble: value out of range");
}

Money Money::parse(const QString& text, bool* ok)
{
    const QLocale locale;
    const QString decimalPoint = locale.decimalPoint();
    QString group = locale.groupSeparator();
    // With the group separator dropped, a dot-grouped "1.234,5" fails because its second point is
    // refused.
    if (group == u"." || group == decimalPoint)
        group.clear(); // "." is always taken as the decimal point

    auto fail = [ok] {
        if (ok)
            *ok = false;
        return Money();
    };

    bool negative = false, seenSign = false, seenDigit = false, seenPoint = false;
    Wide units = 0;
    int decimals = 0;
    int roundDigit = -1; // first digit beyond the fourth decimal
    bool stickyDigits = false; // a non-zero digit after that one
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace())
            continue;
        if (!group.isEmpty() && QStringView(text).mid(i).startsWith(group)) {
            i += group.size() - 1;
            continue;
        }
        // A sign is taken once and only before any digit or point, so "5-" fails.
        if ((c == u'-' || c == u'+') && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
            negative = c == u'-';
        } else if ((c == u'.' || QStringView(text).mid(i).startsWith(decimalPoint)) && !seenPoint) {
            seenPoint = true;
            if (c != u'.')
                i += decimalPoint.size() - 1;
        } else if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            const int digit = c.unicode() - u'0';
            if (!seenPoint) {
                units = units * 10 + digit;
                // Stopping here bounds the whole part, so the later scaling by at most 10000 stays
                // within Wide.
                if (units > MaxUnits)
                    return fail();
            } else if (decimals < 4) {
                units = units * 10 + digit;
                ++decimals;
            } else if (roundDigit < 0) {
                roundDigit = digit;
            } else if (digit != 0) {
                stickyDigits = true;
            }
        } else {
            return fail();
        }
    }
    if (!seenDigit)
        return fail();

    for (; decimals < 4; ++decimals)
        units *= 10;
    // Uses the fifth decimal and any later non-zero digit: "0.00005" stays 0 (even), while
    // "0.00015" rounds 1 up to 2.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyDigits || units % 2 != 0)))
        ++units;
    if (negative)
        units = -units;
    if (units > MaxUnits || units < MinUnits)
        return fail();
    if (ok)
        *ok = true;
    return fromUnits(qint64(units));
}

QString Money::toPlainText() const
{
    const Wide magnitude = absWide(m_units);
    // Working on the Wide magnitude lets the minimum qint64 be negated; -30000 units gives "3",
    // then "-3".
    QString text = QString::number(qulonglong(magnitude / Scale));
    QString fraction = QString::number(qulonglong(magnitude % Scale)).rightJustified(4, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return m_units < 0 ? u'-' + text : text;
}

Money Money::operator*(Money o) const
{
    // Both factors carry Scale, so one is divided out: 1.5 × 2 is 15000 × 20000 / 10000 = 30000
    // units.
    return checkedUnits(divideToEven(Wide(m_units) * o.m_units, Scale), "Money: product out of range");
}

Money Money::operator/(Money o) const
{
    if (o.m_units == 0)
        throw std::domain_error("Money: division by zero");
    // Pre-multiplying by Scale keeps four decimals: 1 ÷ 3 is 10000 × 10000 / 30000, rounded to
    // 3333.
    return checkedUnits(divideToEven(Wide(m_units) * Scale, o.m_units), "Money: quotient out of range");
}

MoneyOverflow::MoneyOverflow() : std::overflow_error(Msg::ResultTooLarge.toStdString()) { }

TypedNumber ReadTypedNumber(const QString& text, Money& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TypedNumber::Empty;
    bool ok = false;
    value = Money::parse(t, &ok);
    if (ok)
        return FitsStore(value) ? TypedNumber::Ok : TypedNumber::TooLarge;
    // Text that parse refuses but a locale or C double accepts, such as "1e20", counts as
    // TooLarge.
    bool isNumber = false;
    QLocale().toDouble(t, &isNumber);
    if (!isNumber)
        t.toDouble(&isNumber);
    return isNumber ? TypedNumber::TooLarge : TypedNumber::NotANumber;
}
