#include "support/StoreTest.h"
#include "support/Screens.h"
#include "reports/ReportWindowTest.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "Doc/Browsers/SelectPeriod.h"
#include "Reports/CashReports.h"
#include "core/Clock.h"
#include "db/Field.h"
#include "db/Query.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reports/ActivityAnalysis.h"
#include "reports/ReportLayout.h"
#include "widgets/DocEditors.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// A store with a receipt and a sale of goods and services in January, its
// money in and out, and cost reasons.
class CashReportsTest : public ReportWindowTest {
protected:
    explicit CashReportsTest(int priceKind) : ReportWindowTest(priceKind) { }

    void SetUp() override
    {
        Clock::setFixed(QDateTime(D(2026, 1, 20), QTime(10, 0)));
        store.exec({
            "INSERT INTO GROUPS (PRKEY,LNAM) VALUES (11,'Салон')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (101,1,'Альфа','Москва')",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY) VALUES (201,2,'Бета','Киев')",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (1,'Сок','л',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (4,'Стрижка','усл',0,0,1)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (6,'Маникюр','усл',11,0,1)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (7,'Педикюр','усл',11,0,1)",
            "INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (30,2,'Аренда',1)",
            "INSERT INTO REASONS (PRKEY,TYP,REASON,FEXPENCE) VALUES (31,2,'Зарплата',1)",
            "INSERT INTO REASONS (PRKEY,TYP,REASON) VALUES (32,1,'Прочий приход')",
            // A receipt from a supplier, and one from the owner's own stock that no analysis counts.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (10,1,'П-1','2026-01-05 09:30',101,109,80)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,16,5,0,6.8125)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (13,1,'П-2','2026-01-06',2,600,500)",
            // A sale of juice and two haircuts; a manicure.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (20,2,'Р-1','2026-01-10 11:00',201,68,35)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,1,3,5,0,6)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (201,20,4,2,10,0,25)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD,SUCH) VALUES (21,2,'Р-2','2026-01-11',201,30,0)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (210,21,6,1,0,0,30)",
            // Money in: two payments for the sale, a buyer's prepayment, and
            // money under another reason bound to no document (not counted).
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LINK1,LREASON,PURP1) VALUES (300,10,'1','2026-01-10 12:00',60,20,2,'Оплата Р-1')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LINK1,LREASON,PURP1) VALUES (301,10,'2','2026-01-10 13:00',8,20,2,'Доплата Р-1')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LPART) VALUES (302,-10,'3','2026-01-10 15:00',12,201)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LINK1,LREASON) VALUES (303,10,'4','2026-01-12',999,0,32)",
            // Money out: rent, a supplier prepayment (a partner, no reason),
            // a supplier payment, and wages in February.
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LREASON,LPART,PURP1) VALUES (400,11,'1','2026-01-12',100,30,0,'Аренда январь')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LREASON,LPART,PURP1) VALUES (401,11,'2','2026-01-15 10:00',70,0,101,'Предоплата Альфе')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LREASON,LPART,PURP1) VALUES (402,11,'3','2026-01-15 11:00',30,1,101,'Оплата П-1')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LREASON,LPART,PURP1) VALUES (403,11,'4','2026-02-03',40,31,0,'Зарплата')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,SUM1,LINK1,LREASON) VALUES (310,10,'5','2026-02-03',200,20,2)",
        });
        ReportWindowTest::SetUp();
    }

    QStringList savedRows(int key) const
    {
        TDingerDataIntermediate grid;
        grid.LoadFromText(0, 0, store.scalar(QStringLiteral("SELECT ETC FROM OPER WHERE PRKEY=%1").arg(key)));
        return rows(grid);
    }

    QString field(int key, const char* name) const
    {
        return store.scalar(QStringLiteral("SELECT %1 FROM OPER WHERE PRKEY=%2").arg(QLatin1String(name)).arg(key));
    }
};

class CashTest : public CashReportsTest {
protected:
    CashTest() : CashReportsTest(0) { }
};

} // namespace

