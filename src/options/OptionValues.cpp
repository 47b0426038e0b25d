/*
 * Converts option texts to bool, int and double and back. Each parser returns nothing on a text of
 * the wrong form, so the Option* wrappers can put the caller's default in its place. Decimals are
 * written in the C locale with "." and read through the current locale after "." is mapped to its
 * separator, so written values read back under a locale that uses ",".
 */
#include "options/OptionValues.h"

#include "core/Money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<bool> ParseOptionBool(const QString& text)
{
    const QString t = text.trimmed();
    // "1" or "yes" match neither branch, so they give nothing and the caller's default applies.
    if (t == QLatin1String("-1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<int> ParseOptionInt(const QString& text)
{
    bool ok = false;
    // toInt accepts a leading sign. "12abc", an empty text, or a value outside the int range fails
    // and gives nothing.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> ParseOptionDecimal(const QString& text)
{
    QString t = text.trimmed();
    // A plain decimal: a sign, digits and one separator; no exponent.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (t.isEmpty() || !plain.match(t).hasMatch())
        return std::nullopt;
    QLocale locale;
    // Rejecting group separators makes "1,500" fail, rather than read as 1500, under a locale
    // whose group separator is ",".
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const QString separator = locale.decimalPoint();
    QString converted;
    converted.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Under a "," locale, "1.5" becomes "1,5"; under a "." locale the loop changes nothing.
        if (t[i] == QLatin1Char('.') && i + 1 < t.size())
            converted += separator;
        else
            converted += t[i];
    }
    bool ok = false;
    const double value = locale.toDouble(converted, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool OptionBool(const QString& text, bool defaultValue)
{
    return ParseOptionBool(text).value_or(defaultValue);
}

int OptionInt(const QString& text, int defaultValue)
{
    return ParseOptionInt(text).value_or(defaultValue);
}

double OptionDecimal(const QString& text, double defaultValue)
{
    return ParseOptionDecimal(text).value_or(defaultValue);
}

QString OptionBoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString OptionDecimalText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0"); // no "-0"
    // Fifteen significant digits hold every decimal a person types and drop
    // the noise of arithmetic (16.67 / 100 is 0.16670000000000001).
    const double rounded = QString::number(value, 'g', 15).toDouble();
    // FloatingPointShortest keeps only the digits needed to read the rounded value back, so 0.1667
    // prints as "0.1667" and 76.0 as "76".
    return QLocale::c().toString(rounded, 'f', QLocale::FloatingPointShortest);
}

QString OptionDecimalDisplayText(double value)
{
    if (std::fabs(value) >= 1e14) // beyond what four decimals in 64 bits hold
        return OptionDecimalText(value);
    return Money::fromDouble(value).toPlainText();
}
