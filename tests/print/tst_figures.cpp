/*
 * Prints outgoing documents through every listed form into PDF and checks the figures the way a
 * reader of the paper would. Each document goes into the test store with lines built from fixed
 * quantity and price tables. Reckon computes the expected totals with exact integer rounding,
 * PageLines pulls each goods line's figures from a page's text, and FormShape says where each form
 * puts its line figures and totals. The main test crosses three VAT rates with six line counts and
 * sums line figures per page and per document against both printed and reckoned totals. Two
 * smaller tests check currency wording and column captions.
 */
#include "options/OptionNames.h"
#include "options/StoreOptions.h"
#include "print/forms/Forms.h"

#include "support/PdfText.h"
#include "support/Screens.h"
#include "support/StoreTest.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Every form that prints the lines of an outgoing document, added up the way
// a bookkeeper adds up the printed paper: the figures of the lines against
// the totals printed under them, page by page, and form against form.
class PrintedFiguresTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Party 0 gets a name, city, address and tax number. Party 500 is inserted as the buyer
        // that every test document points to through LPART.
        store.exec(
            {"UPDATE PARTS SET LNAM='ООО Ромашка', CITY='Тверь', ADDRESS='ул. Садовая, 5', INDN='7701234567' WHERE PRKEY=0",
             "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,ADDRESS,INDN) VALUES (500,1,'ЗАО Покупатель','Москва','ул. Лесная, 7',"
             "'7702000000')"});
        // Sale prices kept to three decimals, as the store that prices 13,337 keeps them.
        store.exec("UPDATE OPTIONS SET VAL = '2' WHERE PRKEY = 3");
        WriteStoreOption(*dm, OptionName::PrintQReportsAllowAdditionalSettings, "0");
        // Every report goes to a PDF named after its class in the temporary folder. pdf keeps the
        // last path so print can read the pages back, and TearDown clears the hook.
        TqrepReport::SetOutput([this](TqrepReport& report, bool) {
            pdf = dir.filePath(report.className() + ".pdf");
            report.SavePdf(pdf);
        });
    }
    void TearDown() override
    {
        TqrepReport::SetOutput({});
        StoreTest::TearDown();
    }

    // Builds the form for reportClass, prints the document with that key, and returns the text of
    // each page of the PDF the output hook wrote.
    QStringList print(const QString& reportClass, int key)
    {
        std::unique_ptr<TqrepOper> form = CreateDocumentForm(reportClass, *dm);
        EXPECT_TRUE(form) << reportClass.toStdString();
        form->PrintDocument({key, {}}, false);
        return PdfPages(pdf);
    }

    QTemporaryDir dir;
    QString pdf;
};

// Line i (from 0) of a test document: the quantity and the price, in units of 0.0001.
const qint64 Quantities[] = {10000, 30000, 70000, 25000};
// Amounts here are in 0.0001 units, so 10000 is 1 and 133370 is 13.337. Line i takes Quantities[i
// % 4] and Prices[i % 3], so the pairs repeat every 12 lines.
const qint64 Prices[] = {99900, 119000, 133370};

// Rounded division of whole numbers, halves away from zero or to the even neighbour.
qint64 DivideAway(qint64 a, qint64 b)
{
    // For a positive divisor, a remainder of at least half moves the quotient one step away from
    // zero: DivideAway(933590, 100) is 9335 remainder 90, giving 9336.
    const qint64 q = a / b, r = a % b;
    return 2 * std::abs(r) >= b ? q + (a < 0 ? -1 : 1) : q;
}
qint64 DivideEven(qint64 a, qint64 b)
{
    // An exact half rounds up only from an odd quotient: DivideEven(25, 10) gives 2 and
    // DivideEven(35, 10) gives 4.
    const qint64 q = a / b, r = a % b;
    if (2 * r > b || (2 * r == b && q % 2 != 0))
        return q + 1;
    return q;
}

// The figures a bookkeeper gets from the lines with exact decimal arithmetic,
// in kopecks: each line's sum (quantity × price to 4 decimals) to kopecks,
// the document's sum, its net at rate r (hundredths of a percent) and the VAT.
struct Expected {
    qint64 gross = 0, net = 0, vat = 0, quantity = 0;
};
Expected Reckon(int lines, qint64 rate)
{
    Expected e;
    for (int i = 0; i < lines; ++i) {
        const qint64 sum = DivideEven(Quantities[i % 4] * Prices[i % 3], 10000);
        e.gross += DivideAway(sum, 100);
        e.quantity += Quantities[i % 4];
    }
    // Net is gross divided by 1 + rate. At 18% the rate is 1800, so a gross of 999 kopecks gives
    // 9990000 / 11800 = 846 remainder 7200. That rounds to 847, leaving a VAT of 152.
    e.net = rate > 0 ? DivideAway(e.gross * 10000, 10000 + rate) : e.gross;
    e.vat = e.gross - e.net;
    return e;
}