// Two months: the first report asks for its opening cash, the second starts
// from the first's end; prepayments count as sales and supplier payments,
// money in under another reason gets its column and no amount.
TEST_F(CashTest, CashReportsCarryTheCashFromMonthToMonth)
{
    messages.answerInput(true, "1000");
    const int january = saveNewReport<TfrmMovementReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(january, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].caption, "Укажите начальную сумму");
    EXPECT_EQ(messages.shown[0].text, "Начальная сумма:");
    EXPECT_EQ(savedRows(january),
              (QStringList{"Отчет по кассе " + dm->StoreCaption + " за январь 2026 г.", "Сальдо на 01.01.2026: 1000,00",
                           "Дата|Приход||Итого|Расход||Итого|С-до на",
                           "|Оплата продажи|Прочий приход|Дт|Оплата поставщику|Аренда|Кт|конец дня",
                           "10.01.2026|80,00||80,00||||1080,00", "12.01.2026|||||100,00|100,00|980,00",
                           "15.01.2026||||100,00||100,00|880,00", "И Т О Г О :|80,00|0,00|80,00|100,00|100,00|200,00|880,00",
                           "Сальдо на 01.02.2026: 880,00"}));
    EXPECT_EQ(field(january, "SUM2"), "880");

    // February starts from January's end without asking.
    const int february = saveNewReport<TfrmMovementReport>(D(2026, 2, 1), D(2026, 2, 28));
    EXPECT_EQ(messages.shown.size(), 1);
    const QStringList feb = savedRows(february);
    EXPECT_EQ(feb[1], "Сальдо на 01.02.2026: 880,00");
    EXPECT_EQ(feb.mid(3),
              (QStringList{"|Оплата продажи|Дт|Оплата поставщику|Зарплата|Кт|конец дня",
                           "03.02.2026|200,00|200,00||40,00|40,00|1040,00", "И Т О Г О :|200,00|200,00|0,00|40,00|40,00|1040,00",
                           "Сальдо на 01.03.2026: 1040,00"}));
    EXPECT_EQ(field(february, "SUM2"), "1040");

    // A month without money: the total follows the header, the end is the start.
    const int march = saveNewReport<TfrmMovementReport>(D(2026, 3, 1), D(2026, 3, 31));
    EXPECT_EQ(savedRows(march).mid(3),
              (QStringList{"|Оплата продажи|Дт|Оплата поставщику|Кт|конец дня", "И Т О Г О :|0,00|0,00|0,00|0,00|1040,00",
                           "Сальдо на 01.04.2026: 1040,00"}));

    // Deleting the last two makes January the source again.
    auto* journal = new TfrmMovementReportBrowser(*dm, host.get());
    journal->setPaneHost(host.get());
    host->current = journal;
    journal->Attach(nullptr);
    EXPECT_EQ(columnTexts(*journal->qryBrowse, "SUM2"), (QStringList{"1040", "1040", "880"}));
    journal->qryBrowse->first();
    EXPECT_EQ(journal->qryBrowse->field("SUM2").displayText(), "1040,00");
    store.exec(QStringLiteral("DELETE FROM OPER WHERE PRKEY IN (%1,%2)").arg(february).arg(march));
    TfrmMovementReport* again = openReport<TfrmMovementReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rows(again->dinScreen->data())[1], "Сальдо на 01.02.2026: 880,00");
    delete journal;
}

TEST_F(CashTest, AFirstReportCancelledInputStartsFromZero)
{
    TfrmMovementReport* window = openReport<TfrmMovementReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(messages.shown.size(), 1);
    const QStringList texts = rows(window->dinScreen->data());
    EXPECT_EQ(texts[1], "Сальдо на 01.02.2026: 0,00");
    EXPECT_EQ(texts.last(), "Сальдо на 01.03.2026: 160,00");
    // Reopened from the store, the saved end is kept when saved again.
    const int key = window->reportKey();
    window->actSave->trigger();
    settle();
    auto* saved = new TfrmMovementReport(*dm, host.get());
    auto info = std::make_unique<TDocInfo>();
    info->mode = TDocInfo::Existing;
    info->key = key;
    ASSERT_TRUE(saved->OpenReport(std::move(info)));
    store.exec(QStringLiteral("UPDATE OPER SET SUM2=NULL WHERE PRKEY=%1").arg(key));
    saved->actSave->trigger();
    settle();
    EXPECT_EQ(field(key, "SUM2"), "160");

    // A first report given its cash, reopened and recalculated, offers that cash again.
    messages.answerInput(true, "500");
    TfrmMovementReport* january = openReport<TfrmMovementReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(january, nullptr);
    const int januaryKey = january->reportKey();
    january->actSave->trigger();
    settle();
    auto* reopened = new TfrmMovementReport(*dm, host.get());
    auto again = std::make_unique<TDocInfo>();
    again->mode = TDocInfo::Existing;
    again->key = januaryKey;
    ASSERT_TRUE(reopened->OpenReport(std::move(again)));
    messages.prefills.clear();
    reopened->actRecalculate->trigger();
    EXPECT_EQ(messages.prefills, QStringList{"500"});
    EXPECT_EQ(rows(reopened->dinScreen->data())[1], "Сальдо на 01.01.2026: 500,00");
}

