#include "SheetTestData.h"

#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/SheetTexts.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <sys/resource.h>

using namespace sheets;

namespace {

// calc.ods and huge.ods are made by data/make_ods.py as other programs lay them out.
TEST(OdsRead, ValuesStylesAndTextsOfAnotherProgram)
{
    const SheetBook book = ReadSpreadsheetFile(SheetDataDir() + QStringLiteral("/calc.ods"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const Sheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("Данные"));
    EXPECT_EQ(sheet.rowCount(), 7); // the styled rows that close the sheet are left out

    using A = CellStyle::Align;
    constexpr auto LRB = std::uint8_t(CellStyle::Left | CellStyle::Right | CellStyle::Bottom);
    const struct {
        int row, column;
        double number;
        const char* format;
        const char* shown;
        A align = A::General;
        std::uint8_t borders = CellStyle::None;
        bool bold = false;
    } numbers[] = {
        {0, 0, 12.5, "0.00", "12,50"},
        {0, 1, 46369, "dd.mm.yyyy", "13.12.2026"},
        {0, 2, 0.125, "0.00%", nullptr},
        {0, 3, 1500, "#,##0.00 \"руб.\"", nullptr},
        {0, 4, 0.4375, "hh:mm:ss", "10:30:00"},
        {0, 5, 1, "", "1"},
        {0, 6, 46369.25, "", nullptr},
        {0, 7, 2, "0.00", "2,00"}, // a title that no longer matches the style is not taken
        {1, 1, 7, "0.00", "7,00", A::Center, LRB, true},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(n.row).arg(n.column).toStdString());
        const Cell& c = sheet.cell(n.row, n.column);
        ASSERT_EQ(c.type, Cell::Type::Number);
        EXPECT_DOUBLE_EQ(c.number, n.number);
        const CellStyle& st = book.styleOf(c);
        EXPECT_EQ(st.numberFormat, QString::fromUtf8(n.format));
        EXPECT_EQ(st.align, n.align);
        EXPECT_EQ(st.borders, n.borders);
        EXPECT_EQ(st.bold, n.bold);
        if (n.shown) {
            EXPECT_EQ(DisplayText(book, c), QString::fromUtf8(n.shown));
        }
    }

    const struct {
        int row, column;
        const char* text;
    } texts[] = {
        {1, 0, "две части\nвторая\tстрока\nтретья  "}, // no comment, blanks and breaks as written
        {2, 0, "объединено"},
        {2, 2, "после"}, // the covered cell takes its column
        {3, 0, "x"},
        {3, 1, "x"},
        {5, 0, "x"},
        {5, 1, "x"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(t.row).arg(t.column).toStdString());
        EXPECT_EQ(sheet.cell(t.row, t.column).type, Cell::Type::Text);
        EXPECT_EQ(sheet.cell(t.row, t.column).text, QString::fromUtf8(t.text));
    }
    EXPECT_TRUE(book.styleOf(sheet.cell(1, 0)).wrap);
    EXPECT_TRUE(sheet.cell(2, 1).isEmpty());
    EXPECT_EQ(sheet.columnCount(3), 2);
    EXPECT_EQ(sheet.columnCount(6), 3); // a styled empty cell is kept
    EXPECT_EQ(book.styleOf(sheet.cell(6, 2)).bold, true);

    const Cell& sum = sheet.cell(6, 0);
    ASSERT_EQ(sum.type, Cell::Type::Formula);
    EXPECT_EQ(sum.text, QStringLiteral("=SUM(A1:B1)"));
    EXPECT_DOUBLE_EQ(sum.number, 25);
    const Cell& joined = sheet.cell(6, 1);
    ASSERT_EQ(joined.type, Cell::Type::Formula);
    EXPECT_TRUE(joined.formulaIsText);
    EXPECT_EQ(joined.formulaText, QStringLiteral("x!"));
    EXPECT_EQ(CellText(sheet, 6, 1), QStringLiteral("x!")); // read by cell as its result

    EXPECT_NEAR(sheet.columnWidth(0), 12.78, 0.01); // 2.5 cm
    EXPECT_NEAR(sheet.columnWidth(1), 12.78, 0.01);
    EXPECT_EQ(sheet.columnWidth(2), 0);
}

// Repeats and blanks that would make billions of cells or characters end in the
// "too large" error, quickly and within memory.
TEST(OdsRead, HostileRepeatsAreRefused)
{
    for (const char* name : {"huge.ods", "blanks.ods"}) {
        SCOPED_TRACE(name);
        const QString path = SheetDataDir() + QStringLiteral("/") + QString::fromUtf8(name);
        QElapsedTimer clock;
        clock.start();
        try {
            ReadSpreadsheetFile(path);
            ADD_FAILURE() << "read without an error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.message(), SheetMsg::TooLarge.arg(path));
        }
        EXPECT_LT(clock.elapsed(), 20000);
    }
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024); // KB: under 1 GB
}

} // namespace
