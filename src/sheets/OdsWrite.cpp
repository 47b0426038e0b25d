// Writing .ods: a zip (libzip) of the OpenDocument spreadsheet XML.

#include "sheets/SheetFiles.h"

#include "sheets/FormatCode.h"
#include "sheets/OdsFormat.h"

#include <zip.h>

#include <QByteArray>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace sheets::files {

namespace {

void Escape(QByteArray& out, const QString& text)
{
    // Works on the UTF-8 bytes: every byte of a multibyte character is 0x80 or above and passes
    // the check once cast to unsigned, so only ASCII control bytes are dropped, tab and line feed
    // among them. The apostrophe is left as is, which is fine in text and in the double-quoted
    // values Attr writes.
    const QByteArray u = text.toUtf8();
    for (char ch : u) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters are not allowed in XML.
            if (static_cast<unsigned char>(ch) >= 0x20)
                out += ch;
        }
    }
}

// A cell text as paragraphs: runs of blanks, tabs and line breaks are written
// as elements, so the text reads back exactly.
void TextParagraphs(QByteArray& out, const QString& text)
{
    // Carriage returns are dropped and each line feed starts a new paragraph, so "a\r\nb" gives
    // two text:p elements. Tabs and line feeds must be handled here because Escape would drop
    // them.
    const QStringList paragraphs = QString(text).remove(u'\r').split(u'\n');
    for (const QString& p : paragraphs) {
        out += "<text:p>";
        QString run;
        int i = 0;
        while (i < p.size()) {
            if (p[i] == u'\t') {
                Escape(out, run), run.clear();
                out += "<text:tab/>";
                ++i;
            } else if (p[i] == u' ' && (i == 0 || i + 1 == p.size() || p[i + 1] == u' ')) {
                // A blank that XML would fold away: at either end or in a run.
                Escape(out, run), run.clear();
                // Takes the whole run of blanks, so i ends on the first character after it.
                int n = 0;
                while (i < p.size() && p[i] == u' ')
                    ++n, ++i;
                out += n == 1 ? QByteArray("<text:s/>") : "<text:s text:c=\"" + QByteArray::number(n) + "\"/>";
            } else {
                run += p[i++];
            }
        }
        // Writes whatever follows the last tab or blank run; for an empty line this writes
        // nothing, leaving an empty paragraph.
        Escape(out, run);
        out += "</text:p>";
    }
}

// Gives ` name="value"` with a leading space, so calls can be appended straight after an element
// name or another attribute.
QByteArray Attr(const char* name, const QString& value)
{
    QByteArray out = QByteArray(" ") + name + "=\"";
    Escape(out, value);
    return out + "\"";
}

// Literal text of a format code: quoted parts and backslash escapes unwrapped.
QString Unquote(const QString& code)
{
    QString s;
    // For `0.00" kg"`, this gives `0.00 kg`. A backslash takes the next character as is, so `\%`
    // gives `%`.
    for (int i = 0; i < code.size(); ++i) {
        if (code[i] == u'"') {
            // A quote with no closing quote takes the rest of the code as literal text.
            while (++i < code.size() && code[i] != u'"')
                s += code[i];
        } else if (code[i] == u'\\' && i + 1 < code.size()) {
            s += code[++i];
        } else {
            s += code[i];
        }
    }
    return s;
}

// Null for General, and callers use that to leave out both the align-source attribute and the
// paragraph properties.
const char* AlignValue(CellStyle::Align a)
{
    switch (a) {
    case CellStyle::Align::Left:
        return "start";
    case CellStyle::Align::Center:
        return "center";
    case CellStyle::Align::Right:
        return "end";
    case CellStyle::Align::General:
        break;
    }
    return nullptr;
}

