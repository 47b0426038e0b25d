/*
 * Checks the document print forms end to end: a test writes a document straight into the test
 * store, prints it through a form created by class name, and reads the PDF back as one text per
 * page. SetUp fills the owner row and the partner every document points to. It also installs an
 * output hook that saves each printed report into a temporary directory and stores its path in
 * pdf, which print() then reads. Tests of the print-mode dialog replace its runner with a lambda
 * that works its controls. TearDown removes both hooks before the base fixture's own teardown.
 */
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "print/forms/SelectPrintType.h"
#include "support/PdfText.h"
#include "support/Screens.h"
#include "support/StoreTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PrintFormsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The UPDATE changes nothing if row 0 is absent, and the tests that look for the owner's
        // name rely on it; partner 500 is the LPART of every document built below.
        store.exec(
            {"UPDATE PARTS SET LNAM='ООО Ромашка', CITY='Тверь', ADDRESS='ул. Садовая, 5', TEL='555-01', INDN='7701234567' "
             "WHERE PRKEY=0",
             "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,FDIR) VALUES (500,1,'ЗАО Поставщик','Москва','123-45','Иванов И.И.')"});
        // The file is named after the report's class, so printing a class twice reuses its file
        // name and pdf always names the latest report; the bool argument is ignored.
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            pdf = dir.filePath(report.className() + ".pdf");
            report.SavePdf(pdf);
        });
    }
    void TearDown() override
    {
        // The output hook captures this and the dialog runners capture a test's locals, so both
        // are cleared before the fixture goes; a later print would otherwise call into freed
        // objects.
        TqrepReport::SetOutput({});
        TfrmSelectPrintType::SetRunner({});
        StoreTest::TearDown();
    }

    // A document of kind typ with n lines of goods "Товар NNN", k × price each.
    int document(int typ, int n, const QString& kol = "2", const QString& price = "10")
    {
        const int key = 1000 + ++documents;
        // NUM is "N" plus the key, which is why captions are matched only up to "№ N"; ETC holds a
        // COMMENT entry in the KEY=value\x01 form the print parameters also use.
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,DAT2,DAT3,LPART,ETC) VALUES "
                                  "(%1,%2,'N%1','2024-03-05','2024-03-06','2024-03-20',500,'COMMENT=Комментарий документа\x01')")
                       .arg(key)
                       .arg(typ));
        QStringList rows;
        for (int i = 1; i <= n; ++i) {
            const int goods = key * 1000 + i;
            // Padding to three digits ("Товар 007") is what the \d{3} patterns count on. UCH is
            // fixed at 8; the income waybill prints it as a second amount, 3 lines × 2 × 8 = 48.
            rows << QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар %2','шт',0,1,0)")
                        .arg(goods)
                        .arg(i, 3, 10, QLatin1Char('0'))
                 << QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%2,%1,%3,1,8,25,%4)")
                        .arg(goods)
                        .arg(key)
                        .arg(kol, price);
        }
        if (!rows.isEmpty())
            store.exec(rows);
        return key;
    }

    QStringList print(const QString& reportClass, int key, const QString& params = {})
    {
        std::unique_ptr<TqrepOper> form = CreateDocumentForm(reportClass, *dm);
        EXPECT_TRUE(form) << reportClass.toStdString();
        // Pages come back as one string per PDF page, read from the path the output hook stored
        // last.
        form->PrintDocument({key, params}, false);
        return PdfPages(pdf);
    }

    QTemporaryDir dir;
    QString pdf;
    int documents = 0;
};

// One form: the OPER TYP its document is built with, a caption required on every page and a text
// required on the last page only; a null total skips that check.
struct FormCase {
    const char* reportClass;
    int typ;
    const char* header; // a caption of the column header
    const char* total; // a text of the last page only
};

const FormCase Forms[] = {
    {"TqrepIncome", 1, "Наименование", "Итого"},
    {"TqrepIssue", 1, "Наименование", "Гл. бухгалтер"},
    {"TqrepIssueNDS", 1, "Наименование", "Итого с НДС"},
    {"TqrepOrder", 9, "Наименование", "Итого"},
    {"TqrepProduction_AdmissionAfter", 7, "Наименование", "Гл. бухгалтер"},
    {"TqrepProduction_WriteOffOfGoods", 8, "Наименование", "Гл. бухгалтер"},
    {"TqrepInventoryList", 15, "Фактич.", nullptr},
    {"TqrepCashier_ru", 1, "Наименование", "Сумма прописью"},
    {"TqrepCashier_ua", 1, "Найменування", "Сума прописом"},
};

} // namespace

