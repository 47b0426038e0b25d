// Reading .ods: content.xml and styles.xml straight from the zip (libzip),
// parsed as they unpack (QXmlStreamReader).

#include "sheets/OdsFormat.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"
#include "sheets/ZipBytes.h"

#include <zip.h>

#include <QDate>
#include <QIODevice>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace sheets::files {

namespace {

// Elements and attributes are matched by these namespace URIs plus the local name, so the prefixes
// a file chooses do not matter.
constexpr QLatin1StringView NsOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1StringView NsStyle("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr QLatin1StringView NsText("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
constexpr QLatin1StringView NsTable("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr QLatin1StringView NsFo("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
constexpr QLatin1StringView NsNumber("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
// Used only as a fallback source for min-decimal-places when the number namespace does not give
// it.
constexpr QLatin1StringView NsLoext("urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0");

using namespace Qt::Literals::StringLiterals;

// Tells an absent attribute from a present one, so optional style fields stay unset and can later
// come from a parent style.
bool Has(const QXmlStreamAttributes& a, QLatin1StringView ns, QLatin1StringView name)
{
    return !a.value(ns, name).isNull();
}

// Thrown from deep inside parsing and caught only in ReadOds, which turns it into the TooLarge
// message; it carries no text of its own.
class TooLargeFile : public std::exception { };

// Blanks a file may ask for with text:s beyond its own size, over all cells.
constexpr qint64 MaxExpandedBlanks = 64LL * 1024 * 1024;
// Empty cells that only carry a style are kept when their element covers at most
// this many cells; larger runs are the formatting of whole rows or columns.
constexpr qint64 MaxStyledEmptyRun = 1024;

// One entry of the zip as a device, unpacked while it is read. Stops at the
// readers' limit of unpacked bytes, counted over all entries read.
class ZipEntry : public QIODevice {
public:
    // unpacked is a counter owned by the caller and shared by every entry of one read, so it must
    // outlive the entry. The device is opened only when zip_fopen found the entry; otherwise it
    // stays closed and found() is false.
    ZipEntry(zip_t* zip, const char* name, qint64& unpacked) : m_unpacked(unpacked)
    {
        m_file = zip_fopen(zip, name, 0);
        if (m_file)
            open(QIODevice::ReadOnly);
    }
    ~ZipEntry() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool found() const { return m_file != nullptr; }
    bool tooLarge() const { return m_tooLarge; }
    // The unpacked zip stream cannot seek, so Qt must not try to.
    bool isSequential() const override { return true; }

protected:
    // Each read is capped at what is left of the budget. With 100 bytes left and max 4096, at most
    // 100 are read; the next call then finds the budget used up, marks the entry too large and
    // returns -1, which ends the stream for the XML reader.
    qint64 readData(char* data, qint64 max) override
    {
        if (m_unpacked >= MaxUnpackedBytes) {
            m_tooLarge = true;
            return -1;
        }
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(std::min(max, MaxUnpackedBytes - m_unpacked)));
        if (n < 0)
            return -1; // a damaged entry (its checksum included)
        m_unpacked += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file = nullptr;
    qint64& m_unpacked;
    bool m_tooLarge = false;
};

// Compares both the local name and the resolved namespace URI.
bool Is(const QXmlStreamReader& x, QLatin1StringView ns, QStringView name)
{
    return x.name() == name && x.namespaceUri() == ns;
}

// A length ("2.5cm", "0.8in", "72pt") in inches; nullopt when it is none.
std::optional<double> Inches(QStringView s)
{
    // Units are tried in this order; a suffix whose number does not parse lets the loop go on, and
    // none matching gives nullopt. Example: "2.54cm" is 2.54 / 2.54 = 1 inch, "72pt" is 1 inch.
    static const struct {
        QStringView unit;
        double perInch;
    } units[] = {{u"in", 1}, {u"cm", 2.54}, {u"mm", 25.4}, {u"pt", 72}, {u"pc", 6}, {u"px", 96}};
    for (const auto& u : units)
        if (s.endsWith(u.unit)) {
            bool ok = false;
            const double v = s.chopped(u.unit.size()).toDouble(&ok);
            if (ok && std::isfinite(v))
                return v / u.perInch;
        }
    return std::nullopt;
}

// A repeat count: at least 1, at most limit.
int Repeat(QStringView s, int limit)
{
    // A missing, unparsable, zero or negative count reads as 1, and a huge one is clamped.
    // Example: "0" gives 1, "abc" gives 1.
    if (s.isEmpty())
        return 1;
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(n, 1, limit)) : 1;
}

// Literal text in a format code: the characters that mean nothing there stay
// as they are, the rest goes in double quotes.
QString Literal(const QString& text, QStringView plain)
{
    // Runs of characters not in plain are wrapped in one pair of quotes. Example with plain "
    // -+()/:" and text "kr 5": k opens a quote, the blank closes it, 5 opens another, giving "kr"
    // "5" with both parts quoted.
    QString out;
    bool quoted = false;
    for (QChar ch : text) {
        const bool asIs = plain.contains(ch);
        // asIs equal to quoted means the character is on the wrong side of a quote, so the quote
        // state flips here.
        if (asIs == quoted) {
            out += u'"';
            quoted = !quoted;
        }
        if (ch == u'"') { // a quote itself: backslash outside quotes
            if (quoted)
                out += u'"', quoted = false;
            out += QStringLiteral("\\\"");
            continue;
        }
        out += ch;
    }
    if (quoted)
        out += u'"';
    return out;
}

// A data style (number:number-style, number:date-style, …) as a format code;
// the reader stands on its start element and is left on its end.
struct DataStyle {
    QString code;
    QString title;
};

// The title attribute is kept as it stands; FormatCode decides later whether to use it. plain
// differs per kind: dates keep . , : / - as literals, percentages also keep %.
DataStyle ReadDataStyle(QXmlStreamReader& x)
{
    DataStyle d;
    d.title = x.attributes().value(NsNumber, "title"_L1).toString();
    const QStringView kind = x.name();
    const bool dated = kind == u"date-style" || kind == u"time-style";
    const bool percent = kind == u"percentage-style";
    const QStringView plain = dated ? QStringView(u" .,:/-") : percent ? QStringView(u" -+()/:%") : QStringView(u" -+()/:");
    // Time styles that do not truncate show elapsed hours past 24, which the format code writes as
    // [h] or [hh].
    const bool wholeHours = kind == u"time-style" && x.attributes().value(NsNumber, "truncate-on-overflow"_L1) == u"false";
    QString& c = d.code;
    while (x.readNextStartElement()) {
        // Elements of other namespaces are skipped with their contents, so conditions and text
        // properties add nothing to the code.
        if (x.namespaceUri() != NsNumber) { // style:map, style:text-properties
            x.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = x.attributes();
        const QStringView name = x.name();
        const bool longForm = a.value(NsNumber, "style"_L1) == u"long";
        // A count attribute clamped to 0..30; absent or unparsable gives fallback, which may be -1
        // as a "not given" mark.
        auto number = [&](QLatin1StringView attr, int fallback) {
            bool ok = false;
            const int v = a.value(NsNumber, attr).toInt(&ok);
            return ok ? std::clamp(v, 0, 30) : fallback;
        };
        // With grouping the integer part is padded to at least four places so a thousands comma
        // fits. Example: 1 digit gives "###0", then the comma goes 3 from the end: "#,##0".
        // Without grouping, 0 digits give "#".
        auto integer = [&](int digits, bool grouping) {
            QString s;
            if (grouping) {
                const int places = std::max(digits, 4);
                s = QString(places - digits, u'#') + QString(digits, u'0');
                s.insert(s.size() - 3, u',');
            } else {
                s = digits == 0 ? QStringLiteral("#") : QString(digits, u'0');
            }
            return s;
        };
        if (name == u"number") {
            // A number element without decimal places means general formatting; the marker is
            // cleared at the end when it is the whole code.
            if (!Has(a, NsNumber, "decimal-places"_L1)) {
                c += QStringLiteral("General"); // digits as needed
                x.skipCurrentElement();
                continue;
            }
            const int decimals = number("decimal-places"_L1, 0);
            // min-decimal-places comes from the number namespace, else from loext, else equals
            // decimal-places; it never exceeds decimal-places. Example: decimal-places 2 with min
            // 0, one integer digit and grouping gives "#,##0.##".
            int minDecimals = number("min-decimal-places"_L1, -1);
            if (minDecimals < 0)
                minDecimals = Has(a, NsLoext, "min-decimal-places"_L1)
                    ? std::clamp(a.value(NsLoext, "min-decimal-places"_L1).toInt(), 0, 30)
                    : decimals;
            minDecimals = std::min(minDecimals, decimals);
            c += integer(number("min-integer-digits"_L1, 0), a.value(NsNumber, "grouping"_L1) == u"true");
            if (decimals > 0)
                c += u'.' + QString(minDecimals, u'0') + QString(decimals - minDecimals, u'#');
            x.skipCurrentElement();
        } else if (name == u"scientific-number") {
            const int decimals = number("decimal-places"_L1, 0);
            // Scientific defaults are one integer digit and at least one exponent digit, two when
            // unset. Example: 2 decimals gives "0.00E+00".
            c += integer(number("min-integer-digits"_L1, 1), a.value(NsNumber, "grouping"_L1) == u"true");
            if (decimals > 0)
                c += u'.' + QString(decimals, u'0');
            c += QStringLiteral("E+") + QString(std::max(1, number("min-exponent-digits"_L1, 2)), u'0');
            x.skipCurrentElement();
        } else if (name == u"fraction") {
            // The whole-number part appears only when the file asks for it, followed by a blank,
            // as in "# ?/?".
            if (Has(a, NsNumber, "min-integer-digits"_L1))
                c += integer(number("min-integer-digits"_L1, 0), false) + u' ';
            c += QString(std::max(1, number("min-numerator-digits"_L1, 1)), u'?') + u'/'
                + QString(std::max(1, number("min-denominator-digits"_L1, 1)), u'?');
            x.skipCurrentElement();
        } else if (name == u"text" || name == u"currency-symbol") {
            // readElementText leaves the reader on the element's end, so there is no skip here as
            // in the other branches.
            c += Literal(x.readElementText(QXmlStreamReader::IncludeChildElements), plain);
        } else if (name == u"text-content") {
            c += u'@';
            x.skipCurrentElement();
        } else if (name == u"day") {
            c += longForm ? QStringLiteral("dd") : QStringLiteral("d");
            x.skipCurrentElement();
        } else if (name == u"day-of-week") {
            c += longForm ? QStringLiteral("dddd") : QStringLiteral("ddd");
            x.skipCurrentElement();
        } else if (name == u"month") {
            // A textual month becomes mmm or mmmm, a numeric one m or mm.
            if (a.value(NsNumber, "textual"_L1) == u"true")
                c += longForm ? QStringLiteral("mmmm") : QStringLiteral("mmm");
            else
                c += longForm ? QStringLiteral("mm") : QStringLiteral("m");
            x.skipCurrentElement();
        } else if (name == u"year") {
            c += longForm ? QStringLiteral("yyyy") : QStringLiteral("yy");
            x.skipCurrentElement();
        } else if (name == u"hours") {
            const QString h = longForm ? QStringLiteral("hh") : QStringLiteral("h");
            c += wholeHours ? u'[' + h + u']' : h;
            x.skipCurrentElement();
        } else if (name == u"minutes") {
            c += longForm ? QStringLiteral("mm") : QStringLiteral("m");
            x.skipCurrentElement();
        } else if (name == u"seconds") {
            c += longForm ? QStringLiteral("ss") : QStringLiteral("s");
            if (const int decimals = number("decimal-places"_L1, 0); decimals > 0)
                c += u'.' + QString(decimals, u'0');
            x.skipCurrentElement();
        } else if (name == u"am-pm") {
            c += QStringLiteral("AM/PM");
            x.skipCurrentElement();
        } else {
            x.skipCurrentElement();
        }
    }
    // Only a code that is nothing but the general marker becomes empty; general mixed with other
    // parts keeps the word.
    if (c == QStringLiteral("General"))
        c.clear();
    return d;
}

// The format code of a data style: its title when the writer put the code there
// and the style says the same, else the code made from the style.
QString FormatCode(const DataStyle& d)
{
    // No title, or a title equal to the built code, leaves nothing to check.
    if (d.title.isEmpty() || d.title == d.code)
        return d.code;
    // The title is written back out as a data style and read again; it is used only if that round
    // trip gives the same code as the file's own style. The wrapper declares the prefixes the
    // written style uses.
    const QByteArray xml = "<s xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                           " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\">"
        + OdsDataStyle(QStringLiteral("t"), d.title) + "</s>";
    QXmlStreamReader x(xml);
    // The first call enters the wrapper, the second stands on the style element, which
    // ReadDataStyle expects. Any parse failure falls back to the built code.
    if (x.readNextStartElement() && x.readNextStartElement() && ReadDataStyle(x).code == d.code)
        return d.title;
    return d.code;
}

// A cell style as the file gives it; what it leaves unset comes from its parent.
struct StyleDef {
    QString parent;
    // Optional fields tell unset from a set default, so the nearest style that sets a value wins
    // when parents are merged.
    std::optional<QString> dataStyle;
    std::optional<CellStyle::Align> align;
    std::optional<bool> wrap, bold;
    // bordersSet marks the sides this style mentions at all; bordersOn marks which of those have a
    // line.
    std::uint8_t bordersSet = 0, bordersOn = 0;
};

StyleDef ReadCellStyle(QXmlStreamReader& x)
{
    StyleDef s;
    const QXmlStreamAttributes top = x.attributes();
    s.parent = top.value(NsStyle, "parent-style-name"_L1).toString();
    // Only a present data-style-name is taken, so an absent one can be inherited.
    if (Has(top, NsStyle, "data-style-name"_L1))
        s.dataStyle = top.value(NsStyle, "data-style-name"_L1).toString();
    std::optional<bool> alignFromValue;
    while (x.readNextStartElement()) {
        const QXmlStreamAttributes a = x.attributes();
        if (Is(x, NsStyle, u"table-cell-properties")) {
            if (Has(a, NsFo, "wrap-option"_L1))
                s.wrap = a.value(NsFo, "wrap-option"_L1) == u"wrap";
            if (Has(a, NsStyle, "text-align-source"_L1))
                alignFromValue = a.value(NsStyle, "text-align-source"_L1) == u"value-type";
            // Empty, none and hidden mean no line; any other border value counts as a line.
            auto line = [](QStringView v) { return !v.isEmpty() && v != u"none" && v != u"hidden"; };
            const struct {
                QLatin1StringView attr;
                std::uint8_t sides;
            } borders[] = {{"border"_L1, CellStyle::All},
                           {"border-left"_L1, CellStyle::Left},
                           {"border-top"_L1, CellStyle::Top},
                           {"border-right"_L1, CellStyle::Right},
                           {"border-bottom"_L1, CellStyle::Bottom}};
            // The array order, not the attribute order in the file, decides overlaps: fo:border
            // sets all sides first, and a side attribute then overrides it. Example: border "0.5pt
            // solid" with border-left "none" gives top, right and bottom on, left off but set.
            for (const auto& b : borders)
                if (Has(a, NsFo, b.attr)) {
                    s.bordersSet |= b.sides;
                    s.bordersOn = line(a.value(NsFo, b.attr)) ? std::uint8_t(s.bordersOn | b.sides)
                                                              : std::uint8_t(s.bordersOn & ~b.sides);
                }
        } else if (Is(x, NsStyle, u"paragraph-properties") && Has(a, NsFo, "text-align"_L1)) {
            const QStringView v = a.value(NsFo, "text-align"_L1);
            s.align = v == u"start" || v == u"left" ? CellStyle::Align::Left
                : v == u"center"                    ? CellStyle::Align::Center
                : v == u"end" || v == u"right"      ? CellStyle::Align::Right
                                                    : CellStyle::Align::General;
        } else if (Is(x, NsStyle, u"text-properties") && Has(a, NsFo, "font-weight"_L1)) {
            const QStringView v = a.value(NsFo, "font-weight"_L1);
            // "bold" or a numeric weight of 600 or more is bold; "normal" does not parse as a
            // number and reads as 0.
            s.bold = v == u"bold" || v.toInt() >= 600;
        }
        // Each child is skipped as a whole, so only the attributes of these direct children are
        // read.
        x.skipCurrentElement();
    }
    // Alignment by value type overrides any text-align given; a source of any other value keeps
    // it.
    if (alignFromValue.value_or(false))
        s.align = CellStyle::Align::General;
    return s;
}

// "of:=SUM([.A1:.A3])" → "=SUM(A1:A3)".
QString FormulaText(QStringView formula)
{
    QString text = formula.toString();
    // Only the "of:" form has its bracketed references rewritten; other formulas keep their text.
    if (text.startsWith(QStringLiteral("of:")))
        text = text.mid(3).remove(QStringLiteral("[.")).replace(QStringLiteral(":."), QStringLiteral(":")).remove(u']');
    // Cell formulas always start with "=".
    if (!text.startsWith(u'='))
        text.prepend(u'=');
    return text;
}

// "2026-12-13" or "2026-12-13T10:30:00.5" as days since 30 December 1899.
std::optional<double> DateDays(QStringView s)
{
    // Days count from 1899-12-30 with the time of day as a fraction. Example:
    // "1899-12-31T06:00:00" gives 1 + 21600 / 86400 = 1.25.
    const QDate date = QDate::fromString(s.left(10).toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    double seconds = 0;
    if (s.size() > 10) {
        // Anything after the date that does not begin with T rejects the value.
        if (s[10] != u'T')
            return std::nullopt;
        const QStringView t = s.mid(11);
        bool okH = false, okM = false, okS = true;
        // Hours sit at 0..1, minutes at 3..4 and seconds from 6 on; a trailing zone letter makes
        // the seconds fail to parse and the whole value nullopt.
        const int h = t.left(2).toInt(&okH);
        const int m = t.mid(3, 2).toInt(&okM);
        const double sec = t.size() > 6 ? t.mid(6).toDouble(&okS) : 0;
        if (!okH || !okM || !okS || !std::isfinite(sec))
            return std::nullopt;
        seconds = h * 3600 + m * 60 + sec;
    }
    return double(QDate(1899, 12, 30).daysTo(date)) + seconds / 86400.0;
}

// A duration "PT10H30M15.5S" (or "P1DT2H", "-PT1H") as days.
std::optional<double> DurationDays(QStringView s)
{
    bool negative = false;
    // A leading minus negates the whole duration.
    if (s.startsWith(u'-'))
        negative = true, s = s.mid(1);
    if (!s.startsWith(u'P'))
        return std::nullopt;
    double seconds = 0;
    qsizetype start = 1;
    // Digits, dots and commas collect until a unit letter; T only moves the start past itself.
    // Example: "PT1H30M" gives 3600 + 1800 = 5400 seconds, 0.0625 days.
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch.isDigit() || ch == u'.' || ch == u',')
            continue;
        if (ch == u'T') {
            start = i + 1;
            continue;
        }
        bool ok = false;
        // A comma is accepted as the decimal mark; an empty number before a letter, as in "PTH",
        // fails here.
        const double v = s.mid(start, i - start).toString().replace(u',', u'.').toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        switch (ch.unicode()) {
        case 'D':
            seconds += v * 86400;
            break;
        case 'H':
            seconds += v * 3600;
            break;
        case 'M':
            seconds += v * 60;
            break;
        case 'S':
            seconds += v;
            break;
        // Any unit letter other than D, H, M or S, years or weeks included, rejects the value.
        default:
            return std::nullopt;
        }
        start = i + 1;
    }
    return (negative ? -seconds : seconds) / 86400.0;
}

class OdsReader {
public:
    // Both files feed one reader, so styles read from styles.xml stay available while content.xml
    // is read.
    OdsReader(SheetBook& book) : m_book(book) { }

    void readStyles(QXmlStreamReader& x) { readDocument(x, false); }
    void readContent(QXmlStreamReader& x) { readDocument(x, true); }

private:
    // Scans every start element at any depth: data styles and cell styles in both files, tables
    // only in content. Each handler leaves the reader on its element's end before the scan goes
    // on.
    void readDocument(QXmlStreamReader& x, bool content)
    {
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = x.name();
            if (x.namespaceUri() == NsNumber && name.endsWith(u"-style")) {
                const QString styleName = x.attributes().value(NsStyle, "name"_L1).toString();
                // Stored as a finished format code under the style's name; a later style of the
                // same name replaces it.
                m_dataStyles[styleName] = FormatCode(ReadDataStyle(x));
            } else if (Is(x, NsStyle, u"style")) {
                readStyle(x);
            } else if (content && Is(x, NsTable, u"table")) {
                readTable(x);
            }
        }
    }

    void readStyle(QXmlStreamReader& x)
    {
        const QXmlStreamAttributes a = x.attributes();
        const QString name = a.value(NsStyle, "name"_L1).toString();
        const QStringView family = a.value(NsStyle, "family"_L1);
        // A new cell style can change how names already resolved come out, through a parent read
        // later, so both caches are dropped.
        if (family == u"table-cell") {
            m_styles[name] = ReadCellStyle(x);
            m_resolved.clear();
            m_lastStyleName.clear();
            return;
        }
        if (family == u"table-column") {
            while (x.readNextStartElement()) {
                if (Is(x, NsStyle, u"table-column-properties"))
                    if (const auto inches = Inches(x.attributes().value(NsStyle, "column-width"_L1))) {
                        const double chars = WidthCharactersFromInches(*inches);
                        // Widths outside 0..255 characters are not kept, and such columns keep
                        // their default width.
                        if (chars > 0 && chars <= 255)
                            m_columnWidths[name] = chars;
                    }
                x.skipCurrentElement();
            }
            return;
        }
        x.skipCurrentElement();
    }

    // Our style for a cell style of the file, by name; 0 for none or unknown.
    int style(QStringView name)
    {
        // Empty names and names already resolved skip the merge; the one-entry cache serves runs
        // of cells with the same style.
        if (name.isEmpty())
            return 0;
        if (name == m_lastStyleName)
            return m_lastStyle;
        m_lastStyleName = name.toString();
        const auto it = m_resolved.find(m_lastStyleName);
        if (it != m_resolved.end())
            return m_lastStyle = it->second;
        // Fields from the style, then from its parents (a few levels, no loops).
        StyleDef merged;
        QString at = m_lastStyleName;
        // Walks from the style up its parents, at most 16 levels so a loop of parent names ends; a
        // name with no definition stops the walk. The nearest style that sets a field supplies it.
        for (int depth = 0; depth < 16 && !at.isEmpty(); ++depth) {
            const auto def = m_styles.find(at);
            if (def == m_styles.end())
                break;
            const StyleDef& d = def->second;
            if (!merged.dataStyle)
                merged.dataStyle = d.dataStyle;
            if (!merged.align)
                merged.align = d.align;
            if (!merged.wrap)
                merged.wrap = d.wrap;
            if (!merged.bold)
                merged.bold = d.bold;
            // Borders merge side by side: a side takes its state from the first style that
            // mentions it. Example: child sets left off, parent sets all on; the parent adds top,
            // right and bottom.
            const std::uint8_t fresh = d.bordersSet & ~merged.bordersSet;
            merged.bordersOn |= d.bordersOn & fresh;
            merged.bordersSet |= fresh;
            at = d.parent;
        }
        CellStyle st;
        // A data style name the reader has not seen gives no number format.
        if (merged.dataStyle)
            if (const auto ds = m_dataStyles.find(*merged.dataStyle); ds != m_dataStyles.end())
                st.numberFormat = ds->second;
        st.align = merged.align.value_or(CellStyle::Align::General);
        st.wrap = merged.wrap.value_or(false);
        st.bold = merged.bold.value_or(false);
        st.borders = merged.bordersOn;
        // The book turns the finished style into its own index, which is cached under the file's
        // name.
        m_lastStyle = m_book.styleIndex(st);
        m_resolved.emplace(m_lastStyleName, m_lastStyle);
        return m_lastStyle;
    }

    void countCells(std::size_t n)
    {
        // The count runs over the whole file; passing MaxReadCells aborts the read.
        m_cells += n;
        if (m_cells > MaxReadCells)
            throw TooLargeFile();
    }

    void readTable(QXmlStreamReader& x)
    {
        // Tables past 1024 are consumed without being read.
        if (m_book.sheets.size() >= 1024) {
            x.skipCurrentElement();
            return;
        }
        const std::size_t index = m_book.sheets.size();
        // The sheet is created before any row, so a table without rows still gives an empty sheet.
        // Column styles and the row position start over per table.
        m_book.sheets.emplace_back().name = x.attributes().value(NsTable, "name"_L1).toString();
        m_columnStyles.clear();
        int column = 0;
        m_row = 0;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && Is(x, NsTable, u"table"))
                return;
            if (token != QXmlStreamReader::StartElement)
                continue;
            // Groups of rows and columns and header rows only wrap them.
            if (x.namespaceUri() != NsTable) {
                x.skipCurrentElement();
            } else if (x.name() == u"table-column") {
                const QXmlStreamAttributes a = x.attributes();
                // The count is cut so column never passes MaxColumns; once it is reached, n is 0
                // and the element adds nothing.
                const int n = std::min(Repeat(a.value(NsTable, "number-columns-repeated"_L1), MaxColumns), MaxColumns - column);
                const auto width = m_columnWidths.find(a.value(NsTable, "style-name"_L1).toString());
                const int cellStyle = style(a.value(NsTable, "default-cell-style-name"_L1));
                if (width != m_columnWidths.end()) {
                    // Each width written is counted against the cell limit, so a huge repeat of
                    // widths is refused like one of cells.
                    countCells(std::size_t(std::max(n, 0)));
                    for (int c = column; c < column + n; ++c)
                        m_book.sheets[index].columnWidths[c] = width->second;
                }
                // Columns with a default cell style record it for cells that name no style of
                // their own.
                if (cellStyle != 0) {
                    if (int(m_columnStyles.size()) < column + n)
                        m_columnStyles.resize(std::size_t(column + n), 0);
                    std::fill(m_columnStyles.begin() + column, m_columnStyles.begin() + column + n, cellStyle);
                }
                column += std::max(n, 0);
                x.skipCurrentElement();
            } else if (x.name() == u"table-row") {
                readRow(x, m_book.sheets[index]);
            } else if (x.name() == u"table") {
                x.skipCurrentElement(); // a table inside a cell
            }
        }
    }

