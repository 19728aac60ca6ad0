// The drawing operations of OVCanvas. Pixel figures (lines, boxes,
// parallelograms, ellipses, rounded boxes, triangles, inversions) are set
// pixel by pixel in logical coordinates, without antialiasing; text and
// pictures go through QPainter.
#include "foundation/widgets/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/color_values.h"
#include "foundation/pixel_shapes.h"
#include "foundation/ui_state.h"
#include "platform/ui/text_order.h"

namespace {

// The three colour channels without the top (alpha) byte. RasterOp uses it to cut results to 24
// bits, InvertRectangle to flip the channels while alpha stays as it is.
constexpr QRgb kRgbMask = 0x00FFFFFFu;

// A ternary raster operation on 24-bit colours: bit k of the operation's
// index byte is the result for pattern, source and surface bits (k >> 2,
// (k >> 1) & 1, k & 1).
QRgb RasterOp(quint32 index, QRgb pattern, QRgb source, QRgb dest)
{
    // Each set bit of the index adds one combination of the three inputs, taken over whole colours
    // at once. Index 0x88 has bits 3 and 7 set: source and surface with the pattern bit clear, or
    // with it set, which together is source AND surface whatever the pattern.
    QRgb result = 0;
    for (quint32 k = 0; k < 8; ++k) {
        if ((index >> k) & 1u) {
            result |= ((k & 4u) ? pattern : ~pattern) & ((k & 2u) ? source : ~source) & ((k & 1u) ? dest : ~dest);
        }
    }
    // The complements above also set bits in the top byte, so it is cleared and then made opaque.
    return (result & kRgbMask) | 0xFF000000u;
}

// Its index byte 0xCC has bits 2, 3, 6 and 7 set, exactly the k with the source bit, so the result
// is the source alone.
constexpr qint32 kSourceCopy = 0x00CC0020;

// How far a line must go up to keep the surface face's baseline. A run in
// another face (a CJK face after the Latin ones) makes Qt's line taller at
// the top, which would push the whole line below the rows that the surface
// face's height laid out. Text of ASCII alone is drawn in the surface face.
int FallbackRise(const QString& line, const QFont& font)
{
    // An empty line also ends here with 0.
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return 0;
    }
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        // A width this large keeps the text from wrapping, so the first line's ascent takes in
        // every run of it.
        first.setLineWidth(1e6);
    }
    layout.endLayout();
    // With a line ascent of 14.6 and a face ascent of 12 the rise is 3. A lower line gives 0,
    // never a negative rise.
    return first.isValid() ? std::max(0, qRound(first.ascent() - QFontMetricsF(font).ascent())) : 0;
}

// One hook shared by all canvases, created at first use. While none is set it is an empty
// function, which must not be called, so callers test it first.
OVCanvas::TextMeasure& Measure()
{
    static OVCanvas::TextMeasure measure;
    return measure;
}

}  // namespace

qint32 OVCanvas::TextRise(const QString& text) const
{
    return FallbackRise(text, surfaceFont_);
}

void OVCanvas::SetTextMeasure(TextMeasure measure)
{
    Measure() = std::move(measure);
}

// ---- Pixel painting --------------------------------------------------------

QRect OVCanvas::PhysicalRect(int x, int y, int width, int height) const
{
    // Both edges are floored from their own logical coordinate instead of scaling the width, so
    // neighbouring boxes meet without gap or overlap. At ratio 1.5 the logical columns 0, 1 and 2
    // become the physical columns 0, 1 to 2, and 3.
    const int left = int(std::floor(x * dpr_));
    const int top = int(std::floor(y * dpr_));
    const int right = int(std::floor((double(x) + width) * dpr_));
    const int bottom = int(std::floor((double(y) + height) * dpr_));
    // QRect takes its second corner as included, hence the - 1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void OVCanvas::FillPixels(int x, int y, int width, int height, QRgb rgb)
{
    if (surface_.isNull() || width < 1 || height < 1) {
        return;
    }
    // The clipping is what keeps the raw row pointers below within the image; callers may pass
    // boxes lying partly or wholly outside.
    const QRect area = PhysicalRect(x, y, width, height) & surface_.rect();
    if (area.isEmpty()) {
        return;
    }
    rgb |= 0xFF000000u;
    NoteChanged(area);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        // Rows are written as QRgb, so the surface must have a format of 32 bits per pixel.
        auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(row));
        std::fill(line + area.left(), line + area.right() + 1, rgb);
    }
}