// Each form at 1, 30 and 300 lines; at 300 more than one page is required and a picture of the PDF
// is kept.
TEST_F(PrintFormsTest, EveryFormOnOneThirtyAndThreeHundredLines)
{
    for (const FormCase& c : Forms) {
        for (const int n : {1, 30, 300}) {
            SCOPED_TRACE(std::string(c.reportClass) + " " + std::to_string(n));
            const QStringList pages = print(c.reportClass, document(c.typ, n), {});
            ASSERT_FALSE(pages.isEmpty());
            if (n == 300) {
                EXPECT_GT(pages.size(), 1);
                SavePdfPicture(pdf, c.reportClass);
            }
            // Row numbers from all pages; sorted, there must be exactly n of them and the largest
            // must be n, so rows lost at a page break fail the test.
            QList<int> numbers;
            for (int p = 0; p < pages.size(); ++p) {
                const QString& page = pages[p];
                EXPECT_TRUE(page.contains(c.header)) << p;
                if (c.total) {
                    // With three pages, for instance, the total is required on page index 2 and
                    // forbidden on 0 and 1.
                    EXPECT_EQ(page.contains(c.total), p + 1 == pages.size()) << p;
                }
                const QString pageNumber = QString(c.reportClass).endsWith("_ua") ? QStringLiteral("Сторінка %1 з %2")
                                                                                  : QStringLiteral("Страница %1 из %2");
                EXPECT_TRUE(page.contains(pageNumber.arg(p + 1).arg(pages.size()))) << p;
                // Each line whole on one text line: its number, then its goods.
                static const QRegularExpression line("(?:^|\\s)(\\d+)\\s+Товар (\\d{3})");
                for (auto it = line.globalMatch(page); it.hasNext();) {
                    const auto m = it.next();
                    EXPECT_EQ(m.captured(1).toInt(), m.captured(2).toInt());
                    numbers << m.captured(1).toInt();
                }
            }
            std::sort(numbers.begin(), numbers.end());
            ASSERT_EQ(numbers.size(), n);
            EXPECT_EQ(numbers.last(), n);
        }
    }
}

