/*
 * Tests the five Ukrainian printed forms of an outgoing document in two ways: the pure text
 * helpers of the ua form classes, and whole prints to PDF whose text is read back and checked. The
 * fixture fills in the owner and one buyer, sends every report's output to a PDF in a temporary
 * directory named after the report class, and builds documents with document(). print() creates a
 * form by class name and returns the PDF's pages as text. Flat, LineAfter and HasAll turn that
 * text into single-blank strings and report the first expected piece that is missing, and TearDown
 * clears both output hooks.
 */
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"
#include "print/forms/SelectPrintType.h"
#include "print/forms/UaForms.h"

#include "support/PdfText.h"
#include "support/StoreTest.h"

#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The report class names of all five forms, walked where each form must be creatable and must draw
// every Ukrainian letter.
const char* const UaForms[]
    = {"TqrepIssue_ua", "TqrepIssueNDS_ua", "TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura", "TqrepIssue_ua_TAX"};

// The Ukrainian forms of an outgoing document: an owner with every detail
// filled (and the letters і, ї, є, ґ in its texts), a buyer without an
// account or certificate number.
class UaFormsTest : public StoreTest {
protected:
    // The owner is the PARTS row with key 0 and is updated in place. The buyer is inserted with
    // key 500, which document() writes as LPART. The buyer has no RS, MFO or NUMS, so its bank
    // line prints as "Р/С МФО Ощадбанк" and its certificate box as "0".
    void SetUp() override
    {
        // The base setup runs first so the store exists before the rows below are written.
        StoreTest::SetUp();
        store.exec({"UPDATE PARTS SET LNAM='ТОВ Ґудзик і Їжак', CITY='Київ', ADDRESS='вул. Єлизаветинська, 3', TEL='044-555', "
                    "INDN='123456789012', RS='26001234567', INBANK='ПриватБанк', INCITY='Київ', MFO='305299', ID='34567890', "
                    "NUMS='200123' WHERE PRKEY=0",
                    "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,ADDRESS,INDN,ID,INBANK) VALUES (500,1,'ПП Покупець','Львів',"
                    "'032-123','пл. Ринок, 1','9876543210','23456789','Ощадбанк')"});
        // A rate of 0.2 means each net amount is the gross divided by 1.2, for example 20,00 gross
        // gives 16,67 net and 3,33 VAT.
        WriteStoreOptions(*dm, {{OptionName::NdsMul, "0.2"}, {OptionName::StoreCurrency, "грн."}});
        // Every report a form prints goes through this hook and is saved as "<className>.pdf". A
        // later print of the same class overwrites that file, and the dialog test uses the file
        // name to tell which form ran. The bool argument is ignored.
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            pdf = dir.filePath(report.className() + ".pdf");
            report.SavePdf(pdf);
        });
    }
    // The hooks capture this fixture, so they are cleared before the base teardown and no later
    // test can call into a destroyed fixture.
    void TearDown() override
    {
        TqrepReport::SetOutput({});
        TfrmSelectPrintType::SetRunner({});
        StoreTest::TearDown();
    }

    // An outgoing document with n lines of goods "Товар NNN", kol × price
    // each; its stored total is the sum of the lines unless given.
    int document(int n, const QString& kol = "2", const QString& price = "10", const QString& stored = {})
    {
        // Keys run 1001, 1002, … within one test. Each document is of TYP 2, dated 2024-03-05,
        // numbered "N<key>" and made out to buyer 500.
        const int key = 1000 + ++documents;
        // SPROD gets the computed total, for example n=30, kol 2, price 10 gives "600.0000". A
        // given stored value is written verbatim, so the stored total can differ from the lines.
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (%1,2,'%2','2024-03-05',500,%3)")
                       .arg(key)
                       .arg(QStringLiteral("N%1").arg(key))
                       .arg(stored.isEmpty() ? QString::number(n * kol.toDouble() * price.toDouble(), 'f', 4) : stored));
        QStringList rows;
        for (int i = 1; i <= n; ++i) {
            // Goods keys are the document key times 1000 plus the line, for example 1001001 for
            // the first line of document 1001. The same key is used for the goods row and for its
            // DETAIL row, and the keys stay distinct for up to 999 lines.
            const int goods = key * 1000 + i;
            rows << QStringLiteral(
                        "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG,KVED) VALUES (%1,'Товар %2','шт',0,1,0,'8471%2')")
                        .arg(goods)
                        .arg(i, 3, 10, QLatin1Char('0'))
                 << QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%2,%1,%3,1,8,25,%4)")
                        .arg(goods)
                        .arg(key)
                        .arg(kol, price);
        }
        // With n=0 there are no rows and no exec, so lines can be attached by hand afterwards.
        if (!rows.isEmpty())
            store.exec(rows);
        return key;
    }

    // pdf is cleared first so that a print which saves nothing cannot leave the previous form's
    // file to be read. A class name that yields no form fails the test and returns no pages.
    QStringList print(const QString& reportClass, int key)
    {
        pdf.clear();
        std::unique_ptr<TqrepOper> form = CreateDocumentForm(reportClass, *dm);
        EXPECT_TRUE(form) << reportClass.toStdString();
        if (!form)
            return {};
        form->PrintDocument({key, {}}, false);
        return PdfPages(pdf);
    }

    // dir holds every PDF of one test. pdf is the path the output hook saved last. documents
    // numbers the keys that document() hands out.
    QTemporaryDir dir;
    QString pdf;
    int documents = 0;
};

