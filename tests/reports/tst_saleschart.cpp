/*
 * Tests the sales chart window for one goods item over a store with one receipt and six sales of
 * juice, and no sales of bread. It covers bars by months and by days, period presets from a fixed
 * clock, and saving and printing through replaceable hooks. It also checks that the grouping list
 * rebuilds the chart and that Esc closes the window. The fixture fixes the clock before seeding;
 * TearDown clears both hooks, closes windows and resets the clock so later tests get real dialogs
 * and time.
 */
#include "support/StoreTest.h"
#include "support/KeyInput.h"
#include "support/Screens.h"

#include "Reports/SalesChart.h"
#include "core/Clock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QAbstractItemView>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>

namespace {

// Short date constructor for the many literal dates.
QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Juice sold now and then from January to March; bread never.
class SalesChartTest : public StoreTest {
protected:
    void SetUp() override
    {
        // Presets and the "tomorrow" period end are computed from this fixed 20.03.2026 10:00.
        Clock::setFixed(QDateTime(D(2026, 3, 20), QTime(10, 0)));
        // Sale Р-5 has two lines, 1.5 and 2.5, adding to 4; Р-6 sells 100 on 11 March, after the
        // first period but inside the later quarter.
        store.exec({
            "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (201,2,'Бета','Киев')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (1,'Сок','л',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (2,'Хлеб','шт',0,0)",
            // A receipt in the period is no sale.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (10,1,'П-1','2026-01-16','2026-01-16',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,200,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (20,2,'Р-1','2026-01-10 11:00','2026-01-10',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,1,3,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (21,2,'Р-2','2026-01-20 18:00','2026-01-20',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (210,21,1,1,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (22,2,'Р-3','2026-02-14 09:00','2026-02-14',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (220,22,1,5,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (23,2,'Р-4','2026-02-28 23:00','2026-02-28',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (230,23,1,2,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (24,2,'Р-5','2026-03-09 12:00','2026-03-09',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (240,24,1,1.5,5,0,6)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (241,24,1,2.5,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,LPART) VALUES (25,2,'Р-6','2026-03-11 08:00','2026-03-11',201)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (250,25,1,100,5,0,6)",
        });
        StoreTest::SetUp();
    }

    void TearDown() override
    {
        TfrmGraphView::SetFileNameAsker({});
        TfrmGraphView::SetPrinterRunner({});
        closeWindows();
        Clock::reset();
        StoreTest::TearDown();
    }

    // Renders each bar as index:label=value, for whole-list comparison.
    static QStringList bars(const TBarChart& chart)
    {
        QStringList out;
        for (const TBarChart::Point& p : chart.points())
            out << QString::number(p.x) + ":" + p.label + "=" + p.y.toPlainText();
        return out;
    }

    // Goods and period are set before ShowChart, which builds the chart from them.
    TfrmGraphTvrMove* open(int goods, const QDateTime& start, const QDateTime& end)
    {
        auto* window = new TfrmGraphTvrMove(*dm);
        window->GoodsKey = goods;
        window->StartDate = start;
        window->EndDate = end;
        window->ShowChart();
        return window;
    }
};

} // namespace

