// Seeded fuzzing of every reader of outside files the importing windows and
// the print controllers use: real files mutated (bytes, cuts, repeats),
// nested deep, given elements of many attributes and inflated declared
// sizes, each read in a process of its own. Every input ends read or
// refused in Russian: no crash, no hang (10 s), under 1 GB. A few seconds a
// reader in CI; PANTRIX_FUZZ_SECONDS runs each reader longer.
#include "HostileRuns.h"

#include "print/templates/TemplatePackage.h"

#include "../sheets/SheetTestData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

using namespace hostile;

namespace {

// Xls and Csv inputs get their own mutators; the other four readers get zip mutations. Sheet
// readers are handed a file, and template readers are handed bytes.
enum class Reader { Xlsx, Ods, Xls, Csv, TemplateDocx, TemplateOdt };

struct FuzzCase {
    Reader reader;
    const char* name;
    QStringList sources; // files of the sheet fixtures, or of the corpus for templates
};

// gtest prints a case by its name alone.
void PrintTo(const FuzzCase& c, std::ostream* os)
{
    *os << c.name;
}

// Opens between 1 and 100000 nested x elements. On a random half of the calls it closes them all,
// and on the rest it closes none.
QByteArray Nested(QRandomGenerator& random)
{
    const int n = 1 + int(random.bounded(100000));
    return QByteArray("<x>").repeated(n) + (random.bounded(2) ? QByteArray("</x>").repeated(n) : QByteArray());
}

// Builds between 1 and 200000 attributes named a0, a1 and so on, each set to "1", so no two
// attributes share a name.
QByteArray Attributes(QRandomGenerator& random)
{
    const int n = 1 + int(random.bounded(200000));
    QByteArray a;
    for (int i = 0; i < n; ++i)
        a += " a" + QByteArray::number(i) + "=\"1\"";
    return a;
}

// One edit of an XML part, at a random place.
void MutateXml(QByteArray& x, QRandomGenerator& random)
{
    // An empty part is left as it is, because bounded needs a positive bound to pick a position.
    if (x.isEmpty())
        return;
    const int at = int(random.bounded(int(x.size())));
    switch (random.bounded(8)) {
    case 0:
        // Overwrites one byte with one of the 11 characters of the literal.
        x[at] = "<>/\"'=&;x0 "[random.bounded(11)];
        break;
    case 1:
        x.truncate(at);
        break;
    case 2:
        // Inserts, at the same place, a slice of up to 399 bytes starting there, repeated 1 to 50
        // times.
        x.insert(at, x.mid(at, int(random.bounded(400))).repeated(1 + int(random.bounded(50))));
        break;
    case 3:
        x.remove(at, int(random.bounded(60)));
        break;
    case 4: { // a number grown large: repeats, addresses, sizes
        // Inserts eight nines just before the next double quote at or after the position. Finding
        // none, or a quote at index 0, leaves the part unchanged.
        const qsizetype quote = x.indexOf('"', at);
        if (quote > 0)
            x.insert(quote, "99999999");
        break;
    }
    case 5: { // elements nested deep, after a tag
        const qsizetype tag = x.indexOf('>', at);
        if (tag > 0)
            x.insert(tag + 1, Nested(random));
        break;
    }
    case 6: { // an element given many attributes
        const qsizetype open = x.indexOf('<', at);
        // Searches for the first blank after the next '<', so the attributes usually follow an
        // element's name.
        const qsizetype blank = open < 0 ? -1 : x.indexOf(' ', open);
        if (blank > 0)
            x.insert(blank, Attributes(random));
        break;
    }
    default: { // many elements
        const qsizetype tag = x.indexOf('>', at);
        // Inserts between 1 and 1000000 empty x elements after the next '>'.
        if (tag > 0)
            x.insert(tag + 1, QByteArray("<x/>").repeated(1 + int(random.bounded(1000000))));
        break;
    }
    }
}

// The entries of a zip (those written by other programs too: no check of
// the archive's consistency beyond the entries' checksums).
QList<templates::PackageEntry> Unzip(const QByteArray& bytes)
{
    QList<templates::PackageEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // A last-but-one argument of 0 means libzip does not free the buffer, so bytes must outlive z,
    // which is discarded before returning.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!z)
        throw std::runtime_error("not a zip");
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // Each entry is read whole into a buffer of its declared uncompressed size.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // The third field is true when the entry was stored uncompressed.
        entries.append({QString::fromUtf8(st.name), data, st.comp_method == ZIP_CM_STORE});
    }
    zip_discard(z);
    return entries;
}