// The text in one line of blanks, for texts a form may wrap or space out.
QString Flat(const QStringList& pages)
{
    // Pages are joined with a blank and every run of whitespace, newlines included, becomes one
    // blank, so phrases that a form wraps or pads still match.
    return pages.join(" ").simplified();
}

QString Money2(double v)
{
    // Two decimals with the default locale's decimal point, for example 16.6667 becomes "16,67"
    // under a comma locale.
    return QString::number(v, 'f', 2).replace('.', QLocale().decimalPoint());
}

// The line printed under the first line holding the text, in single blanks.
QString LineAfter(const QStringList& pages, const QString& text)
{
    // Lines run across page boundaries. Only the first line holding the text counts, and a match
    // on the very last line has no next line and is not found.
    const QStringList lines = pages.join("\n").split(u'\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].contains(text))
            return lines[i + 1].simplified();
    // A readable marker instead of an empty string, so a failed comparison shows which text was
    // not found.
    return QStringLiteral("<no line with %1>").arg(text);
}

// Each part is simplified before the search, so expected strings with double blanks match Flat's
// output. On the first missing part, missing receives that part followed by the whole text, so the
// pointer must not be null.
bool HasAll(const QString& text, const QStringList& parts, std::string* missing)
{
    for (const QString& p : parts)
        if (!text.contains(p.simplified())) {
            *missing = p.toStdString() + "\n" + text.toStdString();
            return false;
        }
    return true;
}

} // namespace

