// Requests read from buyers' spreadsheets: both reading routes on real files,
// the buyer's column settings, the prices, the warning on bad columns and the
// file moved aside.

#include "OrderTestSupport.h"

#include "Doc/Import/ImportGoods.h"
#include "Doc/Order/ImportDocOrder.h"
#include "sheets/ImportRows.h"
#include "support/Screens.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Program = TfrmImportDocOrder::Program;

// The waybill of the spreadsheet tests: a heading, three lines, 50 empty
// rows and "Соль"; its goods are in the store without stock.
class OrderImportTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        // Goods 111 to 114 are the TVR keys the expected lines use, in the order of AllLines.
        store.exec(
            {QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (111,'Мука пшеничная «Экстра»','кг',0,0,0,0,0)"),
             QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (112,'Сахар \"Белый\"','кг',0,0,0,0,0)"),
             QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (113,'Масло сливочное','шт',0,0,0,0,0)"),
             QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (114,'Соль','кг',0,0,0,0,0)")});
        // Goods are matched in the dialog of imported goods: every name finds
        // the catalog's goods of that name.
        TImportGoodsHooks goods;
        goods.run = [](TfrmImportGoods& dialog) {
            dialog.btnCreate->click();
            dialog.btnOk->click();
        };
        SetImportGoodsHooks(goods);
    }
    void TearDown() override
    {
        // The hooks are installed through free functions outside the fixture. TearDown resets both
        // to empty hooks before the base fixture tears down, so none stays installed after this
        // test.
        SetImportGoodsHooks({});
        SetImportDocOrderHooks({});
        OrderTest::TearDown();
    }

    // A copy of the fixture in the buyer's folder.
    QString buyersFile(const QString& fixture)
    {
        // mkpath creates the folder on first use. The old copy is removed because QFile::copy does
        // not overwrite an existing file.
        QDir().mkpath(root.file("mail"));
        const QString copy = root.file("mail/" + fixture);
        QFile::remove(copy);
        // The fixture folder comes from a compile-time macro, and a failed copy is reported
        // without stopping the test.
        EXPECT_TRUE(QFile::copy(QStringLiteral(PANTRIX_TESTS_DIR "/sheets/data/") + fixture, copy));
        return copy;
    }

    // Hooks that choose the program and the file and then let `work` fill the window.
    void hooks(Program program, const QString& file, std::function<void(TfrmImportDocOrder&)> work)
    {
        TImportDocOrderHooks h;
        // The program hook reports success and picks the reading route under test.
        h.chooseProgram = [program](QWidget*, Program& chosen) {
            chosen = program;
            return true;
        };
        // The file hook records title, folder and filter in asked and returns the prepared copy,
        // so the test can check what the import asked for.
        h.chooseFile = [this, file](QWidget*, const QString& title, const QString& folder, const QString& filter) {
            asked << title << folder << filter;
            return file;
        };
        // The show hook records the file name the window was asked to show, compared later with
        // the chosen file.
        h.showFile = [this](const QString& name) { shownFile = name; };
        h.run = std::move(work);
        SetImportDocOrderHooks(h);
    }

    // Column settings are written as column letters or names, and the price box is set before the
    // price column is typed.
    static void fill(TfrmImportDocOrder& w, const char* name, const char* unit, const char* quantity, const char* price,
                     bool importPrice)
    {
        w.edtName->setText(QString::fromUtf8(name));
        w.edtUnit->setText(QString::fromUtf8(unit));
        w.edtQuantity->setText(QString::fromUtf8(quantity));
        w.chkImportPrice->setChecked(importPrice);
        w.edtPrice->setText(QString::fromUtf8(price));
    }

    QStringList asked;
    QString shownFile;
};

