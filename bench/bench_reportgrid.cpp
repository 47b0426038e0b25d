// The report grid on 100,000 rows × 10 columns: filling, saving and loading
// its text, the first paint of the grid at 1366 × 768, a page scroll, and the
// memory per cell. Each figure is the min / median / max of several runs.

#include "reportgrid/view/DingerF3Intermediate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reads the second field of /proc/self/statm, the resident size in pages, and counts 4 KB per
// page. It returns 0 when the file cannot be opened or has too few fields.
qint64 ResidentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * 4 : 0;
}

// Sorts its own copy: front is the minimum, back the maximum, and the upper middle element the
// median. It needs at least one value.
void Report(const char* what, std::vector<double> ms, const char* goal = "")
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s min %9.2f  median %9.2f  max %9.2f ms %s\n", what, ms.front(), ms[ms.size() / 2], ms.back(), goal);
}

// Refills the grid inside one BeginUpdate / EndUpdate. There is one title row of ten headers, then
// per row a number, a name, a unit and seven sums. The sum is i × 1237 + c units, so row 2, column
// 3 holds 2477 units.
void Fill(TDingerDataIntermediate& d, int rows)
{
    d.BeginUpdate();
    d.ClearCells();
    d.ResetCounters();
    d.FixedHeight = 1;
    const int title = d.NewRow();
    for (int c = 0; c < 10; ++c)
        d.PutCellText(d.NewCol(), title, QStringLiteral("Колонка %1").arg(c), 1);
    // Column 9 gets the technical parameter COL_END_SUM set to Y.
    d.T_Set_TechnoParam_byCol(9, {QStringLiteral("COL_END_SUM")}, {QStringLiteral("Y")});
    for (int i = 0; i < rows; ++i) {
        const int r = d.NewRow();
        d.PutCellNumber(0, r, 1, QStringLiteral("#"), Money::fromInt(i + 1));
        d.PutCellText(1, r, QStringLiteral("Товар номер %1").arg(i), 0);
        d.PutCellText(2, r, QStringLiteral("шт"), 1);
        for (int c = 3; c < 10; ++c)
            d.PutCellNumber(c, r, 1, QStringLiteral("#0.00"), Money::fromUnits(qint64(i) * 1237 + c));
        // Frames the cells of columns 0 to 9 of the row just written.
        d.FrameRowRun(0, 9, r);
    }
    // The grid size is set once, after all rows exist and still inside the update.
    d.SetGridSize(0, d.FixedHeight, d.MAX_QUANT_COLS, d.MAX_QUANT_ROWS - d.FixedHeight);
    d.SetColWidth(1, 260);
    d.EndUpdate();
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is chosen, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument replaces the 100,000 rows; atoi turns text that is not a number into 0.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = 5;
    std::printf("Report grid: %d rows x 10 columns, %d runs\n", rows, runs);

    std::vector<double> fill, firstPaint, scroll, save, load;
    double bytesPerCell = 0;
    for (int run = 0; run < runs; ++run) {
        // Taken before the frame is made, so the growth also includes the frame itself.
        // bytesPerCell keeps the largest figure of all runs.
        const qint64 before = ResidentKb();
        auto frame = std::make_unique<TfrmDingerF3_Intermediate>();
        frame->resize(1366, 768);
        frame->show();
        QApplication::processEvents();
        TDingerDataIntermediate& d = frame->data();

        QElapsedTimer t;
        t.start();
        Fill(d, rows);
        fill.push_back(t.nsecsElapsed() / 1e6);
        const qint64 after = ResidentKb();
        // For example, a growth of 100,000 KB over 1,000,010 cells (10 titles plus 100,000 × 10,
        // if CellCount counts those) gives about 102 bytes per cell.
        bytesPerCell = std::max(bytesPerCell, (after - before) * 1024.0 / double(d.CellCount()));

        QWidget* viewport = frame->drgrdDinger()->viewport();
        t.restart();
        // repaint() paints at once rather than queuing, so the timer covers the paint itself.
        viewport->repaint();
        firstPaint.push_back(t.nsecsElapsed() / 1e6);

        // Page after page down the grid, each repainted at once.
        std::vector<double> pages;
        QScrollBar* bar = frame->drgrdDinger()->verticalScrollBar();
        for (int page = 0; page < 20; ++page) {
            t.restart();
            // Twenty steps of one page each. The run records the median of their times.
            bar->setValue(bar->value() + bar->pageStep());
            viewport->repaint();
            pages.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(pages.begin(), pages.end());
        scroll.push_back(pages[pages.size() / 2]);

        t.restart();
        // The whole data range is saved, then loaded into a separate data object that has no view.
        const QString text = d.SaveToText(0, 0, d.DataColCount() - 1, d.DataRowCount() - 1);
        save.push_back(t.nsecsElapsed() / 1e6);
        TDingerDataIntermediate copy;
        t.restart();
        copy.LoadFromText(0, 0, text);
        load.push_back(t.nsecsElapsed() / 1e6);
        if (run == 0)
            std::printf("text of the grid: %.1f MB (UTF-16), %zu cells\n", text.size() * 2 / 1048576.0, copy.CellCount());
    }
    Report("fill (BeginUpdate ... EndUpdate)", fill);
    Report("first paint 1366x768", firstPaint, "(goal <= 200 ms)");
    Report("page scroll + paint (median)", scroll, "(goal <= 16 ms)");
    Report("SaveToText", save);
    Report("LoadFromText", load);
    std::printf("memory per cell (process growth while filling): %.0f bytes\n", bytesPerCell);
    return 0;
}
