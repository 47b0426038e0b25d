/*
 * Opens a read-only zip archive over the caller's bytes, which libzip reads in place without
 * copying, and discards it on destruction.
 */
#include "sheets/ZipBytes.h"

namespace sheets::files {

ZipBytes::ZipBytes(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    m_zip = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    // An archive that failed to open never took the source over, so it is freed here.
    if (!m_zip && src)
        zip_source_free(src);
}

ZipBytes::~ZipBytes()
{
    if (m_zip)
        zip_discard(m_zip);
}

} // namespace sheets::files
