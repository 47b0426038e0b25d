/*
 * Checks the report grid view by drawing it and counting dark pixels in each cell's rectangle,
 * which shows whether a text overflows into neighbouring cells, is aligned, has borders or is
 * drawn as a link. It also covers the word-wrap helper, keyboard editing, scrolling with fixed
 * cells, the diagnostic key and saving and loading column widths per form. The last test saves
 * screenshots of a large report and of the print settings dialog. Grid contents are changed
 * through `d()`, and `picture()` must be called after the changes so the image shows them.
 */
#include "core/ScriptedMessages.h"
#include "core/ValueList.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reportgrid/view/DingerDraw.h"
#include "reportgrid/view/DingerPrint.h"
#include "support/Screens.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Test amounts are written with a dot, e.g. `M("12.5")`, even though the grid displays them with a
// comma.
Money M(const char* text)
{
    return Money::parse(QString::fromLatin1(text));
}

// A shown grid of 6 columns of 100 px and 6 rows of 20 px, without fixed
// cells or grid lines, the current cell out of the way.
class DingerView : public ::testing::Test {
protected:
    // The 640×400 frame holds all 600 px of columns and 120 px of rows, so `Cell()` can compute
    // every cell's rectangle from its index alone.
    void SetUp() override
    {
        frame.resize(640, 400);
        d().BeginUpdate();
        d().SetGridSize(0, 0, 6, 6);
        for (int c = 0; c < 6; ++c)
            d().SetColWidth(c, 100);
        frame.SetGridLines(false);
        d().EndUpdate();
        frame.show();
        QApplication::processEvents();
        frame.SetCurrentCell(5, 5);
    }

    TDingerDataIntermediate& d() { return frame.data(); }

    // `repaint()` paints synchronously, so the grabbed image already holds the latest cell data.
    QImage picture()
    {
        frame.drgrdDinger()->viewport()->repaint();
        return frame.drgrdDinger()->viewport()->grab().toImage();
    }

    // Pixels darker than mid grey inside a rectangle.
    static int Dark(const QImage& img, const QRect& rect)
    {
        // `QRect` right and bottom are inclusive, so a 100×20 cell rectangle checks 2000 pixels.
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    }
    // For example, `Cell(3, 0)` covers x 300..399 and y 0..19; `height` is for rows made taller
    // than 20 px.
    static QRect Cell(int col, int row, int height = 20) { return QRect(col * 100, row * 20, 100, height); }

    TfrmDingerF3_Intermediate frame;
};

} // namespace

TEST_F(DingerView, LeftTextsRunOnOverEmptyCellsUntilAValueOrWrap)
{
    const QString longText = QString(60, u'Ж');
    d().SetCellText(0, 0, longText); // runs over 1 and 2, stops at 3
    d().SetCellText(3, 0, "x");
    d().SetCellText(0, 1, longText); // runs over the wrapped empty cell 1, not past it
    d().SetCellWordWrap(1, 1, true);
    d().PutCellText(1, 2, longText, 2); // right-aligned: never runs on
    d().SetCellText(0, 3, "коротко"); // fits its cell
    const QImage img = picture();
    EXPECT_GT(Dark(img, Cell(1, 0)), 20);
    EXPECT_GT(Dark(img, Cell(2, 0)), 20);
    // Skipping the first 20 px leaves out the "x" drawn in column 3, so any dark pixel left there
    // would be the long text spilling past it.
    EXPECT_EQ(Dark(img, Cell(3, 0).adjusted(20, 0, 0, 0)), 0);
    EXPECT_EQ(Dark(img, Cell(4, 0)), 0);
    EXPECT_GT(Dark(img, Cell(1, 1)), 20);
    EXPECT_EQ(Dark(img, Cell(2, 1)), 0);
    EXPECT_GT(Dark(img, Cell(1, 2)), 20);
    EXPECT_EQ(Dark(img, Cell(2, 2)), 0);
    EXPECT_EQ(Dark(img, Cell(1, 3)), 0);
}

