// The ordering pane on a real store: the grid, the limits and orders typed,
// the automatic order, the request breakdown, the totals and printing.
#include "DemandTest.h"

#include "Demand/DocBrowserDemand.h"
#include "Demand/DocDemand.h"
#include "Demand/SelectPostForZakaz.h"
#include "Reports/SalesChart.h"
#include "Doc/Browsers/DBGridSelect.h"
#include "core/ValueList.h"
#include "options/StoreOptions.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "sheets/Spreadsheet.h"
#include "support/KeyInput.h"
#include "support/TestExports.h"
#include "trade/Demand.h"
#include "widgets/BackgroundRead.h"
#include "widgets/DBGrid.h"
#include "widgets/RadioGroupSelect.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Fixture for the pane tests. TearDown resets every runner and output hook the tests install,
// because their lambdas capture locals of the finished test. It then closes leftover windows.
class DemandPaneTest : public DemandTest {
protected:
    void TearDown() override
    {
        TfrmSelectPrintType::SetRunner({});
        TqrepReport::SetOutput({});
        GridSelectModal::SetRunner({});
        SelectPostModal::SetRunner({});
        closeWindows();
        DemandTest::TearDown();
    }
};

// Checks the default period, the column titles and the average sale for both values of
// "Demand_PeriodPortion". With "0" the period is the three weeks to 15.03.2026; nails sold 20 + 22
// = 42 in it, so 42 / 3 = 14 a week. With "1" it is three months, which also takes in the 30 of
// 10.01.2026: 72 / 3 = 24 a month.
TEST_F(DemandPaneTest, DefaultPeriodColumnsAndAverages)
{
    struct Case {
        QString portionOption;
        QString periodButton;
        QString averageTitle;
        QString average;
    } cases[] = {
        {QStringLiteral("0"), QStringLiteral("22.02.2026-15.03.2026"), QStringLiteral("Средняя продажа за неделю"),
         QStringLiteral("14,00")},
        {QStringLiteral("1"), QStringLiteral("15.12.2025-15.03.2026"), QStringLiteral("Средняя продажа за месяц"),
         QStringLiteral("24,00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portionOption.toStdString());
        WriteStoreOption(*dm, QStringLiteral("Demand_PeriodPortion"), c.portionOption);
        // A new pane each round, so the option written just before decides its period.
        auto pane = openPane();
        EXPECT_EQ(pane->btnPeriod->text(), c.periodButton);
        EXPECT_EQ(pane->btnFilter->text(), QStringLiteral("Весь отгруженный товар"));
        EXPECT_EQ(pane->lblFilter->text(), QStringLiteral("Отображение товара, отгруженного за период."));
        const TDingerDataIntermediate& grid = pane->dinScreen->data();
        QStringList titles;
        for (int col = 0; col < grid.GridColCount(); ++col)
            titles << grid.GetCellText(col, 0);
        // Eight columns; the average's title follows the option.
        EXPECT_EQ(titles,
                  (QStringList{QStringLiteral("Наименование товара"), QStringLiteral("Закупочная цена"),
                               QStringLiteral("Продажная цена"), c.averageTitle, QStringLiteral("Остаток"),
                               QStringLiteral("Заказать"), QStringLiteral("Лимит"), QStringLiteral("Заявки")}));
        EXPECT_EQ(grid.FixedRows(), 1);
        EXPECT_EQ(grid.RowHeight(0), 48);
        EXPECT_EQ(grid.ColWidth(0), 500);
        // Only the goods sold in the period; the hidden one never.
        EXPECT_EQ(listedNames(*pane), QStringList{QStringLiteral("Гвозди")});
        EXPECT_EQ(cellText(*pane, QStringLiteral("COL_AVGSELL"), 1), c.average);
        EXPECT_EQ(cellText(*pane, QStringLiteral("COL_UCH"), 1), QStringLiteral("12,5000"));
        EXPECT_EQ(cellText(*pane, QStringLiteral("COL_PROD"), 1), QStringLiteral("15,0000"));
        EXPECT_EQ(cellText(*pane, QStringLiteral("COL_REST"), 1), QStringLiteral("28,00"));
        // The row keeps the goods key as the technical parameter ROW_TVR_ID.
        EXPECT_EQ(grid.T_Get_TechnoParam_byRow(pane->RowOfGoods(1), QStringLiteral("ROW_TVR_ID")), QStringLiteral("1"));
    }
}

// A one-hour period counts 0 days. No average can be divided out, so the cell stays empty.
TEST_F(DemandPaneTest, PeriodShorterThanADayHasNoAverage)
{
    auto pane = openPane();
    const QDateTime noon(QDate(2026, 3, 10), QTime(8, 0));
    pane->SetPeriod(noon, noon.addSecs(3600));
    EXPECT_EQ(pane->period().days(), 0);
    EXPECT_EQ(pane->btnPeriod->text(), QStringLiteral("10.03.2026-10.03.2026"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_AVGSELL"), 1), QString());
    // PeriodToday covers one day, 15.03.2026, which has no sales, so no goods are listed.
    pane->PeriodToday();
    EXPECT_EQ(pane->period().days(), 1);
    EXPECT_EQ(pane->btnPeriod->text(), QStringLiteral("15.03.2026-16.03.2026"));
    EXPECT_TRUE(pane->GoodsRows().isEmpty());
    // After PeriodMonth the start is a month before today at midnight and the end is 16.03.2026 at
    // the clock's 12:00.
    pane->PeriodMonth();
    EXPECT_EQ(pane->period().start, QDateTime(QDate(2026, 2, 15), QTime(0, 0)));
    EXPECT_EQ(pane->period().end, QDateTime(QDate(2026, 3, 16), QTime(12, 0)));
}

TEST_F(DemandPaneTest, FiltersSetTheirLabels)
{
    auto pane = openPane();
    // The whole catalogue comes in name order. It leaves out the hidden goods and "Шкаф", the
    // goods with TYP 1.
    pane->ShowAllGoods();
    EXPECT_EQ(listedNames(*pane), (QStringList{QStringLiteral("Гвозди"), QStringLiteral("Краска"), QStringLiteral("Шурупы")}));
    EXPECT_EQ(pane->lblFilter->text(), QStringLiteral("Отображение всего товара со справочника."));
    EXPECT_EQ(pane->btnFilter->text(), QStringLiteral("Весь товар со справочника"));
    // Group 5 holds nails and screws; the label quotes the group's name.
    pane->ShowGroup(5);
    EXPECT_EQ(listedNames(*pane), (QStringList{QStringLiteral("Гвозди"), QStringLiteral("Шурупы")}));
    EXPECT_EQ(pane->lblFilter->text(), QStringLiteral("Отображение товара из группы \"Крепеж\"."));
    // The supplier filter names the supplier in its label and lists no goods here.
    pane->ShowSupplier(101);
    EXPECT_EQ(pane->lblFilter->text(), QStringLiteral("Отображение товара от поставщика Оптторг."));
    EXPECT_TRUE(listedNames(*pane).isEmpty());
    pane->ShowSold();
    EXPECT_EQ(pane->lblFilter->text(), QStringLiteral("Отображение товара, отгруженного за период."));
}

TEST_F(DemandPaneTest, LimitsAndOrdersTypedAreKeptAndAutomaticOrderFollowsLimits)
{
    auto pane = openPane();
    pane->ShowAllGoods();
    typeInto(*pane, QStringLiteral("COL_LIMIT"), 2, QStringLiteral("20")); // stock 5: order 15
    typeInto(*pane, QStringLiteral("COL_LIMIT"), 3, QStringLiteral("5")); // stock 8: nothing
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 3, QStringLiteral("2")); // kept as it is
    typeInto(*pane, QStringLiteral("COL_LIMIT"), 1, QStringLiteral("0")); // a limit of 0 never orders
    // Unreadable and negative texts change nothing.
    typeInto(*pane, QStringLiteral("COL_LIMIT"), 3, QStringLiteral("пять"));
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 3, QStringLiteral("-1"));
    // Typed limits and orders are kept in the goods' ETC settings under their entries. The
    // rejected texts left the earlier 5 and 2 in place.
    EXPECT_EQ(ReadListValue(goodsSettings(2), trade::DemandLimitEntry), QStringLiteral("20"));
    EXPECT_EQ(ReadListValue(goodsSettings(3), trade::DemandLimitEntry), QStringLiteral("5"));
    EXPECT_EQ(ReadListValue(goodsSettings(3), trade::DemandOrderEntry), QStringLiteral("2"));
    // Cells show two decimals with a comma.
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_LIMIT"), 3), QStringLiteral("5,00"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 3), QStringLiteral("2,00"));

    // Screws get limit minus stock, 20 - 5 = 15. Paint keeps its typed 2, and nails, with a limit
    // of 0, get nothing. The totals are 15 × 4.00 + 2 × 30.00 = 120.00 by purchase price and 15 ×
    // 5.00 + 2 × 40.00 = 155.00 by sale price.
    pane->mnitAutoOrder->trigger();
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 2), QStringLiteral("15,00"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 3), QStringLiteral("2,00"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 1), QString());
    // Computed orders are not kept.
    EXPECT_EQ(ReadListValue(goodsSettings(2), trade::DemandOrderEntry), QString());
    EXPECT_EQ(pane->statusText(), QStringLiteral("Общая сумма заказа:      По закуп. цене:120,00      По прод. цене:155,00"));

    // A refill shows the kept limits.
    pane->ShowAllGoods();
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_LIMIT"), 2), QStringLiteral("20,00"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_LIMIT"), 1), QString());
    pane->mnitAutoOrder->trigger();
    // Clearing empties the order cells and keeps 0 as the order, but leaves the limits as they
    // were.
    pane->mnitClearOrder->trigger();
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 2), QString());
    EXPECT_EQ(ReadListValue(goodsSettings(2), trade::DemandOrderEntry), QStringLiteral("0"));
    EXPECT_EQ(ReadListValue(goodsSettings(2), trade::DemandLimitEntry), QStringLiteral("20"));
    EXPECT_EQ(pane->statusText(), QStringLiteral("Общая сумма заказа:      По закуп. цене:0,00      По прод. цене:0,00"));
}

