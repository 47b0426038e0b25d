#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <stdexcept>

// Money and quantities: a signed fixed-point number with four decimals kept in
// 64 bits. Every product, quotient and conversion from floating point is rounded
// to four decimals, ties to the even neighbour.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static Money fromInt(qint64 whole) { return fromUnits(whole * Scale); }
    // Rounds to four decimals, ties to even (a value read from a dialect-1 double
    // such as 12.345599999999999 becomes 12.3456).
    static Money fromDouble(double value);
    // Parses "12.5", "-3,25", "1 234,50": "." or the program locale's decimal separator,
    // blanks and the locale's group separator ignored. ok = false on anything else.
    static Money parse(const QString& text, bool* ok = nullptr);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }

    // Text with "." and no thousands separators, trailing zeros dropped ("12.5", "-3", "0.0001").
    QString toPlainText() const;

    Money operator-() const { return fromUnits(-m_units); }
    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money& operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money& operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    Money operator*(Money o) const; // rounded to 4 decimals, ties to even
    Money operator/(Money o) const; // rounded to 4 decimals, ties to even; divisor 0 throws std::domain_error
    auto operator<=>(const Money&) const = default;

private:
    qint64 m_units = 0;
};

// The largest whole part the store's database keeps for a quantity, a price or
// a sum: its rounding procedures work on 32-bit whole numbers, so anything
// beyond fails there with an arithmetic overflow.
inline constexpr qint64 StoredWholeLimit = 2147483647;
inline bool FitsStore(Money value)
{
    const qint64 limit = StoredWholeLimit * Money::Scale;
    return value.units() <= limit && value.units() >= -limit;
}

// A number typed into a field whose value goes into the store: read as
// Money::parse reads it, and refused when the store cannot keep it (a number
// too long even for Money is too large as well).
enum class TypedNumber { Ok, Empty, NotANumber, TooLarge };
TypedNumber ReadTypedNumber(const QString& text, Money& value);

// Thrown by Money's arithmetic when a result leaves its 64 bits; its text
// (what(), UTF-8) says so in Russian for the user.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow();
};
