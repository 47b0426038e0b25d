#pragma once

#include "print/templates/TemplatePackage.h"
#include "print/templates/TemplateXml.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace templates {

// The formats a template is kept in (PRINTFORMS.EXT).
enum class DocumentFormat { Docx, Odt, Rtf, Doc };
// By the extension without the dot, any case, blanks trimmed. Throws
// TemplateError for any other.
DocumentFormat FormatOfExtension(const QString& extension);
// "docx", "odt", "rtf", "doc".
QString ExtensionOf(DocumentFormat format);

// A template being filled, held in memory: a .docx or .odt package with its
// text parts parsed, or an .rtf text. A .doc is converted to .docx first
// (OfficeSuite). Nothing is written anywhere until the caller saves it.
class TemplateDocument {
public:
    // Reads and checks the template: bounds of the file and of what it
    // unpacks to, every XML part well-formed, the main part present. Throws
    // TemplateError.
    TemplateDocument(const QByteArray& bytes, DocumentFormat format, const PackageLimits& limits = DefaultPackageLimits());

    DocumentFormat format() const { return m_format; }
    // How markers are matched: .docx and .rtf as in Word (case matters),
    // .odt as in Writer (case does not).
    Dialect dialect() const { return m_format == DocumentFormat::Odt ? Dialect::Writer : Dialect::Word; }

    // Replaces the markers everywhere in the document (body, headers, footers).
    int replaceMarkers(const MarkerMap& markers);
    // Removes "<MACRO name>" and "</MACRO>", keeping the text between them.
    void stripMacroTags();
    // Repeats the tagged rows of the tables; see FillLineTables.
    int fillLineTables(const LineTable& table, const std::function<void(int, const QString&)>& onTableError = {});

    // The filled document's bytes, in the template's own format. A Word
    // document leaves its macro project behind (see DropMacros).
    QByteArray save() const;
    // The text of the body, paragraphs on lines (tests and checks).
    QString bodyText() const;

private:
    struct Part {
        int entry;
        XmlNode root;
    };
    DocumentFormat m_format;
    QList<PackageEntry> m_entries;
    std::vector<Part> m_parts; // the main part first
    QString m_rtf; // an .rtf, read byte for byte as Latin-1
};

// Removes the macro project of a Word package: its parts ("word/vbaProject.bin",
// "word/vbaData.xml" and their relationships), the references to them and
// their content types; a macro-enabled main part becomes a plain document's.
// The macros of a template are never run, and they do not travel with the
// documents filled from it.
void DropMacros(QList<PackageEntry>& entries);

} // namespace templates
