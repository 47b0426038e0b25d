// Supplier waybills imported into an incoming document: files as suppliers'
// programs and LibreOffice write them, both reading routes, the goods
// matching remembered per supplier, goods made only when the catalog has
// none of that name, the prices of both store kinds, prices that are no
// number told, and giving up leaving the document as it was.

#include "IncomeEditorTestSupport.h"

#include "Doc/Import/ImportGoods.h"
#include "Doc/Income/ImportPrihNakl.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "support/Screens.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString DataFile(const QString& name)
{
    return QStringLiteral(PANTRIX_TESTS_DIR "/sheets/data/") + name;
}

// The supplier "Молокозавод" (201) sends waybills; "Масло сливочное" is in
// the catalog already, with a stock-card price of 130.
class WaybillImport : public IncomeEditorTest {
protected:
    explicit WaybillImport(int priceKind = 0) : IncomeEditorTest(priceKind) { }

    void SetUp() override
    {
        IncomeEditorTest::SetUp();
        store.exec(
            {QStringLiteral(
                 "INSERT INTO TVR (PRKEY,LNAM,EI,TYP,PROD,LGROUP,USLUG,MINUS) VALUES (114,'Масло сливочное','шт',0,0,0,0,0)"),
             QStringLiteral("INSERT INTO KARTS (PRKEY,TVR,KOL,PROD) VALUES (114,114,0,130)"),
             QStringLiteral("SET GENERATOR TVR_PRKEY_GEN TO 1000"), QStringLiteral("SET GENERATOR IMPTVR_PRKEY_GEN TO 1000")});
        // The matching dialog: every name without goods made or found, then OK.
        TImportGoodsHooks goods;
        goods.run = [this](TfrmImportGoods& dialog) {
            matching = &dialog;
            if (onMatching)
                onMatching(dialog);
            else {
                dialog.btnCreate->click();
                dialog.btnOk->click();
            }
            matching = nullptr;
        };
        SetImportGoodsHooks(goods);
    }

    void TearDown() override
    {
        SetImportPrihNaklHooks({});
        SetImportGoodsHooks({});
        IncomeEditorTest::TearDown();
    }

    // A copy of the fixture in the mail folder.
    QString mailed(const QString& fixture)
    {
        QDir().mkpath(root.file("mail"));
        const QString copy = root.file("mail/" + fixture);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(DataFile(fixture), copy));
        return copy;
    }

    // Hooks choosing the program and the file; `work` fills the window.
    void hooks(ImportProgram program, const QString& file, std::function<void(TfrmImportPrihNakl&)> work)
    {
        TImportPrihNaklHooks h;
        h.chooseProgram = [program](QWidget*, ImportProgram& chosen) {
            chosen = program;
            return true;
        };
        h.chooseFile = [file](QWidget*, const QString&, const QString&, const QString&) { return file; };
        h.showFile = [](const QString&) {};
        h.run = std::move(work);
        SetImportPrihNaklHooks(h);
    }

    static void fill(TfrmImportPrihNakl& w, const char* sale = "E", const char* code = "F")
    {
        w.edtName->setText(QStringLiteral("A"));
        w.edtUnit->setText(QStringLiteral("B"));
        w.edtQuantity->setText(QStringLiteral("C"));
        w.edtPrice->setText(QStringLiteral("D"));
        w.edtSalePrice->setText(QString::fromUtf8(sale));
        w.edtCode->setText(QString::fromUtf8(code));
    }

    // A new incoming document of the supplier, the waybill imported into it.
    TfrmDocOperDetailIncome* importInto(const QString& supplier = QStringLiteral("Молокозавод"))
    {
        auto* editor = open<TfrmDocOperDetailIncome>();
        TypeText(editor->cmbPartner->lineEdit(), supplier);
        PressKey(editor->cmbPartner->lineEdit(), Qt::Key_Return);
        editor->mnitImportSpreadsheet->trigger();
        return editor;
    }

    // The document's lines as "goods name KOL UCH PROD", in order of entry.
    QStringList lines(int document) const
    {
        QStringList out;
        for (const QStringList& row :
             store.rows(QStringLiteral("SELECT T.LNAM,D.KOL,D.UCH,D.PROD FROM DETAIL D JOIN TVR T ON T.PRKEY=D.TVR "
                                       "WHERE D.LKOP=%1 ORDER BY D.PRKEY")
                            .arg(document)))
            out << row.join(' ');
        return out;
    }

    TfrmImportGoods* matching = nullptr;
    std::function<void(TfrmImportGoods&)> onMatching;
};

