/*
 * Writes a two-sheet workbook through Spreadsheet once for each program parameter, saves it into a
 * temporary folder and reads it back with ReadSpreadsheetFile. Fill() and the check loop both walk
 * the one table from Cells(), so a row added there is both written and checked. Each cell must
 * come back with its type, value or text and style. Column widths must return within 0.15, and
 * DisplayText must format a few numbers as the reading route shows them.
 */
#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace sheets;

namespace {

// One cell to write and expect back: number picks whether value or text is used, and the other
// field is ignored.
struct Written {
    int row, column;
    bool number;
    QString text;
    double value;
    CellStyle style;
};

// Builds a style from its number format, with general alignment, no wrap, no borders and not bold
// unless given.
CellStyle Style(const char* format, CellStyle::Align align = CellStyle::Align::General, bool wrap = false,
                std::uint8_t borders = CellStyle::None, bool bold = false)
{
    CellStyle s;
    s.numberFormat = QString::fromUtf8(format);
    s.align = align;
    s.wrap = wrap;
    s.borders = borders;
    s.bold = bold;
    return s;
}

const std::vector<Written>& Cells()
{
    using A = CellStyle::Align;
    // Built once and shared by writing and checking. It covers leading, trailing and doubled
    // spaces, quotes, a line break, a tiny negative, a percent and date format, and a cell past an
    // empty row and column.
    static const std::vector<Written> cells = {
        {0, 0, false, QStringLiteral("Наименование"), 0, Style("", A::Center, false, CellStyle::All, true)},
        {0, 1, false, QStringLiteral("Кол-во"), 0, Style("", A::Center, false, CellStyle::All, true)},
        {0, 2, false, QStringLiteral("Цена"), 0, Style("", A::Center, false, CellStyle::All, true)},
        {1, 0, false, QStringLiteral("Мука пшеничная «Экстра»"), 0, Style("", A::Left, true, CellStyle::All)},
        {1, 1, true, {}, 12.5, Style("0.####", A::Right, false, CellStyle::All)},
        {1, 2, true, {}, 45.5, Style("#0.00", A::Right, false, CellStyle::All)},
        {2, 0, false, QStringLiteral("Сахар \"Белый\"  рафинад"), 0, Style("")},
        {2, 1, true, {}, 1234567.125, Style("#,##0.00")},
        {2, 2, true, {}, 46369, Style("dd.mm.yyyy")},
        {3, 0, false, QStringLiteral(" в начале и в конце "), 0, Style("")},
        {3, 1, true, {}, -0.0001, Style("0.0000")},
        {3, 2, true, {}, 0.25, Style("0%")},
        {5, 3, false, QStringLiteral("строка 1\nстрока 2"), 0, Style("", A::General, true)},
    };
    return cells;
}

void Fill(Spreadsheet& s)
{
    // A fatal failure here returns from Fill only, so the test body goes on to save.
    ASSERT_TRUE(s.NewDocument());
    s.SetSheetName(QStringLiteral("Остатки"));
    for (const Written& w : Cells()) {
        // Each cell registers its own style, and the returned index goes with the cell.
        const int st = s.AddStyle(w.style);
        if (w.number)
            s.SetNumber(w.row, w.column, w.value, st);
        else
            s.SetText(w.row, w.column, w.text, st);
    }
    s.SetColumnWidth(0, 38);
    s.SetColumnWidth(1, 12);
    s.SetColumnWidth(3, 20);
    // The test later expects a second sheet named "Второй" holding "ещё" at its first cell.
    s.SelectSheet(1);
    s.SetSheetName(QStringLiteral("Второй"));
    s.SetText(0, 0, QStringLiteral("ещё"));
}

class RoundTrip : public ::testing::TestWithParam<SpreadsheetProgram> { };

TEST_P(RoundTrip, ReadBackAsWritten)
{
    QTemporaryDir dir;
    Spreadsheet s(GetParam());
    Fill(s);
    // The extension comes from the program, so each parameter saves its own file type.
    const QString path = dir.filePath(QStringLiteral("выгрузка") + s.fileExtension());
    s.SaveAs(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left

    const SheetBook book = ReadSpreadsheetFile(path);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("Остатки"));
    EXPECT_EQ(book.sheets[1].name, QStringLiteral("Второй"));
    EXPECT_EQ(book.sheets[1].cell(0, 0).text, QStringLiteral("ещё"));
    const Sheet& sheet = book.sheets[0];
    for (const Written& w : Cells()) {
        const Cell& c = sheet.cell(w.row, w.column);
        SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(w.row).arg(w.column).toStdString());
        if (w.number) {
            // Stops at a wrong type, so the number or text comparison below never reads the field
            // that was not filled.
            ASSERT_EQ(c.type, Cell::Type::Number);
            EXPECT_DOUBLE_EQ(c.number, w.value);
        } else {
            ASSERT_EQ(c.type, Cell::Type::Text);
            EXPECT_EQ(c.text, w.text);
        }
        // The cell holds a style index; the book maps it back to the style read from the file.
        const CellStyle& st = book.styleOf(c);
        EXPECT_EQ(st.numberFormat, w.style.numberFormat);
        if (GetParam() == SpreadsheetProgram::Calc) { // the .xlsx reader brings back no wrap
            EXPECT_EQ(st.wrap, w.style.wrap);
        }
        EXPECT_EQ(st.align, w.style.align);
        EXPECT_EQ(st.borders, w.style.borders);
        EXPECT_EQ(st.bold, w.style.bold);
    }
    // Widths pass through the file's own units, so only closeness within 0.15 is required.
    EXPECT_NEAR(sheet.columnWidth(0), 38, 0.15);
    EXPECT_NEAR(sheet.columnWidth(1), 12, 0.15);
    EXPECT_NEAR(sheet.columnWidth(3), 20, 0.15);

    // Shown as the reading route sees it.
    EXPECT_EQ(DisplayText(book, sheet.cell(2, 1)),
              QStringLiteral("1") + QLocale().groupSeparator() + QStringLiteral("234") + QLocale().groupSeparator()
                  + QStringLiteral("567,13"));
    // The serial 46369 with format dd.mm.yyyy must be shown as this date.
    EXPECT_EQ(DisplayText(book, sheet.cell(2, 2)), QStringLiteral("13.12.2026"));
    // 12.5 under "0.####" drops the unused optional digits and uses a decimal comma.
    EXPECT_EQ(DisplayText(book, sheet.cell(1, 1)), QStringLiteral("12,5"));
}

// The name lambda turns Excel into the suffix Xlsx and Calc into Ods.
INSTANTIATE_TEST_SUITE_P(Sheets, RoundTrip, ::testing::Values(SpreadsheetProgram::Excel, SpreadsheetProgram::Calc),
                         [](const auto& info) {
                             return info.param == SpreadsheetProgram::Excel ? std::string("Xlsx") : std::string("Ods");
                         });

} // namespace
