/*
 * Unit tests of the report grid's cell model across its layers: plain TDingerData, the F3 layer
 * with number display and edits, and the intermediate layer with technical parameters and
 * counters. They check that reads of unwritten cells give defaults without making cells, and how
 * numbers, formats and borders are stored. They also cover the fill helpers and their refusals,
 * the list of edited cells, the searches over column and row parameters, and the row and column
 * counters. M parses a decimal written with a dot into Money, and E is the list entry end that
 * separates name=value pairs.
 */
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/CommandErrors.h"
#include "reportgrid/model/DingerDataIntermediate.h"

#include <QPoint>

#include <gtest/gtest.h>

namespace {

Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}
const QString E = QString(ListEntryEnd);

} // namespace

TEST(DingerModel, CellsNeverWrittenGiveDefaultsAndAreNotMade)
{
    TDingerData g;
    // Reads of an unwritten cell return defaults: empty text, zero, type 0, window colours and no
    // borders.
    EXPECT_EQ(g.GetCellText(3, 4), "");
    EXPECT_EQ(g.GetCellNumber(3, 4), Money());
    EXPECT_EQ(g.CellValueType(3, 4), 0);
    EXPECT_EQ(g.GetCellColor(3, 4), clWindow);
    EXPECT_EQ(g.GetCellTextColor(3, 4), clWindowText);
    EXPECT_EQ(g.GetCellParam(3, 4, "W"), "");
    // The outputs start at 9 so that a zero sum shows the call wrote every side.
    int l = 9, r = 9, t = 9, b = 9;
    g.GetCellBorders(3, 4, l, r, t, b);
    EXPECT_EQ(l + r + t + b, 0);
    // None of these reads made the cell or widened the data.
    EXPECT_FALSE(g.CellExists(3, 4));
    EXPECT_EQ(g.DataColCount(), 0);

    g.SetCellNumber(5, 3, M("1"));
    // Writing (5,3) widens the data to 6 columns by 4 rows while only one cell exists.
    EXPECT_EQ(g.DataColCount(), 6);
    EXPECT_EQ(g.DataRowCount(), 4);
    EXPECT_EQ(g.CellCount(), 1u);
    // Clearing a value and setting a parameter both make a cell; the cleared one has value type 0,
    // while the number cell reports 6.
    g.ClearCellValue(0, 0);
    g.SetCellParam(1, 1, "1", "W");
    EXPECT_TRUE(g.CellExists(0, 0));
    EXPECT_EQ(g.GetCellParam(1, 1, "W"), "1");
    EXPECT_EQ(g.CellValueType(0, 0), 0);
    EXPECT_EQ(g.CellValueType(5, 3), 6);
}

TEST(DingerModel, ValuesFormatsBordersAndInsertedRows)
{
    TDingerDataF3 g;
    g.PutCellNumber(1, 1, 1, "#0.00", M("1234.5"));
    g.SetCellNumber(2, 1, M("1234.5"));
    g.SetCellText(3, 1, "12,5");
    g.SetCellText(4, 1, "abc");
    // The F3 layer writes decimals with a comma: with format #0.00, 1234.5 shows as 1234,50, and
    // without a format as 1234,5, which GetCellText also returns for the number cell.
    EXPECT_EQ(g.DisplayText(1, 1), "1234,50");
    EXPECT_EQ(g.DisplayText(2, 1), "1234,5");
    EXPECT_EQ(g.GetCellText(2, 1), "1234,5");
    // A text cell that reads as a comma decimal yields its number; one that doesn't raises
    // UserError.
    EXPECT_EQ(g.GetCellNumber(3, 1), M("12.5"));
    EXPECT_THROW(g.GetCellNumber(4, 1), UserError);
    // The sum over columns 0 to 4, rows 0 to 1 is 1234.5 + 1234.5 + 12.5 = 2481.5, so the 'abc'
    // cell is left out rather than raising.
    EXPECT_EQ(g.SumRange(0, 0, 4, 1), M("2481.5"));

    g.SetCellBorders(1, 1, 3, 3, 3, 3);
    // A side given as -1 keeps its width, so only the right side changes from 3 to 2.
    g.SetCellBorders(1, 1, -1, 2, -1, -1);
    int l, r, t, b;
    g.GetCellBorders(1, 1, l, r, t, b);
    EXPECT_EQ(QList<int>({l, r, t, b}), QList<int>({3, 2, 3, 3}));

    // Inserting two rows at row 1 moves the row-1 cells to row 3 and grows the data from 2 rows to
    // 4.
    g.InsertRows(1, 2);
    EXPECT_EQ(g.DataRowCount(), 4);
    EXPECT_FALSE(g.CellExists(1, 1));
    EXPECT_EQ(g.DisplayText(1, 3), "1234,50");
    // Dropping every cell brings the data size back to 0 by 0.
    g.ClearCells();
    EXPECT_EQ(g.DataColCount() + g.DataRowCount(), 0);
}

