// The costing catalog on real stores: articles and their recipes, the last
// prices of the materials, recalculation and the edit page's OK and Cancel.
#include "PrjForms/Vocs/VocsTvrCalc.h"
#include "PrjForms/Vocs/VocsTvrCalcDecode.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "sheets/Spreadsheet.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "support/KeyInput.h"
#include "support/Screens.h"
#include "support/StoreTest.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

class CostingCatalogTest : public StoreTest {
protected:
    CostingCatalogTest() : StoreTest(-1) {}

    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        StoreTest::SetUp();
        // Flour came in at 2 then at 3; salt at 0.5; yeast never.
        store.exec({QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (1,'Мука','кг',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (2,'Соль','кг',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (3,'Дрожжи','г',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,LGROUP) VALUES (4,'?Старое','шт',0,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL,UCH,PROD,LGROUP) VALUES (10,'Батон','шт',1,5,1,10,0)"),
                    QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,KOL,UCH,PROD,LGROUP) VALUES (11,'Пустой','шт',1,2,7,9,0)"),
                    QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (1,10,1,3,2)"),
                    QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (2,10,2,1,0.5)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (20,1,'1','2026-03-01',0)"),
                    QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (21,1,'2','2026-03-02',0)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (20,20,1,4,2,2)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (21,21,1,4,3,3)"),
                    QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (22,21,2,4,0.5,0.5)"),
                    QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 100"),
                    QStringLiteral("SET GENERATOR CALC_DETAIL_PRKEY_GEN TO 100")});
        page = std::make_unique<TfrmVocsTvrCalc>(*dm);
        page->resize(1366, 768);
        page->showStep();
    }

    void TearDown() override
    {
        page.reset();
        StoreTest::TearDown();
    }

    // Opens the article for correction.
    void correct(const QString& name)
    {
        ASSERT_TRUE(page->qrySelect->locate(QStringLiteral("LNAM"), name));
        page->actOpen->trigger();
        page->actEdit->trigger();
    }

    QList<QStringList> recipe(int article) const
    {
        return store.rows(QStringLiteral("SELECT TVR,KOL,UCH FROM CALC_DETAIL WHERE LKOP=%1 ORDER BY PRKEY").arg(article));
    }
    // The recipe lines as the page holds them (written, not yet committed).
    QList<QStringList> shownRecipe() const
    {
        Query& q = *page->qryCalc;
        QList<QStringList> rows;
        const QStringList tvr = columnTexts(q, QStringLiteral("TVR"));
        const QStringList kol = columnTexts(q, QStringLiteral("KOL"));
        const QStringList uch = columnTexts(q, QStringLiteral("UCH"));
        for (int i = 0; i < tvr.size(); ++i)
            rows << QStringList{tvr[i], kol[i], uch[i]};
        return rows;
    }
    QString stored(int key, const QString& field) const
    {
        return store.scalar(QStringLiteral("SELECT %1 FROM TVR WHERE PRKEY=%2").arg(field).arg(key));
    }

    std::unique_ptr<TfrmVocsTvrCalc> page;
};

TEST_F(CostingCatalogTest, ListsArticlesOnly)
{
    EXPECT_EQ(columnTexts(*page->qrySelect, QStringLiteral("LNAM")), (QStringList{"Батон", "Пустой"}));
    EXPECT_EQ(page->caption(), "Калькуляция");
    EXPECT_EQ(page->dbgrdBrowse->model()->headerData(0, Qt::Horizontal).toString(), "Изделие");
}

TEST_F(CostingCatalogTest, RecalculationTakesTheLastPricesAndIsKeptByOk)
{
    correct(QStringLiteral("Батон"));
    // Flour was costed at 2, its last price is 3.
    EXPECT_EQ(page->CachedPrice(1).toPlainText(), "3");
    EXPECT_EQ(page->CachedPrice(2).toPlainText(), "0.5");
    EXPECT_TRUE(page->warningVisible());
    EXPECT_EQ(page->lblCalcDate->text(), "не известна");
    EXPECT_EQ(columnTexts(*page->qryCalc, QStringLiteral("FullName")), (QStringList{"Мука, кг", "Соль, кг"}));
    SaveScreen(*page, QStringLiteral("costing-catalog"));

    page->actRecalc->trigger();
    EXPECT_EQ(page->edtBatchCost->text(), "9,5");   // 3 × 3 + 1 × 0.5
    EXPECT_EQ(page->edtUch->text(), "1,9");
    EXPECT_EQ(page->lblCalcDate->text(), "15.03.2026");
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(recipe(10), (QList<QStringList>{{"1", "3", "3"}, {"2", "1", "0.5"}}));
    EXPECT_EQ(stored(10, "UCH"), "1.9");

    // Shown again after another article: no warning.
    correct(QStringLiteral("Пустой"));
    page->btnEditCancel->click();
    correct(QStringLiteral("Батон"));
    EXPECT_FALSE(page->warningVisible());
    EXPECT_EQ(page->lblCalcDate->text(), "15.03.2026");
    page->btnEditCancel->click();
}