TEST(UaTextsTest, SupplierDetailsPartnerLineAndTaxNumberBoxes)
{
    // Builds a row with Latin-1 keys and UTF-8 values, the shape the helpers read their fields
    // from.
    const auto row = [](std::initializer_list<std::pair<const char*, const char*>> values) {
        QVariantMap m;
        for (const auto& [k, v] : values)
            m.insert(QString::fromLatin1(k), QString::fromUtf8(v));
        return m;
    };
    const QVariantMap full = row({{"LNAM", "ТОВ Ґудзик"},
                                  {"ID", "345"},
                                  {"RS", "2600"},
                                  {"INBANK", "ПриватБанк"},
                                  {"INCITY", "Київ"},
                                  {"MFO", "305299"},
                                  {"INDN", "1234"},
                                  {"NUMS", "200"},
                                  {"CITY", "Київ"},
                                  {"ADDRESS", "вул. Є, 3"},
                                  {"TEL", "044"}});
    // No account: the bank and its city still print; an address without a city.
    const QVariantMap bankOnly
        = row({{"LNAM", " Фірма "}, {"INBANK", "Ощадбанк"}, {"INCITY", "Львів"}, {"ADDRESS", "пл. Ринок, 1"}});
    // Only a city and a blank phone: the expected text has no address line at all, unlike
    // bankOnly, whose address prints with an empty city.
    const QVariantMap nameOnly = row({{"LNAM", "Фірма"}, {"CITY", "Львів"}, {"TEL", "  "}});
    // The expected strings are exact, including double blanks and trailing blanks. The name in
    // bankOnly is expected trimmed, and without the name its bank line keeps its leading blank.
    const struct {
        const QVariantMap* row;
        bool withName;
        const char* expected;
    } details[] = {
        {&full, true,
         "ТОВ Ґудзик\nЄДРПОУ 345\nP/p 2600 в ПриватБанк м. Київ МФО 305299\nІПН 1234, номер свідоцтва 200\nАдреса:  м. Київ, вул. Є, 3,   тел. 044"},
        {&full, false,
         "ЄДРПОУ 345\nP/p 2600 в ПриватБанк м. Київ МФО 305299\nІПН 1234, номер свідоцтва 200\nАдреса:  м. Київ, вул. Є, 3,   тел. 044"},
        {&bankOnly, true, "Фірма в Ощадбанк м. Львів\nАдреса:  м. , пл. Ринок, 1, "},
        {&bankOnly, false, " в Ощадбанк м. Львів\nАдреса:  м. , пл. Ринок, 1, "},
        {&nameOnly, true, "Фірма"},
        {&nameOnly, false, ""},
    };
    // Each row is printed with and without the name, and the name line is the only difference
    // between the two.
    for (const auto& c : details)
        EXPECT_EQ(TqrepIssue_uaBase::SupplierDetails(*c.row, c.withName), QString::fromUtf8(c.expected)) << c.expected;
    // "P/p": Latin letters.
    EXPECT_TRUE(TqrepIssue_uaBase::SupplierDetails(full, true).contains(QLatin1String("\nP/p ")));

    // The name is followed by six blanks, then "м. <city>" and ", ЄДРПОУ <id>". Without a city the
    // comma still follows the blanks, and without an ID the ЄДРПОУ part is dropped.
    EXPECT_EQ(TqrepIssue_uaBase::PartnerLine(full), QString::fromUtf8("ТОВ Ґудзик      м. Київ, ЄДРПОУ 345"));
    EXPECT_EQ(TqrepIssue_uaBase::PartnerLine(row({{"LNAM", "Фірма"}, {"ID", "77"}})),
              QString::fromUtf8("Фірма      , ЄДРПОУ 77"));
    EXPECT_EQ(TqrepIssue_uaBase::PartnerLine(nameOnly), QString::fromUtf8("Фірма      м. Львів"));

    // There are always twelve boxes. A longer number is cut to its first twelve characters and a
    // shorter one is padded with empty boxes. A blank or empty number leaves eleven empty boxes
    // and "0" in the last.
    const struct {
        const char* indn;
        QStringList boxes;
    } numbers[] = {
        {"123456789012", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}},
        {"12345678901234", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}},
        {"9876", {"9", "8", "7", "6", "", "", "", "", "", "", "", ""}},
        {"  ", {"", "", "", "", "", "", "", "", "", "", "", "0"}},
        {"", {"", "", "", "", "", "", "", "", "", "", "", "0"}},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(TqrepIssue_ua_TAX::TaxNumberBoxes(QString::fromUtf8(c.indn)), c.boxes) << c.indn;

    // Location starts with a blank, then "м. <city>, <address>".
    EXPECT_EQ(TqrepIssue_ua_TAX::Location(full), QString::fromUtf8(" м. Київ, вул. Є, 3"));
    // Unlike SupplierDetails, the bank line uses the Cyrillic "Р/С", and missing fields leave
    // their blanks, as the nameOnly case shows.
    EXPECT_EQ(TqrepIssue_ua_TAX::BankLine(full), QString::fromUtf8("Р/С 2600 МФО 305299 ПриватБанк Київ"));
    EXPECT_EQ(TqrepIssue_ua_TAX::BankLine(nameOnly), QString::fromUtf8("Р/С  МФО   "));
}

