// Documents printed through word-processor templates: markers and line rows
// filled in .docx, .odt and .rtf templates from real documents of a store,
// hostile templates refused before anything is written, and the filled file
// converted by LibreOffice where it is installed.
#include "TemplateFixtures.h"

#include "core/NumberFormat.h"
#include "options/StoreOptions.h"
#include "print/templates/OfficeSuite.h"
#include "print/templates/TemplateDocument.h"
#include "print/templates/TemplateTexts.h"
#include "print/templates/ZOMGReports.h"
#include "support/PdfText.h"
#include "support/StoreTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// The template of a goods document: header markers in paragraphs, a table
// with a heading row and one row of line tags.
QString HeaderWord()
{
    // These are the same five paragraphs as HeaderWriter, so FilledDocuments expects one text for
    // both formats. <O_INDN-1>, <O_INDN-2> and <O_INDN-11> take single characters of the INN by
    // position. With INDN '7701', the first two give "77" and the eleventh lies past the end and
    // gives nothing, hence "77||".
    return WordP("НАКЛАДНАЯ № <NUM> от <DAT1> (<DAT1_FULL>; <DAT1_DD> <DAT1_MMMM> <DAT1_YYYY>)")
        + WordP("Поставщик: <P_LNAM>, <P_CITY>, тел. <P_TEL>, директор <P_FDIR>")
        + WordP("Получатель: <O_LNAM>, ИНН <O_INDN>: <O_INDN-1><O_INDN-2>|<O_INDN-11>|")
        + WordP("Сумма <SUCH> <CONST_CURR>, продажа <SPROD>, без НДС <SPRODWONDS>, НДС <CONST_NDS>% = <SPRODNDS>")
        + WordP("Комментарий: <COMMENT>");
}

QString HeaderWriter()
{
    return WriterP("НАКЛАДНАЯ № <NUM> от <DAT1> (<DAT1_FULL>; <DAT1_DD> <DAT1_MMMM> <DAT1_YYYY>)")
        + WriterP("Поставщик: <P_LNAM>, <P_CITY>, тел. <P_TEL>, директор <P_FDIR>")
        + WriterP("Получатель: <O_LNAM>, ИНН <O_INDN>: <O_INDN-1><O_INDN-2>|<O_INDN-11>|")
        + WriterP("Сумма <SUCH> <CONST_CURR>, продажа <SPROD>, без НДС <SPRODWONDS>, НДС <CONST_NDS>% = <SPRODNDS>")
        + WriterP("Комментарий: <COMMENT>");
}

// The first row is a heading of plain text, and each of the second row's six cells holds one line
// tag. The filled table must keep the heading and repeat the tag row once per document line.
const QList<QStringList> LineRows{{"№", "Товар", "Кол-во", "Цена", "Сумма", "Продажа"},
                                  {"<D_NOPP>", "<D_FULLNAME>", "<D_KOL>", "<D_UCH>", "<D_SUCH>", "<D_SPROD>"}};