TEST_F(CostingCatalogTest, RecalculatingAnEmptyRecipeGivesZero)
{
    correct(QStringLiteral("Пустой"));
    page->actRecalc->trigger();
    EXPECT_EQ(page->edtBatchCost->text(), "");   // "#.####" shows nothing for 0
    EXPECT_EQ(page->edtUch->text(), "0");
    EXPECT_EQ(page->lblCalcDate->text(), "15.03.2026");
    page->btnEditOK->click();
    EXPECT_EQ(stored(11, "UCH"), "0");
}

TEST_F(CostingCatalogTest, ChosenMaterialTakesItsLastPriceAndCancelDropsIt)
{
    correct(QStringLiteral("Пустой"));
    page->actRecipeAdd->trigger();
    ASSERT_TRUE(page->cbbxTvrSelector->isVisible());
    // Hidden goods are never offered; articles are.
    EXPECT_EQ(page->selectorTexts(), (QStringList{"Батон, шт", "Дрожжи, г", "Мука, кг", "Пустой, шт", "Соль, кг"}));
    TypeText(page->cbbxTvrSelector->lineEdit(), QStringLiteral("дрож"));
    EXPECT_EQ(page->selectorTexts(), QStringList{"Дрожжи, г"});
    page->cbbxTvrSelector->setCurrentIndex(0);
    PressKey(page->cbbxTvrSelector, Qt::Key_Return);
    EXPECT_FALSE(page->cbbxTvrSelector->isVisible());
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"3", "0", "0"}}));   // never received: 0

    page->actRecipeAdd->trigger();
    TypeText(page->cbbxTvrSelector->lineEdit(), QStringLiteral("Мука, кг"));
    PressKey(page->cbbxTvrSelector, Qt::Key_Return);
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"3", "0", "0"}, {"1", "0", "3"}}));
    EXPECT_TRUE(recipe(11).isEmpty()) << "kept only by OK";

    // A name of no goods, and no goods made: the line goes.
    page->actRecipeAdd->trigger();
    messages.answer(MessageService::No);
    TypeText(page->cbbxTvrSelector->lineEdit(), QStringLiteral("Сахар"));
    PressKey(page->cbbxTvrSelector, Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{"Создать новый товар?"});
    EXPECT_EQ(shownRecipe().size(), 2);

    page->btnEditOK->click();
    EXPECT_EQ(recipe(11), (QList<QStringList>{{"3", "0", "0"}, {"1", "0", "3"}}));

    // Cancel takes back what was added since.
    correct(QStringLiteral("Пустой"));
    page->actRecipeAdd->trigger();
    TypeText(page->cbbxTvrSelector->lineEdit(), QStringLiteral("Соль, кг"));
    PressKey(page->cbbxTvrSelector, Qt::Key_Return);
    EXPECT_EQ(shownRecipe().size(), 3);
    page->btnEditCancel->click();
    EXPECT_EQ(recipe(11).size(), 2);
}

TEST_F(CostingCatalogTest, ArticleNeedsANameAndABatchSize)
{
    page->actAdd->trigger();
    page->btnEditOK->click();
    TypeText(page->edtName, QStringLiteral("Булка"));
    page->btnEditOK->click();
    page->edtKol->setText(QStringLiteral("4"));
    page->edtProd->setText(QStringLiteral("12,5"));
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), (QStringList{"Должно быть указано название!", "Должно быть указано правильное количество!"}));
    EXPECT_EQ(store.rows(QStringLiteral("SELECT TYP,KOL,UCH,PROD FROM TVR WHERE LNAM='Булка'")),
              (QList<QStringList>{{"1", "4", "0", "12.5"}}));
}

