/*
 * Saves goods reports and turnover sheets over a fixed store and checks their grids, totals and
 * how each period carries the previous one's balance. SavedReportsTest fills January, and
 * addFebruary and addMarch add later movement; each test chooses when to call them relative to
 * building a report. The helpers read a saved grid from OPER.ETC and pick cells by their technical
 * row and column tags. The tests also drive the journal, deleting and recalculating, opening
 * documents from cells, background reads, and the query plan of the turnover movement.
 */
#include "support/StoreTest.h"
#include "support/NewStore.h"
#include "support/Screens.h"
#include "reports/ReportWindowTest.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Reports/GoodsReports.h"
#include "Reports/ReportBrowser.h"
#include "core/Clock.h"
#include "db/Field.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "db/Query.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/ReportLayout.h"
#include "reports/TurnoverSheet.h"
#include "widgets/BackgroundRead.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "core/UserError.h"

namespace {

QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// A store with goods moved month by month: juice and bread, salt brought in
// once and never moved again, flour written off into a production of bread,
// and a service that no report lists.
class SavedReportsTest : public ReportWindowTest {
protected:
    // The values are the TVR keys inserted in SetUp, so a goods row is found by its ROW_TVR_ID
    // tag.
    enum Goods { Juice = 1, Bread = 2, Flour = 3, Haircut = 4, Salt = 5 };

    // The subclasses pass 0 for a sale-price store and 1 for a purchase-price store;
    // TurnoverChainTest passes both.
    explicit SavedReportsTest(int priceKind) : ReportWindowTest(priceKind) { }

    void SetUp() override
    {
        // With today fixed at 20 January 2026, a new report's proposed period is January, as the
        // first goods test expects.
        Clock::setFixed(QDateTime(D(2026, 1, 20), QTime(10, 0)));
        // Card prices are the PROD column, and the report sums use them: the January receipt is
        // 10×5 + 5×3 + 4×1 + 20×2 = 109 = SPROD. Haircut has USLUG=1, which keeps it out of the
        // turnover sheet.
        store.exec({
            "INSERT INTO GROUPS (PRKEY,LNAM) VALUES (10,'Напитки')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (101,1,'Альфа','Москва')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (201,2,'Бета','Киев')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (1,'Сок','л',10,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (2,'Хлеб','шт',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (3,'Мука','кг',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (4,'Стрижка','усл',0,0,1)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (5,'Соль','кг',0,0)",
            // January: one receipt, and the services price list.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (10,1,'П-1','2026-01-15 09:30',101,109,80)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,10,4,0,5)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (101,10,2,5,2,0,3)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (102,10,5,4,0.5,0,1)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (103,10,3,20,1.5,0,2)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (11,1,'У-1','2026-01-16',-3,0)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (110,11,4,0,100,0,100)",
        });
        ReportWindowTest::SetUp();
    }