void OVCanvas::FillRegion(const QRegion& region, QRgb rgb)
{
    for (const QRect& rect : region) {
        FillPixels(rect.x(), rect.y(), rect.width(), rect.height(), rgb);
    }
}

void OVCanvas::PaintLine(int x1, int y1, int x2, int y2, QRgb rgb)
{
    if (y1 == y2 && x1 != x2) {
        // The first point is painted and the last is not, in either direction: from 2 to 5 sets
        // columns 2, 3, 4; from 5 to 2 starts at min(5, 3) and sets 3, 4, 5.
        FillPixels(std::min(x1, x2 + (x2 > x1 ? 0 : 1)), y1, std::abs(x2 - x1), 1, rgb);
        return;
    }
    if (x1 == x2 && y1 != y2) {
        FillPixels(x1, std::min(y1, y2 + (y2 > y1 ? 0 : 1)), 1, std::abs(y2 - y1), rgb);
        return;
    }
    // Slanted lines, and lines whose two points are equal, come here. Each logical pixel goes
    // through FillPixels, which scales and clips it.
    for (const QPoint& p : LinePixels(x1, y1, x2, y2)) {
        FillPixels(p.x(), p.y(), 1, 1, rgb);
    }
}

void OVCanvas::PaintShape(const QRegion& figure)
{
    // The fill comes first because the outline is laid over the same figure. The fore colour is
    // left alone; an operation that should change it does so itself.
    if (brushStyle_ == 0) {
        FillRegion(figure, ColorToRgb(brushColor_));
    }
    FillRegion(InnerEdge(figure), ColorToRgb(penColor_));
}

void OVCanvas::CombineImage(int x, int y, const QImage& physicalImage, qint32 rasterOp)
{
    // Here x, y and the image are in physical pixels, and the image must have 32 bits per pixel.
    // Clipping to the surface also keeps row - y and col - x inside the image.
    const QRect target = QRect(QPoint(x, y), physicalImage.size()) & surface_.rect();
    if (target.isEmpty()) {
        return;
    }
    NoteChanged(target);
    // The index is the third byte of the operation: 0x8800C6 gives 0x88.
    const quint32 index = (quint32(rasterOp) >> 16) & 0xFFu;
    const QRgb pattern = ColorToRgb(brushColor_);
    for (int row = target.top(); row <= target.bottom(); ++row) {
        auto* dest = reinterpret_cast<QRgb*>(surface_.scanLine(row));
        const auto* source = reinterpret_cast<const QRgb*>(physicalImage.constScanLine(row - y));
        for (int col = target.left(); col <= target.right(); ++col) {
            dest[col] = RasterOp(index, pattern, source[col - x], dest[col]);
        }
    }
}

// ---- Operations --------------------------------------------------------------

void OVCanvas::Gradient()
{
    // The guard has to come before anything reads the surface or its size. Its destructor requests
    // the repaint on early returns too.
    const Drawing drawing(*this);
    // From (0, 0) to (scale width, control height), colours with 16-bit
    // channels: blue 0xF000 at the left, 0xA000 at the right, green 0x00FF.
    const int width = MyWidth();
    // This may exceed the surface's height, as with a border; FillPixels clips the rest.
    const int height = this->height();
    if (width < 1 || height < 1) {
        return;
    }
    constexpr int kRed0 = 0x0000, kGreen0 = 0x00FF, kBlue0 = 0xF000;
    constexpr int kRed1 = 0x0000, kGreen1 = 0x00FF, kBlue1 = 0xA000;
    for (int i = 0; i < width; ++i) {
        const int red = kRed0 + (kRed1 - kRed0) * i / width;
        const int green = kGreen0 + (kGreen1 - kGreen0) * i / width;
        // At width 100, column 50 has 61440 - 10240 = 51200, which is 200 after the shift; column
        // 99 has 41165, which is 160. Green's 0x00FF shifts down to 0.
        const int blue = kBlue0 + (kBlue1 - kBlue0) * i / width;
        FillPixels(i, 0, 1, height, qRgb(red >> 8, green >> 8, blue >> 8));
    }
}

QString OVCanvas::TextAsDrawn(const QString& text, bool rightToLeft)
{
    QString line = platform::TextForDrawing(text, rightToLeft);
    // A negative amount in the locale's form, the same on canvases of
    // either direction.
    const QString& marks = FoundationUi().NegativeSignMarks;
    // "-5" gets the marks; "-" alone and "-a" do not. The size test comes before line[1] is read.
    if (!marks.isEmpty() && line.size() > 1 && line[0] == u'-' && line[1].isDigit()) {
        line.prepend(marks);
    }
    return line;
}

