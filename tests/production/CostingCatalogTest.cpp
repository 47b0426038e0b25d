// The costing catalog on real stores: articles and their recipes, the last
// prices of the materials, recalculation and the edit page's OK and Cancel.
#include "PrjForms/Vocs/VocsTvrCalc.h"
#include "PrjForms/Vocs/VocsTvrCalcDecode.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "sheets/Spreadsheet.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "db/fb/Trace.h"
#include "support/KeyInput.h"
#include "support/Screens.h"
#include "support/StoreTest.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Each test starts from the same state: a fixed clock, a seeded store and a shown page built on
// the store's dm. The helpers open an article through the page's own actions, then read the recipe
// twice: as the page holds it and as the store has committed it. This lets a test tell what OK and
// Cancel each keep.
class CostingCatalogTest : public StoreTest {
protected:
    // The price kind goes to StoreTest. With the default -1, costing uses a receipt's PROD. The
    // seeded receipts have equal UCH and PROD, so only RecalculationTest sees a difference.
    explicit CostingCatalogTest(int priceKind = -1) : StoreTest(priceKind) { }

    void SetUp() override
    {
        // Fixed before the base sets up, so every recalculation stamps 15.03.2026 and tests can
        // compare the date label with a literal.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        // The seed below needs the base's store. Flour has two receipts, and the newer one (2
        // March, price 3) differs from the loaf's recipe price of 2. Both generators are set to
        // 100, so keys the page draws start above every seeded key.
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
        // The fixed size keeps the layout of the screens saved by SaveScreen the same from run to
        // run.
        page = std::make_unique<TfrmVocsTvrCalc>(*dm);
        page->resize(1366, 768);
        page->showStep();
    }

    void TearDown() override
    {
        // Destroyed before the base tears down, the reverse of SetUp's order, because the page was
        // built from the base's dm.
        page.reset();
        StoreTest::TearDown();
    }

    // Opens the article for correction.
    void correct(const QString& name)
    {
        // A failed ASSERT returns only from this helper; the calling test goes on with whatever
        // row is current. Open must come before Edit.
        ASSERT_TRUE(page->qrySelect->locate(QStringLiteral("LNAM"), name));
        page->actOpen->trigger();
        page->actEdit->trigger();
    }

    QList<QStringList> recipe(int article) const
    {
        // Committed lines only, ordered by key, so they come back in the order they were added.
        // Compared with shownRecipe, this shows what OK and Cancel kept.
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
        // The three columns come from the same query, so they have the same length; rows are built
        // by index over TVR.
        for (int i = 0; i < tvr.size(); ++i)
            rows << QStringList{tvr[i], kol[i], uch[i]};
        return rows;
    }
    // The empty article opened for correction, the focus in its recipe.
    void startRecipe()
    {
        correct(QStringLiteral("Пустой"));
        // Both activations are needed so that posted and simulated keys reach this window.
        // ProcessAll lets the focus change settle before typing starts.
        page->activateWindow();
        QApplication::setActiveWindow(page.get());
        page->dbgrdCalc->setFocus(Qt::TabFocusReason);
        ProcessAll();
    }
    QString stored(int key, const QString& field) const
    {
        // The field name is placed straight into the SQL, so callers pass only column names of
        // TVR.
        return store.scalar(QStringLiteral("SELECT %1 FROM TVR WHERE PRKEY=%2").arg(field).arg(key));
    }

    std::unique_ptr<TfrmVocsTvrCalc> page;
};

