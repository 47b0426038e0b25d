// Waybills as suppliers' programs write them: texts stored inline in .xlsx
// cells, .xls formula cells, currency and percent formats, dates, and prices
// written as text; read through both reading routes of the imports.

#include "SheetTestData.h"

#include "sheets/FormatCode.h"
#include "sheets/ImportRows.h"
#include "sheets/ReadRoutes.h"
#include "sheets/SheetReader.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QVariant>

using namespace sheets;

namespace {

class RussianLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

QString Rows(const QList<ImportedRow>& rows)
{
    QStringList out;
    for (const ImportedRow& r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.name, r.unit, r.quantity.toPlainText(), r.price.toPlainText(), r.salePrice.toPlainText(), r.code);
    return out.join(QLatin1Char('\n'));
}

QString Cells(const QList<NoNumberCell>& cells)
{
    QStringList out;
    for (const NoNumberCell& c : cells)
        out << QStringLiteral("%1:%2 %3").arg(c.row).arg(c.column).arg(c.text);
    return out.join(QLatin1Char('\n'));
}

ImportColumns WaybillColumns()
{
    ImportColumns c;
    c.name = QStringLiteral("A");
    c.unit = QStringLiteral("B");
    c.quantity = QStringLiteral("C");
    c.price = QStringLiteral("D");
    c.withPrice = true;
    c.waybill = true;
    c.salePrice = QStringLiteral("E");
    c.code = QStringLiteral("F");
    return c;
}

// A sheet "Накладная" of the rows given: numbers as numbers, texts as texts,
// empty texts left out.
SheetBook BookOf(std::initializer_list<QVariantList> rows)
{
    SheetBook book;
    Sheet& sheet = book.sheets.emplace_back();
    sheet.name = QStringLiteral("Накладная");
    int r = 0;
    for (const QVariantList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            if (v.typeId() != QMetaType::QString)
                sheet.at(r, c) = Cell{Cell::Type::Number, 0, v.toDouble(), {}, {}, false};
            else if (!v.toString().isEmpty())
                sheet.at(r, c) = Cell{Cell::Type::Text, 0, 0, v.toString(), {}, false};
        }
        ++r;
    }
    return book;
}

// A waybill's name, quantity and price in columns A, B and C.
ImportColumns ColumnsABC()
{
    ImportColumns columns;
    columns.name = QStringLiteral("A");
    columns.quantity = QStringLiteral("B");
    columns.price = QStringLiteral("C");
    columns.withPrice = true;
    columns.waybill = true;
    return columns;
}

using SupplierFiles = RussianLocale;