void OVCanvas::DrawText(int x, int y, const QString& text, bool singleLine)
{
    const Drawing drawing(*this);
    // Set before the early returns, so even an empty text changes the outline colour of the next
    // parallelogram.
    foreColor_ = penColor_;
    QString line = text;
    // Only the pair CR LF ends the text; a lone CR or LF does not. A text that starts with the
    // pair draws nothing.
    const int lineEnd = line.indexOf(QStringLiteral("\r\n"));
    if (lineEnd >= 0) {
        line.truncate(lineEnd);
    }
    if (line.isEmpty() || surface_.isNull()) {
        return;
    }
    const QRect box(QPoint(x, y), QPoint(MyWidth() - 1, MyHeight() - 1));
    // The text starts at x in either direction: callers that lay out right
    // to left work out each mirrored x themselves; the direction sets the
    // reading order only.
    const int flags = Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute |
                      (singleLine ? Qt::TextSingleLine : Qt::TextWordWrap);
    // The hook and TextDrawn report the caller's wording, without the reordering or marks added
    // for drawing.
    const QString given = line;
    line = TextAsDrawn(line, rightToLeft_);
    if (box.width() < 1 || box.height() < 1) {
        // A start beyond the right or bottom edge draws nothing and emits no TextDrawn, but the
        // hook still learns the size needed. The layout box is at least 1 x 1 for that.
        if (Measure()) {
            const QRect whole(x, y, std::max(box.width(), 1), std::max(box.height(), 1));
            Measure()(*this, QRect(), QFontMetrics(surfaceFont_).boundingRect(whole, flags, line), given);
        }
        return;
    }

    // Only the top edge moves, and the top-aligned text with it. The lift is limited to the room
    // above y: a rise of 3 at y = 2 lifts by 2, and a negative y gives no lift.
    const QRect lifted = box.adjusted(0, -std::clamp(FallbackRise(line, surfaceFont_), 0, std::max(y, 0)), 0, 0);

    QPainter painter(&surface_);
    painter.setClipRect(lifted);
    painter.setFont(surfaceFont_);
    painter.setLayoutDirection(rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight);
    if (!fontTransparent_) {
        // The background covers only the box of the text, not the whole rectangle up to the
        // surface's edges.
        const QRect bounds = painter.boundingRect(lifted, flags, line);
        painter.fillRect(bounds & lifted, ColorToQColor(backColor_));
    }
    painter.setPen(ColorToQColor(penColor_));
    QRect drawn;
    painter.drawText(lifted, flags, line, &drawn);
    // Glyphs may reach past their advance (italics, antialiased edges).
    const QFontMetrics metrics = painter.fontMetrics();
    // A negative bearing means ink outside the advance. Bearings of -2 and 1 give max(0, 2, -1) +
    // 1 = 3 pixels on each side.
    const int overhang = std::max({0, -metrics.minLeftBearing(), -metrics.minRightBearing()}) + 1;
    NoteChangedLogical(drawn.adjusted(-overhang, -1, overhang, 1) & lifted);
    // The painter releases the surface before the hook and the signal run, so code called from
    // them can paint on this canvas.
    painter.end();
    if (Measure()) {
        Measure()(*this, lifted, drawn, given);
    }
    emit TextDrawn(drawn & lifted, given);
}

void OVCanvas::DrawHorizontalLine(int y, int x1, int x2)
{
    const Drawing drawing(*this);
    foreColor_ = penColor_;
    PaintLine(x1, y, x2, y, ColorToRgb(penColor_));
}

void OVCanvas::Blit(int /*xSrc*/, int /*ySrc*/, int /*xDst*/, int /*yDst*/, int /*width*/, int /*height*/)
{
}

