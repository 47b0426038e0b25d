/*
 * Checks the Russian legal print forms and the VAT split behind their totals. SplitVat is tested
 * alone; every other test writes an outgoing document into the test store, prints a form by class
 * name through an output hook that saves a PDF, and checks its page texts, page sizes from pdfinfo
 * or word boxes from pdftotext. The fixture gives the owner row bank details and partner 500 a
 * bank name and code but no account, sets an 18 % VAT rate, and answers each form settings dialog
 * with OK while counting it. Those dialogs keep their entries in the partner's ETC list, which
 * storeEntries edits directly.
 */
#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/fb/Statement.h"
#include "db/fb/Transaction.h"
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "print/forms/RuFormOptions.h"
#include "print/forms/RuForms.h"
#include "print/forms/SelectPrintType.h"
#include "support/KeyInput.h"

#include "support/PdfText.h"
#include "support/Screens.h"
#include "support/StoreTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The Russian legal forms of an outgoing document: an owner with a bank
// account, a buyer without one (its bank name and code must not print).
class RuFormsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Partner 500 is the LPART of every document; it has INBANK and MFO but no RS, and its ETC
        // already holds a COMMENT entry that the dialog tests expect to survive.
        store.exec(
            {"UPDATE PARTS SET LNAM='ООО Ромашка', CITY='Тверь', ADDRESS='ул. Садовая, 5', TEL='555-01', INDN='7701234567', "
             "KPP='770101001', RS='40702810000000000001', INBANK='ПАО Банк', INCITY='Тверь', MFO='042809679', "
             "KORS='30101810000000000679', ID='12345678' WHERE PRKEY=0",
             "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,ADDRESS,INDN,KPP,INBANK,MFO,ETC) VALUES (500,1,'ЗАО Покупатель','Москва',"
             "'123-45','ул. Лесная, 7','7702000000','770201001','Банк без счета','999999999','COMMENT=Постоянный клиент\x01')"});
        // The VAT rate is a fraction, so the nets below are gross / 1.18; the currency gives the
        // "руб." of the totals in words.
        WriteStoreOptions(*dm, {{OptionName::NdsMul, "0.18"}, {OptionName::StoreCurrency, "руб."}});
        // One PDF per report class in the temporary directory; pdf names the latest.
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            pdf = dir.filePath(report.className() + ".pdf");
            report.SavePdf(pdf);
        });
        // The settings dialogs say "ОК" unless a test says otherwise.
        TfrmOptions_Issue_ru::SetRunner([this](TfrmOptions_Issue_ru& d) {
            ++dialogs;
            d.okButton()->click();
            return d.result();
        });
    }
    void TearDown() override
    {
        // Every hook captures this fixture or a test's locals, so all three are cleared before the
        // fixture goes.
        TqrepReport::SetOutput({});
        TfrmOptions_Issue_ru::SetRunner({});
        TfrmSelectPrintType::SetRunner({});
        StoreTest::TearDown();
    }

    // An outgoing document numbered num with n lines of goods "Товар NNN", kol × price each.
    int document(int n, const QString& kol = "2", const QString& price = "10", const QString& num = {})
    {
        const int key = 1000 + ++documents;
        // TYP is fixed at 2 and NUM is "N" plus the key unless num is given; SPROD is n × kol ×
        // price, e.g. 3 × 1 × 10 = 30.
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (%1,2,'%2','2024-03-05',500,%3)")
                       .arg(key)
                       .arg(num.isEmpty() ? QStringLiteral("N%1").arg(key) : num)
                       .arg(n * kol.toDouble() * price.toDouble()));
        QStringList rows;
        for (int i = 1; i <= n; ++i) {
            const int goods = key * 1000 + i;
            // Goods names padded to three digits ("Товар 007") are what the \d{3} patterns count
            // on.
            rows << QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар %2','шт',0,1,0)")
                        .arg(goods)
                        .arg(i, 3, 10, QLatin1Char('0'))
                 << QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%2,%1,%3,1,8,25,%4)")
                        .arg(goods)
                        .arg(key)
                        .arg(kol, price);
        }
        // n = 0 sends no statement.
        if (!rows.isEmpty())
            store.exec(rows);
        return key;
    }

    QStringList print(const QString& reportClass, int key)
    {
        // Cleared first, so a form that saves nothing leaves pdf empty instead of naming the
        // previous report's file.
        pdf.clear();
        std::unique_ptr<TqrepOper> form = CreateDocumentForm(reportClass, *dm);
        EXPECT_TRUE(form) << reportClass.toStdString();
        form->PrintDocument({key, {}}, false);
        return PdfPages(pdf);
    }

    // The partner's ETC list, where the settings dialogs keep their entries next to the COMMENT
    // entry.
    QString partnerList() { return store.scalar("SELECT ETC FROM PARTS WHERE PRKEY=500"); }
    void storeEntries(const QStringList& entries)
    {
        // Each entry splits at its first '=', so "a=b=c" stores b=c under a; the whole list, other
        // entries included, is written back in one UPDATE.
        QString list = partnerList();
        for (const QString& e : entries)
            WriteListValue(list, e.section('=', 0, 0), e.section('=', 1));
        store.exec(QStringLiteral("UPDATE PARTS SET ETC='%1' WHERE PRKEY=500").arg(list));
    }

    QTemporaryDir dir;
    QString pdf;
    int documents = 0;
    // Settings dialogs answered by the default runner since the last reset.
    int dialogs = 0;
};

// The text in one line of blanks, for texts a form may wrap or space out.
QString Flat(const QStringList& pages)
{
    // Pages are joined by a blank and simplified, so every line break and run of spaces becomes
    // one blank: "Итого\n  48" reads "Итого 48".
    return pages.join(" ").simplified();
}

} // namespace

