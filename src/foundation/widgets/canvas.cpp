// OVCanvas: state, persisted properties, window shapes and events. The
// drawing operations are in canvas_drawing.cpp.
#include "foundation/widgets/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

#include "foundation/canvas_metrics.h"
#include "foundation/color_values.h"
#include "foundation/pixel_shapes.h"
#include "foundation/property_bag.h"
#include "language/fonts.h"

namespace {

// Upper limit for pen and brush colours; their setters ignore values outside 0 to this one.
constexpr qint32 kMaxRgb = 0xFFFFFF;

constexpr qint32 kDefaultBackColor = kColorWindow;
// The fore colour of a fresh surface, until an operation sets it.
constexpr qint32 kInitialForeColor = kColorButtonText;
constexpr auto kInitialFontName = "Arial";
constexpr float kInitialFontSize = 11.25f;
constexpr qint32 kInitialCharset = 177;

// Adds up the held buttons: left 1, right 2, middle 4, so left and middle together give 5. Other
// buttons add nothing.
int ButtonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton) {
        code |= 1;
    }
    if (buttons & Qt::RightButton) {
        code |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        code |= 4;
    }
    return code;
}

// Same scheme for the keys: Shift 1, Control 2, Alt 4, so Control with Alt gives 6.
int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier) {
        code |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        code |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        code |= 4;
    }
    return code;
}

}  // namespace

OVCanvas::OVCanvas(QWidget* parent)
    : QWidget(parent),
      fontName_(QString::fromLatin1(kInitialFontName)),
      fontSize_(kInitialFontSize),
      fontCharset_(kInitialCharset),
      backColor_(kDefaultBackColor),
      foreColor_(kInitialForeColor)
{
    // Qt will not clear the background first, so paintEvent has to cover the control itself with
    // border and surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, MouseMove would be raised only while a button is held.
    setMouseTracking(true);
    UpdateSurfaceFont();
    RebuildSurface(contentsRect().size(), devicePixelRatioF());
}

OVCanvas::~OVCanvas() = default;

// ---- Window shape ---------------------------------------------------------

void OVCanvas::SetWindowShape(const QRegion& shape)
{
    // The shape is kept as given; only the mask is clipped to the control.
    windowShape_ = shape;
    // The shapes reach a pixel past the control on the right and below; Qt
    // takes such a mask as covering the strip beside the control and leaves
    // it unpainted there, a white line on the screen.
    setMask(shape & QRegion(rect()));
    update();
}

void OVCanvas::SetToRectangle()
{
    SetWindowShape(QRegion(0, 0, MyWidth() + 1, MyHeight() + 1));
}

void OVCanvas::SetToRoundRectangle(int r)
{
    SetWindowShape(RoundRectRegion(0, 0, MyWidth() + 1, MyHeight() + 1, r));
}

// Shapes the control as a balloon whose body starts at y 18, below an 18-pixel pointer. With fill
// it also paints the balloon, the image and the bold title; without it only the window shape
// changes.
void OVCanvas::SetToToolTip(const QImage& image, const QString& title, bool fill, int shape)
{
    const Drawing drawing(*this);
    const int w = MyWidth();
    const int h = MyHeight();
    QPoint pointer[3];
    // The first point is the pointer's apex at the top edge, the other two its base on the body.
    // Shape 2 puts it near the left, 4 near the right (for w = 200 the apex is at 182 and the base
    // runs from 164), any other value in the middle.
    if (shape == 2) {
        pointer[0] = QPoint(18, 0);
        pointer[1] = QPoint(18, 18);
        pointer[2] = QPoint(36, 18);
    } else if (shape == 4) {
        pointer[0] = QPoint(w - 18, 0);
        pointer[1] = QPoint(w - 18, 18);
        pointer[2] = QPoint(w - 36, 18);
    } else {
        // Halved before rounding, so the centre is rounded once: 300 physical pixels at ratio 1.5
        // give 100, and a base from 91 to 109.
        const int c = RoundPixel(double(surface_.isNull() ? 0 : surface_.width()) / dpr_ / 2.0);
        pointer[0] = QPoint(c, 0);
        pointer[1] = QPoint(c - 9, 18);
        pointer[2] = QPoint(c + 9, 18);
    }
    const QRegion balloon = RoundRectRegion(0, 18, w, h - 18, 15) | TriangleRegion(pointer[0], pointer[1], pointer[2]);

    if (fill) {
        FillRegion(balloon, ColorToRgb(kColorInfoBackground));
        // The edge is painted after the fill, which would otherwise cover it.
        FillRegion(InnerEdge(balloon), qRgb(64, 64, 64));
        const int imageWidth = image.isNull() ? 0 : image.width();
        const int imageHeight = image.isNull() ? 0 : image.height();
        // The image stands 5 pixels from the leading edge and the title 5 beyond it. With w = 200
        // and an image 16 wide, right-to-left puts the image at 179 and ends the title at 174;
        // left-to-right they start at 5 and 26.
        const int imageX = rightToLeft_ ? w - imageWidth - 5 : 5;
        DrawImage(imageX, 30, imageWidth, imageHeight, image, 0, 0, 0);
        SetPenColor(0);
        // Bold has to be on before TextWidth is called below, since that measures in the surface
        // font. Afterwards bold is off and the pen colour 0, whatever they were before the call.
        SetFontBold(true);
        const int titleX = rightToLeft_ ? imageX - TextWidth(title) - 5 : imageWidth + 10;
        DrawText(titleX, 30, title, false);
        SetFontBold(false);
    }
    SetWindowShape(balloon);
}

