// OVCanvas, the program's own drawing control. Every screen is painted by
// calls on canvases: each drawing operation paints at once into a persistent
// image (the surface), and Refresh shows it. Coordinates are the surface's
// logical pixels, origin at the top left; the image carries the screen's
// device pixel ratio, so text stays sharp on dense screens while the pixel
// figures keep their logical geometry.
//
// Colours are Longs 0x00BBGGRR (color_values.h). Outlines, lines and text use
// PenColor, fills BrushColor; BrushStyle 0 fills closed shapes, any other
// value leaves them hollow. Lines are one pixel wide, whatever PenWidth says,
// and run from their first point up to, not including, their last.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class PropertyBag;

class OVCanvas : public QWidget {
    Q_OBJECT

public:
    explicit OVCanvas(QWidget* parent = nullptr);
    ~OVCanvas() override;

    // ---- Window shape ----------------------------------------------------
    // The whole control: (0, 0) to (scale width + 1, scale height + 1).
    void SetToRectangle();
    // The same rectangle with r x r corner ellipses.
    void SetToRoundRectangle(int r);
    // A balloon with a pointer on its top side: shape 2 near the left edge,
    // 4 near the right edge, any other value in the middle. With fill, the
    // balloon is painted with the image and the title beside it.
    void SetToToolTip(const QImage& image, const QString& title, bool fill, int shape);
    // The window shape in force (empty: none set, the whole control shows).
    QRegion WindowShape() const { return windowShape_; }

    // The control's window.
    QWidget* hWnd() { return this; }
    int MyHeight() const;
    int MyWidth() const;

    // Fore colour := BrushColor, then the whole surface in the back colour.
    void Cls();
    void Refresh();

