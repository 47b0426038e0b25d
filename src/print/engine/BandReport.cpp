/*
 * Lays out a banded report in millimetres and paints it on a paged device. Report keeps its bands
 * in a deque, so the references that addBand and addChild hand out stay valid as more bands are
 * added. run() makes a Pass that places the titles on the first page and column headers on every
 * page, each row's detail chain in columns filled down then across, then the group footers and
 * summaries together, and the page footers as each page ends. paint() runs the pass twice, first
 * without a painter to count pages, so every callback runs in both passes and must answer alike
 * for the page numbers to agree.
 */
#include "print/engine/BandReport.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace band {

Field& Band::text(const QRectF& rect, const QString& text)
{
    return field(rect, [text] { return text; });
}

Field& Band::field(const QRectF& rect, std::function<QString()> value)
{
    Field& f = fields.emplace_back();
    f.rect = rect;
    f.value = std::move(value);
    return f;
}

Field& Band::line(qreal y, qreal x1, qreal x2)
{
    // A line is a field with zero height, no text and only its top edge framed, running from x1 to
    // x2.
    Field& f = field(QRectF(x1, y, x2 - x1, 0), {});
    f.frame = Top;
    return f;
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::addBand(Kind kind, qreal height)
{
    return m_bands.emplace_back(kind, height);
}

Band& Report::addChild(Band& parent, qreal height)
{
    Band& child = m_bands.emplace_back(Kind::Child, height);
    parent.child = &child;
    return child;
}

std::vector<Band*> Report::bands()
{
    std::vector<Band*> all;
    for (Band& b : m_bands)
        all.push_back(&b);
    return all;
}

QPageLayout Report::pageLayout() const
{
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

qreal Report::pageWidth() const
{
    return pageLayout().paintRect(QPageLayout::Millimeter).width();
}

qreal Report::columnWidth() const
{
    // A column count below 1 counts as one. Example: A4 portrait with 10 mm margins is 190 mm
    // wide, so 4 columns with 0.5 mm spacing give (190 − 1.5) / 4 = 47.125 mm each.
    const int n = std::max(1, detailColumns);
    return (pageWidth() - columnSpacing * (n - 1)) / n;
}

// One run over the bands: places them on pages and, with a painter, paints them.
struct Report::Pass {
    Report& r;
    QPagedPaintDevice& device;
    QPainter* painter;
    qreal pxPerMm;
    qreal pageHeight; // mm of the printable area
    qreal footerHeight = 0; // the page footers at the bottom
    qreal followingHeight = 0; // the page footers under the last detail
    qreal y = 0;
    qreal columnTop = 0;
    qreal lowest = 0; // the lowest bottom of the detail columns of this page
    int column = 0;

    QFont fontOf(const Field& f) const
    {
        // The font is made for the device so point sizes map to its resolution; a field size of 0
        // keeps the report font's size.
        QFont font(r.font, &device);
        if (f.fontSize > 0)
            font.setPointSizeF(f.fontSize);
        font.setBold(f.bold);
        return font;
    }

    static int flagsOf(const Field& f) { return int(f.alignment) | (f.wordWrap ? int(Qt::TextWordWrap) : 0); }

    static QString textOf(const Field& f)
    {
        QString text = f.value ? f.value() : QString();
        if (f.onPrint)
            text = f.onPrint(text);
        // A carriage return, alone or before a line feed, breaks the line as a line feed does.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        return text;
    }

    static qreal padding(const Field& f) { return (f.frame & (Left | Right)) ? 0.8 : 0.0; }

    qreal fieldWidth(const Field& f, qreal bandWidth) const
    {
        // A width of 0 or less runs the field to the band's right edge: a field whose left is 25
        // in a 190 mm band gets 165 mm.
        return f.rect.width() > 0 ? f.rect.width() : bandWidth - f.rect.left();
    }

    // The band's height with its stretching fields grown to their text.
    qreal heightOf(const Band& b, qreal bandWidth) const
    {
        qreal h = b.height;
        for (const Field& f : b.fields) {
            if (!f.visible || !f.stretch)
                continue;
            const QString text = textOf(f);
            // Widths go to device pixels for measuring and heights come back in millimetres with
            // 0.6 mm added; at 600 dpi one millimetre is about 23.6 pixels.
            const qreal w = (fieldWidth(f, bandWidth) - 2 * padding(f)) * pxPerMm;
            const QFontMetricsF metrics(fontOf(f), &device);
            // The 1e7-pixel height leaves the text room to wrap without limit, and the width is
            // held to at least 1 pixel.
            const qreal textHeight = metrics.boundingRect(QRectF(0, 0, std::max<qreal>(1, w), 1e7), flagsOf(f), text).height();
            h = std::max(h, f.rect.top() + textHeight / pxPerMm + 0.6);
        }
        return h;
    }

    void paintBand(const Band& b, qreal x, qreal top, qreal height, qreal bandWidth)
    {
        if (!painter)
            return;
        const auto px = [this](qreal mm) { return mm * pxPerMm; };
        for (const Field& f : b.fields) {
            if (!f.visible)
                continue;
            QRectF rect(x + f.rect.left(), top + f.rect.top(), fieldWidth(f, bandWidth), f.rect.height());
            // Stretching fields and fields reaching the band's bottom follow it when the band grows.
            if (f.stretch || (f.rect.height() > 0 && std::abs(f.rect.bottom() - b.height) < 0.01))
                rect.setBottom(top + height);
            const QRectF device(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
            const QString text = textOf(f);
            if (!text.isEmpty()) {
                painter->setFont(fontOf(f));
                const qreal pad = px(padding(f));
                painter->drawText(device.adjusted(pad, 0, -pad, 0), flagsOf(f), text);
            }
            if (f.frame) {
                if (f.frame & Left)
                    painter->drawLine(device.topLeft(), device.bottomLeft());
                if (f.frame & Top)
                    painter->drawLine(device.topLeft(), device.topRight());
                if (f.frame & Right)
                    painter->drawLine(device.topRight(), device.bottomRight());
                if (f.frame & Bottom)
                    painter->drawLine(device.bottomLeft(), device.bottomRight());
            }
        }
    }

    // Every call runs beforePrint again, so a callback that reads records advances each time the
    // band is asked about.
    bool wanted(const Band& b) const { return !b.beforePrint || b.beforePrint(); }

    // Example: column 2, with 47.125 mm columns and 0.5 mm spacing, starts at 2 × 47.625 = 95.25
    // mm.
    qreal columnX() const { return column * (r.columnWidth() + r.columnSpacing); }

    void columnHeaders()
    {
        for (const Band& b : r.m_bands) {
            if (b.kind() != Kind::ColumnHeader || !wanted(b))
                continue;
            const qreal h = heightOf(b, r.columnWidth());
            paintBand(b, columnX(), y, h, r.columnWidth());
            y += h;
        }
    }

    void beginPage()
    {
        // A new page is only asked for between pages and only while painting; the counting pass
        // has no painter.
        if (r.m_page > 0 && painter)
            device.newPage();
        ++r.m_page;
        y = 0;
        column = 0;
        if (r.m_page == 1) {
            for (const Band& b : r.m_bands) {
                if (b.kind() != Kind::Title || !wanted(b))
                    continue;
                const qreal h = heightOf(b, r.pageWidth());
                paintBand(b, 0, y, h, r.pageWidth());
                y += h;
            }
        }
        columnTop = y;
        columnHeaders();
        lowest = y;
    }

    void endPage()
    {
        for (const Band& b : r.m_bands) {
            if (b.kind() != Kind::PageFooter || !wanted(b))
                continue;
            // Footers that follow details sit at the lowest column bottom with their own height;
            // the rest share the bottom strip of footerHeight.
            if (b.followsDetails)
                paintBand(b, 0, lowest, b.height, r.pageWidth());
            else
                paintBand(b, 0, pageHeight - footerHeight, footerHeight, r.pageWidth());
        }
    }

    // The lowest place for details, and for the closing bands (which take
    // the place of the footers under the details).
    qreal bottom() const { return pageHeight - footerHeight - followingHeight; }
    // Example: with 277 mm printable, 6 mm of footers at the bottom and 5 mm under the details,
    // details must end by 266 mm and closing bands by 271 mm.
    qreal closingBottom() const { return pageHeight - footerHeight; }

    // A detail band with its children: kept together in one column.
    void placeDetail(const Band& b)
    {
        const qreal w = r.columnWidth();
        std::vector<std::pair<const Band*, qreal>> chain;
        qreal total = 0;
        for (const Band* c = &b; c; c = c->child) {
            // The caller has already checked the first band; a child that is not wanted ends the
            // chain and leaves out its own children too.
            if (c != &b && !wanted(*c))
                break;
            const qreal h = heightOf(*c, w);
            chain.emplace_back(c, h);
            total += h;
        }
        // The chain moves on only when it does not fit and its column already holds something, so
        // a chain taller than a whole column is placed at the column top rather than moved on
        // again and again.
        if (y + total > bottom() + 0.01 && y > columnTop + 0.01) {
            if (column + 1 < std::max(1, r.detailColumns)) {
                ++column;
                y = columnTop;
                columnHeaders();
            } else {
                endPage();
                beginPage();
            }
        }
        // This is called after any page break, so pageNumber() gives the page the row lands on;
        // the argument is the row index counted from 0.
        if (r.detailPlaced)
            r.detailPlaced(r.m_line - 1);
        for (const auto& [band, h] : chain) {
            paintBand(*band, columnX(), y, h, w);
            y += h;
        }
        lowest = std::max(lowest, y);
    }

    // Bands across the page after the details.
    void placeWide(const Band& b)
    {
        const qreal h = heightOf(b, r.pageWidth());
        column = 0;
        y = lowest;
        if (y + h > closingBottom() + 0.01) {
            endPage();
            beginPage();
            y = lowest;
        }
        paintBand(b, 0, y, h, r.pageWidth());
        y += h;
        lowest = y;
    }

    void run()
    {
        for (const Band& b : r.m_bands)
            if (b.kind() == Kind::PageFooter) {
                // Each kind of page footer takes the height of its tallest band.
                qreal& h = b.followsDetails ? followingHeight : footerHeight;
                h = std::max(h, b.height);
            }
        r.m_page = 0;
        r.m_line = 0;
        beginPage();
        const int count = r.m_count;
        for (int row = 0; row < count; ++row) {
            r.m_line = row + 1;
            if (painter && r.progress)
                r.progress(row * 100 / count);
            if (r.selectRow)
                r.selectRow(row);
            for (const Band& b : r.m_bands)
                if (b.kind() == Kind::Detail && wanted(b))
                    placeDetail(b);
        }
        if (painter && r.progress)
            r.progress(100);
        // The closing bands stay together on the last page.
        std::vector<const Band*> closing;
        // Group footers come before summaries, each in the order they were added and each followed
        // by its wanted child.
        for (const Kind kind : {Kind::GroupFooter, Kind::Summary})
            for (const Band& b : r.m_bands)
                if (b.kind() == kind && wanted(b)) {
                    closing.push_back(&b);
                    if (b.child && wanted(*b.child))
                        closing.push_back(b.child);
                }
        qreal closingHeight = 0;
        for (const Band* b : closing)
            closingHeight += heightOf(*b, r.pageWidth());
        // The closing bands go to a new page only when together they do not fit and the page
        // already holds details.
        if (!closing.empty() && lowest + closingHeight > closingBottom() + 0.01 && lowest > columnTop + 0.01) {
            endPage();
            beginPage();
            // Asked again on the page that takes them: a band may belong only to a page with lines.
            std::erase_if(closing, [this](const Band* b) { return !wanted(*b); });
        }
        // The page is recorded before placing, so closing bands that themselves break onto later
        // pages still report the page they begin on.
        r.m_closingPage = r.m_page;
        for (const Band* b : closing)
            placeWide(*b);
        endPage();
    }
};

void Report::run(QPagedPaintDevice& device, QPainter* painter)
{
    if (beforeRun)
        beforeRun();
    // A missing rowCount, or a negative count, gives no rows.
    m_count = rowCount ? std::max(0, rowCount()) : 0;
    const qreal pxPerMm = device.logicalDpiY() / 25.4;
    Pass pass{*this, device, painter, pxPerMm, pageLayout().paintRect(QPageLayout::Millimeter).height()};
    pass.run();
}

bool Report::paint(QPagedPaintDevice& device)
{
    // The print time is fixed at the first paint and then kept, so both passes and any later
    // paints show the same time.
    if (!m_printTime.isValid())
        m_printTime = QDateTime::currentDateTime();
    // First the pages are counted, then painted with "page n of m" known.
    run(device, nullptr);
    // The total is known before painting begins, so page-count fields read it in the second pass.
    m_pageCount = m_page;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    QPen pen(Qt::black);
    pen.setWidthF(device.logicalDpiY() / 25.4 * 0.2);
    painter.setPen(pen);
    run(device, &painter);
    return painter.end();
}

bool Report::print(QPrinter& printer)
{
    // The printer takes the report's page layout before painting, as paint() expects.
    printer.setPageLayout(pageLayout());
    return paint(printer);
}

bool Report::savePdf(const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Pantrix"));
    writer.setPageLayout(pageLayout());
    return paint(writer);
}

} // namespace band