    // February: a sale, and bread produced from flour.
    void addFebruary()
    {
        // Sale 20 is 3 juice at PROD 6 = 18 and UCH 5 = 15. Production 70 makes 2 bread at 3 = 6
        // and names write-off 71 in INT1, which takes 4 flour at 2 = 8.
        store.exec({
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (20,2,'Р-1','2026-02-10',201,18,15)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,1,3,5,0,6)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (71,8,'1','2026-02-20',0,8)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,INT1) VALUES (70,7,'1','2026-02-20',0,6,71)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (700,70,2,2,3,0,3)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD,INT1) VALUES (710,71,3,4,2,0,2,700)",
        });
    }

    // March: juice comes in dearer (its card price changes) and bread is sold.
    void addMarch()
    {
        // Juice 2 at 5.5 = 11 makes the card price 5.5. Bread 1 sold at UCH 3 = 3.
        store.exec({
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (12,1,'П-2','2026-03-05',101,11)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (120,12,1,2,4.5,0,5.5)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (21,2,'Р-2','2026-03-06',201,4,3)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (210,21,2,1,3,0,4)",
        });
    }

    // Returns the grid so that it can be passed straight into rows() or other calls.
    static TDingerDataIntermediate& loaded(TDingerDataIntermediate& grid, const QString& text)
    {
        grid.LoadFromText(0, 0, text);
        return grid;
    }

    // SPROD, SUCH and SUM1 of a saved report.
    QStringList totals(int key) const
    {
        // value(0) yields an empty list when no OPER row has the key.
        return store.rows(QStringLiteral("SELECT SPROD,SUCH,SUM1 FROM OPER WHERE PRKEY=%1").arg(key)).value(0);
    }

    // Rows without their running numbers (the order of partners is the store's own).
    static QStringList unnumbered(const QStringList& rows)
    {
        QStringList out;
        for (const QString& row : rows)
            out << row.section(QLatin1Char('|'), 1);
        return out;
    }

    // The saved report's grid text is kept in OPER.ETC.
    QString savedGrid(int key) const { return store.scalar(QStringLiteral("SELECT ETC FROM OPER WHERE PRKEY=%1").arg(key)); }

    static int rowOfGoods(const TDingerDataIntermediate& grid, int goods)
    {
        int row = 0;
        // Gives -1 when no row carries the goods key, as for the haircut service.
        return grid.FindRowFirst_byTechnoParamsAndValues(row, {"ROW_TVR_ID"}, {QString::number(goods)}) ? row : -1;
    }

    // The start, income, issue and end figures of a goods row (quantity and sum each), and the revaluation.
    static QStringList figures(const TDingerDataIntermediate& grid, int goods)
    {
        const int row = rowOfGoods(grid, goods);
        QStringList out;
        for (const char* tag : {"COL_START_KOL", "COL_START_SUM", "COL_INCOME_KOL", "COL_INCOME_SUM", "COL_ISSUE_KOL",
                                "COL_ISSUE_SUM", "COL_END_KOL", "COL_END_SUM", "COL_DOO_U_CENKA"}) {
            const int col = reports::TaggedCol(grid, QString::fromLatin1(tag));
            // Only the sale-price sheet has the revaluation column, so a purchase-price row yields
            // eight values and a sale-price row nine.
            if (col >= 0)
                out << grid.DisplayText(col, row);
        }
        return out;
    }
};

class PurchaseReportsTest : public SavedReportsTest {
protected:
    PurchaseReportsTest() : SavedReportsTest(1) { }
};

class SaleReportsTest : public SavedReportsTest {
protected:
    SaleReportsTest() : SavedReportsTest(0) { }
};

} // namespace