TEST_F(SalesChartTest, BarsByMonthsAndByDays)
{
    TfrmGraphTvrMove* window = open(1, QDateTime(D(2026, 1, 15), QTime(0, 0)), QDateTime(D(2026, 3, 10), QTime(23, 59, 59)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->windowTitle(), "Отгрузка товара Сок");
    EXPECT_EQ(window->lblName->text(), "Товар: Сок");
    EXPECT_EQ(window->btnPeriod->text(), "15.01.2026-10.03.2026");
    EXPECT_EQ(window->cmbGrouping->currentText(), "По месяцам");
    EXPECT_EQ(window->chtGraph->title(), "Отгрузка товара Сок за период с 15.01.2026 по 10.03.2026\n(По месяцам)");
    // Each month ends its bar: the sale of the 10th of January is before the period, the one of the 11th of March after it.
    EXPECT_EQ(bars(*window->chtGraph), (QStringList{"0:31.01.2026=1", "1:28.02.2026=7", "2:31.03.2026=4"}));
    SaveScreen(*window, "sales-chart");

    // By days, each bar is labelled with the day after it.
    window->StartDate = QDateTime(D(2026, 3, 8), QTime(0, 0));
    window->setGrouping(reports::ChartGrouping::ByDays);
    EXPECT_EQ(window->chtGraph->title(), "Отгрузка товара Сок за период с 08.03.2026 по 10.03.2026\n(По дням)");
    // The 9th's 4 sits under the label 10.03; the 8th and the 10th had no sales.
    EXPECT_EQ(bars(*window->chtGraph), (QStringList{"0:09.03.2026=0", "1:10.03.2026=4", "2:11.03.2026=0"}));

    // A preset of the period menu, captioned for today.
    window->UpdatePresetCaptions();
    // Both captions are computed from the fixed today, 20.03.2026.
    EXPECT_EQ(window->mnitQuarter->text(), "Квартал c 18.12.2025");
    EXPECT_EQ(window->mnitYear->text(), "Год c 20.03.2025");
    window->setGrouping(reports::ChartGrouping::ByMonths);
    window->mnitQuarter->trigger();
    EXPECT_EQ(window->btnPeriod->text(), "18.12.2025-21.03.2026");
    // With the period running to 21.03, March gains the 11th's 100: 4 + 100 = 104; January now
    // counts 3 + 1 = 4.
    EXPECT_EQ(bars(*window->chtGraph), (QStringList{"0:31.12.2025=0", "1:31.01.2026=4", "2:28.02.2026=7", "3:31.03.2026=104"}));
    window->setGrouping(reports::ChartGrouping::ByDays);
    EXPECT_EQ(window->chtGraph->points().size(), 94); // 18.12.2025 to 20.03.2026, the end being tomorrow at this time
    SaveScreen(*window, "sales-chart-days");

    // Goods never sold: no bars at all.
    TfrmGraphTvrMove* none = open(2, QDateTime(D(2026, 1, 1), QTime(0, 0)), QDateTime(D(2026, 3, 31), QTime(23, 59, 59)));
    // No sales in the period gives no bars at all, not zero-height ones.
    EXPECT_TRUE(none->chtGraph->points().isEmpty());
    EXPECT_EQ(none->windowTitle(), "Отгрузка товара Хлеб");
}

// The chart goes to paper and into PNG and PDF files.
TEST_F(SalesChartTest, PrintedAndSaved)
{
    TfrmGraphTvrMove* window = open(1, QDateTime(D(2026, 1, 1), QTime(0, 0)), QDateTime(D(2026, 3, 31), QTime(23, 59, 59)));
    const QString png = root.file("chart.png");
    const QString pdf = root.file("chart.pdf");
    const QString printed = root.file("printed.pdf");
    // Each save asks once and takes the next path: PNG, PDF, then a name without extension, which
    // is saved as PNG.
    QStringList asked{png, pdf, root.file("named")};
    TfrmGraphView::SetFileNameAsker([&](QWidget*) { return asked.takeFirst(); });
    window->actSave->trigger();
    window->actSave->trigger();
    window->actSave->trigger();
    EXPECT_TRUE(messages.shown.isEmpty());
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);
    EXPECT_TRUE(QFile::exists(root.file("named.png")));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");

    // The printer runner sends output to a PDF file and returns true to go ahead with printing.
    TfrmGraphView::SetPrinterRunner([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    window->actPrint->trigger();
    EXPECT_TRUE(QFile(printed).size() > 0);
    EXPECT_TRUE(window->chtGraph->isVisible());

    // A file that cannot be written is said, and the window stays.
    TfrmGraphView::SetFileNameAsker([&](QWidget*) { return root.file("no/such/folder/chart.png"); });
    window->actSave->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Не удалось записать файл"));
    EXPECT_TRUE(window->isVisible());
}

// Esc in the chart closes the window; the grouping chosen in its list
// rebuilds the chart.
TEST_F(SalesChartTest, GroupingListAndEsc)
{
    // Three days grouped by months give one bar; index 0 of the list switches to days, giving
    // three.
    TfrmGraphTvrMove* window = open(1, QDateTime(D(2026, 3, 8), QTime(0, 0)), QDateTime(D(2026, 3, 10), QTime(23, 59, 59)));
    QPointer<TfrmGraphTvrMove> alive(window);
    EXPECT_EQ(window->chtGraph->points().size(), 1);
    window->actGrouping->trigger();
    // The command either focuses the list or opens its popup.
    EXPECT_TRUE(window->cmbGrouping->hasFocus() || window->cmbGrouping->view()->isVisible());
    window->cmbGrouping->hidePopup();
    window->cmbGrouping->setCurrentIndex(0);
    EXPECT_EQ(window->chtGraph->points().size(), 3);
    PressKey(window->chtGraph, Qt::Key_Escape);
    settle();
    // The window is checked through QPointer, which goes null if it was deleted rather than only
    // hidden.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}
