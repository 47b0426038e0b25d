/*
 * Tests the price list: the pure function trade::RecalculatedEntry through a table of cases, then,
 * against a seeded sale-price store, the recalculation that writes PRICES rows, markup rounding,
 * linking entries to offers in a supplier price-list database, the combined price-list window, a
 * burst of typed keys and PDF printing. PriceListTest seeds juice in stock, salt sold out and a
 * service, and creates a program folder; makePriceLists builds the supplier database inside it
 * only for the tests that need it. entries() renders each PRICES row as pipe-joined text, so
 * expected values read as LTVR|PROD|KOL|UCH|PERC|SIGN|GONELINK|SUPNM. The clock is fixed so the
 * generated caption is predictable.
 */
#include "support/KeyInput.h"
#include "support/PdfText.h"
#include "support/Screens.h"
#include "support/StoreTest.h"

#include "PriceList/CombinePriceList.h"
#include "core/Clock.h"
#include "core/UserError.h"
#include "db/Query.h"
#include "db/fb/Database.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reportgrid/view/DingerPrint.h"
#include "trade/PriceList.h"
#include "widgets/DBGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using trade::PriceEntry;
using trade::PriceRules;

namespace {

Money M(const char* text)
{
    // Parsed from Latin-1 text; the tests write amounts with a dot decimal here.
    return Money::parse(QString::fromLatin1(text));
}

// Builds the entry that existed before recalculation; a non-empty supplierName makes it a linked
// entry with supplier "Оптовик", which the lookup in the parametrised test answers.
PriceEntry Entry(const char* prod, const char* uch, const char* perc, int sign, const char* supplierName = "")
{
    PriceEntry e;
    e.key = 1;
    e.prod = M(prod);
    e.uch = M(uch);
    e.perc = M(perc);
    e.sign = sign;
    e.supplierName = QString::fromUtf8(supplierName);
    e.supplier = e.supplierName.isEmpty() ? QString() : QStringLiteral("Оптовик");
    return e;
}

struct RecalcCase {
    const char* title;
    bool salePrices;
    bool fixedSalePrice;
    // std::nullopt stands for an article with no price-list entry yet.
    std::optional<PriceEntry> old;
    const char* quantity;
    const char* cardPrice;
    const char* latestPurchase;
    std::optional<Money> offer; // the linked supplier's current price
    // PROD, UCH, PERC, SIGN, GONELINK after it.
    const char* prod;
    const char* uch;
    const char* perc;
    int sign;
    int gone;
};

// Example: NewInStockSalePrices has 5 in stock, card price 120 and latest purchase 100, giving
// PROD 120, UCH 100 and PERC 20 (120 is 20 % over 100) with SIGN 2. The cases show SIGN 2 for
// listed goods, 3 for goods left out, and 0 and 1 for marks that stay put.
const RecalcCase RecalcCases[] = {
    {"NewInStockSalePrices", true, false, std::nullopt, "5", "120", "100", std::nullopt, "120", "100", "20", 2, 0},
    {"NewOutOfStock", true, false, std::nullopt, "-2", "120", "100", std::nullopt, "0", "0", "0", 3, 0},
    // A purchase-price store starts at the supplier price, not at 0.
    {"NewInStockPurchasePrices", false, false, std::nullopt, "3", "40", "0", std::nullopt, "40", "40", "0", 2, 0},
    {"OutOfStockNotLinkedPercentFixed", true, false, Entry("120", "100", "20", 2), "0", "120", "100", std::nullopt, "0", "0",
     "20", 3, 0},
    {"OutOfStockNotLinkedSalePriceFixed", true, true, Entry("120", "100", "20", 3), "0", "120", "100", std::nullopt, "120", "0",
     "0", 3, 0},
    {"OutOfStockLinkedOffer", true, false, Entry("0", "0", "25", 3, "Сок 1л"), "0", "120", "100", M("80"), "100", "80", "25", 2,
     0},
    {"LinkedOfferGone", true, false, Entry("100", "80", "25", 2, "Сок 1л"), "0", "120", "100", std::nullopt, "0", "0", "25", 3,
     1},
    {"AlwaysIncludedKeepsItsPrice", true, false, Entry("150", "100", "50", 0), "0", "120", "100", std::nullopt, "150", "0", "0",
     0, 0},
    {"AlwaysExcludedStays", true, false, Entry("150", "100", "50", 1), "4", "120", "100", std::nullopt, "150", "100", "50", 1, 0},
    {"InStockPercentFixedPurchasePrices", false, false, Entry("50", "40", "25", 3), "2", "44", "0", std::nullopt, "55", "44",
     "25", 2, 0},
    {"InStockSalePriceFixed", true, true, Entry("90", "60", "50", 2), "1", "100", "80", std::nullopt, "100", "80", "25", 2, 0},
};

class RecalculatedEntryTest : public ::testing::TestWithParam<RecalcCase> { };

} // namespace