struct FileCase {
    const char* name;
    const char* fixture;
    ImportProgram program;
    QStringList lines;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Sale-price store: the recommended price where there is one, else the
// stock card's price (the butter's 130), else the purchase price.
const QStringList LoLines{"Мука пшеничная «Экстра» 12.5 45.5 60", "Сахар \"Белый\" 3 60.25 60.25", "Масло сливочное 10 120 130",
                          "Масло сливочное 2 118 130"};
const QStringList FormulaLines{"Мука пшеничная «Экстра» 12.5 45.5 45.5", "Сахар \"Белый\" 3 60.25 60.25",
                               "Масло сливочное 10 120 130"};
const QStringList InlineLines{"Мука пшеничная «Экстра» 12.5 1234.5 1500", "Сахар \"Белый\" 3 60.25 60.25",
                              "Масло сливочное 10 120 130"};

class WaybillFiles : public WaybillImport, public ::testing::WithParamInterface<FileCase> { };

TEST_P(WaybillFiles, LinesAndPricesReachTheDocument)
{
    const FileCase c = GetParam();
    const QString file = mailed(QString::fromUtf8(c.fixture));
    hooks(c.program, file, [&](TfrmImportPrihNakl& w) {
        EXPECT_EQ(w.memInfo->toPlainText(), "Поставщик: Молокозавод");
        fill(w);
        // Prices that are no number are told; the question's default goes on.
        w.btnProcess->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << messages.texts().join('|').toStdString();
    });
    auto* editor = importInto();
    const int key = editor->documentKey();
    EXPECT_EQ(lines(key), c.lines) << messages.texts().join('|').toStdString();
    // The open editor shows them, and saving keeps the header's sums.
    EXPECT_EQ(editor->frmDetailMain->qryDetail->rowCount(), c.lines.size());
    editor->actSave->trigger();
    settle();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DETAIL WHERE LKOP=%1").arg(key)), QString::number(c.lines.size()));
    // Goods made only for names the catalog did not have: the butter is 114.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVR WHERE LNAM='Масло сливочное'"), "1");
}

INSTANTIATE_TEST_SUITE_P(Files, WaybillFiles,
                         ::testing::Values(FileCase{"InlineXlsxByLines", "inline.xlsx", ImportProgram::Excel, InlineLines},
                                           FileCase{"InlineXlsxByCells", "inline.xlsx", ImportProgram::Calc, InlineLines},
                                           FileCase{"FormulasXlsByLines", "formulas.xls", ImportProgram::Excel, FormulaLines},
                                           FileCase{"LibreOfficeXlsxByLines", "lo-waybill.xlsx", ImportProgram::Excel, LoLines},
                                           FileCase{"LibreOfficeXlsxByCells", "lo-waybill.xlsx", ImportProgram::Calc, LoLines},
                                           FileCase{"LibreOfficeOdsByLines", "lo-waybill.ods", ImportProgram::Excel, LoLines},
                                           FileCase{"LibreOfficeOdsByCells", "lo-waybill.ods", ImportProgram::Calc, LoLines},
                                           FileCase{"LibreOfficeXlsByLines", "lo-waybill.xls", ImportProgram::Excel, LoLines},
                                           FileCase{"LibreOfficeXlsByCells", "lo-waybill.xls", ImportProgram::Calc, LoLines},
                                           FileCase{"LibreOfficeCsvByLines", "lo-waybill.csv", ImportProgram::Excel, LoLines}),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(WaybillImport, PairsAreRememberedPerSupplierAndShareAName)
{
    // First waybill: the flour is paired by hand with the milk, the rest made or found.
    hooks(ImportProgram::Calc, mailed("lo-waybill.ods"), [](TfrmImportPrihNakl& w) {
        fill(w);
        w.btnProcess->click();
    });
    TImportGoodsHooks goods;
    goods.pickGoods = [](QWidget*, const QString& caption, int& key) {
        EXPECT_EQ(caption, "Выберите внутренее название для товара: Мука пшеничная «Экстра»");
        key = 101;
        return true;
    };
    goods.run = [this](TfrmImportGoods& dialog) {
        SaveScreen(dialog, QStringLiteral("waybill-matching"));
        TDingerDataIntermediate& grid = dialog.dinGoods->data();
        EXPECT_EQ(grid.GetCellText(0, 0), "Импортируемое наименование");
        EXPECT_EQ(grid.GetCellColor(0, 0), 0x00F0CAA6u);
        EXPECT_EQ(grid.GetCellColor(1, 2), 0x00F0FBFFu);
        // The butter twice: one row each, neither paired yet.
        EXPECT_EQ(dialog.GoodsOfRow(3), -1);
        EXPECT_EQ(dialog.GoodsOfRow(4), -1);
        dialog.dinGoods->SetCurrentCell(0, dialog.RowOfName(QStringLiteral("Мука пшеничная «Экстра»")));
        dialog.btnChoose->click();
        EXPECT_EQ(grid.GetCellText(1, 1), "Молоко");
        dialog.btnCreate->click();
        // Both butter rows took the catalog's butter; the sugar was made.
        EXPECT_EQ(dialog.GoodsOfRow(3), 114);
        EXPECT_EQ(dialog.GoodsOfRow(4), 114);
        EXPECT_EQ(dialog.GoodsOfRow(2), 1001);
        dialog.btnOk->click();
    };
    SetImportGoodsHooks(goods);
    auto* editor = importInto();
    EXPECT_EQ(lines(editor->documentKey()),
              (QStringList{"Молоко 12.5 45.5 60", "Сахар \"Белый\" 3 60.25 60.25", "Масло сливочное 10 120 130",
                           "Масло сливочное 2 118 130"}));
    closeEditor(editor);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IMPTVR WHERE LPART=201"), "3");

    // Second waybill of the same supplier: every name is paired already.
    hooks(ImportProgram::Excel, mailed("lo-waybill.xlsx"), [](TfrmImportPrihNakl& w) {
        EXPECT_EQ(w.edtName->text() + w.edtPrice->text() + w.edtSalePrice->text(), "ADE");
        w.btnProcess->click();
    });
    goods.pickGoods = nullptr;
    goods.run = [](TfrmImportGoods& dialog) {
        for (int row = 1; row <= 4; ++row)
            EXPECT_NE(dialog.GoodsOfRow(row), -1) << row;
        EXPECT_EQ(dialog.dinGoods->data().GetCellText(1, 1), "Молоко");
        dialog.btnOk->click();
    };
    SetImportGoodsHooks(goods);
    editor = importInto();
    EXPECT_EQ(lines(editor->documentKey()).value(0), "Молоко 12.5 45.5 60");
    closeEditor(editor);

    // Another supplier has pairs of its own: nothing is paired for it.
    hooks(ImportProgram::Excel, mailed("lo-waybill.xlsx"), [](TfrmImportPrihNakl& w) {
        fill(w);
        w.btnProcess->click();
    });
    goods.run = [](TfrmImportGoods& dialog) {
        EXPECT_EQ(dialog.GoodsOfRow(1), -1);
        dialog.btnCreate->click();
        dialog.btnOk->click();
    };
    SetImportGoodsHooks(goods);
    editor = importInto(QStringLiteral("Хлебозавод"));
    EXPECT_EQ(lines(editor->documentKey()).value(0), "Мука пшеничная «Экстра» 12.5 45.5 60");
    closeEditor(editor);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVR WHERE LNAM LIKE 'Мука%'"), "1");
}

TEST_F(WaybillImport, LinesLeftWithoutGoodsAndGivingUp)
{
    // Only the flour is paired: the other lines stay out of the document.
    hooks(ImportProgram::Calc, mailed("lo-waybill.ods"), [](TfrmImportPrihNakl& w) {
        fill(w);
        w.btnProcess->click();
    });
    TImportGoodsHooks goods;
    goods.pickGoods = [](QWidget*, const QString&, int& key) {
        key = 101;
        return true;
    };
    goods.run = [](TfrmImportGoods& dialog) {
        dialog.dinGoods->SetCurrentCell(1, 1);
        dialog.btnChoose->click();
        dialog.btnOk->click();
    };
    SetImportGoodsHooks(goods);
    auto* editor = importInto();
    EXPECT_EQ(lines(editor->documentKey()), (QStringList{"Молоко 12.5 45.5 60"}));
    // The rows left out are told at the end: the heading and the total row.
    EXPECT_EQ(messages.texts(), QStringList{"Прочитано строк товара: 4.\rНе взяты строки: без числа в колонке количества — 2."});
    messages.clear();
    closeEditor(editor);

    // "Отмена" asks first; "Нет" stays in the dialog, "Да" leaves the document as it was.
    const QString file = mailed("lo-waybill.xlsx");
    QString moved;
    hooks(ImportProgram::Excel, file, [&](TfrmImportPrihNakl& w) {
        w.chkRemove->setChecked(true);
        w.btnProcess->click();
        moved = w.movedTo();
    });
    goods.run = [this](TfrmImportGoods& dialog) {
        bool finished = false;
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
        messages.answer(MessageService::No);
        dialog.btnCancel->click();
        EXPECT_FALSE(finished);
        messages.answer(MessageService::Yes);
        dialog.btnCancel->click();
        EXPECT_TRUE(finished);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    };
    SetImportGoodsHooks(goods);
    editor = importInto();
    ASSERT_GE(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].caption, "Импорт накладной");
    EXPECT_EQ(messages.shown[0].text, "Прервать импортирование?");
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    // The file went aside all the same, under a name of its own.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(moved, root.file("ImportTresh/lo-waybill.xlsx"));
    closeEditor(editor);
}

TEST_F(WaybillImport, PricesThatAreNoNumberAreToldByRowAndColumn)
{
    hooks(ImportProgram::Excel, mailed("inline.xlsx"), [this](TfrmImportPrihNakl& w) {
        fill(w);
        SaveScreen(w, QStringLiteral("waybill-import"));
        // "Нет": the window stays for the columns to be put right; nothing read goes in.
        messages.answer(MessageService::No);
        w.btnProcess->click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.contains("строка 5, колонка D: \"БЕСПЛАТНО\""))
            << messages.shown[0].text.toStdString();
        w.btnExit->click();
    });
    auto* editor = importInto();
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    closeEditor(editor);
}