// A zip with one of its XML parts mutated, re-zipped with valid checksums.
QByteArray MutateZip(const QByteArray& zip, QRandomGenerator& random)
{
    QList<templates::PackageEntry> entries = Unzip(zip);
    QList<int> xml;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].name.endsWith(QLatin1String(".xml")) || entries[i].name.endsWith(QLatin1String(".rels")))
            xml << i;
    // Picks one .xml or .rels part at random and applies 1 to 3 edits to it. All other entries are
    // re-zipped unchanged.
    QByteArray& part = entries[xml[int(random.bounded(int(xml.size())))]].data;
    const int edits = 1 + int(random.bounded(3));
    for (int e = 0; e < edits; ++e)
        MutateXml(part, random);
    return templates::WritePackage(entries);
}

// An .xls with bytes changed, or the sizes it declares (sheets' ranges, shared texts) inflated.
QByteArray MutateXls(QByteArray x, QRandomGenerator& random)
{
    // Applies 1 to 4 edits. Positions start at byte 512, so the first 512 bytes are never edited.
    const int edits = 1 + int(random.bounded(4));
    for (int e = 0; e < edits; ++e) {
        const int at = 512 + int(random.bounded(int(x.size()) - 512));
        switch (random.bounded(4)) {
        case 0:
            x[at] = char(random.bounded(256));
            break;
        case 1:
            x[at] = char(0xFF);
            break;
        default: {
            static const QByteArray records[] = {QByteArray("\x00\x02\x0e\x00", 4), QByteArray("\xfc\x00", 2),
                                                 QByteArray("\x85\x00", 2), QByteArray("\x06\x00", 2)};
            // Searches for one of the four byte patterns, starting up to 512 bytes before the edit
            // position. When one is found, 2 or 4 bytes at offset 4, 6, 8 or 10 from it become all
            // ones or a random number.
            const QByteArray& record = records[random.bounded(4)];
            const qsizetype found = x.indexOf(record, at - 512);
            if (found > 0 && found + 12 <= x.size()) {
                const int field = 4 + 2 * int(random.bounded(4));
                const quint32 value = random.bounded(2) ? 0xFFFFFFFFu : random.generate();
                std::memcpy(x.data() + found + field, &value, 2 + 2 * int(random.bounded(2)));
            }
        }
        }
    }
    return x;
}

QByteArray MutateText(QByteArray x, QRandomGenerator& random)
{
    // Applies up to 4 edits and stops early once the text is empty.
    const int edits = 1 + int(random.bounded(4));
    for (int e = 0; e < edits && !x.isEmpty(); ++e) {
        const int at = int(random.bounded(int(x.size())));
        switch (random.bounded(4)) {
        case 0:
            x[at] = ";,\t\"\n\r\0x9"[random.bounded(10)];
            break;
        case 1:
            // Inserts the two-character sequence ;" repeated between 1 and 200000 times.
            x.insert(at, QByteArray(";\"").repeated(1 + int(random.bounded(200000))));
            break;
        case 2:
            // Inserts a slice of up to 399 bytes, repeated 1 to 2000 times.
            x.insert(at, x.mid(at, int(random.bounded(400))).repeated(1 + int(random.bounded(2000))));
            break;
        default:
            x.remove(at, int(random.bounded(60)));
            break;
        }
    }
    return x;
}

// The number of seconds to spend on each reader, read from the environment. An unset, unparsable
// or non-positive value gives 3000 ms; a value of 60 gives 60000.
int FuzzMilliseconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PANTRIX_FUZZ_SECONDS", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 3000;
}

class ReaderFuzz : public ::testing::TestWithParam<FuzzCase> { };