TEST_P(RecalculatedEntryTest, FollowsTheMarksAndTheFixMode)
{
    const RecalcCase& c = GetParam();
    PriceRules rules;
    rules.salePrices = c.salePrices;
    rules.fixedSalePrice = c.fixedSalePrice;
    // The supplier argument is ignored; only linked entries (a non-empty name) get the case's
    // offer.
    const auto lookup
        = [&](const QString&, const QString& name) -> std::optional<Money> { return name.isEmpty() ? std::nullopt : c.offer; };
    const PriceEntry e = trade::RecalculatedEntry(c.old, 7, M(c.quantity), M(c.cardPrice), M(c.latestPurchase), rules, lookup);
    EXPECT_EQ(e.prod, M(c.prod));
    EXPECT_EQ(e.uch, M(c.uch));
    EXPECT_EQ(e.perc, M(c.perc));
    EXPECT_EQ(e.sign, c.sign);
    EXPECT_EQ(e.gone, c.gone);
    // Even for a negative stock such as −2, the entry's quantity is never below zero.
    EXPECT_GE(e.quantity, Money());
}

INSTANTIATE_TEST_SUITE_P(PriceList, RecalculatedEntryTest, ::testing::ValuesIn(RecalcCases),
                         [](const auto& info) { return std::string(info.param.title); });