    void readRow(QXmlStreamReader& x, Sheet& sheet)
    {
        const QXmlStreamAttributes ra = x.attributes();
        // A repeated row is read once and written rows times.
        const int rows = Repeat(ra.value(NsTable, "number-rows-repeated"_L1), MaxRows);
        const int rowStyle = style(ra.value(NsTable, "default-cell-style-name"_L1));
        m_entries.clear();
        int column = 0;
        while (x.readNextStartElement()) {
            // Only cells and covered cells (those under a merged area) take a column; anything
            // else in the row is skipped.
            if (x.namespaceUri() != NsTable || (x.name() != u"table-cell" && x.name() != u"covered-table-cell")) {
                x.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = x.attributes();
            const int n = Repeat(a.value(NsTable, "number-columns-repeated"_L1), MaxColumns);
            const QStringView ownStyle = a.value(NsTable, "style-name"_L1);
            Cell cell;
            readCell(x, a, cell);
            cell.style = style(ownStyle);
            // Whether an empty cell is kept depends on its own style only, before any row or
            // column default applies. Example: an empty styled cell repeated 16384 times in one
            // row is 16384 > 1024 and is dropped.
            const bool keep = !cell.isEmpty() || (cell.style != 0 && qint64(n) * rows <= MaxStyledEmptyRun);
            for (int c = column; keep && c < column + n && c < MaxColumns; ++c) {
                // A cell without its own style takes the row's default, else its column's, else
                // none.
                if (ownStyle.isEmpty())
                    cell.style = rowStyle != 0 ? rowStyle : c < int(m_columnStyles.size()) ? m_columnStyles[std::size_t(c)] : 0;
                m_entries.push_back(Sheet::Entry{c, cell});
            }
            // The column advances even for cells not kept, so later cells land in the right place.
            column = std::min(column + n, MaxColumns);
        }
        // The whole repeat is counted first: a refused file allocates nothing for it.
        countCells(m_entries.size() * std::size_t(std::min(rows, MaxRows - m_row)));
        // Example: 3 entries in a row repeated 1000 times count 3000 cells above, then write 3000.
        for (int r = m_row; !m_entries.empty() && r < m_row + rows && r < MaxRows; ++r) {
            for (const Sheet::Entry& e : m_entries)
                sheet.at(r, e.column) = e.cell;
        }
        // Empty rows still advance the row position, clamped at MaxRows.
        m_row = std::min(m_row + rows, MaxRows);
    }

    // A cell's value by its value type; the reader is left on the cell's end.
    void readCell(QXmlStreamReader& x, const QXmlStreamAttributes& a, Cell& cell)
    {
        // The value type decides how the number is found; dates and times become day counts,
        // booleans 1 or 0 from "true" or "1".
        const QStringView type = a.value(NsOffice, "value-type"_L1);
        const QStringView formula = a.value(NsTable, "formula"_L1);
        std::optional<double> number;
        bool ok = false;
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            const double v = a.value(NsOffice, "value"_L1).toDouble(&ok);
            if (ok && std::isfinite(v))
                number = v;
        } else if (type == u"date") {
            number = DateDays(a.value(NsOffice, "date-value"_L1));
        } else if (type == u"time") {
            number = DurationDays(a.value(NsOffice, "time-value"_L1));
        } else if (type == u"boolean") {
            const QStringView b = a.value(NsOffice, "boolean-value"_L1);
            number = b == u"true" || b == u"1" ? 1.0 : 0.0;
        }
        // A formula whose cached value is a number keeps that value as its number.
        if (number) {
            x.skipCurrentElement();
            cell.type = formula.isEmpty() ? Cell::Type::Number : Cell::Type::Formula;
            cell.number = *number;
        } else {
            // A text (or a value that would not read, as the cell shows it).
            QString text = Has(a, NsOffice, "string-value"_L1) ? a.value(NsOffice, "string-value"_L1).toString() : QString();
            const QString shown = readText(x);
            if (text.isEmpty())
                text = shown;
            // A formula with a text or unreadable result keeps that text as its result.
            if (!formula.isEmpty()) {
                cell.type = Cell::Type::Formula;
                cell.formulaIsText = true;
                cell.formulaText = text;
            } else if (!text.isEmpty() || type == u"string") {
                cell.type = text.isEmpty() ? Cell::Type::Empty : Cell::Type::Text;
                cell.text = text;
            }
        }
        // For every formula cell, text holds the formula itself in "=" form.
        if (cell.type == Cell::Type::Formula)
            cell.text = FormulaText(formula);
    }

