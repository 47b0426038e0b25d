/*
 * Rounds a double by way of its 15-significant-digit decimal text. RoundDecimal splits that text
 * at the point, cuts the fraction to the wanted number of places and carries any round-up through
 * the digit string. RoundHalfAway reads the rounded digits back into a double, and the SafeDivide
 * overloads give zero for a zero divisor.
 */
#include "core/Rounding.h"

#include <charconv>
#include <cmath>

bool RoundedDecimal::isZero() const
{
    // An empty fraction, as with zero places, also counts as all zeros.
    return whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
}

// Adds one unit in the last place of a string of decimal digits.
static void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // All nines carry into a new leading digit: "999" becomes "1000".
    digits.insert(digits.begin(), '1');
}

RoundedDecimal RoundDecimal(double x, int decimals, Tie tie)
{
    decimals = std::max(decimals, 0);

    // "d.dddddddddddddde±xx": 15 significant digits, locale-independent.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);
    const auto ePos = text.find('e');
    // The point is dropped from the mantissa: "1.23450000000000e+02" gives "123450000000000" with
    // exponent 2.
    const std::string significant = text.substr(0, 1) + text.substr(2, ePos - 2);
    const int exponent = std::stoi(text.substr(ePos + 1));
    const int sigCount = int(significant.size());

    // Split the significant digits at the decimal point.
    const int pointPos = exponent + 1; // digits before the point
    std::string whole, fraction;
    // For that example pointPos 3 splits off "123"; for 0.05 (exponent -2) pointPos is -1 and the
    // fraction gets one leading zero.
    if (pointPos <= 0) {
        fraction = std::string(size_t(-pointPos), '0') + significant;
    } else if (pointPos >= sigCount) {
        whole = significant + std::string(size_t(pointPos - sigCount), '0');
    } else {
        whole = significant.substr(0, size_t(pointPos));
        fraction = significant.substr(size_t(pointPos));
    }

    // Round the fraction to the requested length.
    bool up = false;
    if (int(fraction.size()) > decimals) {
        const std::string rest = fraction.substr(size_t(decimals));
        fraction.resize(size_t(decimals));
        if (rest[0] > '5') {
            up = true;
        } else if (rest[0] == '5') {
            if (rest.find_first_not_of('0', 1) != std::string::npos || tie == Tie::AwayFromZero) {
                up = true;
            } else {
                // For a tie with no fraction kept, parity comes from the last integer digit; with
                // no integer digits it counts as even, so 0.5 to zero places gives 0.
                const std::string& kept = fraction.empty() ? whole : fraction;
                up = !kept.empty() && (kept.back() - '0') % 2 == 1;
            }
        }
    } else {
        fraction.append(size_t(decimals) - fraction.size(), '0');
    }

    std::string digits = whole + fraction;
    if (up)
        incrementDigits(digits);
    // The last decimals digits are the fraction, so a carry's extra digit lands in the integer
    // part.
    const size_t wholeLen = digits.size() - size_t(decimals);

    RoundedDecimal result;
    result.whole = digits.substr(0, wholeLen);
    result.fraction = digits.substr(wholeLen);
    // When no digit other than zero is found, the whole string is erased, which keeps whole empty
    // for zero.
    result.whole.erase(0, std::min(result.whole.find_first_not_of('0'), result.whole.size()));
    result.negative = std::signbit(x) && !result.isZero();
    return result;
}

double RoundHalfAway(int decimals, double x)
{
    if (!std::isfinite(x))
        return x;
    const RoundedDecimal r = RoundDecimal(x, decimals, Tie::AwayFromZero);
    // The appended "0" means a digit always follows the point, as in "12.0" for zero places.
    const std::string text = (r.whole.empty() ? std::string("0") : r.whole) + "." + r.fraction + "0";
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // A zero result has negative unset, so it comes back as +0.
    return r.negative ? -value : value;
}

double SafeDivide(double divisor, double dividend)
{
    return divisor == 0 ? 0.0 : dividend / divisor;
}

Money SafeDivide(Money divisor, Money dividend)
{
    return divisor.isZero() ? Money() : dividend / divisor;
}