// Writes one automatic cell style "ce<i>" for each book style, plus its data style "N<i>" when the
// number format needs one. For example, i = 3 gives "N3" and "ce3". WriteSheet refers to a cell's
// style by the same number.
QByteArray CellStyles(const SheetBook& book)
{
    QByteArray out;
    // Starts at 1: style 0 is the default, and WriteSheet writes no style name for cells that have
    // it.
    for (std::size_t i = 1; i < book.styles.size(); ++i) {
        const CellStyle& st = book.styles[i];
        const QString dataName = QStringLiteral("N%1").arg(i);
        // Written just before the cell style that names it. It is empty for the general format, in
        // which case no data-style-name is set.
        const QByteArray data = OdsDataStyle(dataName, st.numberFormat);
        const bool hasData = !data.isEmpty();
        out += data;
        out += "<style:style style:name=\"ce" + QByteArray::number(qulonglong(i))
            + "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
        if (hasData)
            out += Attr("style:data-style-name", dataName);
        out += "><style:table-cell-properties";
        // Thick wins over medium, and medium over thin, for each side bit. A side drawn at all is
        // decided by the borders bit below.
        const auto line = [&st](std::uint8_t side) -> const char* {
            return (st.thick & side) ? "2.49pt solid #000000"
                : (st.medium & side) ? "1.76pt solid #000000"
                                     : "0.74pt solid #000000";
        };
        if (st.borders & CellStyle::Left)
            out += QByteArray(" fo:border-left=\"") + line(CellStyle::Left) + "\"";
        if (st.borders & CellStyle::Top)
            out += QByteArray(" fo:border-top=\"") + line(CellStyle::Top) + "\"";
        if (st.borders & CellStyle::Right)
            out += QByteArray(" fo:border-right=\"") + line(CellStyle::Right) + "\"";
        if (st.borders & CellStyle::Bottom)
            out += QByteArray(" fo:border-bottom=\"") + line(CellStyle::Bottom) + "\"";
        if (st.wrap)
            out += " fo:wrap-option=\"wrap\"";
        // Without "fix", the alignment would follow the value type and the fixed alignment below
        // would not apply.
        if (AlignValue(st.align))
            out += " style:text-align-source=\"fix\"";
        out += "/>";
        if (const char* a = AlignValue(st.align))
            out += QByteArray("<style:paragraph-properties fo:text-align=\"") + a + "\"/>";
        if (st.bold)
            out += "<style:text-properties fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"/>";
        out += "</style:style>";
    }
    return out;
}

// For sheet 1, column 4, this gives "co1_4". The column style and the column element that uses it
// are built from this same name.
QByteArray ColumnStyleName(std::size_t sheet, int column)
{
    return "co" + QByteArray::number(qulonglong(sheet)) + "_" + QByteArray::number(column);
}

// Declares the loext namespace, because OdsDataStyle writes loext:min-decimal-places into these
// automatic styles.
const char* ContentHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<office:document-content"
                          " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                          " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                          " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                          " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                          " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                          " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
                          " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\""
                          " office:version=\"1.3\">";

// Defines "Default", the parent style that every ce style names.
const char* StylesXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<office:document-styles"
                        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                        " office:version=\"1.3\"><office:styles>"
                        "<style:style style:name=\"Default\" style:family=\"table-cell\"/>"
                        "</office:styles></office:document-styles>";

// Lists content.xml and styles.xml, the two XML parts WriteOds adds besides the manifest.
const char* ManifestXml
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\""
      " manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";