TEST_F(PurchaseReportsTest, GoodsReportsCarryTheirBalanceFromMonthToMonth)
{
    addFebruary();
    addMarch();
    const int january = saveNewReport<TfrmGoodsReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(january, 0);
    // proposed is the period the new-report dialog offered; with the fixed clock this is the
    // current month.
    EXPECT_EQ(proposed, std::make_pair(D(2026, 1, 1), D(2026, 1, 31))); // the month of today
    TDingerDataIntermediate first;
    EXPECT_EQ(rows(loaded(first, savedGrid(january))),
              (QStringList{"Товарный отчёт", "Владелец:" + dm->StoreCaption, "за период с 01.01.2026 по 31.01.2026", "",
                           "Остаток на 01.01.2026||||0,00", "", "ПРИХОД", "№|Содержание|№ докум.|Дата докум.|Сумма по товару",
                           "1|Альфа //Москва|П-1|15.01.2026|109,00", "|ИТОГО ПРИХОД|||109,00", "", "РАСХОД",
                           "№|Содержание|№ докум.|Дата докум.|Сумма по товару|По прод. цене", "|ИТОГО РАСХОД|||0,00|0,00", "",
                           "Остаток на 01.02.2026||||109,00"}));

    const int february = saveNewReport<TfrmGoodsReport>(D(2026, 2, 1), D(2026, 2, 28));
    // Once January is saved, the next proposal is the month after it.
    EXPECT_EQ(proposed, std::make_pair(D(2026, 2, 1), D(2026, 2, 28))); // after the saved report
    TDingerDataIntermediate second;
    // Row 4 is the opening balance, which must equal January's closing 109.
    const QStringList secondRows = rows(loaded(second, savedGrid(february)));
    EXPECT_EQ(secondRows[4], "Остаток на 01.02.2026||||109,00");
    const QStringList documents = unnumbered(secondRows);
    EXPECT_TRUE(documents.contains("Производство изделий|1|20.02.2026|6,00"));
    EXPECT_TRUE(documents.contains("Бета //Киев|Р-1|10.02.2026|15,00|18,00"));
    EXPECT_TRUE(documents.contains("Списание товаров на производство|1|20.02.2026|8,00|-"));
    EXPECT_EQ(secondRows.last(), "Остаток на 01.03.2026||||92,00"); // 109 + 6 − 15 − 8
    // A write-off's row opens its production document.
    const int writeOffRow = int(documents.indexOf("Списание товаров на производство|1|20.02.2026|8,00|-"));
    // The write-off row is looked up in column 1, and it yields 70, the production that points to
    // write-off 71.
    EXPECT_EQ(reports::GoodsReportDocumentAt(second, 1, writeOffRow), 70);

    const int march = saveNewReport<TfrmGoodsReport>(D(2026, 3, 1), D(2026, 3, 31));
    TDingerDataIntermediate third;
    EXPECT_EQ(rows(loaded(third, savedGrid(march)))[4], "Остаток на 01.03.2026||||92,00");
    // March gives SPROD 11 (juice income), SUCH 3 (bread issue) and SUM1 100 = 92 + 11 − 3.
    EXPECT_EQ(totals(march), (QStringList{"11", "3", "100"}));
    // February's income is the 6 produced, its issue 23 = 15 sold + 8 written off, and it ends at
    // 92.
    EXPECT_EQ(totals(february), (QStringList{"6", "23", "92"}));
    // Each saved goods report is one OPER row of TYP 3.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=3"), "3");
}

TEST_F(SaleReportsTest, GoodsReportOfASalePriceStoreKeepsNoBalance)
{
    const int january = saveNewReport<TfrmGoodsReport>(D(2026, 1, 1), D(2026, 1, 31));
    TDingerDataIntermediate grid;
    const QStringList texts = rows(loaded(grid, savedGrid(january)));
    EXPECT_EQ(texts.filter("Остаток на").size(), 0);
    EXPECT_TRUE(texts.contains("№|Содержание|№ докум.|Дата докум.|Сумма по товару|По отп. цене"));
    // The income is still 109, but the issue and the balance are stored as 0.
    EXPECT_EQ(totals(january), (QStringList{"109", "0", "0"}));
}

// The turnover sheet in both kinds of store: each sheet starts where the
// previous one ended; a card price changed between two sheets revalues the
// stock of a sale-price store only.
class TurnoverChainTest : public SavedReportsTest, public ::testing::WithParamInterface<int> {
protected:
    TurnoverChainTest() : SavedReportsTest(GetParam()) { }
};