    // ---- Drawing operations ---------------------------------------------
    // Horizontal gradient over the whole surface, RGB(0, 0, 240) at the left
    // to RGB(0, 0, 160) at the right.
    void Gradient();
    // The text up to its first CR LF, word-wrapped into the rectangle from
    // (x, y) to the surface's right and bottom edges (single line: no
    // wrapping), right-aligned and read right to left on a right-to-left
    // canvas. Opaque background when FontTransparent is False. Characters
    // the surface face lacks, drawn in another face, keep the surface face's
    // baseline (the line reaches up into the room above y instead).
    void DrawText(int x, int y, const QString& text, bool singleLine);
    // The text as DrawText hands it to Qt on a surface of that direction.
    static QString TextAsDrawn(const QString& text, bool rightToLeft);
    void DrawHorizontalLine(int y, int x1, int x2);
    // Kept for callers; it paints nothing.
    void Blit(int xSrc, int ySrc, int xDst, int yDst, int width, int height);
    // A parallelogram with vertical sides, its top edge falling by gap from
    // left to right; filled column by column in BrushColor, outlined in the
    // fore colour left by the previous operation.
    void DrawHorizontalParallelogram(int x, int y, int width, int height, int gap);
    // A parallelogram with horizontal top and bottom, slanting by gap; filled
    // row by row in BrushColor, outlined like the one above.
    void DrawVerticalParallelogram(int x, int y, int width, int height, int gap);
    // The ellipse inscribed in the box: centre (x + width / 2, y + height / 2
    // rounded), radii width / 2 and height / 2, both extreme points included.
    void DrawEllipse(int x, int y, int width, int height);
    // The box (x, y)-(x + width - 1, y + height - 1), both corners included;
    // nothing when width or height is below 1.
    void DrawRectangle(int x, int y, int width, int height);
    // The part of the picture from (xSrc, ySrc), width x height, at (x, y)
    // unscaled. Nothing without a picture or with a negative source corner.
    // rasterOp is not used: a plain copy.
    void DrawImage(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc,
                   qint32 rasterOp);
    // The whole picture scaled into the rectangle, combined with the surface
    // by the ternary raster operation rasterOp (0x8800C6: source AND
    // surface); the pattern of such operations is BrushColor.
    void DrawImageRaster(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc,
                         qint32 rasterOp);
    // The block (xSrc, ySrc, width, height) of the picture at (x, y)
    // unscaled, combined by rasterOp; 0 means a plain copy.
    void DrawImage2(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc,
                    qint32 rasterOp);
    // The box of pixels x .. x + width - 1, y .. y + height - 1 with d x d
    // corner ellipses.
    void DrawRoundRectangle(int x, int y, int width, int height, int cornerDiameter);
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3);
    // The colour at (x, y); -1 outside the surface.
    qint32 Pixel(int x, int y) const;
    // The surface's pixels under the rectangle as they are now, in device
    // pixels (0 outside the surface): DrawImageRaster of it into the same
    // rectangle with a plain copy (0xCC0020) puts them back exactly.
    QImage Grab(int x, int y, int width, int height) const;
    void SetPixel(int x, int y, qint32 colour);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawVerticalLine(int x, int y1, int y2);
    // Replaces every colour of the pixels x .. x + width - 1,
    // y .. y + height - 1 by its complement, then refreshes.
    void InvertRectangle(int x, int y, int width, int height);

    // ---- The control's own properties -----------------------------------
    qint32 BrushColor() const { return brushColor_; }
    void SetBrushColor(qint32 colour);  // ignored outside 0 .. 0xFFFFFF
    qint32 BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(qint32 style);
    // A font handle kept with the canvas for the program's own measuring; no
    // operation of the canvas uses it.
    qint32 CurrentFont() const { return currentFont_; }
    void SetCurrentFont(qint32 handle);
    qint32 PenColor() const { return penColor_; }
    void SetPenColor(qint32 colour);  // ignored outside 0 .. 0xFFFFFF
    qint32 PenPattern() const { return penPattern_; }
    void SetPenPattern(qint32 pattern);
    qint32 PenWidth() const { return penWidth_; }
    void SetPenWidth(qint32 width);
    // A stored font object; no operation uses it.
    QVariant Font() const { return fontObject_; }
    void SetFont(const QVariant& font);

    // ---- The surface's properties ---------------------------------------
    bool FontBold() const { return surfaceFont_.bold(); }
    void SetFontBold(bool on);
    bool FontItalic() const { return surfaceFont_.italic(); }
    void SetFontItalic(bool on);
    QString FontName() const { return fontName_; }
    void SetFontName(const QString& name);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float points);
    bool FontStrikethru() const { return surfaceFont_.strikeOut(); }
    void SetFontStrikethru(bool on);
    bool FontTransparent() const { return fontTransparent_; }
    void SetFontTransparent(bool on);
    bool FontUnderline() const { return surfaceFont_.underline(); }
    void SetFontUnderline(bool on);
    // Height and width of the text in the surface font, whole pixels; a text
    // of several lines is as high as its lines and as wide as its widest.
    qint32 TextHeight(const QString& text) const;
    qint32 TextWidth(const QString& text) const;
    // How far a text's line reaches above the face's ascent where a
    // fallback face lays it taller; DrawText lifts the text by as much
    // where the canvas has room above it.
    qint32 TextRise(const QString& text) const;
    bool RightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool on);
    // Drawing always goes to the persistent surface; the flag is kept for
    // callers that switch it around a resize.
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    qint32 FontCharset() const { return fontCharset_; }
    void SetFontCharset(qint32 charset);
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 colour);
    qint32 BackStyle() const { return backStyle_; }
    void SetBackStyle(qint32 style);
    // 0 none, 1 a single line around the surface (the surface shrinks by a
    // pixel on every side).
    qint32 BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(qint32 style);

    // The font the surface draws text in, as built from the properties above.
    QFont SurfaceFont() const { return surfaceFont_; }

    // ---- Stored description ---------------------------------------------
    // A loaded instance: its own fields and the surface properties from the
    // description (FontName and FontSize are written but never read back).
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- The surface ----------------------------------------------------
    const QImage& Surface() const
    {
        SyncSurfaceSize();
        return surface_;
    }
    qreal SurfaceDevicePixelRatio() const { return dpr_; }
    // Rebuilds the surface at another pixel ratio (a move to another
    // screen), keeping its picture.
    void SetSurfaceDevicePixelRatio(qreal ratio);
    // The colour the surface's next parallelogram outline will take.
    qint32 ForeColor() const { return foreColor_; }

    // ---- Measuring -----------------------------------------------------
    // Told of every line of text any canvas draws: the box it was given (from
    // its start to the surface's edges; empty when it starts outside) and
    // the box it needs laid out whole. Where the second leaves the first the
    // text is cut. For the tests that look for cut texts; none by default.
    using TextMeasure =
        std::function<void(const OVCanvas& canvas, const QRect& box, const QRect& needed, const QString& line)>;
    static void SetTextMeasure(TextMeasure measure);