const char* MimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Writes one table:table: its column elements first, then its rows. rowDone is called once for
// every row below rowCount(), empty ones included, so progress reaches the total.
void WriteSheet(QByteArray& out, const Sheet& sheet, std::size_t index, const QString& name, const std::function<void()>& rowDone)
{
    out += "<table:table" + Attr("table:name", name) + ">";
    // Columns: one element per column up to the last one used or sized.
    int columns = sheet.columnCount();
    // Sized columns past the data still get elements. With data in 3 columns and a width only at
    // column 5, this gives 6 columns: one element repeated 5 times, then co<i>_5.
    if (!sheet.columnWidths.empty())
        columns = std::max(columns, sheet.columnWidths.rbegin()->first + 1);
    int plain = 0;
    // Merges consecutive unsized columns into one element carrying a repeat count.
    auto flushPlain = [&] {
        if (plain > 0)
            out += plain == 1 ? QByteArray("<table:table-column/>")
                              : "<table:table-column table:number-columns-repeated=\"" + QByteArray::number(plain) + "\"/>";
        plain = 0;
    };
    for (int c = 0; c < columns; ++c) {
        if (sheet.columnWidths.count(c)) {
            flushPlain();
            out += "<table:table-column table:style-name=\"" + ColumnStyleName(index, c) + "\"/>";
        } else {
            ++plain;
        }
    }
    flushPlain();
    // A table needs at least one column, so an empty sheet still gets one.
    if (columns == 0)
        out += "<table:table-column/>";

    int emptyRows = 0;
    // Consecutive empty rows become a single row repeated n times, each holding one empty cell.
    auto flushRows = [&] {
        if (emptyRows > 0) {
            out += "<table:table-row";
            if (emptyRows > 1)
                out += " table:number-rows-repeated=\"" + QByteArray::number(emptyRows) + "\"";
            out += "><table:table-cell/></table:table-row>";
        }
        emptyRows = 0;
    };
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const auto& row = sheet.row(r);
        if (row.empty()) {
            ++emptyRows;
            rowDone();
            continue;
        }
        flushRows();
        out += "<table:table-row>";
        int next = 0;
        for (const Sheet::Entry& e : row) {
            // The gap is counted from the column after the previous entry. With entries at columns
            // 0 and 3, next is 1, so one empty cell repeated 2 times is written before column 3.
            if (e.column > next) {
                const int gap = e.column - next;
                out += gap == 1 ? QByteArray("<table:table-cell/>")
                                : "<table:table-cell table:number-columns-repeated=\"" + QByteArray::number(gap) + "\"/>";
            }
            next = e.column + 1;
            const Cell& c = e.cell;
            out += "<table:table-cell";
            if (c.style > 0)
                out += " table:style-name=\"ce" + QByteArray::number(c.style) + "\"";
            // Formulas are written by their cached result only: a number result as a float, a text
            // result as a string. A non-finite number, or any other cell type, becomes an empty
            // cell that keeps only its style.
            const bool number = (c.type == Cell::Type::Number || (c.type == Cell::Type::Formula && !c.formulaIsText))
                && std::isfinite(c.number);
            if (number) {
                // 17 significant digits are enough for every double to read back with the same
                // value.
                out += " office:value-type=\"float\" office:value=\"" + QByteArray::number(c.number, 'g', 17) + "\"/>";
            } else if (c.type == Cell::Type::Text || (c.type == Cell::Type::Formula && c.formulaIsText)) {
                out += " office:value-type=\"string\">";
                TextParagraphs(out, c.type == Cell::Type::Text ? c.text : c.formulaText);
                out += "</table:table-cell>";
            } else {
                out += "/>";
            }
        }
        out += "</table:table-row>";
        rowDone();
    }
    flushRows();
    if (sheet.rowCount() == 0)
        out += "<table:table-row><table:table-cell/></table:table-row>";
    out += "</table:table>";
}

} // namespace

