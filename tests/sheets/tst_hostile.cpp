// Hostile spreadsheet files: damage inside the unpacked parts (re-zipped with
// valid checksums, so that the parsers see it), one value at the sheet's far
// corner, one long text repeated. Every read ends with its cells or a
// SheetError, in bounded time and memory.
#include "SheetTestData.h"

#include "sheets/ReadRoutes.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetTexts.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <map>
#include <string>

#include <sys/resource.h>
#include <zip.h>

using namespace sheets;

namespace {

using Parts = std::vector<std::pair<std::string, QByteArray>>;

// The parts of a zip, in their order.
Parts unzip(const QString& path)
{
    Parts parts;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        parts.emplace_back(st.name, bytes);
    }
    zip_discard(z);
    return parts;
}

// Writes the parts as a zip with valid checksums.
void rezip(const Parts& parts, const QString& path)
{
    QFile::remove(path);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray& part(Parts& parts, const std::string& name)
{
    for (auto& [n, bytes] : parts)
        if (n == name)
            return bytes;
    throw std::runtime_error("no part " + name);
}

// Reads the file and its lines as the importing windows do: the cells, or a SheetError.
void readAsTheWindowsDo(const QString& path)
{
    try {
        const SheetBook book = ReadSpreadsheetFile(path);
        for (int s = 0; s < int(book.sheets.size()); ++s)
            TabSeparatedLines(book, s);
    } catch (const SheetError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

long peakKilobytes()
{
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A workbook part cut anywhere, in the middle of a tag among others: the file
// is damaged, and the workbook parser never sees the broken markup (it would
// end the program in an assertion).
TEST(HostileSheets, AnXlsxPartCutAnywhereIsADamagedFile)
{
    QTemporaryDir dir;
    const Parts whole = unzip(SheetDataDir() + "/waybill.xlsx");
    ASSERT_FALSE(whole.empty());
    const QString path = dir.filePath("cut.xlsx");
    for (const std::string name : {"xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/workbook.xml"}) {
        const QByteArray full = part(const_cast<Parts&>(whole), name);
        for (qsizetype at = 1; at < full.size(); at += name == "xl/styles.xml" ? 1 : 7) {
            Parts parts = whole;
            part(parts, name) = full.left(at);
            rezip(parts, path);
            try {
                ReadSpreadsheetFile(path);
                ADD_FAILURE() << name << " cut at " << at << " was read";
                return;
            } catch (const SheetError& e) {
                if (e.message() != SheetMsg::Damaged.arg(path)) {
                    ADD_FAILURE() << name << " cut at " << at << ": " << e.message().toStdString();
                    return;
                }
            }
        }
    }
}

// The workbook's relationship to its worksheet by absolute and relative
// targets, the worksheet inside or outside the workbook's folder: each target
// that stays in the package reads the sheet; one that leaves it is a damaged
// file.
TEST(HostileSheets, RelationshipTargetsFromTheRootOrTheFolder)
{
    struct Case {
        const char* target;
        const char* sheetPart;
        bool read;
    } cases[] = {
        {"/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", true},
        {"worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", true},
        {"./worksheets/../worksheets//sheet1.xml", "xl/worksheets/sheet1.xml", true},
        {"../xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", true},
        {"/sheets/sheet1.xml", "sheets/sheet1.xml", true},
        {"../sheets/sheet1.xml", "sheets/sheet1.xml", true},
        {"../../xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", false},
        {"/../xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", false},
        {"worksheets/", "xl/worksheets/sheet1.xml", false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("targets.xlsx");
    const Parts source = unzip(SheetDataDir() + "/openpyxl.xlsx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Parts parts = source;
        QByteArray& rels = part(parts, "xl/_rels/workbook.xml.rels");
        ASSERT_TRUE(rels.contains("\"/xl/worksheets/sheet1.xml\""));
        rels.replace("\"/xl/worksheets/sheet1.xml\"", '"' + QByteArray(c.target) + '"');
        for (auto& [name, bytes] : parts)
            if (name == "xl/worksheets/sheet1.xml")
                name = c.sheetPart;
        rezip(parts, path);
        try {
            const SheetBook book = ReadSpreadsheetFile(path);
            ASSERT_TRUE(c.read);
            ASSERT_EQ(book.sheets.size(), 1u);
            EXPECT_EQ(book.sheets[0].cell(1, 0).text, QStringLiteral("Мука пшеничная «Экстра»"));
            EXPECT_EQ(book.sheets[0].cell(1, 1).number, 12.5);
        } catch (const SheetError& e) {
            EXPECT_FALSE(c.read) << e.message().toStdString();
            EXPECT_EQ(e.message(), SheetMsg::Damaged.arg(path));
        }
    }
}

// One value at the last cell of a sheet, one long text repeated over a
// table: small files whose lines would take gigabytes. Each is
// refused as too large, with little memory.
TEST(HostileSheets, AFarCornerOrARepeatedTextIsRefusedNotBuilt)
{
    QTemporaryDir dir;
    Parts xlsx = unzip(SheetDataDir() + "/waybill.xlsx");
    QByteArray& sheet = part(xlsx, "xl/worksheets/sheet1.xml");
    const qsizetype end = sheet.indexOf("</sheetData>");
    ASSERT_GT(end, 0);
    sheet.insert(end, "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>");
    const QString corner = dir.filePath("corner.xlsx");
    rezip(xlsx, corner);
    const SheetBook book = ReadSpreadsheetFile(corner);
    try {
        TabSeparatedLines(book);
        ADD_FAILURE() << "the lines were built";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.message(), SheetMsg::SheetTooLarge.arg(QStringLiteral("Накладная")));
    }

    // .ods: a row of 1,000 cells of a 4,000 character text, repeated 2,000
    // times: a file of a few kilobytes, 16 GB of lines.
    const QString text(4000, QLatin1Char('x'));
    QByteArray table = "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"2000\">"
                       "<table:table-cell table:number-columns-repeated=\"1000\" office:value-type=\"string\">"
                       "<text:p>"
        + text.toUtf8() + "</text:p></table:table-cell></table:table-row></table:table>";
    const QByteArray tables = table;
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                               "<office:body><office:spreadsheet>"
        + tables + "</office:spreadsheet></office:body></office:document-content>";
    const Parts ods = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}};
    const QString repeated = dir.filePath("repeated.ods");
    rezip(ods, repeated);
    const SheetBook long_ = ReadSpreadsheetFile(repeated);
    try {
        TabSeparatedLines(long_);
        ADD_FAILURE() << "the lines were built";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.message(), SheetMsg::SheetTooLarge.arg(QStringLiteral("T")));
    }
    EXPECT_LT(peakKilobytes(), 1024L * 1024); // under 1 GB
}

// Seeded damage inside the unpacked parts of the fixtures (bytes changed,
// cut, repeated, tags swapped), re-zipped: every read ends normally, within
// 3 seconds of runs and 1 GB.
TEST(HostileSheets, MutatedPartsReZippedNeverCrash)
{
    QTemporaryDir dir;
    QRandomGenerator random(20261213);
    const QString names[] = {"waybill.xlsx", "waybill.ods", "goods.xlsx", "goods.ods", "openpyxl.xlsx", "sheetjs.xlsx"};
    std::vector<Parts> sources;
    for (const QString& name : names)
        sources.push_back(unzip(SheetDataDir() + "/" + name));
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    // At least 25 files however slow the machine, then as many as 3 seconds allow.
    for (; runs < 25 || clock.elapsed() < 3000; ++runs) {
        const std::size_t which = std::size_t(runs) % sources.size();
        Parts parts = sources[which];
        // An XML part: the parsers' input.
        std::vector<std::size_t> xml;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].first.find(".xml") != std::string::npos)
                xml.push_back(i);
        ASSERT_FALSE(xml.empty());
        QByteArray& bytes = parts[xml[random.bounded(int(xml.size()))]].second;
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random.bounded(int(bytes.size())));
            switch (random.bounded(5)) {
            case 0:
                bytes[at] = "<>/\"'=&;x0 "[random.bounded(11)];
                break;
            case 1:
                bytes.truncate(at);
                break;
            case 2:
                bytes.insert(at, bytes.mid(at, int(random.bounded(200))));
                break;
            case 3:
                bytes.remove(at, int(random.bounded(40)));
                break;
            default: {
                // A number grown large: repeats, addresses, sizes.
                const qsizetype digit = bytes.indexOf('"', at);
                if (digit > 0)
                    bytes.insert(digit, "99999999");
            }
            }
        }
        const QString path = dir.filePath(QStringLiteral("m%1").arg(runs) + names[which].mid(names[which].indexOf('.')));
        rezip(parts, path);
        readAsTheWindowsDo(path);
        QFile::remove(path);
    }
    EXPECT_LT(peakKilobytes(), 1024L * 1024); // under 1 GB
    std::printf("Испорченных файлов: %d за %lld мс, пик памяти %ld КБ\n", runs, qint64(clock.elapsed()), peakKilobytes());
}

} // namespace