signals:
    // Button: 1 left, 2 right, 4 middle (for MouseMove, the buttons held);
    // Shift: 1 Shift, 2 Ctrl, 4 Alt; X, Y in surface pixels.
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void DblClick();
    void Click();
    // A property was set (the name as stored); "Pixel" for a set pixel.
    void PropertyChanged(const QString& name);
    // A line of text was drawn: the box it took (logical pixels) and the
    // text as given, in the surface font and ForeColor of the moment. What
    // a reader of the screen needs to tell which words stand where.
    void TextDrawn(const QRect& drawn, const QString& line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Held by every drawing operation: the surface first follows the
    // control's size; at the end, what the operation changed is marked for
    // Qt to repaint at the next turn of the event loop, where requests join.
    class Drawing {
    public:
        explicit Drawing(OVCanvas& canvas) : canvas_(canvas) { canvas_.SyncSurfaceSize(); }
        ~Drawing() { canvas_.RequestRepaint(); }
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;

    private:
        OVCanvas& canvas_;
    };

    // Notes surface pixels (physical) or a logical box as changed.
    void NoteChanged(const QRect& physical);
    void NoteChangedLogical(const QRect& logical);
    // Asks Qt to repaint the changed part of the control, not at once.
    void RequestRepaint();

    void RebuildSurface(QSize logicalSize, qreal ratio) const;
    // A hidden canvas gets no resize events: the surface follows the
    // control's size whenever it is used.
    void SyncSurfaceSize() const;
    void UpdateSurfaceFont();
    void SetWindowShape(const QRegion& shape);
    QPoint SurfaceOrigin() const;

    // Pixel painting in logical coordinates, clipped to the surface.
    QRect PhysicalRect(int x, int y, int width, int height) const;
    void FillPixels(int x, int y, int width, int height, QRgb rgb);
    void FillRegion(const QRegion& region, QRgb rgb);
    void PaintLine(int x1, int y1, int x2, int y2, QRgb rgb);
    void PaintShape(const QRegion& figure);
    void CombineImage(int x, int y, const QImage& physicalImage, qint32 rasterOp);

    mutable QImage surface_;
    mutable qreal dpr_ = 1.0;
    // Surface pixels changed since the last repaint request.
    QRect changed_;
    QRegion windowShape_;

    qint32 brushColor_ = 0;
    qint32 brushStyle_ = 0;
    qint32 currentFont_ = 0;
    qint32 penColor_ = 0;
    qint32 penPattern_ = 0;
    qint32 penWidth_ = 0;
    QVariant fontObject_;

    QString fontName_;
    float fontSize_ = 0;
    QFont surfaceFont_;
    bool fontTransparent_ = true;
    bool rightToLeft_ = false;
    bool autoRedraw_ = true;
    qint32 fontCharset_ = 0;
    qint32 backColor_ = 0;
    qint32 backStyle_ = 1;
    qint32 borderStyle_ = 0;
    qint32 foreColor_ = 0;

    bool pressed_ = false;
    bool afterDoubleClick_ = false;
};
