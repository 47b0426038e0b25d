// The outgoing waybill as the spreadsheet export lays it out.

#include "Doc/Issue/IssueSheet.h"
#include "sheets/Spreadsheet.h"

#include <gtest/gtest.h>

namespace {

// Builds a waybill with two lines. The first line has a code and the second has none, so the
// with-codes layout shows both a filled and an empty code cell. The test expects line sums 3 ×
// 10.8 = 32.4 and 2.5 × 4 = 10, giving a total of 42.4.
IssueSheetData Waybill(bool withCodes)
{
    IssueSheetData data;
    data.number = QStringLiteral("16");
    data.date = QDate(2026, 3, 15);
    data.buyer = QStringLiteral("Ромашка");
    data.withCodes = withCodes;
    data.lines
        = {{QStringLiteral("Молоко"), QStringLiteral("л"), QStringLiteral("0460"), Money::fromInt(3), Money::fromDouble(10.8)},
           {QStringLiteral("Хлеб"), QString(), QString(), Money::fromDouble(2.5), Money::fromInt(4)}};
    return data;
}

// Numeric cells are turned into text with QString::number, so a sum compares as "32.4" and a line
// number as "2".
QString Text(const sheets::Sheet& sheet, int row, int column)
{
    const sheets::Cell& cell = sheet.cell(row, column);
    return cell.type == sheets::Cell::Type::Number ? QString::number(cell.number) : cell.text;
}

// One layout per spreadsheet program. titleRow is the zero-based row of the column titles. The
// title count minus one gives the sum column.
struct SheetCase {
    const char* name;
    sheets::SpreadsheetProgram program;
    bool withCodes;
    int titleRow; // from 0
    QStringList titles;
};

// gtest calls PrintTo to show a case in failure output, so a failed case is named rather than
// dumped as bytes.
void PrintTo(const SheetCase& c, std::ostream* out)
{
    *out << c.name;
}

class IssueSheetTest : public ::testing::TestWithParam<SheetCase> { };

TEST_P(IssueSheetTest, TheWaybillHasItsTitleBuyerLinesTotalAndSignatures)
{
    const SheetCase c = GetParam();
    sheets::Spreadsheet book(c.program);
    book.NewDocument();
    FillIssueSheet(book, Waybill(c.withCodes));
    const sheets::Sheet& sheet = book.sheet();
    // Offsets the rows that depend on the title row from the Excel layout. Excel has titles on row
    // 4, so shift is 0 and "Кому:" is on row 1. Calc has titles on row 5, so "Кому:" moves to row
    // 2.
    const int shift = c.titleRow - 4;
    EXPECT_EQ(Text(sheet, 0, 1), "Расходная накладная № 16 от 15.03.2026");
    EXPECT_EQ(Text(sheet, 1 + shift, 0), "Кому:");
    EXPECT_EQ(Text(sheet, 1 + shift, 1), "Ромашка");
    QStringList titles;
    for (int col = 0; col < c.titles.size(); ++col)
        titles << Text(sheet, c.titleRow, col);
    EXPECT_EQ(titles, c.titles);
    // The sum column is the last title: index 5 for six titles, or 6 for the seven with codes.
    const int sum = int(c.titles.size()) - 1;
    EXPECT_EQ(Text(sheet, c.titleRow + 1, 1), "Молоко");
    EXPECT_EQ(Text(sheet, c.titleRow + 1, sum), "32.4");
    // The second goods line carries its line number "2" in column 0.
    EXPECT_EQ(Text(sheet, c.titleRow + 2, 0), "2");
    EXPECT_EQ(Text(sheet, c.titleRow + 3, 2), "Итого:");
    EXPECT_EQ(Text(sheet, c.titleRow + 3, sum), "42.4");
    // The signature rows follow the total at two-row steps (titleRow + 5, + 7, + 9), all in column
    // 2. "М.П." sits left of the receiver's line.
    EXPECT_TRUE(Text(sheet, c.titleRow + 5, 2).startsWith("Отпустил___"));
    EXPECT_TRUE(Text(sheet, c.titleRow + 7, 2).startsWith("Получил___"));
    EXPECT_EQ(Text(sheet, c.titleRow + 7, 1), "М.П.");
    EXPECT_TRUE(Text(sheet, c.titleRow + 9, 2).startsWith("Гл. бухгалтер___"));
}

// The last argument names each instantiated test after its case, such as "Excel" or "Calc".
INSTANTIATE_TEST_SUITE_P(
    Programs, IssueSheetTest,
    ::testing::Values(
        SheetCase{"Excel",
                  sheets::SpreadsheetProgram::Excel,
                  false,
                  4,
                  {"№", "Наименование", "Ед. изм.", "Кол-во", "Прод. цена", "Сумма"}},
        SheetCase{"ExcelWithCodes",
                  sheets::SpreadsheetProgram::Excel,
                  true,
                  4,
                  {"№", "Наименование", "Ед. изм.", "Код товара", "Кол-во", "Прод. цена", "Сумма"}},
        SheetCase{
            "Calc", sheets::SpreadsheetProgram::Calc, false, 5, {"№", "Наименование", "Е.и.", "Кол-во", "Прод.цена", "Сумма"}}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

} // namespace