// Keys typed quickly into the grid all arrive: the order cell takes the whole
// number and Enter brings the totals.
TEST_F(DemandPaneTest, OrderTypedInABurstOfKeys)
{
    auto pane = openPane();
    pane->activateWindow();
    const int col = pane->ColumnOf(QStringLiteral("COL_ZAKAZ"));
    // The nails' order cell is made current and the grid gets focus, so the posted keys reach that
    // cell.
    pane->dinScreen->SetCurrentCell(col, pane->RowOfGoods(1));
    pane->dinScreen->drgrdDinger()->setFocus();
    // The keys are posted, so they queue as one burst that ProcessAll then delivers.
    PostKeys(pane.get(), QStringLiteral("123{Enter}"));
    ProcessAll();
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ZAKAZ"), 1), QStringLiteral("123,00"));
    EXPECT_EQ(ReadListValue(goodsSettings(1), trade::DemandOrderEntry), QStringLiteral("123"));
    // 123 × 12.50 = 1537.50 by purchase price and 123 × 15.00 = 1845.00 by sale price.
    EXPECT_EQ(pane->statusText(), QStringLiteral("Общая сумма заказа:      По закуп. цене:1537,50      По прод. цене:1845,00"));
}

TEST_F(DemandPaneTest, RequestsShownAsLinkWithBreakdownByBuyer)
{
    auto pane = openPane();
    pane->ShowAllGoods();
    // 3 cabinets of 2 nails each plus 1 nail make 3 × 2 + 1 = 7. The postponed request is not
    // counted, and screws have no requests, so their cell is empty.
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ORDER"), 1), QStringLiteral("7,00"));
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_ORDER"), 2), QString());
    const int col = pane->ColumnOf(QStringLiteral("COL_ORDER"));
    // The request cell carries the parameter H set to "1" when it holds requests.
    EXPECT_EQ(pane->dinScreen->data().GetCellParam(col, pane->RowOfGoods(1), QStringLiteral("H")), QStringLiteral("1"));

    QStringList shown;
    // The runner collects the title, the open action's text and one "buyer quantity" text per row,
    // without showing the dialog.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        shown << dialog.windowTitle() << dialog.actOpen->text();
        Query& q = *dialog.qrySelect;
        for (q.first(); !q.eof(); q.next())
            shown << q.field(QStringLiteral("LNAM")).asString() + QStringLiteral(" ")
                    + q.field(QStringLiteral("KOL")).displayText();
    });
    // The screws have no requests, so the breakdown opens no dialog and nothing is collected.
    pane->dinScreen->SetCurrentCell(col, pane->RowOfGoods(2));
    pane->ShowRequestBreakdown();
    EXPECT_TRUE(shown.isEmpty()); // no requests, no breakdown
    pane->dinScreen->SetCurrentCell(col, pane->RowOfGoods(1));
    // actDocument on the request column opens the same breakdown. It has one row, Ромашка with 7,
    // since only the open request counts.
    pane->actDocument->trigger();
    EXPECT_EQ(
        shown,
        (QStringList{QStringLiteral("Заказы товара Гвозди"), QStringLiteral("    OK    "), QStringLiteral("Ромашка 7,00")}));
}

