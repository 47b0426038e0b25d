/*
 * Tests the stock rests screen and the trade functions behind it against a small fixture store
 * from RestsStoreTest. The filter cases call trade::ReadRests directly. RestsPageTest puts a
 * TfrmKartBrowser inside a RightsPaneHost registered as the main pane host, then drives the page
 * through its combo, filter edit and actions. It reads results back from its queries, from PDFs
 * captured by print hooks, and from the export grids. The page must go before the host: TearDown
 * deletes it first, then clears the main host, then frees the host.
 */
#include "support/StockCardsStore.h"
#include "support/ScopedHook.h"

#include "Reports/KartBrowser.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "print/forms/Report.h"
#include "print/forms/SelectPrintType.h"
#include "reportgrid/view/DingerExport.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "sheets/SheetReader.h"
#include "support/PdfText.h"
#include "support/Screens.h"
#include "trade/StockCards.h"
#include "widgets/DBGrid.h"
#include "widgets/DocEditors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

using trade::RestKind;

namespace {

// Keeps the rows' order, so each case checks the sort order as well as the set of names.
QStringList Names(const QList<trade::RestRow>& rows)
{
    QStringList names;
    for (const trade::RestRow& r : rows)
        names << r.name;
    return names;
}

// One parameter row of the filter suite; title also names the generated test.
struct FilterCase {
    const char* title;
    RestKind kind;
    // In the cases, -1 leaves every card's group in while 10 keeps only the water and the juice.
    int group;
    const char* name;
    // With this false the digits "4820" match nothing; with it true they find the juice, so the
    // name text reaches codes only when this is set.
    bool byCode;
    QStringList expected;
};

// Expected names follow alphabetical order, capitals included (ХЛЕБ БЕЛЫЙ comes last), and the two
// case tests show the text search ignores letter case in both directions.
const FilterCase FilterCases[] = {
    {"All", RestKind::All, -1, "", false, {"Вода", "Сахар", "Сок яблочный", "Соль", "ХЛЕБ БЕЛЫЙ"}},
    {"Zero", RestKind::Zero, -1, "", false, {"Вода"}},
    {"NonZero", RestKind::NonZero, -1, "", false, {"Сахар", "Сок яблочный", "ХЛЕБ БЕЛЫЙ"}},
    {"Negative", RestKind::Negative, -1, "", false, {"Соль"}},
    {"Group", RestKind::All, 10, "", false, {"Вода", "Сок яблочный"}},
    {"LowerFindsUpper", RestKind::NonZero, -1, "хлеб", false, {"ХЛЕБ БЕЛЫЙ"}},
    {"UpperFindsLower", RestKind::NonZero, -1, "СОК", false, {"Сок яблочный"}},
    {"CodeIgnoredWithoutCodes", RestKind::NonZero, -1, "4820", false, {}},
    {"CodeWithCodes", RestKind::NonZero, -1, "4820", true, {"Сок яблочный"}},
};

} // namespace

// Adds gtest parameters to the store fixture, so each FilterCase runs against the same seeded
// cards.
class RestsFilterTest : public RestsStoreTest, public ::testing::WithParamInterface<FilterCase> { };

TEST_P(RestsFilterTest, ListsTheCardsOfTheFilter)
{
    const FilterCase& c = GetParam();
    // Aggregate order is kind, group, name, byCode; the name is read as UTF-8 because the literals
    // hold Cyrillic.
    const trade::RestsFilter filter{c.kind, c.group, QString::fromUtf8(c.name), c.byCode};
    EXPECT_EQ(Names(trade::ReadRests(*dm, filter)), c.expected);
}

// Each case is reported under its title, so titles must stay unique and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(Rests, RestsFilterTest, ::testing::ValuesIn(FilterCases),
                         [](const auto& info) { return std::string(info.param.title); });

class RestsPageTest : public RestsStoreTest {
protected:
    // The base SetUp runs first so dm exists before any page is built; the host gets a real size
    // and is shown so child widgets get geometry.
    void SetUp() override
    {
        RestsStoreTest::SetUp();
        host = std::make_unique<RightsPaneHost>();
        host->resize(1200, 700);
        host->show();
        TPaneHost::setMain(host.get());
    }