// The number style of a format code ("#0.00", "#,##0.00 \"руб.\"", "0.####",
// "0%", "@", "dd.mm.yyyy"), written as an OpenDocument data style named name.
// Only the first section of the code is used. Empty for the general format.
QByteArray OdsDataStyle(const QString& name, const QString& fullCode)
{
    // Only the part before the first ";" is used, so "#,##0.00;(#,##0.00)" is treated as
    // "#,##0.00".
    const QString code = fullCode.section(u';', 0, 0);
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return {};
    QByteArray out;
    const QByteArray n = Attr("style:name", name) + Attr("number:title", fullCode);
    // "@" shows the cell content as text.
    if (code == QStringLiteral("@")) {
        out += "<number:text-style" + n + "><number:text-content/></number:text-style>";
        return out;
    }

    // Every date part becomes an element and every literal becomes number:text. A length of 2 or
    // more makes day, month, hour, minute and second long; a year needs 3 or more; a month name or
    // weekday needs 4 or more.
    if (IsDateFormat(code)) {
        QByteArray body;
        bool date = false;
        const QByteArray longStyle = " number:style=\"long\"";
        for (const DatePart& p : DateParts(code)) {
            const QByteArray style = p.length >= 2 ? longStyle : QByteArray();
            using K = DatePart::Kind;
            switch (p.kind) {
            case K::Day:
                body += "<number:day" + style + "/>";
                date = true;
                break;
            case K::DayOfWeek:
                body += "<number:day-of-week" + QByteArray(p.length >= 4 ? longStyle : "") + "/>";
                date = true;
                break;
            case K::Month:
                body += "<number:month" + style + "/>";
                date = true;
                break;
            case K::MonthName:
                body += "<number:month number:textual=\"true\"" + QByteArray(p.length >= 4 ? longStyle : "") + "/>";
                date = true;
                break;
            case K::Year:
                body += "<number:year" + QByteArray(p.length >= 3 ? longStyle : "") + "/>";
                date = true;
                break;
            case K::Hour:
                body += "<number:hours" + style + "/>";
                break;
            case K::Minute:
                body += "<number:minutes" + style + "/>";
                break;
            case K::Second:
                body += "<number:seconds" + style + "/>";
                break;
            case K::Literal:
                body += "<number:text>";
                Escape(body, p.literal);
                body += "</number:text>";
                break;
            }
        }
        // Any day, weekday, month or year part makes this a date style; otherwise, as with "h:mm",
        // it is a time style.
        const char* tag = date ? "number:date-style" : "number:time-style";
        out += QByteArray("<") + tag + n + ">" + body + "</" + tag + ">";
        return out;
    }

    // Numbers: literal prefix, the digits part, literal suffix.
    int first = -1, last = -1;
    // Finds the first and last digit-pattern characters outside quoted parts; a quote with no
    // closing quote ends the scan.
    for (int i = 0; i < code.size(); ++i) {
        if (code[i] == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
            continue;
        }
        // A comma counts only after the first digit character, so a comma in the prefix stays
        // literal text.
        if (code[i] == u'0' || code[i] == u'#' || code[i] == u'.' || (code[i] == u',' && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // For example a code of only quoted text: the style shows that text in place of the value.
    if (first < 0) { // no digits at all: a text that replaces the number
        out += "<number:number-style" + n + "><number:text>";
        Escape(out, Unquote(code));
        out += "</number:text></number:number-style>";
        return out;
    }
    QString prefix = Unquote(code.left(first));
    QString suffix = Unquote(code.mid(last + 1));
    // For "#,##0.00" the whole part is "#,##0" and the fraction is "00". That gives 2 decimals
    // with a minimum of 2, one minimum integer digit, and grouping on.
    const QString digits = code.mid(first, last - first + 1);
    // A percent sign in the prefix or the suffix makes a percentage style. The sign itself is
    // still written as text, so "0%" gives digits "0" and text "%".
    const bool percent = suffix.contains(u'%') || prefix.contains(u'%');
    const int point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const int minInteger = int(whole.count(u'0'));
    const int minDecimals = int(fraction.count(u'0'));
    const int decimals = int(fraction.count(u'0') + fraction.count(u'#'));
    const bool grouping = whole.contains(u',');

    const char* tag = percent ? "number:percentage-style" : "number:number-style";
    out += QByteArray("<") + tag + n + ">";
    auto text = [&](const QString& t) {
        if (!t.isEmpty()) {
            out += "<number:text>";
            Escape(out, t);
            out += "</number:text>";
        }
    };
    text(prefix);
    out += "<number:number number:decimal-places=\"" + QByteArray::number(decimals) + "\"";
    // Optional decimals such as "0.####" give 4 places with a minimum of 0. The minimum is written
    // both as the standard attribute and as the loext one.
    if (minDecimals != decimals)
        out += " number:min-decimal-places=\"" + QByteArray::number(minDecimals) + "\" loext:min-decimal-places=\""
            + QByteArray::number(minDecimals) + "\"";
    out += " number:min-integer-digits=\"" + QByteArray::number(minInteger) + "\"";
    if (grouping)
        out += " number:grouping=\"true\"";
    out += "/>";
    text(suffix);
    out += QByteArray("</") + tag + ">";
    return out;
}

QByteArray OdsColumnWidth(double characters)
{
    const double pixels = std::floor(characters * 7.0 + 5.0 + 0.5);
    return QByteArray::number(pixels / 96.0, 'f', 4) + "in";
}

double WidthCharactersFromInches(double inches)
{
    return std::round(std::max(0.0, inches * 96 - 5) / 7 * 100) / 100;
}

// Builds the whole content.xml in memory: column styles and cell styles first, then each sheet. It
// then writes the zip, putting mimetype first.
void WriteOds(const SheetBook& book, const QString& path, const RowProgress& progress)
{
    QByteArray content;
    std::size_t cells = 0;
    for (const Sheet& s : book.sheets)
        cells += s.cellCount();
    // A rough guess of 64 bytes per cell, to avoid repeated growth of the buffer.
    content.reserve(qsizetype(4096 + cells * 64));
    content += ContentHead;
    content += "<office:automatic-styles>";
    // One column style for each sized column. The names come from ColumnStyleName, matching those
    // WriteSheet writes.
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        for (const auto& [column, width] : book.sheets[i].columnWidths)
            content += "<style:style style:name=\"" + ColumnStyleName(i, column)
                + "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" + OdsColumnWidth(width)
                + "\"/></style:style>";
    content += CellStyles(book);
    content += "</office:automatic-styles><office:body><office:spreadsheet>";
    // progress, when set, gets the running row count and the book's total, once per row.
    const int total = BookRowCount(book);
    int done = 0;
    const std::function<void()> rowDone = [&] {
        if (progress)
            progress(++done, total);
    };
    QStringList used;
    // A book with no sheets still gets one blank sheet, since a spreadsheet needs at least one
    // table.
    const std::size_t sheetCount = std::max<std::size_t>(book.sheets.size(), 1);
    for (std::size_t i = 0; i < sheetCount; ++i) {
        static const Sheet blank;
        const Sheet& sheet = i < book.sheets.size() ? book.sheets[i] : blank;
        QString name = ValidSheetName(sheet.name);
        // Names are compared without regard to case. A second "Data" becomes "Data (2)". The base
        // is cut to 26 characters, so even a suffix like " (10)" keeps the name to at most 31.
        for (int n = 2; used.contains(name, Qt::CaseInsensitive); ++n)
            name = ValidSheetName(sheet.name).left(26) + QStringLiteral(" (%1)").arg(n);
        used << name;
        WriteSheet(content, sheet, i, name, rowDone);
    }
    content += "</office:spreadsheet></office:body></office:document-content>";

    int error = 0;
    // ZIP_TRUNCATE replaces any existing file at path instead of adding to it.
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("zip_open");
    auto add = [&](const char* name, const char* data, std::size_t size, bool store) {
        // With freep 0, libzip reads the data in place without copying or freeing it. The buffers
        // must live until zip_close, which content and the static strings do.
        zip_source_t* src = zip_source_buffer(z, data, size, 0);
        if (!src)
            throw std::runtime_error("zip_source_buffer");
        const zip_int64_t idx = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // libzip frees a source only when zip_file_add succeeds, so on failure it is freed
            // here.
            zip_source_free(src);
            throw std::runtime_error("zip_file_add");
        }
        if (store) // "mimetype" comes first and uncompressed, so the kind of file shows at its start
            zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    };
    try {
        add("mimetype", MimeType, std::strlen(MimeType), true);
        add("META-INF/manifest.xml", ManifestXml, std::strlen(ManifestXml), false);
        add("styles.xml", StylesXml, std::strlen(StylesXml), false);
        add("content.xml", content.constData(), std::size_t(content.size()), false);
    } catch (...) {
        // Drops the archive without writing it, then rethrows the first error.
        zip_discard(z);
        throw;
    }
    if (zip_close(z) != 0) {
        // The message is taken before zip_discard, which frees z.
        const std::string reason = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error(reason);
    }
}

} // namespace sheets::files
