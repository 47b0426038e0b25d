/*
 * Tests of the grid's text form: the exact commands SaveToText writes, and the _MCR command that
 * carries the intermediate layer's counters and grid lines. They also cover round trips through
 * LoadFromText, loading at an offset, and the refusal of foreign commands, broken texts and sizes
 * beyond the limits. Describe prints every property of every cell plus all widths and heights, so
 * two grids compare as equal when their descriptions match. M parses a dot-decimal into Money and
 * E is the list entry end between name=value pairs.
 */
#include "core/UserError.h"
#include "core/ValueList.h"
#include "core/CommandErrors.h"
#include "reportgrid/model/DingerDataIntermediate.h"

#include <gtest/gtest.h>

namespace {

Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}
const QString E = QString(ListEntryEnd);

// Every property of every cell, one line per cell, for comparing grids.
QString Describe(const TDingerData& g)
{
    QString out = QStringLiteral("%1x%2 grid %3x%4 fixed %5,%6\n")
                      .arg(g.DataColCount())
                      .arg(g.DataRowCount())
                      .arg(g.GridColCount())
                      .arg(g.GridRowCount())
                      .arg(g.FixedCols())
                      .arg(g.FixedRows());
    for (int r = 0; r < g.DataRowCount(); ++r)
        for (int c = 0; c < g.DataColCount(); ++c) {
            // Positions without a cell give null and are skipped.
            const TDingerCellDataRecord* x = g.cell(c, r);
            if (!x)
                continue;
            out += QStringLiteral("%1,%2 %3 %4|%5 b%6%7%8%9 a%10 f%11 d%12 w%13 c%14 t%15\n")
                       .arg(c)
                       .arg(r)
                       .arg(int(x->kind))
                       .arg(x->number.toPlainText(), x->text)
                       .arg(x->borderLeft)
                       .arg(x->borderRight)
                       .arg(x->borderTop)
                       .arg(x->borderBottom)
                       .arg(x->alignment)
                       .arg(x->numberFormat, x->data)
                       .arg(x->wordWrap)
                       .arg(x->color)
                       .arg(x->textColor);
        }
    for (int c = 0; c < g.GridColCount(); ++c)
        out += QStringLiteral("w%1 ").arg(g.ColWidth(c));
    for (int r = 0; r < g.GridRowCount(); ++r)
        out += QStringLiteral("h%1 ").arg(g.RowHeight(r));
    return out;
}

} // namespace

TEST(DingerText, SavesTheExactCommands)
{
    struct Case {
        const char* name;
        std::function<void(TDingerDataIntermediate&)> fill;
        QString text;
    };
    // In each expected text, a cell's X and Y set its position and Vs or Vn its text or number. B
    // holds its four borders and A its alignment plus one: 1 saves as A(2), 2 as A(3) and the
    // default as A(1). CW and RH list every width and height, 64 and 20 where untouched.
    const QList<Case> cases = {
        {"one text cell with a bottom border, right-aligned",
         [](TDingerDataIntermediate& g) {
             g.SetGridSize(0, 0, 1, 1);
             g.SetCellText(0, 0, "Итого");
             g.SetCellBorders(0, 0, -1, -1, -1, 1);
             g.SetCellAlignment(0, 0, 1);
         },
         "RS(0,0,1,1) X(0) Y(0) Vs(Итого) B(0,0,0,1) A(2) CW(0,64) RH(0,20) "},
        {"escapes of comma, bracket and backslash",
         [](TDingerDataIntermediate& g) {
             g.SetGridSize(0, 0, 1, 1);
             g.SetCellText(0, 0, "a,b)c\\d");
         },
         "RS(0,0,1,1) X(0) Y(0) Vs(a\\44\\b\\41\\c\\92\\d) B(0,0,0,0) A(1) CW(0,64) RH(0,20) "},
        {"numbers, formats, wrap, centre",
         [](TDingerDataIntermediate& g) {
             g.SetGridSize(1, 1, 1, 2);
             // X appears once for column 1 and Y once per cell, since the cells share the column.
             g.SetCellNumber(1, 0, M("12.5"));
             g.SetCellNumber(1, 1, M("-3"));
             g.SetCellNumber(1, 2, M("0.0001"));
             // The format's comma and closing bracket are escaped in Nf too, while its opening
             // bracket is not.
             g.SetCellNumberFormat(1, 2, "#,##0.00;(#0.00)");
             g.SetCellWordWrap(1, 2, true);
             g.SetCellAlignment(1, 1, 2);
             g.SetColWidth(1, 120);
             g.SetRowHeight(2, 33);
         },
         "RS(1,1,1,2) X(1) Y(0) Vn(12.5) B(0,0,0,0) A(1) Y(1) Vn(-3) B(0,0,0,0) A(3) "
         "Y(2) Vn(0.0001) B(0,0,0,0) A(1) Nf(#\\44\\##0.00;(#0.00\\41\\) WW() CW(0,64) CW(1,120) RH(0,20) RH(1,20) RH(2,33) "},
        {"colours and parameters",
         [](TDingerDataIntermediate& g) {
             g.SetGridSize(0, 0, 2, 1);
             g.SetCellColor(0, 0, clBlue);
             g.SetCellTextColor(0, 0, clWindow);
             g.SetCellParam(0, 0, "Y", "ROW_TITLE");
             g.SetCellParam(0, 0, "a,b", "NAME");
             // Setting the default window colour writes no CC for cell (1,0). Parameters go out in
             // Sd as name=value pairs, in the order set, each ended by E.
             g.SetCellColor(1, 0, clWindow);
         },
         "RS(0,0,2,1) X(0) Y(0) B(0,0,0,0) A(1) Sd(ROW_TITLE=Y" + E + "NAME=a\\44\\b" + E
             + ") CC(16711680) TC(-2147483643) "
               "X(1) Y(0) B(0,0,0,0) A(1) CW(0,64) CW(1,64) RH(0,20) "},
    };
    for (const Case& c : cases) {
        TDingerDataIntermediate g;
        c.fill(g);
        // The intermediate layer appends its counters as _MCR after the commands, so the expected
        // save gets the counters text at its end, while the copy loads the text without it.
        const QString mcr = g.CountersText();
        EXPECT_EQ(g.SaveToText(0, 0, g.GridColCount() - 1, g.GridRowCount() - 1), c.text + mcr) << c.name;
        TDingerDataIntermediate copy;
        copy.LoadFromText(0, 0, c.text);
        // The copy must match the original in every property, not only in its saved text.
        EXPECT_EQ(Describe(copy), Describe(g)) << c.name;
    }
}

