/*
 * Implements FormatFloat by splitting the format into sections and choosing the one for the
 * value's sign. analyse then counts that section's placeholders, RoundDecimal rounds the value to
 * the count after the point, and render walks the section a second time to lay out the rounded
 * digits. When the value rounds to zero, the zero section (or the first one) is analysed and
 * rendered again with a zero. NaN, infinities and an empty first section never reach the sections.
 * RoundingDisplayFormat and RoundingDecimals map a rounding code to a format and to a number of
 * places.
 */
#include "core/NumberFormat.h"

#include "core/Rounding.h"

#include <QStringList>

#include <cmath>

namespace {

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// The format's sections: split at ";" outside quotes, at most three.
QList<QStringView> splitSections(QStringView format)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Inside quotes only the same quote character ends the quote, so a ";" there is text; an
        // unclosed quote runs to the end of the format.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections << format.mid(start, i - start);
            start = i + 1;
        }
    }
    sections << format.mid(start);
    // Sections past the third are dropped; a format without ";", even an empty one, still gives
    // one section, so sections[0] always exists.
    return sections.mid(0, 3);
}

// Calls f(character, inQuotes) for each character of a section except the quotes themselves.
template <class F>
void forEachChar(QStringView section, F f)
{
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                f(c, true);
        } else if (isQuote(c)) {
            quote = c;
        } else {
            f(c, false);
        }
    }
}

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

struct Layout {
    int intPlaces = 0; // placeholders before the point
    int minInt = 0; // integer digits always shown (from the first "0" to the point)
    int decPlaces = 0; // placeholders after the point
    int minDec = 0; // fraction digits always shown (up to the last "0")
    bool grouping = false;
};

Layout analyse(QStringView section)
{
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    forEachChar(section, [&](QChar c, bool quoted) {
        if (quoted)
            return;
        if (c == u'.') {
            afterPoint = true;
        } else if (isPlaceholder(c) && !afterPoint) {
            if (c == u'0' && firstZero < 0)
                firstZero = l.intPlaces;
            ++l.intPlaces;
        } else if (isPlaceholder(c)) {
            ++l.decPlaces;
            // minDec ends up at the position of the last "0" after the point: in "0.#0#" it is 2,
            // so up to two fraction digits are kept even when zero.
            if (c == u'0')
                l.minDec = l.decPlaces;
        } else if (c == u',' && !afterPoint) {
            l.grouping = true;
        }
    });
    // For "#,##0" intPlaces is 4 and the first "0" is at index 3, so minInt is 1 and 0.5 still
    // shows one integer digit.
    l.minInt = firstZero < 0 ? 0 : l.intPlaces - firstZero;
    return l;
}

QString render(QStringView section, const Layout& l, const RoundedDecimal& r, const QLocale& locale)
{
    QString intDigits = QString::fromLatin1(r.whole.data(), qsizetype(r.whole.size()));
    // whole is empty below one, so with minInt 0 ("#.##") 0.5 renders as ".5"; otherwise zeros pad
    // to minInt digits.
    intDigits = intDigits.rightJustified(l.minInt, u'0');
    QString frac = QString::fromLatin1(r.fraction.data(), qsizetype(r.fraction.size()));
    // Zeros beyond minDec are chopped from the right: "0.0#" turns fraction "50" into "5" and "00"
    // into "0".
    while (frac.size() > l.minDec && frac.endsWith(u'0'))
        frac.chop(1);

    const qsizetype intCount = intDigits.size();
    const QString group = locale.groupSeparator();
    QString out;
    auto emitInt = [&](qsizetype i) {
        out += intDigits[i];
        // left is the number of integer digits still to come; a separator follows each digit that
        // leaves a multiple of three, so 1234567 gives 1,234,567.
        const qsizetype left = intCount - 1 - i;
        if (l.grouping && left > 0 && left % 3 == 0)
            out += group;
    };
    auto emitIntRange = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i)
            emitInt(i);
    };

    bool afterPoint = false;
    int intIndex = 0, decIndex = 0;
    forEachChar(section, [&](QChar c, bool quoted) {
        if (quoted) {
            out += c;
        } else if (c == u'.') {
            if (afterPoint)
                return; // a second point means nothing
            afterPoint = true;
            // A section with no integer placeholders writes all integer digits where the point
            // stands.
            if (l.intPlaces == 0)
                emitIntRange(0, intCount);
            if (!frac.isEmpty())
                out += locale.decimalPoint();
        } else if (isPlaceholder(c) && !afterPoint) {
            // The first placeholder also takes the digits the format has no room for.
            const qsizetype pos = intCount - l.intPlaces + intIndex;
            emitIntRange(intIndex == 0 ? 0 : pos, pos + 1);
            ++intIndex;
        } else if (isPlaceholder(c)) {
            // Placeholders past the kept fraction write nothing, which is how "#" hides trailing
            // zeros.
            if (decIndex < frac.size())
                out += frac[decIndex];
            ++decIndex;
        } else if (c != u',') {
            out += c;
        }
    });
    return out;
}

QString generalFormat(double value, const QLocale& locale)
{
    if (value == 0)
        return QStringLiteral("0");
    // Only "." is replaced, so an exponent such as "e+20" stays as 'g' writes it.
    return QString::number(value, 'g', 15).replace(u'.', locale.decimalPoint());
}

} // namespace

QString FormatFloat(const QString& format, double value, const QLocale& locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const QList<QStringView> sections = splitSections(format);
    if (sections[0].isEmpty())
        return generalFormat(value, locale);

    QStringView section = sections[0];
    QString sign;
    if (value < 0) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            section = sections[1];
        else
            sign = QStringLiteral("-");
    }
    Layout layout = analyse(section);
    // RoundDecimal works on the absolute value, so the minus comes only from sign or from the
    // chosen negative section.
    RoundedDecimal rounded = RoundDecimal(value, layout.decPlaces, Tie::AwayFromZero);
    // A negative value that rounds to zero, such as -0.004 with "0.00", loses its minus; the zero
    // section is analysed anew because its number of places may differ.
    if (rounded.isZero()) {
        sign.clear();
        section = sections.size() > 2 && !sections[2].isEmpty() ? sections[2] : sections[0];
        layout = analyse(section);
        rounded = RoundDecimal(0.0, layout.decPlaces, Tie::AwayFromZero);
    }
    return sign + render(section, layout, rounded, locale);
}

QString RoundingDisplayFormat(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("#0.00");
    case 2:
        return QStringLiteral("#0.000");
    case 3:
        return QStringLiteral("#0.0000");
    default:
        return QStringLiteral("0.####");
    }
}

// Code 0, code 3 and every unknown code share 4 places, the number of "#" in the default format.
int RoundingDecimals(int code)
{
    switch (code) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}