TEST_P(TurnoverChainTest, EachSheetStartsWhereThePreviousEnded)
{
    // A parameter of 0 means a sale-price store, matching the subclasses' constructors.
    const bool salePrices = GetParam() == 0;
    // Each sheet is built before the next month's documents are added, so every sheet sees only
    // the data up to its own period.
    const int january = saveNewReport<TfrmOborotReport>(D(2026, 1, 1), D(2026, 1, 31));
    addFebruary();
    const int february = saveNewReport<TfrmOborotReport>(D(2026, 2, 1), D(2026, 2, 28));
    addMarch();
    const int march = saveNewReport<TfrmOborotReport>(D(2026, 3, 1), D(2026, 3, 31));
    TDingerDataIntermediate jan, feb, mar;
    loaded(jan, savedGrid(january));
    loaded(feb, savedGrid(february));
    loaded(mar, savedGrid(march));

    const QStringList janRows = rows(jan);
    EXPECT_EQ(janRows[0].section('|', 0, 0), dm->StoreCaption);
    EXPECT_EQ(janRows[1], "||за январь 2026 г.");
    EXPECT_TRUE(janRows[3].startsWith("№|Наименование|Ед.|" + QString(salePrices ? "Продажная" : "Закупочная")
                                      + "|Ост. на 01.01.2026||Приход||Расход||Ост. на 01.02.2026"));
    EXPECT_EQ(rowOfGoods(jan, Haircut), -1); // services never
    // A sale-price sheet has an empty revaluation cell where nothing was revalued.
    const QStringList none = salePrices ? QStringList{""} : QStringList{};
    // Juice comes in as 10 at 5 = 50, with no issue.
    EXPECT_EQ(figures(jan, Juice), QStringList({"0,00", "0,00", "10,00", "50,00", "0,00", "0,00", "10,00", "50,00"}) + none);

    // February starts from January's end; the produced bread is income, the
    // written-off flour an issue at the line's price.
    EXPECT_EQ(figures(feb, Juice), QStringList({"10,00", "50,00", "0,00", "0,00", "3,00", "15,00", "7,00", "35,00"}) + none);
    // Bread goes from 5 at 3 = 15, plus 2 produced at 3, to 7 = 21.
    EXPECT_EQ(figures(feb, Bread), QStringList({"5,00", "15,00", "2,00", "6,00", "0,00", "0,00", "7,00", "21,00"}) + none);
    EXPECT_EQ(figures(feb, Flour), QStringList({"20,00", "40,00", "0,00", "0,00", "4,00", "8,00", "16,00", "32,00"}) + none);
    // Salt did not move: it is carried with start = end.
    EXPECT_EQ(figures(feb, Salt), QStringList({"4,00", "4,00", "0,00", "0,00", "0,00", "0,00", "4,00", "4,00"}) + none);
    EXPECT_EQ(rowOfGoods(feb, Haircut), -1);

    // March: juice came in at 5.50; 9 in stock.
    if (salePrices)
        EXPECT_EQ(figures(mar, Juice), QStringList({"7,00", "35,00", "2,00", "11,00", "0,00", "0,00", "9,00", "49,50", "3,50"}));
    else
        EXPECT_EQ(figures(mar, Juice), QStringList({"7,00", "35,00", "2,00", "11,00", "0,00", "0,00", "9,00", "46,00"}));
    EXPECT_EQ(figures(mar, Salt).mid(0, 2), QStringList({"4,00", "4,00"}));

    // Group rows in group name order, and the grand total over every goods row.
    const QStringList marRows = rows(mar);
    EXPECT_LT(marRows.indexOf("|Группа: Напитки"), marRows.indexOf("|Группа: По умолчанию"));
    const int endSum = reports::TaggedCol(mar, "COL_END_SUM");
    // ROW_TOTAL tags the grand total row; a missing tag would give a negative row.
    const int totalRow = reports::TaggedRow(mar, "ROW_TOTAL");
    ASSERT_GE(totalRow, 0);
    EXPECT_EQ(mar.GetCellText(1, totalRow), "И Т О Г О");
    // juice 49.50 or 46; bread 21 − 3 = 18; flour 32; salt 4.
    EXPECT_EQ(mar.DisplayText(endSum, totalRow), salePrices ? "103,50" : "100,00");
}

// The name generator gives each instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(PriceKinds, TurnoverChainTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "SalePrices" : "PurchasePrices"; });

