/*
 * Works out which whole pixels a figure covers, row by row, in 64-bit whole-number arithmetic.
 * Ellipses and rounded corners get their half width from HalfChord, triangles get theirs from
 * where the sides cross the row, and AddRow joins each span to the region. Left ends round up and
 * right ends round down, so only pixels within the exact outline are taken. Lines are stepped with
 * an error term instead and come out as an ordered list of points.
 */
#include "foundation/pixel_shapes.h"

#include "foundation/rounding.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t FloorDiv(std::int64_t num, std::int64_t den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Division in C++ cuts towards zero, so a negative quotient with a remainder needs one less:
    // -7 / 2 gives -3, and the floor is -4. Making den positive first lets the sign of num decide;
    // den must not be 0.
    std::int64_t q = num / den;
    if ((num % den) != 0 && num < 0) {
        --q;
    }
    return q;
}

std::int64_t CeilDiv(std::int64_t num, std::int64_t den)
{
    return -FloorDiv(-num, den);
}

// The largest m >= 0 with m^2 * ry2^2 <= rx2^2 * (ry2^2 - dy2^2), or -1 when
// the row lies outside the ellipse.
std::int64_t HalfChord(std::int64_t rx2, std::int64_t ry2, std::int64_t dy2)
{
    if (std::abs(dy2) > ry2) {
        return -1;
    }
    // Only the centre row gets here, and it has the full width. Going on would divide by zero, and
    // the search below would never end.
    if (ry2 == 0) {
        return rx2;
    }
    // For radii 5 and 5 and dy2 = 3 this is 25 * 16 = 400, and m becomes 4, as 16 * 25 still fits.
    // The product rx2 * ry2 must stay below about 3E+09 for the squares to fit 64 bits.
    const std::int64_t rhs = rx2 * rx2 * (ry2 * ry2 - dy2 * dy2);
    auto fits = [&](std::int64_t m) { return m * m * ry2 * ry2 <= rhs; };
    // The square root in floating point is only a first guess; the two loops move it to the exact
    // value.
    std::int64_t m = std::int64_t(std::sqrt(double(rhs)) / double(ry2));
    while (m > 0 && !fits(m)) {
        --m;
    }
    while (fits(m + 1)) {
        ++m;
    }
    return m;
}

void AddRow(QRegion& region, std::int64_t y, std::int64_t x1, std::int64_t x2)
{
    // A chord that falls between two pixels has its rounded left end past its right end and adds
    // nothing.
    if (x1 <= x2) {
        region += QRect(int(x1), int(y), int(x2 - x1 + 1), 1);
    }
}

}  // namespace

int RoundPixel(double value)
{
    return int(RoundHalfEven(value));
}

QRegion EllipseRegion(int cx2, int cy2, int rx2, int ry2)
{
    QRegion region;
    if (rx2 < 0 || ry2 < 0) {
        return region;
    }
    // The first and last rows within the ellipse: cy2 = 4 and ry2 = 3 span 0.5 to 3.5, so rows 1
    // to 3.
    const std::int64_t top = CeilDiv(std::int64_t(cy2) - ry2, 2);
    const std::int64_t bottom = FloorDiv(std::int64_t(cy2) + ry2, 2);
    for (std::int64_t y = top; y <= bottom; ++y) {
        const std::int64_t m = HalfChord(rx2, ry2, 2 * y - cy2);
        if (m < 0) {
            continue;
        }
        AddRow(region, y, CeilDiv(std::int64_t(cx2) - m, 2), FloorDiv(std::int64_t(cx2) + m, 2));
    }
    return region;
}