// Each form is printed from a fresh document of 1, 30 and 300 lines, each line being 2 × 10,00.
TEST_F(UaFormsTest, EveryFormOnOneThirtyAndThreeHundredLines)
{
    // 2 × 10,00 a line at 20 %: 16,67 without VAT a line as printed.
    const struct {
        const char* reportClass;
        // Used to tell pages that carry goods lines from a page that holds only the closing part.
        const char* header; // on every page that has lines
        const char* title; // on the first page only
    } forms[] = {
        {"TqrepIssue_ua", "Найменування товару", "Видаткова накладна №"},
        {"TqrepIssueNDS_ua", "Сума без ПДВ", "Видаткова накладна №"},
        {"TqrepIssue_ua_TTN", "Ціна відпускна", "на відпуск товарно-матеріальних цінностей від 05.03.2024"},
        {"TqrepIssue_ua_schetfactura", "Ціна відпускна", "Рахунок №"},
        {"TqrepIssue_ua_TAX", "УКТ ЗЕД", "ПОДАТКОВА НАКЛАДНА"},
    };
    for (const auto& f : forms) {
        for (const int n : {1, 30, 300}) {
            SCOPED_TRACE(std::string(f.reportClass) + " " + std::to_string(n));
            const QStringList pages = print(f.reportClass, document(n));
            ASSERT_FALSE(pages.isEmpty());
            // The page size in points must be A4, 595 by 841 or 842.
            const QString info = Poppler("pdfinfo", {pdf});
            EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
            // Three hundred lines must need more than two pages, and pictures of the first, second
            // and last pages are saved.
            if (n == 300) {
                EXPECT_GT(pages.size(), 2);
                SavePdfPicture(pdf, QString(f.reportClass) + "-1");
                SavePdfPicture(pdf, QString(f.reportClass) + "-2", 2);
                SavePdfPicture(pdf, QString(f.reportClass) + "-last", int(pages.size()));
            }
            // The goods numbers are gathered over all pages, then sorted. Their count must be n
            // and they must run from 1 up to n.
            QList<int> numbers;
            for (int p = 0; p < pages.size(); ++p) {
                const QString page = Flat({pages[p]});
                static const QRegularExpression goods("Товар (\\d{3})");
                // A page with lines has the column header; the closing part alone has none.
                EXPECT_EQ(page.contains(f.header), page.contains(goods)) << p;
                // The title appears on the first page only, and every page carries "Сторінка p з
                // N" but never the Russian word for page.
                EXPECT_EQ(page.contains(f.title), p == 0) << p;
                EXPECT_TRUE(page.contains(QStringLiteral("Сторінка %1 з %2").arg(p + 1).arg(pages.size()))) << p;
                EXPECT_FALSE(page.contains("Страница")) << p;
                for (auto it = goods.globalMatch(page); it.hasNext();)
                    numbers << it.next().captured(1).toInt();
            }
            std::sort(numbers.begin(), numbers.end());
            ASSERT_EQ(numbers.size(), n);
            EXPECT_EQ(numbers.first(), 1);
            EXPECT_EQ(numbers.last(), n);

            // The closing part on the last page only.
            const QString first = Flat({pages.first()}), last = Flat({pages.last()});
            // For n=30: T=600,00, net=500,00 and VAT=100,00. For n=1: 20,00, 16,67 and 3,33.
            const QString T = Money2(20.0 * n), net = Money2(20.0 * n / 1.2), vat = Money2(20.0 * n - 20.0 * n / 1.2);
            const QString words = n == 1 ? "Двадцять гривень 00 копійок"
                : n == 30                ? "Шістсот гривень 00 копійок"
                                         : "Шість тисяч гривень 00 копійок";
            std::string missing;
            const QString reportClass = f.reportClass;
            if (reportClass == "TqrepIssue_ua") {
                EXPECT_TRUE(HasAll(first,
                                   {"Постачальник ТОВ Ґудзик і Їжак", "Одержувач ПП Покупець",
                                    "№ Найменування товару Од. Кількість Прод. ціна Сума", "Товар 001 шт 2,00 10,00 20,00"},
                                   &missing))
                    << missing;
                EXPECT_TRUE(HasAll(last, {"Всього " + T, "М.П.", "Здав", "Прийняв", "Гол. бухгалтер"}, &missing)) << missing;
            } else if (reportClass == "TqrepIssueNDS_ua") {
                // The line shows a net price of 8,33 but a net sum of 16,67, not 2 × 8,33 = 16,66,
                // so the sum is taken from the gross 20,00 divided by 1.2, not from the rounded
                // price.
                EXPECT_TRUE(HasAll(first, {"Ціна без ПДВ", "Товар 001 шт 2,00 8,33 16,67"}, &missing)) << missing;
                EXPECT_TRUE(
                    HasAll(last, {"Всього без ПДВ " + net, "ПДВ (20%) " + vat, "Всього з ПДВ " + T, "Гол. бухгалтер"}, &missing))
                    << missing;
            } else if (reportClass == "TqrepIssue_ua_TAX") {
                // The tax invoice line starts with section "I" and the date, then the KVED code.
                // It prints the net sum twice.
                EXPECT_TRUE(HasAll(first, {"I 05.03.2024 Товар 001 8471001 шт 2,00 8,33 16,67 16,67"}, &missing)) << missing;
                // The document's net and VAT, as on the other forms.
                EXPECT_TRUE(HasAll(last,
                                   {"Всього по розділу 1 " + net + " " + net, "II Зворотня (заставня) тара",
                                    "III Податок на додану вартість " + vat + " " + vat, "IV Загальна сума з ПДВ " + T + " " + T},
                                   &missing))
                    << missing;
            } else {
                EXPECT_TRUE(HasAll(first, {"Товар 001 шт 2,00 8,33 16,67"}, &missing)) << missing;
                EXPECT_TRUE(HasAll(last,
                                   {"Усього без ПДВ " + net, "ПДВ (20%) " + vat, "Усього до оплати " + T,
                                    "Усього до оплати: " + words, "(прописом)", "М.П."},
                                   &missing))
                    << missing;
                // At 20 % the TTN and the bill carry no exemption wording.
                EXPECT_FALSE(last.contains("Без ПДВ згідно закону"));
            }
            // No page before the last holds the closing part. The tax invoice is checked by its
            // total line instead of "М.П.".
            for (int p = 0; p + 1 < pages.size(); ++p)
                EXPECT_FALSE(Flat({pages[p]}).contains(reportClass == "TqrepIssue_ua_TAX" ? "Загальна сума з ПДВ" : "М.П.")) << p;
        }
    }
}

