#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"
#include "sheets/Spreadsheet.h"
#include "support/Screens.h"
#include "support/StoreTest.h"

#include "Vocs/ImportTvr.h"
#include "Vocs/Vocs.h"
#include "Vocs/VocsTvr.h"
#include "trade/GoodsImport.h"
#include "widgets/BackgroundRead.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using sheets::SpreadsheetProgram;

namespace {

QString DataFile(const char* name)
{
    return QStringLiteral(PANTRIX_TESTS_DIR "/sheets/data/") + QString::fromUtf8(name);
}

const QString LongName = QString(300, QChar(u'Я'));

} // namespace

// Writes goods.xlsx and goods.ods beside the spreadsheet fixtures (run by hand
// with --gtest_also_run_disabled_tests after a change of the list; goods.xls
// comes from make_xls.py with the same rows).
TEST(GoodsImportFixtures, DISABLED_MakeFixtures)
{
    for (SpreadsheetProgram p : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        sheets::Spreadsheet s(p);
        s.NewDocument();
        s.SetSheetName(QStringLiteral("Товары"));
        s.SetText(0, 0, QStringLiteral("Товар"));
        s.SetText(0, 1, QStringLiteral("Ед. изм"));
        s.SetText(0, 2, QStringLiteral("Цена"));
        s.SetText(1, 0, QStringLiteral("Ручка \"Шариковая\""));
        s.SetText(1, 1, QStringLiteral("упаковка большая"));
        s.SetNumber(1, 2, 12.5);
        s.SetText(2, 0, LongName);
        s.SetText(2, 1, QStringLiteral("шт"));
        s.SetNumber(2, 2, 1);
        s.SetText(3, 0, QStringLiteral("Тетрадь"));
        s.SetNumber(3, 2, 3);
        s.SetText(54, 0, QStringLiteral("Ластик"));
        s.SetText(54, 1, QStringLiteral("шт"));
        s.SetNumber(54, 2, 2);
        s.SaveAs(DataFile("goods") + s.fileExtension());
    }
}

TEST(GoodsImportColumns, DesignationsAsTheUserTypesThem)
{
    struct Case {
        const char* name;
        const char* unit;
        int nameColumn, unitColumn;
    };
    for (const Case& c : {Case{"b", "", 2, 0}, Case{"27", "AA", 27, 27}, Case{" A ", "az", 1, 52}, Case{"BA", "3", 53, 3}}) {
        SCOPED_TRACE(c.name);
        const auto columns = trade::ImportColumnsOf(QString::fromUtf8(c.name), QString::fromUtf8(c.unit));
        ASSERT_TRUE(columns);
        EXPECT_EQ(columns->name, c.nameColumn);
        EXPECT_EQ(columns->unit, c.unitColumn);
    }
    for (const auto& [name, unit] : {std::pair{"", ""}, std::pair{"Ж", ""}, std::pair{"A", "1B"}, std::pair{"ABC", ""}})
        EXPECT_FALSE(trade::ImportColumnsOf(QString::fromUtf8(name), QString::fromUtf8(unit))) << name << unit;
}

class GoodsImportTest : public StoreTest {
protected:
    void TearDown() override
    {
        ImportTvrModal::SetChooser({});
        VocsModal::SetRunner({});
        StoreTest::TearDown();
    }

    // Runs the import from the goods catalog's "Импорт" with the file, the
    // route and the designations typed.
    void importFromCatalog(const char* file, SpreadsheetProgram route, const QString& name, const QString& unit)
    {
        ImportTvrModal::SetChooser([=](QWidget*, const QString&, SpreadsheetProgram& program, QString& chosen) {
            program = route;
            chosen = DataFile(file);
            return true;
        });
        VocsModal::SetRunner([&](QWidget& window) {
            auto& import = dynamic_cast<TfrmImportTvr&>(window);
            EXPECT_EQ(import.windowTitle(), "Импорт товара");
            import.edtName->setText(name);
            import.edtUnit->setText(unit);
            import.btnProcess->click();
        });
        TfrmVocsTvr page(*dm);
        page.actImport->trigger();
    }

    QList<QStringList> goods() const { return store.rows(QStringLiteral("SELECT LNAM, EI FROM TVR ORDER BY PRKEY")); }
};