TEST_F(DemandPaneTest, PrintingNothingOrderedWarnsAndWritesNoDocument)
{
    // With this option set, printing with nothing ordered warns, prints nothing and saves no
    // document.
    WriteStoreOption(*dm, QStringLiteral("Demand.AutoCreateDocDemandByPrint"), QStringLiteral("-1"));
    auto pane = openPane();
    int printed = 0;
    // The output hook counts reports instead of printing them; the print-type runner presses
    // Print.
    TqrepReport::SetOutput([&](TqrepReport&, bool) { ++printed; });
    TfrmSelectPrintType::SetRunner([](TfrmSelectPrintType& d) {
        d.printButton()->click();
        return 0;
    });
    pane->actPrint->trigger();
    EXPECT_EQ(printed, 0);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("Заказа не было!"));
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("Печать заказа"));
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13")), QStringLiteral("0"));

    // With an order: the form gets its records and a numbered sent order is left.
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 1, QStringLiteral("3"));
    QStringList records;
    // The report is the memory-stream kind, read from its start. It gives one DETAIL record for
    // nails and a TOTAL of 3 × 12.50 = 37.50.
    TqrepReport::SetOutput([&](TqrepReport& report, bool) {
        auto& stream = dynamic_cast<TqrepMemoryStreamReport&>(report);
        stream.Rewind();
        QString record;
        while (stream.ReadRecord(record))
            records << TqrepMemoryStreamReport::RecordValue(record, QStringLiteral("TYPE"))
                    + TqrepMemoryStreamReport::RecordValue(record, QStringLiteral("TvrName"))
                    + TqrepMemoryStreamReport::RecordValue(record, QStringLiteral("Zakaz"))
                    + TqrepMemoryStreamReport::RecordValue(record, QStringLiteral("TotalZakaz"));
    });
    pane->actPrint->trigger();
    EXPECT_EQ(records, (QStringList{QStringLiteral("DETAILГвозди3,00"), QStringLiteral("TOTAL37,50")}));
    // One saved order results, numbered 1, with a single line of 3 nails; LPART is checked as
    // stored.
    EXPECT_EQ(
        store.rows(QStringLiteral("SELECT O.NUM,O.LPART,D.TVR,D.KOL FROM OPER O JOIN DETAIL D ON D.LKOP=O.PRKEY WHERE O.TYP=13")),
        (QList<QStringList>{{"1", "-4", "1", "3"}}));
}

