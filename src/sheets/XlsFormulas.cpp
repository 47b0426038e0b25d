/*
 * Reads .xls files at the byte level. CompoundFile finds a named stream inside the compound
 * container, WorkbookStream picks the BIFF8 or BIFF5 workbook stream, and ForEachRecord walks that
 * stream's records. ReadXlsDeclared adds up the cell counts that the DIMENSIONS records declare
 * and takes the shared text count. ReadXlsFormulaResults pairs formula cells with their stored
 * results, and PlainCompoundFile rebuilds a minimal container holding only the workbook stream.
 * Each entry point makes its own CompoundFile, and a file that fails any check gives an empty
 * result rather than an exception.
 */
#include "sheets/XlsFormulas.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace sheets::files {

namespace {

// These are the FAT's markers for the end of a chain and for an unused entry.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;

// The bytes at..at+1 must lie inside b, because no bound is checked here.
quint16 U16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The streams of a compound document (the container of .xls files), read
// with every chain bounded by the file's size so that a looping or damaged
// table ends the reading instead of running on.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : m_file(file) { }

    // Reads the header and the FAT, then scans the directory for a stream whose name matches
    // wanted, ignoring case.
    std::optional<QByteArray> stream(const char16_t* wanted)
    {
        // Fewer than 512 bytes cannot hold the header, and the first eight bytes must match the
        // container's signature.
        if (m_file.size() < 512 || std::memcmp(m_file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return std::nullopt;
        const int shift = U16(m_file, 30);
        const int miniShift = U16(m_file, 32);
        // Shift 9 gives 512-byte sectors and 12 gives 4096-byte ones. Other shifts are refused, as
        // is a mini sector larger than a sector.
        if (shift < 9 || shift > 12 || miniShift > shift)
            return std::nullopt;
        m_sector = 1 << shift;
        m_miniSector = 1 << miniShift;
        // Streams shorter than this cutoff are stored in the mini stream.
        m_miniCutoff = U32(m_file, 56);
        if (!readFat())
            return std::nullopt;
        // The directory chain starts at the sector given at header offset 48 and is read whole
        // (size -1).
        const std::optional<QByteArray> directory = chain(U32(m_file, 48), -1);
        if (!directory)
            return std::nullopt;
        std::optional<QByteArray> miniStream;
        // Each entry is 128 bytes: a UTF-16 name in the first 64, the name's byte length at 64,
        // the type at 66, the start sector at 116 and the size at 120.
        for (qsizetype at = 0; at + 128 <= directory->size(); at += 128) {
            const int nameBytes = U16(*directory, at + 64);
            const int type = quint8(directory->at(at + 66));
            const quint32 start = U32(*directory, at + 116);
            // Only the low 32 bits of the size are kept.
            const quint64 size = qFromLittleEndian<quint64>(directory->constData() + at + 120) & 0xFFFFFFFFu;
            if (type == 5) // the root: its chain holds the small streams
                miniStream = chain(start, qint64(size));
            // The name length counts the terminating zero, hence nameBytes / 2 - 1 characters. For
            // example, "Workbook" stores 18 bytes and gives 8 characters.
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name
                = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory->constData() + at), nameBytes / 2 - 1);
            if (name.compare(QString::fromUtf16(wanted), Qt::CaseInsensitive) != 0)
                continue;
            // For example, a 3000-byte stream under a 4096 cutoff is read in mini sectors out of
            // the root's chain. miniStream is set only once the root entry has been passed in the
            // scan.
            if (size < m_miniCutoff) {
                if (!miniStream || !readMiniFat())
                    return std::nullopt;
                return miniChain(*miniStream, start, qint64(size));
            }
            return chain(start, qint64(size));
        }
        return std::nullopt;
    }

private:
    // The header takes the first sector, hence sector + 1: with 512-byte sectors, sector 0 starts
    // at byte 512.
    qsizetype sectorOffset(quint32 sector) const { return qsizetype(sector + 1) * m_sector; }
    // This is the most sectors any chain can visit, and the loops use it to stop.
    qsizetype sectorCount() const { return m_file.size() / m_sector; }

