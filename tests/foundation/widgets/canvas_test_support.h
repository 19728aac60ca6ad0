// Helpers for the canvas tests: a canvas on a known ground, and the box of
// pixels that differ from that ground.
#pragma once

#include <QRect>

#include "foundation/widgets/canvas.h"
#include "foundation/color_values.h"
#include "testenv.h"

inline constexpr qint32 kWhite = 0xFFFFFF;
inline constexpr qint32 kRed = 0x0000FF;    // RGB(255, 0, 0)
inline constexpr qint32 kGreen = 0x00FF00;  // RGB(0, 255, 0)
inline constexpr qint32 kBlue = 0xFF0000;   // RGB(0, 0, 255)

// A canvas of the given size cleared to white, pen red, brush blue, solid,
// text in the pinned font at 15 pixels (11.25 points).
inline void PrepareCanvas(OVCanvas& canvas, int width, int height)
{
    canvas.resize(width, height);
    canvas.SetFontName(PinnedFontFamily());
    canvas.SetBackColor(kWhite);
    canvas.SetBrushColor(kWhite);
    canvas.Cls();
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kBlue);
    canvas.SetBrushStyle(0);
}

// The smallest box holding every pixel of the area whose colour differs
// from ground (empty when none does).
inline QRect InkBox(const OVCanvas& canvas, qint32 ground, QRect area = QRect())
{
    if (area.isNull()) {
        area = QRect(0, 0, canvas.MyWidth(), canvas.MyHeight());
    }
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (canvas.Pixel(x, y) != ground) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}