TEST_F(PrintFormsTest, IncomeWaybillShowsSupplierDatesAndBothTotals)
{
    const QString text = print("TqrepIncome", document(1, 3)).join("");
    for (const char* s : {"Приходная накладная № N", "от 05.03.2024", "ЗАО Поставщик", "Город: Москва", "Тел: 123-45",
                          "Контактное лицо: Иванов И.И.", "20.03.2024", "06.03.2024"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
    // Three lines of 2 × 8,00 and 2 × 10,00.
    EXPECT_TRUE(text.contains(QRegularExpression("Итого\\s+48,0000\\s+60,00"))) << text.toStdString();
}

// One line of 3 × 10 per VAT rate: at 0.2 the unit net is 10 / 1.2 = 8,33 and the line splits into
// 25,00 net and 5,00 VAT; at 0 the VAT is 0,00.
TEST_F(PrintFormsTest, VatWaybillSplitsTheTotal)
{
    const struct {
        const char* rate;
        QStringList texts;
    } cases[] = {
        {"0.2", {"8,33", "25,00", "НДС (20%)", "5,00", "30,00"}},
        {"0", {"10,00", "30,00", "НДС (0%)", "0,00"}},
    };
    for (const auto& c : cases) {
        WriteStoreOption(*dm, OptionName::NdsMul, c.rate);
        const QString text = print("TqrepIssueNDS", document(1, 1, "3", "10")).join("");
        for (const QString& s : c.texts)
            EXPECT_TRUE(text.contains(s)) << c.rate << " " << s.toStdString() << "\n" << text.toStdString();
        // simplified() turns the address's line breaks and runs of spaces into single blanks, so
        // it may wrap on the page.
        EXPECT_TRUE(text.contains("От кого:") && text.simplified().contains("Адрес: г. Тверь, ул. Садовая, 5,")
                    && text.contains("тел. 555-01"))
            << text.toStdString();
    }
}

TEST_F(PrintFormsTest, ReceiptsPrintTheDateVatAndTheTotalInWordsRoundedToKopecks)
{
    // 0,99 × 1,01 = 0,9999: in words one rouble, never "100 коп.".
    WriteStoreOption(*dm, OptionName::StoreCurrency, "руб.");
    // The line's 0,99 × 1,01 rounds to 1,00, and the test also expects a VAT figure of 0,17; the
    // currency option supplies "руб." in the words.
    const int key = document(2, 1, "0.99", "1.01");
    const QString ru = print("TqrepCashier_ru", key).join("");
    for (const char* s : {"ТОВАРНЫЙ ЧЕК № N", "\"5\" марта 2024 г.", "Предприятие:", "ООО Ромашка, ИНН 7701234567",
                          "г. Тверь, ул. Садовая, 5", "Всего", "В т.ч. НДС", "0,17", "Один руб. 00 коп.", "Подпись"})
        EXPECT_TRUE(ru.simplified().contains(QString(s).simplified())) << s << "\n" << ru.toStdString();
    EXPECT_FALSE(ru.contains("100 коп."));
    const QString ua = print("TqrepCashier_ua", key).join("");
    for (const char* s : {"ТОВАРНИЙ ЧЕК № N", "\"5\" березня 2024 р.", "Підприємство:", "ІПН 7701234567", "м. Тверь", "Всього",
                          "В т.ч. ПДВ", "Сума прописом", "Підпис"})
        EXPECT_TRUE(ua.simplified().contains(QString(s).simplified())) << s << "\n" << ua.toStdString();
}

TEST_F(PrintFormsTest, ReceiptPrinterFormTakesCashAndCashierAndRescalesByItsOptions)
{
    const int key = document(2, 3, "1", "10");
    // Parameters are KEY=value entries ended by \x01: three lines of 1 × 10 make 30,00, and 50 in
    // cash leaves 20,00 change.
    QString text = print("TqrepCashier_ru_76", key, "Кассир=Петрова\x01Наличными=50\x01").join("");
    SavePdfPicture(pdf, "TqrepCashier_ru_76");
    for (const char* s :
         {"ЧЕК № N", "Петрова", "ИТОГО", "30,00", "Наличными", "50,00", "Сдача", "20,00", "ИНН 7701234567", "Товар 001, шт"})
        EXPECT_TRUE(text.simplified().contains(QString(s).simplified())) << s << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString(53, u'*')));
    const QString info = Poppler("pdfinfo", {pdf});
    // The page must be 170 pt wide, a fraction allowed, and 841 or 842 pt high.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+170(\\.\\d+)? x 84[12]"))) << info.toStdString();

    // Without parameters the cash equals the total, 30,00, and the change is 0,00.
    text = print("TqrepCashier_ru_76", key).join("");
    EXPECT_TRUE(text.contains(QRegularExpression("Наличными\\s+30,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Сдача\\s+0,00")));

    const struct {
        const char* width;
        const char* koef;
        double scale;
    } scales[] = {{"80", "100", 1.0526}, {"76", "150", 1.0}};
    for (const auto& s : scales) {
        WriteStoreOptions(*dm, {{OptionName::CashierRu76Width, s.width}, {OptionName::CashierRu76Koef, s.koef}});
        TqrepCashier_ru_76 form(*dm);
        form.PrintDocument({key, {}}, false);
        EXPECT_DOUBLE_EQ(form.scale(), s.scale) << s.width;
    }
}

TEST_F(PrintFormsTest, PriceTagsFourAcrossOneTagPerLine)
{
    // Nine tags fill a column, four columns a page; two lines may hold one goods item.
    const int key = document(14, 40, "0", "12.5");
    store.exec(
        QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (78,%1,%2,0,12.5)").arg(key).arg(key * 1000 + 1));
    const QStringList pages = print("TqrepIncome2", key);
    SavePdfPicture(pdf, "TqrepIncome2");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].count("12,50") + pages[1].count("12,50"), 41);
    EXPECT_EQ(pages[0].count("Товар 001, шт"), 2);
    EXPECT_TRUE(pages[0].contains(QRegularExpression("12,50\\s+12,50\\s+12,50\\s+12,50"))) << pages[0].toStdString();
}