TEST_F(SaleReportsTest, SavedReportReopensAsSavedAndTheJournalListsIt)
{
    // The journal must be the host's current pane and attached before its actions run.
    auto* journal = new TfrmOborotBrowser(*dm, host.get());
    journal->setPaneHost(host.get());
    host->current = journal;
    journal->Attach(nullptr);
    // Opening a TfrmOborotReport document from the journal now goes through OpenReportWindow.
    RegisterDocEditor(QStringLiteral("TfrmOborotReport"), OpenReportWindow<TfrmOborotReport>);

    // The runner stands in for the modal period dialog and accepts January.
    SelectPeriodModal::SetRunner([&](TfrmSelectPeriod& dialog) {
        dialog.setDates(D(2026, 1, 1), D(2026, 1, 31));
        dialog.btnOk->click();
    });
    journal->actNew->trigger();
    auto* window = qobject_cast<TfrmOborotReport*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->dinScreen->isVisible());
    EXPECT_GT(window->dinScreen->width(), 0);
    const TDingerDataIntermediate& built = window->dinScreen->data();
    // The built grid is serialized over its whole data range, to compare with what gets saved.
    const QString builtText = built.SaveToText(0, 0, built.DataColCount() - 1, built.DataRowCount() - 1);
    const int key = window->reportKey();
    window->actSave->trigger();
    // settle lets the queued events after saving run, including the journal refresh checked next.
    settle();

    // The journal was refreshed onto the new report.
    EXPECT_EQ(journal->currentKey(), key);
    EXPECT_EQ(journal->qryBrowse->field("MONTH_").displayText(), "январь");
    EXPECT_EQ(columnTexts(*journal->qryBrowse, "YEAR_"), QStringList{"2026"});
    // The saved text is exactly the built grid, unchanged.
    EXPECT_EQ(savedGrid(key), builtText);

    // Reopened, it shows the saved grid (nothing recomputed) even after the store changed.
    addFebruary();
    journal->actOpen->trigger();
    window = qobject_cast<TfrmOborotReport*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    const TDingerDataIntermediate& shown = window->dinScreen->data();
    EXPECT_EQ(shown.SaveToText(0, 0, shown.DataColCount() - 1, shown.DataRowCount() - 1), builtText);
    window->close();
    settle();

    // A period dialog cancelled makes nothing.
    SelectPeriodModal::SetRunner([](TfrmSelectPeriod& dialog) { dialog.btnCancel->click(); });
    journal->actNew->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The cancelled dialog added no row: only the one saved turnover sheet, of TYP 4, exists.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=4"), "1");

    // A row another workstation deleted meanwhile.
    store.exec(QStringLiteral("DELETE FROM OPER WHERE PRKEY=%1").arg(key));
    journal->actOpen->trigger();
    EXPECT_EQ(messages.texts().last(), "Документ не существует!");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Clears the registration so that later tests do not open windows through this test's handler.
    RegisterDocEditor(QStringLiteral("TfrmOborotReport"), {});
    delete journal;
}

TEST_F(PurchaseReportsTest, DeletingAndRecalculating)
{
    TfrmGoodsReport* window = openReport<TfrmGoodsReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(window, nullptr);
    const int key = window->reportKey();
    window->actSave->trigger();
    settle();

    // Each reopen builds a fresh window on the saved row in Existing mode, as opening from a
    // journal does.
    auto reopen = [&] {
        auto* w = new TfrmGoodsReport(*dm, host.get());
        auto info = std::make_unique<TDocInfo>();
        info->mode = TDocInfo::Existing;
        info->key = key;
        EXPECT_TRUE(w->OpenReport(std::move(info)));
        return w;
    };
    // "Пересчитать" then "Сохранить" replaces the saved grid and totals.
    store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (13,1,'П-9','2026-01-25',101,50)"));
    window = reopen();
    window->actRecalculate->trigger();
    window->actSave->trigger();
    settle();
    // After recalculation the income is 109 + 50 = 159, nothing is issued, and the balance is 159.
    EXPECT_EQ(totals(key), (QStringList{"159", "0", "159"}));

    // "Удалить" asks; No keeps the report, Yes deletes it.
    window = reopen();
    // The queued answer is returned by the next confirmation the window asks for.
    messages.answer(MessageService::No);
    window->actDelete->trigger();
    settle();
    EXPECT_EQ(messages.shown.last().caption, "Удаление");
    EXPECT_EQ(messages.shown.last().text, "Вы уверенны, что хотите удалить документ?");
    // Answering No leaves the one saved goods report in place.
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=3"), "1");
    window = reopen();
    messages.answer(MessageService::Yes);
    window->actDelete->trigger();
    settle();
    EXPECT_EQ(store.scalar("SELECT COUNT(*) FROM OPER WHERE TYP=3"), "0");
}