qint64 Kopecks(const QString& text)
{
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    EXPECT_TRUE(ok) << text.toStdString();
    // Parsed units are 0.0001, so dividing by 100 gives kopecks, turning "9,99" into 999; any
    // finer digit is cut off.
    return m.units() / 100;
}

// Where a form prints its figures. On a line: the place of the figure among
// the line's figures after the goods name, counted from the end (0: the
// last), -1 when the line does not print it. The totals: a pattern whose
// first group is the figure, searched in the text of the last page.
struct FormShape {
    const char* reportClass;
    int gross, net, vat;
    const char* grossTotal;
    const char* netTotal; // with a rate only
    const char* vatTotal; // with a rate only
};

// NUM matches a printed amount with a decimal comma and two or three decimals, optionally
// negative, and forms the first group of every pattern.
#define NUM "(-?\\d+,\\d\\d\\d?)"
// For example, TqrepIssue_ru_torg12 prints gross as a line's last figure, VAT second from the end
// and net fourth from the end. Forms with -1 for net and VAT print one amount per line.
const FormShape Shapes[] = {
    {"TqrepIssue", 0, -1, -1, "Итого " NUM, nullptr, nullptr},
    {"TqrepIssueNDS", -1, 0, -1, "Итого с НДС " NUM, "Итого без НДС " NUM, "НДС \\(\\d+%\\) " NUM},
    {"TqrepCashier_ru", 0, -1, -1, "Всего " NUM, nullptr, "В т.ч. НДС " NUM},
    {"TqrepCashier_ua", 0, -1, -1, "Всього " NUM, nullptr, "В т.ч. ПДВ " NUM},
    {"TqrepIssue_ru_torg12", 0, 3, 1, "Всего по накладной \\S+ Х \\S+ Х \\S+ " NUM, "Всего по накладной \\S+ Х " NUM " Х",
     "Всего по накладной \\S+ Х \\S+ Х " NUM},
    {"TqrepIssue_ru_schetfactura", 3, 6, 4, "Всего к оплате \\(9\\) \\S+ Х \\S+ " NUM, "Всего к оплате \\(9\\) " NUM " Х",
     "Всего к оплате \\(9\\) \\S+ Х " NUM},
    {"TqrepIssue_ru_upd1", 3, 6, 4, "Всего к оплате \\(9\\) \\S+ Х \\S+ " NUM, "Всего к оплате \\(9\\) " NUM " Х",
     "Всего к оплате \\(9\\) \\S+ Х " NUM},
    {"TqrepIssue_ru_schetnaoplatu", -1, 0, -1, "Итого к оплате " NUM, "Итого без НДС " NUM, "НДС \\(\\d+%\\) " NUM},
    {"TqrepIssue_ua", 0, -1, -1, "Всього " NUM, nullptr, nullptr},
    {"TqrepIssueNDS_ua", -1, 0, -1, "Всього з ПДВ " NUM, "Всього без ПДВ " NUM, "ПДВ \\(\\d+%\\) " NUM},
    {"TqrepIssue_ua_TTN", -1, 0, -1, "Усього до оплати " NUM, "Усього без ПДВ " NUM, "ПДВ \\(\\d+%\\) " NUM},
    {"TqrepIssue_ua_schetfactura", -1, 0, -1, "Усього до оплати " NUM, "Усього без ПДВ " NUM, "ПДВ \\(\\d+%\\) " NUM},
    {"TqrepIssue_ua_TAX", -1, 0, -1, "Загальна сума з ПДВ (?:\\S+ )?" NUM, "Всього по розділу 1 " NUM,
     "Податок на додану вартість " NUM},
};

// The lines of a page: the goods number and the figures after the goods name
// ("---" kept, so that the places of the figures do not move).
std::map<int, QStringList> PageLines(const QString& page)
{
    // Only lines naming a "Товар" with a three-digit number count. Figures are tokens that look
    // like a number, with an optional decimal comma, or "---".
    static const QRegularExpression goods("Товар (\\d{3})\\s+(.*)$");
    static const QRegularExpression figure("^(-?\\d+(,\\d+)?|---)$");
    std::map<int, QStringList> lines;
    for (const QString& text : page.split(u'\n')) {
        const QRegularExpressionMatch m = goods.match(text);
        if (!m.hasMatch())
            continue;
        QStringList figures;
        for (const QString& token : m.captured(2).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (figure.match(token).hasMatch())
                figures << token;
        // A goods number seen twice on one page keeps only its last figures.
        lines[m.captured(1).toInt()] = figures;
    }
    return lines;
}

std::optional<qint64> Total(const QString& text, const char* pattern)
{
    // A null pattern means the form prints no such total, so the result is nullopt.
    if (!pattern)
        return std::nullopt;
    const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(pattern)).match(text);
    EXPECT_TRUE(m.hasMatch()) << pattern << "\n" << text.toStdString();
    return m.hasMatch() ? std::optional<qint64>(Kopecks(m.captured(1))) : std::nullopt;
}

} // namespace