    // Deleting the page while the host is still registered and alive keeps the page from outliving
    // what it was attached to; delete on a null pointer does nothing.
    void TearDown() override
    {
        delete host->current.data();
        TPaneHost::setMain(nullptr);
        host.reset();
        RestsStoreTest::TearDown();
    }

    // Only one page lives at a time: any earlier one is deleted before the new one is registered
    // as current, given its pane host and attached.
    TfrmKartBrowser& open()
    {
        delete host->current.data();
        auto* page = new TfrmKartBrowser(*dm, host.get());
        page->setPaneHost(host.get());
        host->current = page;
        page->Attach(nullptr);
        page->show();
        return *page;
    }

    // Moves the rests cursor to the card whose TVR is the goods key; false means that goods item
    // is not in the current result.
    static bool moveTo(TfrmKartBrowser& page, int goods) { return page.qryKarts->locate(QStringLiteral("TVR"), goods); }

    std::unique_ptr<RightsPaneHost> host;
};

// No show() here, unlike open(); three event rounds let the attach and layout finish before the
// filters and grid are checked for visibility and a non-zero size.
TEST_F(RestsPageTest, AttachedItShowsItsFiltersAndTable)
{
    // Attached as the main window attaches it, nobody showing it afterwards.
    auto* page = new TfrmKartBrowser(*dm, host.get());
    page->setPaneHost(host.get());
    host->current = page;
    page->Attach(nullptr);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{page, page->cmbRestKind, page->edtFilter, page->dbgrdKarts}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_GT(w->width(), 0) << w->objectName().toStdString();
        EXPECT_GT(w->height(), 0) << w->objectName().toStdString();
    }
}

// A fresh page lists nonzero rests (three cards), shows four grid columns and formats KOL with two
// decimals.
TEST_F(RestsPageTest, OpensOnNonZeroRestsAndFollowsTheFilters)
{
    TfrmKartBrowser& page = open();
    EXPECT_EQ(page.cmbRestKind->currentText(), "Ненулевые");
    EXPECT_EQ(columnTexts(*page.qryKarts, "LNAM"), (QStringList{"Сахар", "Сок яблочный", "ХЛЕБ БЕЛЫЙ"}));
    EXPECT_EQ(page.dbgrdKarts->gridColumnCount(), 4);
    EXPECT_EQ(page.qryKarts->field("KOL").displayFormat, "#0.00");

    // The current card stays current after a new filter.
    ASSERT_TRUE(moveTo(page, Juice));
    // Switching to All grows the list to five, and the juice stays the current record.
    page.cmbRestKind->setCurrentIndex(int(RestKind::All));
    EXPECT_EQ(columnTexts(*page.qryKarts, "LNAM").size(), 5);
    EXPECT_EQ(page.qryKarts->field("TVR").asInteger(), Juice);

    page.edtFilter->setText("хлеб");
    page.btnFilter->click();
    EXPECT_EQ(columnTexts(*page.qryKarts, "LNAM"), QStringList{"ХЛЕБ БЕЛЫЙ"});

    // Shown again: the filters start afresh.
    page.showStep();
    EXPECT_TRUE(page.edtFilter->text().isEmpty());
    EXPECT_EQ(columnTexts(*page.qryKarts, "LNAM").size(), 3);
    EXPECT_TRUE(page.mnitExportLots->isEnabled());
    page.cmbRestKind->setCurrentIndex(int(RestKind::Zero));
    EXPECT_FALSE(page.mnitExportLots->isEnabled());
    EXPECT_FALSE(page.mnitExportAverage->isEnabled());
}

// Both options set to "-1" add two columns, the last purchase price at index 4 before the barcode
// at 5.
TEST_F(RestsPageTest, OptionalColumns)
{
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    WriteStoreOption(*dm, "Use_ShowLastUchPriceForRestStore", "-1");
    TfrmKartBrowser& page = open();
    ASSERT_EQ(page.dbgrdKarts->gridColumnCount(), 6);
    EXPECT_EQ(page.dbgrdKarts->columnFieldName(4), "LastZakPrice");
    EXPECT_EQ(page.dbgrdKarts->columnFieldName(5), "BARCODE");
    ASSERT_TRUE(moveTo(page, Juice));
    // The juice's last purchase price is 5; sugar has no incoming line, so its field stays null.
    EXPECT_EQ(page.qryKarts->field("LastZakPrice").asMoney(), Money::fromInt(5));
    ASSERT_TRUE(moveTo(page, Sugar));
    EXPECT_TRUE(page.qryKarts->field("LastZakPrice").isNull());
    // With barcodes on, the digits "4820" find the juice here, as the byCode filter case does.
    page.edtFilter->setText("4820");
    page.btnFilter->click();
    EXPECT_EQ(columnTexts(*page.qryKarts, "LNAM"), QStringList{"Сок яблочный"});
}

