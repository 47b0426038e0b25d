#include "sheets/SheetReader.h"

#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"
#include "sheets/ZipBytes.h"

#include "core/XmlShape.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <new>

namespace sheets {

namespace {

enum class Kind { Unknown, Xlsx, Ods, Xls, Csv };

// What a zip holds: an OpenDocument spreadsheet or an Office Open XML workbook.
// Every entry is unpacked once here and its bytes counted as they come out,
// whatever sizes the archive declares: an archive that would unpack to more
// than the readers accept is refused before a reader starts, and one whose
// entries do not unpack as declared (their checksums) is damaged. The XML
// parts are checked against the readers' XML bounds as they come out, so
// that no parser sees an element of a hundred thousand attributes (the
// parsers' time grows with their square) or nesting without end.
Kind ZipKind(const QByteArray& bytes, const QString& fileName)
{
    const files::ZipBytes zip(bytes);
    zip_t* z = zip.get();
    if (!z)
        throw SheetError(SheetMsg::Damaged.arg(fileName));
    Kind kind = Kind::Unknown;
    bool tooLarge = false, damaged = false;
    bool hasWorkbook = false, hasTypes = false;
    qint64 unpacked = 0;
    xmlshape::Check shape(files::XmlLimits);
    QString beyondBound; // the XML part that passed a bound
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && !tooLarge && !damaged && beyondBound.isEmpty(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QByteArray name(st.name);
        const QByteArray lower = name.toLower();
        const bool xml = lower.endsWith(".xml") || lower.endsWith(".rels");
        shape.startPart();
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            damaged = true;
            break;
        }
        QByteArray head; // the first bytes, for the mimetype entry
        for (;;) {
            const zip_int64_t got = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0) {
                damaged = true;
                break;
            }
            if (got == 0)
                break;
            if (head.size() < 256)
                head.append(chunk.constData(), int(std::min<zip_int64_t>(got, 256 - head.size())));
            unpacked += got;
            if (unpacked > files::MaxUnpackedBytes) {
                tooLarge = true;
                break;
            }
            if (xml && !shape.feed(QByteArrayView(chunk.constData(), got))) {
                beyondBound = QString::fromUtf8(name);
                break;
            }
        }
        zip_fclose(f);
        if (name == "xl/workbook.xml")
            hasWorkbook = true;
        else if (name == "[Content_Types].xml")
            hasTypes = true;
        else if (name == "mimetype" && head.trimmed() == "application/vnd.oasis.opendocument.spreadsheet")
            kind = Kind::Ods;
    }
    if (tooLarge)
        throw SheetError(SheetMsg::UnpackedTooLarge.arg(fileName).arg(files::MaxUnpackedBytes / (1024 * 1024)));
    if (damaged)
        throw SheetError(SheetMsg::Damaged.arg(fileName));
    if (!beyondBound.isEmpty())
        throw SheetError(SheetMsg::BeyondXmlBound.arg(fileName, beyondBound, shape.excessText()));
    if (kind == Kind::Unknown && hasWorkbook && hasTypes)
        kind = Kind::Xlsx;
    if (kind == Kind::Unknown)
        throw SheetError(SheetMsg::WrongType.arg(fileName));
    return kind;
}

// Whether every XML part of the archive (".xml", ".rels") is well-formed XML.
// The workbook parser asserts on some broken markup (a part cut in the middle
// of a tag) and ends the program: it sees only parts that passed here, read
// within the unpacked bytes the readers accept.
bool XmlPartsWellFormed(const QByteArray& bytes)
{
    const files::ZipBytes zip(bytes);
    zip_t* z = zip.get();
    if (!z)
        return false;
    qint64 unpacked = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* rawName = zip_get_name(z, zip_uint64_t(i), 0);
        if (!rawName)
            return false;
        const QByteArray name = QByteArray(rawName).toLower();
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            return false;
        QByteArray part;
        char buffer[65536];
        bool ok = true;
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            unpacked += got;
            if (unpacked > files::MaxUnpackedBytes) {
                ok = false;
                break;
            }
            part.append(buffer, qsizetype(got));
        }
        zip_fclose(f);
        if (!ok)
            return false;
        QXmlStreamReader xml(part);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            return false;
    }
    return true;
}

Kind KindOf(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.startsWith(QByteArray("PK\x03\x04", 4)))
        return ZipKind(bytes, fileName);
    if (bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return Kind::Xls;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A text file: no NUL bytes at its start.
    if ((suffix == QStringLiteral("csv") || suffix == QStringLiteral("txt")) && !bytes.left(4096).contains('\0'))
        return Kind::Csv;
    return Kind::Unknown;
}

} // namespace

SheetBook ReadSpreadsheetFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw SheetError(SheetMsg::NotFound.arg(fileName));
    if (!info.isFile())
        throw SheetError(SheetMsg::WrongType.arg(fileName));
    if (info.size() > files::MaxFileBytes)
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(SheetMsg::ReadFailed.arg(fileName));
    const QByteArray bytes = file.read(files::MaxFileBytes + 1);
    if (bytes.size() > files::MaxFileBytes)
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    file.close();

    try {
        switch (KindOf(bytes, fileName)) {
        case Kind::Xlsx:
            if (!XmlPartsWellFormed(bytes))
                throw SheetError(SheetMsg::Damaged.arg(fileName));
            return files::ReadXlsx(bytes, fileName);
        case Kind::Ods:
            return files::ReadOds(bytes, fileName);
        case Kind::Csv:
            return files::ReadCsv(bytes, fileName);
        case Kind::Xls:
            return files::ReadXls(fileName, bytes);
        case Kind::Unknown:
            break;
        }
    } catch (const SheetError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    } catch (const std::exception&) {
        // The parsers' own errors (broken XML, a cut archive, bad references).
        throw SheetError(SheetMsg::Damaged.arg(fileName));
    }
    throw SheetError(SheetMsg::WrongType.arg(fileName));
}

} // namespace sheets
