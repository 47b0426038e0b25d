/*
 * Loads a template into memory, fills its markers and line tables, and writes it back in its own
 * format. A .docx or .odt is unpacked with ReadPackage, and every XML or relationship part is
 * checked by CheckXml with one shared shape check. Then the main part and the header and footer
 * parts (Word) or styles.xml (Writer) are parsed into XmlNode trees kept in m_parts, the main part
 * first. An .rtf is kept as one Latin-1 string and filled by text replacement, with values escaped
 * by rtfText. save writes the parsed trees back into a copy of the entries, leaves every other
 * part unchanged, and strips a Word package of its macro project.
 */
#include "print/templates/TemplateDocument.h"

#include "print/templates/TemplateTexts.h"

#include <QRegularExpression>

namespace templates {

namespace {

// Entry names are compared exactly, case included.
const QString WordMain = QStringLiteral("word/document.xml");
const QString WriterMain = QStringLiteral("content.xml");

// Only .xml and .rels parts are checked as XML; images and binary parts are not.
bool isXmlPart(const QString& name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

// Parts whose text is filled besides the main one: headers and footers.
bool isTextPart(DocumentFormat format, const QString& name)
{
    // Compiled once; it matches "word/header1.xml" or "word/footer.xml", but not their ".rels"
    // files.
    static const QRegularExpression wordParts(QStringLiteral("^word/(header|footer)[0-9]*\\.xml$"));
    if (format == DocumentFormat::Docx)
        return wordParts.match(name).hasMatch();
    return name == QLatin1String("styles.xml");
}

// RTF text of a value: the special characters escaped, characters beyond
// ASCII as Unicode escapes with "?" for readers without them, line breaks as
// "\line".
QString rtfText(const QString& text)
{
    QString out;
    QString plain = text;
    // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives one "\line", not two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar c : plain) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

// A table row of an RTF text: from "\trowd" through its "\row".
bool nextRtfRow(const QString& rtf, int from, int& start, int& end)
{
    // The lookaheads require the control word to end there, so a longer control word that begins
    // with the same letters does not match. The end is searched only after the start, so a row
    // runs from a "\trowd" to the first "\row" after it.
    static const QRegularExpression rowStart(QStringLiteral("\\\\trowd(?![a-z])"));
    static const QRegularExpression rowEnd(QStringLiteral("\\\\row(?![a-z])"));
    const QRegularExpressionMatch s = rowStart.match(rtf, from);
    if (!s.hasMatch())
        return false;
    const QRegularExpressionMatch e = rowEnd.match(rtf, s.capturedEnd());
    if (!e.hasMatch())
        return false;
    start = int(s.capturedStart());
    end = int(e.capturedEnd());
    return true;
}

} // namespace

// Only the first 10 characters of an unknown extension go into the message.
DocumentFormat FormatOfExtension(const QString& extension)
{
    const QString ext = extension.trimmed().toLower();
    if (ext == QLatin1String("docx"))
        return DocumentFormat::Docx;
    if (ext == QLatin1String("odt"))
        return DocumentFormat::Odt;
    if (ext == QLatin1String("rtf"))
        return DocumentFormat::Rtf;
    if (ext == QLatin1String("doc"))
        return DocumentFormat::Doc;
    throw TemplateError(TemplateMsg::UnknownFormat.arg(extension.trimmed().left(10)));
}

QString ExtensionOf(DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::Docx:
        return QStringLiteral("docx");
    case DocumentFormat::Odt:
        return QStringLiteral("odt");
    case DocumentFormat::Rtf:
        return QStringLiteral("rtf");
    case DocumentFormat::Doc:
        return QStringLiteral("doc");
    }
    // Reached only for a value outside the enum; the result is then empty.
    return QString();
}

TemplateDocument::TemplateDocument(const QByteArray& bytes, DocumentFormat format, const PackageLimits& limits) : m_format(format)
{
    if (bytes.isEmpty())
        throw TemplateError(TemplateMsg::EmptyTemplate);
    if (bytes.size() > limits.maxFileBytes)
        throw TemplateError(TemplateMsg::TooLarge.arg(int(limits.maxFileBytes / (1024 * 1024))));
    // A .doc is refused before anything is parsed.
    if (format == DocumentFormat::Doc)
        throw TemplateError(TemplateMsg::DocNeedsOffice);
    if (format == DocumentFormat::Rtf) {
        if (!bytes.startsWith("{\\rtf"))
            throw TemplateError(TemplateMsg::NotRtf);
        // Latin-1 maps each byte to one character, so toLatin1 in save gives back the same bytes
        // for untouched text; rtfText emits only ASCII, so the filled values keep that.
        m_rtf = QString::fromLatin1(bytes);
        return;
    }
    m_entries = ReadPackage(bytes, format == DocumentFormat::Docx ? QStringLiteral("Word") : QStringLiteral("Writer"), limits);
    const QString mainName = format == DocumentFormat::Docx ? WordMain : WriterMain;
    int main = -1;
    // One Check object is shared by every XML part of the package.
    xmlshape::Check shape(limits.xml);
    for (int i = 0; i < m_entries.size(); ++i) {
        const PackageEntry& e = m_entries[i];
        if (isXmlPart(e.name))
            CheckXml(e.name, e.data, shape);
        if (e.name == mainName)
            main = i;
    }
    // A package without its main part is refused, even when every other part is well-formed.
    if (main < 0)
        throw TemplateError(TemplateMsg::NoMainPart.arg(mainName));
    // A parse failure becomes BrokenXml with "?" as its line, since ParseXml reports no line
    // number.
    const auto parse = [&](int i) {
        try {
            m_parts.push_back({i, ParseXml(QString::fromUtf8(m_entries[i].data), limits.xml.maxDepth)});
        } catch (const std::runtime_error& e) {
            throw TemplateError(TemplateMsg::BrokenXml.arg(m_entries[i].name, QStringLiteral("?"), QString::fromUtf8(e.what())));
        }
    };
    // The main part is parsed first, so m_parts.front() is the body that bodyText reads.
    parse(main);
    for (int i = 0; i < m_entries.size(); ++i)
        if (i != main && isTextPart(format, m_entries[i].name))
            parse(i);
}

int TemplateDocument::replaceMarkers(const MarkerMap& markers)
{
    // The RTF text is filled by plain text replacement, with rtfText escaping each value; false
    // keeps any MACRO tags.
    if (m_format == DocumentFormat::Rtf)
        return ReplaceMarkersInText(m_rtf, markers, false, rtfText);
    int count = 0;
    for (Part& p : m_parts)
        count += ReplaceMarkers(p.root, dialect(), markers);
    return count;
}

void TemplateDocument::stripMacroTags()
{
    // An empty map with stripping on removes the MACRO tags and replaces no markers.
    const MarkerMap none(dialect());
    if (m_format == DocumentFormat::Rtf) {
        ReplaceMarkersInText(m_rtf, none, true, rtfText);
        return;
    }
    for (Part& p : m_parts)
        ReplaceMarkers(p.root, dialect(), none, true);
}

int TemplateDocument::fillLineTables(const LineTable& table, const std::function<void(int, const QString&)>& onTableError)
{
    if (m_format != DocumentFormat::Rtf) {
        int filled = 0;
        for (Part& p : m_parts)
            filled += FillLineTables(p.root, dialect(), table, onTableError);
        return filled;
    }
    // Every table tag is mapped to an empty value as a probe: a row is repeated only if replacing
    // in a copy of it finds at least one tag.
    MarkerMap tags(Dialect::Word);
    for (const QString& tag : table.tags)
        tags.set(tag, QString());
    int filled = 0;
    int from = 0;
    int start = 0;
    int end = 0;
    while (nextRtfRow(m_rtf, from, start, end)) {
        const QString row = m_rtf.mid(start, end - start);
        QString probe = row;
        if (ReplaceMarkersInText(probe, tags, false, rtfText) == 0) {
            from = end;
            continue;
        }
        QString rows;
        // Each tagged row becomes one copy per line, filled with that line's values; a tag missing
        // from a line is left empty. With no lines the row is removed.
        for (const QHash<QString, QString>& line : table.lines) {
            MarkerMap values(Dialect::Word);
            for (const QString& tag : table.tags)
                values.set(tag, line.value(tag));
            QString copy = row;
            ReplaceMarkersInText(copy, values, false, rtfText);
            rows += copy;
        }
        m_rtf.replace(start, end - start, rows);
        // The search resumes after the inserted copies, so they are never scanned again: a row at
        // 100..180 replaced by three 85-character copies resumes at 355.
        from = start + int(rows.size());
        ++filled;
    }
    return filled;
}

QByteArray TemplateDocument::save() const
{
    if (m_format == DocumentFormat::Rtf)
        return m_rtf.toLatin1();
    // The entries are copied, so save changes nothing and can be called again.
    QList<PackageEntry> entries = m_entries;
    for (const Part& p : m_parts)
        entries[p.entry].data = WriteXml(p.root).toUtf8();
    if (m_format == DocumentFormat::Docx)
        DropMacros(entries);
    return WritePackage(entries);
}

void DropMacros(QList<PackageEntry>& entries)
{
    // The macro project and its parts ("word/vbaProject.bin", "word/vbaData.xml",
    // their relationships), whatever their case.
    static const QRegularExpression macroPart(QStringLiteral("^word/(_rels/)?vba[^/]*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression macroRelationship(
        QStringLiteral("<Relationship\\b[^>]*Target=[\"'][^\"']*vba[^\"']*[\"'][^>]*(/>|>\\s*</Relationship>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression macroType(
        QStringLiteral(
            "<(Override|Default)\\b[^>]*ContentType=[\"']application/vnd\\.ms-(office|word)\\.vba[^\"']*[\"'][^>]*(/>|>\\s*</"
            "(Override|Default)>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression macroMain(
        QStringLiteral("application/vnd\\.ms-word\\.(document|template)\\.macroEnabled(Template)?\\.main\\+xml"),
        QRegularExpression::CaseInsensitiveOption);
    // Entries whose names match "word/vba…" or "word/_rels/vba…", any case, are dropped first.
    entries.removeIf([](const PackageEntry& e) { return macroPart.match(e.name).hasMatch(); });
    for (PackageEntry& e : entries) {
        if (e.name == QLatin1String("word/_rels/document.xml.rels")) {
            // Every Relationship whose Target contains "vba" anywhere is removed, as text and not
            // by parsing.
            e.data = QString::fromUtf8(e.data).remove(macroRelationship).toUtf8();
        } else if (e.name == QLatin1String("[Content_Types].xml")) {
            QString types = QString::fromUtf8(e.data).remove(macroType);
            // After the macro content types are removed, a macro-enabled main type is rewritten to
            // the plain document's type.
            types.replace(macroMain,
                          QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
            e.data = types.toUtf8();
        }
    }
}

QString TemplateDocument::bodyText() const
{
    if (m_format == DocumentFormat::Rtf)
        return m_rtf;
    // For a .docx or .odt the constructor always parses a main part, so front() exists.
    return NodeText(m_parts.front().root, dialect());
}

} // namespace templates