// The running stock for the juice is traced line by line: 8, then +3 = 11, +4 = 15, then outgoing
// −1 = 14, −1 = 13, −2 = 11, −1 = 10.
TEST_F(RestsPageTest, CardShowsTheHistoryWithItsRunningStock)
{
    const QList<trade::CardLine> lines = trade::StockCardHistory(*dm, Juice);
    QList<int> keys;
    QList<Money> stock;
    for (const trade::CardLine& l : lines) {
        keys << l.lineKey;
        stock << l.stock;
    }
    EXPECT_EQ(keys, (QList<int>{100, 110, 120, 200, 210, 220, 230}));
    EXPECT_EQ(stock,
              (QList<Money>{Money::fromInt(8), Money::fromInt(11), Money::fromInt(15), Money::fromInt(14), Money::fromInt(13),
                            Money::fromInt(11), Money::fromInt(10)}));

    TfrmKartBrowser& page = open();
    ASSERT_TRUE(moveTo(page, Juice));
    // The card command switches to page 1 and renames it "OK"; export is hidden and the document
    // command shown there.
    page.mnitKart->trigger();
    ASSERT_EQ(page.pages->currentIndex(), 1);
    EXPECT_EQ(page.actKart->text(), "OK");
    EXPECT_FALSE(page.actExport->isVisible());
    EXPECT_TRUE(page.actDoc->isVisible());
    EXPECT_EQ(page.lblCardName->text(), "Наименование: Сок яблочный");
    EXPECT_EQ(page.lblCardRest->text(), "Остаток: 10,00");
    EXPECT_EQ(columnTexts(*page.qryHistory, "OST"), (QStringList{"8", "11", "15", "14", "13", "11", "10"}));
    EXPECT_EQ(columnTexts(*page.qryHistory, "PARTNER").first(), "Альфа");
    // The last line is outgoing, so RASH holds 1 and PRIH is empty.
    EXPECT_EQ(columnTexts(*page.qryHistory, "RASH").last(), "1");
    EXPECT_EQ(page.qryHistory->field("OST").displayFormat, "#0.00");
    EXPECT_TRUE(columnTexts(*page.qryHistory, "PRIH").last().isEmpty());
    // Triggering it again returns to the rests list at page 0.
    page.actKart->trigger();
    EXPECT_EQ(page.pages->currentIndex(), 0);

    // A goods item only in requests, orders and stocktakings has no history.
    EXPECT_TRUE(trade::StockCardHistory(*dm, Flour).isEmpty());
}

// Fake editors record which class and key a history line would open, so no real document window is
// built.
TEST_F(RestsPageTest, DocumentOfAHistoryLineOpensWhenItsCommandIsAllowed)
{
    QList<std::pair<QString, int>> opened;
    for (const char* editor : {"TfrmDocOperDetailIncome", "TfrmDocOperDetailIssue"})
        RegisterDocEditor(QString::fromLatin1(editor), [&opened, editor](QWidget*, std::unique_ptr<TDocInfo> info) {
            opened.append({QString::fromLatin1(editor), info->key});
        });
    TfrmKartBrowser& page = open();
    ASSERT_TRUE(moveTo(page, Juice));
    page.ShowCard();
    page.qryHistory->moveTo(0);
    page.actDoc->trigger();
    page.qryHistory->moveTo(3);
    page.actDoc->trigger();
    EXPECT_EQ(opened, (QList<std::pair<QString, int>>{{"TfrmDocOperDetailIncome", 10}, {"TfrmDocOperDetailIssue", 20}}));

    host->denied = {QStringLiteral("TfrmDocBrowserIssue")};
    page.actDoc->trigger();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(messages.texts().last(), "Просмотр документов этого вида вам не разрешён.");
    // Registering empty functions removes the fakes so later tests do not call into this test's
    // captured list.
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIncome"), {});
    RegisterDocEditor(QStringLiteral("TfrmDocOperDetailIssue"), {});
}

