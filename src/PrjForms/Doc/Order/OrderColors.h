#pragma once

#include "widgets/DBGrid.h"

#include <QApplication>
#include <QPalette>

// The colours of requests and their lines that still wait: requests in work
// on light blue, postponed requests and closed lines on light red, darker when
// selected; their text in the tool tips' colour, white when selected.
namespace order_colors {

inline const QColor InWork(157, 157, 255);
inline const QColor InWorkSelected(0, 0, 255);
inline const QColor Stopped(255, 157, 157);
inline const QColor StoppedSelected(255, 0, 0);

inline TDBGrid::RowColors Colors(bool stopped, bool selected)
{
    const QColor text = selected ? QColor(Qt::white) : QApplication::palette().color(QPalette::ToolTipText);
    if (stopped)
        return {selected ? StoppedSelected : Stopped, text};
    return {selected ? InWorkSelected : InWork, text};
}

} // namespace order_colors