// Fixture whose store uses price kind 1.
class DemandPurchasePriceTest : public DemandTest {
protected:
    DemandPurchasePriceTest() : DemandTest(1) { }
};

TEST_F(DemandPurchasePriceTest, PurchasePriceStoreHasNoSaleColumn)
{
    auto pane = openPane();
    EXPECT_EQ(pane->ColumnOf(QStringLiteral("COL_PROD")), -1);
    // The sale price column is gone, leaving 7 columns.
    EXPECT_EQ(pane->dinScreen->data().GridColCount(), 7);
    // The purchase price of a purchase-price store is the incoming line's PROD.
    EXPECT_EQ(cellText(*pane, QStringLiteral("COL_UCH"), 1), QStringLiteral("15,0000"));
    // 3 × 15.00 = 45.00, and only the purchase total is shown.
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 1, QStringLiteral("3"));
    EXPECT_EQ(pane->statusText(), QStringLiteral("Общая сумма заказа:      По закуп. цене:45,00"));
}

TEST_F(DemandPaneTest, OrderWrittenIntoASpreadsheet)
{
    // Partner 0's name becomes the sheet heading.
    store.exec(QStringLiteral("UPDATE PARTS SET LNAM='Склад №1' WHERE PRKEY=0"));
    auto pane = openPane();
    pane->ShowAllGoods();
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 1, QStringLiteral("3"));
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 2, QStringLiteral("2"));
    // The two spreadsheet programs differ in sheet name, quantity heading and quantity form. Excel
    // gets the text "3,00", while Calc gets the number 3, printed as "3".
    struct Case {
        sheets::SpreadsheetProgram program;
        QString sheetName;
        QString quantityHeading;
        QString nailsQuantity;
    } cases[] = {
        {sheets::SpreadsheetProgram::Excel, QStringLiteral("Печатная форма"), QStringLiteral("Заказ"), QStringLiteral("3,00")},
        {sheets::SpreadsheetProgram::Calc, QStringLiteral("Лист1"), QStringLiteral("Кол-во"), QStringLiteral("3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.program));
        sheets::Spreadsheet book(c.program);
        book.NewDocument();
        // The same pane fills a new book each round.
        pane->FillOrderSheet(book);
        const sheets::Sheet& sheet = book.book().sheets.front();
        auto text = [&](int row, int col) {
            const sheets::Cell& cell = sheet.cell(row, col);
            return cell.type == sheets::Cell::Type::Number ? QString::number(cell.number) : cell.text;
        };
        EXPECT_EQ(sheet.name, c.sheetName);
        // Row 2 stays empty, the headings are on row 3 and the goods from row 4. Row 6 stays empty
        // before the total of 3 × 12.50 + 2 × 4.00 = 45.50.
        EXPECT_EQ(text(0, 0), QStringLiteral("Заказ для Склад №1"));
        EXPECT_EQ(text(1, 0), QStringLiteral("от 15.03.2026 12:00"));
        EXPECT_EQ(text(3, 0), QStringLiteral("Наименование"));
        EXPECT_EQ(text(3, 1), c.quantityHeading);
        EXPECT_EQ(text(4, 0), QStringLiteral("Гвозди"));
        EXPECT_EQ(text(4, 1), c.nailsQuantity);
        EXPECT_EQ(text(5, 0), QStringLiteral("Шурупы"));
        EXPECT_EQ(text(7, 0), QStringLiteral("Общая сумма заказа: 45,50"));
    }
}

// The export's copy of the sent order is kept only when the file is made: an
// export stopped by the progress window's "Отмена" leaves neither.
TEST_F(DemandPaneTest, CancelledSpreadsheetExportKeepsNoSentOrder)
{
    WriteStoreOption(*dm, QStringLiteral("Demand.AutoCreateDocDemandByExcelCalc"), QStringLiteral("-1"));
    // TestExports records the files made and opened during the test.
    TestExports exports;
    auto pane = openPane();
    typeInto(*pane, QStringLiteral("COL_ZAKAZ"), 1, QStringLiteral("3"));
    // Every 10 ms the timer presses OK on the program-choice dialog if it is the active modal
    // widget, so the preselected program stays.
    QTimer answer; // "Microsoft Excel", as preselected
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* select = qobject_cast<TfrmRadioGroupSelect*>(QApplication::activeModalWidget()))
            select->okButton()->click();
    });
    answer.start(10);
    bool cancel = true;
    // A delay of 0 shows the progress window at once, so the hook can press Cancel. The delay is
    // set back to 300 afterwards.
    SetReadProgressDelay(0);
    SetReadProgressHook([&](TfrmReadProgress& progress) {
        if (cancel)
            progress.btnCancel->click();
    });
    const QString sentOrders = QStringLiteral("SELECT COUNT(*) FROM OPER WHERE TYP=13");

    pane->mnitExportSheet->trigger();
    // The cancelled export shows only this message, makes no file and saves no order.
    EXPECT_EQ(messages.texts(), QStringList{"Экспорт прерван."});
    EXPECT_EQ(exports.files(), QStringList());
    EXPECT_EQ(store.scalar(sentOrders), QStringLiteral("0"));

    cancel = false;
    // The second run finishes: no new message, one file made and opened, one order saved.
    pane->mnitExportSheet->trigger();
    SetReadProgressHook(nullptr);
    SetReadProgressDelay(300);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(exports.opened.size(), 1);
    EXPECT_EQ(exports.files(), exports.opened);
    EXPECT_EQ(store.scalar(sentOrders), QStringLiteral("1"));
}

