/*
 * Builds each arrow from a filled shaft and two diagonal strokes; DrawShaft goes first because the
 * strokes rely on the pen colour it sets.
 */
#include "foundation/widgets/arrow_glyphs.h"

#include "foundation/widgets/canvas.h"

namespace {

void DrawShaft(OVCanvas& canvas, int x, int y, qint32 colour)
{
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    canvas.SetBrushStyle(0);
    canvas.DrawRectangle(x, y - 1, 8, 3);
}

}  // namespace

void DrawLeftArrow(OVCanvas& canvas, int x, int y, qint32 colour)
{
    DrawShaft(canvas, x, y, colour);
    // For (10, 20) both strokes start at (9, 20).
    canvas.DrawLine(x - 1, y, x + 3, y - 4);
    canvas.DrawLine(x - 1, y, x + 3, y + 4);
}

void DrawRightArrow(OVCanvas& canvas, int x, int y, qint32 colour)
{
    DrawShaft(canvas, x, y, colour);
    canvas.DrawLine(x + 8, y, x + 4, y - 4);
    canvas.DrawLine(x + 8, y, x + 4, y + 4);
}
