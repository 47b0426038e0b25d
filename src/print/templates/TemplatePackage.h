#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/UserError.h"
#include "core/XmlShape.h"

namespace templates {

// A template that cannot be used, with the Russian text to show.
class TemplateError : public UserError {
public:
    using UserError::UserError;
};

// Bounds of a template file: what a word-processor template of a store needs,
// with a wide margin. Anything beyond is refused before it is unpacked further.
struct PackageLimits {
    qint64 maxFileBytes = 32LL * 1024 * 1024; // the file as stored
    qint64 maxUnpackedBytes = 64LL * 1024 * 1024; // all entries unpacked, counted as they come out
    int maxEntries = 2000;
    // The XML of all parts together: nesting and attributes of one element
    // as any document needs with a wide margin, and elements as a template of
    // a few pages holds (tens of thousands), each kept as a node in memory.
    xmlshape::Limits xml{256, 256, 200'000};
};
const PackageLimits& DefaultPackageLimits();

// One entry of a zip package, in the archive's order.
struct PackageEntry {
    QString name;
    QByteArray data;
    bool stored = false; // kept uncompressed (the ".odt" "mimetype")
};

// Unpacks a document package (.docx, .odt) held in memory. Every entry is read
// once and its bytes counted as they come out, whatever sizes the archive
// declares. kindName names the format in messages ("Word", "Writer").
// Throws TemplateError.
QList<PackageEntry> ReadPackage(const QByteArray& bytes, const QString& kindName,
                                const PackageLimits& limits = DefaultPackageLimits());

// Packs the entries into a zip held in memory (stored entries first as they
// are listed, so an ".odt" keeps its "mimetype" uncompressed in front).
QByteArray WritePackage(const QList<PackageEntry>& entries);

// Throws TemplateError unless the bytes are well-formed XML within the
// bounds of shape (checked first, so that the parser never sees an element of
// unbounded attributes); shape counts elements over all the parts given to it.
void CheckXml(const QString& partName, const QByteArray& xml, xmlshape::Check& shape);

} // namespace templates