    bool readFat()
    {
        std::vector<quint32> fatSectors;
        // The header lists the first 109 FAT sectors from offset 76, and free slots are skipped.
        for (int i = 0; i < 109; ++i) {
            const quint32 s = U32(m_file, 76 + 4 * i);
            if (s != kFree)
                fatSectors.push_back(s);
        }
        quint32 difat = U32(m_file, 68);
        // Each DIFAT sector holds m_sector/4 - 1 further FAT sector numbers, with the next DIFAT
        // sector in its last four bytes. The guard ends a looping DIFAT chain after as many steps
        // as the file has sectors.
        for (qsizetype guard = 0; difat != kEndOfChain && difat != kFree && guard < sectorCount(); ++guard) {
            if (sectorOffset(difat) + m_sector > m_file.size())
                return false;
            for (int i = 0; i < m_sector / 4 - 1; ++i) {
                const quint32 s = U32(m_file, sectorOffset(difat) + 4 * i);
                if (s != kFree)
                    fatSectors.push_back(s);
            }
            difat = U32(m_file, sectorOffset(difat) + m_sector - 4);
        }
        // FAT sectors are joined in the listed order, so entry n of m_fat gives the sector that
        // follows sector n.
        for (const quint32 s : fatSectors) {
            if (sectorOffset(s) + m_sector > m_file.size())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(U32(m_file, sectorOffset(s) + 4 * i));
        }
        return true;
    }

    bool readMiniFat()
    {
        // On this object, the mini FAT is read once and reused by later lookups.
        if (!m_miniFat.empty())
            return true;
        // The mini FAT's own chain starts at the sector given at header offset 60 and runs through
        // the regular FAT.
        const std::optional<QByteArray> table = chain(U32(m_file, 60), -1);
        if (!table)
            return false;
        for (qsizetype at = 0; at + 4 <= table->size(); at += 4)
            m_miniFat.push_back(U32(*table, at));
        return true;
    }

    // The sectors of a chain joined, cut to the size (-1: the whole chain).
    std::optional<QByteArray> chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        for (qsizetype guard = 0; s != kEndOfChain; ++guard) {
            // Visiting more sectors than the file holds, or a link outside the FAT or the file,
            // gives no result, so a cycle or a broken link cannot run on.
            if (guard > sectorCount() || s >= m_fat.size() || sectorOffset(s) + m_sector > m_file.size())
                return std::nullopt;
            out.append(m_file.constData() + sectorOffset(s), m_sector);
            // With a size, reading stops once enough bytes are gathered. For example, size 1000
            // with 512-byte sectors takes two sectors and is cut to 1000 bytes.
            if (size >= 0 && out.size() >= size)
                break;
            s = m_fat[s];
        }
        if (size >= 0) {
            // A chain that ends before the declared size is damaged and gives no result.
            if (out.size() < size)
                return std::nullopt;
            out.truncate(size);
        }
        return out;
    }

    std::optional<QByteArray> miniChain(const QByteArray& mini, quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        for (qsizetype guard = 0; s != kEndOfChain && out.size() < size; ++guard) {
            // Mini sector numbers are offsets into the root's stream, not into the file. The guard
            // bounds the visits by how many mini sectors that stream holds.
            const qsizetype at = qsizetype(s) * m_miniSector;
            if (guard > mini.size() / m_miniSector || s >= m_miniFat.size() || at + m_miniSector > mini.size())
                return std::nullopt;
            out.append(mini.constData() + at, m_miniSector);
            s = m_miniFat[s];
        }
        if (out.size() < size)
            return std::nullopt;
        out.truncate(size);
        return out;
    }

    // This is a reference, so the QByteArray given to the constructor must outlive the object.
    const QByteArray& m_file;
    // These defaults are replaced in stream() from the header before any chain is read.
    int m_sector = 512;
    int m_miniSector = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
};

// A BIFF8 unicode string at `at` with a 16-bit length (STRING records).
QString BiffString(const QByteArray& data, qsizetype at)
{
    // The layout is a 16-bit character count, then a flags byte whose bit 0 selects UTF-16 over
    // 8-bit characters, then the characters. A count beyond the data is cut to what is there: 10
    // wide characters with only 8 bytes left give 4.
    if (at + 3 > data.size())
        return QString();
    const int length = U16(data, at);
    const bool wide = (quint8(data.at(at + 2)) & 1) != 0;
    const qsizetype start = at + 3;
    if (wide) {
        const qsizetype n = std::min<qsizetype>(length, (data.size() - start) / 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + start), n);
    }
    const qsizetype n = std::min<qsizetype>(length, data.size() - start);
    return QString::fromLatin1(data.constData() + start, n);
}