TEST_P(ReaderFuzz, NoCrashNoHangBoundedMemory)
{
    const FuzzCase& c = GetParam();
    const bool isTemplate = c.reader == Reader::TemplateDocx || c.reader == Reader::TemplateOdt;
    QList<QByteArray> sources;
    for (const QString& name : c.sources)
        sources << FileBytes((isTemplate ? CorpusDir() : SheetDataDir()) + u'/' + name);
    // The extension of the first source, such as xlsx, names the written input file and chooses
    // the template format.
    const QString ext = c.sources.first().section(u'.', -1);
    QTemporaryDir dir;
    // Each reader gets a fixed seed, so its inputs come in the same order on every run and an
    // input number in a failure always points to the same input.
    QRandomGenerator random(20261215 + quint32(c.reader));
    QElapsedTimer clock;
    clock.start();
    const int budget = FuzzMilliseconds();
    int inputs = 0, crashes = 0, hangs = 0, refused = 0;
    long peak = 0;
    qint64 slowest = 0;
    // At least 20 inputs however slow the machine, then as many as the time allows.
    for (; inputs < 20 || clock.elapsed() < budget; ++inputs) {
        // The source is picked again for every input.
        const QByteArray& source = sources[int(random.bounded(int(sources.size())))];
        QByteArray input;
        switch (c.reader) {
        case Reader::Xls:
            input = MutateXls(source, random);
            break;
        case Reader::Csv:
            input = MutateText(source, random);
            break;
        default:
            input = MutateZip(source, random);
            break;
        }
        Reading run;
        if (isTemplate) {
            run = RunApart([&] { return FillTemplate(input, ext); }, 10000);
        } else {
            // Sheet inputs are written to the same file each time, with Truncate, and closed
            // before the child reads the file.
            const QString path = dir.filePath(QStringLiteral("input.") + ext);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(input);
            file.close();
            run = RunApart([&] { return ReadSheetBothRoutes(path); }, 10000);
        }
        // A crash or a hang adds a failure, but the loop goes on to the next input.
        if (run.end == Reading::End::Crashed) {
            ++crashes;
            ADD_FAILURE() << "signal " << run.signal << " on input " << inputs;
        } else if (run.end == Reading::End::Hung) {
            ++hangs;
            ADD_FAILURE() << "no end in 10 s on input " << inputs;
        } else {
            EXPECT_FALSE(run.result.startsWith(QLatin1String("exception: "))) << run.result.toStdString();
            // Any result other than "read" or "filled" counts as a refusal.
            if (run.result != QLatin1String("read") && run.result != QLatin1String("filled"))
                ++refused;
        }
        // The peak and the slowest time cover every input, including crashed and hung ones.
        peak = std::max(peak, run.peakMegabytes);
        slowest = std::max(slowest, run.milliseconds);
    }
    EXPECT_LT(peak, 1024);
    // RecordProperty adds these counts to gtest's XML report.
    RecordProperty("inputs", inputs);
    RecordProperty("crashes", crashes);
    RecordProperty("hangs", hangs);
    RecordProperty("peak_mb", int(peak));
    // Prints one summary line per reader, with labels in Russian, even when the test passes.
    std::printf("%s: входов %d (отказов %d), падений %d, зависаний %d, пик памяти %ld МБ, самый долгий %lld мс, всего %lld мс\n",
                c.name, inputs, refused, crashes, hangs, peak, slowest, qint64(clock.elapsed()));
}

// Six cases, each named by its name field, so test names end in xlsx, ods, xls, csv, docx or odt.
INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderFuzz,
    ::testing::Values(FuzzCase{Reader::Xlsx,
                               "xlsx",
                               {"waybill.xlsx", "goods.xlsx", "lo-waybill.xlsx", "inline.xlsx", "openpyxl.xlsx", "sheetjs.xlsx",
                                "sheetjs-sst.xlsx"}},
                      FuzzCase{Reader::Ods, "ods", {"waybill.ods", "goods.ods", "lo-waybill.ods", "calc.ods"}},
                      FuzzCase{Reader::Xls, "xls", {"waybill.xls", "goods.xls", "lo-waybill.xls", "formulas.xls", "sheetjs.xls"}},
                      FuzzCase{Reader::Csv, "csv", {"waybill.csv", "lo-waybill.csv"}},
                      FuzzCase{Reader::TemplateDocx, "docx", {"tmpl-fine.docx"}},
                      FuzzCase{Reader::TemplateOdt, "odt", {"tmpl-fine.odt"}}),
    [](const ::testing::TestParamInfo<FuzzCase>& info) { return std::string(info.param.name); });

} // namespace