    // The text of a cell's paragraphs, one line each: blanks (text:s), tabs and
    // line breaks as written; other white space folds to one blank, none at a
    // paragraph's ends. Comments and drawings in the cell are left out.
    QString readText(QXmlStreamReader& x)
    {
        QString text;
        int paragraphs = 0;
        // depth counts text elements open inside the cell; an end element at depth 0 is the cell's
        // own end and stops the read.
        int depth = 0; // elements open inside the cell
        int paragraphDepth = -1; // depth of the open paragraph
        bool blank = false; // white space seen and not yet written
        bool started = false; // the paragraph has given something
        // Folded white space is written as one blank only between pieces of content, so a
        // paragraph's leading and trailing blanks never appear. Example: "  a \n b  " gives "a b".
        auto pending = [&] {
            if (blank && started)
                text += u' ';
            blank = false;
            started = true;
        };
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    break;
                // Closing the paragraph element itself drops depth below paragraphDepth and ends
                // the paragraph.
                if (--depth < paragraphDepth)
                    paragraphDepth = -1;
                continue;
            }
            if (token == QXmlStreamReader::Characters) {
                // Characters outside a paragraph are ignored.
                if (paragraphDepth < 0)
                    continue;
                for (QChar ch : x.text()) {
                    if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r') {
                        blank = true;
                    } else {
                        pending();
                        text += ch;
                    }
                }
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (x.namespaceUri() != NsText) { // office:annotation, draw:frame
                x.skipCurrentElement();
                continue;
            }
            const QStringView name = x.name();
            if (paragraphDepth < 0) {
                // Each paragraph or heading after the first starts a new line; other text elements
                // directly in the cell are skipped.
                if (name == u"p" || name == u"h") {
                    if (paragraphs++ > 0)
                        text += u'\n';
                    paragraphDepth = ++depth;
                    blank = started = false;
                } else {
                    x.skipCurrentElement();
                }
                continue;
            }
            if (name == u"s") {
                bool ok = false;
                const int n = x.attributes().value(NsText, "c"_L1).toInt(&ok);
                // The count is clamped to 1..65535 and added to a total over the whole file, which
                // aborts the read once past MaxExpandedBlanks.
                const int count = ok ? std::clamp(n, 1, 65535) : 1;
                m_blanks += count;
                if (m_blanks > MaxExpandedBlanks)
                    throw TooLargeFile();
                // Written blanks count as content, so blanks folded before them still become one
                // blank.
                pending();
                text += QString(count, u' ');
                x.skipCurrentElement();
            } else if (name == u"tab" || name == u"line-break") {
                pending();
                text += name == u"tab" ? u'\t' : u'\n';
                x.skipCurrentElement();
            } else if (name == u"note" || name == u"ruby-text") {
                x.skipCurrentElement();
            } else {
                // Their end element brings depth back down.
                ++depth; // spans, links, fields: their text counts
            }
        }
        return text;
    }

    SheetBook& m_book;
    // Format code by data style name.
    std::unordered_map<QString, QString> m_dataStyles;
    // Cell styles as read, merged with their parents only when first used.
    std::unordered_map<QString, StyleDef> m_styles;
    // Width in characters by column style name.
    std::unordered_map<QString, double> m_columnWidths;
    // Book style index by cell style name; cleared when any cell style is added.
    std::unordered_map<QString, int> m_resolved;
    QString m_lastStyleName;
    int m_lastStyle = 0;
    // Default style index per column of the current table, 0 where none.
    std::vector<int> m_columnStyles;
    // The current row's kept cells, reused for each repeat of the row.
    std::vector<Sheet::Entry> m_entries;
    // The next row to fill in the current table.
    int m_row = 0;
    // Cells counted and blanks expanded over the whole file, checked against their limits.
    std::size_t m_cells = 0;
    qint64 m_blanks = 0;
};

} // namespace