namespace {

// A sale-price store with juice in stock, salt sold out, a service, and a
// supplier price list of the sibling program in the program folder.
class PriceListTest : public StoreTest {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // Juice: 5 in at 10.00, sold at 12.00. Salt: 2 in at 3.00 and 2 out, so sold out. Delivery
        // is a service (USLUG = 1).
        store.exec({
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (1,'Сок яблочный','л',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (2,'Соль','кг',0,0)",
            "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (3,'Доставка','',0,0,1)",
            "INSERT INTO PARTS (PRKEY,TYP,LNAM) VALUES (101,1,'Альфа')",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (10,1,'П-1','2026-03-01',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (100,10,1,5,10,20,12)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (101,10,2,2,3,0,4)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (20,2,'Р-1','2026-03-02',101)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (200,20,2,2,4,0,4)",
            "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (11,1,'У-1','2026-03-01',-3)",
            "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (110,11,3,0,50,0,50)",
        });
        StoreTest::SetUp();
        // The program folder lives in the fixture's root directory, with a Databases subfolder
        // created ahead of the supplier database.
        folder = QDir(root.path()).filePath("Tarifo");
        QDir().mkpath(QDir(folder).filePath("Databases"));
    }

    void TearDown() override
    {
        // The viewer runner is cleared so a lambda capturing a finished test's locals is not left
        // installed.
        TfrmViewPrice::SetRunner({});
        closeWindows();
        Clock::reset();
        StoreTest::TearDown();
    }

    // The sibling program's price lists: Optovik offers salt at 3.50.
    void makePriceLists()
    {
        fb::Database db;
        fb::ConnectParams p;
        p.database = trade::SupplierPriceLists::DatabasePath(folder);
        db.create(p);
        // Each table is created and committed in its own transaction; Firebird does not let rows
        // be inserted into a table whose creation is not yet committed.
        for (const char* sql :
             {"CREATE TABLE PARTS (PRKEY INTEGER NOT NULL PRIMARY KEY, LNAM VARCHAR(100))",
              "CREATE TABLE PRICES (PRKEY INTEGER NOT NULL PRIMARY KEY, LNAM VARCHAR(200), EI VARCHAR(10), SKOD VARCHAR(20), "
              "PRODUCER VARCHAR(100), CENA1 NUMERIC(15,4), EXPDAT DATE, PDAT DATE, LSUPP INTEGER, ZAKAZ INTEGER)"}) {
            fb::Transaction tr(db);
            fb::Statement st(tr);
            st.prepare(QString::fromUtf8(sql));
            st.execute();
            tr.commit();
        }
        // Optovik offers two kinds of salt, at 3.50 and 5.00, both matching the first word "Соль".
        for (const char* sql :
             {"INSERT INTO PARTS VALUES (1,'Оптовик')",
              "INSERT INTO PRICES (PRKEY,LNAM,EI,SKOD,CENA1,LSUPP) VALUES (1,'Соль поваренная','кг','77',3.5,1)",
              "INSERT INTO PRICES (PRKEY,LNAM,EI,SKOD,CENA1,LSUPP) VALUES (2,'Соль морская','кг','78',5,1)"}) {
            fb::Transaction tr(db);
            fb::Statement st(tr);
            st.prepare(QString::fromUtf8(sql));
            st.execute();
            tr.commit();
        }
        db.detach();
    }

    QStringList entries() const
    {
        QStringList out;
        // rows takes a list of queries; value(0) is the result of the only one.
        for (const QStringList& r :
             store.rows(QStringList{"SELECT LTVR,PROD,KOL,UCH,PERC,SIGN,GONELINK,SUPNM FROM PRICES ORDER BY LTVR"}).value(0))
            out << r.join('|');
        return out;
    }

    QString folder;
};

} // namespace

TEST_F(PriceListTest, RecalculationMakesEntriesOfGoodsWithCardsOnly)
{
    const trade::PriceListRecalculation done = trade::RecalculatePriceList(*dm, QString(), Clock::now());
    // Juice and salt get entries; the service never does.
    EXPECT_EQ(done.inserted, 2);
    // Juice in stock at 12 bought at 10: 20 %; salt sold out; the service never.
    EXPECT_EQ(entries(), (QStringList{"1|12|5|10|20|2|0|", "2|0|0|0|0|3|0|"}));
    // The caption carries the fixed clock's date and time and is also written to the store
    // options.
    EXPECT_EQ(done.caption, "Прайс-лист ( сформирован 10.03.2026  09:00 )");
    EXPECT_EQ(StoreOptions(*dm).CaptionString(), done.caption);
    // Again: nothing changes.
    EXPECT_EQ(trade::RecalculatePriceList(*dm, QString(), Clock::now()).updated, 0);
}

TEST_F(PriceListTest, RoundingCodeZeroKeepsFourDecimals)
{
    // OPTIONS row 4 holds the rounding code; with 0 the markup keeps four decimals: (10 / 3 − 1) ×
    // 100 = 233.3333.
    store.exec("UPDATE OPTIONS SET VAL='0' WHERE PRKEY=4");
    const PriceRules rules = trade::ReadPriceRules(*dm);
    EXPECT_EQ(trade::MarkupPercent(M("10"), M("3"), rules).toPlainText(), "233.3333");
}

TEST_F(PriceListTest, LinkedEntriesTakeTheSupplierPriceAndABrokenListChangesNothing)
{
    trade::RecalculatePriceList(*dm, QString(), Clock::now());
    makePriceLists();
    // Salt linked to the supplier's offer: sold out, so its price comes from the list.
    const QList<trade::PriceListRow> rows = trade::ReadPriceList(*dm);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].name, "Соль, кг");
    // Linking sets the purchase price to the offer's 3.50.
    trade::PriceEntry salt = trade::LinkEntry(*dm, rows[1].entry, "Оптовик", "Соль поваренная", M("3.5"));
    EXPECT_EQ(salt.uch, M("3.5"));
    store.exec("UPDATE PRICES SET PERC=20 WHERE LTVR=2");
    trade::RecalculatePriceList(*dm, folder, Clock::now());
    // Linked salt is listed although sold out: 3.5 × 1.2 = 4.2 with SIGN 2 and the offer's name in
    // SUPNM.
    EXPECT_EQ(entries()[1], "2|4.2|0|3.5|20|2|0|Соль поваренная");

    // A missing list and a file that is not one: refused, nothing written.
    const QStringList before = entries();
    // The card price is changed so that any write the refused recalculations made would show up in
    // entries().
    store.exec("UPDATE KARTS SET PROD=99 WHERE TVR=1");
    QFile::remove(trade::SupplierPriceLists::DatabasePath(folder));
    try {
        trade::RecalculatePriceList(*dm, folder, Clock::now());
        FAIL() << "a missing price list was read";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("Tarifo.fdb")) << e.message().toStdString();
    }
    EXPECT_EQ(entries(), before);
    // A copy of the store is a valid database of the wrong kind and has to be refused by its
    // content, not by a missing file.
    ASSERT_TRUE(QFile::copy(store.path(), trade::SupplierPriceLists::DatabasePath(folder)));
    try {
        trade::RecalculatePriceList(*dm, folder, Clock::now());
        FAIL() << "a store was read as a price list";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("не является базой прайс-листов")) << e.message().toStdString();
    }
    EXPECT_EQ(entries(), before);

    // Unlinked: the latest purchase's price, the sale price 0 until the next recalculation.
    salt = trade::UnlinkEntry(*dm, trade::ReadPriceList(*dm)[1].entry, trade::ReadPriceRules(*dm), Clock::today());
    EXPECT_EQ(entries()[1], "2|0|0|3|20|2|0|");
}