TEST_F(PrintFormsTest, StocktakingListHidesTheCalculatedQuantityByItsOption)
{
    for (const bool show : {false, true}) {
        WriteStoreOption(*dm, OptionName::InventoryShowCalcKolInPrintForm, show ? "-1" : "0");
        const QString text = print("TqrepInventoryList", document(15, 2, "3.5")).join("");
        EXPECT_TRUE(text.contains("Список товара для перучета № N"));
        EXPECT_TRUE(text.contains("Комментарий документа"));
        EXPECT_EQ(text.contains("Расчет."), show) << text.toStdString();
        // 3,5 is the quantity each line was written with; it must show only together with the
        // "Расчет." column.
        EXPECT_EQ(text.contains("3,5"), show) << text.toStdString();
    }
}

TEST_F(PrintFormsTest, WriteOffSumsLinesOfOneGoodsAtOnePrice)
{
    const int key = document(8, 1, "2", "10");
    // A second DETAIL row for the same goods at the same price: 2 + 3 pieces must print as one
    // line of 5,00 × 10 = 50,00.
    store.exec(
        QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (77,%1,%2,3,10)").arg(key).arg(key * 1000 + 1));
    const QString text = print("TqrepProduction_WriteOffOfGoods", key).join("");
    EXPECT_TRUE(text.contains(QRegularExpression("Товар 001\\s+шт\\s+5,00\\s+10,0000\\s+50,00"))) << text.toStdString();
    EXPECT_FALSE(text.contains("ООО Ромашка"));
}

TEST_F(PrintFormsTest, DemandListPrintsDetailRecordsAndItsTotalWhenThere)
{
    for (const bool withTotal : {true, false}) {
        TqrepDemand demand(*dm);
        // Records are KEY=value lists; TYPE picks a detail or a total record, and RecordCount
        // counts both kinds.
        demand.AddRecord({"TYPE=DETAIL", "TvrName=Мука", "Zakaz=12"});
        demand.AddRecord({"TYPE=DETAIL", "TvrName=Сахар", "Zakaz=3"});
        if (withTotal)
            demand.AddRecord({"TYPE=TOTAL", "TotalZakaz=15"});
        EXPECT_EQ(demand.RecordCount(), withTotal ? 3 : 2);
        demand.Run(false);
        const QString text = PdfPages(pdf).join("");
        EXPECT_TRUE(text.contains("Заказ для ООО Ромашка"));
        EXPECT_TRUE(text.contains(QRegularExpression("Мука\\s+12")));
        EXPECT_EQ(text.contains(QRegularExpression("Общая сумма заказа:\\s+15")), withTotal) << text.toStdString();
        if (withTotal)
            SavePdfPicture(pdf, "TqrepDemand");
    }
}

TEST_F(PrintFormsTest, PrintModeDialogKeepsOpenWithSeveralFormsAndClosesWithOne)
{
    const int key = document(1, 2);
    // The outgoing editor lists eleven forms; only two are built here.
    int printed = 0;
    // The runner replaces the dialog's showing; printing without a preview and the first entry are
    // the defaults.
    TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
        EXPECT_EQ(d.windowTitle(), "Выберите режим печати");
        EXPECT_TRUE(d.noPreviewBox()->isChecked());
        EXPECT_TRUE(d.entry(0)->isChecked());
        SaveScreen(d, "TfrmSelectPrintType");
        d.entry(1)->setChecked(true);
        // With several forms offered the print button keeps the dialog open, so its result is not
        // Accepted yet.
        d.printButton()->click();
        ++printed;
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        // Two entries are printed: the PDF must then hold the VAT waybill and the first message
        // shown must be the not-found one.
        d.entry(2)->setChecked(true);
        d.printButton()->click();
        return 0;
    });
    PrintStandardForms(*dm, nullptr, "TfrmDocOperDetailIssue", {key, {}}, {"TqrepIssue", "TqrepIssueNDS"});
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(PdfPages(pdf).join("").contains("Итого с НДС"));
    EXPECT_EQ(messages.shown.value(0).text, "Печатная форма не найдена");

    // One form: printing closes the dialog.
    for (const char* form : {"TqrepIncome2"})
        WriteStoreOption(*dm, OptionName::PrintFormSwitch("TfrmDocOperDetailIncome", form), "0");
    TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
        EXPECT_EQ(d.count(), 1);
        d.printButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return d.result();
    });
    PrintStandardForms(*dm, nullptr, "TfrmDocOperDetailIncome", {key, {}}, {"TqrepIncome", "TqrepIncome2"});
    EXPECT_TRUE(PdfPages(pdf).join("").contains("Приходная накладная"));
}