// The workbook stream: BIFF8 ("Workbook") or BIFF5 ("Book"), with its name.
std::optional<QByteArray> WorkbookStream(CompoundFile compound, std::u16string_view* name = nullptr)
{
    // BIFF8 is tried first, so a file holding both streams gives "Workbook". Both names come from
    // literals, so data() ends in the zero that stream() reads up to.
    for (std::u16string_view candidate : {std::u16string_view(u"Workbook"), std::u16string_view(u"Book")}) {
        if (std::optional<QByteArray> stream = compound.stream(candidate.data())) {
            if (name)
                *name = candidate;
            return stream;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> WorkbookStream(const QByteArray& file)
{
    return WorkbookStream(CompoundFile(file));
}

// Calls visit(type, offset, body) for each whole record of a workbook
// stream, in order; a record cut off at the stream's end ends the walk.
template <class Visit>
void ForEachRecord(const QByteArray& w, Visit visit)
{
    // Each record is a 16-bit type and a 16-bit length, followed by that many body bytes.
    for (qsizetype at = 0; at + 4 <= w.size();) {
        const quint16 type = U16(w, at);
        const quint16 length = U16(w, at + 2);
        const qsizetype body = at + 4;
        if (body + length > w.size())
            break;
        // The body points into w with no copy, so it is valid only during the visit.
        visit(type, at, QByteArray::fromRawData(w.constData() + body, length));
        at = body + length;
    }
}

} // namespace

XlsDeclared ReadXlsDeclared(const QByteArray& file)
{
    XlsDeclared declared;
    const std::optional<QByteArray> stream = WorkbookStream(file);
    if (!stream)
        return declared;
    const QByteArray& w = *stream;
    // found is set as soon as a workbook stream exists, even if the stream holds no records.
    declared.found = true;
    declared.streamBytes = w.size();
    ForEachRecord(w, [&](quint16 type, qsizetype, const QByteArray& record) {
        const qsizetype length = record.size();
        // Each DIMENSIONS record counts its one-past-last row times its one-past-last column,
        // ignoring the first row and column, and all sheets are summed. For example, rows up to
        // 100 and columns up to 10 count 1000.
        if (type == 0x0200 && length >= 14) // DIMENSIONS, BIFF8: 32-bit rows
            declared.cells += qint64(U32(record, 4)) * U16(record, 10);
        else if (type == 0x0200 && length >= 10) // BIFF5: 16-bit rows
            declared.cells += qint64(U16(record, 2)) * U16(record, 6);
        else if (type == 0x00FC && length >= 8) // SST: total and unique texts
            declared.sharedTexts = std::max<qint64>(declared.sharedTexts, U32(record, 4));
    });
    return declared;
}

std::vector<XlsFormulaResult> ReadXlsFormulaResults(const QByteArray& file)
{
    std::vector<XlsFormulaResult> results;
    const std::optional<QByteArray> stream = WorkbookStream(file);
    if (!stream)
        return results;
    const QByteArray& w = *stream;

    // The worksheets' positions in the stream, in the workbook's order.
    std::map<quint32, int> sheetAt;
    int sheetCount = 0;
    std::optional<XlsFormulaResult> pendingText; // a text result comes in the next STRING record
    int currentSheet = -1;
    ForEachRecord(w, [&](quint16 type, qsizetype at, const QByteArray& record) {
        const qsizetype length = record.size();
        if (type == 0x0085 && length >= 6) { // BOUNDSHEET: a sheet's BOF offset and kind
            if (quint8(record.at(5)) == 0)
                sheetAt[U32(record, 0)] = sheetCount;
            ++sheetCount;
        } else if (type == 0x0809) { // BOF
            const auto found = sheetAt.find(quint32(at));
            // A BOF at a listed offset starts that worksheet. Any other BOF sets -1, so formulas
            // there are skipped until the next listed BOF.
            currentSheet = found == sheetAt.end() ? -1 : found->second;
        } else if (type == 0x0006 && length >= 20 && currentSheet >= 0) { // FORMULA
            // A new FORMULA drops any text result still waiting for its STRING.
            pendingText.reset();
            XlsFormulaResult r;
            r.sheet = currentSheet;
            r.row = U16(record, 0);
            r.column = U16(record, 2);
            // When bytes 12..13 are 0xFFFF the result is not a number, and byte 6 tells which kind
            // it is. Otherwise bytes 6..13 are the stored double.
            const bool special = U16(record, 12) == 0xFFFF;
            if (!special) {
                r.number = qFromLittleEndian<double>(record.constData() + 6);
                results.push_back(r);
            } else {
                switch (quint8(record.at(6))) {
                case 0:
                    r.isText = true;
                    pendingText = r;
                    break; // text, in the STRING record
                case 1:
                    // A boolean becomes 1 or 0 according to byte 8.
                    r.number = quint8(record.at(8)) ? 1 : 0;
                    results.push_back(r);
                    break;
                case 3:
                    r.isText = true;
                    results.push_back(r);
                    break; // empty text
                default:
                    break; // an error value
                }
            }
        } else if (type == 0x0207 && pendingText) { // STRING
            // Only a STRING that comes after a text-result FORMULA is used, with CONTINUE records
            // allowed in between, and it completes that result.
            pendingText->text = BiffString(record, 0);
            results.push_back(*pendingText);
            pendingText.reset();
        } else if (type != 0x003C) { // anything but a CONTINUE ends a wait for the text
            pendingText.reset();
        }
    });
    return results;
}

QByteArray PlainCompoundFile(const QByteArray& file)
{
    std::u16string_view name;
    const std::optional<QByteArray> stream = WorkbookStream(CompoundFile(file), &name);
    if (!stream)
        return {};
    // 512-byte sectors: the FAT's, the directory's, the stream's. The stream
    // takes 4096 bytes at least, padded with zeros (no records), so that it
    // lies outside the mini stream.
    constexpr int sector = 512, perSector = sector / 4;
    // The stream is sized up to at least 4096 bytes. For example, a 10000-byte stream takes 20
    // sectors, while a 1000-byte one is raised to 4096 and takes 8.
    const qint64 size = std::max<qint64>(stream->size(), 4096);
    const qint64 streamSectors = (size + sector - 1) / sector;
    qint64 fatSectors = 1;
    // The FAT needs an entry for each of its own sectors, the directory sector and the stream's
    // sectors, at 128 per FAT sector. So 20 stream sectors need 1 FAT sector (22 ≤ 128), and 200
    // need 2 (203 ≤ 256).
    while (fatSectors * perSector < fatSectors + 1 + streamSectors)
        ++fatSectors;
    // The header holds only 109 FAT sector numbers and no DIFAT is written, so a larger stream
    // gives an empty result.
    if (fatSectors > 109) // no more than the header lists
        return {};
    // After the header come FAT sectors 0..fatSectors-1, then the single directory sector, then
    // the stream from sector first onward.
    const auto directory = quint32(fatSectors), first = quint32(fatSectors + 1);

    // Everything is zero-filled, so the padding after the stream holds no records.
    QByteArray out(qsizetype(sector * (1 + fatSectors + 1 + streamSectors)), '\0');
    auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, out.data() + at); };
    auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, out.data() + at); };
    std::memcpy(out.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(24, 0x003E); // minor version
    put16(26, 3); // major version: 512-byte sectors
    put16(28, 0xFFFE); // little-endian
    put16(30, 9); // sector: 2^9
    put16(32, 6); // mini sector: 2^6
    put32(44, quint32(fatSectors));
    put32(48, directory);
    put32(56, 4096); // mini stream cutoff
    put32(60, kEndOfChain); // no mini FAT
    put32(68, kEndOfChain); // no DIFAT sectors
    for (int i = 0; i < 109; ++i)
        put32(76 + 4 * i, i < fatSectors ? quint32(i) : kFree);

    const qsizetype fat = sector;
    // FAT sectors are marked as such, and the directory is a one-sector chain. Stream sectors each
    // point to the next, the last ends the chain, and all other entries are free. For example,
    // with one FAT sector the directory is sector 1 and an 8-sector stream runs from 2 to 9.
    for (qint64 i = 0; i < fatSectors * perSector; ++i) {
        quint32 next = kFree;
        if (i < fatSectors)
            next = 0xFFFFFFFD; // a FAT sector
        else if (i == directory || i == first + streamSectors - 1)
            next = kEndOfChain;
        else if (i > directory && i < first + streamSectors - 1)
            next = quint32(i + 1);
        put32(fat + 4 * i, next);
    }

    // The root entry with the stream as its only child; two unused entries.
    const qsizetype entries = qsizetype(sector) * (1 + directory);
    auto entry = [&](int index, std::u16string_view entryName, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        const qsizetype at = entries + 128 * index;
        for (std::size_t c = 0; c < entryName.size(); ++c)
            put16(at + 2 * qsizetype(c), entryName[c]);
        // The name length counts the terminating zero, in bytes: "Root Entry" (10 characters)
        // stores 22.
        put16(at + 64, entryName.empty() ? 0 : quint16(2 * (entryName.size() + 1)));
        out[at + 66] = char(type);
        out[at + 67] = char(type ? 1 : 0); // black
        // Entries have no siblings; only the root's child field names an entry, entry 1.
        put32(at + 68, kFree);
        put32(at + 72, kFree);
        put32(at + 76, child);
        put32(at + 116, start);
        put32(at + 120, bytes);
    };
    // The root's start is the end-of-chain marker and its size is 0, so no mini stream exists. The
    // 4096-byte minimum keeps the stream on the regular FAT.
    entry(0, u"Root Entry", 5, 1, kEndOfChain, 0);
    entry(1, name, 2, kFree, first, quint32(size));
    // Two empty entries (type 0) fill out the 512-byte directory sector.
    entry(2, {}, 0, kFree, 0, 0);
    entry(3, {}, 0, kFree, 0, 0);
    // The stream lands at sector first, which is 512 * (1 + first) bytes into the output.
    std::memcpy(out.data() + sector * (1 + first), stream->constData(), std::size_t(stream->size()));
    return out;
}

} // namespace sheets::files
