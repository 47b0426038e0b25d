/*
 * Parses XML into a tree that keeps every tag, text run and comment as written, so WriteXml gives
 * back the input unchanged apart from the parts edited. Markers such as "<NAME>" are found in the
 * text of Word ("w:p") or Writer ("text:p") paragraphs even when formatting splits them over
 * several runs. collect flattens a paragraph into text plus pieces that point back into the tree.
 * findMarkers locates matches in that text, and replaceInParagraph rewrites only the pieces a
 * match touches. FillLineTables copies each table row that holds a table tag once per line, and
 * restores a table if filling it throws.
 */
#include "print/templates/TemplateXml.h"

#include <QSet>

#include <stdexcept>

namespace templates {

namespace {

// Stands in for each element that is neither transparent nor silent. Not being a name character,
// it ends a marker name, and a MACRO tag may not cross it. NodeText turns it into a space.
const QChar Separator(0x0001); // never in XML text: no marker spans it

// All parse failures surface as std::runtime_error with an "xml: " prefix. fillTablesIn catches
// std::exception and hands what() to the table error callback.
[[noreturn]] void broken(const char* what)
{
    throw std::runtime_error(std::string("xml: ") + what);
}

XmlNode textNode(const QString& raw)
{
    XmlNode n;
    n.kind = XmlNode::Kind::Text;
    n.raw = raw;
    return n;
}

// Holds comments, CDATA, processing instructions and declarations verbatim. collect skips this
// kind, so nothing inside them counts as paragraph text.
XmlNode otherNode(const QString& raw)
{
    XmlNode n;
    n.kind = XmlNode::Kind::Other;
    n.raw = raw;
    return n;
}

// Text and Other nodes emit their raw markup. An element emits its start tag, its children and
// then its end tag, and the document node emits only its children. A self-closing element has an
// empty endTag and no children, so its start tag alone reproduces it.
void write(const XmlNode& node, QString& out)
{
    switch (node.kind) {
    case XmlNode::Kind::Text:
    case XmlNode::Kind::Other:
        out += node.raw;
        return;
    case XmlNode::Kind::Element:
        out += node.startTag;
        break;
    case XmlNode::Kind::Document:
        break;
    }
    for (const XmlNode& c : node.children)
        write(c, out);
    if (node.kind == XmlNode::Kind::Element)
        out += node.endTag;
}

// What the paragraphs of each dialect are made of.
struct Names {
    QSet<QString> paragraphs;
    // Elements collect descends into, so the text they hold joins the surrounding paragraph.
    QSet<QString> transparent; // containers whose text belongs to the paragraph
    QSet<QString> silent; // neither text nor a break (properties, bookmarks)
    QString textHolder; // Word: the element holding a run's text; Writer: none (text nodes)
    // table, row and rowContainers drive fillRowsIn: it looks for rows only among a table's
    // children and the children of row containers, at any depth.
    QString table;
    QString row;
    QSet<QString> rowContainers;
};

// Both tables are built once, on first use. In Word, "w:sdt", "w:sdtContent" and "w:customXml" are
// both transparent inside paragraphs and containers of rows inside tables.
const Names& names(Dialect dialect)
{
    static const Names word{
        {QStringLiteral("w:p")},
        {QStringLiteral("w:r"), QStringLiteral("w:hyperlink"), QStringLiteral("w:smartTag"), QStringLiteral("w:ins"),
         QStringLiteral("w:sdt"), QStringLiteral("w:sdtContent"), QStringLiteral("w:fldSimple"), QStringLiteral("w:customXml"),
         QStringLiteral("w:bdo"), QStringLiteral("w:dir"), QStringLiteral("w:moveTo")},
        {QStringLiteral("w:rPr"), QStringLiteral("w:pPr"), QStringLiteral("w:proofErr"), QStringLiteral("w:bookmarkStart"),
         QStringLiteral("w:bookmarkEnd"), QStringLiteral("w:commentRangeStart"), QStringLiteral("w:commentRangeEnd"),
         QStringLiteral("w:del"), QStringLiteral("w:moveFrom"), QStringLiteral("w:lastRenderedPageBreak"),
         QStringLiteral("w:permStart"), QStringLiteral("w:permEnd"), QStringLiteral("w:sdtPr"), QStringLiteral("w:sdtEndPr")},
        QStringLiteral("w:t"),
        QStringLiteral("w:tbl"),
        QStringLiteral("w:tr"),
        {QStringLiteral("w:sdt"), QStringLiteral("w:sdtContent"), QStringLiteral("w:customXml")}};
    static const Names writer{
        {QStringLiteral("text:p"), QStringLiteral("text:h")},
        {QStringLiteral("text:span"), QStringLiteral("text:a"), QStringLiteral("text:meta"), QStringLiteral("text:ruby-base")},
        {QStringLiteral("text:bookmark"), QStringLiteral("text:bookmark-start"), QStringLiteral("text:bookmark-end"),
         QStringLiteral("text:soft-page-break"), QStringLiteral("text:reference-mark"),
         QStringLiteral("text:reference-mark-start"), QStringLiteral("text:reference-mark-end"),
         QStringLiteral("office:annotation"), QStringLiteral("office:annotation-end"), QStringLiteral("text:change"),
         QStringLiteral("text:change-start"), QStringLiteral("text:change-end")},
        QString(),
        QStringLiteral("table:table"),
        QStringLiteral("table:table-row"),
        {QStringLiteral("table:table-header-rows"), QStringLiteral("table:table-rows"), QStringLiteral("table:table-row-group")}};
    return dialect == Dialect::Word ? word : writer;
}

// A run of text inside a paragraph: a Word "w:t" element or a Writer text node.
struct Piece {
    // A pointer into the tree. It stays valid because replaceInParagraph rewrites a holder's
    // contents but never adds or removes the holder's siblings.
    XmlNode* holder;
    int start; // position of its first character in the paragraph's text
    int length;
};

struct ParagraphText {
    QString text;
    std::vector<Piece> pieces;
};

// Joins only the Text children of a "w:t" element and decodes them. Other children, such as
// comments or CDATA, add nothing.
QString holderText(const XmlNode& wt)
{
    QString raw;
    for (const XmlNode& c : wt.children)
        if (c.kind == XmlNode::Kind::Text)
            raw += c.raw;
    return DecodeXmlText(raw);
}

// Walks the children in document order. In Writer every text node becomes a piece. In Word only
// "w:t" contents do, and text nodes outside them (whitespace between elements) are ignored. For
// example, runs holding "<NA" and "ME>" give the text "<NAME>" with pieces {0,3} and {3,3}.
void collect(XmlNode& node, const Names& n, Dialect dialect, ParagraphText& out)
{
    for (XmlNode& c : node.children) {
        if (c.kind == XmlNode::Kind::Text) {
            if (dialect == Dialect::Writer) {
                const QString t = DecodeXmlText(c.raw);
                out.pieces.push_back({&c, int(out.text.size()), int(t.size())});
                out.text += t;
            }
            continue;
        }
        if (c.kind != XmlNode::Kind::Element)
            continue;
        if (dialect == Dialect::Word && c.name == n.textHolder) {
            const QString t = holderText(c);
            out.pieces.push_back({&c, int(out.text.size()), int(t.size())});
            out.text += t;
        } else if (n.transparent.contains(c.name)) {
            collect(c, n, dialect, out);
        } else if (!n.silent.contains(c.name)) {
            out.text += Separator; // a tab, a break, a drawing, a nested paragraph: markers do not span it
        }
    }
}

// ASCII letters, digits, '_' and '-' only, so a marker name never holds spaces or other letters.
bool isNameChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

struct Match {
    int start;
    int end; // past the last character
    // Points at the replacement held in the MarkerMap, or at EmptyText for MACRO tags. It is valid
    // only while that map is alive and not changed.
    const QString* text;
};

const QString EmptyText;

// Scans each '<' from left to right and gives non-overlapping matches in ascending order. An
// unmatched '<' advances just one character, so "<<A>" still finds "<A>" at index 1. With
// stripMacroTags, "</MACRO>" and "<MACRO" followed by a space or '>' up to the next '>' become
// matches with empty text. Such a tag is refused if a Separator lies inside it.
std::vector<Match> findMarkers(const QString& s, const MarkerMap& markers, bool stripMacroTags)
{
    static const QString macroOpen = QStringLiteral("<MACRO");
    static const QString macroClose = QStringLiteral("</MACRO>");
    std::vector<Match> found;
    int i = 0;
    while ((i = int(s.indexOf(QLatin1Char('<'), i))) >= 0) {
        if (stripMacroTags && s.mid(i, macroClose.size()) == macroClose) {
            found.push_back({i, i + int(macroClose.size()), &EmptyText});
            i += int(macroClose.size());
            continue;
        }
        if (stripMacroTags && s.mid(i, macroOpen.size()) == macroOpen && i + macroOpen.size() < s.size()
            && (s[i + macroOpen.size()] == QLatin1Char(' ') || s[i + macroOpen.size()] == QLatin1Char('>'))) {
            const int close = int(s.indexOf(QLatin1Char('>'), i));
            if (close > 0 && !s.mid(i, close - i).contains(Separator)) {
                found.push_back({i, close + 1, &EmptyText});
                i = close + 1;
                continue;
            }
        }
        int j = i + 1;
        while (j < s.size() && isNameChar(s[j]))
            ++j;
        // j > i + 1 demands a non-empty name, so "<>" never matches. Requiring '>' right after the
        // name means "<A B>" is not a marker.
        if (j < s.size() && j > i + 1 && s[j] == QLatin1Char('>')) {
            if (const QString* text = markers.find(s.mid(i + 1, j - i - 1))) {
                found.push_back({i, j + 1, text});
                i = j + 1;
                continue;
            }
        }
        ++i;
    }
    return found;
}

// "\r\n" is replaced first so that it becomes one break. For example, "a\r\nb\rc" becomes
// "a\nb\nc".
QString normalizeBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Each line break or tab closes the current "w:t", inserts "w:br" or "w:tab", and opens a new
// preserving "w:t". The whole result is one Text child, so the added elements exist only in the
// raw string, not as nodes, until the output is parsed again.
void setWordText(XmlNode& wt, const QString& text)
{
    QString raw = EncodeXmlText(normalizeBreaks(text));
    const QString reopen = QStringLiteral("</w:t>%1<w:t xml:space=\"preserve\">");
    raw.replace(QLatin1Char('\n'), reopen.arg(QStringLiteral("<w:br/>")));
    raw.replace(QLatin1Char('\t'), reopen.arg(QStringLiteral("<w:tab/>")));
    wt.children.clear();
    wt.children.push_back(textNode(raw));
    // An empty endTag means the element was self-closing ("<w:t/>"), so both tags are rebuilt.
    // xml:space="preserve" keeps the leading and trailing spaces of the replacement.
    if (wt.endTag.isEmpty()) {
        wt.startTag = QStringLiteral("<") + wt.name + QStringLiteral(" xml:space=\"preserve\">");
        wt.endTag = QStringLiteral("</") + wt.name + QStringLiteral(">");
    } else if (!wt.startTag.contains(QStringLiteral("xml:space"))) {
        // Inserts the attribute just before the final '>' of the existing start tag.
        wt.startTag.insert(wt.startTag.size() - 1, QStringLiteral(" xml:space=\"preserve\""));
    }
}

// Writer collapses runs of spaces, so only the first space of a run is written literally and the
// rest become one "text:s" element with a count. For example, "a   b" becomes "a <text:s
// text:c=\"2\"/>b". Line breaks and tabs become their elements, and the markup lands in the node's
// raw string.
void setWriterText(XmlNode& textNode, const QString& text)
{
    const QString plain = normalizeBreaks(text);
    QString raw;
    int spaces = 0;
    const auto flushSpaces = [&] {
        if (spaces > 1)
            raw += QStringLiteral("<text:s text:c=\"%1\"/>").arg(spaces - 1);
        spaces = 0;
    };
    for (QChar c : plain) {
        if (c == QLatin1Char(' ')) {
            if (spaces++ == 0)
                raw += c;
            continue;
        }
        flushSpaces();
        if (c == QLatin1Char('\n'))
            raw += QStringLiteral("<text:line-break/>");
        else if (c == QLatin1Char('\t'))
            raw += QStringLiteral("<text:tab/>");
        else
            raw += EncodeXmlText(QString(c));
    }
    flushSpaces();
    textNode.raw = raw;
}

// The replacement text goes into the piece holding the marker's first character. The marker's
// characters in other pieces are dropped, and untouched pieces keep their formatting. For example,
// pieces "<NA" and "ME> x" with NAME set to "42" become "42" and " x". The count includes empty
// MACRO matches.
int replaceInParagraph(XmlNode& paragraph, const Names& n, Dialect dialect, const MarkerMap& markers, bool stripMacroTags)
{
    ParagraphText p;
    collect(paragraph, n, dialect, p);
    const std::vector<Match> found = findMarkers(p.text, markers, stripMacroTags);
    if (found.empty())
        return 0;
    // Both vectors span the whole paragraph text, separators included. A match always starts at a
    // '<' that comes from some piece.
    std::vector<int> startsAt(size_t(p.text.size()), -1);
    std::vector<bool> covered(size_t(p.text.size()), false);
    for (size_t m = 0; m < found.size(); ++m) {
        startsAt[size_t(found[m].start)] = int(m);
        for (int k = found[m].start; k < found[m].end; ++k)
            covered[size_t(k)] = true;
    }
    for (const Piece& piece : p.pieces) {
        bool touched = false;
        QString text;
        for (int k = piece.start; k < piece.start + piece.length; ++k) {
            if (startsAt[size_t(k)] >= 0)
                text += *found[size_t(startsAt[size_t(k)])].text;
            if (covered[size_t(k)])
                touched = true;
            else
                text += p.text[k];
        }
        if (!touched)
            continue;
        if (dialect == Dialect::Word)
            setWordText(*piece.holder, text);
        else
            setWriterText(*piece.holder, text);
    }
    return int(found.size());
}

// f runs on a paragraph before the descent into it, and the descent still happens, so paragraphs
// in text boxes and frames are each visited. An outer paragraph sees an inner one as a Separator,
// so a marker is never counted twice. The node passed in is not itself tested.
template <class F>
void forEachParagraph(XmlNode& node, const Names& n, F&& f)
{
    for (XmlNode& c : node.children) {
        if (c.kind != XmlNode::Kind::Element)
            continue;
        if (n.paragraphs.contains(c.name))
            f(c);
        forEachParagraph(c, n, f); // paragraphs nested in text boxes and frames
    }
}

// The callback does nothing after the first paragraph with a match, though the walk goes on. MACRO
// tags do not count as markers here.
bool holdsMarker(XmlNode& node, const Names& n, Dialect dialect, const MarkerMap& markers)
{
    bool found = false;
    forEachParagraph(node, n, [&](XmlNode& paragraph) {
        if (found)
            return;
        ParagraphText p;
        collect(paragraph, n, dialect, p);
        found = !findMarkers(p.text, markers, false).empty();
    });
    return found;
}

// Children are walked backwards, so inserting copies at i shifts no child still to be visited and
// the copies are never revisited. A row with a table tag becomes one copy per line. It simply
// disappears when there are no lines. Markers outside table.tags stay in the copies.
bool fillRowsIn(XmlNode& parent, const Names& n, Dialect dialect, const LineTable& table, const MarkerMap& tags)
{
    bool any = false;
    for (int i = int(parent.children.size()) - 1; i >= 0; --i) {
        XmlNode& c = parent.children[size_t(i)];
        if (c.kind != XmlNode::Kind::Element)
            continue;
        if (c.name == n.row) {
            if (!holdsMarker(c, n, dialect, tags))
                continue;
            any = true;
            // The row is copied before erase, because c refers into the vector being changed.
            const XmlNode row = c;
            std::vector<XmlNode> copies;
            copies.reserve(size_t(table.lines.size()));
            for (const QHash<QString, QString>& line : table.lines) {
                // A tag missing from a line gets an empty string through QHash::value.
                MarkerMap values(dialect);
                for (const QString& tag : table.tags)
                    values.set(tag, line.value(tag));
                XmlNode copy = row;
                ReplaceMarkers(copy, dialect, values);
                copies.push_back(std::move(copy));
            }
            parent.children.erase(parent.children.begin() + i);
            parent.children.insert(parent.children.begin() + i, std::make_move_iterator(copies.begin()),
                                   std::make_move_iterator(copies.end()));
        } else if (n.rowContainers.contains(c.name)) {
            // The recursive call comes first, so it runs even when any is already true.
            any = fillRowsIn(c, n, dialect, table, tags) || any;
        }
    }
    return any;
}

// Tables are numbered from 1 in document order, nested ones included. The descent into a table
// happens after its rows are filled, so tables nested in copied rows are numbered and filled
// within each copy.
void fillTablesIn(XmlNode& node, const Names& n, Dialect dialect, const LineTable& table, const MarkerMap& tags, int& number,
                  int& filled, const std::function<void(int, const QString&)>& onTableError)
{
    for (size_t i = 0; i < node.children.size(); ++i) {
        XmlNode& c = node.children[i];
        if (c.kind != XmlNode::Kind::Element)
            continue;
        if (c.name == n.table) {
            const int own = ++number;
            const XmlNode before = c;
            try {
                if (fillRowsIn(c, n, dialect, table, tags))
                    ++filled;
            } catch (const std::exception& e) {
                // Restores the snapshot taken before filling, so a throw half way through leaves
                // no partial rows.
                c = before; // the table stays as it was
                if (onTableError)
                    onTableError(own, QString::fromUtf8(e.what()));
            }
        }
        fillTablesIn(c, n, dialect, table, tags, number, filled, onTableError);
    }
}

} // namespace

// A light parser. It checks only that tags nest and close and that no markup is left open.
// Attributes, entities and the number of root elements go unchecked. maxDepth bounds the elements
// open at once. With 256, the 257th nested non-self-closing element throws, while self-closing
// elements are never counted.
XmlNode ParseXml(const QString& s, int maxDepth)
{
    XmlNode root;
    root.kind = XmlNode::Kind::Document;
    std::vector<XmlNode*> stack{&root};
    const int n = int(s.size());
    int i = 0;
    // The returned reference lies in the parent's children vector. It stays valid while the
    // element is open, because only that element's own children are appended meanwhile.
    const auto add = [&](XmlNode node) -> XmlNode& {
        stack.back()->children.push_back(std::move(node));
        return stack.back()->children.back();
    };
    // Returns the index just past the terminator, and throws if the terminator never appears.
    const auto until = [&](const QString& end, int from) {
        const int j = int(s.indexOf(end, from));
        if (j < 0)
            broken("unterminated markup");
        return j + int(end.size());
    };
    while (i < n) {
        if (s[i] != QLatin1Char('<')) {
            int j = int(s.indexOf(QLatin1Char('<'), i));
            if (j < 0)
                j = n;
            add(textNode(s.mid(i, j - i)));
            i = j;
            continue;
        }
        int j;
        // These tests must come before the plain "<!" test, since comments and CDATA also begin
        // with "<!".
        if (s.mid(i, 4) == QLatin1String("<!--")) {
            j = until(QStringLiteral("-->"), i + 4);
            add(otherNode(s.mid(i, j - i)));
        } else if (s.mid(i, 9) == QLatin1String("<![CDATA[")) {
            j = until(QStringLiteral("]]>"), i + 9);
            add(otherNode(s.mid(i, j - i)));
        } else if (s.mid(i, 2) == QLatin1String("<?")) {
            j = until(QStringLiteral("?>"), i + 2);
            add(otherNode(s.mid(i, j - i)));
        } else if (s.mid(i, 2) == QLatin1String("<!")) {
            // Brackets are counted so that a '>' inside an internal subset does not end the
            // declaration.
            int depth = 0;
            j = i + 2;
            while (j < n && !(s[j] == QLatin1Char('>') && depth == 0)) {
                if (s[j] == QLatin1Char('['))
                    ++depth;
                else if (s[j] == QLatin1Char(']'))
                    --depth;
                ++j;
            }
            if (j >= n)
                broken("unterminated declaration");
            ++j;
            add(otherNode(s.mid(i, j - i)));
        } else if (s.mid(i, 2) == QLatin1String("</")) {
            j = until(QStringLiteral(">"), i + 2);
            const QString name = s.mid(i + 2, j - i - 3).trimmed();
            // The name must equal the open element's name verbatim. A stack of size one means no
            // element is open.
            if (stack.size() < 2 || stack.back()->name != name)
                broken("mismatched end tag");
            stack.back()->endTag = s.mid(i, j - i);
            stack.pop_back();
        } else {
            // A '>' inside a quoted attribute value does not end the tag.
            j = i + 1;
            QChar quote;
            while (j < n) {
                const QChar c = s[j];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char('>')) {
                    break;
                }
                ++j;
            }
            if (j >= n)
                broken("unterminated tag");
            int k = i + 1;
            while (k < j && !s[k].isSpace() && s[k] != QLatin1Char('/'))
                ++k;
            XmlNode element;
            element.kind = XmlNode::Kind::Element;
            element.name = s.mid(i + 1, k - i - 1);
            element.startTag = s.mid(i, j + 1 - i);
            // A '/' just before the closing '>' marks "<a/>" or "<a b='1'/>" as self-closing.
            const bool selfClosing = s[j - 1] == QLatin1Char('/');
            XmlNode& added = add(std::move(element));
            if (!selfClosing) {
                if (int(stack.size()) > maxDepth)
                    broken("elements nested too deep");
                stack.push_back(&added);
            }
            j += 1;
        }
        i = j;
    }
    if (stack.size() != 1)
        broken("unclosed element");
    return root;
}