TEST_F(PrintedFiguresTest, PrintedLinesAddUpToThePrintedTotalsOnEveryPageAndForm)
{
    // Document keys run from 2001, one per rate and line count, giving eighteen documents. Goods
    // keys are key × 100 + line, for example 200101 for the first line of document 2001.
    int key = 2000;
    for (const char* rateText : {"0", "0.18", "0.2"}) {
        WriteStoreOption(*dm, OptionName::NdsMul, rateText);
        // The rate text parses to 0.0001 units, so "0.18" is 1800 and "0.2" is 2000: the
        // hundredths of a percent Reckon expects.
        const qint64 rate = Money::parse(QString::fromUtf8(rateText)).units();
        for (const int n : {1, 2, 3, 12, 30, 60}) {
            ++key;
            const Expected expected = Reckon(n, rate);
            // The document sum SPROD is the reckoned gross, turned from kopecks back into 0.0001
            // units.
            store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (%1,2,'%1','2024-03-05',500,%2)")
                           .arg(key)
                           .arg(Money::fromUnits(expected.gross * 100).toPlainText()));
            QStringList rows;
            for (int i = 0; i < n; ++i) {
                const int goods = key * 100 + i + 1;
                // The goods number is padded to three digits, as the PageLines pattern requires.
                rows << QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар %2','шт',0,1,0)")
                            .arg(goods)
                            .arg(i + 1, 3, 10, QLatin1Char('0'))
                     << QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (%1,%2,%1,%3,%4)")
                            .arg(goods)
                            .arg(key)
                            .arg(Money::fromUnits(Quantities[i % 4]).toPlainText(),
                                 Money::fromUnits(Prices[i % 3]).toPlainText());
            }
            store.exec(rows);
            for (const FormShape& form : Shapes) {
                SCOPED_TRACE(std::string(form.reportClass) + " rate " + rateText + " lines " + std::to_string(n));
                const QStringList pages = print(form.reportClass, key);
                ASSERT_FALSE(pages.isEmpty());
                if (n == 60 && QByteArray(rateText) == "0.18")
                    SavePdfPicture(pdf, QStringLiteral("figures-%1").arg(form.reportClass));
                qint64 gross = 0, net = 0, vat = 0, quantity = 0;
                int count = 0;
                for (int p = 0; p < pages.size(); ++p) {
                    const std::map<int, QStringList> lines = PageLines(pages[p]);
                    qint64 pageNet = 0, pageVat = 0, pageGross = 0, pageQuantity = 0;
                    for (const auto& [number, figures] : lines) {
                        // Picks the figure fromEnd places before the last one. A line with too few
                        // figures fails the check and counts as 0.
                        const auto at = [&figures, number](int fromEnd) -> qint64 {
                            EXPECT_LT(fromEnd, figures.size()) << number;
                            return fromEnd < figures.size() ? Kopecks(figures[figures.size() - 1 - fromEnd]) : 0;
                        };
                        ++count;
                        if (form.gross >= 0)
                            pageGross += at(form.gross);
                        if (form.net >= 0)
                            pageNet += at(form.net);
                        if (form.vat >= 0)
                            pageVat += at(form.vat);
                        // On forms printing all three amounts, each line's net and VAT must add up
                        // to its gross.
                        if (form.gross >= 0 && form.net >= 0 && form.vat >= 0) {
                            EXPECT_EQ(at(form.net) + at(form.vat), at(form.gross)) << number;
                        }
                        if (QByteArray(form.reportClass) == "TqrepIssue_ru_torg12")
                            pageQuantity += Money::parse(figures.value(figures.size() - 6)).units();
                    }
                    gross += pageGross;
                    net += pageNet;
                    vat += pageVat;
                    quantity += pageQuantity;
                    if (QByteArray(form.reportClass) == "TqrepIssue_ru_torg12" && !lines.empty()) {
                        // Each page's "Итого": its own lines, the quantity too.
                        const QString flat = pages[p].simplified();
                        // The page's "Итого" row is read from the flattened text as quantity, net,
                        // VAT and gross separated by "Х". A VAT of "0" has no decimals, so it
                        // bypasses Kopecks.
                        const QRegularExpressionMatch m = QRegularExpression("Итого (\\S+) Х " NUM " Х (\\S+) " NUM).match(flat);
                        ASSERT_TRUE(m.hasMatch()) << p << "\n" << flat.toStdString();
                        EXPECT_EQ(Money::parse(m.captured(1)).units(), pageQuantity) << p;
                        EXPECT_EQ(Kopecks(m.captured(2)), pageNet) << p;
                        EXPECT_EQ(m.captured(3) == "0" ? 0 : Kopecks(m.captured(3)), pageVat) << p;
                        EXPECT_EQ(Kopecks(m.captured(4)), pageGross) << p;
                    }
                }
                // Each goods line must be found exactly once across the pages, so none is dropped
                // or repeated.
                EXPECT_EQ(count, n);
                const QString last = pages.last().simplified();
                // The lines add up to the totals, and the totals are the bookkeeper's.
                const bool withRate = rate > 0;
                if (form.gross >= 0) {
                    EXPECT_EQ(gross, expected.gross);
                }
                if (form.net >= 0) {
                    EXPECT_EQ(net, expected.net);
                }
                if (form.vat >= 0) {
                    EXPECT_EQ(vat, expected.vat);
                }
                // The gross total is checked even at rate 0. Net and VAT totals are checked only
                // when a rate is set and the form prints them.
                EXPECT_EQ(Total(last, form.grossTotal), expected.gross);
                if (withRate && form.netTotal) {
                    EXPECT_EQ(Total(last, form.netTotal), expected.net);
                }
                if (withRate && form.vatTotal) {
                    EXPECT_EQ(Total(last, form.vatTotal), expected.vat);
                }
                if (QByteArray(form.reportClass) == "TqrepIssue_ru_torg12") {
                    EXPECT_EQ(quantity, expected.quantity);
                    // The closing part follows short documents on their one sheet.
                    if (n <= 3) {
                        EXPECT_EQ(pages.size(), 1);
                    }
                }
            }
        }
    }
}