// "Анализ в виде графика" (F4): the sales chart of the current goods over
// the three calendar months up to the period's end.
TEST_F(DemandPaneTest, ChartOfTheCurrentGoods)
{
    auto pane = openPane();
    // The chart follows the current row's goods, here nails.
    pane->dinScreen->SetCurrentCell(0, pane->RowOfGoods(1));
    pane->mnitChart->trigger();
    // The chart is found as the active modal widget once the trigger returns.
    auto* chart = qobject_cast<TfrmGraphTvrMove*>(QApplication::activeModalWidget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Отгрузка товара Гвозди"));
    EXPECT_EQ(chart->btnPeriod->text(), QStringLiteral("15.12.2025-15.03.2026"));
    QStringList bars;
    for (const TBarChart::Point& p : chart->chtGraph->points())
        bars << p.label + QLatin1Char('=') + p.y.toPlainText();
    // One bar per month end from 15.12.2025 to 15.03.2026: December 0, January 30, February 0 and
    // March 20 + 22 = 42.
    EXPECT_EQ(bars,
              (QStringList{QStringLiteral("31.12.2025=0"), QStringLiteral("31.01.2026=30"), QStringLiteral("28.02.2026=0"),
                           QStringLiteral("31.03.2026=42")}));
    chart->close();
}
