/*
 * Builds small .docx, .odt and .rtf templates from literal XML text for the template tests, and
 * reads filled Word and Writer documents back into plain paragraphs and table rows. The Word* and
 * Writer* helpers return body fragments that nest: a table cell given as ready paragraph markup is
 * used as is, and any other cell text is wrapped into one plain paragraph. Docx and Odt then wrap
 * the body in minimal package parts and zip them with templates::WritePackage. Read unpacks with
 * templates::ReadPackage, takes the main part and walks it with QXmlStreamReader into a ReadBack.
 * ReadBack::markersLeft then looks for any "<NAME>" that survived filling.
 */
#include "TemplateFixtures.h"

#include "print/templates/TemplatePackage.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace fixtures {

using templates::PackageEntry;

// Escapes only &, < and >. The & goes first so that the & of the entities inserted next is not
// escaped again: "<a&b>" becomes "&lt;a&amp;b&gt;". Quotes stay as they are; in this file the
// result is only placed in element text, never in an attribute.
QString Escape(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QString WordRuns(const QStringList& runs)
{
    // Every Word paragraph carries the same left justification property, and all runs follow it
    // inside one w:p.
    QString p = QStringLiteral("<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>");
    // Starts plain, so runs 1, 3, 5… have no run properties and runs 2, 4… carry w:b. {"<N", "U",
    // "M>"} gives plain, bold, plain.
    bool bold = false;
    for (const QString& r : runs) {
        // Alternate formatting, as a word processor splits a marker typed in pieces.
        p += QStringLiteral("<w:r>") + (bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString())
            + QStringLiteral("<w:t xml:space=\"preserve\">") + Escape(r) + QStringLiteral("</w:t></w:r>");
        bold = !bold;
    }
    return p + QStringLiteral("</w:p>");
}

QString WordP(const QString& text)
{
    // One run gives one plain paragraph. An empty string still gives a paragraph with one empty
    // w:t.
    return WordRuns({text});
}

QString WordTable(const QList<QStringList>& rows)
{
    // The table width is auto and every cell gets a fixed width of 1500 dxa. The reader only needs
    // the tr and p elements to rebuild rows.
    QString t = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>");
    for (const QStringList& row : rows) {
        t += QStringLiteral("<w:tr>");
        // A cell string starting with "<w:p" is taken as ready paragraph markup, such as WordRuns
        // output, and is inserted unescaped. Any other text is escaped into one plain paragraph.
        for (const QString& cell : row)
            t += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"1500\" w:type=\"dxa\"/></w:tcPr>")
                + (cell.startsWith(QLatin1String("<w:p")) ? cell : WordP(cell)) + QStringLiteral("</w:tc>");
        t += QStringLiteral("</w:tr>");
    }
    return t + QStringLiteral("</w:tbl>");
}

QByteArray Docx(const QString& body)
{
    // Wraps the body in w:document/w:body and adds an empty w:sectPr as the last body child.
    const QString document
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "<w:body>%1<w:sectPr/></w:body></w:document>")
              .arg(body);
    // Three parts form the package: content types with an override for the main part, the package
    // relationship pointing at word/document.xml, and the document itself. Every entry's flag is
    // false here; in Odt, only mimetype gets true.
    const QList<PackageEntry> entries{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>",
         false},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>",
         false},
        {QStringLiteral("word/document.xml"), document.toUtf8(), false}};
    return templates::WritePackage(entries);
}

QString WriterSpans(const QStringList& spans)
{
    // Every Writer paragraph uses style P1. Spans use T1, which Odt declares as bold in
    // content.xml's automatic styles.
    QString p = QStringLiteral("<text:p text:style-name=\"P1\">");
    // Starts bare, so {"<N", "U", "M>"} gives "&lt;N", then a T1 span with "U", then "M&gt;" bare.
    bool span = false;
    for (const QString& s : spans) {
        p += span ? QStringLiteral("<text:span text:style-name=\"T1\">") + Escape(s) + QStringLiteral("</text:span>") : Escape(s);
        span = !span;
    }
    return p + QStringLiteral("</text:p>");
}

QString WriterP(const QString& text)
{
    return WriterSpans({text});
}

QString WriterTable(const QList<QStringList>& rows)
{
    // The column declaration repeats the size of the first row, and an empty table still declares
    // one column. LineRows, for example, gives number-columns-repeated="6".
    const int columns = rows.isEmpty() ? 1 : int(rows.first().size());
    QString t = QStringLiteral("<table:table table:name=\"Таблица1\"><table:table-column table:number-columns-repeated=\"%1\"/>")
                    .arg(columns);
    for (const QStringList& row : rows) {
        t += QStringLiteral("<table:table-row>");
        // As in WordTable, a cell starting with "<text:p" is used verbatim, and any other cell is
        // wrapped by WriterP.
        for (const QString& cell : row)
            t += QStringLiteral("<table:table-cell office:value-type=\"string\">")
                + (cell.startsWith(QLatin1String("<text:p")) ? cell : WriterP(cell)) + QStringLiteral("</table:table-cell>");
        t += QStringLiteral("</table:table-row>");
    }
    return t + QStringLiteral("</table:table>");
}