// Maps a history line's kind, partner and key to the document that opens it.
TEST_F(RestsPageTest, DocumentKindsOfCardLines)
{
    // Adds a production document 70 (kind 7) and a write-off 71 (kind 8), with 70's INT1 pointing
    // at 71.
    store.exec({"INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (70,7,'1','2026-03-01',0,NULL)",
                "INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,INT1) VALUES (71,8,'1','2026-03-01',0,NULL)",
                "UPDATE OPER SET INT1=71 WHERE PRKEY=70"});
    struct Case {
        int kind, partner, key;
        const char* editor;
        const char* journal;
        int opened;
    };
    // Kind 1 with partner -3 opens the service editor instead of the income one; kind 8 with key
    // 71 opens 70, the document whose INT1 names it.
    const Case cases[] = {
        {1, 101, 10, "TfrmDocOperDetailIncome", "TfrmDocBrowserIncome", 10},
        {1, -3, 10, "TfrmDocOperDetailUsluga", "TfrmDocBrowserUsluga", 10},
        {2, 201, 20, "TfrmDocOperDetailIssue", "TfrmDocBrowserIssue", 20},
        {7, 0, 70, "TfrmDocProduced", "TfrmDocBrowserProduced", 70},
        {8, 0, 71, "TfrmDocProduced", "TfrmDocBrowserProduced", 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto doc = trade::CardLineDocument(*dm, c.kind, c.partner, c.key);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->editorClass, c.editor);
        EXPECT_EQ(doc->journalClass, c.journal);
        EXPECT_EQ(doc->key, c.opened);
    }
    // Kind 11 has no document.
    EXPECT_FALSE(trade::CardLineDocument(*dm, 11, 0, 1));
    // A write-off whose production document is gone opens nothing.
    store.exec(QStringLiteral("UPDATE OPER SET INT1=NULL WHERE PRKEY=70"));
    EXPECT_FALSE(trade::CardLineDocument(*dm, 8, 0, 71));
    // For kinds 7 and 8 the partner text is replaced by a fixed caption; other kinds keep the
    // partner name given.
    EXPECT_EQ(trade::CardPartnerText(7, "x"), "Производство изделий");
    EXPECT_EQ(trade::CardPartnerText(8, "x"), "Расход материалов на производство");
    EXPECT_EQ(trade::CardPartnerText(2, "Бета"), "Бета");
}

