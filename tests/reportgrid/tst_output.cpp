/*
 * Tests of the report grid's output: printing to PDF and to a painter, the per-report print
 * settings dialog, and export to spreadsheets with and without the progress window. PDFs are
 * checked through the pdfinfo and pdftotext tools via Poppler(), painted rows by counting dark
 * pixels, and spreadsheets by reading the written file back. Dialogs and file choosers are driven
 * through static hooks (SetPdfFileNameAsker, TfrmDingerReportSettings::SetRunner,
 * SetReadProgressHook). Each test clears its hooks again so that later tests see the defaults.
 */
#include "core/ScriptedMessages.h"
#include "options/StoreOptions.h"
#include "reportgrid/view/DingerExport.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "reportgrid/view/DingerPrint.h"
#include "sheets/SheetReader.h"
#include "support/PdfText.h"
#include "support/StoreTest.h"
#include "support/TestExports.h"
#include "widgets/BackgroundRead.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts pixels darker than mid-grey in the rectangle, whose right and bottom edges are included.
int Dark(const QImage& img, const QRect& rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// One printed row of the grid on a white picture of the given width.
QImage PrintedRow(const TDingerData& g, int col1, int col2, int row, int width)
{
    QImage img(width, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(QFont(QStringLiteral("Liberation Serif"), 10));
    // The page painter covers only this row and columns col1 to col2, with default print settings,
    // and paints into a 40-pixel band at scale 1.0.
    TDingerPagePainter(g, col1, row, col2, row, TDingerPrintSettings()).paintRow(p, row, QRect(0, 0, width, 40), 1.0);
    return img;
}

} // namespace

TEST(DingerPrinting, ThreePagesOfPdfHoldEveryCellOnceWithColumnsInOrder)
{
    TDingerData g;
    g.BeginUpdate();
    // 150 rows of four columns: too many for one page, so with default settings the text is
    // expected to spread over three.
    g.SetGridSize(0, 0, 4, 150);
    const int widths[] = {60, 200, 80, 100};
    for (int c = 0; c < 4; ++c) {
        g.SetColWidth(c, widths[c]);
        for (int r = 0; r < 150; ++r) {
            g.SetCellText(c, r, QStringLiteral("R%1C%2").arg(r).arg(c));
            g.SetCellAlignment(c, r, c % 3);
            g.SetCellBorders(c, r, 1, 1, 1, 1);
        }
    }
    g.EndUpdate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    SaveDingerPdf(g, 0, 0, 3, 149, TDingerPrintSettings(), pdf);

    EXPECT_TRUE(Poppler("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+3\\n")));
    const QString text = Poppler("pdftotext", {"-layout", pdf, "-"});
    // pdftotext ends each page with a form feed, so the piece after the last one is empty and
    // dropped.
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 3) << text.left(300).toStdString();
    const QRegularExpression cellText("R(\\d+)C(\\d)");
    int lastRow = -1;
    QMap<QString, int> seen;
    for (int page = 0; page < 3; ++page) {
        int rowsOnPage = 0;
        for (const QString& line : pages[page].split(u'\n')) {
            QList<int> cols;
            int lineRow = -1;
            // Every R<row>C<col> text found on one line must belong to the same row.
            for (auto it = cellText.globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                ++seen[m.captured(0)];
                cols << m.captured(2).toInt();
                if (lineRow >= 0) {
                    EXPECT_EQ(m.captured(1).toInt(), lineRow) << line.toStdString();
                }
                lineRow = m.captured(1).toInt();
            }
            if (cols.isEmpty())
                continue;
            // Each printed line holds one whole row with its columns in order, so no column has
            // moved to a page of its own.
            EXPECT_EQ(cols, QList<int>({0, 1, 2, 3})) << line.toStdString();
            // Rows follow one another across pages too, with none skipped or repeated.
            EXPECT_EQ(lineRow, lastRow + 1);
            lastRow = lineRow;
            ++rowsOnPage;
        }
        EXPECT_GT(rowsOnPage, 20) << page;
    }
    EXPECT_EQ(lastRow, 149);
    // 600 = 4 × 150 distinct texts, each of which must be seen exactly once.
    EXPECT_EQ(seen.size(), 600);
    for (auto it = seen.begin(); it != seen.end(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST(DingerPrinting, ColumnsKeepTheirProportionsAndLeftTextsRunOn)
{
    TDingerData g;
    // Widths 40, 350 and 80 sum to 470; printed 940 wide, each unit of width becomes two pixels,
    // so column edges fall at x 0, 80 and 780.
    g.SetGridSize(0, 0, 3, 3);
    g.SetColWidth(0, 40);
    g.SetColWidth(1, 350);
    g.SetColWidth(2, 80);
    for (int c = 0; c < 3; ++c)
        g.SetCellBorders(c, 0, 1, 0, 0, 0);
    // Forty letters are far wider than the 40-wide first column; left-aligned beside empty cells,
    // they run on into the second column.
    g.SetCellText(0, 1, QString(40, u'Ж'));
    g.SetCellBorders(1, 2, 0, 1, 0, 0);

    // Row 0 has left borders on all three cells: full-height lines at 0, 80 and 780 and nothing
    // between them.
    const QImage borders = PrintedRow(g, 0, 2, 0, 940);
    for (int x : {0, 80, 780})
        EXPECT_EQ(Dark(borders, QRect(x, 0, 1, 40)), 40) << x;
    EXPECT_EQ(Dark(borders, QRect(1, 0, 79, 40)) + Dark(borders, QRect(81, 0, 699, 40)), 0);

    const QImage title = PrintedRow(g, 0, 2, 1, 940);
    EXPECT_GT(Dark(title, QRect(81, 0, 600, 40)), 50);

    const QImage right = PrintedRow(g, 0, 2, 2, 940);
    // Cell (1,2) has a right border, drawn at 779, the last pixel of its column, and no left one
    // at 80.
    EXPECT_EQ(Dark(right, QRect(779, 0, 1, 40)), 40);
    EXPECT_EQ(Dark(right, QRect(80, 0, 1, 40)), 0);
}

TEST(DingerPrinting, AnyGridSavesItselfAsPdf)
{
    TfrmDingerF3_Intermediate frame;
    frame.data().SetCellText(0, 0, "Остатки");
    frame.data().PutCellNumber(1, 1, 1, "#0.00", Money::fromUnits(15000));
    QTemporaryDir dir;
    // The asker returns a name without an extension; the file is expected at that name plus .pdf.
    SetPdfFileNameAsker([&](QWidget*) { return dir.filePath("grid"); });
    frame.SaveAsPdf();
    SetPdfFileNameAsker({});
    const QString text = Poppler("pdftotext", {dir.filePath("grid.pdf"), "-"});
    EXPECT_TRUE(text.contains("Остатки")) << text.toStdString();
    // 15000 units print with the #0.00 format and a comma as 1,50.
    EXPECT_TRUE(text.contains("1,50")) << text.toStdString();
}

// StoreTest provides the store connection dm that the settings are read from and saved to.
class DingerPrintSettingsTest : public StoreTest { };

TEST_F(DingerPrintSettingsTest, FontAndOrientationAreRememberedPerReportForm)
{
    TfrmDingerF3_Intermediate frame;
    frame.data().SetGridSize(0, 0, 2, 2);
    frame.data().SetCellText(0, 0, "Оборотная ведомость");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    SetPdfFileNameAsker([&](QWidget*) { return pdf; });

    // The first print shows the defaults, Times New Roman 10 and portrait, then picks DejaVu Sans
    // 14, landscape and output to PDF.
    TfrmDingerReportSettings::SetRunner([](TfrmDingerReportSettings& d) {
        EXPECT_EQ(d.windowTitle(), "Выберите режим печати:");
        EXPECT_EQ(d.settings().font.family(), "Times New Roman");
        EXPECT_EQ(d.settings().font.pointSize(), 10);
        EXPECT_TRUE(d.portraitButton()->isChecked());
        TDingerPrintSettings s = d.settings();
        s.font = QFont("DejaVu Sans", 14);
        d.setSettings(s);
        d.landscapeButton()->setChecked(true);
        d.pdfButton()->click();
    });
    PrintGrid(*dm, "TfrmOborotReport", nullptr, frame, 0, 0, 1, 1);
    // Settings are saved under keys prefixed by the form name passed to PrintGrid; landscape is
    // stored as 1.
    EXPECT_EQ(ReadStoreOption(*dm, "TfrmOborotReport.DingerFontName"), "DejaVu Sans");
    EXPECT_EQ(ReadStoreOption(*dm, "TfrmOborotReport.DingerFontSize"), "14");
    EXPECT_EQ(ReadStoreOption(*dm, "TfrmOborotReport.DingerFontPageOrientation"), "1");
    const QString info = Poppler("pdfinfo", {pdf});
    // 842 x 595 points is an A4 page on its side, so the landscape choice reached the PDF.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts"))) << info.toStdString();
    EXPECT_TRUE(Poppler("pdftotext", {pdf, "-"}).contains("Оборотная ведомость"));

    // Offered again, also after "Отмена"; another report keeps its own.
    TfrmDingerReportSettings::SetRunner([](TfrmDingerReportSettings& d) {
        EXPECT_EQ(d.settings().font.family(), "DejaVu Sans");
        EXPECT_EQ(d.settings().font.pointSize(), 14);
        EXPECT_TRUE(d.landscapeButton()->isChecked());
        d.cancelButton()->click();
    });
    // Cancelling leaves the stored size unchanged.
    PrintGrid(*dm, "TfrmOborotReport", nullptr, frame, 0, 0, 1, 1);
    EXPECT_EQ(ReadStoreOption(*dm, "TfrmOborotReport.DingerFontSize"), "14");
    // Another form name starts from the defaults again and stores its own orientation, 0 for
    // portrait.
    TfrmDingerReportSettings::SetRunner([](TfrmDingerReportSettings& d) {
        EXPECT_EQ(d.settings().font.pointSize(), 10);
        EXPECT_TRUE(d.portraitButton()->isChecked());
    });
    PrintGrid(*dm, "TfrmGoodsReport", nullptr, frame, 0, 0, 1, 1);
    EXPECT_EQ(ReadStoreOption(*dm, "TfrmGoodsReport.DingerFontPageOrientation"), "0");
    TfrmDingerReportSettings::SetRunner({});
    SetPdfFileNameAsker({});
}

TEST(DingerExport, CellsGoOutWithBordersFormatsWrapAndWidths)
{
    using sheets::CellStyle;
    TDingerData g;
    g.SetGridSize(0, 0, 3, 2);
    g.SetColWidth(0, 100);
    g.SetCellText(0, 0, "Итого");
    g.SetCellBorders(0, 0, 1, 1, 0, 0);
    g.SetCellNumber(1, 0, Money::fromUnits(12345000));
    g.SetCellNumberFormat(1, 0, "#0.00");
    g.SetCellAlignment(1, 0, 1);
    g.SetCellBorders(1, 0, 0, 5, 2, 4);
    g.SetCellText(2, 1, "длинный текст");
    g.SetCellWordWrap(2, 1, true);
    g.SetCellAlignment(2, 1, 2);

    const struct {
        sheets::SpreadsheetProgram program;
        std::uint8_t medium; // sides of cell (0, 0) with a medium line
    } cases[] = {{sheets::SpreadsheetProgram::Excel, CellStyle::Right}, {sheets::SpreadsheetProgram::Calc, CellStyle::None}};
    for (const auto& c : cases) {
        // Converts columns 0 to 2, rows 0 to 1 into one sheet named Отчет; the same grid is
        // checked for both spreadsheet programs.
        const sheets::Spreadsheet doc = DingerToSpreadsheet(g, 0, 0, 2, 1, "Отчет", c.program);
        const sheets::SheetBook& book = doc.book();
        const sheets::Sheet& sheet = book.sheets[0];
        EXPECT_EQ(sheet.name, "Отчет");
        // sheet.cell takes the row first: (0,0) is the total, (0,1) is grid column 1 of row 0 and
        // (1,2) is column 2 of row 1.
        const CellStyle& total = book.styleOf(sheet.cell(0, 0));
        // Widths of 1 on the left and right give lines on those sides; whether the right one
        // counts as medium depends on the program, per the case table.
        EXPECT_EQ(total.borders, CellStyle::Left | CellStyle::Right);
        EXPECT_EQ(total.medium, c.medium);
        EXPECT_EQ(total.thick, CellStyle::None);
        const CellStyle& sum = book.styleOf(sheet.cell(0, 1));
        // The sum cell's borders 0, 5, 2, 4 come out as thick top and bottom only, with no right
        // line.
        EXPECT_EQ(sum.borders, CellStyle::Top | CellStyle::Bottom);
        EXPECT_EQ(sum.thick, CellStyle::Top | CellStyle::Bottom);
        // Alignment 1 maps to right and 2 to centre.
        EXPECT_EQ(sum.align, CellStyle::Align::Right);
        EXPECT_EQ(sum.numberFormat, "#0.00");
        EXPECT_TRUE(book.styleOf(sheet.cell(1, 2)).wrap);
        EXPECT_EQ(book.styleOf(sheet.cell(1, 2)).align, CellStyle::Align::Center);
        // A column 100 wide becomes 15 in the sheet's width units.
        EXPECT_DOUBLE_EQ(sheet.columnWidth(0), 15.0);

        // The same range is then written to a file, read back, and the file removed.
        const QString file = WriteDingerSpreadsheet(g, 0, 0, 2, 1, "Отчет", c.program);
        const sheets::SheetBook back = sheets::ReadSpreadsheetFile(file);
        QFile::remove(file);
        ASSERT_EQ(back.sheets.size(), 1u);
        const sheets::Sheet& s = back.sheets[0];
        EXPECT_EQ(s.cell(0, 0).text, "Итого");
        // 12345000 units read back as 1234.5.
        EXPECT_DOUBLE_EQ(s.cell(0, 1).number, 1234.5);
        EXPECT_EQ(back.styleOf(s.cell(0, 1)).numberFormat, "#0.00");
        EXPECT_EQ(back.styleOf(s.cell(0, 0)).borders, CellStyle::Left | CellStyle::Right);
        EXPECT_EQ(s.cell(1, 2).text, "длинный текст");
        // The width read back may differ from 15 by up to 0.6.
        EXPECT_NEAR(s.columnWidth(0), 15.0, 0.6);
    }
}

// The grid's export under the progress window ("Экспорт..."): its "Отмена"
// stops the export, leaves no file and says so, and the grid exports again;
// an export not stopped writes every row and opens the file.
TEST(DingerExport, ProgressWindowCancelLeavesNoFileAndAWholeExportIsOpened)
{
    // Message boxes are recorded instead of shown while the guard lives.
    ScriptedMessages messages;
    ScriptedMessages::Install guard(messages);
    // Records which export files are written and which are opened.
    TestExports exports;
    TfrmDingerF3_Intermediate frame;
    constexpr int Rows = 300;
    frame.data().SetGridSize(0, 0, 2, Rows);
    for (int r = 0; r < Rows; ++r) {
        frame.data().SetCellText(0, r, QStringLiteral("Товар %1").arg(r + 1));
        frame.data().SetCellNumber(1, r, Money::fromUnits(qint64(r + 1) * 10000));
    }
    // With no delay the progress window appears at once, so the hook runs on each export.
    SetReadProgressDelay(0);
    bool cancel = true;
    QStringList captions;
    SetReadProgressHook([&](TfrmReadProgress& progress) {
        captions.append(progress.windowTitle());
        // Only the first export's hook presses Отмена.
        if (cancel)
            progress.btnCancel->click();
    });

    frame.ExportToExcel(0, 0, 1, Rows - 1, QStringLiteral("Остатки"));
    EXPECT_EQ(captions, QStringList{"Экспорт..."});
    EXPECT_EQ(messages.texts(), QStringList{"Экспорт прерван."});
    // After cancelling, no export file remains and none is opened.
    EXPECT_EQ(exports.files(), QStringList());
    EXPECT_TRUE(exports.opened.isEmpty());

    cancel = false;
    messages.clear();
    frame.ExportToExcel(0, 0, 1, Rows - 1, QStringLiteral("Остатки"));
    // The hook and the delay of 300 are put back for the tests that follow.
    SetReadProgressHook(nullptr);
    SetReadProgressDelay(300);
    EXPECT_EQ(captions.size(), 2);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    ASSERT_EQ(exports.opened.size(), 1);
    // The one file written is the one opened, named after the sheet title followed by a space.
    EXPECT_EQ(exports.files(), exports.opened);
    EXPECT_TRUE(QFileInfo(exports.opened[0]).fileName().startsWith("Остатки "));
    const sheets::Sheet sheet = sheets::ReadSpreadsheetFile(exports.opened[0]).sheets.at(0);
    ASSERT_EQ(sheet.rowCount(), Rows);
    EXPECT_EQ(sheet.cell(Rows - 1, 0).text, QStringLiteral("Товар %1").arg(Rows));
    // Row 300 holds 300 × 10000 units, read back as 300.
    EXPECT_DOUBLE_EQ(sheet.cell(Rows - 1, 1).number, Rows);
}