TEST_F(PrintFormsTest, ThePreviewOpensAboveThePrintModeDialogAndTakesTheInput)
{
    const int key = document(1, 2);
    TqrepReport::SetOutput({}); // the real preview
    QWidget editor;
    editor.resize(1366, 768);
    editor.show();
    editor.activateWindow();
    QApplication::processEvents();

    QPointer<QDialog> dialog;
    bool previewSeen = false;
    int previewTicks = 0;
    int waited = 0;
    QTimer watch;
    // Every 20 ms: the preview is checked once it has been the modal widget for 3 ticks, about 60
    // ms; 150 ticks, about 3 s, without it mean it never came on top.
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (preview && !previewSeen && ++previewTicks >= 3) { // shown for a moment
            previewSeen = true;
            // The preview is the window on top: above the dialog it came from,
            // owned by it, active, and nothing blocks it.
            EXPECT_EQ(preview->parentWidget(), dialog.data());
            EXPECT_EQ(QApplication::activeWindow(), preview)
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            EXPECT_TRUE(preview->isVisible());
            EXPECT_GT(preview->width(), 0);
            EXPECT_EQ(preview->windowTitle(), QString("Расходная накладная"));
            SaveScreen(*preview, "print-preview");
            // The preview's print button to a printer that cannot print says so.
            QPrinter failing(QPrinter::HighResolution);
            failing.setOutputFormat(QPrinter::PdfFormat);
            failing.setOutputFileName(QStringLiteral("/nonexistent-folder/preview.pdf"));
            // A PDF printer aimed at a folder that does not exist makes the print fail, which must
            // show exactly this message; it is then cleared so the final check sees only later
            // ones.
            emit preview->paintRequested(&failing);
            EXPECT_EQ(messages.texts(),
                      QStringList{"Документ не напечатан: принтер не найден или недоступен.\r"
                                  "Проверьте принтер и напечатайте документ ещё раз."});
            messages.clear();
            preview->reject();
        } else if (modal && modal == dialog.data() && previewSeen) {
            dialog->reject();
        } else if (!previewSeen && ++waited > 150) {
            // A preview that never came on top: blocked behind the dialog.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* blocked = qobject_cast<QPrintPreviewDialog*>(top); blocked && blocked->isVisible()) {
                    ADD_FAILURE() << "the preview is not the window on top";
                    previewSeen = true;
                    blocked->reject();
                }
            }
        }
    });
    watch.start();
    TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
        dialog = &d;
        // exec() blocks, so unchecking the box and clicking print are queued to run inside the
        // dialog's own event loop.
        QTimer::singleShot(0, &d, [&d] {
            d.noPreviewBox()->setChecked(false);
            d.printButton()->click();
        });
        return d.exec();
    });
    PrintStandardForms(*dm, &editor, "TfrmDocOperDetailIssue", {key, {}}, {"TqrepIssue", "TqrepIssueNDS"});
    watch.stop();
    EXPECT_TRUE(previewSeen);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PrintFormsTest, PrintingStraightToAMissingPrinterSaysSo)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    const int key = document(1, 2);
    TqrepReport::SetOutput({}); // the real printer
    // Each dialog key has its own forms and its own failure message, in which \r separates the two
    // sentences.
    struct Case {
        const char* key;
        QStringList accepted;
        QString text;
    };
    const Case cases[] = {
        {"TfrmDocOperDetailIssue",
         {"TqrepIssue", "TqrepIssueNDS"},
         "Документ не напечатан: принтер не найден или недоступен.\rПроверьте принтер и напечатайте документ ещё раз."},
        {"TfrmIssueOperCashier",
         {"TqrepCashier_ru", "TqrepCashier_ua", "TqrepCashier_ru_76"},
         "Чек не напечатан: принтер не найден или недоступен.\rОплата сохранена: чек можно напечатать ещё раз из журнала "
         "\"Чеки\"."},
    };
    for (const Case& c : cases) {
        messages.clear();
        QString chosen;
        // The runner prints the dialog's default choice without a preview and records its class,
        // which must be one of the accepted ones.
        TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
            EXPECT_TRUE(d.withoutPreview());
            chosen = d.chosenClass();
            d.printButton()->click();
            return 0;
        });
        PrintStandardForms(*dm, nullptr, c.key, {key, {}}, c.accepted);
        EXPECT_TRUE(c.accepted.contains(chosen)) << chosen.toStdString();
        EXPECT_EQ(messages.texts(), QStringList{c.text}) << c.key;
    }
}