// "Печать" and "Печать карточки" go through the print-mode dialog with the
// forms of their keys; the PDFs are read back.
TEST_F(RestsPageTest, PrintsTheRestsAndTheCardThroughThePrintModeDialog)
{
    // Replaces report output with a PDF per report class in a temporary folder; withoutPreview is
    // recorded per print.
    QTemporaryDir dir;
    QStringList printed;
    QList<bool> direct;
    const ScopedHook printOutput(&TqrepReport::SetOutput, [&](TqrepReport& report, bool withoutPreview) {
        const QString pdf = dir.filePath(report.className() + QStringLiteral(".pdf"));
        report.SavePdf(pdf);
        printed << pdf;
        direct << withoutPreview;
    });
    QStringList keys;
    bool preview = false;
    // Stands in for the print-mode dialog: records its key, expects one form, ticks no-preview
    // unless preview is wanted, presses print and returns 0.
    const ScopedHook printType(&TfrmSelectPrintType::SetRunner, [&](TfrmSelectPrintType& d) {
        keys << d.key();
        EXPECT_EQ(d.count(), 1);
        d.noPreviewBox()->setChecked(!preview);
        d.printButton()->click();
        return 0;
    });
    dm->StoreCaption = QStringLiteral("Магазин на Садовой");
    TfrmKartBrowser& page = open();
    // The rests print every card that holds something, whatever the page shows.
    page.cmbRestKind->setCurrentIndex(int(RestKind::Zero));
    page.actPrint->trigger();
    ASSERT_EQ(printed.size(), 1);
    {
        const QStringList pages = PdfPages(printed.last());
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages.first();
        for (const char* text :
             {"Остатки склада", "Магазин на Садовой", "Наименование товара", "Е.и.", "Кол-во", "Прод. цена", "Страница 1 из 1"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
        // Two or more spaces must separate the name from the unit so a two-word name stays whole;
        // the quantity may be negative.
        static const QRegularExpression row(QStringLiteral("^\\s*(\\S.*?)\\s{2,}(\\S+)\\s+(-?[\\d,]+)\\s+([\\d,]+)\\s*$"),
                                            QRegularExpression::MultilineOption);
        QStringList rows;
        for (auto it = row.globalMatch(p); it.hasNext();) {
            const auto m = it.next();
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}.join(u'|');
        }
        EXPECT_EQ(
            rows,
            (QStringList{"Сахар|кг|5,00|12,00", "Сок яблочный|л|10,00|7,00", "Соль|кг|-3,00|0,00", "ХЛЕБ БЕЛЫЙ|шт|5,00|4,00"}))
            << p.toStdString();
        SavePdfPicture(printed.last(), QStringLiteral("TqrepKarts"));
    }

    // Many cards: every page has the column header and its number.
    {
        // Eighty extra cards, each with quantity equal to its number and price 3. Three-digit
        // numbering keeps name order equal to number order.
        QStringList rows;
        for (int i = 1; i <= 80; ++i) {
            rows << QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS) VALUES (%1,'Товар %2','шт',0,0)")
                        .arg(1000 + i)
                        .arg(i, 3, 10, QLatin1Char('0'))
                 << QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (%1,%1,%2,3)").arg(1000 + i).arg(i);
        }
        store.exec(rows);
        page.actPrint->trigger();
        ASSERT_EQ(printed.size(), 2);
        const QStringList pages = PdfPages(printed.last());
        ASSERT_GE(pages.size(), 2);
        int goods = 0;
        static const QRegularExpression item(QStringLiteral("Товар (\\d{3})\\s+шт\\s+(\\d+),00\\s+3,00"));
        for (int p = 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Наименование товара"))) << p;
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size()))) << p;
            // The counter runs across pages, so every item must appear once, in order, with
            // nothing lost at a page break.
            for (auto it = item.globalMatch(pages[p]); it.hasNext();) {
                const auto m = it.next();
                EXPECT_EQ(m.captured(1).toInt(), ++goods);
                EXPECT_EQ(m.captured(2).toInt(), goods);
            }
        }
        EXPECT_EQ(goods, 80);
        // The long print's records are dropped so the checks below see only the first rests print
        // and the card print.
        printed.removeLast();
        direct.removeLast();
        keys.removeLast();
    }

    // The card of the juice, with preview.
    page.cmbRestKind->setCurrentIndex(int(RestKind::NonZero));
    ASSERT_TRUE(moveTo(page, Juice));
    page.ShowCard();
    // Preview on leaves no-preview unticked, so the card print reports withoutPreview false, as
    // the direct list shows.
    preview = true;
    page.actPrintKart->trigger();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(keys, (QStringList{"TfrmKartBrowser", "TfrmKartBrowser2"}));
    EXPECT_EQ(direct, (QList<bool>{true, false}));
    {
        const QStringList pages = PdfPages(printed.last());
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages.first();
        for (const char* text : {"История товара", "Наименование", "Сок яблочный", "Остаток=", "10,00", "Дата", "№ накл.",
                                 "Партнер", "Приход", "Расход", "Остаток"})
            EXPECT_TRUE(p.contains(QString::fromUtf8(text))) << text << "\n" << p.toStdString();
        // Captures date, number, partner, amount and stock; the amount sits in either the Приход
        // or the Расход column.
        static const QRegularExpression line(
            QStringLiteral("(\\d\\d\\.\\d\\d\\.\\d{4})\\s+(\\S+)\\s+(\\S+)\\s+([\\d,]+)\\s+([\\d,]+)\\s*$"),
            QRegularExpression::MultilineOption);
        QStringList lines;
        for (auto it = line.globalMatch(p); it.hasNext();) {
            const auto m = it.next();
            lines << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)}.join(u'|');
        }
        // The amount is in its column (Приход or Расход), the stock after it last.
        EXPECT_EQ(
            lines,
            (QStringList{"10.01.2026|П-1|Альфа|8,00|8,00", "01.02.2026|П-2|Альфа|3,00|11,00", "01.03.2026|П-3|Альфа|4,00|15,00",
                         "05.03.2026|Р-1|Бета|1,00|14,00", "05.03.2026|Р-2|Бета|1,00|13,00", "05.03.2026|Р-3|Бета|2,00|11,00",
                         "06.03.2026|Р-4|Бета|1,00|10,00"}))
            << p.toStdString();
        SavePdfPicture(printed.last(), QStringLiteral("TqrepKartHistory"));
    }
    // No message was shown during any print.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Lots are newest first: 4 and 3 at 5 merge into 7 at 5, and the remaining 3 come from the 8 at
