#pragma once

#include <QString>

#include <optional>

// The value forms of the named store options. Reading is lenient: a text that
// does not have the form gives nothing, and the caller applies the option's
// default. Blanks around a value are ignored.

// "-1" is true and "0" false; "True" and "False" are understood in any letter case.
std::optional<bool> ParseOptionBool(const QString& text);
// A decimal integer.
std::optional<int> ParseOptionInt(const QString& text);
// A decimal number written with "." and without thousands separators. Every "."
// that is not the last character is taken as the locale's decimal separator, and
// the text is then read by the locale's rules, so text in the locale's own form
// ("0,2" under a Russian locale) reads too. A "." at the very end stays as it is.
std::optional<double> ParseOptionDecimal(const QString& text);

bool OptionBool(const QString& text, bool defaultValue);
int OptionInt(const QString& text, int defaultValue);
double OptionDecimal(const QString& text, double defaultValue);

// Written forms: "-1" / "0"; a decimal with "." and no thousands separators,
// in at most fifteen significant digits and no more digits than needed
// ("0.18", "76", "0.5"; 16.67 / 100 gives "0.1667").
QString OptionBoolText(bool value);
QString OptionDecimalText(double value);

// A decimal as the options window shows it: rounded to four places, "." as the
// separator, no trailing zeros ("20", "0.5").
QString OptionDecimalDisplayText(double value);
