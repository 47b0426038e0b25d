/*
 * Reads entries of an .xlsx archive up to a byte cap, turns relationship targets into archive part
 * names, and rewrites a package so that every internal relationship target is relative to the
 * folder of its source part. WithRelativeTargets visits each ".rels" entry. RelativeRelationships
 * turns each internal Target into a part name through RelationshipPart, then back into a path from
 * SourceFolder through RelativeTarget. Rezipped builds a new archive in memory that swaps in the
 * rewritten entries by index and copies the rest still compressed. A target that climbs out of the
 * package, or an archive that cannot be rebuilt, throws SheetError.
 */
#include "sheets/XlsxPackage.h"

#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"
#include "sheets/ZipBytes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace sheets::files {

namespace {

// The folder of the part that the relationships of relsPart belong to:
// "xl/" for "xl/_rels/workbook.xml.rels", the root for "_rels/.rels".
QString SourceFolder(const QString& relsPart)
{
    // A "_rels/" at the start or right after a slash marks the relationships folder, and the
    // source folder is what precedes it: "xl/_rels/workbook.xml.rels" gives rels 3 and "xl/",
    // while "_rels/.rels" gives rels 0 and "". Any other name falls back to its own folder, or to
    // "" when it has no slash.
    const qsizetype rels = relsPart.lastIndexOf(QLatin1String("_rels/"));
    if (rels == 0 || (rels > 0 && relsPart[rels - 1] == u'/'))
        return relsPart.left(rels);
    return relsPart.left(relsPart.lastIndexOf(u'/') + 1);
}

// A target from the folder to the part: "worksheets/sheet1.xml" from "xl/"
// to "xl/worksheets/sheet1.xml", "../media/a.png" from "xl/worksheets/".
QString RelativeTarget(const QString& folder, const QString& part)
{
    const QStringList from = folder.split(u'/', Qt::SkipEmptyParts);
    const QStringList to = part.split(u'/');
    qsizetype common = 0;
    // The last name of `to` is the file, so it is never matched as a folder. For "xl/worksheets/"
    // and "xl/media/a.png", from is [xl, worksheets] and to is [xl, media, a.png], so common is 1
    // and the result is "../media/a.png".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    QString target = QStringLiteral("../").repeated(from.size() - common);
    return target + to.mid(common).join(u'/');
}

// A target that is no part of the package: a web address, a mail address.
bool OutsideReference(const QString& target)
{
    // A leading URI scheme such as "http:" or "mailto:". The expression is static, so it is built
    // once.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(target).hasMatch();
}

// The relationships part with each target relative to its folder; empty when
// every target already is.
QByteArray RelativeRelationships(const QString& relsPart, const QByteArray& xml, const QString& fileName)
{
    // The part is written anew, with only its Relationship elements copied and their attributes
    // kept in order. Only internal Targets are rewritten.
    const QString folder = SourceFolder(relsPart);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
    w.writeStartElement(QStringLiteral("Relationships"));
    bool changed = false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = r.attributes();
        // Targets with TargetMode External, or with a scheme, are kept as they are.
        const bool external = attributes.value(QLatin1String("TargetMode")) == QLatin1String("External");
        w.writeEmptyElement(QStringLiteral("Relationship"));
        for (const QXmlStreamAttribute& a : attributes) {
            QString value = a.value().toString();
            if (a.name() == QLatin1String("Target") && !external && !OutsideReference(value)) {
                const QString part = RelationshipPart(relsPart, value);
                // RelationshipPart gives empty for a target that climbs above the root or names a
                // folder.
                if (part.isEmpty())
                    throw SheetError(SheetMsg::Damaged.arg(fileName));
                const QString relative = RelativeTarget(folder, part);
                // When no target differs, an empty result tells the caller to leave this entry
                // unreplaced.
                changed = changed || relative != value;
                value = relative;
            }
            w.writeAttribute(a.qualifiedName().toString(), value);
        }
    }
    w.writeEndElement();
    w.writeEndDocument();
    return changed ? out : QByteArray();
}