// A day's amount lists its money documents; money out opens in its editor.
TEST_F(CashTest, CellsListTheDaysMoneyDocuments)
{
    QList<int> opened;
    RegisterDocEditor(QStringLiteral("TfrmPaymentIssue"),
                      [&opened](QWidget*, std::unique_ptr<TDocInfo> info) { opened.append(info->key); });
    messages.answerInput(true, "0");
    TfrmMovementReport* window = openReport<TfrmMovementReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(window, nullptr);
    SaveScreen(*window, "cash-report");
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    const QStringList texts = rows(grid);
    const auto rowOf = [&](const QString& day) { return int(texts.indexOf(QRegularExpression("^" + day + ".*"))); };
    QStringList listed;
    QString caption;
    QString firstSum;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        caption = dialog.windowTitle();
        listed = columnTexts(*dialog.qrySelect, "NUM") + columnTexts(*dialog.qrySelect, "REASON")
            + columnTexts(*dialog.qrySelect, "SUM1");
        dialog.qrySelect->first();
        firstSum = dialog.qrySelect->field("SUM1").displayText();
        dialog.Choose();
    });
    // Money in of the 10th: the two payments and the prepayment, newest first.
    window->dinScreen->SetCurrentCell(1, rowOf("10.01.2026"));
    window->actDocument->trigger();
    EXPECT_EQ(caption, "Выберите");
    EXPECT_EQ(listed, (QStringList{"3", "2", "1", "Предоплата", "Доплата Р-1", "Оплата Р-1", "12", "8", "60"}));
    EXPECT_EQ(firstSum, "12,00");
    EXPECT_TRUE(opened.isEmpty());
    // Supplier payments of the 15th: the prepayment without a reason too.
    window->dinScreen->SetCurrentCell(4, rowOf("15.01.2026"));
    window->actDocument->trigger();
    QStringList numbers = listed.mid(0, 2);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"2", "3"}));
    EXPECT_EQ(listed.size(), 6);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0] == 401 || opened[0] == 402);
    // The block total and an empty cell list nothing.
    listed.clear();
    window->dinScreen->SetCurrentCell(6, rowOf("15.01.2026"));
    window->actDocument->trigger();
    window->dinScreen->SetCurrentCell(5, rowOf("15.01.2026"));
    window->dinScreen->OnDblClick();
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_EQ(opened.size(), 1);
    RegisterDocEditor(QStringLiteral("TfrmPaymentIssue"), {});
}

namespace {

class AnalysisTest : public CashReportsTest, public ::testing::WithParamInterface<int> {
protected:
    AnalysisTest() : CashReportsTest(GetParam()) { }

    // Number, label and value of every figure and cost row.
    static QStringList figures(const QStringList& rows) { return rows.mid(3); }
};

} // namespace