// SplitVat takes gross amounts as Money and a rate as a fraction, and returns the document's net,
// VAT and gross with one split per line.
TEST(SplitVatTest, TheDocumentsRoundingIsSharedOutOverItsLines)
{
    // Amounts are gross; nets holds the expected line nets as printed, net the document's.
    const struct {
        QStringList amounts;
        double rate;
        QStringList nets; // of the lines
        const char* net; // of the document
    } cases[] = {
        {{"118"}, 0.18, {"100"}, "100"},
        {{"10"}, 0.18, {"8.47"}, "8.47"}, // 8,4746
        // 30 ÷ 1,18 = 25,4237: one kopeck more than the three cut nets, to the first line.
        {{"10", "10", "10"}, 0.18, {"8.48", "8.47", "8.47"}, "25.42"},
        // 8,3333 + 9,9167 = 18,25: the larger part cut off goes to the second line.
        {{"10", "11.9"}, 0.2, {"8.33", "9.92"}, "18.25"},
        // Each amount rounded to kopecks first: 0,9999 is 1,00 and 13,3425 is 13,34.
        {{"0.9999", "13.3425"}, 0.2, {"0.83", "11.12"}, "11.95"},
        {{"9.99", "-9.99"}, 0.2, {"8.33", "-8.33"}, "0"},
        {{"10", "11.9"}, 0, {"10", "11.9"}, "21.9"},
        {{"10"}, -0.1, {"10"}, "10"},
        {{}, 0.2, {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amounts.join(" ").toStdString() + " at " + std::to_string(c.rate));
        std::vector<Money> amounts;
        for (const QString& a : c.amounts)
            amounts.push_back(Money::parse(a));
        // Besides the listed nets, each line's net plus VAT must equal its gross, that gross the
        // amount rounded to kopecks, and the document's figures the sums over its lines. So 9,99
        // and −9,99 at 0.2 net to 8,33 and −8,33 and the document to 0, while a zero or negative
        // rate leaves each net at its gross.
        const TDocumentVat v = SplitVat(amounts, c.rate);
        ASSERT_EQ(v.lines.size(), amounts.size());
        Money net, vat, gross;
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            EXPECT_EQ(v.lines[i].net.toPlainText(), c.nets[int(i)]) << i;
            EXPECT_EQ(v.lines[i].net + v.lines[i].vat, v.lines[i].gross);
            // Kopecks gives the rounded amount, so 0,9999 must come out as a gross of 1,00.
            EXPECT_EQ(v.lines[i].gross, Kopecks(amounts[i]));
            net += v.lines[i].net;
            vat += v.lines[i].vat;
            gross += v.lines[i].gross;
        }
        EXPECT_EQ(v.net.toPlainText(), c.net);
        EXPECT_EQ(v.net, net);
        EXPECT_EQ(v.vat, vat);
        EXPECT_EQ(v.gross, gross);
    }
}

// Three forms at 1, 30 and 300 lines, each with its header, its closing text and its orientation.
TEST_F(RuFormsTest, EveryFormOnOneThirtyAndThreeHundredLines)
{
    const struct {
        const char* reportClass;
        const char* header; // on every page that has lines
        const char* closing; // on the last page only
        bool landscape;
    } forms[] = {
        {"TqrepIssue_ru_torg12", "Цена руб.коп.", "Всего по накладной", true},
        {"TqrepIssue_ru_schetfactura", "Единица измерения", "Всего к оплате", true},
        {"TqrepIssue_ru_schetnaoplatu", "Наименование товара", "Итого к оплате", false},
    };
    for (const auto& f : forms) {
        for (const int n : {1, 30, 300}) {
            SCOPED_TRACE(std::string(f.reportClass) + " " + std::to_string(n));
            const QStringList pages = print(f.reportClass, document(n));
            ASSERT_FALSE(pages.isEmpty());
            // pdfinfo gives points: landscape must read 841 or 842 by 595, portrait 595 by 841 or
            // 842, the first figure allowed a fraction.
            const QString info = Poppler("pdfinfo", {pdf});
            EXPECT_TRUE(info.contains(f.landscape ? QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")
                                                  : QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
                << info.toStdString();
            if (n == 300) {
                // 300 lines need more than two pages, so first, middle and last pages all occur;
                // the last page is also kept as a picture.
                EXPECT_GT(pages.size(), 2);
                SavePdfPicture(pdf, QString(f.reportClass) + "-1");
                SavePdfPicture(pdf, QString(f.reportClass) + "-last", int(pages.size()));
            }
            QList<int> numbers;
            for (int p = 0; p < pages.size(); ++p) {
                const QString& page = pages[p];
                // static, so the pattern is built once for all pages and sizes.
                static const QRegularExpression goods("Товар (\\d{3})");
                // The header is required only on pages with goods lines, since the closing part
                // may take a page of its own.
                const bool hasLines = page.contains(goods);
                if (hasLines) {
                    EXPECT_TRUE(page.contains(f.header)) << p;
                }
                // Looked for in the flattened page because it may wrap; required on the last page
                // and forbidden on the others.
                EXPECT_EQ(Flat({page}).contains(f.closing), p + 1 == pages.size()) << p;
                EXPECT_TRUE(page.contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size()))) << p;
                for (auto it = goods.globalMatch(page); it.hasNext();)
                    numbers << it.next().captured(1).toInt();
            }
            std::sort(numbers.begin(), numbers.end());
            ASSERT_EQ(numbers.size(), n);
            EXPECT_EQ(numbers.last(), n);
            // The totals: the document's net at 18 %, the VAT the rest.
            const QString last = Flat({pages.last()});
            // Two decimals with the default locale's decimal point, so the comparison only holds
            // where the forms print the same point.
            const auto money = [](double v) { return QString::number(v, 'f', 2).replace('.', QLocale().decimalPoint()); };
            // For n = 1 the gross is 20, the net 20 / 1.18 = 16,949… → 16,95 and the VAT 20 −
            // 16,95 = 3,05; net, VAT and total must appear in that order.
            const double netValue = std::round(20.0 * n / 1.18 * 100) / 100;
            const QString net = money(netValue), vat = money(20.0 * n - netValue), total = money(20.0 * n);
            const QString& plain = last;
            if (QString(f.reportClass) != "TqrepIssue_ru_schetnaoplatu") {
                EXPECT_TRUE(
                    plain.contains(QRegularExpression(QRegularExpression::escape(net) + ".*" + QRegularExpression::escape(vat)
                                                      + ".*" + QRegularExpression::escape(total))))
                    << net.toStdString() << " " << last.toStdString();
            } else {
                // The bill shows the total twice: as the amount to pay and beside the count of
                // items.
                EXPECT_TRUE(plain.contains("Итого к оплате " + total)) << last.toStdString();
                EXPECT_TRUE(plain.contains(QStringLiteral("Всего наименований %1 на сумму %2").arg(n).arg(total)))
                    << last.toStdString();
            }
        }
    }
    // Nine prints in all; the default runner must have answered six settings dialogs.
    EXPECT_EQ(dialogs, 6);
}