class GoodsImportFiles : public GoodsImportTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(GoodsImportFiles, CalcRouteTakesRowsWithNameAndUnitUntilTheGap)
{
    importFromCatalog(GetParam(), SpreadsheetProgram::Calc, QStringLiteral("a"), QStringLiteral("B"));
    // The heading is a row with both texts; the row without a unit and the row
    // after 50 empty rows are not taken; the unit is cut to 8 characters, the name to 255.
    EXPECT_EQ(goods(),
              (QList<QStringList>{{"Товар", "Ед. изм"}, {"Ручка \"Шариковая\"", "упаковка"}, {LongName.left(255), "шт"}}));
}

TEST_P(GoodsImportFiles, ExcelRouteTakesEveryLine)
{
    importFromCatalog(GetParam(), SpreadsheetProgram::Excel, QStringLiteral("1"), QStringLiteral("b"));
    const QList<QStringList> made = goods();
    ASSERT_EQ(made.size(), 55);
    EXPECT_EQ(made[0], (QStringList{"Товар", "Ед. изм"}));
    // Quoted in the text, with its inner quotes doubled: taken back as it was.
    EXPECT_EQ(made[1], (QStringList{"Ручка \"Шариковая\"", "упаковка"}));
    EXPECT_EQ(made[2], (QStringList{LongName.left(255), "шт"}));
    EXPECT_EQ(made[3], (QStringList{"Тетрадь", ""}));
    EXPECT_EQ(made[10], (QStringList{"", ""}));
    EXPECT_EQ(made[54], (QStringList{"Ластик", "шт"}));
}

TEST_P(GoodsImportFiles, CalcRouteWithoutAUnitColumnTakesNamedRows)
{
    importFromCatalog(GetParam(), SpreadsheetProgram::Calc, QStringLiteral("A"), QString());
    // The gap still ends the reading: the row after 50 empty ones is not taken.
    EXPECT_EQ(goods(),
              (QList<QStringList>{{"Товар", ""}, {"Ручка \"Шариковая\"", ""}, {LongName.left(255), ""}, {"Тетрадь", ""}}));
}

INSTANTIATE_TEST_SUITE_P(Files, GoodsImportFiles, ::testing::Values("goods.xlsx", "goods.ods", "goods.xls"),
                         [](const auto& info) { return QString::fromUtf8(info.param).replace('.', '_').toStdString(); });

TEST_F(GoodsImportTest, WrongDesignationKeepsTheWindowOpen)
{
    ImportTvrModal::SetChooser([](QWidget*, const QString&, SpreadsheetProgram& program, QString& chosen) {
        program = SpreadsheetProgram::Excel;
        chosen = DataFile("goods.xlsx");
        return true;
    });
    VocsModal::SetRunner([&](QWidget& window) {
        auto& import = dynamic_cast<TfrmImportTvr&>(window);
        import.edtName->setText(QStringLiteral("1"));
        import.edtUnit->setText(QStringLiteral("Ё"));
        import.btnProcess->click();
        EXPECT_TRUE(import.isVisible());
        EXPECT_EQ(messages.texts(), QStringList{"Неправильно указаны необходимые колонки!"});
        SaveScreen(import, QStringLiteral("goods-import"));
        import.btnExit->click();
    });
    EXPECT_TRUE(TfrmImportTvr::Run(*dm, nullptr));
    EXPECT_TRUE(goods().isEmpty());
}

// "Отмена" of the progress window stops the import after its first line: the
// import is one transaction, so no item stays, as the message says; the
// window stays open and the import runs again to its end.
TEST_F(GoodsImportTest, CancelledImportLeavesNoGoodsAndTheWindowOpen)
{
    for (SpreadsheetProgram route : {SpreadsheetProgram::Excel, SpreadsheetProgram::Calc}) {
        SCOPED_TRACE(int(route));
        store.exec(QStringLiteral("DELETE FROM TVR"));
        messages.clear();
        ImportTvrModal::SetChooser([=](QWidget*, const QString&, SpreadsheetProgram& program, QString& chosen) {
            program = route;
            chosen = DataFile("goods.xlsx");
            return true;
        });
        QStringList captions;
        bool cancel = true;
        SetReadProgressDelay(0);
        SetReadProgressHook([&](TfrmReadProgress& progress) {
            captions.append(progress.windowTitle());
            if (cancel)
                progress.btnCancel->click();
        });
        VocsModal::SetRunner([&](QWidget& window) {
            auto& import = dynamic_cast<TfrmImportTvr&>(window);
            import.edtName->setText(QStringLiteral("A"));
            import.edtUnit->setText(QStringLiteral("B"));
            import.btnProcess->click();
            EXPECT_TRUE(import.isVisible());
            EXPECT_EQ(messages.texts(), QStringList{"Импорт прерван. Товары из файла не добавлены."});
            EXPECT_EQ(import.lblStatus->text(), "Импорт прерван");
            EXPECT_TRUE(goods().isEmpty());
            cancel = false;
            import.btnProcess->click();
            EXPECT_FALSE(import.isVisible());
        });
        EXPECT_TRUE(TfrmImportTvr::Run(*dm, nullptr));
        SetReadProgressHook(nullptr);
        SetReadProgressDelay(300);
        EXPECT_EQ(captions, (QStringList{"Импорт товара...", "Импорт товара..."}));
        EXPECT_EQ(goods().size(), route == SpreadsheetProgram::Excel ? 55 : 3);
        // The cancelled run's message, and the Calc route's row without a unit.
        EXPECT_EQ(messages.texts().size(), route == SpreadsheetProgram::Excel ? 1 : 2);
    }
}