void OVCanvas::DrawHorizontalParallelogram(int x, int y, int width, int height, int gap)
{
    const Drawing drawing(*this);
    if (width < 1 || height < 1) {
        return;
    }
    const qint32 outline = foreColor_;
    foreColor_ = brushColor_;
    const QRgb fill = ColorToRgb(brushColor_);
    // The top of column i: y + gap at the left, nearing y at the right. With y 10, gap 4 and width
    // 8, column 0 starts at 14 and column 4 at 12. The division is done in double, so rounding
    // happens once, at the end.
    auto top = [&](int i) { return RoundPixel(y + double(gap) * (width - i) / width); };
    for (int i = 0; i < width; ++i) {
        PaintLine(x + i, top(i), x + i, top(i) + height, fill);
    }
    // The fore colour ends as it began, so parallelograms drawn in a row share one outline colour.
    foreColor_ = outline;
    const QRgb rgb = ColorToRgb(outline);
    // The last column's top is not quite y, so the right side and the slanted edges take it from
    // the same function as the fill. The right side stands at x + width, one column past the fill.
    const int t = top(width - 1);
    PaintLine(x + width, t, x + width, t + height, rgb);
    PaintLine(x, y + gap, x, y + gap + height, rgb);
    PaintLine(x + width - 1, t, x, y + gap, rgb);
    PaintLine(x + width, t + height - 1, x, y + gap + height, rgb);
}

void OVCanvas::DrawVerticalParallelogram(int x, int y, int width, int height, int gap)
{
    const Drawing drawing(*this);
    if (width < 1 || height < 1) {
        return;
    }
    const qint32 outline = foreColor_;
    foreColor_ = brushColor_;
    const QRgb fill = ColorToRgb(brushColor_);
    // The same slope turned on its side: row 0 starts at x + gap, later rows move towards x.
    auto left = [&](int i) { return RoundPixel(double(gap) * (height - i) / height + x); };
    for (int i = 0; i < height; ++i) {
        PaintLine(left(i), y + i, left(i) + width, y + i, fill);
    }
    foreColor_ = outline;
    const QRgb rgb = ColorToRgb(outline);
    const int a = x + gap;
    const int l = left(height - 1);
    PaintLine(a, y, a + width, y, rgb);
    PaintLine(l, y + height - 1, l + width, y + height - 1, rgb);
    // Both slanted sides stop before their last point; the bottom line already holds those two
    // pixels.
    PaintLine(a, y, l, y + height - 1, rgb);
    PaintLine(a + width - 1, y, l + width - 1, y + height - 1, rgb);
}

void OVCanvas::DrawEllipse(int x, int y, int width, int height)
{
    const Drawing drawing(*this);
    foreColor_ = penColor_;
    if (width < 0) {
        return;
    }
    // Centre x is not rounded (doubled, it stays exact); centre y is.
    const int cx2 = 2 * x + width;
    const int cy2 = 2 * RoundPixel(y + height / 2.0);
    // A zero width gives radius 0 whatever the height: one point.
    const int rx2 = width;
    const int ry2 = width == 0 ? 0 : height;
    // The region takes centre and radii doubled, which keeps halves exact in integers: x = 3 and
    // width = 5 give 11 and 5, a span from 3 to 8.
    PaintShape(EllipseRegion(cx2, cy2, rx2, ry2));
}

void OVCanvas::DrawRectangle(int x, int y, int width, int height)
{
    const Drawing drawing(*this);
    if (width < 1 || height < 1) {
        return;
    }
    // Boxes, rounded boxes and triangles do not touch the fore colour, unlike lines, text and
    // ellipses.
    PaintShape(QRegion(x, y, width, height));
}

void OVCanvas::DrawImage(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc,
                         qint32 /*rasterOp*/)
{
    const Drawing drawing(*this);
    if (image.isNull() || xSrc < 0 || ySrc < 0 || width < 1 || height < 1 || surface_.isNull()) {
        return;
    }
    // A block reaching past the picture is cut, not stretched: 10 columns from column 5 of a
    // picture 12 wide leave 7.
    const QRect part = QRect(xSrc, ySrc, width, height) & image.rect();
    if (part.isEmpty()) {
        return;
    }
    QImage block = image.copy(part);
    // With a ratio of 1, one picture pixel takes one logical pixel; a picture marked for a dense
    // screen would otherwise come out smaller.
    block.setDevicePixelRatio(1.0);
    QPainter painter(&surface_);
    painter.drawImage(QPoint(x, y), block);
    NoteChangedLogical(QRect(QPoint(x, y), block.size()));
}

QImage OVCanvas::Grab(int x, int y, int width, int height) const
{
    SyncSurfaceSize();
    if (surface_.isNull() || width < 1 || height < 1) {
        return QImage();
    }
    // DrawImageRaster uses the same PhysicalRect, so at an unchanged pixel ratio the block already
    // has the target's size and is not resampled.
    QImage block = surface_.copy(PhysicalRect(x, y, width, height));
    block.setDevicePixelRatio(1.0);
    return block;
}