int OVCanvas::MyHeight() const
{
    // Brings the surface up to date first, so the answer is right even before a resize event has
    // arrived. The result is in logical pixels: 225 physical rows at ratio 1.5 give 150, and no
    // surface gives 0.
    SyncSurfaceSize();
    return surface_.isNull() ? 0 : RoundPixel(double(surface_.height()) / dpr_);
}

int OVCanvas::MyWidth() const
{
    SyncSurfaceSize();
    return surface_.isNull() ? 0 : RoundPixel(double(surface_.width()) / dpr_);
}

// Fills the surface with the back colour and marks all of it as changed. The fore colour takes
// over the brush colour even when there is no surface.
void OVCanvas::Cls()
{
    const Drawing drawing(*this);
    foreColor_ = brushColor_;
    if (!surface_.isNull()) {
        surface_.fill(ColorToRgb(backColor_));
        NoteChanged(surface_.rect());
    }
}

void OVCanvas::Refresh()
{
    // Shows the surface as it stands; nothing is drawn into it.
    update();
}

// ---- The control's own properties ---------------------------------------

void OVCanvas::SetBrushColor(qint32 colour)
{
    // A colour out of range leaves the old one in place and raises no PropertyChanged.
    if (colour < 0 || colour > kMaxRgb) {
        return;
    }
    brushColor_ = colour;
    emit PropertyChanged(QStringLiteral("BrushColor"));
}

void OVCanvas::SetBrushStyle(qint32 style)
{
    brushStyle_ = style;
    emit PropertyChanged(QStringLiteral("BrushStyle"));
}

void OVCanvas::SetCurrentFont(qint32 handle)
{
    currentFont_ = handle;
    emit PropertyChanged(QStringLiteral("CurrentFont"));
}

void OVCanvas::SetPenColor(qint32 colour)
{
    // Same rule as for the brush colour.
    if (colour < 0 || colour > kMaxRgb) {
        return;
    }
    penColor_ = colour;
    emit PropertyChanged(QStringLiteral("PenColor"));
}

void OVCanvas::SetPenPattern(qint32 pattern)
{
    penPattern_ = pattern;
    emit PropertyChanged(QStringLiteral("PenPattern"));
}

void OVCanvas::SetPenWidth(qint32 width)
{
    penWidth_ = width;
    emit PropertyChanged(QStringLiteral("PenWidth"));
}

void OVCanvas::SetFont(const QVariant& font)
{
    // The object is only stored: TextWidth and TextHeight measure in surfaceFont_, which stays as
    // it is.
    fontObject_ = font;
    emit PropertyChanged(QStringLiteral("Font"));
}

// ---- The surface's properties -------------------------------------------

void OVCanvas::UpdateSurfaceFont()
{
    // The font is built anew from name and size, so the four style flags are saved here and put
    // back; otherwise a change of name or size would drop bold or underline.
    const bool bold = surfaceFont_.bold();
    const bool italic = surfaceFont_.italic();
    const bool strike = surfaceFont_.strikeOut();
    const bool underline = surfaceFont_.underline();
    // The name is the one the program gave ("Arial"); Qt is asked for the
    // face this system has for it.
    QFont font = PlatformFont(fontName_, double(fontSize_));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStrikeOut(strike);
    font.setUnderline(underline);
    surfaceFont_ = font;
}

