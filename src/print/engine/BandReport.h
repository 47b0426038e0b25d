#pragma once

#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace band {

// Kinds of bands: the title once at the top of the first page, the column
// header at the top of every page (of every detail column), the detail once
// per row, a child right after its parent, the group footer and the summary
// once after the last detail, the page footer at the bottom of every page.
enum class Kind { Title, ColumnHeader, Detail, Child, GroupFooter, Summary, PageFooter };

// Sides of a field's frame.
enum Side { NoSides = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, Box = 15 };

// A printed text in a band. Positions and sizes are millimetres from the
// band's top left corner.
struct Field {
    QRectF rect;
    std::function<QString()> value; // the text printed
    std::function<QString(const QString&)> onPrint; // may replace the text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    qreal fontSize = 0; // points; 0: the report's font size
    bool bold = false;
    bool wordWrap = false;
    bool stretch = false; // grows downwards to hold its wrapped text
    int frame = NoSides;
    bool visible = true;

    Field& align(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
    Field& size(qreal points)
    {
        fontSize = points;
        return *this;
    }
    Field& strong()
    {
        bold = true;
        return *this;
    }
    Field& wrap()
    {
        wordWrap = true;
        return *this;
    }
    Field& stretching()
    {
        wordWrap = true;
        stretch = true;
        return *this;
    }
    Field& boxed(int sides = Box)
    {
        frame = sides;
        return *this;
    }
};

class Band {
public:
    Band(Kind kind, qreal height) : height(height), m_kind(kind) { }

    Kind kind() const { return m_kind; }
    qreal height; // millimetres, the least height
    std::deque<Field> fields;
    // Runs before the band prints; false leaves the band out (with its child).
    std::function<bool()> beforePrint;
    Band* child = nullptr;
    // A page footer painted right under the page's last detail, not at the
    // bottom of the page (its height is kept free on every page all the same).
    bool followsDetails = false;

    Field& text(const QRectF& rect, const QString& text);
    Field& field(const QRectF& rect, std::function<QString()> value);
    // A horizontal line across the band at y (mm).
    Field& line(qreal y, qreal x1, qreal x2);

private:
    Kind m_kind;
};

// A banded page layout on QPainter. It knows nothing of where its rows come
// from: rowCount gives their number and selectRow is called before each
// detail band prints (for a stream of records: read the next one).
class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // mm
    QFont font = QFont(QStringLiteral("Liberation Sans"), 9);
    int detailColumns = 1; // detail columns per page, filled down first
    qreal columnSpacing = 0; // mm between detail columns

    std::function<int()> rowCount;
    std::function<void(int row)> selectRow;
    // Runs before each layout pass (a report is laid out twice: once to count
    // its pages, then to paint them).
    std::function<void()> beforeRun;
    std::function<void(int percent)> progress;
    // Runs in both passes once a row's detail band has its place, with
    // pageNumber() the page it is on.
    std::function<void(int row)> detailPlaced;

    Band& addBand(Kind kind, qreal height);
    Band& addChild(Band& parent, qreal height);
    // Every band, for a form that rescales itself.
    std::vector<Band*> bands();

    // System fields.
    int lineNumber() const { return m_line; } // running line number from 1
    int lineCount() const { return m_count; }
    QDateTime printTime() const { return m_printTime; }
    int pageNumber() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    // The page the closing bands (group footer, summary) begin on; known
    // while the pages are painted, as their number is.
    int closingPage() const { return m_closingPage; }
    void setPrintTime(const QDateTime& time) { m_printTime = time; }

    // Printable width of the page, and of one detail column, in mm.
    qreal pageWidth() const;
    qreal columnWidth() const;

    QPageLayout pageLayout() const;
    // Paints every page on the device, set up with pageLayout(). False when
    // the device takes no painting: no printer, a printer that refuses the
    // job, a file that cannot be written.
    [[nodiscard]] bool paint(QPagedPaintDevice& device);
    [[nodiscard]] bool print(QPrinter& printer);
    [[nodiscard]] bool savePdf(const QString& fileName);

private:
    struct Pass;
    void run(QPagedPaintDevice& device, QPainter* painter);

    std::deque<Band> m_bands;
    int m_line = 0;
    int m_count = 0;
    int m_page = 0;
    int m_pageCount = 0;
    int m_closingPage = 0;
    QDateTime m_printTime;
};

} // namespace band