QByteArray Odt(const QString& body)
{
    // One set of namespace declarations is shared by content.xml and styles.xml, so both parts
    // bind the same prefixes.
    const QString ns = QStringLiteral("xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"");
    // content.xml carries the T1 bold style used by WriterSpans and puts the body under
    // office:text.
    const QString content
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content %1 office:version=\"1.2\">"
                         "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
                         "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
                         "<office:body><office:text>%2</office:text></office:body></office:document-content>")
              .arg(ns, body);
    // styles.xml holds nothing but its root element.
    const QString styles
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles %1 office:version=\"1.2\">"
                         "</office:document-styles>")
              .arg(ns);
    // mimetype is listed first and is the one entry flagged true. The manifest names the root,
    // content.xml and styles.xml, and those two parts follow in that order.
    const QList<PackageEntry> entries{
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
        {QStringLiteral("META-INF/manifest.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
         "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>",
         false},
        {QStringLiteral("content.xml"), content.toUtf8(), false},
        {QStringLiteral("styles.xml"), styles.toUtf8(), false}};
    return templates::WritePackage(entries);
}

QByteArray Rtf(const QString& body)
{
    // An RTF header with a one-font table. The body is appended raw, so callers write RTF control
    // words themselves. The whole text goes through toLatin1, so bodies keep to Latin-1
    // characters.
    return (QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n") + body + QStringLiteral("\n}")).toLatin1();
}

QStringList ReadBack::markersLeft() const
{
    // A marker is "<", then one or more ASCII letters, digits, _ or -, then ">". Spaces, other
    // characters and an empty "<>" do not match. The expression is static, so it is compiled once.
    static const QRegularExpression marker(QStringLiteral("<[A-Za-z0-9_-]+>"));
    QStringList left;
    // Paragraph text is searched first, then each table's rows joined by newlines. The list
    // therefore gives paragraph markers before table markers, and a marker appears as often as it
    // occurs.
    for (auto it = marker.globalMatch(text()); it.hasNext();)
        left << it.next().captured();
    for (const QStringList& rows : tables)
        for (auto it = marker.globalMatch(rows.join(QLatin1Char('\n'))); it.hasNext();)
            left << it.next().captured();
    return left;
}

ReadBack Read(const QByteArray& bytes, const QString& ext)
{
    ReadBack out;
    // Any extension other than "docx" is read as a Writer document.
    const bool word = ext == QLatin1String("docx");
    QByteArray xml;
    // Only the main part is kept: word/document.xml for Word and content.xml otherwise.
    for (const PackageEntry& e : templates::ReadPackage(bytes, ext))
        if (e.name == (word ? QLatin1String("word/document.xml") : QLatin1String("content.xml")))
            xml = e.data;
    // A missing main part records a non-fatal failure, and reading goes on over empty data.
    EXPECT_FALSE(xml.isEmpty()) << "no main part";
    const QString paragraph = word ? QStringLiteral("p") : QStringLiteral("p");
    // Word and Writer name tables and rows differently. Paragraph elements are told apart by their
    // prefix, w or text, further down.
    const QString row = word ? QStringLiteral("tr") : QStringLiteral("table-row");
    const QString table = word ? QStringLiteral("tbl") : QStringLiteral("table");
    QXmlStreamReader r(xml);
    QString current;
    QStringList cells;
    // inParagraph and inRow count open elements. Character data is taken only inside a paragraph,
    // and a paragraph that ends inside a row becomes a cell instead of a paragraph.
    int inParagraph = 0;
    int inRow = 0;
    // In Word, text counts only inside w:t, so other character data in a paragraph is ignored.
    bool inWordText = false;
    while (!r.atEnd()) {
        r.readNext();
        // Start tags add text as well. For Writer's text:s, the value of text:c gives the number
        // of spaces, and a missing or non-positive count gives one. A tab element adds a tab, and
        // br or line-break adds a newline.
        if (r.isStartElement()) {
            const QString n = r.name().toString();
            // In Writer only table:table opens a table; in Word any tbl element does. Each table
            // start appends a fresh row list.
            if (n == table && (word || r.prefix() == QLatin1String("table")))
                out.tables.append(QStringList());
            else if (n == row)
                ++inRow, cells.clear();
            else if (n == paragraph && r.prefix() == (word ? QLatin1String("w") : QLatin1String("text")))
                ++inParagraph, current.clear();
            else if (word && n == QLatin1String("t"))
                inWordText = true;
            else if (!word && n == QLatin1String("s"))
                current += QString(r.attributes().value(QStringLiteral("text:c")).toInt() > 0
                                       ? r.attributes().value(QStringLiteral("text:c")).toInt()
                                       : 1,
                                   QLatin1Char(' '));
            else if (n == QLatin1String("tab"))
                current += QLatin1Char('\t');
            else if (n == QLatin1String("br") || n == QLatin1String("line-break"))
                current += QLatin1Char('\n');
        } else if (r.isEndElement()) {
            const QString n = r.name().toString();
            // A paragraph's text is taken at its end tag. Inside a row it becomes the next cell,
            // and elsewhere it becomes a paragraph of the result, so a Word cell reading "Товар
            // 001" goes to cells only.
            if (n == paragraph && r.prefix() == (word ? QLatin1String("w") : QLatin1String("text"))) {
                --inParagraph;
                if (inRow)
                    cells << current;
                else
                    out.paragraphs << current;
            } else if (n == row) {
                // The row's cells become one string joined by " | ", so {"a", "b"} gives "a | b".
                // A row closed before any table has started is dropped.
                --inRow;
                if (!out.tables.isEmpty())
                    out.tables.last() << cells.join(QStringLiteral(" | "));
            } else if (word && n == QLatin1String("t")) {
                inWordText = false;
            }
        } else if (r.isCharacters() && inParagraph && (!word || inWordText)) {
            // Character data arrives with entities already resolved, so "&lt;NUM&gt;" reads back
            // as "<NUM>". This is what lets markersLeft see unfilled markers.
            current += r.text().toString();
        }
    }
    // Malformed XML is recorded with the reader's message, and what was read up to the error is
    // still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

} // namespace fixtures