TEST(DingerText, CountersAndGridLinesTravelAsMcr)
{
    TDingerDataIntermediate g;
    g.SetGridSize(1, 2, 3, 4);
    g.MAX_QUANT_COLS = 4;
    g.MAX_QUANT_ROWS = 6;
    g.FixedWidth = 1;
    g.FixedHeight = 2;
    g.SetHorzLines(false);
    // The counters text lists the four counters and both grid-line flags as Y or N.
    EXPECT_EQ(g.CountersText(),
              "_MCR(MAX_QUANT_COLS=4" + E + "MAX_QUANT_ROWS=6" + E + "FixedWidth=1" + E + "FixedHeight=2" + E + "HorzLine=N" + E
                  + "VertLine=Y" + E + ") ");
    TDingerDataIntermediate copy;
    // Loading sets VertLine from the text, overriding the copy's own false.
    copy.SetVertLines(false);
    copy.LoadFromText(0, 0, g.SaveToText(0, 0, 3, 5));
    EXPECT_EQ(QList<int>({copy.MAX_QUANT_COLS, copy.MAX_QUANT_ROWS, copy.FixedWidth, copy.FixedHeight}),
              QList<int>({4, 6, 1, 2}));
    EXPECT_FALSE(copy.HorzLines());
    EXPECT_TRUE(copy.VertLines());

    // A value that doesn't read as a number gives 0, and any grid-line value but Y turns the lines
    // off.
    copy.LoadFromText(0, 0, "_MCR(MAX_QUANT_COLS=x" + E + "HorzLine=?" + E + ") ");
    EXPECT_EQ(copy.MAX_QUANT_COLS, 0);
    EXPECT_FALSE(copy.HorzLines());
    // The first layer knows no _MCR and saves none.
    TDingerData first;
    EXPECT_FALSE(first.SaveToText(0, 0, 0, 0).contains("_MCR"));
    // To this layer _MCR is an unknown command, and loading it raises ECommandListError.
    EXPECT_THROW(first.LoadFromText(0, 0, "_MCR()"), ECommandListError);
}

TEST(DingerText, AWholeGridRoundTripsAndLoadingClearsTheOldCells)
{
    TDingerDataIntermediate g;
    g.BeginUpdate();
    g.SetGridSize(1, 1, 6, 30);
    // Columns are stepped by 1, 2 or 3 depending on the row, so rows have gaps; each filled cell
    // gets a text, a number or just borders, plus a colour.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 7; c += (r % 3) + 1) {
            if ((r + c) % 4 == 0)
                g.PutCellText(c, r, QStringLiteral("т%1,(%2)\\").arg(r).arg(c), r % 3);
            else if ((r + c) % 4 == 1)
                g.PutCellNumber(c, r, r % 3, "#0.00", Money::fromUnits(qint64(r) * 123457 - c * 99999));
            else
                g.SetCellBorders(c, r, r % 2, c % 3, 1, 2);
            g.SetCellColor(c, r, TDingerColor(r * 1000 + c));
        }
    g.T_Set_TechnoParam_byRow(5, {"ROW_DOC_PRKEY"}, {"123"});
    g.SetColWidth(3, 250);
    g.SetRowHeight(29, 41);
    g.SyncCounters();
    g.EndUpdate();

    const QString text = g.SaveToText(0, 0, g.GridColCount() - 1, g.GridRowCount() - 1);
    TDingerDataIntermediate copy;
    // A cell far outside the saved block; loading a text that starts with RS clears it.
    copy.SetCellText(40, 40, "old");
    copy.LoadFromText(0, 0, text);
    EXPECT_FALSE(copy.CellExists(40, 40));
    EXPECT_EQ(Describe(copy), Describe(g));
    EXPECT_EQ(copy.MAX_QUANT_ROWS, g.MAX_QUANT_ROWS);
    // Saving the copy again gives the identical text.
    EXPECT_EQ(copy.SaveToText(0, 0, g.GridColCount() - 1, g.GridRowCount() - 1), text);
}