QByteArray GoodsTemplate(const QString& ext)
{
    // Any other extension gets the Writer package. "Итого: <SUCH>" after the table checks that a
    // header marker below the line table is filled too.
    if (ext == QLatin1String("docx"))
        return Docx(HeaderWord() + WordTable(LineRows) + WordP("Итого: <SUCH>"));
    return Odt(HeaderWriter() + WriterTable(LineRows) + WriterP("Итого: <SUCH>"));
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files are listed as well, so a dot file left in the folder is counted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

class TemplatesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Party 0 becomes the receiver with INN 7701, and party 500 the supplier. The supplier's
        // name holds an '&', which the filled XML must escape.
        store.exec({"UPDATE PARTS SET LNAM='ООО Ромашка', INDN='7701' WHERE PRKEY=0",
                    "INSERT INTO PARTS (PRKEY,TYP,LNAM,CITY,TEL,FDIR,INDN) VALUES "
                    "(500,1,'ЗАО Поставщик & сыновья','Москва','123-45','Иванов И.И.','123456789012')"});
        // The office program lookup returns an empty path, so tests run as if no office suite were
        // installed unless a test replaces the lookup. The desktop opener only records the file in
        // opened.
        templates::SetOfficeProgramLookup([] { return QString(); });
        templates::SetDesktopOpener([this](const QString& file) { opened << file; });
    }
    void TearDown() override
    {
        // Both hooks are cleared with empty functions, so the stubs do not carry over to later
        // tests.
        templates::SetOfficeProgramLookup({});
        templates::SetDesktopOpener({});
        StoreTest::TearDown();
    }

    // A document of kind typ with n lines "Товар NNN", 2 × 8 each, sold at 10.
    int document(int typ, int n)
    {
        const int key = 1000 + ++documents;
        // SUCH is 16 per line (2 × 8) and SPROD is 20 per line (2 × 10), so 30 lines give 480 and
        // 600. ETC holds the COMMENT entry that <COMMENT> must read back as "Комментарий
        // документа".
        store.exec(QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,ETC) VALUES "
                                  "(%1,%2,'N%1','2024-03-05',500,%3,%4,'COMMENT=Комментарий документа\x01')")
                       .arg(key)
                       .arg(typ)
                       .arg(16 * n)
                       .arg(20 * n));
        QStringList rows;
        for (int i = 1; i <= n; ++i) {
            const int goods = key * 1000 + i;
            // Goods names are zero-padded to three digits, from "Товар 001" up to "Товар 030".
            // Each DETAIL row has KOL 2, UCH 8 and PROD 10 and points to the document through
            // LKOP.
            rows << QStringLiteral("INSERT INTO TVR (PRKEY,LNAM,EI,LGROUP,MINUS,USLUG) VALUES (%1,'Товар %2','шт',0,1,0)")
                        .arg(goods)
                        .arg(i, 3, 10, QLatin1Char('0'))
                 << QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,KOL2,UCH,PERC,PROD) VALUES (%1,%2,%1,2,1,8,25,10)")
                        .arg(goods)
                        .arg(key);
        }
        // A document without lines runs no insert for goods or details.
        if (!rows.isEmpty())
            store.exec(rows);
        return key;
    }

    std::unique_ptr<TZOMGReportsController> controller(const QByteArray& data, const QString& ext, int key,
                                                       const QString& cls = "TZOMGReportsControllerOperDetail")
    {
        // The controller is built by class name. programKind is 2 for odt and 1 for any other
        // extension; a test may overwrite it, and 0 is refused by PrintTemplate.
        auto c = CreatePrintController(cls, *dm);
        c->programKind = ext == QLatin1String("odt") ? 2 : 1;
        c->templateData = data;
        c->templateExt = ext;
        c->templateName = QStringLiteral("Накладная");
        c->documentKey = key;
        // Warnings are collected instead of being shown.
        c->onWarning = [this](const QString& w) { warnings << w; };
        return c;
    }

    // Files handed to the desktop opener, in order.
    QStringList opened;
    QStringList warnings;
    // Documents created in this test; the counter behind document's keys.
    int documents = 0;
};

// ---- filled documents of incoming and outgoing goods --------------------

struct FillCase {
    // typ is the OPER kind, lines the number of goods lines, and ext is "docx" or "odt".
    int typ;
    int lines;
    const char* ext;
};

class FilledDocuments : public TemplatesTest, public ::testing::WithParamInterface<FillCase> { };

TEST_P(FilledDocuments, EveryMarkerIsReplacedAndTheLineRowRepeated)
{
    const FillCase c = GetParam();
    const int key = document(c.typ, c.lines);
    auto ctl = controller(GoodsTemplate(c.ext), c.ext, key);
    const ReadBack doc = Read(ctl->FillTemplate(), c.ext);
    const StoreOptions options = StoreOptions::Snapshot(*dm);
    // The VAT figures expected below depend on the store's factor being 0.2, so the test stops
    // here if it is not.
    ASSERT_EQ(options.NDS_MUL(), 0.2);

    // Any markers left are printed, so a failing case shows which ones stayed.
    EXPECT_TRUE(doc.markersLeft().isEmpty()) << doc.markersLeft().join(' ').toStdString();
    // 16 × lines with a comma and two decimals, e.g. "480,00" for 30 lines.
    const QString sum = QStringLiteral("%1,00").arg(16 * c.lines);
    const QStringList expected{QStringLiteral("НАКЛАДНАЯ № N%1 от 05.03.2024 (05 марта 2024; 05 марта 2024)").arg(key),
                               QStringLiteral("Поставщик: ЗАО Поставщик & сыновья, Москва, тел. 123-45, директор Иванов И.И."),
                               QStringLiteral("Получатель: ООО Ромашка, ИНН 7701: 77||"),
                               QStringLiteral("Сумма %1 %5, продажа %2,00, без НДС %3, НДС 20% = %4")
                                   .arg(sum)
                                   .arg(20 * c.lines)
                                   .arg(QLocale().toString(20 * c.lines / 1.2, 'f', 2))
                                   .arg(QLocale().toString(20 * c.lines - 20 * c.lines / 1.2, 'f', 2))
                                   .arg(options.StoreCurrency()),
                               QStringLiteral("Комментарий: Комментарий документа"),
                               QStringLiteral("Итого: ") + sum};
    // All body paragraphs in order, including "Итого:" after the table. Cell paragraphs are not in
    // this list.
    EXPECT_EQ(doc.paragraphs, expected);

    ASSERT_EQ(doc.tables.size(), 1);
    const QStringList& rows = doc.tables.first();
    // One heading row plus one filled row per line, so the tag row itself must not survive.
    ASSERT_EQ(rows.size(), 1 + c.lines);
    EXPECT_EQ(rows.first(), "№ | Товар | Кол-во | Цена | Сумма | Продажа");
    // Each row holds the line number, then the name joined with its unit "шт". Quantity 2 and
    // price 8 follow in the store's display formats, then sums 16,00 and 20,00.
    for (int i = 1; i <= c.lines; ++i)
        EXPECT_EQ(rows[i],
                  QStringLiteral("%1 | Товар %2, шт | %3 | %4 | 16,00 | 20,00")
                      .arg(i)
                      .arg(i, 3, 10, QLatin1Char('0'))
                      .arg(FormatFloat(options.DisplayFormat(RoundingRow::Quantity), 2))
                      .arg(FormatFloat(options.DisplayFormat(RoundingRow::PurchasePrice), 8)));
}

