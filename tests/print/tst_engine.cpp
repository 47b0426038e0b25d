/*
 * Prints a small band report to PDF and checks the text of each page. Listing builds a report
 * whose row count and row selection are lambdas, with a title, a boxed column header, a detail
 * band with a child band, a summary and a page footer. The parameterised test runs it for several
 * row and column counts and checks where each band appears. The hooks test refuses alternate
 * detail bands and rewrites a field's text.
 */
#include "print/engine/BandReport.h"
#include "support/PdfText.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A report of n rows: a title, a column header, a detail with a child, a
// summary and page numbers.
struct Listing {
    // row holds the index last given by selectRow, so the child field prints it independently of
    // the report's own line number.
    band::Report r;
    int row = -1;

    explicit Listing(int n, int columns = 1)
    {
        r.detailColumns = columns;
        r.columnSpacing = 2;
        r.rowCount = [n] { return n; };
        r.selectRow = [this](int i) { row = i; };
        r.addBand(band::Kind::Title, 12).text(QRectF(0, 0, 0, 10), "ЗАГОЛОВОК ОТЧЕТА").size(14).strong();
        r.addBand(band::Kind::ColumnHeader, 7).text(QRectF(0, 0, 0, 7), "ШАПКА КОЛОНОК").boxed();
        band::Band& detail = r.addBand(band::Kind::Detail, 6);
        // The detail prints the report's line number while its child prints row + 1, and the test
        // expects the two to match for every row.
        detail.field(QRectF(0, 0, 30, 6), [this] { return QStringLiteral("Строка%1").arg(r.lineNumber()); }).boxed();
        r.addChild(detail, 5).field(QRectF(5, 0, 30, 5), [this] { return QStringLiteral("Дочерняя%1").arg(row + 1); });
        r.addBand(band::Kind::Summary, 8).field(QRectF(0, 0, 0, 8), [this] {
            return QStringLiteral("ИТОГО строк %1").arg(r.lineCount());
        });
        r.addBand(band::Kind::PageFooter, 6)
            .field(QRectF(0, 0, 0, 6),
                   [this] { return QStringLiteral("Страница %1 из %2").arg(r.pageNumber()).arg(r.pageCount()); })
            .align(Qt::AlignRight);
    }
};

} // namespace

class BandEngine : public ::testing::TestWithParam<std::pair<int, int>> { };

TEST_P(BandEngine, HeaderOnEveryPageTotalsOnTheLastAndEveryRowOnceWithItsChild)
{
    const auto [n, columns] = GetParam();
    Listing listing(n, columns);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("listing.pdf");
    ASSERT_TRUE(listing.r.savePdf(pdf));
    const QStringList pages = PdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    ASSERT_EQ(pages.size(), listing.r.pageCount());
    const QRegularExpression rowText("Строка(\\d+)");
    QList<int> seen;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        // With two columns and more than 40 rows, every page but the last shows the header once
        // per column. The last page, and any page of a shorter listing, shows it once.
        EXPECT_EQ(page.count("ШАПКА КОЛОНОК"), columns > 1 && n > 40 && p + 1 < pages.size() ? columns : 1) << p;
        EXPECT_EQ(page.contains("ЗАГОЛОВОК ОТЧЕТА"), p == 0);
        EXPECT_EQ(page.contains("ИТОГО строк"), p + 1 == pages.size());
        EXPECT_TRUE(page.contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages.size()))) << page.toStdString();
        for (auto it = rowText.globalMatch(page); it.hasNext();) {
            const int line = it.next().captured(1).toInt();
            seen << line;
            // The child is on the same page as its parent.
            EXPECT_TRUE(page.contains(QStringLiteral("Дочерняя%1").arg(line))) << line;
        }
    }
    std::sort(seen.begin(), seen.end());
    // Sorting and then comparing with 1..n proves every row printed exactly once, with none lost
    // or repeated at a page break.
    ASSERT_EQ(seen.size(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(seen[i], i + 1);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("ИТОГО строк %1").arg(n)));
}

INSTANTIATE_TEST_SUITE_P(Rows, BandEngine,
                         ::testing::Values(std::pair{1, 1}, std::pair{30, 1}, std::pair{300, 1}, std::pair{300, 2}));

TEST(BandEngineHooks, ABandRefusedByItsHookIsLeftOutAndFieldsMayReplaceTheirText)
{
    Listing listing(10);
    for (band::Band* b : listing.r.bands())
        if (b->kind() == band::Kind::Detail) {
            // Only even row indexes print, so the detail bands of odd rows are left out together
            // with their children.
            b->beforePrint = [&listing] { return listing.row % 2 == 0; };
            b->fields.front().onPrint = [](const QString& t) { return t + QStringLiteral("!"); };
        }
    QTemporaryDir dir;
    ASSERT_TRUE(listing.r.savePdf(dir.filePath("hooks.pdf")));
    const QString text = PdfPages(dir.filePath("hooks.pdf")).join("");
    EXPECT_TRUE(text.contains("Строка1!"));
    EXPECT_FALSE(text.contains("Строка2!"));
    EXPECT_FALSE(text.contains("Дочерняя2"));
    // Row 2 prints as "Строка3!", so the line number follows the row index, not the count of bands
    // printed.
    EXPECT_TRUE(text.contains("Строка3!"));
}