TEST_F(UaFormsTest, SupplierDetailsPartnerLinesAndTheTaxInvoiceParties)
{
    // Two lines of 1 × 60,00: gross 120,00, net 100,00 and VAT 20,00.
    const int key = document(2, "1", "60");
    const QString details
        = "ЄДРПОУ 34567890 P/p 26001234567 в ПриватБанк м. Київ МФО 305299 ІПН 123456789012, номер свідоцтва 200123 "
          "Адреса: м. Київ, вул. Єлизаветинська, 3, тел. 044-555";
    // The two dispatch notes print the full supplier details after the name and only the buyer's
    // name.
    for (const char* reportClass : {"TqrepIssue_ua", "TqrepIssueNDS_ua"}) {
        const QString text = Flat(print(reportClass, key));
        std::string missing;
        EXPECT_TRUE(HasAll(text,
                           {"Видаткова накладна № N" + QString::number(key) + " від 05.03.2024",
                            "Постачальник ТОВ Ґудзик і Їжак " + details, "Одержувач ПП Покупець"},
                           &missing))
            << reportClass << " " << missing;
        // Latin "P/p", not the Cyrillic letters.
        EXPECT_FALSE(text.contains(QString::fromUtf8("Р/р"))) << reportClass;
    }
    // Saves a picture of the file printed last, the VAT dispatch note.
    SavePdfPicture(pdf, "TqrepIssueNDS_ua-details");
    for (const char* reportClass : {"TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura"}) {
        const QString text = Flat(print(reportClass, key));
        SavePdfPicture(pdf, QString(reportClass) + "-details");
        std::string missing;
        EXPECT_TRUE(HasAll(text,
                           {"Постачальник: ТОВ Ґудзик і Їжак " + details, "Одержувач: ПП Покупець м. Львів, ЄДРПОУ 23456789",
                            "Підстава:", "Термін сплати:", "Через кого:", "Доручення:", "від",
                            "Усього без ПДВ 100,00 ПДВ (20%) 20,00 Усього до оплати 120,00",
                            "Усього до оплати: Сто двадцять гривень 00 копійок"},
                           &missing))
            << reportClass << " " << missing;
        // The TTN and the bill share their parties and totals. Only the bill has its own heading
        // and the head and chief accountant signatures, and only the TTN has the hand-over
        // signatures and the "/ /" blanks.
        const bool bill = QString(reportClass) == "TqrepIssue_ua_schetfactura";
        EXPECT_EQ(text.contains("Рахунок № N" + QString::number(key) + " від 05.03.2024"), bill);
        EXPECT_EQ(text.contains("Керівник:"), bill);
        EXPECT_EQ(text.contains("Гол.бухгалтер"), bill);
        EXPECT_EQ(text.contains("Здав:"), !bill);
        EXPECT_EQ(text.contains("Прийняв"), !bill);
        EXPECT_EQ(text.contains("/ /"), !bill);
    }
    // The partner line keeps its six blanks after the name.
    const QStringList raw = print("TqrepIssue_ua_TTN", key);
    EXPECT_TRUE(raw.join("\n").contains(QRegularExpression("ПП Покупець {3,}м\\. Львів"))) << raw.join("\n").toStdString();

    // The tax invoice shows both parties' addresses, bank lines, phones and certificate numbers.
    // The buyer's bank line has only "Ощадбанк" after the empty Р/С and МФО. The checks after this
    // read the boxes on the line under their captions.
    const QString tax = Flat(print("TqrepIssue_ua_TAX", key));
    SavePdfPicture(pdf, "TqrepIssue_ua_TAX-parties");
    std::string missing;
    EXPECT_TRUE(HasAll(tax,
                       {"ЗАТВЕРДЖЕНО",
                        "Наказ Міністерства фінансів України",
                        "№ 1379 від 01.11.2011",
                        "Оригінал (видається покупцю)",
                        "Копія (залишається у продавця)",
                        "ПОДАТКОВА НАКЛАДНА",
                        "Дата виписки податкової накладної 05.03.2024",
                        "Порядковий номер N" + QString::number(key),
                        "ТОВ Ґудзик і Їжак",
                        "ПП Покупець",
                        "м. Київ, вул. Єлизаветинська, 3",
                        "м. Львів, пл. Ринок, 1",
                        "Р/С 26001234567 МФО 305299 ПриватБанк Київ",
                        "Р/С МФО Ощадбанк",
                        "044-555",
                        "032-123",
                        "200123",
                        "Код товару",
                        "згідно з",
                        "УКТ ЗЕД",
                        "Основна",
                        "Нульова ставка",
                        "Звільнення",
                        "від ПДВ",
                        "Суми ПДВ, нараховані (сплачені) в зв'язку з поставкою товарів (послуг), зазначених в цій накладній, "
                        "визначені правильно, відповідають сумі податкових зобов'язань продавця і включені до реєстру отриманих "
                        "та виданих податкових накладних.",
                        "(підпис і прізвище особи, яка склала подадкову накладну)"},
                       &missing))
        << missing;
    // The tax numbers one character a box, the seller's then the buyer's ten.
    EXPECT_TRUE(LineAfter(print("TqrepIssue_ua_TAX", key), "Індивідуальний податковий номер продавця")
                    .contains(QRegularExpression("^1 ?2 ?3 ?4 ?5 ?6 ?7 ?8 ?9 ?0 ?1 ?2 ?9 ?8 ?7 ?6 ?5 ?4 ?3 ?2 ?1 ?0$")));
    // The buyer has no certificate number: "0".
    EXPECT_EQ(LineAfter(print("TqrepIssue_ua_TAX", key), "(покупця)"), "200123 0");
}