// The archive again, the parts of `replaced` (by entry) with their new bytes,
// the others copied as they are packed.
QByteArray Rezipped(zip_t* in, const std::map<zip_uint64_t, QByteArray>& replaced, const QString& fileName)
{
    auto damaged = [&] { return SheetError(SheetMsg::Damaged.arg(fileName)); };
    zip_error_t error;
    zip_error_init(&error);
    // A growable buffer source receives the new archive. Until zip_open_from_source succeeds, the
    // buffer is owned here and is freed on failure.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* out = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!out) {
        if (buffer)
            zip_source_free(buffer);
        throw damaged();
    }
    // The extra reference keeps the buffer alive after zip_close. The Buffer guard drops that
    // reference on every exit, throws included.
    zip_source_keep(buffer); // kept past zip_close, which writes into it
    struct Buffer {
        zip_source_t* source;
        ~Buffer() { zip_source_free(source); }
    } keep{buffer};
    const zip_int64_t n = zip_get_num_entries(in, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(in, zip_uint64_t(i), 0);
        const auto it = replaced.find(zip_uint64_t(i));
        // Replaced bytes are handed over without a copy and are read at zip_close, so `replaced`
        // must outlive it. Other entries copy their compressed data from `in`, which must stay
        // open until then.
        zip_source_t* src = it != replaced.end()
            ? zip_source_buffer(out, it->second.constData(), zip_uint64_t(it->second.size()), 0)
            : zip_source_zip(out, in, zip_uint64_t(i), ZIP_FL_COMPRESSED, 0, -1);
        // Entries keep the source order and names. On failure, the source that was not added is
        // freed and the output is discarded.
        if (!name || !src || zip_file_add(out, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(out);
            throw damaged();
        }
    }
    if (zip_close(out) != 0) {
        zip_discard(out);
        throw damaged();
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // After closing, the buffer holds the finished archive: its size is taken from stat and it is
    // read back whole, and a short read throws.
    if (zip_source_stat(buffer, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) != 0)
        throw damaged();
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    if (got != zip_int64_t(st.size))
        throw damaged();
    return bytes;
}

} // namespace

// The entry is read in 64 KiB chunks, and the total is checked before each append, so the result
// never passes MaxUnpackedBytes. A read error or passing the cap gives none; end of data gives the
// bytes read so far, which are empty for an empty entry.
std::optional<QByteArray> ZipEntry(zip_t* z, const QString& name)
{
    const QByteArray encoded = name.toUtf8();
    zip_file_t* f = zip_fopen(z, encoded.constData(), 0);
    if (!f)
        return std::nullopt;
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
        if (got <= 0 || out.size() + got > MaxUnpackedBytes) {
            zip_fclose(f);
            if (got == 0)
                return out;
            return std::nullopt;
        }
        out.append(buffer, qsizetype(got));
    }
}

QString RelationshipPart(const QString& relsPart, const QString& target)
{
    if (target.isEmpty())
        return {};
    // A leading "/" counts from the package root; any other target is joined to the source folder.
    // For "xl/worksheets/_rels/sheet1.xml.rels" and "../media/a.png", the names are xl,
    // worksheets, then ".." drops worksheets, giving "xl/media/a.png".
    const QString path = target.startsWith(u'/') ? target : SourceFolder(relsPart) + target;
    QStringList names;
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            if (names.isEmpty())
                return {};
            names.removeLast();
            continue;
        }
        names << name;
    }
    // A path ending in "/" names a folder, and a path of only slashes or dots names nothing.
    if (names.isEmpty() || path.endsWith(u'/'))
        return {};
    return names.join(u'/');
}

QByteArray WithRelativeTargets(const QByteArray& bytes, const QString& fileName)
{
    const ZipBytes zip(bytes);
    zip_t* z = zip.get();
    if (!z)
        throw SheetError(SheetMsg::Damaged.arg(fileName));
    std::map<zip_uint64_t, QByteArray> replaced;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        // Relationship parts are recognised by the ".rels" ending, in any letter case.
        if (!name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
            continue;
        const std::optional<QByteArray> xml = ZipEntry(z, name);
        if (!xml)
            throw SheetError(SheetMsg::Damaged.arg(fileName));
        if (QByteArray relative = RelativeRelationships(name, *xml, fileName); !relative.isEmpty())
            replaced.emplace(zip_uint64_t(i), std::move(relative));
    }
    // When nothing changed, the input bytes come back untouched and no repacking happens.
    return replaced.empty() ? bytes : Rezipped(z, replaced, fileName);
}

} // namespace sheets::files