QRegion RoundRectRegion(int x, int y, int width, int height, int cornerDiameter)
{
    QRegion region;
    if (width < 1 || height < 1) {
        return region;
    }
    // D pixels in a row span D - 1 between their outer points, so that is the doubled radius. A
    // diameter larger than a side is cut to it, and one of 0 or less gives square corners.
    const std::int64_t rx2 = std::max(0, std::min(cornerDiameter, width) - 1);
    const std::int64_t ry2 = std::max(0, std::min(cornerDiameter, height) - 1);
    // Doubled centres of the corner ellipses. With x = 0, width 10 and diameter 4 they are 3 and
    // 15; the top row then covers pixels 2 to 7, the next 1 to 8, and the third the full 0 to 9.
    const std::int64_t left2 = 2 * std::int64_t(x) + rx2;
    const std::int64_t right2 = 2 * (std::int64_t(x) + width - 1) - rx2;
    const std::int64_t top2 = 2 * std::int64_t(y) + ry2;
    const std::int64_t bottom2 = 2 * (std::int64_t(y) + height - 1) - ry2;
    for (std::int64_t py = y; py < std::int64_t(y) + height; ++py) {
        std::int64_t dy2 = 0;
        if (2 * py < top2) {
            dy2 = top2 - 2 * py;
        } else if (2 * py > bottom2) {
            dy2 = 2 * py - bottom2;
        }
        if (dy2 == 0) {
            AddRow(region, py, x, std::int64_t(x) + width - 1);
            continue;
        }
        const std::int64_t m = HalfChord(rx2, ry2, dy2);
        if (m < 0) {
            continue;
        }
        AddRow(region, py, CeilDiv(left2 - m, 2), FloorDiv(right2 + m, 2));
    }
    return region;
}

QRegion TriangleRegion(QPoint a, QPoint b, QPoint c)
{
    QRegion region;
    const QPoint points[3] = {a, b, c};
    const int top = std::min({a.y(), b.y(), c.y()});
    const int bottom = std::max({a.y(), b.y(), c.y()});
    for (int y = top; y <= bottom; ++y) {
        bool any = false;
        std::int64_t left = 0;
        std::int64_t right = 0;
        auto take = [&](std::int64_t lo, std::int64_t hi) {
            if (!any) {
                left = lo;
                right = hi;
                any = true;
            } else {
                left = std::min(left, lo);
                right = std::max(right, hi);
            }
        };
        // Each side that meets the row widens the span, and a horizontal side gives both its ends.
        for (int i = 0; i < 3; ++i) {
            const QPoint p = points[i];
            const QPoint q = points[(i + 1) % 3];
            if (y < std::min(p.y(), q.y()) || y > std::max(p.y(), q.y())) {
                continue;
            }
            if (p.y() == q.y()) {
                take(std::min(p.x(), q.x()), std::max(p.x(), q.x()));
                continue;
            }
            // x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y), exactly.
            const std::int64_t den = std::int64_t(q.y()) - p.y();
            const std::int64_t num = std::int64_t(p.x()) * den + (std::int64_t(y) - p.y()) * (std::int64_t(q.x()) - p.x());
            // A crossing between pixels offers the next pixel as a left end and the one before as
            // a right end. Crossings at 2.5 and 6.5 offer 3 and 2, then 7 and 6, and the span
            // becomes 3 to 6.
            take(CeilDiv(num, den), FloorDiv(num, den));
        }
        if (any) {
            AddRow(region, y, left, right);
        }
    }
    return region;
}

QRegion InnerEdge(const QRegion& region)
{
    // A pixel stays in all four shifted copies only when its four direct neighbours belong to the
    // region; diagonal ones do not count.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0)
        & region.translated(0, 1) & region.translated(0, -1);
    return region - inner;
}

std::vector<QPoint> LinePixels(int x1, int y1, int x2, int y2)
{
    std::vector<QPoint> pixels;
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    // Every step moves along the longer axis, so this is the exact number of pixels.
    pixels.reserve(std::size_t(std::max(dx, -dy)));
    while (x != x2 || y != y2) {
        pixels.emplace_back(x, y);
        // Taken once for both tests, because the first one changes err. From (0, 0) to (3, 1) the
        // pixels are (0, 0), (1, 0) and (2, 1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}