// The import says what it made and why it left rows out; when it made
// nothing it names the sheet and the columns and the window stays open.
TEST_F(GoodsImportTest, TheImportTellsWhatItMadeAndWhatItLeftOut)
{
    const struct {
        SpreadsheetProgram route;
        const char* name;
        const char* unit;
        QString told;
        int made;
    } cases[] = {
        {SpreadsheetProgram::Excel, "A", "B", {}, 55},
        {SpreadsheetProgram::Calc, "a", "B", QStringLiteral("Добавлено товаров: 3.\rНе взяты строки: без единицы измерения — 1."),
         3},
        {SpreadsheetProgram::Calc, "h", "",
         QStringLiteral("В файле не найдено ни одной строки товара.\rПросмотрен лист «Товары», колонки: наименование — H.\r"
                        "В этих колонках нет ни одного значения."),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.exec(QStringLiteral("DELETE FROM TVR"));
        messages.clear();
        bool open = false;
        ImportTvrModal::SetChooser([&](QWidget*, const QString&, SpreadsheetProgram& program, QString& chosen) {
            program = c.route;
            chosen = DataFile("goods.xlsx");
            return true;
        });
        VocsModal::SetRunner([&](QWidget& window) {
            auto& import = dynamic_cast<TfrmImportTvr&>(window);
            import.show();
            import.edtName->setText(QString::fromUtf8(c.name));
            import.edtUnit->setText(QString::fromUtf8(c.unit));
            import.btnProcess->click();
            open = import.isVisible();
            import.close();
        });
        EXPECT_TRUE(TfrmImportTvr::Run(*dm, nullptr));
        EXPECT_EQ(messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        EXPECT_EQ(int(goods().size()), c.made);
        EXPECT_EQ(open, c.made == 0);
    }
}

TEST_F(GoodsImportTest, WaybillSheetByBothRoutes)
{
    const sheets::SheetBook book = sheets::ReadSpreadsheetFile(DataFile("waybill.ods"));
    const trade::ImportColumns columns{1, 2};
    EXPECT_EQ(trade::ImportGoodsCells(*dm, book.sheets.front(), columns), 4); // the heading and three lines
    EXPECT_EQ(trade::ImportGoodsLines(*dm, sheets::TabSeparatedLines(book), columns), 55);
    EXPECT_EQ(goods()[6], (QStringList{"Сахар \"Белый\"", "кг"}));
}

TEST_F(GoodsImportTest, TextLinesAsTheSheetSavesThem)
{
    const QStringList lines{
        QStringLiteral("Наименование\tЕд."), // a heading is an item too
        QStringLiteral("\"Кабель \"\"ВВГ\"\" 3x2,5\"\tметр погонный\tлишнее"), // quoted, doubled inner quotes; unit cut
        QStringLiteral("Болт М6|М8\tшт"), // "|" is part of the name
        QStringLiteral("Гайка"), // no unit field at all
        QString(), // an empty line: an empty item
    };
    EXPECT_EQ(trade::ImportGoodsLines(*dm, lines, trade::ImportColumns{1, 2}), 5);
    EXPECT_EQ(goods(),
              (QList<QStringList>{
                  {"Наименование", "Ед."}, {"Кабель \"ВВГ\" 3x2,5", "метр пог"}, {"Болт М6|М8", "шт"}, {"Гайка", ""}, {"", ""}}));
}
