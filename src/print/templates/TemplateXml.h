#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include <vector>

namespace templates {

// A word-processor XML part held as a tree of its own markup: every tag and
// every piece of text is kept as written, so the part is written back byte for
// byte except where text was replaced or rows were repeated.
struct XmlNode {
    enum class Kind { Document, Element, Text, Other };
    Kind kind = Kind::Other;
    QString name; // element: the qualified name ("w:t")
    QString startTag; // element: "<w:t xml:space=\"preserve\">" or "<w:br/>"
    QString endTag; // element: "</w:t>"; empty when self-closing
    QString raw; // text: as written (entities kept); other: the markup
    std::vector<XmlNode> children;

    bool isElement(const QString& n) const { return kind == Kind::Element && name == n; }
};

// Parses a well-formed part (CheckXml first). Throws std::runtime_error on
// markup it cannot follow and on elements nested deeper than maxDepth: the
// walks over the tree (and its copies and destruction) recurse level by level.
XmlNode ParseXml(const QString& xml, int maxDepth = 256);
QString WriteXml(const XmlNode& root);

QString DecodeXmlText(const QString& raw);
QString EncodeXmlText(const QString& text);

// The dialect of a part: Word's WordprocessingML (.docx) or Writer's
// OpenDocument text (.odt). They differ in the names of paragraphs, text,
// rows and tables, and in how markers are matched: Word's search matches
// case, Writer's does not.
enum class Dialect { Word, Writer };

// Markers: "<NAME>" in the text of a paragraph, wherever its characters fall
// among runs and spans (a marker split over several runs takes the first run's
// formatting). NAME is letters, digits, "_" and "-".
class MarkerMap {
public:
    explicit MarkerMap(Dialect dialect) : m_dialect(dialect) { }
    // Marker without the angle brackets ("NUM"), or with them ("<NUM>").
    void set(const QString& marker, const QString& text);
    bool isEmpty() const { return m_values.isEmpty(); }
    // The text of a marker name as found in a document, or null.
    const QString* find(const QString& name) const;

private:
    QString key(const QString& name) const;
    Dialect m_dialect;
    QHash<QString, QString> m_values;
};

// Replaces every marker of the map in the paragraphs under node; with
// stripMacroTags, "<MACRO name>" and "</MACRO>" are removed too (the text
// between them stays: document macros are never run). Returns the number of
// markers replaced.
int ReplaceMarkers(XmlNode& node, Dialect dialect, const MarkerMap& markers, bool stripMacroTags = false);

// Replaces the markers of the map in plain text (an RTF document); every
// replacement text passes through encode first.
int ReplaceMarkersInText(QString& text, const MarkerMap& markers, bool stripMacroTags,
                         const std::function<QString(const QString&)>& encode);

// The text of the paragraphs under node, paragraphs separated by line breaks.
QString NodeText(const XmlNode& node, Dialect dialect);

// Repeats table rows: every row of every table under node whose text holds a
// line tag ("<D_LNAM>" for the tag "D_LNAM") is copied once per line, in
// order, each copy filled with its line's texts, and the row itself removed
// (a document without lines leaves no tagged row). Returns the number of
// tables that had a tagged row. onTableError is called with the table's
// number (from 1) and the error when one table cannot be processed; the
// others go on.
struct LineTable {
    QList<QString> tags; // line tag names
    QList<QHash<QString, QString>> lines; // per line: tag → text
};
int FillLineTables(XmlNode& node, Dialect dialect, const LineTable& table,
                   const std::function<void(int, const QString&)>& onTableError = {});

} // namespace templates
