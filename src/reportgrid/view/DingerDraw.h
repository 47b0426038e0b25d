#pragma once

#include "reportgrid/model/DingerCells.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QPainter;

// The drawing rules shared by the screen and the printed page.

// A grid colour as a Qt colour: plain colours by their bytes, the window and
// window-text system colours as the palette's.
QColor DingerQColor(TDingerColor color);

// Splits a text into the lines of a wrapped cell no wider than limit: word by
// word (a word with its blanks), a line ends before the word that would make
// it too wide, a single word too wide stands on a line of its own, trailing
// blanks are dropped.
QStringList DingerWrapLines(const QString& text, const QFontMetrics& metrics, int limit);

// Draws a cell's text inside rect (clipped to it), sitting on the bottom of
// the cell 1 unit above its edge, margin units from the left or right edge
// (alignment 0 left, 1 right, 2 centre). A wrapped text is drawn as a block of
// lines whose last line ends at the same place.
void DingerDrawText(QPainter& painter, const QRect& rect, const QString& text, int alignment, bool wordWrap, int margin = 4);

// Black strips of the border widths inside rect.
void DingerDrawBorders(QPainter& painter, const QRect& rect, const TDingerCellDataRecord& cell, qreal scale = 1.0);
