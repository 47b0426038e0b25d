/*
 * Builds the waybill fixtures and checks that every format of them reads back the same cells. The
 * parameterised tests read each of the four fixture files by name through ReadSpreadsheetFile. One
 * test checks the tab-separated lines. The other walks rows with ReadRowsUntilGap and must stop at
 * the 50 empty rows. A seeded loop damages fixture bytes and requires each read to end in cells or
 * a SheetError, within bounded memory. When soffice is installed, LibreOffice converts freshly
 * written files to CSV to confirm it sees the same cells.
 */
#include "SheetTestData.h"

#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetTexts.h"
#include "sheets/Spreadsheet.h"

#include "core/Money.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace sheets;

namespace {

// The waybill every fixture holds (sheet "Накладная"): a heading, three lines,
// 50 empty rows, one more line.
struct Line {
    // Zero-based sheet row; row 0 is the heading, so rows 4 to 53 form the 50-row gap before row
    // 54.
    int row;
    const char* name;
    const char* unit;
    double quantity;
    double price;
};
const Line Lines[] = {
    {1, "Мука пшеничная «Экстра»", "кг", 12.5, 45.5},
    {2, "Сахар \"Белый\"", "кг", 3, 60.25},
    {3, "Масло сливочное", "шт", 10, 120},
    {54, "Соль", "кг", 1, 15},
};

// Writes waybill.xlsx and waybill.ods into the test data (run by hand with
// --gtest_also_run_disabled_tests after a change of the waybill).
TEST(SheetFixtures, DISABLED_MakeFixtures)
{
    // Each program writes its own format, and the file extension comes from fileExtension.
    for (SpreadsheetProgram p : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        Spreadsheet s(p);
        s.NewDocument();
        s.SetSheetName(QStringLiteral("Накладная"));
        const int head = s.AddStyle(CellStyle{QString(), CellStyle::Align::Center, false, CellStyle::All, true});
        // "0.####" shows 12.5 as 12.5 and 3 as 3, while "#0.00" always shows two decimals.
        const int qty = s.AddStyle(CellStyle{QStringLiteral("0.####"), CellStyle::Align::General, false, CellStyle::All, false});
        const int price = s.AddStyle(CellStyle{QStringLiteral("#0.00"), CellStyle::Align::General, false, CellStyle::All, false});
        const char* heads[] = {"Наименование", "Ед.", "Кол-во", "Цена"};
        for (int c = 0; c < 4; ++c)
            s.SetText(0, c, QString::fromUtf8(heads[c]), head);
        for (const Line& l : Lines) {
            s.SetText(l.row, 0, QString::fromUtf8(l.name));
            s.SetText(l.row, 1, QString::fromUtf8(l.unit));
            s.SetNumber(l.row, 2, l.quantity, qty);
            s.SetNumber(l.row, 3, l.price, price);
        }
        s.SetColumnWidth(0, 30);
        s.SaveAs(SheetDataDir() + QStringLiteral("/waybill") + s.fileExtension());
    }
}

class Fixture : public ::testing::TestWithParam<const char*> { };

TEST_P(Fixture, ExcelRouteReadsEveryLine)
{
    const SheetBook book = ReadSpreadsheetFile(SheetDataDir() + QStringLiteral("/") + QString::fromUtf8(GetParam()));
    ASSERT_FALSE(book.sheets.empty());
    const QStringList lines = TabSeparatedLines(book);
    // The heading line plus rows 1 to 54 gives 55 lines, with the gap rows included as empty
    // lines.
    ASSERT_EQ(lines.size(), 55);
    // Fields count from 1, so field 3 is the third column, "Кол-во".
    EXPECT_EQ(TabLineField(lines[0], 3), QStringLiteral("Кол-во"));
    for (const Line& l : Lines) {
        SCOPED_TRACE(l.row);
        // A name holding a double quote can come back quoted, so the field is unquoted before
        // comparing.
        EXPECT_EQ(UnquoteField(TabLineField(lines[l.row], 1)), QString::fromUtf8(l.name));
        EXPECT_EQ(TabLineField(lines[l.row], 2), QString::fromUtf8(l.unit));
        // Numbers are compared as Money, so the check does not hang on how each format writes
        // them.
        EXPECT_EQ(Money::parse(TabLineField(lines[l.row], 3)), Money::fromDouble(l.quantity));
        EXPECT_EQ(Money::parse(TabLineField(lines[l.row], 4)), Money::fromDouble(l.price));
    }
    // Row 10 lies in the gap: four empty fields joined by tabs give three tabs.
    EXPECT_EQ(lines[10], QStringLiteral("\t\t\t"));
}

TEST_P(Fixture, CalcRouteStopsAtTheGap)
{
    const SheetBook book = ReadSpreadsheetFile(SheetDataDir() + QStringLiteral("/") + QString::fromUtf8(GetParam()));
    const Sheet& sheet = book.sheets.front();
    if (!QString::fromUtf8(GetParam()).endsWith(QStringLiteral(".csv"))) { // a text file names no sheet
        EXPECT_EQ(sheet.name, QStringLiteral("Накладная"));
    }
    QStringList names;
    QList<Money> quantities;
    // The name in row 4 is empty, so the callback returns false there and no later row is visited.
    ReadRowsUntilGap([&](int row) {
        const QString name = CellText(sheet, row, 0).trimmed();
        bool ok = false;
        // Dots become commas before Money::parse, so a text cell holding "12.5" still parses as
        // the same amount.
        const Money qty = Money::parse(CellText(sheet, row, 2).trimmed().replace(u'.', u','), &ok);
        if (name.isEmpty() || !ok || qty <= Money())
            return false;
        names << name;
        quantities << qty;
        return true;
    });
    // The line after 50 empty rows is not reached.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Мука пшеничная «Экстра»"), QStringLiteral("Сахар \"Белый\""),
                           QStringLiteral("Масло сливочное")}));
    // 12.5 must keep its fraction, while 3 and 10 compare equal to whole amounts.
    EXPECT_EQ(quantities, (QList<Money>{Money::fromDouble(12.5), Money::fromInt(3), Money::fromInt(10)}));
}

