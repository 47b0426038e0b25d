// The stocktaking journal, and the counting list as the spreadsheet export
// lays it out.
#include "InventoryTestSupport.h"

#include "Doc/Inventory/DocBrowserInventory.h"
#include "Doc/Inventory/InventorySheet.h"
#include "sheets/Spreadsheet.h"
#include "support/Screens.h"

#include <QLabel>

namespace {

// ---------------------------------------------------------------- journal

class InventoryJournalTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // Three stocktakings: 700 completed, 701 in work, and 702 dated February, outside the
        // journal's period.
        store.exec(
            {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUCH,SPROD,INT1,ETC) "
                            "VALUES (700,15,'1','2026-03-02',30,12,1,'COMMENT=Весь товар' || ASCII_CHAR(1))"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUCH,SPROD,INT1) VALUES (701,15,'2','2026-03-10',5,0.5,0)"),
             QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUCH,SPROD,INT1) VALUES (702,15,'3','2026-02-10',100,100,0)")});
    }

    std::unique_ptr<TfrmDocBrowserInventory> openJournal()
    {
        auto page = std::make_unique<TfrmDocBrowserInventory>(*dm);
        // The period runs from the start of 1 March to the last second of 31 March 2026, so 702
        // drops out.
        page->setPeriod(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        page->resize(1366, 768);
        page->Attach(nullptr);
        return page;
    }
};

TEST_F(InventoryJournalTest, ListsThePeriodsStocktakingsWithStateCommentAndTotals)
{
    auto page = openJournal();
    TDBGrid* grid = page->dbgrdBrowse;
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->gridColumnCount(); ++column)
            cells << grid->model()->index(row, column).data().toString();
        rows << cells.join('|');
    }
    // Rows run newest first. INT1 1 shows as completed and 0 as in work. The comment is read from
    // ETC and is empty for 701.
    EXPECT_EQ(rows, (QStringList{"10.03.2026|2|5,00|0,50|В работе|", "02.03.2026|1|30,00|12,00|Завершен|Весь товар"}));
    QStringList titles;
    for (int column = 0; column < grid->gridColumnCount(); ++column)
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Дата докум.", "№ докум.", "Излишки", "Недостача", "Состояние", "Комментарий"}));
    // The total panels are read only after WaitForTotals returns true.
    EXPECT_TRUE(page->WaitForTotals());
    QStringList totals;
    for (QLabel* panel : page->totalPanels)
        totals << panel->text();
    // The totals sum the listed rows only: 30 + 5 = 35,00 and 12 + 0,50 = 12,50, leaving out 702's
    // 100.
    EXPECT_EQ(totals, (QStringList{"Излишки на сумму:", "35,00", "Недостача на сумму:", "12,50"}));
    EXPECT_EQ(page->editorClassName(), "TfrmDocInventory");
    SaveScreen(*page, QStringLiteral("stocktaking-journal"));
}

// ---------------------------------------------------------------- counting list

QString Text(const sheets::Sheet& sheet, int row, int column)
{
    const sheets::Cell& cell = sheet.cell(row, column);
    // Number cells are turned to text with QString::number, so 12.5 reads "12.5" and line numbers
    // read "1" and "2". Other cells give their text.
    return cell.type == sheets::Cell::Type::Number ? QString::number(cell.number) : cell.text;
}

struct ListCase {
    const char* name;
    sheets::SpreadsheetProgram program;
    // Adds the code column.
    bool withCodes;
    // Fills the calculated quantity column.
    bool withQuantities;
    QStringList headings;
    QStringList firstLine;
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

class InventoryListTest : public ::testing::TestWithParam<ListCase> { };

TEST_P(InventoryListTest, TheCountingListHasItsTitleHeadingsAndOneRowPerLine)
{
    const ListCase& c = GetParam();
    InventorySheetData data;
    data.number = QStringLiteral("3");
    data.date = QDate(2026, 3, 10);
    data.comment = QStringLiteral("Весь товар");
    data.withCodes = c.withCodes;
    data.withQuantities = c.withQuantities;
    data.lines = {{QStringLiteral("Молоко, л"), QStringLiteral("0460"), Money::fromDouble(12.5)},
                  {QStringLiteral("Хлеб"), QString(), Money::fromInt(17)}};
    sheets::Spreadsheet book(c.program);
    book.NewDocument();
    FillInventorySheet(book, data);
    const sheets::Sheet& sheet = book.sheet();
    // The title is at row 0, column 1, and the comment is below it. Headings are on row 3 and
    // lines start on row 4.
    EXPECT_EQ(Text(sheet, 0, 1), "Список товара для переучета № 3 от 10.03.2026");
    EXPECT_EQ(Text(sheet, 1, 1), "Весь товар");
    QStringList headings, first;
    for (int column = 0; column < c.headings.size(); ++column) {
        headings << Text(sheet, 3, column);
        first << Text(sheet, 4, column);
    }
    EXPECT_EQ(headings, c.headings);
    EXPECT_EQ(first, c.firstLine);
    // The second line is numbered 2 and has no code.
    EXPECT_EQ(Text(sheet, 5, 0), "2");
    EXPECT_EQ(Text(sheet, 5, 1), "Хлеб");
}

// Excel keeps the calculated-quantity heading with quantities off and leaves its value empty,
// while Calc blanks that heading. Calc headings have no space after the dot. A code column appears
// only with withCodes.
INSTANTIATE_TEST_SUITE_P(Lists, InventoryListTest,
                         ::testing::Values(ListCase{"Excel",
                                                    sheets::SpreadsheetProgram::Excel,
                                                    false,
                                                    false,
                                                    {"№", "Наименование товара", "Расчет. кол-во", "Фактич. кол-во"},
                                                    {"1", "Молоко, л", "", ""}},
                                           ListCase{
                                               "ExcelWithCodesAndQuantities",
                                               sheets::SpreadsheetProgram::Excel,
                                               true,
                                               true,
                                               {"№", "Наименование товара", "Код товара", "Расчет. кол-во", "Фактич. кол-во"},
                                               {"1", "Молоко, л", "0460", "12.5", ""}},
                                           ListCase{"CalcWithoutQuantities",
                                                    sheets::SpreadsheetProgram::Calc,
                                                    false,
                                                    false,
                                                    {"№", "Наименование товара", "", "Фактич.кол-во"},
                                                    {"1", "Молоко, л", "", ""}},
                                           ListCase{"CalcWithQuantities",
                                                    sheets::SpreadsheetProgram::Calc,
                                                    false,
                                                    true,
                                                    {"№", "Наименование товара", "Расчет.кол-во", "Фактич.кол-во"},
                                                    {"1", "Молоко, л", "12.5", ""}}),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

} // namespace