TEST_F(RuFormsTest, Torg12PagesTotalTheirLinesAndCarryTheColumnHeaderTheClosingPartNone)
{
    // Every page but the one with the closing totals ends with "Итого" of its
    // own lines (2 pieces a line; their sums are added up elsewhere).
    const auto checkPageTotals = [](const QStringList& pages) {
        // Each page's own total sums 2 pieces per goods line: 25 lines give "Итого 50,00 Х ". The
        // closing page carries one "Итого" if it still has goods lines and none if it holds only
        // the closing part, and exactly one page is the closing one.
        int closing = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString page = Flat({pages[p]});
            const int lines = int(page.count(QRegularExpression("Товар \\d{3}")));
            const QString pageTotal = QStringLiteral("Итого %1,00 Х ").arg(2 * lines);
            if (page.contains("Всего по накладной")) {
                ++closing;
                EXPECT_EQ(page.count("Итого"), lines > 0 ? 1 : 0) << p;
            } else {
                EXPECT_TRUE(page.contains(pageTotal)) << p << " " << pageTotal.toStdString() << "\n" << page.toStdString();
            }
        }
        EXPECT_EQ(closing, 1);
    };
    {
        // 300 lines: many full pages, each with its own total.
        const QStringList pages = print("TqrepIssue_ru_torg12", document(300));
        SavePdfPicture(pdf, "TqrepIssue_ru_torg12-2", 2);
        checkPageTotals(pages);
    }
    // Lines enough to fill the first pages but leave no room for the closing part.
    for (int n = 20; n <= 70; ++n) {
        const QStringList pages = print("TqrepIssue_ru_torg12", document(n));
        if (pages.last().contains(QRegularExpression("Товар \\d{3}")))
            continue;
        SavePdfPicture(pdf, "TqrepIssue_ru_torg12-closing", int(pages.size()));
        SavePdfPicture(pdf, "TqrepIssue_ru_torg12-before-closing", int(pages.size()) - 1);
        checkPageTotals(pages);
        // The closing part alone: no column header on its page, but one on every page before it.
        EXPECT_FALSE(pages.last().contains("Цена руб.коп.")) << n;
        EXPECT_TRUE(pages.last().contains("Всего по накладной")) << n;
        for (int p = 0; p + 1 < pages.size(); ++p)
            EXPECT_TRUE(pages[p].contains("Цена руб.коп.")) << p;
        // The first size that pushes the closing part onto its own page is enough.
        return;
    }
    FAIL() << "no document put the closing part on a page of its own";
}

TEST_F(RuFormsTest, Torg12PrintsPartiesVatLinesAndTheTotalInWords)
{
    // Entries as the TORG-12 dialog keeps them; the default runner presses OK, and the test
    // expects them printed.
    storeEntries({"qrepIssue_ru_torg12_Osnovanie=Договор 7", "qrepIssue_ru_torg12_Razreshil_FIO1=Петров П.П.",
                  "qrepIssue_ru_torg12_OtpuskRazreshil_Dolz1=Директор", "qrepIssue_ru_torg12_Proizvel_FIO1=Сидоров С.С."});
    // One line of 1 × 118, so SPROD is 118.
    const int key = document(1, "1", "118");
    store.exec(QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (77,'Товар 002','ящ',0,1,0)"));
    // A second line added by hand without UCH, KOL2 or PERC; the expected total of 128 requires
    // the form to add up its lines rather than read SPROD.
    store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (77,%1,77,1,10)").arg(key));
    const QString text = Flat(print("TqrepIssue_ru_torg12", key));
    SavePdfPicture(pdf, "TqrepIssue_ru_torg12-two-lines");
    for (const char* s :
         {"Унифицированная форма № ТОРГ-12", "0330212", "12345678", "ТОВАРНАЯ НАКЛАДНАЯ", "05.03.2024",
          // The requisites wrap beside the code boxes.
          "ООО Ромашка, ИНН 7701234567, КПП 770101001, ул. Садовая, 5, 555-01, р/с 40702810000000000001 в ПАО Банк "
          "г.Тверь, БИК: 042809679",
          "30101810000000000679", "ЗАО Покупатель, ИНН 7702000000, КПП 770201001, ул. Лесная, 7, 123-45", "Договор 7", "Директор",
          "Петров П.П.", "Сидоров С.С.",
          // 1 × 118: 100 + 18; 1 × 10: 8,47 + 1,53.
          "Товар 001 шт 796 1,00 100,00 100,00 18 18,00 118,00", "Товар 002 ящ 1,00 8,47 8,47 18 1,53 10,00",
          "Итого 2,00 Х 108,47 Х 19,53 128,00", "Всего по накладной 2,00 Х 108,47 Х 19,53 128,00", "и содержит Два",
          "ВСЕГО К ОПЛАТЕ: 128,00 руб.", "Сто двадцать восемь руб. 00 коп."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s).simplified())) << s << "\n" << text.toStdString();
    // The buyer has no account: no bank parts, and it is the payer.
    EXPECT_FALSE(text.contains("Банк без счета"));
    EXPECT_FALSE(text.contains("999999999"));
    EXPECT_EQ(text.count("ЗАО Покупатель, ИНН 7702000000"), 2);

    // A payer entry takes that place from the buyer.
    storeEntries({"qrepIssue_ru_torg12_Platelchik=ИП Плательщиков"});
    EXPECT_TRUE(Flat(print("TqrepIssue_ru_torg12", key)).contains("ИП Плательщиков"));

    // The option off: no dialog, the stored entries print empty.
    WriteStoreOption(*dm, OptionName::PrintQReportsAllowAdditionalSettings, "0");
    dialogs = 0;
    const QString off = Flat(print("TqrepIssue_ru_torg12", key));
    EXPECT_EQ(dialogs, 0);
    for (const char* s : {"ИП Плательщиков", "Договор 7", "Петров П.П.", "Сидоров С.С.", "Директор"})
        EXPECT_FALSE(off.contains(s)) << s;
    // With the entries ignored the buyer takes the payer's place again, so its requisites still
    // appear twice.
    EXPECT_EQ(off.count("ЗАО Покупатель, ИНН 7702000000"), 2);
}