// Test names take the part after the first dot, so "waybill.xlsx" becomes "xlsx".
INSTANTIATE_TEST_SUITE_P(Sheets, Fixture, ::testing::Values("waybill.xlsx", "waybill.ods", "waybill.xls", "waybill.csv"),
                         [](const auto& info) {
                             std::string s = info.param;
                             return s.substr(s.find('.') + 1);
                         });

// Damaged copies of the fixtures: every read ends with the cells or a SheetError,
// in bounded time and memory.
TEST(SheetFixtures, MutatedFilesNeverCrash)
{
    QTemporaryDir dir;
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    QRandomGenerator random(20240613);
    const char* names[] = {"waybill.xlsx", "waybill.ods", "waybill.xls", "waybill.csv"};
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    // At least 25 files however slow the machine (a sanitizer build, a busy
    // machine), then as many as 3 seconds allow.
    for (; runs < 400 && (runs < 25 || clock.elapsed() < 3000); ++runs) {
        const char* name = names[runs % 4];
        QFile in(SheetDataDir() + QStringLiteral("/") + QString::fromUtf8(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const int edits = 1 + int(random.bounded(8));
        // A truncation at 0 empties the bytes, and the loop then stops because no position could
        // be drawn. Otherwise each edit overwrites one byte, cuts the tail, or inserts up to 63
        // copies of one random byte.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.truncate(at);
                break;
            default:
                bytes.insert(at, QByteArray(int(random.bounded(64)), char(random.bounded(256))));
            }
        }
        // The run number keeps the names apart, and the fixture's own extension stays at the end.
        const QString path = dir.filePath(QStringLiteral("f%1_").arg(runs) + QString::fromUtf8(name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Only SheetError is caught, so any other exception or a crash fails the test.
        try {
            const SheetBook book = ReadSpreadsheetFile(path);
            TabSeparatedLines(book);
        } catch (const SheetError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        QFile::remove(path);
    }
    // ru_maxrss holds the process's peak resident size, counted in kilobytes on Linux.
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024); // KB: under 1 GB
}

// LibreOffice, when installed, opens what the writers wrote and shows the same cells.
TEST(SheetFixtures, LibreOfficeReadsWrittenFiles)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the written files are checked by our readers only";
    QTemporaryDir dir;
    for (SpreadsheetProgram p : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        Spreadsheet s(p);
        s.NewDocument();
        s.SetText(0, 0, QStringLiteral("Мука"));
        s.SetNumber(0, 1, 12.5, s.AddStyle(CellStyle{QStringLiteral("0.00")}));
        const QString path = dir.filePath(QStringLiteral("out") + s.fileExtension());
        s.SaveAs(path);
        QProcess lo;
        lo.setWorkingDirectory(dir.path());
        // The config, cache and profile directories sit inside the temporary directory, so the
        // conversion neither uses nor changes the user's LibreOffice settings.
        QStringList env = QProcess::systemEnvironment();
        env << QStringLiteral("XDG_CONFIG_HOME=") + dir.filePath(QStringLiteral("cfg"))
            << QStringLiteral("XDG_CACHE_HOME=") + dir.filePath(QStringLiteral("cache"));
        lo.setEnvironment(env);
        lo.start(soffice,
                 {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                  dir.filePath(QStringLiteral("csv")), path});
        // A cold headless start can be slow, so the wait allows up to 120 seconds.
        ASSERT_TRUE(lo.waitForFinished(120000));
        QFile csv(dir.filePath(QStringLiteral("csv/out.csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // The "0.00" style must reach LibreOffice, which shows 12.5 as "12.50".
        EXPECT_EQ(QString::fromUtf8(csv.readAll()).trimmed(), QStringLiteral("Мука,12.50"));
        csv.close();
        csv.remove();
    }
}

} // namespace
