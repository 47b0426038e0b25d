/*
 * Turns grid cell data into drawing that the screen and the printed page share: a colour mapping,
 * word wrapping by measured width, bottom-aligned text and border strips. DingerDrawText takes its
 * wrapped lines from DingerWrapLines with the painter's current font, so a caller that sizes rows
 * by wrapping must measure with that same font.
 */
#include "reportgrid/view/DingerDraw.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

// With the top bit set, the low byte picks a palette role (5, 8, 13, 14 and 15 as below, any other
// value the window colour). Otherwise the bytes from the lowest up are red, green and blue, so
// 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
QColor DingerQColor(TDingerColor color)
{
    if (color & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (color & 0xFF) {
        case 5:
            return palette.color(QPalette::Base);
        case 8:
            return palette.color(QPalette::Text);
        case 15:
            return palette.color(QPalette::Button);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

namespace {

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

} // namespace

QStringList DingerWrapLines(const QString& text, const QFontMetrics& metrics, int limit)
{
    // Words with the blanks after them.
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // A piece is any leading blanks, one run of non-blanks and the blanks after it, so "ab  cd"
    // gives "ab  " and "cd". Only U+0020 splits pieces, and only the first piece can start with
    // blanks.
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j] == u' ')
            ++j;
        while (j < n && text[j] != u' ')
            ++j;
        while (j < n && text[j] == u' ')
            ++j;
        words << text.mid(i, j - i);
        i = j;
    }
    QStringList lines;
    QString line;
    for (const QString& w : words) {
        // The width test ignores trailing blanks, and the first piece of a line is always taken,
        // so a piece wider than limit stands alone.
        if (!line.isEmpty() && metrics.horizontalAdvance(TrimRight(line + w)) > limit) {
            lines << TrimRight(line);
            line = w;
            continue;
        }
        line += w;
    }
    // Empty text still yields one empty line.
    if (!line.isEmpty() || lines.isEmpty())
        lines << TrimRight(line);
    return lines;
}

void DingerDrawText(QPainter& painter, const QRect& rect, const QString& text, int alignment, bool wordWrap, int margin)
{
    if (text.isEmpty())
        return;
    const QFontMetrics fm = painter.fontMetrics();
    const int h = fm.height();
    // Right alignment keeps margin from the right edge, while centring ignores margin. For rect x
    // 10, width 100, text width 40 and margin 4, right gives 66, centre 40 and left 14.
    const auto xFor = [&](int width) {
        switch (alignment) {
        case 1:
            return rect.x() + rect.width() - width - margin;
        case 2:
            return rect.x() + (rect.width() - width) / 2;
        default:
            return rect.x() + margin;
        }
    };
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (!wordWrap) {
        const int top = rect.y() + rect.height() - h - 1;
        painter.drawText(QPoint(xFor(fm.horizontalAdvance(text)), top + fm.ascent()), text);
    } else {
        const QStringList lines = DingerWrapLines(text, fm, rect.width() - 2 * margin);
        // The block's last line sits where unwrapped text would. Lines lying wholly above the rect
        // are skipped but still advance top.
        int top = rect.y() + rect.height() - h * int(lines.size()) - 1;
        for (const QString& line : lines) {
            if (top + h > rect.y()) {
                painter.save();
                painter.setClipRect(QRect(rect.x(), top, rect.width(), h), Qt::IntersectClip);
                painter.drawText(QPoint(xFor(fm.horizontalAdvance(line)), top + fm.ascent()), line);
                painter.restore();
            }
            top += h;
        }
    }
    painter.restore();
}

void DingerDrawBorders(QPainter& painter, const QRect& rect, const TDingerCellDataRecord& cell, qreal scale)
{
    // Widths are capped at 1000 before scaling, and any positive width stays at least one pixel:
    // width 1 at scale 6.25 rounds to 6.
    const auto w = [scale](std::int32_t v) { return v > 0 ? std::max(1, int(std::lround(std::min(v, 1000) * scale))) : 0; };
    const int l = w(cell.borderLeft), r = w(cell.borderRight), t = w(cell.borderTop), b = w(cell.borderBottom);
    if (l)
        painter.fillRect(QRect(rect.left(), rect.top(), l, rect.height()), Qt::black);
    if (r)
        painter.fillRect(QRect(rect.right() + 1 - r, rect.top(), r, rect.height()), Qt::black);
    if (t)
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), t), Qt::black);
    if (b)
        painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - b, rect.width(), b), Qt::black);
}