TEST_F(SaleReportsTest, CellsOpenTheirDocuments)
{
    addFebruary();
    QList<std::pair<QString, int>> opened;
    // Each handler only records which editor was asked for and which key, without opening a
    // window.
    for (const char* editor : {"TfrmDocOperDetailIncome", "TfrmDocOperDetailIssue", "TfrmDocProduced"})
        RegisterDocEditor(QString::fromLatin1(editor), [&opened, editor](QWidget*, std::unique_ptr<TDocInfo> info) {
            opened.append({QString::fromLatin1(editor), info->key});
        });

    // The period covers January and February, so bread's income has both the receipt and the
    // production.
    TfrmOborotReport* sheet = openReport<TfrmOborotReport>(D(2026, 1, 1), D(2026, 2, 28));
    ASSERT_NE(sheet, nullptr);
    SaveScreen(*sheet, "turnover-sheet");
    EXPECT_EQ(QApplication::activeModalWidget(), sheet);
    const TDingerDataIntermediate& grid = sheet->dinScreen->data();
    QStringList listed;
    // The runner records the choice list's NUM and LNAM columns, then picks the first entry.
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        listed = columnTexts(*dialog.qrySelect, "NUM") + columnTexts(*dialog.qrySelect, "LNAM");
        dialog.qrySelect->first();
        dialog.Choose();
    });
    // The income of bread: its receipt and its production, nothing else.
    sheet->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_INCOME_KOL"), rowOfGoods(grid, Bread));
    sheet->actDocument->trigger();
    QStringList sorted = listed;
    sorted.sort();
    // The list is sorted because its order is not what is under test.
    EXPECT_EQ(sorted, (QStringList{"  (Производство изделий)", "1", "Альфа", "П-1"}));
    // The issue of flour: its write-off, which opens the production document.
    sheet->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_ISSUE_SUM"), rowOfGoods(grid, Flour));
    sheet->actDocument->trigger();
    EXPECT_EQ(listed, (QStringList{"1", "  (Списание товаров на производство)"}));
    // The flour write-off opens TfrmDocProduced on production 70, not on write-off 71.
    EXPECT_EQ(opened.last(), std::make_pair(QString("TfrmDocProduced"), 70));
    // A cell without documents lists nothing.
    const int shownBefore = opened.size();
    // Clearing the list shows whether the runner ran at all for a cell that has no documents.
    listed.clear();
    sheet->dinScreen->SetCurrentCell(reports::TaggedCol(grid, "COL_END_KOL"), rowOfGoods(grid, Flour));
    sheet->actDocument->trigger();
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(opened.size(), shownBefore);
    sheet->close();
    settle();

    // The goods report opens a document row's document on a double click.
    TfrmGoodsReport* report = openReport<TfrmGoodsReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(report, nullptr);
    SaveScreen(*report, "goods-report");
    const TDingerDataIntermediate& goods = report->dinScreen->data();
    int issueRow = 0;
    // The sale document's row is found by its ROW_DOC_PRKEY tag, 20.
    ASSERT_TRUE(goods.FindRowFirst_byTechnoParamsAndValues(issueRow, {"ROW_DOC_PRKEY"}, {"20"}));
    report->dinScreen->SetCurrentCell(2, issueRow);
    report->dinScreen->OnDblClick();
    EXPECT_EQ(opened.last(), std::make_pair(QString("TfrmDocOperDetailIssue"), 20));
    // Clears the three registrations so that other tests open documents normally.
    for (const char* editor : {"TfrmDocOperDetailIncome", "TfrmDocOperDetailIssue", "TfrmDocProduced"})
        RegisterDocEditor(QString::fromLatin1(editor), {});
}