TEST_F(WaybillImport, WithoutSupplierOrColumnsNothingIsRead)
{
    auto* editor = open<TfrmDocOperDetailIncome>();
    bool asked = false;
    hooks(ImportProgram::Excel, mailed("inline.xlsx"), [&](TfrmImportPrihNakl&) { asked = true; });
    // The document is saved before the import: without a supplier it is not.
    editor->mnitImportSpreadsheet->trigger();
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts(), (QStringList{"Не указана фирма!"}));
    closeEditor(editor);

    messages.clear();
    hooks(ImportProgram::Excel, mailed("inline.xlsx"), [this](TfrmImportPrihNakl& w) {
        fill(w);
        w.edtPrice->setText(QStringLiteral("цена"));
        w.btnProcess->click();
        EXPECT_EQ(messages.texts(), (QStringList{"Неправильно указаны необходимые колонки!"}));
        // Right after the box, columns typed in one burst land in their fields.
        w.edtPrice->clear();
        w.edtName->clear();
        TypeText(w.edtPrice, QStringLiteral("D"));
        TypeText(w.edtName, QStringLiteral("A+\" \"+B"));
        messages.clear();
        messages.answer(MessageService::No);
        w.btnProcess->click();
        EXPECT_TRUE(messages.texts().value(0).startsWith("Не прочитаны как числа цены"))
            << messages.texts().join('|').toStdString();
        EXPECT_EQ(w.edtName->text(), "A+\" \"+B");
        // Columns that give no goods line: the window says where it looked and stays.
        bool matched = false;
        onMatching = [&matched](TfrmImportGoods&) { matched = true; };
        w.edtQuantity->setText(QStringLiteral("k"));
        messages.clear();
        w.btnProcess->click();
        EXPECT_FALSE(matched);
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(messages.texts(),
                  QStringList{"В файле не найдено ни одной строки товара.\rПросмотрен лист «Накладная», колонки: "
                              "наименование — A+\" \"+B, количество — K, закупочная цена — D.\r"
                              "Не взяты строки: без числа в колонке количества — 5."});
        w.btnExit->click();
    });
    editor = importInto();
    EXPECT_TRUE(lines(editor->documentKey()).isEmpty());
    // The columns typed stay with the supplier.
    const QString etc = dm->ReadFieldText("PARTS", "ETC", 201);
    EXPECT_EQ(ReadListValue(etc, "PN_UCH") + ReadListValue(etc, "PN_TVRNAME"), "DA+\" \"+B");
    closeEditor(editor);
}