TEST_F(UaFormsTest, VatFiguresAndTheExemptWordingAtTwentyPercentAndAtNone)
{
    // Lines summing to 120,00: 2 × 30 and 3 × 20.
    const struct {
        // For each rate: the expected texts on the plain note, the VAT note, the TTN and the bill
        // together, and the tax invoice; the texts the tax invoice must not hold; and whether the
        // exemption wording is expected.
        const char* rate;
        QStringList dispatch, dispatchNds, ttn, tax;
        QStringList notInTax;
        bool exemptNote;
    } cases[] = {
        {"0.2",
         {"Всього 120,00"},
         {"Всього без ПДВ 100,00", "ПДВ (20%) 20,00", "Всього з ПДВ 120,00", "Товар 001 шт 2,00 25,00 50,00"},
         {"Усього без ПДВ 100,00", "ПДВ (20%) 20,00", "Усього до оплати 120,00", "Товар 001 шт 2,00 25,00 50,00",
          "Сто двадцять гривень 00 копійок"},
         {"Товар 001 8471001 шт 2,00 25,00 50,00 50,00", "Всього по розділу 1 100,00 100,00",
          "Податок на додану вартість 20,00 20,00", "Загальна сума з ПДВ 120,00 120,00"},
         {"Без ПДВ"},
         false},
        {"0",
         {"Всього 120,00"},
         {"Всього без ПДВ 120,00", "ПДВ (0%) 0,00", "Всього з ПДВ 120,00", "Товар 001 шт 2,00 30,00 60,00"},
         {"Усього без ПДВ 120,00", "ПДВ (0%) 0,00", "Усього до оплати 120,00", "Товар 001 шт 2,00 30,00 60,00",
          "Без ПДВ згідно закону України № 168/97-ВР п.5.1.7."},
         {"Товар 001 8471001 шт 2,00 30,00 60,00 60,00", "Всього по розділу 1 120,00 120,00",
          "Податок на додану вартість Без ПДВ 0,00", "Загальна сума з ПДВ 120,00"},
         {"Загальна сума з ПДВ 120,00 120,00"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Overrides the rate written in SetUp before each case prints.
        WriteStoreOption(*dm, OptionName::NdsMul, c.rate);
        // One line of 2 × 30 from document(), then a second line of 3 × 20 added by hand without a
        // KVED code.
        const int key = document(1, "2", "30");
        store.exec(QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар 002','кг',0,1,0)")
                       .arg(key * 1000 + 2));
        store.exec(
            QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (%1,%2,%1,3,20)").arg(key * 1000 + 2).arg(key));
        // document() stored only the first line's 60, so the total is set to the sum of both
        // lines, 120.
        store.exec(QStringLiteral("UPDATE OPER SET SPROD=120 WHERE PRKEY=%1").arg(key));
        std::string missing;
        EXPECT_TRUE(HasAll(Flat(print("TqrepIssue_ua", key)), c.dispatch, &missing)) << missing;
        EXPECT_TRUE(HasAll(Flat(print("TqrepIssueNDS_ua", key)), c.dispatchNds, &missing)) << missing;
        for (const char* reportClass : {"TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura"}) {
            const QString text = Flat(print(reportClass, key));
            EXPECT_TRUE(HasAll(text, c.ttn, &missing)) << reportClass << " " << missing;
            // The exemption wording appears at rate 0 only, and on both the TTN and the bill.
            EXPECT_EQ(text.contains("Без ПДВ згідно закону України"), c.exemptNote) << reportClass;
        }
        if (c.exemptNote)
            SavePdfPicture(pdf, "TqrepIssue_ua_schetfactura-exempt");
        const QString tax = Flat(print("TqrepIssue_ua_TAX", key));
        SavePdfPicture(pdf, QStringLiteral("TqrepIssue_ua_TAX-rate-") + c.rate);
        EXPECT_TRUE(HasAll(tax, c.tax, &missing)) << missing;
        // At rate 0 the tax invoice prints "Без ПДВ" with 0,00 for VAT and may not repeat the
        // total 120,00 twice.
        for (const QString& s : c.notInTax)
            EXPECT_FALSE(tax.contains(s)) << s.toStdString() << "\n" << tax.toStdString();
    }
}

TEST_F(UaFormsTest, TheTaxInvoiceTakesItsVatFromItsLinesAsTheOtherFormsDo)
{
    // The lines sum to 120,00 whatever total the document keeps.
    const int key = document(2, "1", "60", "126");
    const QString tax = Flat(print("TqrepIssue_ua_TAX", key));
    std::string missing;
    EXPECT_TRUE(HasAll(
        tax, {"Всього по розділу 1 100,00 100,00", "Податок на додану вартість 20,00 20,00", "Загальна сума з ПДВ 120,00 120,00"},
        &missing))
        << missing;
    // An owner without a tax number: only "0" in the last box.
    store.exec(QStringLiteral("UPDATE PARTS SET INDN=NULL, NUMS=NULL WHERE PRKEY=0"));
    const QString empty = Flat(print("TqrepIssue_ua_TAX", key));
    // The seller's number is now null, so its boxes are eleven empty ones and "0". After
    // simplifying, the line reads "0" followed by the buyer's ten digits.
    const QString boxes = LineAfter(print("TqrepIssue_ua_TAX", key), "Індивідуальний податковий номер продавця");
    EXPECT_TRUE(boxes.contains(QRegularExpression("^0 ?9 ?8 ?7 ?6 ?5 ?4 ?3 ?2 ?1 ?0$"))) << boxes.toStdString();
    // And no certificate number: "0" on both sides.
    EXPECT_EQ(LineAfter(print("TqrepIssue_ua_TAX", key), "(покупця)"), "0 0");
}

TEST_F(UaFormsTest, TheFormsAreOfferedByThePrintModeDialog)
{
    // The document has three lines, so each form has something to print.
    const int key = document(3);
    const QStringList accepted{"TqrepIssue_ua", "TqrepIssueNDS_ua", "TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura",
                               "TqrepIssue_ua_TAX"};
    // The captions are the dialog's own texts, in Russian, paired with the class each one must
    // print.
    const struct {
        const char* caption;
        const char* reportClass;
    } rows[] = {
        {"Расходная накладная (Украина)", "TqrepIssue_ua"},
        {"Расходная накладная с НДС (Украина)", "TqrepIssueNDS_ua"},
        {"Расходная товарно-транспортная накладная (Украина)", "TqrepIssue_ua_TTN"},
        {"Счет-фактура (Украина)", "TqrepIssue_ua_schetfactura"},
        {"Налоговая накладная (Украина)", "TqrepIssue_ua_TAX"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        // Messages and the output path are reset for each caption, so each check sees only this
        // caption's print.
        messages.shown.clear();
        pdf.clear();
        bool found = false;
        // Replaces running the dialog: every entry whose text equals the caption is checked, then
        // the print button is clicked. found records that the caption exists.
        TfrmSelectPrintType::SetRunner([&](TfrmSelectPrintType& d) {
            for (int i = 0; i < d.count(); ++i)
                if (d.entry(i)->text() == QString::fromUtf8(r.caption)) {
                    d.entry(i)->setChecked(true);
                    found = true;
                }
            d.printButton()->click();
            return 0;
        });
        // The dialog is opened for the issue document screen and offered only the five accepted
        // classes.
        PrintStandardForms(*dm, nullptr, "TfrmDocOperDetailIssue", {key, {}}, accepted);
        EXPECT_TRUE(found);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.value(0).text.toStdString();
        // The output hook names the file after the report class, so the path shows which form the
        // chosen caption printed.
        EXPECT_TRUE(pdf.endsWith(QString::fromUtf8(r.reportClass) + ".pdf")) << pdf.toStdString();
        EXPECT_FALSE(PdfPages(pdf).isEmpty());
    }
    // Each class name on its own must also yield a form.
    for (const char* reportClass : UaForms)
        EXPECT_TRUE(CreateDocumentForm(QString::fromUtf8(reportClass), *dm)) << reportClass;
}

TEST_F(UaFormsTest, EveryUkrainianLetterIsDrawnByItsFont)
{
    // A font without the letters would leave them out of the PDF's text
    // (or draw boxes); each letter must come back.
    store.exec(
        QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (9001,'Ґаз її Єва ЇЖА Ідея','шт',0,1,0)"));
    // An empty document with no lines and a stored total of 0. Then one line of 1 × 5 with goods
    // 9001 is attached by hand, whose name holds Ґ, ї, Є, Ї and І.
    const int key = document(0);
    store.exec(QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (9001,%1,9001,1,5)").arg(key));
    for (const char* reportClass : UaForms) {
        const QString text = Flat(print(reportClass, key));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Ґаз її Єва ЇЖА Ідея"))) << reportClass << "\n" << text.toStdString();
        // Every font is embedded in the file.
        const QStringList fonts = Poppler("pdffonts", {pdf}).split(u'\n', Qt::SkipEmptyParts);
        // More than two lines, so at least one font is listed.
        ASSERT_GT(fonts.size(), 2) << fonts.join('\n').toStdString();
        // Each font line must hold a standalone "yes".
        for (const QString& font : fonts.mid(2))
            EXPECT_TRUE(font.contains(QRegularExpression("\\byes\\b"))) << font.toStdString();
    }
}