// Both document kinds, one and thirty lines, both formats: eight cases.
INSTANTIATE_TEST_SUITE_P(Goods, FilledDocuments,
                         ::testing::Values(FillCase{1, 1, "docx"}, FillCase{1, 30, "docx"}, FillCase{2, 1, "docx"},
                                           FillCase{2, 30, "docx"}, FillCase{1, 1, "odt"}, FillCase{1, 30, "odt"},
                                           FillCase{2, 1, "odt"}, FillCase{2, 30, "odt"}));

// ---- markers split over runs --------------------------------------------

TEST_F(TemplatesTest, MarkersSplitOverThreeRunsAreFilled)
{
    // Three lines, so the single tag row of the table must be repeated three times.
    const int key = document(1, 3);
    struct Case {
        const char* ext;
        QByteArray data;
    };
    // Each cell gets a paragraph whose marker is cut into three runs, e.g. "<D_" + "LN" + "AM>".
    // The cells are ready paragraphs, so WordTable inserts them unwrapped.
    const QList<QStringList> rows{{WordRuns({"<D_", "LN", "AM>"}), WordRuns({"<D", "_KOL", ">"})}};
    const QList<QStringList> spans{{WriterSpans({"<D_", "LN", "AM>"}), WriterSpans({"<D", "_KOL", ">"})}};
    // The first paragraph also holds a whole <DAT1> after a split marker. The second has text
    // after the split marker's closing ">".
    const Case cases[] = {
        {"docx", Docx(WordRuns({"Номер: <N", "U", "M> от <DAT1>"}) + WordRuns({"<P_", "LNA", "M>!"}) + WordTable(rows))},
        {"odt", Odt(WriterSpans({"Номер: <N", "U", "M> от <DAT1>"}) + WriterSpans({"<P_", "LNA", "M>!"}) + WriterTable(spans))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const ReadBack doc = Read(controller(c.data, c.ext, key)->FillTemplate(), c.ext);
        EXPECT_EQ(doc.paragraphs, (QStringList{QStringLiteral("Номер: N%1 от 05.03.2024").arg(key), "ЗАО Поставщик & сыновья!"}));
        ASSERT_EQ(doc.tables.size(), 1);
        const QString two = FormatFloat(StoreOptions::Snapshot(*dm).DisplayFormat(RoundingRow::Quantity), 2);
        // This table has no heading row, so every row is a filled line with name and quantity
        // only.
        EXPECT_EQ(doc.tables.first(), (QStringList{"Товар 001 | " + two, "Товар 002 | " + two, "Товар 003 | " + two}));
    }
}

TEST_F(TemplatesTest, WordMatchesTheMarkersCaseWriterDoesNot)
{
    const int key = document(2, 1);
    // Word fills only <NUM> as written and leaves "<num>" untouched, while Writer fills both, so
    // marker case is handled differently per format.
    const ReadBack word = Read(controller(Docx(WordP("<num> <NUM>")), "docx", key)->FillTemplate(), "docx");
    EXPECT_EQ(word.paragraphs, QStringList{QStringLiteral("<num> N%1").arg(key)});
    const ReadBack writer = Read(controller(Odt(WriterP("<num> <NUM>")), "odt", key)->FillTemplate(), "odt");
    EXPECT_EQ(writer.paragraphs, QStringList{QStringLiteral("N%1 N%1").arg(key)});
}

// Each tagged table gets every line, in both formats; a document without
// lines leaves no row of tags behind.
TEST_F(TemplatesTest, EveryTaggedTableGetsEveryLine)
{
    // A heading row plus one tag row. The same table appears twice, with a paragraph between them.
    const QList<QStringList> table{{"Шапка"}, {"<D_NOPP>. <D_LNAM>"}};
    for (const QString& ext : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        // Two lines must fill both tables. Zero lines must drop the tag row and leave only the
        // heading.
        for (const int lines : {2, 0}) {
            SCOPED_TRACE((ext + QString::number(lines)).toStdString());
            const QByteArray data = ext == "docx" ? Docx(WordTable(table) + WordP("между") + WordTable(table))
                                                  : Odt(WriterTable(table) + WriterP("между") + WriterTable(table));
            // document is called inside the loop, so each pass fills a fresh document.
            const ReadBack doc = Read(controller(data, ext, document(1, lines))->FillTemplate(), ext);
            const QStringList expected = lines ? QStringList{"Шапка", "1. Товар 001", "2. Товар 002"} : QStringList{"Шапка"};
            EXPECT_EQ(doc.tables, (QList<QStringList>{expected, expected}));
        }
    }
}

TEST_F(TemplatesTest, ATemplateWithoutMarkersComesOutAsItWas)
{
    const QByteArray data = Docx(WordP("Просто текст") + WordTable({{"a", "b"}}));
    const QByteArray filled = controller(data, "docx", document(1, 2))->FillTemplate();
    // With no markers, the body text read through TemplateDocument is the same before and after
    // filling, and the independent reader confirms paragraphs and cells.
    EXPECT_EQ(templates::TemplateDocument(filled, templates::DocumentFormat::Docx).bodyText(),
              templates::TemplateDocument(data, templates::DocumentFormat::Docx).bodyText());
    const ReadBack doc = Read(filled, "docx");
    EXPECT_EQ(doc.paragraphs, QStringList{"Просто текст"});
    EXPECT_EQ(doc.tables, (QList<QStringList>{{"a | b"}}));
}

// Macros are never run: their tags go, the text between them stays.
TEST_F(TemplatesTest, MacroTagsAreRemovedWithoutRunningAnything)
{
    const int key = document(1, 1);
    // The opening tag "<MACRO FormatAll>" is split over two runs and closed by </MACRO> in a third
    // run. Only "№ " and the filled number may remain.
    const ReadBack doc
        = Read(controller(Docx(WordRuns({"<MACRO Format", "All>", "№ <NUM></MACRO>"})), "docx", key)->FillTemplate(), "docx");
    EXPECT_EQ(doc.paragraphs, QStringList{QStringLiteral("№ N%1").arg(key)});
}

// A header value with characters that mean something in XML or with line
// breaks stays text.
TEST_F(TemplatesTest, ValuesAreWrittenAsText)
{
    // The name holds a tag, double quotes, '&' and an apostrophe doubled for SQL, and the address
    // holds CR LF. The expected text has a single apostrophe and a single newline where the value
    // holds CR LF.
    store.exec(QStringLiteral("UPDATE PARTS SET LNAM='<b>Фирма</b> \"Кавычки\" & ''апостроф''', ADDRESS='строка 1\r\nстрока 2' "
                              "WHERE PRKEY=500"));
    // No lines are needed, since only header markers are used.
    const int key = document(1, 0);
    for (const QString& ext : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        const QByteArray data = ext == "docx" ? Docx(WordP("<P_LNAM>|<P_ADDRESS>")) : Odt(WriterP("<P_LNAM>|<P_ADDRESS>"));
        const ReadBack doc = Read(controller(data, ext, key)->FillTemplate(), ext);
        EXPECT_EQ(doc.paragraphs, QStringList{"<b>Фирма</b> \"Кавычки\" & 'апостроф'|строка 1\nстрока 2"}) << ext.toStdString();
    }
}

TEST_F(TemplatesTest, RtfTemplatesAreFilledAsText)
{
    const int key = document(2, 2);
    // Header markers sit in a paragraph, and one table row of line tags lies between \trowd and
    // \row.
    const QByteArray data = Rtf("\\pard Nakl <NUM> <P_LNAM>\\par\n"
                                "\\trowd\\cellx2000\\cellx4000 <D_NOPP>\\cell <D_LNAM>\\cell\\row\n\\pard End\\par");
    const QString filled = QString::fromLatin1(controller(data, "rtf", key)->FillTemplate());
    EXPECT_TRUE(filled.startsWith("{\\rtf1"));
    EXPECT_TRUE(filled.contains(QStringLiteral("Nakl N%1 \\u1047?\\u1040?\\u1054?").arg(key))) << filled.toStdString();
    // Two \trowd groups mean the tag row was replaced by one filled row per line and not kept.
    EXPECT_EQ(filled.count("\\trowd"), 2);
    EXPECT_TRUE(filled.contains(" 1\\cell \\u1058?\\u1086?\\u1074?\\u1072?\\u1088? 001\\cell\\row"));
    EXPECT_TRUE(filled.contains(" 2\\cell \\u1058?\\u1086?\\u1074?\\u1072?\\u1088? 002\\cell\\row"));
    // No '<' anywhere, so every marker was filled.
    EXPECT_FALSE(filled.contains("<"));
}

// ---- printing: the file written, opened or refused -----------------------

TEST_F(TemplatesTest, TheFilledDocumentGoesToAFileOfItsOwnInTheProgramsFolder)
{
    const int key = document(1, 2);
    auto ctl = controller(GoodsTemplate("odt"), "odt", key);
    // The name holds parent-directory steps and a backslash, yet the file must land directly in
    // FilledDocumentsFolder with a name starting with '~'.
    ctl->templateName = QStringLiteral("../../Накладная/..\\x");
    // With printFlag off and no office program, PrintTemplate hands the file to the desktop opener
    // once.
    ctl->printFlag = false;
    ctl->PrintTemplate();
    const QString folder = QFileInfo(templates::FilledDocumentsFolder()).absoluteFilePath();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), ctl->filledFile());
    EXPECT_EQ(QFileInfo(ctl->filledFile()).absolutePath(), folder);
    EXPECT_TRUE(QFileInfo(ctl->filledFile()).fileName().startsWith(QStringLiteral("~")));
    EXPECT_TRUE(ctl->filledFile().endsWith(".odt"));
    QFile f(ctl->filledFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Read(f.readAll(), "odt").markersLeft().isEmpty());

    // A second print of the same template is a second file: nothing is overwritten.
    auto again = controller(GoodsTemplate("odt"), "odt", key);
    again->PrintTemplate(); // printing without LibreOffice opens the file for the user
    // The folder holds exactly these two files.
    EXPECT_EQ(FilesIn(folder).size(), 2);
    EXPECT_NE(again->filledFile(), ctl->filledFile());
}

