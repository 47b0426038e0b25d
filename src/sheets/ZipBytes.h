#pragma once

// A zip archive read from bytes in memory.

#include <zip.h>

#include <QByteArray>

namespace sheets::files {

// The archive over bytes that outlive it, opened for reading and discarded
// with this; get() is null when the bytes are no archive.
class ZipBytes {
public:
    explicit ZipBytes(const QByteArray& bytes);
    ~ZipBytes();
    ZipBytes(const ZipBytes&) = delete;
    ZipBytes& operator=(const ZipBytes&) = delete;

    zip_t* get() const { return m_zip; }

private:
    zip_t* m_zip = nullptr;
};

} // namespace sheets::files