TEST_F(WaybillImport, GoodsCodesGoIntoTheCatalogWhenCodesAreUsed)
{
    WriteStoreOption(*dm, "Use_Barcodes", "-1");
    hooks(ImportProgram::Excel, mailed("lo-waybill.xlsx"), [](TfrmImportPrihNakl& w) {
        EXPECT_TRUE(w.edtCode->isVisibleTo(&w));
        fill(w);
        w.btnProcess->click();
    });
    auto* editor = importInto();
    EXPECT_EQ(count("SELECT BARCODE FROM TVR WHERE LNAM='Сахар \"Белый\"'"), "4601234500029");
    closeEditor(editor);
}

// A purchase-price store: no sale price column, and every line's one price is its purchase price.
class WaybillPurchaseStore : public WaybillImport {
protected:
    WaybillPurchaseStore() : WaybillImport(1) { }
};

TEST_F(WaybillPurchaseStore, SalePriceEqualsThePurchasePrice)
{
    hooks(ImportProgram::Calc, mailed("lo-waybill.ods"), [](TfrmImportPrihNakl& w) {
        EXPECT_FALSE(w.edtSalePrice->isVisibleTo(&w));
        EXPECT_FALSE(w.edtCode->isVisibleTo(&w));
        fill(w);
        w.btnProcess->click();
    });
    auto* editor = importInto();
    EXPECT_EQ(lines(editor->documentKey()),
              (QStringList{"Мука пшеничная «Экстра» 12.5 45.5 45.5", "Сахар \"Белый\" 3 60.25 60.25",
                           "Масло сливочное 10 120 120", "Масло сливочное 2 118 118"}));
    closeEditor(editor);
}

} // namespace