TEST_F(PrintedFiguresTest, TheFormsOfEachCountrySpeakItsMoneyWhateverTheStoresCurrency)
{
    // One line of 3 units at 10 gives a document of 30, so the amount in words reads thirty.
    store.exec({"INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (3001,2,'7','2024-03-05',500,30)",
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (3001,'Товар 001','шт',0,1,0)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (3001,3001,3001,3,10)"});
    const struct {
        const char* storeCurrency;
        const char* reportClass;
        const char* words;
        const char* foreign;
    } cases[] = {
        {"грн.", "TqrepIssue_ru_torg12", "Тридцать руб. 00 коп.", "грн."},
        {"грн.", "TqrepIssue_ru_TN", "Тридцать руб. 00 коп.", "грн."},
        {"грн.", "TqrepIssue_ru_schetnaoplatu", "Тридцать руб. 00 коп.", "грн."},
        {"грн.", "TqrepCashier_ru", "Тридцать руб. 00 коп.", "грн."},
        {"", "TqrepIssue_ru_torg12", "Тридцать руб. 00 коп.", "грн."},
        {"руб.", "TqrepIssue_ua_TTN", "Тридцять гривень 00 копійок", "руб."},
        {"руб.", "TqrepIssue_ua_schetfactura", "Тридцять гривень 00 копійок", "руб."},
        {"руб.", "TqrepCashier_ua", "Тридцять гривень 00 копійок", "руб."},
    };
    // Each form must write the amount in its own country's currency words and never mention the
    // other currency, whatever the store's currency option holds, empty included.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reportClass) + " in a store of " + c.storeCurrency);
        WriteStoreOption(*dm, OptionName::StoreCurrency, c.storeCurrency);
        const QString text = print(c.reportClass, 3001).join(" ").simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.words))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.foreign))) << text.toStdString();
    }
}

TEST_F(PrintedFiguresTest, ColumnCaptionsPrintWholeWords)
{
    store.exec({"INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SPROD) VALUES (3002,2,'8','2024-03-05',500,30)",
                "INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (3002,'Товар 001','шт',0,1,0)",
                "INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,PROD) VALUES (3002,3002,3002,3,10)"});
    // A word cut with "- " for a narrow column ("Коли- чество"): the line breaks where it must by itself.
    static const QRegularExpression cut("[а-яёіїєґ]-\\s+[а-яёіїєґ]");
    // The cut pattern is a Cyrillic letter, a hyphen, blanks and another Cyrillic letter, which is
    // what a caption hyphenated by hand leaves in the text.
    for (const char* reportClass : {"TqrepIssue_ru_schetfactura", "TqrepIssue_ua_TTN", "TqrepIssue_ua_schetfactura"}) {
        const QString text = print(reportClass, 3002).join("\n");
        const QRegularExpressionMatch m = cut.match(text);
        EXPECT_FALSE(m.hasMatch()) << reportClass << ": " << m.captured().toStdString();
    }
}