TEST_F(CostingCatalogTest, ListsArticlesOnly)
{
    // Only the two TYP 1 rows appear; the four materials, Старое among them, are left out.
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
    // The warning shows because the recipe's flour price (2) differs from its last price (3).
    EXPECT_TRUE(page->warningVisible());
    // The loaf has never been recalculated, so no date is known.
    EXPECT_EQ(page->lblCalcDate->text(), "не известна");
    EXPECT_EQ(columnTexts(*page->qryCalc, QStringLiteral("FullName")), (QStringList{"Мука, кг", "Соль, кг"}));
    SaveScreen(*page, QStringLiteral("costing-catalog"));

    page->actRecalc->trigger();
    EXPECT_EQ(page->edtBatchCost->text(), "9,5"); // 3 × 3 + 1 × 0.5
    // The unit cost is the batch cost over the batch size: 9.5 / 5 = 1.9. The edits show a decimal
    // comma, while the store's texts use a point.
    EXPECT_EQ(page->edtUch->text(), "1,9");
    EXPECT_EQ(page->lblCalcDate->text(), "15.03.2026");
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(recipe(10), (QList<QStringList>{{"1", "3", "3"}, {"2", "1", "0.5"}}));
    EXPECT_EQ(stored(10, "UCH"), "1.9");

    // Shown again after another article: no warning.
    correct(QStringLiteral("Пустой"));
    page->btnEditCancel->click();
    // Opening another article and then the loaf again makes the page re-read it. Its prices now
    // equal the last prices, so the warning is gone and the saved date stays.
    correct(QStringLiteral("Батон"));
    EXPECT_FALSE(page->warningVisible());
    EXPECT_EQ(page->lblCalcDate->text(), "15.03.2026");
    page->btnEditCancel->click();
}

TEST_F(CostingCatalogTest, RecalculatingAnEmptyRecipeGivesZero)
{
    correct(QStringLiteral("Пустой"));
    page->actRecalc->trigger();
    // The unit cost of 0 overwrites the seeded 7 when OK is clicked.
    EXPECT_EQ(page->edtBatchCost->text(), ""); // "#.####" shows nothing for 0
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
    // Yeast has no receipt, so its price is 0 and its quantity starts at 0.
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"3", "0", "0"}})); // never received: 0

    page->actRecipeAdd->trigger();
    // The full shown text picks flour too, and flour's line takes its last price of 3.
    TypeText(page->cbbxTvrSelector->lineEdit(), QStringLiteral("Мука, кг"));
    PressKey(page->cbbxTvrSelector, Qt::Key_Return);
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"3", "0", "0"}, {"1", "0", "3"}}));
    // Lines added by the selector stay in the page's query until OK.
    EXPECT_TRUE(recipe(11).isEmpty()) << "kept only by OK";

    // A name of no goods, and no goods made: the line goes.
    page->actRecipeAdd->trigger();
    // The answer is queued before Enter, which asks the question; answering No adds no line.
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
    // Cancel drops the salt line; the two lines committed by the earlier OK remain.
    page->btnEditCancel->click();
    EXPECT_EQ(recipe(11).size(), 2);
}

// The recipe typed from the keyboard: Enter and Tab walk from the material
// to the quantity and on to the next line, where the selector opens again;
// Shift+Tab walks back. Keys typed in one burst make the same recipe as keys
// typed one by one.
struct RecipeKeysCase {
    const char* name;
    // Keys in the notation of TypeSlowly and PostKeys: braces name a key and other characters are
    // typed as text.
    const char* keys;
    // Expected texts in store form, with a decimal point, even where the keys typed a comma.
    QList<QStringList> lines; // TVR, KOL, UCH
};