TEST_F(TemplatesTest, NoProgramKindIsRefused)
{
    auto ctl = controller(GoodsTemplate("docx"), "docx", document(1, 1));
    // programKind 0 means no program was chosen, and PrintTemplate must raise UserError with
    // TemplateMsg::NoProgram.
    ctl->programKind = 0;
    try {
        ctl->PrintTemplate();
        FAIL() << "printed";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), TemplateMsg::NoProgram);
    }
}

TEST_F(TemplatesTest, WithoutAPrinterTheFilledDocumentStaysAndTheUserIsTold)
{
    // LibreOffice asked to print with no printer ends well and prints nothing.
    templates::SetOfficeProgramLookup([] { return QStringLiteral("/bin/true"); });
    // With /bin/true as the office program, the print call exits successfully. With no printer
    // found, PrintTemplate raises a UserError naming the filled file with native separators.
    templates::SetPrinterLookup([] { return false; });
    auto ctl = controller(GoodsTemplate("docx"), "docx", document(1, 1));
    ctl->printFlag = true;
    QString message;
    try {
        ctl->PrintTemplate();
    } catch (const UserError& e) {
        message = e.message();
    }
    // Reset before the assertions below, so an ASSERT returning early cannot leave the stub set.
    templates::SetPrinterLookup({});
    EXPECT_EQ(message, TemplateMsg::NoPrinter.arg(QDir::toNativeSeparators(ctl->filledFile())));
    EXPECT_TRUE(message.startsWith("Документ не напечатан: принтер не найден.")) << message.toStdString();
    // The filled file stays on disk and is fully filled.
    EXPECT_TRUE(QFileInfo::exists(ctl->filledFile())) << ctl->filledFile().toStdString();
    QFile f(ctl->filledFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Read(f.readAll(), "docx").markersLeft().isEmpty());
}