void OVCanvas::SetFontBold(bool on)
{
    surfaceFont_.setBold(on);
    emit PropertyChanged(QStringLiteral("FontBold"));
}

void OVCanvas::SetFontItalic(bool on)
{
    surfaceFont_.setItalic(on);
    emit PropertyChanged(QStringLiteral("FontItalic"));
}

void OVCanvas::SetFontName(const QString& name)
{
    fontName_ = name;
    UpdateSurfaceFont();
    emit PropertyChanged(QStringLiteral("FontName"));
}

void OVCanvas::SetFontSize(float points)
{
    // A size of nothing or less would give no font at all.
    if (points > 0 && std::isfinite(points)) {
        fontSize_ = points;
        UpdateSurfaceFont();
    }
    // Raised even when the size was refused and the old one stays.
    emit PropertyChanged(QStringLiteral("FontSize"));
}

void OVCanvas::SetFontStrikethru(bool on)
{
    surfaceFont_.setStrikeOut(on);
    emit PropertyChanged(QStringLiteral("FontStrikethru"));
}

void OVCanvas::SetFontTransparent(bool on)
{
    fontTransparent_ = on;
    emit PropertyChanged(QStringLiteral("FontTransparent"));
}

void OVCanvas::SetFontUnderline(bool on)
{
    surfaceFont_.setUnderline(on);
    emit PropertyChanged(QStringLiteral("FontUnderline"));
}

qint32 OVCanvas::TextHeight(const QString& text) const
{
    // Measured in the surface font, so name, size and style must be set before asking.
    return RoundPixel(CanvasTextHeight(surfaceFont_, text));
}

qint32 OVCanvas::TextWidth(const QString& text) const
{
    return RoundPixel(CanvasTextWidth(surfaceFont_, text));
}

void OVCanvas::SetRightToLeft(bool on)
{
    // Applies to what is placed from now on; pixels already drawn are not moved.
    rightToLeft_ = on;
    emit PropertyChanged(QStringLiteral("RightToLeft"));
}

void OVCanvas::SetAutoRedraw(bool on)
{
    autoRedraw_ = on;
    emit PropertyChanged(QStringLiteral("AutoRedraw"));
}

void OVCanvas::SetFontCharset(qint32 charset)
{
    // Stored only; UpdateSurfaceFont does not use it.
    fontCharset_ = charset;
}