// 4.5.
TEST(PurchaseLots, LatestLotsCoverTheQuantity)
{
    const QList<trade::PurchaseLot> newestFirst{
        {Money::fromInt(5), Money::fromInt(4)}, {Money::fromInt(5), Money::fromInt(3)}, {Money::parse("4.5"), Money::fromInt(8)}};
    const auto lots = trade::LayOutLots(newestFirst, Money::fromInt(10));
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots[0].price, Money::fromInt(5));
    EXPECT_EQ(lots[0].quantity, Money::fromInt(7));
    EXPECT_EQ(lots[1].price, Money::parse("4.5"));
    EXPECT_EQ(lots[1].quantity, Money::fromInt(3));
    // More than came in: only the part the lots cover.
    const auto all = trade::LayOutLots(newestFirst, Money::fromInt(20));
    EXPECT_EQ(all[0].quantity + all[1].quantity, Money::fromInt(15));
    EXPECT_TRUE(trade::LayOutLots({}, Money::fromInt(3)).isEmpty());
}

// Builds the three export grids from the current page; cells are addressed column first, then row.
TEST_F(RestsPageTest, ExportsAsShownWithLotsAndWithAverages)
{
    TfrmKartBrowser& page = open();
    {
        auto grid = page.BuildExportShown();
        const TDingerDataIntermediate& d = grid->data();
        EXPECT_EQ(d.GetCellText(0, 0), "Остатки склада на 15.03.2026");
        EXPECT_EQ(d.GetCellText(0, 1), "Тип остатков: Ненулевые");
        EXPECT_EQ(d.GetCellText(0, 3), "Наименование");
        EXPECT_EQ(d.GetCellText(0, 5), "Сок яблочный");
        EXPECT_EQ(d.GetCellNumber(2, 5), Money::fromInt(10));
    }
    {
        auto grid = page.BuildExportLots();
        const TDingerDataIntermediate& d = grid->data();
        // Lots rows start at row 4; column 1 is quantity, 2 purchase price, 3 purchase sum, 5 sale
        // sum (juice 3 × 7 = 21).
        EXPECT_EQ(d.GetCellText(0, 0), "Остатки склада на 15.03.2026 с закупочными ценами");
        EXPECT_EQ(d.GetCellText(3, 3), "Сумма(ЗакЦ)");
        // Sugar has no incoming line: no row. Juice: 7 at 5.00 and 3 at 4.50; bread 5 at 3.
        const QStringList names{d.GetCellText(0, 4), d.GetCellText(0, 5), d.GetCellText(0, 6)};
        EXPECT_EQ(names, (QStringList{"Сок яблочный, л", "Сок яблочный, л", "ХЛЕБ БЕЛЫЙ, шт"}));
        EXPECT_EQ(d.GetCellNumber(1, 4), Money::fromInt(7));
        EXPECT_EQ(d.GetCellNumber(2, 4), Money::fromInt(5));
        EXPECT_EQ(d.GetCellNumber(1, 5), Money::fromInt(3));
        EXPECT_EQ(d.GetCellNumber(2, 5), Money::parse("4.5"));
        EXPECT_EQ(d.GetCellNumber(5, 5), Money::fromInt(21));
        EXPECT_EQ(d.GetCellText(0, 7), "Итого:");
        // Totals row 7: purchase 7 × 5 + 3 × 4.5 + 5 × 3, sale 10 × 7 + 5 × 4.
        EXPECT_EQ(d.GetCellNumber(3, 7), Money::parse("63.5")); // 35 + 13.5 + 15
        EXPECT_EQ(d.GetCellNumber(5, 7), Money::fromInt(90)); // 70 + 20
        // Into a real file and back.
        const QString file = WriteDingerSpreadsheet(d, 0, 0, d.DataColCount() - 1, d.DataRowCount() - 1, page.caption(),
                                                    sheets::SpreadsheetProgram::Excel);
        const sheets::SheetBook book = sheets::ReadSpreadsheetFile(file);
        EXPECT_EQ(book.sheets.front().name, "Текущие остатки склада");
        QFile::remove(file);
    }
    {
        auto grid = page.BuildExportAverage();
        const TDingerDataIntermediate& d = grid->data();
        EXPECT_EQ(d.GetCellText(2, 3), "Сред.Закуп.цена");
        EXPECT_EQ(d.GetCellText(0, 4), "Сахар, кг");
        EXPECT_EQ(d.GetCellNumber(2, 4), Money::fromInt(12)); // no lots: the card's own price
        // The juice's average weighs its lots by quantity; 4.85 × 10 = 48.5, and the totals add
        // sugar's 5 × 12 = 60.
        EXPECT_EQ(d.GetCellNumber(2, 5), Money::parse("4.85")); // (7 × 5 + 3 × 4.5) / 10
        EXPECT_EQ(d.GetCellNumber(3, 5), Money::parse("48.5"));
        EXPECT_EQ(d.GetCellText(0, 7), "Итого:");
        EXPECT_EQ(d.GetCellNumber(3, 7), Money::parse("123.5")); // 60 + 48.5 + 15
    }
    // After the exports the rests cursor is at record 0.
    EXPECT_EQ(page.qryKarts->recNo(), 0);
}