// A case gives the fixture file, the reading route and whether prices are imported. The Excel
// route reads by lines and the Calc route reads by cells.
struct ReadCase {
    const char* name;
    const char* fixture;
    Program program;
    bool importPrice;
    QStringList lines; // TVR KOL UCH PROD of the request lines
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each entry is "TVR KOL UCH PROD". The by-lines route reads past the 50 empty rows to "Соль"
// (114), and the by-cells route stops at the gap, giving BeforeGap.
const QStringList AllLines{"111 12.5 45.5 45.5", "112 3 60.25 60.25", "113 10 120 120", "114 1 15 15"};
const QStringList BeforeGap = AllLines.mid(0, 3);

class OrderReadTest : public OrderImportTest, public ::testing::WithParamInterface<ReadCase> { };

// Hooks are set first. A new request for "Лютик" (212) runs the spreadsheet import through them,
// and saving writes the lines. Then the lines, where the file went and the columns kept for the
// buyer are checked.
TEST_P(OrderReadTest, RowsBecomeRequestLines)
{
    const ReadCase c = GetParam();
    const QString file = buyersFile(QString::fromUtf8(c.fixture));
    QString moved;
    hooks(c.program, file, [&](TfrmImportDocOrder& w) {
        // The window names the request's buyer under the caption "Поставщик".
        EXPECT_EQ(w.memInfo->toPlainText(), "Поставщик: Лютик");
        fill(w, "A", "B", "C", "D", c.importPrice);
        w.btnProcess->click();
        // A successful Process accepts the window, and the recorded messages are printed if it
        // does not.
        EXPECT_EQ(w.result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
        // Where the file went is read inside the hook, while the window is still at hand.
        moved = w.movedTo();
    });
    auto* editor = startRequest(QStringLiteral("Лютик"));
    const int key = editor->documentKey();
    editor->mnitImportSpreadsheet->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(shownFile, file);
    // ASSERT stops the test before asked[2] is read if fewer than three arguments were recorded.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0], "Выберите Excel файл");
    // The file filter follows the route: Calc offers *.ods and Excel offers *.xlsx.
    EXPECT_TRUE(asked[2].contains(c.program == Program::Calc ? "*.ods" : "*.xlsx"));
    saveEditor(editor);

    QStringList lines;
    for (const QStringList& row :
         store.rows(QStringLiteral("SELECT TVR,KOL,UCH,PROD,KOL2,INT1 FROM DETAIL WHERE LKOP=%1 ORDER BY PRKEY").arg(key))) {
        // Each imported line starts with KOL2 0 and INT1 1, like a line typed in the editor.
        EXPECT_EQ(row.mid(4).join(' '), "0 1");
        lines << row.mid(0, 4).join(' ');
    }
    QStringList expected = c.lines;
    // Without price import each expected line keeps TVR and KOL and gets 0 prices: "111 12.5 45.5
    // 45.5" becomes "111 12.5 0 0".
    if (!c.importPrice) {
        // No stock and no price list: the prices stay 0.
        for (QString& line : expected)
            line = line.section(' ', 0, 1) + " 0 0";
    }
    EXPECT_EQ(lines, expected);

    // The file went into the program's own folder; the buyer keeps the columns.
    EXPECT_FALSE(QFileInfo::exists(file));
    // The file is moved under ImportTresh with its own name when no file of that name is there
    // yet.
    EXPECT_EQ(moved, root.file("ImportTresh/" + QString::fromUtf8(c.fixture)));
    EXPECT_TRUE(QFileInfo::exists(moved));
    // The buyer's column settings are list values in PARTS.ETC of buyer 212, and price import is
    // stored as "Y" or "N".
    const QString etc = dm->ReadFieldText("PARTS", "ETC", 212);
    EXPECT_EQ(ReadListValue(etc, "DO_TVRNAME") + ReadListValue(etc, "DO_EI") + ReadListValue(etc, "DO_KOL")
                  + ReadListValue(etc, "DO_PRODPRICE") + ReadListValue(etc, "DO_ImportProdPrice"),
              QStringLiteral("ABCD") + (c.importPrice ? "Y" : "N"));
    // Both the source folder and the import folder are remembered as the folder the file came
    // from.
    EXPECT_EQ(StoreOptions(*dm).Import_SourceDir(), root.file("mail"));
    EXPECT_EQ(StoreOptions(*dm).Import_ImportDir(), root.file("mail"));
}

// Each format is read by both routes. OdsByLines and XlsByCells import without prices, which
// covers the zero-price path on both routes.
INSTANTIATE_TEST_SUITE_P(Files, OrderReadTest,
                         ::testing::Values(ReadCase{"XlsxByLines", "waybill.xlsx", Program::Excel, true, AllLines},
                                           ReadCase{"XlsxByCells", "waybill.xlsx", Program::Calc, true, BeforeGap},
                                           ReadCase{"OdsByLines", "waybill.ods", Program::Excel, false, AllLines},
                                           ReadCase{"OdsByCells", "waybill.ods", Program::Calc, true, BeforeGap},
                                           ReadCase{"XlsByLines", "waybill.xls", Program::Excel, true, AllLines},
                                           ReadCase{"XlsByCells", "waybill.xls", Program::Calc, false, BeforeGap}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A quantity setting that is no column is refused with one error, and the window stays open until
// Exit. The request gets no lines and the file stays in place.
TEST_F(OrderImportTest, BadColumnsAreRefusedAndTheWindowStays)
{
    const QString file = buyersFile("waybill.xlsx");
    bool stayed = false;
    hooks(Program::Excel, file, [&](TfrmImportDocOrder& w) {
        // Remove is switched off here, and the setting is saved as Import_RemoveWhenDoneFlag
        // false, checked below.
        w.chkRemove->setChecked(false);
        fill(w, "A", "B", "количество", "D", false);
        w.btnProcess->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].caption, "Ошибка!");
        EXPECT_EQ(messages.shown[0].text, "Неправильно указаны необходимые колонки!");
        // The result is read before Exit, which closes the window.
        stayed = w.result() != QDialog::Accepted;
        w.btnExit->click();
    });
    auto* editor = startRequest(QStringLiteral("Ромашка"));
    editor->mnitImportSpreadsheet->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(editor->frmDetailMain->qryDetail->rowCount(), 0);
    // "Выход" keeps the file where it was and the columns typed.
    EXPECT_TRUE(QFileInfo::exists(file));
    // The settings are saved under the request's buyer, 211, even though they were refused.
    EXPECT_EQ(ReadListValue(dm->ReadFieldText("PARTS", "ETC", 211), "DO_KOL"), "количество");
    EXPECT_EQ(StoreOptions(*dm).Import_RemoveWhenDoneFlag(), false);
    closeEditor(editor);
}

// The first import stores A, an empty unit, C and D with prices for "Лютик", and the second window
// must open with those values. Both copies have the same name, so the second move has to find a
// free one.
TEST_F(OrderImportTest, NextImportStartsWithTheBuyersColumnsAndKeepsEarlierFiles)
{
    const QString first = buyersFile("waybill.ods");
    hooks(Program::Calc, first, [&](TfrmImportDocOrder& w) {
        fill(w, "A", "", "C", "D", true);
        w.btnProcess->click();
    });
    auto* editor = startRequest(QStringLiteral("Лютик"));
    editor->mnitImportSpreadsheet->trigger();

    const QString second = buyersFile("waybill.ods");
    QString moved;
    hooks(Program::Calc, second, [&](TfrmImportDocOrder& w) {
        // The joined text "ACD" shows that the unit setting stayed empty.
        EXPECT_EQ(w.edtName->text() + w.edtUnit->text() + w.edtQuantity->text() + w.edtPrice->text(), "ACD");
        EXPECT_TRUE(w.chkImportPrice->isChecked());
        // The price column is shown because price import is on; isVisibleTo holds even before the
        // window is on screen.
        EXPECT_TRUE(w.edtPrice->isVisibleTo(&w));
        EXPECT_TRUE(w.chkRemove->isChecked());
        SaveScreen(w, QStringLiteral("order-import"));
        w.btnProcess->click();
        moved = w.movedTo();
    });
    editor->mnitImportSpreadsheet->trigger();
    // The file of the same name moved before is not overwritten.
    EXPECT_EQ(moved, root.file("ImportTresh/waybill (2).ods"));
    EXPECT_TRUE(QFileInfo::exists(root.file("ImportTresh/waybill.ods")));
    // Six lines come from two by-cells imports of the three lines before the gap.
    EXPECT_EQ(editor->frmDetailMain->qryDetail->rowCount(), 6);
    closeEditor(editor);
}

// Each of the four import entries is shown and enabled while the option is unset. Setting
// "Option.DisableFTPBuffer" to "-1" hides the FTP entry and keeps the local one.
TEST_F(OrderImportTest, ExchangeBufferImportIsOfferedUnlessSwitchedOff)
{
    auto* editor = open<TfrmDocOrder>(800);
    EXPECT_TRUE(editor->actImport->isVisible());
    EXPECT_TRUE(editor->mnitImportSpreadsheet->isEnabled());
    for (QAction* item : {editor->mnitImportLocal, editor->mnitImportFtp, editor->mnitImportFlash}) {
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->isEnabled());
    }
    closeEditor(editor);
    WriteStoreOption(*dm, "Option.DisableFTPBuffer", "-1");
    editor = open<TfrmDocOrder>(800);
    EXPECT_FALSE(editor->mnitImportFtp->isVisible());
    EXPECT_TRUE(editor->mnitImportLocal->isVisible());
    closeEditor(editor);
}

struct NameCase {
    const char* setting;
    const char* name;
};

// ImportedName joins column letters and quoted texts that are separated by "+". The callback
// returns a cell by column number starting at 1, so A is "7".
TEST(OrderImportNames, NameIsMadeOfColumnsAndQuotedTexts)
{
    // Letters match in either case ("b"), a column past the row gives an empty part, and an empty
    // setting gives an empty name.
    const NameCase cases[] = {
        {"B", "Мука"},
        {"b+\" \"+C", "Мука пшеничная"},
        {"\"[\"+A+\"]\"", "[7]"},
        {"B+C", "Мукапшеничная"},
        {"B+ZZZ+C", "Мукапшеничная"},
        {"", ""},
    };
    const QStringList cells{"7", "Мука", "пшеничная"};
    for (const NameCase& c : cases) {
        const QString name
            = sheets::ImportedName(QString::fromUtf8(c.setting), [&](int column) { return cells.value(column - 1); });
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.setting;
    }
    // A single column must be a valid one; with "+" the name is not checked.
    const auto Columns = [](const char* name, const char* unit, const char* quantity, const char* price, bool withPrice) {
        sheets::ImportColumns c;
        c.name = QString::fromUtf8(name);
        c.unit = QString::fromUtf8(unit);
        c.quantity = QString::fromUtf8(quantity);
        c.price = QString::fromUtf8(price);
        c.withPrice = withPrice;
        return c;
    };
    // The unit may be empty and the quantity may be given as a number. An empty price column is
    // refused even with price import off.
    EXPECT_TRUE(sheets::ImportColumnsValid(Columns("B", "", "3", "D", false)));
    EXPECT_FALSE(sheets::ImportColumnsValid(Columns("Имя", "", "3", "D", false)));
    EXPECT_TRUE(sheets::ImportColumnsValid(Columns("Имя+B", "", "3", "D", false)));
    EXPECT_FALSE(sheets::ImportColumnsValid(Columns("B", "", "3", "", false)));
}

} // namespace
