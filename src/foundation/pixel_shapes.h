// The pixel figures of the drawing canvas, as the sets of whole pixels they
// cover. A pixel is taken as the point at its coordinates, so a figure's
// extreme points are pixels of it and no antialiasing is involved.
#pragma once

#include <QPoint>
#include <QRegion>

#include <vector>

// Half-way values are rounded to the even neighbour, as everywhere in the
// program's pixel arithmetic.
int RoundPixel(double value);

// The filled ellipse with centre (cx2 / 2, cy2 / 2) and radii rx2 / 2 and
// ry2 / 2: doubled values keep half pixels exact.
QRegion EllipseRegion(int cx2, int cy2, int rx2, int ry2);
// The filled rectangle of pixels x .. x + width - 1, y .. y + height - 1 with
// corners rounded by a cornerDiameter x cornerDiameter ellipse; empty when
// width or height is below 1.
QRegion RoundRectRegion(int x, int y, int width, int height, int cornerDiameter);
// The pixels inside the triangle or on its sides.
QRegion TriangleRegion(QPoint a, QPoint b, QPoint c);
// The pixels of the region with a left, right, upper or lower neighbour
// outside it: its one-pixel frame.
QRegion InnerEdge(const QRegion& region);
// The pixels of the line from (x1, y1) towards (x2, y2), the end point
// excluded; nothing when both points are the same.
std::vector<QPoint> LinePixels(int x1, int y1, int x2, int y2);