// Lets gtest print a failing case by its name rather than its bytes.
void PrintTo(const RecipeKeysCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecipeKeysTest : public CostingCatalogTest, public ::testing::WithParamInterface<RecipeKeysCase> { };

TEST_P(RecipeKeysTest, KeysInOneBurstMakeTheSameRecipeAsKeysTypedSlowly)
{
    const RecipeKeysCase& c = GetParam();
    const QString keys = QString::fromUtf8(c.keys);
    startRecipe();
    // The slow pass is cancelled and checked to leave the store untouched. The burst pass then
    // starts again from an empty recipe.
    TypeSlowly(page.get(), keys);
    EXPECT_EQ(shownRecipe(), c.lines) << "typed slowly";
    EXPECT_EQ(QApplication::focusWidget(), page->dbgrdCalc);
    EXPECT_FALSE(page->cbbxTvrSelector->isVisible());
    page->btnEditCancel->click();
    EXPECT_TRUE(recipe(11).isEmpty());

    startRecipe();
    // PostKeys only queues the events; ProcessAll delivers the whole burst before the checks.
    PostKeys(page.get(), keys);
    ProcessAll();
    EXPECT_EQ(shownRecipe(), c.lines) << "typed in one burst";
    EXPECT_EQ(messages.texts(), QStringList());
    // Every material was costed at its last price.
    EXPECT_FALSE(page->warningVisible());
    if (QString::fromUtf8(c.name) == QLatin1String("Enter"))
        SaveScreen(*page, QStringLiteral("costing-recipe-keys"));
    page->btnEditOK->click();
    EXPECT_EQ(recipe(11), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RecipeKeysTest,
    ::testing::Values(
        // Material, Enter, quantity, Enter; the selector on the new line is left with Escape.
        RecipeKeysCase{
            "Enter", "{Ins}мук{Down}{Enter}3{Enter}со{Down}{Enter}0,5{Enter}{Esc}", {{"1", "3", "3"}, {"2", "0.5", "0.5"}}},
        RecipeKeysCase{"Tab", "{Ins}мук{Down}{Tab}3{Tab}со{Down}{Tab}0,5{Tab}{Esc}", {{"1", "3", "3"}, {"2", "0.5", "0.5"}}},
        // Back from the second quantity to the first one, corrected, then on to the end.
        RecipeKeysCase{"BackTab",
                       "{Ins}мук{Down}{Enter}3{Enter}со{Down}{Enter}0,5{BackTab}{BackTab}2{Enter}{Enter}{Tab}{Esc}",
                       {{"1", "2", "3"}, {"2", "0.5", "0.5"}}},
        // Escape in a quantity takes the typed text back.
        RecipeKeysCase{"EscapeInAQuantity", "{Ins}дро{Down}{Enter}7{Esc}4{Enter}{Esc}", {{"3", "4", "0"}}}),
    [](const ::testing::TestParamInfo<RecipeKeysCase>& info) { return std::string(info.param.name); });

TEST_F(CostingCatalogTest, AClickIntoAnotherFieldEndsTheChoiceAndKeepsItsFocus)
{
    startRecipe();
    TypeSlowly(page.get(), QStringLiteral("{Ins}мук{Down}"));
    // A mouse-reason focus change away from the open selector must close it. The highlighted flour
    // is kept, with its last price of 3.
    page->edtProd->setFocus(Qt::MouseFocusReason);
    ProcessAll();
    EXPECT_FALSE(page->cbbxTvrSelector->isVisible());
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"1", "0", "3"}}));
    EXPECT_EQ(QApplication::focusWidget(), page->edtProd);
    // The field's text is selected so that the typed 12 replaces it.
    page->edtProd->selectAll();
    TypeSlowly(page.get(), QStringLiteral("12"));
    EXPECT_EQ(page->edtProd->text(), "12");
    page->btnEditCancel->click();
}

// "Пересчитать" in both kinds of store: the last price of a material is the
// newest receipt's (of two on the same day, the one with the higher key), read
// once per material however many lines it has.
struct RecalcCase {
    // Given to StoreTest: 0 costs at a receipt's UCH, -1 at its PROD.
    int priceKind;
    // The expected price in plain-text form with a point; the two costs are the edits' texts with
    // a comma.
    const char* flourPrice;
    const char* batchCost;
    const char* unitCost;
};

class RecalculationTest : public CostingCatalogTest, public ::testing::WithParamInterface<RecalcCase> {
protected:
    // The parameter is read in the constructor because the base needs the price kind before SetUp
    // runs.
    RecalculationTest() : CostingCatalogTest(GetParam().priceKind) { }
};