TEST(DingerText, LoadsAtAnOffsetBesideOtherCells)
{
    TDingerData part;
    part.SetCellText(0, 0, "a");
    part.SetCellNumber(1, 2, M("2.5"));
    // Only the cells, without the grid's size (which would clear the grid).
    QString cells = part.SaveToText(0, 0, 1, 2);
    // Cuts the leading RS(...) command and everything from the first CW on, leaving only the cell
    // commands.
    cells = cells.mid(cells.indexOf(") ") + 2);
    cells.truncate(cells.indexOf("CW("));

    TDingerData g;
    g.SetGridSize(0, 0, 10, 10);
    g.SetCellText(0, 0, "keep");
    g.SetCellText(4, 5, "over");
    // Loads at column 3, row 4: (0,0) lands at (3,4) and (1,2) at (4,6); nothing in the text falls
    // on (4,5), so 'over' stays.
    g.LoadFromText(3, 4, cells);
    EXPECT_EQ(g.GetCellText(0, 0), "keep");
    EXPECT_EQ(g.GetCellText(3, 4), "a");
    EXPECT_EQ(g.GetCellNumber(4, 6), M("2.5"));
    EXPECT_EQ(g.GetCellText(4, 5), "over");
    // keep, over and the two loaded cells.
    EXPECT_EQ(g.CellCount(), 4u);

    // A whole saved grid starts with its size: the grid is cleared, the cells land at the offset.
    g.LoadFromText(3, 4, part.SaveToText(0, 0, 1, 2));
    EXPECT_FALSE(g.CellExists(0, 0));
    EXPECT_EQ(g.GetCellText(3, 4), "a");
    EXPECT_EQ(g.GetCellNumber(4, 6), M("2.5"));
    // Only the two loaded cells remain.
    EXPECT_EQ(g.CellCount(), 2u);
}

TEST(DingerText, RefusesForeignCommandsBrokenTextsAndHugeSizes)
{
    // Each text must be refused with exactly this message. The limits are 16384 columns, 1048576
    // rows and 8388608 cells, so X(16383) Y(1048575) fails on cells alone: 16384 × 1048576 is
    // within both other limits but far past the cell limit.
    const struct {
        QString text;
        QString error;
    } cases[] = {
        {"ExecSql(DROP DATABASE) ", "Command \"ExecSql\" not found!"},
        {"CreateDatabase(x) ", "Command \"CreateDatabase\" not found!"},
        {"X(0) Y(0) Vs(abc", "Bracket's not found in line \"X(0) Y(0) Vs(abc\" pos 11"},
        {"B(1,2) ", "In line 1,2 parameter 3 not found!"},
        {"Vs(a\\41) ", "Right \\ not found in parameter a\\41 !"},
        {"X(one) ", "\"one\" is not a valid integer value"},
        {"Vn(1.5x) ", "Число неправильно введено!"},
        {"RS(0,0,100000,1048576) ",
         "Таблица отчета слишком велика: 100000 × 1048576 (не больше 16384 столбцов, 1048576 строк и 8388608 ячеек)."},
        {"X(16383) Y(1048575) Vn(1) ",
         "Таблица отчета слишком велика: 16384 × 1048576 (не больше 16384 столбцов, 1048576 строк и 8388608 ячеек)."},
        {"X(-1) ", "Неверное положение ячейки отчета: столбец -1, строка 0."},
        {"Y(2000000) ", "Неверное положение ячейки отчета: столбец 0, строка 2000000."},
        {"CW(0,2000000000) ", "Неверный размер в таблице отчета: 2000000000 (от 0 до 10000)."},
        {"Vs(" + QString(dinger::MaxCellText + 1, u'я') + ") ",
         "Слишком длинный текст в ячейке отчета: 1048577 символов (не больше 1048576)."},
    };
    for (const auto& c : cases) {
        TDingerDataIntermediate g;
        g.SetCellText(1, 1, "before");
        try {
            g.LoadFromText(0, 0, c.text);
            ADD_FAILURE() << c.text.left(80).toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        // A refusal leaves no update open, and the grid grows no wider than the 2 columns the
        // 'before' cell at (1,1) gives it.
        EXPECT_FALSE(g.IsUpdating());
        EXPECT_LE(g.DataColCount(), 2);
    }
    // What was loaded before an error stays.
    TDingerData g;
    // Loading stops at the unknown Zz: the earlier Vs(a) stays, and Vs(b) after it is never run.
    EXPECT_THROW(g.LoadFromText(0, 0, "X(0) Y(0) Vs(a) Y(1) Zz() Vs(b) "), ECommandListError);
    EXPECT_EQ(g.GetCellText(0, 0), "a");
    EXPECT_FALSE(g.CellExists(0, 1));
}
