#pragma once

#include "core/Money.h"

#include <string>

// How a value exactly halfway between two neighbours is rounded.
enum class Tie { ToEven, AwayFromZero };

// A finite double read as the decimal it stands for and rounded to a number of
// decimal places. The double is first written with 15 significant digits (every
// decimal of up to 15 digits survives the trip to a double and back), so binary
// noise does not move a tie: 1.005 is a tie, not 1.00499999999999989...
struct RoundedDecimal {
    bool negative = false; // never set for a result of zero
    std::string whole; // integer digits without leading zeros, empty for zero
    std::string fraction; // exactly the requested number of digits

    bool isZero() const;
};

// decimals below zero count as zero. x must be finite.
RoundedDecimal RoundDecimal(double x, int decimals, Tie tie);

// x rounded to the given number of decimals, halves away from zero
// (0.125 → 0.13, −0.125 → −0.13, 1.005 → 1.01). Infinities and NaN are returned as they are.
double RoundHalfAway(int decimals, double x);

// dividend ÷ divisor, or 0 when the divisor is 0. Note the order of the arguments.
double SafeDivide(double divisor, double dividend);
Money SafeDivide(Money divisor, Money dividend);