TEST_F(TemplatesTest, AFilledWordDocumentLeavesTheTemplatesMacrosBehind)
{
    // A macro-enabled Word package. Its content types declare a bin default and a macro-enabled
    // main part, the document's relationships point to vbaProject.bin, and that part has its own
    // relationship to vbaData.xml.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                            "<w:p><w:r><w:t>&lt;NUM&gt;</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray docm = templates::WritePackage(
        {{QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/>"
          "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/></Types>",
          false},
         {QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>",
          false},
         {QStringLiteral("word/document.xml"), body, false},
         {QStringLiteral("word/_rels/document.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId9\" "
          "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" Target=\"vbaProject.bin\"/>"
          "</Relationships>",
          false},
         {QStringLiteral("word/vbaProject.bin"), QByteArray("\xd0\xcf\x11\xe0 macro project", 20), false},
         {QStringLiteral("word/_rels/vbaProject.bin.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"http://schemas.microsoft.com/office/2006/relationships/wordVbaData\" Target=\"vbaData.xml\"/>"
          "</Relationships>",
          false},
         {QStringLiteral("word/vbaData.xml"), "<?xml version=\"1.0\"?><wne:vbaSuppData xmlns:wne=\"urn:x\"/>", false}});
    auto ctl = controller(docm, "docx", document(1, 1));
    ctl->printFlag = false;
    ctl->PrintTemplate();
    QFile f(ctl->filledFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray filled = f.readAll();
    QStringList names;
    QByteArray all;
    for (const templates::PackageEntry& e : templates::ReadPackage(filled, "Word")) {
        names << e.name;
        all += e.data;
    }
    // Only the four plain Word parts remain, in this order. The macro project, its relationships
    // and vbaData.xml are gone.
    EXPECT_EQ(names, (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels"}));
    EXPECT_FALSE(all.toLower().contains("vba")) << all.toStdString();
    EXPECT_FALSE(all.contains("macroEnabled"));
    // The main part's content type must be the plain document type, not the macro-enabled one.
    EXPECT_TRUE(all.contains("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
    EXPECT_TRUE(Read(filled, "docx").text().contains(QStringLiteral("N%1").arg(ctl->documentKey)));
}

QByteArray Package(const QList<templates::PackageEntry>& entries)
{
    return templates::WritePackage(entries);
}

QByteArray DocxWith(const QByteArray& documentXml, QList<templates::PackageEntry> more = {})
{
    // The main part is put first, ahead of the extra parts. These packages carry no content types
    // or relationships.
    more.prepend({QStringLiteral("word/document.xml"), documentXml, false});
    return Package(more);
}

struct HostileCase {
    const char* name;
    std::function<QByteArray()> data;
    const char* ext;
    QString message; // expected text, or its beginning when it ends with "…"
};

TEST_F(TemplatesTest, HostileTemplatesAreRefusedAndNothingIsWritten)
{
    // A valid main part, reused by cases that damage something else.
    const QByteArray fine = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:body><w:p><w:r><w:t>&lt;NUM&gt;</w:t></w:r></w:p></w:body></w:document>";
    // Nested entities: &d; stands for 20 c, each 20 b, each 20 a, which is 20 × 20 × 20 = 8000
    // copies of a. The case expects a part error.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                              "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                              "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&d;</w:t></w:r></w:p></w:body></w:document>";
    // The size limits in the messages are 32 for the file, 64 for unpacked data and 2000 parts. An
    // RTF of 32 MiB of text plus its header is refused for size before anything else.
    const HostileCase cases[] = {
        {"zip bomb",
         [&] {
             // One part of 65 MiB plus one byte of zeros, which unpacks past the limit of 64 named
             // in the message.
             return DocxWith(fine, {{"word/media/zeros.bin", QByteArray(65 * 1024 * 1024 + 1, '\0'), false}});
         },
         "docx", TemplateMsg::UnpacksTooLarge.arg(64)},
        {"huge file", [] { return QByteArray(32 * 1024 * 1024 + 1, 'x'); }, "docx", TemplateMsg::TooLarge.arg(32)},
        {"huge rtf", [] { return QByteArray("{\\rtf1 ") + QByteArray(32 * 1024 * 1024, 'x'); }, "rtf",
         TemplateMsg::TooLarge.arg(32)},
        {"many parts",
         [&] {
             QList<templates::PackageEntry> parts;
             // 2001 extra parts plus document.xml, beyond the limit of 2000.
             for (int i = 0; i < 2001; ++i)
                 parts.append({QStringLiteral("word/p%1.bin").arg(i), "x", false});
             return DocxWith(fine, parts);
         },
         "docx", TemplateMsg::TooManyParts.arg(2000)},
        {"not a zip", [] { return QByteArray("PK\x03\x04 this is not an archive at all"); }, "docx",
         TemplateMsg::NotPackage.arg("Word")},
        {"broken xml", [] { return DocxWith("<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&lt;NUM&gt;</w:t></w:body>"); },
         "docx", QStringLiteral("Печатная форма повреждена: часть \"word/document.xml\" содержит ошибку …")},
        {"broken part",
         [&] {
             // A broken part other than the main one must be refused too.
             return DocxWith(fine, {{"word/styles.xml", "<w:styles><w:style></w:styles>", false}});
         },
         "docx", QStringLiteral("Печатная форма повреждена: часть \"word/styles.xml\" содержит ошибку …")},
        {"entity expansion", [&] { return DocxWith(laughs); }, "docx",
         QStringLiteral("Печатная форма повреждена: часть \"word/document.xml\" содержит ошибку …")},
        {"no main part",
         [] {
             // The package's only part is named content.xml2, and the case expects NoMainPart for
             // content.xml.
             return Package({{"content.xml2", "<a/>", false}});
         },
         "odt", TemplateMsg::NoMainPart.arg("content.xml")},
        {"broken odt",
         [] {
             // A mimetype part and a content.xml that ends inside open elements.
             return Package({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                             {"content.xml", "<office:document-content><text:p>", false}});
         },
         "odt", QStringLiteral("Печатная форма повреждена: часть \"content.xml\" содержит ошибку …")},
        {"not rtf", [] { return QByteArray("just text <NUM>"); }, "rtf", TemplateMsg::NotRtf},
        {"empty", [] { return QByteArray(); }, "docx", TemplateMsg::EmptyTemplate},
        {"unknown format", [&] { return DocxWith(fine); }, "../../exe", TemplateMsg::UnknownFormat.arg("../../exe")},
        {"doc without LibreOffice", [] { return QByteArray("\xD0\xCF\x11\xE0 old document"); }, "doc",
         TemplateMsg::DocNeedsOffice},
    };
    // One document serves all cases. Each case must fail with nothing opened or written.
    const int key = document(1, 1);
    const QString folder = templates::FilledDocumentsFolder();
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctl = controller(c.data(), c.ext, key);
        ctl->printFlag = false;
        try {
            ctl->PrintTemplate();
            ADD_FAILURE() << "printed";
        } catch (const templates::TemplateError& e) {
            // A message ending with '…' is compared as a prefix: only the text before '…' must
            // match.
            if (c.message.endsWith(QChar(0x2026)))
                EXPECT_TRUE(e.message().startsWith(c.message.chopped(1))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), c.message);
        }
        // After each refusal nothing was opened, the folder is empty and no filled file name is
        // set.
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(' ').toStdString();
        EXPECT_TRUE(ctl->filledFile().isEmpty());
    }
}

// ---- LibreOffice, when installed ----------------------------------------

TEST_F(TemplatesTest, LibreOfficeConvertsFilledDocumentsToPdf)
{
    // The stub from SetUp is dropped, so OfficeProgram looks for a real installation.
    templates::SetOfficeProgramLookup({});
    if (templates::OfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice Writer is not installed on this computer (it is optional): "
                        "no soffice beside Writer's library libswlo.so";
    // Thirty lines, so the last goods name "Товар 030" must reach the PDF.
    const int key = document(2, 30);
    QTemporaryDir out;
    for (const QString& ext : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        SCOPED_TRACE(ext.toStdString());
        auto ctl = controller(GoodsTemplate(ext), ext, key);
        ctl->printFlag = false;
        ctl->PrintTemplate();
        // The filled file is converted into the temporary folder. Its text must hold the number
        // and the last goods name, and no line tag.
        const QString pdf = templates::ConvertWithOffice(ctl->filledFile(), "pdf", out.path());
        const QString text = PdfPages(pdf).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("N%1").arg(key)));
        EXPECT_TRUE(text.contains("Товар 030"));
        EXPECT_FALSE(text.contains("<D_"));
    }
}

} // namespace

// ---- damaged templates -----------------------------------------------------

// Seeded damage inside the main part of a template, re-zipped with valid
// checksums so that the checks and the filling see it: every run ends with a
// filled document whose parts are well-formed, or with a TemplateError.
TEST(TemplateDamage, MutatedPartsEndFilledOrRefused)
{
    using templates::DocumentFormat;
    // A fixed seed means every run damages the templates the same way, so a failure can be
    // repeated.
    QRandomGenerator random(20261214);
    // Pieces that can replace one byte: marker characters, entities, parts of marker names, run,
    // span, row and paragraph tags, and a two-byte sequence.
    const QStringList pieces{"<",
                             ">",
                             "&lt;",
                             "&gt;",
                             "&amp;",
                             "D_",
                             "_",
                             "LNAM",
                             "<D_LNAM>",
                             "&lt;D_NOPP&gt;",
                             " ",
                             "/",
                             "\"",
                             "</w:t></w:r><w:r><w:t>",
                             "<text:span>",
                             "</text:span>",
                             "<w:tr>",
                             "</w:tr>",
                             "<table:table-row>",
                             "</table:table-row>",
                             "<w:p>",
                             "<text:s/>",
                             "\xD0\x96"};
    int filled = 0;
    int refused = 0;
    for (const QString& ext : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        const DocumentFormat format = templates::FormatOfExtension(ext);
        const QByteArray original = GoodsTemplate(ext);
        const QString mainName = ext == "docx" ? "word/document.xml" : "content.xml";
        // 600 runs per format.
        for (int run = 0; run < 600; ++run) {
            // Each run starts again from the undamaged package and changes only the main part.
            QList<templates::PackageEntry> entries = templates::ReadPackage(original, ext);
            for (templates::PackageEntry& e : entries) {
                if (e.name != mainName)
                    continue;
                QByteArray& x = e.data;
                // One to three changes per run, and a part emptied by truncation gets no further
                // changes.
                const int steps = 1 + int(random.bounded(3));
                for (int s = 0; s < steps && !x.isEmpty(); ++s) {
                    // a is any offset in the part, and b lies 1 to 80 bytes after it, clamped to
                    // the end. With a = 10 in a 12-byte part, b is at most 12.
                    const int a = int(random.bounded(x.size()));
                    const int b = std::min<int>(int(x.size()), a + 1 + int(random.bounded(80)));
                    // Text and whole rows changed so that the part stays
                    // well-formed, or bytes changed anywhere.
                    const QList<QByteArray> inText = ext == "docx"
                        ? QList<QByteArray>{"</w:t></w:r><w:r><w:t>", "&lt;", "&gt;", "D_", "LNAM", "</w:t><w:tab/><w:t>"}
                        : QList<QByteArray>{"<text:span>D_</text:span>", "&lt;", "&gt;", "<text:s/>", "LNAM", "<text:tab/>"};
                    const QByteArray row = ext == "docx" ? "<w:tr>" : "<table:table-row>";
                    const QByteArray rowEnd = ext == "docx" ? "</w:tr>" : "</table:table-row>";
                    // Six kinds of damage: 0 swaps one byte for a piece, 1 copies a..b right after
                    // itself, 2 deletes it, 3 cuts the part at a, 4 inserts into text, and 5
                    // duplicates a whole row.
                    switch (random.bounded(6)) {
                    case 0:
                        x.replace(a, 1, pieces[int(random.bounded(pieces.size()))].toUtf8());
                        break;
                    case 1:
                        x.insert(b, x.mid(a, b - a));
                        break;
                    case 2:
                        x.remove(a, b - a);
                        break;
                    case 3:
                        x.truncate(a);
                        break;
                    case 4: {
                        // Inserts only when the first '>' at or after a is followed by text, at a
                        // random point before the next '<'. If no '<' follows, close is -1, and
                        // max keeps the bound at 1 or more.
                        const int open = int(x.indexOf('>', a));
                        if (open > 0 && open + 1 < x.size() && x[open + 1] != '<') {
                            const int close = int(x.indexOf('<', open + 1));
                            const int at = open + 1 + int(random.bounded(std::max(1, close - open - 1)));
                            x.insert(at, inText[int(random.bounded(inText.size()))]);
                        }
                        break;
                    }
                    default: {
                        // Finds the first row start at or after a and copies the row, end tag
                        // included, right after itself. Nothing changes if no row follows.
                        const int from = int(x.indexOf(row, a));
                        const int to = from < 0 ? -1 : int(x.indexOf(rowEnd, from));
                        if (to > 0)
                            x.insert(to + rowEnd.size(), x.mid(from, to + rowEnd.size() - from));
                        break;
                    }
                    }
                }
            }
            // Re-zipped, so the damage reaches the XML checks and the filling rather than stopping
            // at the archive.
            const QByteArray damaged = templates::WritePackage(entries);
            try {
                // The same steps as filling a real document: header markers, line tables, macro
                // tags removed, then save.
                templates::TemplateDocument doc(damaged, format);
                templates::MarkerMap header(doc.dialect());
                // Header values holding '<', a marker-like text, '&' and a newline, which must be
                // written as text.
                header.set("NUM", "<D_LNAM> & 7");
                header.set("SUCH", "1\n2");
                doc.replaceMarkers(header);
                templates::LineTable lines;
                // Only D_NOPP and D_LNAM get values, in three lines; the other tags have none. The
                // D_LNAM value itself contains a marker-like text.
                lines.tags = {"D_NOPP", "D_LNAM", "D_FULLNAME", "D_KOL", "D_UCH", "D_SUCH", "D_SPROD"};
                for (int i = 0; i < 3; ++i)
                    lines.lines.append({{"D_NOPP", QString::number(i + 1)}, {"D_LNAM", "Товар <D_LNAM>"}});
                doc.fillLineTables(lines);
                doc.stripMacroTags();
                // Every .xml part of the saved package must pass the shape check with the default
                // package limits.
                for (const templates::PackageEntry& e : templates::ReadPackage(doc.save(), ext))
                    if (e.name.endsWith(".xml")) {
                        xmlshape::Check shape(templates::DefaultPackageLimits().xml);
                        templates::CheckXml(e.name, e.data, shape);
                    }
                // A saved, checked document counts as filled and a TemplateError as refused. Any
                // other exception fails the test.
                ++filled;
            } catch (const templates::TemplateError&) {
                ++refused;
            }
        }
    }
    RecordProperty("filled", filled);
    RecordProperty("refused", refused);
    // Both outcomes must occur, so the damage is neither always harmless nor always refused.
    EXPECT_GT(filled, 0);
    EXPECT_GT(refused, 0);
}