TEST_F(SupplierFiles, InlineTextsFormatsAndFormulasOfAnXlsx)
{
    const SheetBook book = ReadSpreadsheetFile(SheetDataDir() + QStringLiteral("/inline.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1u);
    const QStringList lines = TabSeparatedLines(book);
    ASSERT_GE(lines.size(), 5);
    // Texts stored in the cells themselves, a run-split text joined, the
    // rouble sign and the escaped blank shown, percent and date as shown.
    EXPECT_EQ(lines[0], "Наименование\tЕд.\tКол-во\tЦена\tРек. цена\tКод\tСкидка\tДата");
    EXPECT_EQ(
        lines[1],
        QStringLiteral(
            "Мука пшеничная «Экстра»\tкг\t12,5\t1\u00A0234,50 ₽\t1\u00A0500,00 ₽\t4601234500012\t5,00%\t")
            + DisplayText(book, book.sheets[0].cell(1, 7)));
    EXPECT_EQ(CellText(book.sheets[0], 2, 0), "Сахар \"Белый\"");
    EXPECT_EQ(DisplayText(book, book.sheets[0].cell(2, 3)), QStringLiteral("60,25 ₽"));

    QList<NoNumberCell> noNumber;
    EXPECT_EQ(Rows(ReadImportRowsByLines(book, WaybillColumns(), &noNumber)),
              "Мука пшеничная «Экстра»|кг|12.5|1234.5|1500|4601234500012\n"
              "Сахар \"Белый\"|кг|3|60.25|0|4601234500029\n"
              "Масло сливочное|шт|10|120|0|");
    EXPECT_EQ(Cells(noNumber), "5:4 БЕСПЛАТНО");
    noNumber.clear();
    EXPECT_EQ(Rows(ReadImportRowsByCells(book, WaybillColumns(), &noNumber)),
              "Мука пшеничная «Экстра»|кг|12.5|1234.5|1500|4601234500012\n"
              "Сахар \"Белый\"|кг|3|60.25|0|4601234500029\n"
              "Масло сливочное|шт|10|120|0|");
    EXPECT_EQ(Cells(noNumber), "5:4 бесплатно");
}

TEST_F(SupplierFiles, FormulaCellsOfAnXlsKeepTheirResults)
{
    const SheetBook book = ReadSpreadsheetFile(SheetDataDir() + QStringLiteral("/formulas.xls"));
    ImportColumns c = WaybillColumns();
    c.salePrice.clear();
    c.code.clear();
    const QString expected = "Мука пшеничная «Экстра»|кг|12.5|45.5|0|\n"
                             "Сахар \"Белый\"|кг|3|60.25|0|\n"
                             "Масло сливочное|шт|10|120|0|";
    EXPECT_EQ(Rows(ReadImportRowsByLines(book, c)), expected);
    EXPECT_EQ(Rows(ReadImportRowsByCells(book, c)), expected);
}

// Waybills saved by other programs than ours and LibreOffice (see
// data/make_openpyxl.py and data/make_sheetjs.js): a heading row, three goods
// lines and a total row without a quantity, its name a text formula in the
// files of SheetJS; each route reads the three lines.
TEST_F(SupplierFiles, WaybillsOfOtherWritersReadByBothRoutes)
{
    const ImportColumns columns = ColumnsABC();
    const QString expected = "Мука пшеничная «Экстра»||12.5|45.5|0|\n"
                             "Сахар \"Белый\"||3|60.25|0|\n"
                             "Масло сливочное||10|120|0|";
    for (const char* file : {"openpyxl.xlsx", "sheetjs.xlsx", "sheetjs-sst.xlsx", "sheetjs.xls"}) {
        SCOPED_TRACE(file);
        SheetBook book;
        ASSERT_NO_THROW(book = ReadSpreadsheetFile(SheetDataDir() + u'/' + QLatin1String(file)));
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.sheets[0].name, QStringLiteral("Накладная"));
        EXPECT_EQ(CellText(book.sheets[0], 4, 0), QStringLiteral("Итого"));
        EXPECT_EQ(Rows(ReadImportRowsByLines(book, columns)), expected);
        EXPECT_EQ(Rows(ReadImportRowsByCells(book, columns)), expected);
    }
}

TEST_F(SupplierFiles, NumberFormatsAsShown)
{
    struct Case {
        const char* code;
        double value;
        const char* shown;
    } cases[] = {
        {"#,##0.00\\ [$\u20bd-419]", 1234.5, "1\u00A0234,50 ₽"},
        {"#,##0.00\\ \"р.\"", 12, "12,00 р."},
        {"[$-419]#,##0.00", 7.5, "7,50"},
        {"#,##0.00_);[Red]\\(#,##0.00\\)", -3, "(3,00)"},
        {"0%", 0.25, "25%"},
        {"0.00%", 0.125, "12,50%"},
        {"General", 2.5, "2,5"},
        {"dd.mm.yyyy", 46000, "09.12.2025"},
    };
    for (const Case& c : cases) {
        SheetBook book;
        CellStyle style;
        style.numberFormat = QString::fromUtf8(c.code);
        Cell cell;
        cell.type = Cell::Type::Number;
        cell.number = c.value;
        cell.style = book.styleIndex(style);
        EXPECT_EQ(DisplayText(book, cell), QString::fromUtf8(c.shown)) << c.code;
    }
}

TEST_F(SupplierFiles, PricesAsSuppliersWriteThem)
{
    struct Case {
        const char* text;
        bool read;
        const char* value;
    } cases[] = {
        {"1 234,50 ₽", true, "1234.5"}, {"120,00 руб.", true, "120"}, {"$15.75", true, "15.75"}, {"-5,5 грн", true, "-5.5"},
        {"бесплатно", false, "0"},        {"12-15", false, "0"},        {"", false, "0"},          {"3/4", false, "0"},
    };
    for (const Case& c : cases) {
        Money value;
        EXPECT_EQ(ReadShownNumber(QString::fromUtf8(c.text), value), c.read) << c.text;
        EXPECT_EQ(value.toPlainText(), c.value) << c.text;
    }
}

// Only a row with a name and a quantity tells a price that is no number: a
// total row ("ИТОГО:" where the prices are, the quantities summed), a heading
// or a row without a quantity is left out without a word, by both routes.
TEST_F(SupplierFiles, OnlyGoodsLinesTellPricesThatAreNoNumber)
{
    const SheetBook book = BookOf({
        {"Наименование", "Кол-во", "Цена"},
        {"Мука", 10, 45.5},
        {"Сахар", 3, "договорная"},
        {"", 13, "ИТОГО:"},
        {"Доставка", "", "по счету"},
        {"ИТОГО:", 13, ""},
    });
    const ImportColumns columns = ColumnsABC();
    QList<NoNumberCell> noNumber;
    EXPECT_EQ(Rows(ReadImportRowsByLines(book, columns, &noNumber)), "Мука||10|45.5|0|");
    EXPECT_EQ(Cells(noNumber), "3:3 ДОГОВОРНАЯ");
    noNumber.clear();
    EXPECT_EQ(Rows(ReadImportRowsByCells(book, columns, &noNumber)), "Мука||10|45.5|0|");
    EXPECT_EQ(Cells(noNumber), "3:3 договорная");
}

// Every reading says what it took and why it left rows out; a file that gave
// no goods line names the sheet and the columns looked at. Both routes count
// alike.
TEST_F(SupplierFiles, AReadingTellsWhatItTookAndWhatItLeftOut)
{
    const struct {
        const char* what;
        SheetBook book;
        const char* quantity;
        QString told;
    } cases[] = {
        {"every row a line", BookOf({{"Мука", 10, 45.5}, {"Сахар", 3, 60}}), "B", {}},
        {"a heading, a total row, no price, an empty row",
         BookOf({{"Наименование", "Кол-во", "Цена"}, {"Мука", 10, 45.5}, {"Сахар", 3, "договорная"}, {}, {"", 13, 105.5}}), "B",
         QStringLiteral("Прочитано строк товара: 1.\rНе взяты строки: без числа в колонке количества — 1, без наименования — 1, "
                        "без закупочной цены — 1.")},
        {"the quantity looked for in the wrong column",
         BookOf({{"Наименование", "Кол-во", "Цена"}, {"Мука", 10, 45.5}, {"Сахар", 3, 60}}), "d",
         QStringLiteral("В файле не найдено ни одной строки товара.\rПросмотрен лист «Накладная», колонки: наименование — A, "
                        "количество — D, закупочная цена — C.\rНе взяты строки: без числа в колонке количества — 3.")},
        {"columns with nothing in them", BookOf({{"", "", "", "Мука", 10, 45.5}}), "B",
         QStringLiteral("В файле не найдено ни одной строки товара.\rПросмотрен лист «Накладная», колонки: наименование — A, "
                        "количество — B, закупочная цена — C.\rВ этих колонках нет ни одного значения.")},
    };
    for (const auto& c : cases) {
        ImportColumns columns = ColumnsABC();
        columns.quantity = QString::fromUtf8(c.quantity);
        ImportTally byLines;
        ImportTally byCells;
        const int lines = int(ReadImportRowsByLines(c.book, columns, nullptr, &byLines).size());
        const int cells = int(ReadImportRowsByCells(c.book, columns, nullptr, &byCells).size());
        EXPECT_EQ(ImportTallyText(byLines, columns), c.told) << c.what;
        EXPECT_EQ(ImportTallyText(byCells, columns), c.told) << c.what;
        EXPECT_EQ(byLines.taken, lines) << c.what;
        EXPECT_EQ(byCells.taken, cells) << c.what;
    }
}

} // namespace