// The nine figures in both kinds of store, and a period without documents.
TEST_P(AnalysisTest, NineFiguresAndTheirZeroCases)
{
    const bool salePrices = GetParam() == 0;
    TfrmAnalysisOfEconomicActivityReport* window
        = openReport<TfrmAnalysisOfEconomicActivityReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Анализ хоз. деятельности");
    if (salePrices)
        SaveScreen(*window, "activity-analysis");
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    const QStringList texts = rows(grid);
    EXPECT_EQ(texts[0], "Анализ хозяйственной деятельности");
    EXPECT_EQ(texts[1], "Период: 01.01.2026-31.01.2026");
    // A sale-price store counts its receipts (80 / 109); a purchase-price
    // store its shipments without the services (35 − 20 / 98 − 80). The
    // takings are 1079 (money in of any reason), of which 50 for the paid
    // haircuts (the two payments of one sale count its service once); the
    // manicure is not paid.
    const QStringList expected = salePrices ? QStringList{"1|Получено товара по закупочной цене|80,00",
                                                          "2|Наценка в полученном товаре   (3-1)|29,00",
                                                          "3|Получено товара по продажной цене|109,00",
                                                          "4|Средний % наценки в полученном товаре|36,25",
                                                          "5|Выручка (Реализация) за отгруженный товар|1029,00",
                                                          "6|Сумма наценки на реализованный товар|273,77",
                                                          "7|Выручка за услуги|50,00",
                                                          "Затраты",
                                                          "1|Аренда|100,00",
                                                          "8|Итого затраты:|100,00",
                                                          "9|Чистый доход   (6+7-8)|223,77"}
                                            : QStringList{"1|Отгружено товара по закупочной цене|15,00",
                                                          "2|Наценка в отгруженном товаре   (3-1)|3,00",
                                                          "3|Отгружено товара по продажной цене|18,00",
                                                          "4|Средний % наценки в отгруженном товаре|20,00",
                                                          "5|Выручка (Реализация) за отгруженный товар|1029,00",
                                                          "6|Сумма наценки на реализованный товар|171,50",
                                                          "7|Выручка за услуги|50,00",
                                                          "Затраты",
                                                          "1|Аренда|100,00",
                                                          "8|Итого затраты:|100,00",
                                                          "9|Чистый доход   (6+7-8)|121,50"};
    // Wages are paid in February: January's costs are the rent only.
    EXPECT_EQ(figures(texts), expected);
    // Later figures use the exact values: 1029 × 0.3625 / 1.3625.
    EXPECT_EQ(reports::ActivityFigure(grid, "ROW_TOTALDELTAONREALIZATION"),
              salePrices ? Money::parse("273.7706") : Money::parse("171.5"));
    const int key = window->reportKey();
    window->actSave->trigger();
    settle();
    EXPECT_EQ(field(key, "SUM1"), salePrices ? "223.77" : "121.5");

    // Nothing in the period: every figure 0, the percentage and figure 6 too.
    TfrmAnalysisOfEconomicActivityReport* empty = openReport<TfrmAnalysisOfEconomicActivityReport>(D(2026, 3, 1), D(2026, 3, 31));
    ASSERT_NE(empty, nullptr);
    const QStringList none = figures(rows(empty->dinScreen->data()));
    ASSERT_EQ(none.size(), 10);
    for (const QString& row : none)
        if (row != "Затраты") {
            EXPECT_TRUE(row.endsWith("|0,00")) << row.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(PriceKinds, AnalysisTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "SalePrices" : "PurchasePrices"; });

// Services by group: a service without sales is left out, a group without
// any keeps its heading and a total of 0.00; a service's cell lists its sales.
TEST_F(CashTest, ServicesReportByGroups)
{
    QList<int> opened;
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIssue"),
                      [&opened](QWidget*, std::unique_ptr<TDocInfo> info) { opened.append(info->key); });
    TfrmRealizUslugReport* window = openReport<TfrmRealizUslugReport>(D(2026, 1, 1), D(2026, 1, 31));
    ASSERT_NE(window, nullptr);
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    const QStringList texts = rows(grid);
    EXPECT_EQ(texts,
              (QStringList{dm->StoreCaption, "Реализация услуг", "за январь 2026 г.", "", "№|Наименование|Кол-во|Сумма",
                           "|Группа: По умолчанию", "1|Стрижка|2,00|50,00", "|Итого по группе||50,00", "|Группа: Салон",
                           "2|Маникюр|1,00|30,00", "|Итого по группе||30,00", "|И Т О Г О||80,00"}));
    QStringList listed;
    GridSelectModal::SetRunner([&](TfrmDBGridSelect& dialog) {
        listed = columnTexts(*dialog.qrySelect, "NUM");
        dialog.qrySelect->first();
        dialog.Choose();
    });
    window->dinScreen->SetCurrentCell(3, int(texts.indexOf("1|Стрижка|2,00|50,00")));
    window->actDocument->trigger();
    EXPECT_EQ(listed, QStringList{"Р-1"});
    EXPECT_EQ(opened, QList<int>{20});
    listed.clear();
    window->dinScreen->SetCurrentCell(1, int(texts.indexOf("|Итого по группе||50,00")));
    window->actDocument->trigger();
    EXPECT_TRUE(listed.isEmpty());
    const int key = window->reportKey();
    window->actSave->trigger();
    settle();

    // No sales: every group with its heading and a total of 0.00.
    TfrmRealizUslugReport* empty = openReport<TfrmRealizUslugReport>(D(2026, 2, 1), D(2026, 2, 28));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(rows(empty->dinScreen->data()).mid(5),
              (QStringList{"|Группа: По умолчанию", "|Итого по группе||0,00", "|Группа: Салон", "|Итого по группе||0,00",
                           "|И Т О Г О||0,00"}));

    // The journal computes the month of each report.
    auto* journal = new TfrmRealizUslugBrowser(*dm, host.get());
    journal->setPaneHost(host.get());
    host->current = journal;
    journal->Attach(nullptr);
    EXPECT_EQ(journal->caption(), "Реализация услуг");
    EXPECT_EQ(journal->currentKey(), key);
    EXPECT_EQ(journal->qryBrowse->field("MONTH_").displayText(), "январь");
    delete journal;
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIssue"), {});
}
