// The small left and right arrows of the chart screens, the help panel's
// paging and the soft keyboard: an 8 by 3 shaft and two strokes to the
// point, in one colour with a solid brush.
#pragma once

#include <QtGlobal>

class OVCanvas;

// Shaft (x, y - 1) to (x + 7, y + 1); the point at (x - 1, y).
void DrawLeftArrow(OVCanvas& canvas, int x, int y, qint32 colour);
// Shaft as above; the point at (x + 8, y).
void DrawRightArrow(OVCanvas& canvas, int x, int y, qint32 colour);