TEST_P(RecalculationTest, ReadsEachMaterialsLastPriceOnce)
{
    const RecalcCase& c = GetParam();
    // Flour twice in the loaf's recipe; two receipts of flour on 5 March, the higher key entered first.
    store.exec({QStringLiteral("INSERT INTO CALC_DETAIL (PRKEY,LKOP,TVR,KOL,UCH) VALUES (3,10,1,2,2)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (31,1,'4','2026-03-05',0)"),
                QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (30,1,'3','2026-03-05',0)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (31,31,1,4,4,4.5)"),
                QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PROD) VALUES (30,30,1,4,5,5.5)")});
    correct(QStringLiteral("Батон"));
    EXPECT_EQ(page->CachedPrice(1).toPlainText(), QString::fromUtf8(c.flourPrice));

    int lastPriceReads = 0;
    // Each execution of the last-price query is counted. Flour has two recipe lines but must be
    // read once.
    fb::SetTraceHook([&](const fb::TraceEvent& e) {
        if (e.kind == fb::TraceEvent::Kind::Execute && e.sql.startsWith(QLatin1String("SELECT FIRST 1 D.UCH, D.PROD")))
            ++lastPriceReads;
    });
    page->actRecalc->trigger();
    // Cleared before lastPriceReads goes out of scope, since the hook captures it by reference.
    fb::SetTraceHook({});
    EXPECT_EQ(lastPriceReads, 2) << "flour and salt, once each";
    const QString flour = QString::fromUtf8(c.flourPrice);
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"1", "3", flour}, {"2", "1", "0.5"}, {"1", "2", flour}}));
    EXPECT_EQ(columnTexts(*page->qryCalc, QStringLiteral("LastPrice")), (QStringList{flour, "0.5", flour}));
    // With kind 0: 3×4 + 1×0.5 + 2×4 = 20.5, and 20.5 / 5 = 4.1. With kind -1: 3×4.5 + 0.5 + 2×4.5
    // = 23, and 23 / 5 = 4.6.
    EXPECT_EQ(page->edtBatchCost->text(), QString::fromUtf8(c.batchCost));
    EXPECT_EQ(page->edtUch->text(), QString::fromUtf8(c.unitCost));
    page->btnEditOK->click();
    EXPECT_EQ(messages.texts(), QStringList());

    // Shown again: every calc price is the last price, so no warning.
    correct(QStringLiteral("Пустой"));
    page->btnEditCancel->click();
    correct(QStringLiteral("Батон"));
    EXPECT_FALSE(page->warningVisible());
    page->btnEditCancel->click();
}

INSTANTIATE_TEST_SUITE_P(Stores, RecalculationTest,
                         // Sale-price stores cost at the receipt's UCH, purchase-price stores at its PROD.
                         ::testing::Values(RecalcCase{0, "4", "20,5", "4,1"}, RecalcCase{-1, "4.5", "23", "4,6"}));

TEST_F(CostingCatalogTest, ArticleNeedsANameAndABatchSize)
{
    page->actAdd->trigger();
    // The name is empty, so OK gives the first message. After the name is typed, the empty
    // quantity gives the second. The third OK saves, so exactly two messages are expected.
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
    // The copy is current in the list, so its new key is read from there.
    const int copy = int(page->qrySelect->field(QStringLiteral("PRKEY")).asInteger());
    EXPECT_EQ(shownRecipe(), (QList<QStringList>{{"1", "3", "2"}, {"2", "1", "0.5"}}));
    EXPECT_EQ(page->edtKol->text(), "5");
    // The batch cost shown is the copied UCH of 1 times the batch size of 5. It is not the
    // recipe's 3×2 + 1×0.5.
    EXPECT_EQ(page->edtBatchCost->text(), "5");
    page->btnEditCancel->click();
    // Cancel on a new-like article deletes both its recipe lines and its TVR row.
    EXPECT_TRUE(recipe(copy).isEmpty());
    EXPECT_EQ(store.scalar(QStringLiteral("SELECT COUNT(*) FROM TVR WHERE PRKEY=%1").arg(copy)), "0");
}

TEST_F(CostingCatalogTest, CostingCardLaysOutTheRecipe)
{
    correct(QStringLiteral("Батон"));
    page->actRecalc->trigger();
    // The card is taken after recalculation, so its prices are the last prices.
    const CostingSheetData card = page->CostingCard();
    for (const auto program : {sheets::SpreadsheetProgram::Excel, sheets::SpreadsheetProgram::Calc}) {
        sheets::Spreadsheet book(program);
        book.NewDocument();
        FillCostingSheet(book, card);
        const sheets::Sheet& sheet = book.book().sheets[0];
        // The sheet keeps its own name in one program and takes the default name in the other.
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
    // The runner takes the place of the report's modal run. The lambda checks the window and
    // closes it with Exit. dynamic_cast on a reference throws std::bad_cast if another window is
    // run.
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
        // The empty article has no recipe, so its cell for flour is blank.
        EXPECT_EQ(grid.GetCellText(1, 5), "");
        EXPECT_EQ(grid.FixedCols(), 1);
        EXPECT_EQ(grid.FixedRows(), 4);
        SaveScreen(report, QStringLiteral("costing-decode"));
        report.btnExit->click();
    });
    ASSERT_TRUE(page->actDecode->isVisible());
    page->actDecode->trigger();
    // Confirms that the runner, and with it every check inside, actually ran.
    EXPECT_TRUE(shown);
    // Reset so that later tests run modal windows the usual way.
    VocsModal::SetRunner({});
}

} // namespace