void OVCanvas::SetBackColor(qint32 colour)
{
    // Pixels already on the surface keep their colour; the new one appears with the next Cls or
    // where a rebuilt surface has fresh pixels.
    backColor_ = colour;
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void OVCanvas::SetBackStyle(qint32 style)
{
    backStyle_ = style;
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void OVCanvas::SetBorderStyle(qint32 style)
{
    borderStyle_ = style;
    // Only style 1 has a border. Its margin takes a pixel on each side, so a control of 100 by 50
    // keeps a surface of 98 by 48. The margins must be set before contentsRect() is read for the
    // rebuild.
    const int margin = style == 1 ? 1 : 0;
    setContentsMargins(margin, margin, margin, margin);
    RebuildSurface(contentsRect().size(), dpr_);
    update();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

// ---- Stored description -------------------------------------------------

void OVCanvas::ReadProperties(const PropertyBag& bag)
{
    // Brush and pen values go straight into their fields, without the setters' range check or
    // PropertyChanged; the values further down go through their setters and do raise it.
    brushColor_ = bag.ReadProperty(QStringLiteral("BrushColor"), 0).toInt();
    brushStyle_ = bag.ReadProperty(QStringLiteral("BrushStyle"), 0).toInt();
    currentFont_ = bag.ReadProperty(QStringLiteral("CurrentFont"), 0).toInt();
    penColor_ = bag.ReadProperty(QStringLiteral("PenColor"), 0).toInt();
    penPattern_ = bag.ReadProperty(QStringLiteral("PenPattern"), 0).toInt();
    penWidth_ = bag.ReadProperty(QStringLiteral("PenWidth"), 0).toInt();
    SetFontBold(bag.ReadProperty(QStringLiteral("FontBold"), false).toBool());
    SetFontItalic(bag.ReadProperty(QStringLiteral("FontItalic"), false).toBool());
    SetFontStrikethru(bag.ReadProperty(QStringLiteral("FontStrikethru"), false).toBool());
    SetFontTransparent(bag.ReadProperty(QStringLiteral("FontTransparent"), true).toBool());
    SetFontUnderline(bag.ReadProperty(QStringLiteral("FontUnderline"), false).toBool());
    SetRightToLeft(bag.ReadProperty(QStringLiteral("RightToLeft"), false).toBool());
    SetAutoRedraw(bag.ReadProperty(QStringLiteral("AutoRedraw"), true).toBool());
    // Read as 64 bits and then narrowed, so a colour held as an unsigned number keeps its bits:
    // 4294967295 becomes -1.
    SetBackColor(qint32(bag.ReadProperty(QStringLiteral("BackColor"), kDefaultBackColor).toLongLong()));
    SetBackStyle(bag.ReadProperty(QStringLiteral("BackStyle"), 1).toInt());
    // Follows BackColor because a change of margin can rebuild the surface, whose fresh pixels
    // take the back colour.
    SetBorderStyle(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
}

void OVCanvas::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BrushColor"), brushColor_, 0);
    bag.WriteProperty(QStringLiteral("BrushStyle"), brushStyle_, 0);
    bag.WriteProperty(QStringLiteral("CurrentFont"), currentFont_, 0);
    bag.WriteProperty(QStringLiteral("PenColor"), penColor_, 0);
    bag.WriteProperty(QStringLiteral("PenPattern"), penPattern_, 0);
    bag.WriteProperty(QStringLiteral("PenWidth"), penWidth_, 0);
    bag.WriteProperty(QStringLiteral("FontBold"), FontBold(), false);
    bag.WriteProperty(QStringLiteral("FontItalic"), FontItalic(), false);
    bag.WriteProperty(QStringLiteral("FontName"), fontName_, QString());
    bag.WriteProperty(QStringLiteral("FontSize"), fontSize_, 0.0f);
    bag.WriteProperty(QStringLiteral("FontStrikethru"), FontStrikethru(), false);
    bag.WriteProperty(QStringLiteral("FontTransparent"), fontTransparent_, true);
    bag.WriteProperty(QStringLiteral("FontUnderline"), FontUnderline(), false);
    bag.WriteProperty(QStringLiteral("RightToLeft"), rightToLeft_, false);
    bag.WriteProperty(QStringLiteral("AutoRedraw"), autoRedraw_, true);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, kDefaultBackColor);
    bag.WriteProperty(QStringLiteral("BackStyle"), backStyle_, 1);
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, 0);
}

// ---- The surface ----------------------------------------------------------

QPoint OVCanvas::SurfaceOrigin() const
{
    // With a border this is (1, 1). Mouse positions subtract it and repaint areas add it, so
    // drawing coordinates start at the surface's own corner.
    return contentsRect().topLeft();
}

void OVCanvas::SyncSurfaceSize() const
{
    // Keeps the present ratio instead of asking the screen, so measuring does not undo one given
    // to SetSurfaceDevicePixelRatio.
    RebuildSurface(contentsRect().size(), dpr_);
}

void OVCanvas::RebuildSurface(QSize logicalSize, qreal ratio) const
{
    if (ratio <= 0) {
        ratio = 1.0;
    }
    // A control with no room inside has no surface, and what was drawn is lost. The ratio is still
    // stored for the next rebuild.
    if (logicalSize.width() < 1 || logicalSize.height() < 1) {
        surface_ = QImage();
        dpr_ = ratio;
        return;
    }
    // Rounded up so that a partly covered last pixel is included: 101 by 51 at ratio 1.25 becomes
    // 127 by 64.
    const QSize physical(int(std::ceil(logicalSize.width() * ratio)), int(std::ceil(logicalSize.height() * ratio)));
    // The usual case, as every size query and paint comes through here: nothing has changed and
    // the drawing stays untouched.
    if (!surface_.isNull() && surface_.size() == physical && qFuzzyCompare(dpr_, ratio)) {
        return;
    }
    QImage next(physical, QImage::Format_RGB32);
    // A fixed resolution makes text sized in points come out equally large whatever the monitor
    // reports.
    next.setDotsPerMeterX(kCanvasDotsPerMeter);
    next.setDotsPerMeterY(kCanvasDotsPerMeter);
    // Set before the painter is opened, so that it works in logical coordinates.
    next.setDevicePixelRatio(ratio);
    next.fill(ColorToRgb(backColor_));
    if (!surface_.isNull()) {
        // What was drawn survives a resize, at its place.
        // Pixel for pixel: a figure stays crisp on a denser screen.
        QPainter painter(&next);
        // dpr_ is still the old ratio here and gives the old surface's logical size, so it may be
        // replaced only after this. Going from ratio 1 to 2, a surface 100 wide still covers 100
        // logical pixels, now 200 physical ones. A smaller new surface cuts off the right and
        // bottom.
        painter.drawImage(QRectF(0, 0, surface_.width() / dpr_, surface_.height() / dpr_), surface_);
    }
    surface_ = next;
    dpr_ = ratio;
}

void OVCanvas::NoteChanged(const QRect& physical)
{
    // Only one bounding rectangle is kept: changes in two opposite corners mark everything between
    // them. Nothing is repainted before RequestRepaint.
    changed_ |= physical;
}

void OVCanvas::NoteChangedLogical(const QRect& logical)
{
    // An empty area is ignored, and the rest is clipped to the surface.
    if (!logical.isEmpty()) {
        NoteChanged(PhysicalRect(logical.x(), logical.y(), logical.width(), logical.height()) & surface_.rect());
    }
}

void OVCanvas::RequestRepaint()
{
    if (changed_.isEmpty()) {
        return;
    }
    // Whole logical pixels covering the changed physical ones.
    const int left = int(std::floor(changed_.left() / dpr_));
    // Right and bottom need + 1 because QRect's edges are inclusive. At ratio 1.5, physical
    // columns 4 to 10 give left 2 and right 8, which repaints logical columns 2 to 7.
    const int top = int(std::floor(changed_.top() / dpr_));
    const int right = int(std::ceil((changed_.right() + 1) / dpr_));
    const int bottom = int(std::ceil((changed_.bottom() + 1) / dpr_));
    // Emptied once handed over, so the next request covers only later changes.
    changed_ = QRect();
    update(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).translated(SurfaceOrigin()));
}