TEST_F(RuFormsTest, WithoutVatTheRateCellsKeepDashesAndTheBillSaysExempt)
{
    const struct {
        const char* rate;
        QStringList torg12, invoice, bill, notInBill;
    } cases[] = {
        {"0.18",
         {"Товар 001 шт 796 3,00 8,47 25,42 18 4,58 30,00"},
         {"1 Товар 001 796 шт 3,00 8,47 25,42 без акциза 18 % 4,58 30,00 --- --- ---", "Всего к оплате (9) 25,42 Х 4,58 30,00"},
         {"без НДС без НДС", "Товар 001 шт 3,00 8,47 25,42", "Итого без НДС 25,42", "НДС (18%) 4,58", "Итого к оплате 30,00"},
         {"НДС не облагается"}},
        {"0",
         {"Товар 001 шт 796 3,00 10,00 30,00 --- 0 30,00"},
         {"1 Товар 001 796 шт 3,00 10,00 30,00 без акциза --- 0 30,00"},
         {"Итого к оплате 30,00", "НДС не облагается", "Тридцать руб. 00 коп."},
         {"без НДС", "НДС ("}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Written before the document and the prints, so all three forms of a case see the same
        // rate.
        WriteStoreOption(*dm, OptionName::NdsMul, c.rate);
        const int key = document(1, "3", "10");
        const QString torg12 = Flat(print("TqrepIssue_ru_torg12", key));
        for (const QString& s : c.torg12)
            EXPECT_TRUE(torg12.contains(s)) << s.toStdString() << "\n" << torg12.toStdString();
        const QString invoice = Flat(print("TqrepIssue_ru_schetfactura", key));
        for (const QString& s : c.invoice)
            EXPECT_TRUE(invoice.contains(s)) << s.toStdString() << "\n" << invoice.toStdString();
        const QString bill = Flat(print("TqrepIssue_ru_schetnaoplatu", key));
        if (QString(c.rate) == "0")
            SavePdfPicture(pdf, "TqrepIssue_ru_schetnaoplatu-exempt");
        for (const QString& s : c.bill)
            EXPECT_TRUE(bill.contains(s)) << s.toStdString() << "\n" << bill.toStdString();
        for (const QString& s : c.notInBill)
            EXPECT_FALSE(bill.contains(s)) << s.toStdString();
    }
}

TEST_F(RuFormsTest, InvoiceAndBillPrintTheirPartyLines)
{
    // Entries of the invoice dialog, the address padded with blanks; Flat collapses blanks, so
    // only its text is compared.
    storeEntries({"qrepIssue_ru_schetfactura_Director_FIO=Иванов И.И.", "qrepIssue_ru_schetfactura_GlavBuh_FIO=Кузнецова К.К.",
                  "qrepIssue_ru_schetfactura_AdressPlatelchika=  г. Клин, ул. Мира, 1  "});
    const int key = document(2, "1", "59", "15");
    QString invoice = Flat(print("TqrepIssue_ru_schetfactura", key));
    SavePdfPicture(pdf, "TqrepIssue_ru_schetfactura-parties");
    for (const char* s : {"Приложение № 1 к постановлению Правительства Российской Федерации от 26 декабря 2011 г. № 1137",
                          "(в ред. постановления Правительства Российской Федерации от 2 апреля 2021 г. № 534)",
                          "Счет-фактура № 15 от 05.03.2024 (1)",
                          "Исправление № -- от -- (1а)",
                          "Продавец: ООО Ромашка (2)",
                          "Адрес: ул. Садовая, 5 (2а)",
                          "ИНН/КПП продавца: 7701234567 / 770101001 (2б)",
                          "Грузоотправитель и его адрес: ООО Ромашка, ул. Садовая, 5 (3)",
                          "Грузополучатель и его адрес: ЗАО Покупатель, ул. Лесная, 7 (4)",
                          "К платежно-расчетному документу №",
                          "Документ об отгрузке № п/п 1 - 2 № 15 от 05.03.2024 (5а)",
                          "Покупатель: ЗАО Покупатель (6)",
                          "Адрес: г. Клин, ул. Мира, 1 (6а)",
                          "ИНН/КПП покупателя: 7702000000 / 770201001 (6б)",
                          "Валюта: наименование, код Российский рубль, 643 (7)",
                          "Идентификатор государственного контракта, договора (соглашения) (при наличии): (8)",
                          "№ п/п",
                          "Код вида",
                          "прослеживаемости",
                          "1 1а 1б 2 2а 3 4 5 6 7 8 9 10 10а 11 12 12а 13",
                          "Иванов И.И.",
                          "Кузнецова К.К.",
                          "Индивидуальный предприниматель или иное уполномоченное лицо"})
        EXPECT_TRUE(invoice.contains(QString::fromUtf8(s))) << s << "\n" << invoice.toStdString();

    // Off: the payer's address falls back to the buyer's own, and the two stored names vanish.
    WriteStoreOption(*dm, OptionName::PrintQReportsAllowAdditionalSettings, "0");
    invoice = Flat(print("TqrepIssue_ru_schetfactura", key));
    EXPECT_TRUE(invoice.contains("Адрес: ул. Лесная, 7 (6а)")) << invoice.toStdString();
    EXPECT_FALSE(invoice.contains("Иванов И.И."));
    EXPECT_FALSE(invoice.contains("Кузнецова К.К."));

    const QStringList billPages = print("TqrepIssue_ru_schetnaoplatu", key);
    SavePdfPicture(pdf, "TqrepIssue_ru_schetnaoplatu-parties");
    // The payee block in its lines: the caption, then the details under it.
    for (const QString& textLine : billPages.value(0).split('\n')) {
        if (textLine.contains("Получатель") || textLine.contains("Банк получателя")) {
            EXPECT_FALSE(textLine.contains("ИНН") || textLine.contains("ПАО Банк")) << textLine.toStdString();
        }
    }
    const QString bill = Flat(billPages);
    for (const char* s : {"ООО Ромашка", "Адрес: ул. Садовая, 5 555-01", "Образец заполнения платежного поручения",
                          "ИНН\\КПП 7701234567\\770101001 ООО Ромашка", "ПАО Банк", "40702810000000000001", "БИК 042809679",
                          "30101810000000000679", "СЧЕТ № 15 от 05.03.2024", "Заказчик: ЗАО Покупатель",
                          "Плательщик: ЗАО Покупатель", "Всего наименований 2 на сумму 118,00", "Сто восемнадцать руб. 00 коп.",
                          "Руководитель предприятия", "Главный бухгалтер"})
        EXPECT_TRUE(bill.contains(QString::fromUtf8(s))) << s << "\n" << bill.toStdString();
}

TEST_F(RuFormsTest, UniversalTransferDocumentPrintsTheInvoicesFiguresWithItsStatusAndTransferPart)
{
    storeEntries({"qrepIssue_ru_torg12_Osnovanie=Договор 7", "qrepIssue_ru_torg12_OtpuskProizvel_Dolz1=Кладовщик",
                  "qrepIssue_ru_torg12_Proizvel_FIO1=Сидоров С.С.", "qrepIssue_ru_schetfactura_Director_FIO=Иванов И.И."});
    // Three lines of 1 × 10 numbered 21: 30 / 1.18 = 25,42, three cut nets of 8,47 make 25,41, and
    // the missing kopeck goes to the first line, which must read 8,48 net and 1,52 VAT.
    const int key = document(3, "1", "10", "21");
    for (const int status : {1, 2}) {
        SCOPED_TRACE(status);
        dialogs = 0;
        // The status is the class name's suffix; each status must open one dialog.
        const QStringList pages = print(QStringLiteral("TqrepIssue_ru_upd%1").arg(status), key);
        SavePdfPicture(pdf, QStringLiteral("TqrepIssue_ru_upd%1").arg(status));
        SavePdfPicture(pdf, QStringLiteral("TqrepIssue_ru_upd%1-last").arg(status), int(pages.size()));
        EXPECT_EQ(dialogs, 1); // the invoice's
        // Invoice figures and the transfer part together must fit one landscape page.
        ASSERT_EQ(pages.size(), 1);
        const QString info = Poppler("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595"))) << info.toStdString();
        const QString text = Flat(pages);
        // Texts that may wrap in their boxes are looked for in pieces.
        for (const QString& s : {QStringLiteral("Универсальный"),
                                 QStringLiteral("Статус: %1").arg(status),
                                 QStringLiteral("1 – счет-фактура и"),
                                 QStringLiteral("2 – передаточный документ"),
                                 QStringLiteral("Счет-фактура № 21 от 05.03.2024 (1)"),
                                 QStringLiteral("Продавец: ООО Ромашка (2)"),
                                 QStringLiteral("Документ об отгрузке № п/п 1 - 3 № 21 от 05.03.2024 (5а)"),
                                 QStringLiteral("Валюта: наименование, код Российский рубль, 643 (7)"),
                                 QStringLiteral("Код товара/"),
                                 QStringLiteral("А 1 1а 1б 2 2а 3 4 5 6 7 8 9 10 10а 11 12 12а 13"),
                                 QStringLiteral("1 Товар 001 796 шт 1,00 8,47 8,48 без акциза 18 % 1,52 10,00"),
                                 QStringLiteral("Всего к оплате (9) 25,42 Х 4,58 30,00"),
                                 QStringLiteral("Документ составлен на"),
                                 QStringLiteral("1 листе"),
                                 QStringLiteral("Иванов И.И."),
                                 QStringLiteral("Основание передачи (сдачи)"),
                                 QStringLiteral("Договор 7"),
                                 QStringLiteral("[8]"),
                                 QStringLiteral("Данные о транспортировке и грузе [9]"),
                                 QStringLiteral("Товар (груз) передал"),
                                 QStringLiteral("[10]"),
                                 QStringLiteral("Кладовщик"),
                                 QStringLiteral("Сидоров С.С."),
                                 QStringLiteral("Дата отгрузки, передачи (сдачи)"),
                                 QStringLiteral("[11]"),
                                 QStringLiteral("[12]"),
                                 QStringLiteral("[13]"),
                                 QStringLiteral("[14]"),
                                 QStringLiteral("ООО Ромашка, ИНН/КПП 7701234567/770101001"),
                                 QStringLiteral("Товар (груз) получил"),
                                 QStringLiteral("Дата получения (приемки)"),
                                 QStringLiteral("[15]"),
                                 QStringLiteral("[16]"),
                                 QStringLiteral("[17]"),
                                 QStringLiteral("[18]"),
                                 QStringLiteral("[19]"),
                                 QStringLiteral("ЗАО Покупатель, ИНН/КПП 7702000000/770201001"),
                                 QStringLiteral("М.П.")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(RuFormsTest, TransportWaybillFillsItsSectionsFromTheStoredEntries)
{
    storeEntries({"qrepIssue_ru_TN_Poluch_IndPred=Y", "qrepIssue_ru_TN_CertifForGruz=Сертификат 1",
                  "qrepIssue_ru_TN_Otpustil_Dolz=Кладовщик", "qrepIssue_ru_TN_Otpustil_FIO=Орлов О.О.",
                  "qrepIssue_ru_TN_Voditel_FIO=Шофёров Ш.Ш.", "qrepIssue_ru_TN_Perevozchik1=ООО Перевозки",
                  "qrepIssue_ru_TN_Perevozchik2=Водителев В.В.", "qrepIssue_ru_TN_TranspSred1=1, ГАЗель, 1,5 т",
                  "qrepIssue_ru_TN_TranspSred2=А123ВС69"});
    for (const int n : {1, 30, 300}) {
        // 1, 30 and 300 lines must all give exactly two pages, and only the declared value in
        // words follows the size: 10, 300 and 3000 roubles.
        const int key = document(n, "1", "10", "15");
        const QStringList pages = print("TqrepIssue_ru_TN", key);
        ASSERT_EQ(pages.size(), 2) << n;
        if (n == 1) {
            SavePdfPicture(pdf, "TqrepIssue_ru_TN-1");
            SavePdfPicture(pdf, "TqrepIssue_ru_TN-2", 2);
        }
        // The form of the rules of 2020, its sections in their order.
        const QString first = Flat({pages[0]}), second = Flat({pages[1]});
        // Each text is looked for from where the previous one was found, so the list must appear
        // in this order.
        qsizetype at = 0;
        for (const char* s : {"Приложение № 4",
                              "(утв. постановлением Правительства РФ от 21.12.2020 № 2200)",
                              "Транспортная накладная",
                              "Заказ (заявка)",
                              "Дата 05.03.2024 № 15",
                              "1. Грузоотправитель",
                              "ООО Ромашка, ИНН 7701234567, КПП 770101001, ул. Садовая, 5, 555-01",
                              "(реквизиты, позволяющие идентифицировать Грузоотправителя)",
                              "2. Грузополучатель",
                              "ЗАО Покупатель, ИНН 7702000000, КПП 770201001, ул. Лесная, 7, 123-45",
                              "(реквизиты, позволяющие идентифицировать Грузополучателя)",
                              "ул. Лесная, 7 (адрес места доставки груза)",
                              "3. Груз",
                              "по накладной ТОРГ-12 №15",
                              "4. Сопроводительные документы на груз",
                              "Накладная ТОРГ-12 №15",
                              "Сертификат 1",
                              "№ 15 от 05.03.2024",
                              "5. Указания грузоотправителя по особым условиям перевозки",
                              "6. Перевозчик",
                              "ООО Перевозки",
                              "Водителев В.В.",
                              "7. Транспортное средство",
                              "1, ГАЗель, 1,5 т",
                              "А123ВС69"}) {
            const qsizetype found = first.indexOf(QString::fromUtf8(s), at);
            EXPECT_GE(found, 0) << s << "\n" << first.toStdString();
            // max keeps a failed search's −1 from moving the position back, so one missing text
            // does not upset the later checks.
            at = std::max(at, found);
        }
        // The declared value in words, in roubles.
        const QString words = n == 1 ? "Десять руб. 00 коп." : n == 30 ? "Триста руб. 00 коп." : "Три тысячи руб. 00 коп.";
        // The declared value is n × 1 × 10 in words, followed by its caption.
        EXPECT_TRUE(first.contains(words + " (объявленная стоимость (ценность) груза")) << first.toStdString();
        at = 0;
        for (const char* s : {"8. Прием груза", "ул. Садовая, 5 (адрес места погрузки)", "Кладовщик, Орлов О.О.", "Шофёров Ш.Ш.",
                              "9. Переадресовка (при наличии)", "10. Выдача груза", "ул. Лесная, 7 (адрес места выгрузки)",
                              "11. Отметки грузоотправителей, грузополучателей, перевозчиков", "12. Стоимость перевозки груза"}) {
            const qsizetype found = second.indexOf(QString::fromUtf8(s), at);
            EXPECT_GE(found, 0) << s << "\n" << second.toStdString();
            at = std::max(at, found);
        }
        EXPECT_FALSE(second.contains("Товар"));
        EXPECT_FALSE(first.contains("1208"));
    }

    // The option off: the stored fields empty.
    WriteStoreOption(*dm, OptionName::PrintQReportsAllowAdditionalSettings, "0");
    dialogs = 0;
    const QString off = Flat(print("TqrepIssue_ru_TN", document(1, "1", "10", "16")));
    EXPECT_EQ(dialogs, 0);
    // ТОРГ-12 must be absent as well as the stored entries, while the buyer's requisites from the
    // partner row still print.
    for (const char* s : {"ТОРГ-12", "Сертификат 1", "Орлов О.О.", "ООО Перевозки", "А123ВС69"})
        EXPECT_FALSE(off.contains(s)) << s;
    EXPECT_TRUE(off.contains("ЗАО Покупатель, ИНН 7702000000"));
}

TEST_F(RuFormsTest, HintsOfTheTransportWaybillWrapInReadableType)
{
    // A hint wider than its column wraps onto more lines, in 5.5 pt, never shrunk, never cut.
    const QStringList pages = print("TqrepIssue_ru_TN", document(1));
    const QString second = Flat({pages.value(1)});
    for (const char* s : {"(реквизиты, позволяющие идентифицировать экономического субъекта, составляющего первичный учетный "
                          "документ о факте хозяйственной жизни со стороны Перевозчика)",
                          "(предельный размер платы за проезд по платным автомобильным дорогам, за пользование платным участком "
                          "автомобильной дороги, в рублях (при необходимости))"}) {
        // Every word of the hint (the two columns of a page interleave their lines in the text).
        for (const QString& word : QString::fromUtf8(s).split(' '))
            EXPECT_TRUE(second.contains(word)) << word.toStdString() << "\n" << second.toStdString();
    }
    // pdftotext -bbox lists each word with its box in points; a word's height is yMax − yMin, and
    // the smallest over the whole PDF must exceed 5.
    const QString info = Poppler("pdftotext", {"-bbox", pdf, "-"});
    static const QRegularExpression height("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\"");
    double smallest = 100;
    for (auto it = height.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        smallest = std::min(smallest, m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    // 5.5 pt type gives words about 6 pt high; 4 pt would give under 5.
    EXPECT_GT(smallest, 5.0);
}

TEST_F(RuFormsTest, SettingsDialogsWalkTheirFieldsWithEnterAndStoreTheirEntries)
{
    const struct {
        const char* reportClass;
        const char* dialogClass;
        QStringList keys; // the dialog's fields in order (a check box is skipped by typing)
        QString typed; // what the user types
    } cases[] = {
        {"TqrepIssue_ru_torg12",
         "TfrmOptions_Issue_ru_torg12",
         {"qrepIssue_ru_torg12_Platelchik", "qrepIssue_ru_torg12_Osnovanie", "qrepIssue_ru_torg12_OtpuskRazreshil_Dolz1",
          "qrepIssue_ru_torg12_Razreshil_FIO1", "qrepIssue_ru_torg12_OtpuskRazreshil_Dolz2", "qrepIssue_ru_torg12_Razreshil_FIO2",
          "qrepIssue_ru_torg12_OtpuskProizvel_Dolz1", "qrepIssue_ru_torg12_Proizvel_FIO1"},
         "П1{Enter}О2{Enter}Д3{Enter}Ф4{Enter}Д5{Enter}Ф6{Enter}Д7{Enter}Ф8{Enter}{Enter}"},
        {"TqrepIssue_ru_schetfactura",
         "TfrmOptions_Issue_ru_schetfactura",
         {"qrepIssue_ru_schetfactura_AdressPlatelchika", "qrepIssue_ru_schetfactura_Director_FIO",
          "qrepIssue_ru_schetfactura_GlavBuh_FIO"},
         "А1{Enter}Д2{Enter}Г3{Enter}{Enter}"},
        {"TqrepIssue_ru_TN",
         "TfrmOptions_Issue_ru_TN",
         {"qrepIssue_ru_TN_NameGruz", "qrepIssue_ru_TN_Poluch_IndPred", "qrepIssue_ru_TN_DocsForGruz",
          "qrepIssue_ru_TN_CertifForGruz", "qrepIssue_ru_TN_Otpustil_Dolz", "qrepIssue_ru_TN_Otpustil_FIO",
          "qrepIssue_ru_TN_Voditel_FIO", "qrepIssue_ru_TN_Perevozchik1", "qrepIssue_ru_TN_Perevozchik2",
          "qrepIssue_ru_TN_TranspSred1", "qrepIssue_ru_TN_TranspSred2"},
         "Н1{Enter} {Enter}С3{Enter}С4{Enter}Д5{Enter}Ф6{Enter}В7{Enter}П8{Enter}П9{Enter}Т10{Enter}Т11{Enter}{Enter}"},
    };
    // One document serves all three dialogs; in each typed text "{Enter}" ends one field's value,
    // so "А1{Enter}Д2{Enter}Г3{Enter}{Enter}" gives А1, Д2 and Г3 and the last Enter lands on OK.
    const int key = document(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reportClass);
        QStringList values;
        TfrmOptions_Issue_ru::SetRunner([&](TfrmOptions_Issue_ru& d) {
            EXPECT_EQ(d.className(), c.dialogClass);
            EXPECT_EQ(d.windowTitle(), "Настройка параметров печатной формы");
            d.show();
            // Shown and made the active window before the focus is checked; the first field must
            // have it.
            QApplication::setActiveWindow(&d);
            ProcessAll();
            EXPECT_EQ(QApplication::focusWidget(), d.fieldOf(c.keys.first()))
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
            if (QString(c.reportClass) == "TqrepIssue_ru_TN") {
                // Empty cargo texts come prefilled.
                EXPECT_EQ(d.value("qrepIssue_ru_TN_NameGruz"), "по накладной ТОРГ-12 №...");
                EXPECT_EQ(d.value("qrepIssue_ru_TN_DocsForGruz"), "Накладная ТОРГ-12 №...");
                // As it opens, then at the size of a small screen.
                SaveScreenAsShown(d, QString(c.dialogClass) + "-as-shown");
                // At most 700 px high, frame included.
                EXPECT_LE(d.frameGeometry().height(), 700);
                // No label is cut: each has the height its wrapped text needs.
                for (QLabel* label : d.findChildren<QLabel*>())
                    if (label->wordWrap()) {
                        // heightForWidth gives the height a wrapped label needs at its width.
                        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
                    }
                SaveScreen(d, c.dialogClass);
            }
            // All the keys in one burst: every one lands in its own field.
            PostKeys(&d, c.typed);
            ProcessAll();
            for (const QString& k : c.keys)
                values << d.value(k);
            // After the last field Enter reaches "ОК", and presses it.
            EXPECT_FALSE(d.isVisible()) << messages.texts().join("|").toStdString();
            return d.result();
        });
        const QStringList pages = print(c.reportClass, key);
        EXPECT_FALSE(pages.isEmpty());
        const QString list = partnerList();
        for (int i = 0; i < c.keys.size(); ++i) {
            const QString k = c.keys[i];
            // The check box's slice is a blank, yet its value must be Y; every other value must
            // equal its slice of the typed text, e.g. slice 1 of the TORG-12 text is "О2".
            if (k.endsWith("Poluch_IndPred")) {
                EXPECT_EQ(values[i], "Y");
            } else {
                EXPECT_EQ(values[i], c.typed.section("{Enter}", i, i)) << k.toStdString();
            }
            // What the dialog held must be what reached the partner list.
            EXPECT_EQ(ReadListValue(list, k), values[i]) << k.toStdString();
        }
        // The partner's other entries stay.
        EXPECT_EQ(ReadListValue(list, "COMMENT"), "Постоянный клиент");
    }
}

TEST_F(RuFormsTest, CancellingASettingsDialogStopsThePrintAndStoresNothing)
{
    const int key = document(1);
    // The three forms with settings dialogs, each cancelled three ways: the Cancel button, Escape
    // in the focused field, closing the window.
    for (const char* reportClass : {"TqrepIssue_ru_torg12", "TqrepIssue_ru_schetfactura", "TqrepIssue_ru_TN"}) {
        for (const char* how : {"button", "escape", "close"}) {
            SCOPED_TRACE(std::string(reportClass) + " " + how);
            const QString before = partnerList();
            TfrmOptions_Issue_ru::SetRunner([&](TfrmOptions_Issue_ru& d) {
                d.show();
                QApplication::setActiveWindow(&d);
                ProcessAll();
                // Something is typed first, so a cancel that stored anyway would change the
                // partner list.
                TypeText(QApplication::focusWidget(), "Набрано");
                if (QString(how) == "button")
                    d.cancelButton()->click();
                else if (QString(how) == "escape")
                    PressKey(QApplication::focusWidget(), Qt::Key_Escape);
                else
                    d.close();
                ProcessAll();
                return d.result();
            });
            // Cleared so value(0) is the first message of this round.
            messages.shown.clear();
            TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
                // The entry whose caption belongs to the form under test is chosen.
                for (int i = 0; i < d.count(); ++i)
                    if (d.entry(i)->text()
                        == (QString(reportClass) == "TqrepIssue_ru_torg12" ? "Расходная накладная ТОРГ-12 (Россия)"
                                : QString(reportClass) == "TqrepIssue_ru_TN" ? "Транспортная накладная (Россия)"
                                                                             : "Счет-фактура (Россия)"))
                        d.entry(i)->setChecked(true);
                d.printButton()->click();
                return 0;
            });
            // Cleared here as print() would, since this round prints through PrintStandardForms.
            pdf.clear();
            PrintStandardForms(
                *dm, nullptr, "TfrmDocOperDetailIssue", {key, {}},
                {"TqrepIssue_ru_torg12", "TqrepIssue_ru_TN", "TqrepIssue_ru_schetfactura", "TqrepIssue_ru_schetnaoplatu"});
            // The cancel must stop the print before any PDF is saved, show "Печать остановлена!"
            // and leave the partner list unchanged.
            EXPECT_TRUE(pdf.isEmpty());
            EXPECT_EQ(messages.shown.value(0).text, "Печать остановлена!");
            EXPECT_EQ(partnerList(), before);
        }
    }
}

TEST_F(RuFormsTest, TheLegalFormsAreOfferedByThePrintModeDialog)
{
    const int key = document(3);
    // Each caption is picked in turn; the default runner answers any settings dialog with OK, and
    // the print must produce a PDF and no message.
    for (const char* caption : {"Расходная накладная ТОРГ-12 (Россия)", "Транспортная накладная (Россия)",
                                "Счет-фактура (Россия)", "Универсальный передаточный документ, статус 1 (Россия)",
                                "Универсальный передаточный документ, статус 2 (Россия)", "Счет на оплату (Россия)"}) {
        messages.shown.clear();
        pdf.clear();
        TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
            for (int i = 0; i < d.count(); ++i)
                if (d.entry(i)->text() == caption)
                    d.entry(i)->setChecked(true);
            d.printButton()->click();
            return 0;
        });
        PrintStandardForms(*dm, nullptr, "TfrmDocOperDetailIssue", {key, {}},
                           {"TqrepIssue_ru_torg12", "TqrepIssue_ru_TN", "TqrepIssue_ru_schetfactura", "TqrepIssue_ru_upd1",
                            "TqrepIssue_ru_upd2", "TqrepIssue_ru_schetnaoplatu"});
        // value(0) gives an empty message when nothing was shown, keeping the failure output
        // readable.
        EXPECT_TRUE(messages.shown.isEmpty()) << caption << " " << messages.shown.value(0).text.toStdString();
        EXPECT_FALSE(PdfPages(pdf).isEmpty()) << caption;
    }
}