TEST_F(PriceListTest, WindowEditsMarksAndLinks)
{
    trade::RecalculatePriceList(*dm, QString(), Clock::now());
    auto* window = new TfrmCombinePriceList(*dm);
    window->Open();
    EXPECT_EQ(window->windowTitle(), "Прайс-лист ( сформирован 10.03.2026  09:00 )");
    // The label states the fix mode of the store's rules: the markup percent is kept.
    EXPECT_EQ(window->lblFix->text(), "При обновлении прайс-листа фиксируется процент наценки относительно закупочной цены");
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    const int juice = window->RowOfEntry(trade::ReadPriceList(*dm)[0].entry.key);
    ASSERT_EQ(juice, 1);
    // Salt has SIGN 3 and is not shown in the default mode.
    EXPECT_EQ(window->RowOfEntry(trade::ReadPriceList(*dm)[1].entry.key), -1); // salt is not in the price list
    SaveScreen(*window, "price-list");

    // 30 % on 10.00 gives 13.00; 15.00 then gives 50 %.
    window->TypeInto(juice, "COL_PERC", "30");
    EXPECT_EQ(grid.GetCellNumber(1, juice), M("13"));
    window->TypeInto(juice, "COL_PRICE", "15");
    EXPECT_EQ(grid.GetCellNumber(4, juice), M("50"));
    EXPECT_EQ(entries()[0], "1|15|5|10|50|2|0|");
    // A price of more decimals than the store keeps: kept and shown rounded, with the percent of the rounded price;
    // a percent whose price rounds: the percent of the rounded price.
    for (const auto& [column, typed] : {std::pair{"COL_PRICE", "13,337"}, std::pair{"COL_PERC", "33,37"}}) {
        SCOPED_TRACE(typed);
        window->TypeInto(juice, column, typed);
        EXPECT_EQ(entries()[0], "1|13.34|5|10|33.4|2|0|");
        EXPECT_EQ(grid.GetCellNumber(1, juice), M("13.34"));
        EXPECT_EQ(grid.GetCellNumber(4, juice), M("33.4"));
    }
    // Juice is put back to 15 so the refused text has a known value to leave unchanged.
    window->TypeInto(juice, "COL_PRICE", "15");
    window->TypeInto(juice, "COL_PRICE", "пятнадцать");
    EXPECT_EQ(messages.texts().last(), "Число неправильно введено!");

    // "Всегда" fixes it in; "Исключить" takes it out.
    window->dinScreen->SetCurrentCell(0, juice);
    // "Всегда" writes SIGN 0 and "Исключить" SIGN 1; an excluded entry leaves the default view and
    // appears in LeftOut mode.
    window->SetAlways(true);
    EXPECT_EQ(entries()[0].section('|', 5, 5), "0");
    window->dinScreen->SetCurrentCell(0, juice);
    window->ToggleInclusion();
    EXPECT_EQ(entries()[0].section('|', 5, 5), "1");
    EXPECT_EQ(window->RowOfEntry(trade::ReadPriceList(*dm)[0].entry.key), -1);
    window->SetShowMode(TfrmCombinePriceList::ShowMode::LeftOut);
    EXPECT_EQ(window->RowOfEntry(trade::ReadPriceList(*dm)[0].entry.key), 1);

    // Linking needs the sibling program's list.
    window->dinScreen->SetCurrentCell(0, 2);
    // Without the supplier program's price list linking stops at the NoProgram message.
    window->Link();
    EXPECT_EQ(messages.texts().last(), trade::PriceListMsg::NoProgram);
    makePriceLists();
    delete window;
    // The module is reopened with TarifoPath pointing at the folder so the new window can find the
    // supplier database.
    reopenModule({{"Tarifo", "TarifoPath", qPrintable(folder)}});
    window = new TfrmCombinePriceList(*dm);
    window->Open();
    // Nothing is in the price list now: no row to link.
    window->Link();
    EXPECT_EQ(messages.texts().last(), trade::PriceListMsg::HeaderRow);
    window->SetShowMode(TfrmCombinePriceList::ShowMode::LeftOut);
    // The viewer lists the offers of the name's first word; the first is linked.
    QStringList offered;
    // The viewer is prefilled with the entry name's first word, comma included; the test retypes
    // it and refreshes before linking the first offer.
    TfrmViewPrice::SetRunner([&](TfrmViewPrice& viewer) {
        EXPECT_EQ(viewer.edtName->text(), "Соль,");
        viewer.edtName->setText("Соль");
        viewer.Refresh();
        offered = columnTexts(*viewer.qryOffers, "LNAM");
        viewer.qryOffers->first();
        viewer.LinkCurrent();
    });
    const int salt = window->RowOfEntry(trade::ReadPriceList(*dm)[1].entry.key);
    window->dinScreen->SetCurrentCell(0, salt);
    window->Link();
    EXPECT_EQ(offered, (QStringList{"Соль морская", "Соль поваренная"}));
    // Offers come sorted by name, so "Соль морская" at 5 is linked; linking sets UCH and SUPNM
    // only and keeps SIGN 3 until the next recalculation.
    EXPECT_EQ(entries()[1], "2|0|0|5|0|3|0|Соль морская");
    window->dinScreen->SetCurrentCell(0, salt);
    window->Unlink();
    EXPECT_EQ(entries()[1].section('|', 7), "");
    delete window;
}

