/*
 * Tests the spreadsheet layer: file URLs and import filters, writes that fail or are cancelled,
 * and reads of bad or oversized files. They also cover the routes that turn a read sheet into
 * tab-separated lines and cell texts, and the rules for when row reading stops at a gap. Reading
 * is through ReadSpreadsheetFile, which throws SheetError with a SheetMsg text filled with the
 * path. Writing goes through Spreadsheet::SaveAs, which calls its progress callback once per
 * written row.
 */
#include "SheetTestData.h"
#include "support/TestExports.h"

#include "core/UserError.h"
#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetShow.h"
#include "sheets/SheetTexts.h"
#include "sheets/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace sheets;

namespace {

TEST(SheetFiles, FileNameToURLAndFilter)
{
    EXPECT_EQ(FileNameToURL(QStringLiteral("C:\\Мои документы\\a~b.xls")),
              QStringLiteral("file://localhost/C:/Мои%20документы/a%7Eb.xls"));
    const struct {
        const char* name;
        const char* filter;
    } cases[] = {
        {"x.ods", "calc8"},       {"x.ods.xls", "calc8"},   {"x.xlsx", "MS Excel XML"},
        {"x.xls", "MS Excel 97"}, {"x.csv", "MS Excel 97"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenDocumentFilter(QString::fromUtf8(c.name)), QString::fromUtf8(c.filter)) << c.name;
}

TEST(SheetFiles, WriteFailureLeavesNothing)
{
    QTemporaryDir dir;
    Spreadsheet s(SpreadsheetProgram::Excel);
    s.NewDocument();
    s.SetText(0, 0, QStringLiteral("а"));
    // The folder in the path does not exist, which is the FolderMissing case.
    const QString missing = dir.filePath(QStringLiteral("нет/файл.xlsx"));
    try {
        s.SaveAs(missing);
        FAIL() << "written";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.message(), SheetMsg::WriteFailed.arg(missing, SheetMsg::FolderMissing));
    }
    if (geteuid() != 0) { // root writes everywhere
        const QString locked = dir.filePath(QStringLiteral("закрыто"));
        QDir().mkdir(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        EXPECT_THROW(s.SaveAs(locked + QStringLiteral("/файл.xlsx")), SheetError);
        // Hidden entries are listed too, so no leftover temporary file is missed.
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
    // An old file of that name stays as it was when the new one cannot be written.
    EXPECT_THROW(s.SaveAs(dir.path()), SheetError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Every row is told as it is written; what the progress throws stops the
// writing half-way, passes on as it was thrown and leaves no file, not even
// over an old one of that name.
TEST(SheetFiles, WritingTellsEachRowAndStopsWhereTheProgressSays)
{
    // 120 rows on the first sheet plus 5 on the second make 125 progress calls, numbered 1 to 125.
    constexpr int Rows = 120;
    for (SpreadsheetProgram program : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        SCOPED_TRACE(int(program));
        QTemporaryDir dir;
        Spreadsheet s(program);
        s.NewDocument();
        for (int r = 0; r < Rows; ++r)
            s.SetText(r, 0, QStringLiteral("Строка %1").arg(r + 1));
        s.SelectSheet(1);
        // Row 4 is the fifth row, so the second sheet counts five rows although only one has a
        // value.
        s.SetNumber(4, 1, 5); // a second sheet of five rows, the first four empty
        const QString file = dir.filePath(QStringLiteral("отчет") + s.fileExtension());

        QList<int> told;
        s.SaveAs(file, [&](int done, int total) {
            EXPECT_EQ(total, Rows + 5);
            told.append(done);
        });
        ASSERT_EQ(told.size(), Rows + 5);
        EXPECT_EQ(told.front(), 1);
        EXPECT_EQ(told.back(), Rows + 5);
        EXPECT_EQ(ReadSpreadsheetFile(file).sheets[0].rowCount(), Rows);

        // The callback throws at row 60, half-way through the first sheet.
        EXPECT_THROW(s.SaveAs(file,
                              [](int done, int) {
                                  if (done == Rows / 2)
                                      throw OperationCancelled(QStringLiteral("Экспорт прерван."));
                              }),
                     OperationCancelled);
        // Only the file from the first save remains; the cancelled save left no temporary file
        // beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
        EXPECT_EQ(ReadSpreadsheetFile(file).sheets[0].rowCount(), Rows); // the old file as it was

        // A new file of the folder of exports goes with its empty stand-in.
        TestExports exports;
        EXPECT_THROW(SaveExportFile(s, QStringLiteral("Отчет"),
                                    [](int done, int) {
                                        if (done == 3)
                                            throw OperationCancelled();
                                    }),
                     OperationCancelled);
        EXPECT_EQ(exports.files(), QStringList());
    }
}

TEST(SheetFiles, UnreadableFilesSayWhy)
{
    QTemporaryDir dir;
    // Writes the given bytes to a file in the temporary folder and returns its path.
    auto make = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    QFile good(SheetDataDir() + QStringLiteral("/waybill.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Half of this valid file serves as the truncated case.
    const QByteArray xlsx = good.readAll();

    const struct {
        QString path;
        // The message is a template that each case fills with its own path.
        const QString& message;
    } cases[] = {
        {dir.filePath(QStringLiteral("нет.xlsx")), SheetMsg::NotFound},
        {make("картинка.xlsx", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x')), SheetMsg::WrongType},
        {make("пусто.xls", QByteArray()), SheetMsg::WrongType},
        {make("обрезан.xlsx", xlsx.left(xlsx.size() / 2)), SheetMsg::Damaged},
        {make("мусор.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7f')), SheetMsg::Damaged},
        {make("архив.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(50, '\0')), SheetMsg::Damaged},
        {dir.path(), SheetMsg::WrongType},
    };
    for (const auto& c : cases) {
        try {
            ReadSpreadsheetFile(c.path);
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const SheetError& e) {
            EXPECT_EQ(e.message(), c.message.arg(c.path)) << c.path.toStdString();
        }
    }
    Spreadsheet s(SpreadsheetProgram::Calc);
    // OpenDocument reports failure through its return value and errorText instead of throwing.
    EXPECT_FALSE(s.OpenDocument(cases[0].path));
    EXPECT_EQ(s.errorText(), SheetMsg::NotFound.arg(cases[0].path));
}

// Archives are judged by the bytes they unpack to, not by the sizes they
// declare (data/make_zips.py): one declares its 80 MB, the other 2 KB.
TEST(SheetFiles, ArchivesThatUnpackTooMuchAreRefusedAndSaySo)
{
    for (const char* name : {"bomb.xlsx", "liar.xlsx"}) {
        const QString path = SheetDataDir() + QStringLiteral("/") + QString::fromUtf8(name);
        // The expected text is filled with the path, then with the limit 64.
        const QString expected = SheetMsg::UnpackedTooLarge.arg(path).arg(64);
        QElapsedTimer clock;
        clock.start();
        try {
            ReadSpreadsheetFile(path);
            ADD_FAILURE() << "read " << name;
        } catch (const SheetError& e) {
            EXPECT_EQ(e.message(), expected) << name;
        }
        // The refusal must come within ten seconds for both files.
        EXPECT_LT(clock.elapsed(), 10000) << name;
    }
}

TEST(ReadRoutes, TabLinesAndFields)
{
    SheetBook book;
    Sheet& sheet = book.sheets.emplace_back();
    sheet.at(0, 0) = Cell{Cell::Type::Text, 0, 0, QStringLiteral("Сахар \"Белый\""), {}, false};
    sheet.at(0, 2) = Cell{Cell::Type::Number, 0, 12.5, {}, {}, false};
    sheet.at(1, 1) = Cell{Cell::Type::Text, 0, 0, QStringLiteral("a\tb"), {}, false};
    const QStringList lines = TabSeparatedLines(book);
    ASSERT_EQ(lines.size(), 2);
    // A text holding a quote is wrapped in quotes with its quotes doubled, the empty column 1
    // stays empty, and 12.5 is written with a decimal comma.
    EXPECT_EQ(lines[0], QStringLiteral("\"Сахар \"\"Белый\"\"\"\t\t12,5"));
    // A tab inside a text is quoted so that it does not split the field, and the empty third
    // column still gives a trailing tab.
    EXPECT_EQ(lines[1], QStringLiteral("\t\"a\tb\"\t"));
    // Field numbers start at 1; field 4 lies past the last tab and is empty.
    EXPECT_EQ(UnquoteField(TabLineField(lines[0], 1)), QStringLiteral("Сахар \"Белый\""));
    EXPECT_EQ(TabLineField(lines[0], 2), QString());
    EXPECT_EQ(TabLineField(lines[0], 3), QStringLiteral("12,5"));
    EXPECT_EQ(TabLineField(lines[0], 4), QString());
    // A lone quote character is returned as it is.
    EXPECT_EQ(UnquoteField(QStringLiteral("\"")), QStringLiteral("\""));

    sheet.at(2, 0) = Cell{Cell::Type::Formula, 0, 6, QStringLiteral("=SUM(A1:A3)"), {}, false};
    sheet.at(2, 1) = Cell{Cell::Type::Number, 0, 1234567.12345, {}, {}, false};
    EXPECT_EQ(CellText(sheet, 2, 0), QStringLiteral("6")); // a formula reads as its result
    // 1234567.12345 is cut to four decimals; the tie after the 4 rounds to the even digit, giving
    // 1234567,1234.
    EXPECT_EQ(CellText(sheet, 2, 1), QStringLiteral("1234567,1234")); // four decimals, ties to even
    EXPECT_EQ(CellText(sheet, 0, 2), QStringLiteral("12,5"));
    EXPECT_EQ(CellText(sheet, 0, 1), QString());
    // A cell outside the sheet reads as empty.
    EXPECT_EQ(CellText(sheet, 99, 99), QString());
}

TEST(ReadRoutes, GapRules)
{
    // Lines at rows 0 and 3, then at `next`: which rows are read.
    const struct {
        GapRule rule;
        int next;
        int rowsRead;
        bool nextRead;
    } cases[] = {
        {GapRule::RowsWithoutLine, 53, 104, true}, // 49 rows between: read on
        {GapRule::RowsWithoutLine, 54, 54, false}, // 50 rows between: stops before
        {GapRule::RowsSinceLine, 52, 102, true}, // 48 rows between
        {GapRule::RowsSinceLine, 53, 53, false}, // 49 rows between
    };
    for (const auto& c : cases) {
        bool nextRead = false;
        // Returns how many rows, counted from row 0, were read before stopping.
        const int read = ReadRowsUntilGap(
            [&](int row) {
                if (row == c.next)
                    nextRead = true;
                // Rows 0, 3 and next hold lines; every other row is empty.
                return row == 0 || row == 3 || row == c.next;
            },
            c.rule);
        EXPECT_EQ(read, c.rowsRead) << c.next;
        EXPECT_EQ(nextRead, c.nextRead) << c.next;
    }
    // With no lines at all, both rules read rows 0 to 49 and stop: 50 rows. RowsSinceLine counts
    // the line's own row among its 50, so after a line at 3 it stops at row 52, while
    // RowsWithoutLine allows 49 empty rows and stops at 50.
    EXPECT_EQ(ReadRowsUntilGap([](int) { return false; }), 50);
    EXPECT_EQ(ReadRowsUntilGap([](int) { return false; }, GapRule::RowsSinceLine), 50);
}

} // namespace