TEST_F(RuFormsTest, TwoDialogsOnOnePartnerKeepBothSetsOfEntries)
{
    const int key = document(1);
    // Two workstations open the TORG-12 dialog of one partner, a third the invoice's.
    std::unique_ptr<TdtmdlDataStoreProto> other = openModule();
    TfrmOptions_Issue_ru_torg12 first(*dm), second(*other);
    TfrmOptions_Issue_ru_schetfactura invoice(*other);
    // All three load the same partner list before any save, so each holds a copy without the
    // others' changes; the checks require each save to add its own entry without wiping the others
    // or COMMENT.
    first.LoadData(key);
    second.LoadData(key);
    invoice.LoadData(key);
    first.setValue("qrepIssue_ru_torg12_Osnovanie", "Договор 1");
    second.setValue("qrepIssue_ru_torg12_Razreshil_FIO1", "Петров П.П.");
    invoice.setValue("qrepIssue_ru_schetfactura_Director_FIO", "Иванов И.И.");
    first.SaveData();
    second.SaveData();
    invoice.SaveData();
    const QString list = partnerList();
    EXPECT_EQ(ReadListValue(list, "qrepIssue_ru_torg12_Osnovanie"), "Договор 1");
    EXPECT_EQ(ReadListValue(list, "qrepIssue_ru_torg12_Razreshil_FIO1"), "Петров П.П.");
    EXPECT_EQ(ReadListValue(list, "qrepIssue_ru_schetfactura_Director_FIO"), "Иванов И.И.");
    EXPECT_EQ(ReadListValue(list, "COMMENT"), "Постоянный клиент");

    // The partner row held by another workstation: said in Russian, the typed values stay, a retry stores them.
    TfrmOptions_Issue_ru_torg12 third(*dm);
    third.LoadData(key);
    third.setValue("qrepIssue_ru_torg12_Osnovanie", "Договор 2");
    // Shown so that isVisible can tell whether OK closed it.
    third.show();
    {
        // An update that changes nothing (TEL=TEL) still holds partner 500 in this transaction
        // until the rollback.
        fb::Transaction holder(other->dbMain);
        fb::Statement lock(holder);
        lock.prepare(QStringLiteral("UPDATE PARTS SET TEL=TEL WHERE PRKEY=500"));
        lock.execute();
        messages.shown.clear();
        // OK while the row is held must leave the dialog open, keep the typed value and show the
        // message about another workstation.
        third.okButton()->click();
        EXPECT_TRUE(third.isVisible());
        EXPECT_TRUE(messages.shown.value(0).text.contains("изменяют на другом рабочем месте"))
            << messages.shown.value(0).text.toStdString();
        EXPECT_EQ(third.value("qrepIssue_ru_torg12_Osnovanie"), "Договор 2");
        holder.rollback();
    }
    // After the rollback the same OK stores the entry and closes the dialog, and the entry saved
    // through the other module stays.
    third.okButton()->click();
    EXPECT_FALSE(third.isVisible());
    EXPECT_EQ(ReadListValue(partnerList(), "qrepIssue_ru_torg12_Osnovanie"), "Договор 2");
    EXPECT_EQ(ReadListValue(partnerList(), "qrepIssue_ru_torg12_Razreshil_FIO1"), "Петров П.П.");
}
