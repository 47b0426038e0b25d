#pragma once

#include <QLocale>
#include <QString>

// Formats a number by a display format:
//   "0"  a digit, shown always;  "#"  a digit, shown only when significant;
//   "."  the decimal point (written as the locale's decimal separator, shown only
//        when fraction digits follow);
//   ","  anywhere left of the point: thousands grouped with the locale's group separator;
//   '…' or "…"  text copied as it is; any other character is copied as well.
// Up to three sections separated by ";": positive; negative; zero. The negative
// section is given the absolute value (so it shows no minus of its own); an
// absent or empty section falls back to the first, a negative value then getting
// a leading "-". The zero section is used when the value rounds to zero.
// The value is rounded halves away from zero to the number of placeholders after
// the point. Integer digits beyond the placeholders are all shown.
// An empty format (or an empty first section) gives the general form: up to 15
// significant digits with the locale's decimal separator ("1234,5", "1e+20").
// Exponent formats ("E+00") are not supported: "E" is an ordinary character.
QString FormatFloat(const QString& format, double value, const QLocale& locale = QLocale());

// Display format of a rounding code (0 to 3): "0.####", "#0.00", "#0.000", "#0.0000";
// "0.####" for any other code.
QString RoundingDisplayFormat(int code);
// Decimal places of a rounding code: 0 → 4, 1 → 2, 2 → 3, 3 → 4; 4 for any other code.
int RoundingDecimals(int code);