TEST_F(CostingCatalogTest, NewLikeCopiesTheRecipeAndCancelRemovesIt)
{
    ASSERT_TRUE(page->qrySelect->locate(QStringLiteral("LNAM"), QStringLiteral("Батон")));
    page->actAddLike->trigger();
    const int copy = int(page->qrySelect->field(QStringLiteral("PRKEY")).asInteger());
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"1", "3", "2"}, {"2", "1", "0.5"}}));
    EXPECT_EQ(page->edtKol->text(), "5");
    EXPECT_EQ(page->edtBatchCost->text(), "5");
    page->btnEditCancel->click();
    EXPECT_TRUE(recipe(copy).isEmpty());
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR WHERE PRKEY=%1").arg(copy)), "0");
}

TEST_F(CostingCatalogTest, CostingCardLaysOutTheRecipe)
{
    correct(QStringLiteral("Батон"));
    page->actRecalc->trigger();
    const CostingSheetData card = page->CostingCard();
    for (const auto program : {sheets::SpreadsheetProgram::Excel, sheets::SpreadsheetProgram::Calc}) {
        sheets::Spreadsheet book(program);
        book.NewDocument();
        FillCostingSheet(book, card);
        const sheets::Sheet& sheet = book.book().sheets[0];
        EXPECT_EQ(sheet.name, program == sheets::SpreadsheetProgram::Excel ? "Калькуляция" : "Лист1");
        EXPECT_EQ(sheet.cell(2, 1).text, "Батон, шт");
        EXPECT_EQ(sheet.cell(6, 1).text, "5");
        EXPECT_EQ(sheet.cell(9, 4).text, "Последняя цена");
        EXPECT_EQ(sheet.cell(10, 0).text, "Мука, кг");
        EXPECT_EQ((QList<double>{sheet.cell(10, 1).number, sheet.cell(10, 2).number, sheet.cell(10, 3).number,
                                 sheet.cell(10, 4).number}),
                  (QList<double>{3, 3, 9, 3}));
        EXPECT_EQ(sheet.cell(11, 0).text, "Соль, кг");
        EXPECT_EQ(sheet.cell(13, 0).text, "Расчетная себестоимость партии изделий:");
        EXPECT_EQ((QList<double>{sheet.cell(13, 3).number, sheet.cell(14, 3).number, sheet.cell(15, 3).number}),
                  (QList<double>{9.5, 1.9, 10}));
    }
    page->btnEditCancel->click();
}

TEST_F(CostingCatalogTest, DecodeReportCrossesArticlesAndMaterials)
{
    // Salt twice in the loaf's recipe: the later line counts.
    store.exec(QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (3,10,2,1.5,0.5)"));
    bool shown = false;
    VocsModal::SetRunner([&shown](QWidget& window) {
        auto& report = dynamic_cast<TfrmVocsTvrCalc_DecodeReport&>(window);
        shown = true;
        EXPECT_EQ(report.windowTitle(), "Расшифровка калькуляций товара");
        const TDingerDataIntermediate& grid = report.dinScreen->data();
        EXPECT_EQ(grid.GetCellText(0, 0), "Расшифровка калькуляций по изделиям и комплектующим на 15.03.2026");
        // Rows 4 and 5: the articles; columns 1 and 2: the materials, joined without a blank.
        EXPECT_EQ((QStringList{grid.GetCellText(0, 4), grid.GetCellText(0, 5)}), (QStringList{"Батон,шт", "Пустой,шт"}));
        EXPECT_EQ((QStringList{grid.GetCellText(1, 3), grid.GetCellText(2, 3)}), (QStringList{"Мука,кг", "Соль,кг"}));
        EXPECT_EQ(grid.GetCellNumber(1, 4).toPlainText(), "3");
        EXPECT_EQ(grid.GetCellNumber(2, 4).toPlainText(), "1.5");
        EXPECT_EQ(grid.GetCellText(1, 5), "");
        EXPECT_EQ(grid.FixedCols(), 1);
        EXPECT_EQ(grid.FixedRows(), 4);
        SaveScreen(report, QStringLiteral("costing-decode"));
        report.btnExit->click();
    });
    ASSERT_TRUE(page->actDecode->isVisible());
    page->actDecode->trigger();
    EXPECT_TRUE(shown);
    VocsModal::SetRunner({});
}

} // namespace