TEST(DingerModel, FillsFramesAndTheirErrors)
{
    struct Case {
        const char* name;
        std::function<void(TDingerDataF3&)> run;
        QString error;
    };
    // Each fill gets more values than its span has cells: two numbers over column 1 to 1, two over
    // row 1 to 1, three texts over columns 2 to 2, two over rows 2 to 2.
    const QList<Case> errors = {
        {"numbers row",
         [](TDingerDataF3& g) {
             g.FillCellNumbers_Row(1, 1, 0, "#", {M("1"), M("2")}, 1);
         },
         "FillCellNumbers_Row\rКол-во данных больше количества столбцов!"},
        {"numbers col",
         [](TDingerDataF3& g) {
             g.FillCellNumbers_Col(0, 1, 1, "#", {M("1"), M("2")}, 1);
         },
         "FillCellNumbers_Col\rКол-во данных больше количества строк!"},
        {"texts row",
         [](TDingerDataF3& g) {
             g.FillCellTexts_Row(2, 2, 0, 0, {"a", "b", "c"}, 1);
         },
         "FillCellTexts_Row\rКол-во данных больше количества столбцов!"},
        {"texts col",
         [](TDingerDataF3& g) {
             g.FillCellTexts_Col(0, 2, 2, 0, {"a", "b"}, 1);
         },
         "FillCellTexts_Col\rКол-во данных больше количества строк!"},
    };
    for (const Case& c : errors) {
        TDingerDataF3 g;
        try {
            c.run(g);
            ADD_FAILURE() << c.name;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), c.error) << c.name;
        }
        // A refused fill writes no cell at all.
        EXPECT_EQ(g.CellCount(), 0u) << c.name;
    }

    TDingerDataF3 g;
    // Three texts over columns 1 to 3 of row 0 with last argument 1 frame the run: left side on
    // the first cell, right side on the last, top and bottom on all; the empty text writes no
    // value.
    g.FillCellTexts_Row(1, 3, 0, 2, {"a", "", "c"}, 1);
    EXPECT_EQ(g.GetCellAlignment(1, 0), 1);
    EXPECT_FALSE(g.CellValueType(2, 0));
    const auto borders = [&g](int c, int r) {
        int l, rr, t, b;
        g.GetCellBorders(c, r, l, rr, t, b);
        return QList<int>({l, rr, t, b});
    };
    EXPECT_EQ(borders(1, 0), QList<int>({1, 0, 1, 1}));
    EXPECT_EQ(borders(2, 0), QList<int>({0, 0, 1, 1}));
    EXPECT_EQ(borders(3, 0), QList<int>({0, 1, 1, 1}));
    // Two numbers over rows 1 to 3 of column 5 with last argument 3 leave the run's last cell with
    // only a bottom line.
    g.FillCellNumbers_Col(5, 1, 3, "#0.00", {M("1"), M("2")}, 3);
    EXPECT_EQ(borders(5, 3), QList<int>({0, 0, 0, 1}));
    EXPECT_EQ(g.GetCellAlignment(5, 1), 1);
    // One value over columns 0 to 1 of row 6 with last argument 2 boxes cell (0,6) on all four
    // sides.
    g.FillCellNumbers_Row(0, 1, 6, "#", {M("1")}, 2);
    EXPECT_EQ(borders(0, 6), QList<int>({1, 1, 1, 1}));
    // A run of one cell, rows 2 to 2 of column 7, is boxed on every side.
    g.FrameColRun(7, 2, 2);
    EXPECT_EQ(borders(7, 2), QList<int>({1, 1, 1, 1}));
}

TEST(DingerModel, EditsNoteOnlyCellsWhoseValueChanged)
{
    TDingerDataF3 g;
    g.PutCellNumber(1, 1, 1, "#0.00", M("5"));
    // 'abc' isn't taken into the number cell and '5,00' equals its value, so neither is noted as
    // changed and the value stays 5.
    g.ApplyEditText(1, 1, "abc");
    g.ApplyEditText(1, 1, "5,00");
    EXPECT_EQ(g.ChangedCells().Count(), 0);
    EXPECT_EQ(g.GetCellNumber(1, 1), M("5"));
    g.ApplyEditText(1, 1, "7,25");
    g.ApplyEditText(2, 2, "new");
    // Cell (1,1) is edited twice but noted once, (2,2) is new, and (3,3) gets the text it already
    // has, so it isn't noted.
    g.ApplyEditText(1, 1, "8");
    g.SetCellText(3, 3, "same");
    g.ApplyEditText(3, 3, "same");
    int c, r;
    // Changed cells come back in the order they were first noted, and each pop removes one until
    // false is returned.
    ASSERT_TRUE(g.PopChangedCell(c, r));
    EXPECT_EQ(QPoint(c, r), QPoint(1, 1));
    ASSERT_TRUE(g.PopChangedCell(c, r));
    EXPECT_EQ(QPoint(c, r), QPoint(2, 2));
    EXPECT_FALSE(g.PopChangedCell(c, r));
    EXPECT_EQ(g.GetCellNumber(1, 1), M("8"));
}