// Correction asks for an amount, adds it to the card's KOL and records a HISTORY row, but only for
// administrators.
TEST_F(RestsPageTest, StockCorrectionOnlyForAdministratorsAndRecorded)
{
    // User 7 is not an administrator and gets a rights text in DATA2.
    store.exec(QStringLiteral("INSERT INTO USERS (PRKEY,LNAM,ISADMIN) VALUES (7,'Кассир',0)"));
    {
        // The rights text goes in as the program writes it (code page 1251 in the blob).
        Query q(dm->dbMain);
        q.sql = QStringList{QStringLiteral("UPDATE USERS SET DATA2=:DATA2 WHERE PRKEY=7")};
        q.setParam(QStringLiteral("DATA2"), QStringLiteral("  Пользователи=off\x01"));
        // The update runs in its own transaction, committed before the page reads users.
        q.transaction().startIfNeeded();
        q.execSql();
        q.transaction().commit();
    }
    TfrmKartBrowser& page = open();
    ASSERT_TRUE(moveTo(page, Bread));
    const int card = cardKey(Bread);

    // Not an administrator: nothing is asked.
    dm->CurrentUserKey = 7;
    page.mnitCorrect->trigger();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(store.scalar("SELECT KOL FROM KARTS WHERE TVR=2"), "5");

    dm->CurrentUserKey = 1;
    // Confirmed input of "abc" or nothing changes nothing.
    for (const char* typed : {"abc", ""}) {
        messages.answerInput(true, QString::fromUtf8(typed));
        page.mnitCorrect->trigger();
    }
    EXPECT_EQ(store.scalar("SELECT KOL FROM KARTS WHERE TVR=2"), "5");
    // A comma decimal is accepted: 5 + (−1.5) = 3.5.
    messages.answerInput(true, "-1,5");
    page.mnitCorrect->trigger();
    EXPECT_EQ(store.scalar("SELECT KOL FROM KARTS WHERE TVR=2"), "3.5");
    // The page stays on the same card and shows the new quantity.
    EXPECT_EQ(page.qryKarts->field("PRKEY").asInteger(), card);
    EXPECT_EQ(page.qryKarts->field("KOL").asMoney(), Money::parse("3.5"));
    // The recorded row holds the user, the goods key, the old and new stock and the signed
    // difference.
    EXPECT_EQ(store.rows("SELECT TYP,LDOC,LUSER,NUM,SUCH,SPROD,SUM1 FROM HISTORY"),
              (QList<QStringList>{{"0", QString(), "1", "2", "5", "3.5", "-1.5"}}));
}

// Screenshots of the list with barcodes on and of the juice card.
TEST_F(RestsPageTest, Screens)
{
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    TfrmKartBrowser& page = open();
    SaveScreen(*host, "rests");
    ASSERT_TRUE(moveTo(page, Juice));
    page.ShowCard();
    SaveScreen(*host, "rests-card");
}