void OVCanvas::DrawImageRaster(int x, int y, int width, int height, const QImage& image, int /*xSrc*/,
                               int /*ySrc*/, qint32 rasterOp)
{
    const Drawing drawing(*this);
    if (image.isNull() || width < 1 || height < 1 || surface_.isNull()) {
        return;
    }
    const QRect target = PhysicalRect(x, y, width, height);
    // Unsmoothed scaling only repeats or drops pixels. Blended colours would spoil bitwise
    // operations with masks. CombineImage reads the rows as QRgb, hence the 32-bit format.
    const QImage scaled = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    CombineImage(target.x(), target.y(), scaled, rasterOp);
}

void OVCanvas::DrawImage2(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc,
                          qint32 rasterOp)
{
    const Drawing drawing(*this);
    // The plain copy goes through QPainter, which honours the picture's alpha; CombineImage takes
    // no account of it.
    if (rasterOp == 0 || rasterOp == kSourceCopy) {
        DrawImage(x, y, width, height, image, xSrc, ySrc, rasterOp);
        return;
    }
    if (image.isNull() || xSrc < 0 || ySrc < 0 || width < 1 || height < 1 || surface_.isNull()) {
        return;
    }
    const QRect part = QRect(xSrc, ySrc, width, height) & image.rect();
    if (part.isEmpty()) {
        return;
    }
    // The target is sized from the cut part, so a cropped block keeps its scale.
    const QRect target = PhysicalRect(x, y, part.width(), part.height());
    const QImage block = image.copy(part)
                             .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    CombineImage(target.x(), target.y(), block, rasterOp);
}

void OVCanvas::DrawRoundRectangle(int x, int y, int width, int height, int cornerDiameter)
{
    const Drawing drawing(*this);
    if (width < 1 || height < 1) {
        return;
    }
    PaintShape(RoundRectRegion(x, y, width, height, cornerDiameter));
}

void OVCanvas::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    const Drawing drawing(*this);
    if (brushStyle_ == 0) {
        FillRegion(TriangleRegion(QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3)), ColorToRgb(brushColor_));
    }
    const QRgb pen = ColorToRgb(penColor_);
    // Each side leaves out its last point, and the next side starts there, so the three close
    // without a gap.
    PaintLine(x1, y1, x2, y2, pen);
    PaintLine(x2, y2, x3, y3, pen);
    PaintLine(x3, y3, x1, y1, pen);
}

qint32 OVCanvas::Pixel(int x, int y) const
{
    SyncSurfaceSize();
    if (surface_.isNull()) {
        return -1;
    }
    // The top left physical pixel of the logical one: at ratio 2, x = 3 reads column 6 of the
    // columns 6 and 7 that SetPixel fills.
    const QPoint at(int(std::floor(x * dpr_)), int(std::floor(y * dpr_)));
    if (x < 0 || y < 0 || !surface_.rect().contains(at)) {
        return -1;
    }
    return RgbToColor(surface_.pixel(at));
}

void OVCanvas::SetPixel(int x, int y, qint32 colour)
{
    const Drawing drawing(*this);
    FillPixels(x, y, 1, 1, ColorToRgb(colour));
    // Emitted even when the point lies outside the surface and nothing was painted.
    emit PropertyChanged(QStringLiteral("Pixel"));
}

void OVCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    const Drawing drawing(*this);
    foreColor_ = penColor_;
    PaintLine(x1, y1, x2, y2, ColorToRgb(penColor_));
}

void OVCanvas::DrawVerticalLine(int x, int y1, int y2)
{
    const Drawing drawing(*this);
    foreColor_ = penColor_;
    PaintLine(x, y1, x, y2, ColorToRgb(penColor_));
}

void OVCanvas::InvertRectangle(int x, int y, int width, int height)
{
    const Drawing drawing(*this);
    if (!surface_.isNull() && width > 0 && height > 0) {
        const QRect area = PhysicalRect(x, y, width, height) & surface_.rect();
        for (int row = area.top(); row <= area.bottom() && !area.isEmpty(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(surface_.scanLine(row));
            for (int col = area.left(); col <= area.right(); ++col) {
                // 0x2040C0 becomes 0xDFBF3F, and a second inversion of the same rectangle restores
                // it. The loop runs over physical pixels, so each is flipped exactly once.
                line[col] ^= kRgbMask;
            }
        }
    }
    Refresh();
}