TEST_F(PriceListTest, PricesTypedInOneBurstLandInTheirCellsAlsoAfterARefusal)
{
    trade::RecalculatePriceList(*dm, QString(), Clock::now());
    auto* window = new TfrmCombinePriceList(*dm);
    window->Open();
    window->activateWindow();
    const TDingerDataIntermediate& grid = window->dinScreen->data();
    // Column 4 is the percent, row 1 the juice.
    window->dinScreen->SetCurrentCell(4, 1); // "% нац." of the juice
    window->dinScreen->drgrdDinger()->setFocus();
    ProcessAll();
    // A number the store cannot keep, then 30 %, with no pause between the keys.
    PostKeys(window, "99999999999{Enter}30{Enter}");
    ProcessAll();
    EXPECT_TRUE(messages.texts().value(0).startsWith("Число \"99999999999\" слишком большое."))
        << messages.texts().join('|').toStdString();
    // Despite the refusal the 30 lands in the percent cell, giving the price 13 and the matching
    // PRICES row.
    EXPECT_EQ(grid.GetCellNumber(4, 1), M("30"));
    EXPECT_EQ(grid.GetCellNumber(1, 1), M("13"));
    EXPECT_EQ(entries()[0], "1|13|5|10|30|2|0|");
    delete window;
}

TEST_F(PriceListTest, PrintedPriceListWrapsLongNamesOntoMoreLines)
{
    const QString longName = "Сок яблочный осветлённый восстановленный, с мякотью, в картонной упаковке с крышкой, для "
                             "детского питания с шести месяцев";
    store.exec(QStringLiteral("UPDATE TVR SET LNAM='%1' WHERE PRKEY=1").arg(longName));
    trade::RecalculatePriceList(*dm, QString(), Clock::now());
    auto* window = new TfrmCombinePriceList(*dm);
    window->Open();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("prices.pdf");
    // The PDF file-name asker and the settings dialog runner are replaced so printing goes
    // straight to a file, and both are cleared right after.
    SetPdfFileNameAsker([&](QWidget*) { return pdf; });
    TfrmDingerReportSettings::SetRunner([](TfrmDingerReportSettings& d) { d.pdfButton()->click(); });
    window->Print();
    SetPdfFileNameAsker({});
    TfrmDingerReportSettings::SetRunner({});
    ASSERT_TRUE(QFile::exists(pdf));
    SavePdfPicture(pdf, "price-list-printed");
    // Every word of the name is on paper inside its column, left of the prices (a clipped word would run past it).
    const QString boxes = Poppler("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
    std::map<QString, std::pair<double, double>> at;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        at[m.captured(3)] = {m.captured(1).toDouble(), m.captured(2).toDouble()};
    }
    ASSERT_TRUE(at.count("Цена")) << boxes.toStdString();
    const double priceColumn = at["Цена"].first;
    // The unit follows the name after a comma, so ", л" is appended; every word must end left of
    // where the "Цена" header begins.
    for (const QString& w : (longName + ", л").split(' ')) {
        ASSERT_TRUE(at.count(w)) << w.toStdString();
        EXPECT_LT(at[w].second, priceColumn) << w.toStdString();
    }
}