TEST_F(DingerView, TextsSitOnTheBottomBordersAreInsideLinksAreBlue)
{
    d().SetRowHeight(1, 60);
    d().SetCellText(1, 1, "Итого");
    d().SetCellBorders(2, 0, 0, 1, 0, 0);
    d().SetCellText(3, 0, "ссылка");
    d().SetCellParam(3, 0, "1", "H");
    const QImage img = picture();
    // Row 0 is 20 px high, so the 60 px row 1 spans y 20..79; its text must appear only in the
    // lower half.
    const QRect tall(100, 20, 100, 60);
    EXPECT_EQ(Dark(img, QRect(tall.x(), tall.y(), 100, 30)), 0);
    EXPECT_GT(Dark(img, QRect(tall.x(), tall.y() + 30, 100, 30)), 10);
    EXPECT_EQ(Dark(img, QRect(tall.x(), tall.bottom(), 100, 1)), 0); // 1 px above the edge
    // x 299 is the last pixel column of cell 2, so a full-height border line there gives exactly
    // 20 dark pixels, while its left edge at x 200 stays clear.
    EXPECT_EQ(Dark(img, QRect(299, 0, 1, 20)), 20);
    EXPECT_EQ(Dark(img, QRect(200, 0, 1, 20)), 0);
    bool blue = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 300; x < 400; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Any strongly blue pixel in cell 3 is enough to count the link text as blue.
            blue = blue || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
        }
    EXPECT_TRUE(blue);
}

TEST_F(DingerView, WordWrapBreaksBetweenWordsAndALongWordStandsAlone)
{
    const QFontMetrics fm(frame.gridFont());
    const int w = fm.horizontalAdvance(QStringLiteral("один два"));
    // The width is exactly that of "один два", so both words fit on one line and "три" moves to
    // the next.
    EXPECT_EQ(DingerWrapLines("один два три", fm, w), QStringList({"один два", "три"}));
    // A word wider than the limit is not split; it stays whole on its own line.
    EXPECT_EQ(DingerWrapLines("длиннющееслово а", fm, fm.horizontalAdvance("длинн")), QStringList({"длиннющееслово", "а"}));
    // Trailing spaces add no empty line.
    EXPECT_EQ(DingerWrapLines("а  ", fm, 100), QStringList({"а"}));
}

TEST_F(DingerView, EditableCellsTakeTypedValuesAndNoteTheChange)
{
    d().PutCellNumber(1, 1, 1, "#0.00", M("5"));
    d().SetCellParam(1, 1, "1", "W");
    d().SetCellNumber(2, 1, M("6"));
    auto* view = frame.drgrdDinger();
    frame.SetCurrentCell(2, 1);
    // Cell 2 has no "W" parameter, so it refuses editing and a typed key opens no editor.
    EXPECT_FALSE(view->editingAllowed());
    QTest::keyClick(view, Qt::Key_7);
    EXPECT_FALSE(view->editing());

    frame.SetCurrentCell(1, 1);
    EXPECT_TRUE(view->editingAllowed());
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(view->editing());
    // The editor shows the value in the cell's "#0.00" format with a comma.
    EXPECT_EQ(view->editor()->text(), "5,00");
    view->editor()->setText("abc");
    QTest::keyClick(view->editor(), Qt::Key_Return);
    // Text that does not parse as a number leaves the value unchanged and records no changed cell.
    EXPECT_EQ(d().GetCellNumber(1, 1), M("5"));
    int c, r;
    EXPECT_FALSE(frame.PopChangedCell(c, r));

    // The typed "1" becomes the editor's first character, so entering "2,5" after it gives 12,5.
    QTest::keyClick(view, Qt::Key_1); // typing starts the editor
    ASSERT_TRUE(view->editing());
    QTest::keyClicks(view->editor(), "2,5");
    QTest::keyClick(view->editor(), Qt::Key_Return);
    EXPECT_EQ(d().GetCellNumber(1, 1), M("12.5"));
    ASSERT_TRUE(frame.PopChangedCell(c, r));
    // c·10 + r = 11 means column 1, row 1.
    EXPECT_EQ(c * 10 + r, 11);

    // A handler of the report takes the text instead.
    QString seen;
    // With a handler set, the entered text goes to it and the cell keeps 12.5.
    frame.OnSetEditText = [&](int, int, const QString& text) { seen = text; };
    QTest::keyClicks(view, "9");
    QTest::keyClick(view->editor(), Qt::Key_Return);
    EXPECT_EQ(seen, "9");
    EXPECT_EQ(d().GetCellNumber(1, 1), M("12.5"));
}

