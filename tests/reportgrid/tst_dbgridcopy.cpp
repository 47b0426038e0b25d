/*
 * Checks that copying a database grid into a report grid writes a header row of column titles and
 * then one row per record, for the visible columns only and with every cell boxed, starting at the
 * given column and row. The fixture puts two goods rows into the test store and attaches the
 * database. open() then builds a query and a grid whose second column is hidden. Each test calls
 * CopyDBGridToDinger and reads the target's cells, sizes and borders back.
 */
#include "db/Query.h"
#include "db/fb/Database.h"
#include "reportgrid/view/DBGridToDinger.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "support/TestStore.h"
#include "widgets/DBGrid.h"

#include <gtest/gtest.h>

namespace {

class CopyDBGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.exec({"INSERT INTO TVR (PRKEY, NAM, PRICE) VALUES (1, 'Мыло', 12.5)",
                    "INSERT INTO TVR (PRKEY, NAM, PRICE) VALUES (2, 'Сахар', 7)"});
        db.attach(store.params());
    }
    void TearDown() override
    {
        // The grid holds the query's raw pointer and the query uses the database, so they are
        // released in that order before the database detaches.
        grid.reset();
        q.reset();
        db.detach();
    }

    void open(const QString& where)
    {
        q = std::make_unique<Query>(db);
        q->sql = {"SELECT PRKEY, NAM, PRICE FROM TVR", where, "ORDER BY PRKEY"};
        q->open();
        // The display format set here is what the copy is expected to pass on as the cell's number
        // format.
        q->field("PRICE").displayFormat = "#0.00";
        grid = std::make_unique<TDBGrid>();
        grid->setQuery(q.get());
        SetGridColumns(
            grid.get(),
            {{"NAM", Qt::AlignLeft, "Товар", 150}, {"PRKEY", Qt::AlignRight, "Код", 40}, {"PRICE", Qt::AlignRight, "Цена", 70}});
        // Hides PRKEY, the second of the three grid columns, so only NAM and PRICE are copied.
        grid->hideColumn(1);
    }

    static QList<int> Borders(const TDingerData& d, int c, int r)
    {
        int l, rr, t, b;
        d.GetCellBorders(c, r, l, rr, t, b);
        return {l, rr, t, b};
    }

    TestStore store;
    fb::Database db;
    std::unique_ptr<Query> q;
    std::unique_ptr<TDBGrid> grid;
};

} // namespace

TEST_F(CopyDBGrid, VisibleColumnsAndEveryRecordWithBoxes)
{
    open("WHERE PRKEY > 0");
    TfrmDingerF3_Intermediate target;
    int rows = 0, cols = 0;
    // Copies to column 1, row 2: the titles go to row 2 and the two records to rows 3 and 4; rows
    // and cols come back as the size of the block written.
    CopyDBGridToDinger(*grid, target, 1, 2, rows, cols);
    const TDingerData& d = target.data();
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(rows, q->rowCount() + 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(d.GetCellText(1, 2), "Товар");
    EXPECT_EQ(d.GetCellText(2, 2), "Цена");
    // Alignment 1 is what a right-aligned grid column gives its header cell.
    EXPECT_EQ(d.GetCellAlignment(2, 2), 1);
    EXPECT_EQ(d.GetCellText(1, 4), "Сахар");
    // 12.5 is stored as 125000 units, so one unit is a ten-thousandth.
    EXPECT_EQ(d.GetCellNumber(2, 3), Money::fromUnits(125000));
    EXPECT_EQ(d.CellValueType(2, 3), 6);
    EXPECT_EQ(d.GetCellNumberFormat(2, 3), "#0.00");
    EXPECT_EQ(Borders(d, 1, 2), QList<int>({1, 1, 1, 1}));
    EXPECT_EQ(Borders(d, 2, 2 + rows - 1), QList<int>({1, 1, 1, 1}));
    EXPECT_EQ(d.GridColCount(), 3);
    // The grid size is the offset plus the block: 1 + 2 columns and 2 + 3 rows.
    EXPECT_EQ(d.GridRowCount(), 2 + rows);
    EXPECT_EQ(d.ColWidth(1), 150);
    EXPECT_EQ(d.ColWidth(2), 70);
    // The copy walks every record, yet the query's current record is expected back at 0.
    EXPECT_EQ(q->recNo(), 0);
}

TEST_F(CopyDBGrid, AnEmptyDataSetGivesTheHeaderRowWithBoxes)
{
    open("WHERE PRKEY < -1000");
    TfrmDingerF3_Intermediate target;
    int rows = 0, cols = 0;
    // With no records only the header row is written, here at row 0, where column 1 holds the
    // price title.
    CopyDBGridToDinger(*grid, target, 0, 0, rows, cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(target.data().DataRowCount(), 1);
    EXPECT_EQ(Borders(target.data(), 1, 0), QList<int>({1, 1, 1, 1}));
}