QString WriteXml(const XmlNode& root)
{
    QString out;
    write(root, out);
    return out;
}

// Decodes the five predefined entities and numeric references. Input with no '&' is returned
// unchanged. An unknown named entity, or an '&' with no later ';', is kept as written. A numeric
// reference that fails to parse is dropped. fromUcs4 yields a surrogate pair above 0xFFFF, so
// "&#x41;" gives 'A'.
QString DecodeXmlText(const QString& raw)
{
    if (!raw.contains(QLatin1Char('&')))
        return raw;
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] != QLatin1Char('&')) {
            out += raw[i];
            continue;
        }
        const int semi = int(raw.indexOf(QLatin1Char(';'), i));
        if (semi < 0) {
            out += raw[i];
            continue;
        }
        const QString entity = raw.mid(i + 1, semi - i - 1);
        if (entity == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (entity == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (entity == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (entity == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (entity == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code
                = entity.startsWith(QLatin1String("#x")) ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok, 10);
            if (ok)
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
            out += raw.mid(i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

// Escapes '&', '<' and '>' only, so the result suits text content, not attribute values. Control
// characters below 0x20 other than tab, LF and CR are dropped.
QString EncodeXmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue; // not allowed in XML text
        else
            out += c;
    }
    return out;
}

// Takes "<NAME>" or "NAME" and strips one pair of angle brackets. Setting the same key again
// replaces the earlier text.
void MarkerMap::set(const QString& marker, const QString& text)
{
    QString name = marker;
    if (name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>')))
        name = name.mid(1, name.size() - 2);
    m_values.insert(key(name), text);
}

// The pointer refers into the hash and is valid until the map is next changed.
const QString* MarkerMap::find(const QString& name) const
{
    const auto it = m_values.constFind(key(name));
    return it == m_values.constEnd() ? nullptr : &it.value();
}

// Word names are case-sensitive. Writer names are upper-cased on both set and find, so "<name>"
// and "<NAME>" match the same entry.
QString MarkerMap::key(const QString& name) const
{
    return m_dialect == Dialect::Word ? name : name.toUpper();
}

// The node itself is tested first, because forEachParagraph visits only descendants. This lets the
// function be called on a single paragraph.
int ReplaceMarkers(XmlNode& node, Dialect dialect, const MarkerMap& markers, bool stripMacroTags)
{
    const Names& n = names(dialect);
    int count = 0;
    if (node.kind == XmlNode::Kind::Element && n.paragraphs.contains(node.name))
        count += replaceInParagraph(node, n, dialect, markers, stripMacroTags);
    forEachParagraph(node, n,
                     [&](XmlNode& paragraph) { count += replaceInParagraph(paragraph, n, dialect, markers, stripMacroTags); });
    return count;
}

// Replaces from the last match to the first, so the offsets of earlier matches stay valid. encode
// is applied to every replacement, including the empty text of MACRO tags.
int ReplaceMarkersInText(QString& text, const MarkerMap& markers, bool stripMacroTags,
                         const std::function<QString(const QString&)>& encode)
{
    const std::vector<Match> found = findMarkers(text, markers, stripMacroTags);
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        text.replace(it->start, it->end - it->start, encode(*it->text));
    return int(found.size());
}

// Gives one line per paragraph, with separators turned into spaces. A nested paragraph appears as
// its own line and also as a space in the paragraph around it.
QString NodeText(const XmlNode& node, Dialect dialect)
{
    const Names& n = names(dialect);
    QStringList paragraphs;
    XmlNode& root = const_cast<XmlNode&>(node); // collect() reads only
    forEachParagraph(root, n, [&](XmlNode& paragraph) {
        ParagraphText p;
        collect(paragraph, n, dialect, p);
        QString t = p.text;
        t.replace(Separator, QLatin1Char(' '));
        paragraphs << t;
    });
    return paragraphs.join(QLatin1Char('\n'));
}

// The tag map holds only empty values and serves solely to tell which rows hold a table tag. The
// result counts the tables in which at least one row was expanded.
int FillLineTables(XmlNode& node, Dialect dialect, const LineTable& table,
                   const std::function<void(int, const QString&)>& onTableError)
{
    const Names& n = names(dialect);
    MarkerMap tags(dialect);
    for (const QString& tag : table.tags)
        tags.set(tag, QString());
    int number = 0;
    int filled = 0;
    fillTablesIn(node, n, dialect, table, tags, number, filled, onTableError);
    return filled;
}

} // namespace templates