TEST_F(DingerView, ScrollsPastFixedCellsAndMapsTheMouse)
{
    d().BeginUpdate();
    // One fixed column and one fixed row stay on screen while the other 999 rows scroll.
    d().SetGridSize(1, 1, 9, 999);
    d().EndUpdate();
    auto* view = frame.drgrdDinger();
    QApplication::processEvents();
    frame.SetCurrentCell(3, 500);
    EXPECT_LE(view->topRow(), 500);
    EXPECT_GT(view->topRow() + view->visibleRowCount(), 500);
    int col = -1, row = -1;
    ASSERT_TRUE(frame.MouseToCell(QPoint(5, 5), col, row));
    EXPECT_EQ(QPoint(col, row), QPoint(0, 0));
    // x 150 lies past the 100 px fixed column and y 30 past the 20 px fixed row, so the point
    // falls on the first scrolled column and row.
    ASSERT_TRUE(frame.MouseToCell(QPoint(150, 30), col, row));
    EXPECT_EQ(row, view->topRow());
    EXPECT_EQ(col, view->leftCol());
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frame.CurrentRow(), 999);
}

TEST_F(DingerView, DiagnosticKeyShowsTheParametersAndWidthsAreKeptPerUser)
{
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    frame.data().T_Set_TechnoParam_byCol(2, {"COL_NO", "COL_END_KOL"}, {"1", "Y"});
    frame.data().T_Set_TechnoParam_byRow(3, {"ROW_TVR_ID"}, {"77"});
    frame.SetCurrentCell(2, 3);
    // Ctrl+Alt+Y shows one message listing the column, row and cell parameters in the order they
    // were set; this cell has none of its own.
    QTest::keyClick(frame.drgrdDinger(), Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0],
              "============> Параметры колонки\nCOL_NO=1\nCOL_END_KOL=Y\n"
              "============> Параметры строки\nROW_TVR_ID=77\n"
              "============> Параметры ячейки\n");

    d().SetColWidth(3, 177);
    QString settings;
    WriteListValue(settings, "other", "1");
    // Each width is stored under a "<form>|TDrawGrid<col>Width" key, and the unrelated "other"
    // entry stays in the list.
    frame.SaveColWidths("TfrmCombinePriceList", settings);
    EXPECT_EQ(ReadListValue(settings, "TfrmCombinePriceList|TDrawGrid3Width"), "177");
    WriteListValue(settings, "TfrmCombinePriceList|TDrawGrid1Width", "x");
    TfrmDingerF3_Intermediate other;
    other.data().SetGridSize(0, 0, 6, 1);
    // Column 0 takes its saved 100 and column 3 its 177, while column 1, whose saved text is not a
    // number, gets 64.
    other.LoadColWidths("TfrmCombinePriceList", settings);
    EXPECT_EQ(other.data().ColWidth(3), 177);
    EXPECT_EQ(other.data().ColWidth(1), 64);
    EXPECT_EQ(other.data().ColWidth(0), 100);
}

TEST(DingerScreens, GridAndPrintSettingsAt1366x768)
{
    TfrmDingerF3_Intermediate frame;
    TDingerDataIntermediate& d = frame.data();
    d.BeginUpdate();
    // Two fixed rows hold the title and the column headings; data rows 2..61 are numbered 1..60.
    d.SetGridSize(1, 2, 7, 60);
    d.SetColWidth(0, 40);
    d.SetColWidth(1, 320);
    d.PutCellText(1, 0, "Остатки товаров на складе на 13.12.2026", 0);
    d.FillCellTexts_Row(0, 7, 1, 1, {"№", "Товар", "Ед.", "Кол-во", "Цена", "Сумма", "Группа", "Код"}, 2);
    for (int r = 2; r < 62; ++r) {
        d.PutCellNumber(0, r, 1, "#", Money::fromInt(r - 1));
        d.PutCellText(1, r, QStringLiteral("Товар номер %1 с длинным названием").arg(r - 1), 0);
        d.PutCellText(2, r, "шт", 1);
        d.FillCellNumbers_Row(3, 5, r, "#0.00", {Money::fromInt(r), Money::fromUnits(r * 12345), Money::fromUnits(r * r * 12345)},
                              2);
        d.FrameRowRun(0, 7, r);
    }
    d.SetCellParam(1, 5, "1", "H");
    d.EndUpdate();
    const QString gridPicture = SaveScreen(frame, "reportgrid");
    EXPECT_TRUE(QFileInfo::exists(gridPicture));

    TfrmDingerReportSettings dialog;
    const QString dialogPicture = SaveScreen(dialog, "reportgrid-print-settings");
    EXPECT_TRUE(QFileInfo::exists(dialogPicture));
    for (QPushButton* b :
         {dialog.previewButton(), dialog.printButton(), dialog.pdfButton(), dialog.cancelButton(), dialog.fontButton()})
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->text().toStdString();
}