TEST(DingerModel, TechnoParametersAndTheirSearches)
{
    TDingerDataIntermediate g;
    g.T_Set_TechnoParam_byCol(2, {"COL_END_SUM", "COL_NO"}, {"Y", "3"});
    g.T_Set_TechnoParam_byCol(4, {"COL_END_SUM"}, {"Y"});
    // 'y' won't match 'Y': the value searches compare case-sensitively, while the searches by name
    // alone still find column 5.
    g.T_Set_TechnoParam_byCol(5, {"COL_END_SUM"}, {"y"});
    g.T_Set_TechnoParam_byRow(3, {"ROW_TVR_ID"}, {"77"});
    g.T_Set_TechnoParam_byRow(6, {"ROW_TVR_ID", "ROW_TITLE"}, {"78", "Y"});
    // Makes the data 9 rows deep, the value a failing row search leaves in row.
    g.SetCellText(1, 8, "x");
    EXPECT_EQ(g.T_Get_TechnoParam_byCol(2, "COL_NO"), "3");
    EXPECT_EQ(g.T_Get_TechnoParam_byRow(6, "ROW_TVR_ID"), "78");

    int col = 99;
    EXPECT_TRUE(g.FindColFirst_byTechnoParamsAndValues(col, {"COL_END_SUM"}, {"Y"}));
    EXPECT_EQ(col, 2);
    // A Next search starts after the given column.
    EXPECT_TRUE(g.FindColNext_byTechnoParamsAndValues(col, {"COL_END_SUM"}, {"Y"}));
    EXPECT_EQ(col, 4);
    // A failed search sets the column to DataColCount, one past the last column.
    EXPECT_FALSE(g.FindColNext_byTechnoParamsAndValues(col, {"COL_END_SUM"}, {"Y"}));
    EXPECT_EQ(col, g.DataColCount());
    EXPECT_FALSE(g.FindColFirst_byTechnoParamsAndValues(col, {"COL_END_KOL"}, {"Y"}));
    EXPECT_EQ(col, g.DataColCount());
    // By name alone, COL_END_SUM is found at 2, then 4, then 5.
    EXPECT_TRUE(g.FindColFirst_byTechnoParams(col, {"COL_END_SUM"}));
    EXPECT_TRUE(g.FindColNext_byTechnoParams(col, {"COL_END_SUM"}));
    EXPECT_TRUE(g.FindColNext_byTechnoParams(col, {"COL_END_SUM"}));
    EXPECT_EQ(col, 5);

    int row = 0;
    // Both pairs must match: row 3 has the ID but not the title, so row 6 is found.
    EXPECT_TRUE(g.FindRowFirst_byTechnoParamsAndValues(row, {"ROW_TVR_ID", "ROW_TITLE"}, {"78", "Y"}));
    EXPECT_EQ(row, 6);
    EXPECT_TRUE(g.FindRowFirst_byTechnoParams(row, {"ROW_TVR_ID"}));
    EXPECT_EQ(row, 3);
    EXPECT_FALSE(g.FindRowFirst_byTechnoParams(row, {"ROW_HEADER"}));
    EXPECT_EQ(row, 9);

    // Parameter and value lists must have equal lengths; the First searches raise with the Next
    // search's name in the message.
    const struct {
        std::function<void()> run;
        QString error;
    } errors[] = {
        {[&] {
             g.T_Set_TechnoParam_byCol(1, {"A", "B"}, {"1"});
         },
         "T_Set_TechnoParam_byCol: кол-во параметров не соответсвует кол-ву значений"},
        {[&] { g.T_Set_TechnoParam_byRow(1, {"A"}, {}); },
         "T_Set_TechnoParam_byRow: кол-во параметров не соответсвует кол-ву значений"},
        {[&] { g.FindColFirst_byTechnoParamsAndValues(col, {"A"}, {}); },
         "FindColNext_byTechnoParamsAndValues: High(Parameters)<>High(Values)"},
        {[&] { g.FindRowFirst_byTechnoParamsAndValues(row, {}, {"1"}); },
         "FindRowNext_byTechnoParamsAndValues: High(Parameters)<>High(Values)"},
    };
    for (const auto& e : errors) {
        try {
            e.run();
            ADD_FAILURE() << e.error.toStdString();
        } catch (const UserError& x) {
            EXPECT_EQ(x.message(), e.error);
        }
    }
}

TEST(DingerModel, CountersHandOutRowsAndColumns)
{
    TDingerDataIntermediate g;
    // NewCol and NewRow hand out increasing indices from 0, each counter on its own.
    EXPECT_EQ(g.NewCol(), 0);
    EXPECT_EQ(g.NewCol(), 1);
    EXPECT_EQ(g.NewRow(), 0);
    g.SetCellText(4, 6, "x");
    // SyncCounters sets each counter one past the data size: cell (4,6) gives 5 columns and 7
    // rows, so 6 and 8.
    g.SyncCounters();
    EXPECT_EQ(g.MAX_QUANT_COLS, 6);
    EXPECT_EQ(g.MAX_QUANT_ROWS, 8);
    g.FixedWidth = 2;
    // Resetting zeroes both counters and both fixed sizes.
    g.ResetCounters();
    EXPECT_EQ(g.MAX_QUANT_COLS + g.MAX_QUANT_ROWS + g.FixedWidth + g.FixedHeight, 0);
}