SheetBook ReadOds(const QByteArray& bytes, const QString& fileName)
{
    const ZipBytes archive(bytes);
    zip_t* zip = archive.get();
    // An archive that does not open as a zip is reported as damaged.
    if (!zip)
        throw SheetError(SheetMsg::Damaged.arg(fileName));

    SheetBook book;
    OdsReader reader(book);
    // One budget of unpacked bytes shared by both entries.
    qint64 unpacked = 0;
    try {
        // The common styles first: the cells' styles may name them as parents.
        for (const char* part : {"styles.xml", "content.xml"}) {
            ZipEntry entry(zip, part, unpacked);
            if (!entry.found()) {
                // styles.xml may be absent; content.xml may not.
                if (std::strcmp(part, "styles.xml") == 0)
                    continue;
                throw SheetError(SheetMsg::Damaged.arg(fileName));
            }
            QXmlStreamReader x(&entry);
            if (std::strcmp(part, "styles.xml") == 0)
                reader.readStyles(x);
            else
                reader.readContent(x);
            // Checked before the XML error so a stream stopped by the limit is reported as too
            // large rather than damaged.
            if (entry.tooLarge())
                throw TooLargeFile();
            if (x.hasError())
                throw SheetError(SheetMsg::Damaged.arg(fileName));
        }
    } catch (const TooLargeFile&) {
        // Only the limits become TooLarge; other errors pass through unchanged.
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    }
    return book;
}

} // namespace sheets::files