TEST_F(SaleReportsTest, ABackgroundReadStopsAtCancel)
{
    // With no delay, the progress window shows at once, so each hook below is called.
    SetReadProgressDelay(0);
    // A read that ends by itself while its progress window shows has finished.
    int shownCount = 0;
    // The hook counts how many times a progress window is shown.
    SetReadProgressHook([&](TfrmReadProgress&) { ++shownCount; });
    EXPECT_TRUE(
        RunBackgroundRead(host.get(), dm->dbMain.params(), "Построение отчёта...", [](fb::Transaction&, const ReadStep& step) {
            for (int i = 0; i < 40; ++i) {
                step(i, 40);
                QThread::msleep(5);
            }
        }));
    EXPECT_EQ(shownCount, 1);
    bool shown = false;
    SetReadProgressHook([&](TfrmReadProgress& progress) {
        shown = true;
        EXPECT_TRUE(progress.isVisible());
        // The cancel click comes 50 ms after showing, while the read is still stepping.
        QTimer::singleShot(50, &progress, [&progress] { progress.btnCancel->click(); });
    });
    int steps = 0;
    const bool finished
        = RunBackgroundRead(host.get(), dm->dbMain.params(), "Построение отчёта...", [&](fb::Transaction&, const ReadStep& step) {
              // 2000 steps of 5 ms would take ten seconds; the cancel makes the step throw long
              // before that.
              for (; steps < 2000; ++steps) { // stops by the step throwing
                  step(steps % 100, 100);
                  QThread::msleep(5);
              }
          });
    SetReadProgressHook({});
    // Restores 300, the delay in force for the other tests.
    SetReadProgressDelay(300);
    // A cancelled read reports false rather than throwing.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(shown);
    EXPECT_GT(steps, 0);
    // A read that outlasts the delay, its progress shown, still comes out
    // finished when the progress window goes.
    SetReadProgressDelay(0);
    QPointer<TfrmReadProgress> shownProgress;
    SetReadProgressHook([&](TfrmReadProgress& progress) { shownProgress = &progress; });
    EXPECT_TRUE(
        RunBackgroundRead(host.get(), dm->dbMain.params(), "Построение отчёта...", [](fb::Transaction&, const ReadStep& step) {
            for (int i = 0; i < 10; ++i) {
                step(i, 10);
                QThread::msleep(20);
            }
        }));
    // settle lets the progress window close after the read ends.
    settle();
    EXPECT_TRUE(shownProgress.isNull() || !shownProgress->isVisible());
    SetReadProgressHook({});
    SetReadProgressDelay(300);
    // An error of the read comes out as it was thrown.
    EXPECT_THROW(RunBackgroundRead(host.get(), dm->dbMain.params(), "x",
                                   [](fb::Transaction&, const ReadStep&) { throw UserError("Ошибка чтения"); }),
                 UserError);
}

// The turnover sheet's sums start from the period's documents and reach
// their lines through the document's index. (On a store of a million lines
// the plain grouping made the engine walk every line in goods order: 18 s
// against 0.3 s; bench_reports shows it, a small store does not.)
TEST(TurnoverPlans, MovementIsReadFromThePeriodsDocuments)
{
    NewStore store;
    store.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                "WHILE (I <= 1000) DO BEGIN "
                "INSERT INTO TVR (PRKEY, LNAM, EI) VALUES (:I, 'Товар ' || :I, 'шт'); "
                "INSERT INTO OPER (PRKEY, TYP, DAT1) VALUES (:I, 1, CAST('01.03.2016' AS DATE) + :I * 3); "
                "I = I + 1; END "
                "I = 1; WHILE (I <= 5000) DO BEGIN "
                "INSERT INTO DETAIL (PRKEY, LKOP, TVR, KOL) VALUES (:I, 1 + MOD(:I, 1000), 1 + MOD(:I * 7, 1000), 1); "
                "I = I + 1; END END",
                "SET STATISTICS INDEX DETAIL_PK1", "SET STATISTICS INDEX DETAIL_TVR", "SET STATISTICS INDEX DETAIL_LKOPTVR",
                "SET STATISTICS INDEX OPER_PK1", "SET STATISTICS INDEX OPER_TYPIDX"});
    fb::Database db;
    db.attach(store.params());
    fb::Transaction tr(db);
    for (bool income : {true, false}) {
        fb::Statement st(tr);
        // Only the prepared plan is read; the statement is never executed.
        st.prepare(reports::TurnoverMovementSql(income));
        const QString plan = st.plan();
        // The plan must join the documents (O) through an index and reach the lines (D) through
        // DETAIL_LKOPTVR, for both income and issue.
        EXPECT_TRUE(plan.contains(QStringLiteral("JOIN (O INDEX"))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QStringLiteral("D INDEX (DETAIL_LKOPTVR)"))) << plan.toStdString();
    }
    tr.commit();
    db.detach();
}
