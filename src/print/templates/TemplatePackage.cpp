/*
 * Reads and writes ZIP packages with libzip and checks their XML parts. ReadPackage unpacks every
 * entry into memory while enforcing the bounds on file size, entry count and total unpacked size.
 * A small archive that inflates hugely therefore stops as soon as the running total passes the
 * bound. WritePackage builds a new archive in a memory buffer, stored entries first, each with the
 * same fixed modification time, and then reads the buffer back into a QByteArray. CheckXml runs
 * the shape check before a full QXmlStreamReader pass.
 */
#include "print/templates/TemplatePackage.h"

#include "print/templates/TemplateTexts.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace templates {

namespace {

// Integer division truncates: a bound of 1.5 megabytes is shown as 1.
int megabytes(qint64 bytes)
{
    return int(bytes / (1024 * 1024));
}

// Used as the unique_ptr deleter, so an exception discards the archive without writing anything.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

const PackageLimits& DefaultPackageLimits()
{
    static const PackageLimits limits;
    return limits;
}

QList<PackageEntry> ReadPackage(const QByteArray& bytes, const QString& kindName, const PackageLimits& limits)
{
    if (bytes.size() > limits.maxFileBytes)
        throw TemplateError(TemplateMsg::TooLarge.arg(megabytes(limits.maxFileBytes)));
    const auto notPackage = [&] { return TemplateError(TemplateMsg::NotPackage.arg(kindName)); };

    zip_error_t error;
    zip_error_init(&error);
    // The buffer does not own the bytes, which outlive the archive, since both live only in this
    // function. On a failed open the source is freed here.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* raw = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!raw) {
        if (src)
            zip_source_free(src);
        throw notPackage();
    }
    std::unique_ptr<zip_t, ZipDiscard> z(raw);

    // A negative count is libzip's error value.
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0)
        throw notPackage();
    if (count > limits.maxEntries)
        throw TemplateError(TemplateMsg::TooManyParts.arg(limits.maxEntries));

    QList<PackageEntry> entries;
    qint64 unpacked = 0;
    char buffer[64 * 1024];
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw notPackage();
        PackageEntry entry;
        entry.name = QString::fromUtf8(rawName);
        zip_stat_t st;
        zip_stat_init(&st);
        // The compression method is remembered so WritePackage keeps a stored entry stored; when
        // the method is not known, the entry's default stays.
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD))
            entry.stored = st.comp_method == ZIP_CM_STORE;
        zip_file_t* f = zip_fopen_index(z.get(), zip_uint64_t(i), 0);
        if (!f)
            throw notPackage();
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(f);
                throw notPackage();
            }
            if (got == 0)
                break;
            // The total counts all entries so far, chunk by chunk of 64 KiB, and is checked before
            // the chunk is kept, so no data past the bound is held.
            unpacked += got;
            if (unpacked > limits.maxUnpackedBytes) {
                zip_fclose(f);
                throw TemplateError(TemplateMsg::UnpacksTooLarge.arg(megabytes(limits.maxUnpackedBytes)));
            }
            entry.data.append(buffer, int(got));
        }
        zip_fclose(f);
        entries.append(std::move(entry));
    }
    return entries;
}

QByteArray WritePackage(const QList<PackageEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        zip_error_fini(&error);
        throw std::runtime_error("zip: no memory");
    }
    // The buffer is kept alive after zip_close so the written archive can be read back; that is
    // why every path frees it separately.
    zip_source_keep(buffer);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(buffer);
        throw std::runtime_error("zip: cannot create an archive");
    }
    const auto fail = [&](const char* what) {
        zip_discard(z);
        zip_source_free(buffer);
        throw std::runtime_error(what);
    };
    // Stored entries go first, so a stored "mimetype", which ODF requires first and uncompressed,
    // leads the archive; each group keeps the original order.
    QList<const PackageEntry*> order;
    for (const PackageEntry& e : entries)
        if (e.stored)
            order.append(&e);
    for (const PackageEntry& e : entries)
        if (!e.stored)
            order.append(&e);
    for (const PackageEntry* e : order) {
        // The buffer borrows the entry's bytes without copying; they stay alive until zip_close,
        // because entries is held for the whole call.
        zip_source_t* data = zip_source_buffer(z, e->data.constData(), zip_uint64_t(e->data.size()), 0);
        if (!data)
            fail("zip: cannot add an entry");
        // ZIP_FL_OVERWRITE makes a later entry with a duplicate name replace the earlier one.
        const zip_int64_t index = zip_file_add(z, e->name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            fail("zip: cannot add an entry");
        }
        zip_set_file_compression(z, zip_uint64_t(index), e->stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // Every entry gets the same fixed time, so the same entries always give the same bytes.
        zip_file_set_mtime(z, zip_uint64_t(index), 1704067200, 0);
    }
    // zip_close writes the archive into the buffer; on failure it is discarded and the buffer
    // freed.
    if (zip_close(z) != 0)
        fail("zip: cannot write the archive");

    QByteArray out;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw std::runtime_error("zip: cannot read the archive back");
    }
    // The size is found by seeking to the end, then the whole buffer is read in one call.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
    const zip_int64_t read = size > 0 ? zip_source_read(buffer, out.data(), zip_uint64_t(size)) : 0;
    zip_source_close(buffer);
    zip_source_free(buffer);
    // A short read throws rather than returning a truncated archive.
    if (read != size)
        throw std::runtime_error("zip: cannot read the archive back");
    return out;
}

void CheckXml(const QString& partName, const QByteArray& xml, xmlshape::Check& shape)
{
    // The shape check runs first, so a part beyond the bounds is refused before the full parse.
    shape.startPart();
    if (!shape.feed(xml))
        throw TemplateError(TemplateMsg::BeyondXmlBound.arg(partName, shape.excessText()));
    QXmlStreamReader reader(xml);
    // Every token is read only to find errors; the message gives the reader's line number.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        throw TemplateError(TemplateMsg::BrokenXml.arg(partName).arg(reader.lineNumber()).arg(reader.errorString()));
}

} // namespace templates