void OVCanvas::SetSurfaceDevicePixelRatio(qreal ratio)
{
    // This ratio holds until a resize or show event takes the screen's own again.
    RebuildSurface(contentsRect().size(), ratio);
    update();
}

void OVCanvas::paintEvent(QPaintEvent* /*event*/)
{
    SyncSurfaceSize();
    QPainter painter(this);
    if (borderStyle_ == 1) {
        painter.setPen(Qt::NoPen);
        // The whole control goes black first; the surface then covers all but the margin, which
        // remains as the frame.
        painter.fillRect(rect(), Qt::black);
    }
    if (!surface_.isNull()) {
        painter.drawImage(SurfaceOrigin(), surface_);
    }
}

void OVCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The ratio is read from the screen here, unlike in SyncSurfaceSize.
    RebuildSurface(contentsRect().size(), devicePixelRatioF());
}

void OVCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The control may appear on a screen with another ratio than the one known when it was
    // created.
    if (!qFuzzyCompare(devicePixelRatioF(), dpr_)) {
        RebuildSurface(contentsRect().size(), devicePixelRatioF());
    }
}

// ---- Events ----------------------------------------------------------------

void OVCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position() - SurfaceOrigin();
    // A move reports all buttons held, while press and release report the one that changed; on
    // release that button is no longer among those held.
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void OVCanvas::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    afterDoubleClick_ = false;
    const QPointF at = event->position() - SurfaceOrigin();
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(at.x()), float(at.y()));
}

void OVCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position() - SurfaceOrigin();
    // A click needs an earlier press, the left button and a release inside the control, border
    // included; dragging out and letting go brings only MouseUp. It is decided before the flags
    // are cleared below.
    const bool click = pressed_ && !afterDoubleClick_ && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    // Cleared before the signals, so a handler that causes further mouse events starts from a
    // fresh state.
    pressed_ = false;
    afterDoubleClick_ = false;
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), float(at.x()), float(at.y()));
    if (click) {
        emit Click();
    }
}

// A left double click raises MouseDown, MouseUp, Click, DblClick and MouseUp, in that order. With
// another button there is neither Click nor DblClick.
void OVCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is the double click itself: no
    // MouseDown, and its release brings no Click.
    pressed_ = true;
    afterDoubleClick_ = true;
    if (event->button() == Qt::LeftButton) {
        emit DblClick();
    }
}
