// The canvas's properties, stored description, window shapes and events.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "foundation/widgets/canvas.h"
#include "foundation/color_values.h"
#include "foundation/property_bag.h"

namespace {

// The names the canvas reports as changed while it lives.
class ChangeLog {
public:
    // The lambda writes through this log's address, and the connection has no receiver object that
    // would end it. The log therefore has to break the connection itself.
    explicit ChangeLog(OVCanvas& canvas)
        : connection_(QObject::connect(&canvas, &OVCanvas::PropertyChanged,
                                       [this](const QString& name) { names_ << name; }))
    {
    }
    // Without this, a canvas that outlives the log would call into a destroyed object on its next
    // change. The tests below rely on it, building several logs in turn on one canvas.
    ~ChangeLog() { QObject::disconnect(connection_); }
    // A copy would hold the same connection while the lambda still filled the first log, and
    // destroying either one would silence both.
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;
    const QStringList& Names() const { return names_; }

private:
    // Declared before the connection, so the list exists by the time a signal can reach it.
    QStringList names_;
    QMetaObject::Connection connection_;
};

TEST(CanvasProperties, NewInstanceStartsAtTheInitialState)
{
    OVCanvas canvas;
    EXPECT_EQ(canvas.BrushColor(), 0);
    EXPECT_EQ(canvas.BrushStyle(), 0);
    EXPECT_EQ(canvas.CurrentFont(), 0);
    EXPECT_EQ(canvas.PenColor(), 0);
    EXPECT_EQ(canvas.PenPattern(), 0);
    EXPECT_EQ(canvas.PenWidth(), 0);
    EXPECT_EQ(canvas.FontName(), QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(canvas.FontSize(), 11.25f);
    EXPECT_EQ(canvas.FontCharset(), 177);
    EXPECT_TRUE(canvas.AutoRedraw());
    // The value has its top bit set, so as a signed 32-bit number it is negative. The cast makes
    // both sides of the comparison the same type.
    EXPECT_EQ(canvas.BackColor(), qint32(0x80000005u));
    EXPECT_TRUE(canvas.FontTransparent());
    EXPECT_FALSE(canvas.FontBold());
    EXPECT_FALSE(canvas.FontItalic());
    EXPECT_FALSE(canvas.FontUnderline());
    EXPECT_FALSE(canvas.FontStrikethru());
    EXPECT_FALSE(canvas.RightToLeft());
    EXPECT_EQ(canvas.BackStyle(), 1);
    EXPECT_EQ(canvas.BorderStyle(), 0);
    // 11.25 points at the canvases' 96 dots per inch.
    EXPECT_EQ(canvas.SurfaceFont().pointSizeF(), 11.25);
}

// The pen and brush take plain colours from 0 to 16777215 (0xFFFFFF). A refused value leaves the
// old colour in place and reports no change.
TEST(CanvasProperties, ColoursAboveWhiteOrBelowZeroAreIgnored)
{
    struct ColourCase {
        qint32 value;
        bool accepted;
    };
    // 16777215 and 16777216 sit on either side of the upper limit, 0 and -1 on either side of the
    // lower one. The last value is the back colour a new canvas starts with: valid there, but
    // negative and so refused here.
    const ColourCase cases[] = {
        {0x123456, true}, {16777215, true}, {0, true}, {16777216, false}, {-1, false}, {qint32(0x80000005u), false},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.value);
        OVCanvas canvas;
        // Two different starting colours show that a refused set keeps each property's own value.
        // They are set before the log is built, so their reports are not counted.
        canvas.SetPenColor(0x010203);
        canvas.SetBrushColor(0x040506);
        const ChangeLog changes(canvas);
        canvas.SetPenColor(c.value);
        canvas.SetBrushColor(c.value);
        EXPECT_EQ(canvas.PenColor(), c.accepted ? c.value : 0x010203);
        EXPECT_EQ(canvas.BrushColor(), c.accepted ? c.value : 0x040506);
        EXPECT_EQ(changes.Names(), c.accepted ? (QStringList{"PenColor", "BrushColor"}) : QStringList());
    }
}

TEST(CanvasProperties, EverySetReportsItsNameExceptTheCharset)
{
    OVCanvas canvas;
    // The canvas needs a size for the Pixel case to have a pixel (1, 1) to set. That case runs
    // after the border is switched on, which leaves an 8 x 8 surface.
    canvas.resize(10, 10);
    struct SetCase {
        QString name;
        std::function<void()> set;
    };
    // All cases act on the same canvas, one after another, and the checks after the loop read the
    // values they leave behind.
    const std::vector<SetCase> cases = {
        {"BrushStyle", [&] { canvas.SetBrushStyle(1); }},
        {"CurrentFont", [&] { canvas.SetCurrentFont(7); }},
        {"PenPattern", [&] { canvas.SetPenPattern(2); }},
        {"PenWidth", [&] { canvas.SetPenWidth(3); }},
        {"Font", [&] { canvas.SetFont(QVariant(QStringLiteral("any object"))); }},
        {"FontBold", [&] { canvas.SetFontBold(true); }},
        {"FontItalic", [&] { canvas.SetFontItalic(true); }},
        {"FontName", [&] { canvas.SetFontName(QStringLiteral("Courier")); }},
        {"FontSize", [&] { canvas.SetFontSize(9); }},
        {"FontStrikethru", [&] { canvas.SetFontStrikethru(true); }},
        {"FontTransparent", [&] { canvas.SetFontTransparent(false); }},
        {"FontUnderline", [&] { canvas.SetFontUnderline(true); }},
        {"RightToLeft", [&] { canvas.SetRightToLeft(true); }},
        {"AutoRedraw", [&] { canvas.SetAutoRedraw(false); }},
        {"BackColor", [&] { canvas.SetBackColor(0x00FF00); }},
        {"BackStyle", [&] { canvas.SetBackStyle(0); }},
        {"BorderStyle", [&] { canvas.SetBorderStyle(1); }},
        {"Pixel", [&] { canvas.SetPixel(1, 1, 0); }},
    };
    for (const SetCase& c : cases) {
        // A new log for each case means the list must hold exactly one name: a second report, or
        // one under another name, fails.
        const ChangeLog changes(canvas);
        c.set();
        EXPECT_EQ(changes.Names(), QStringList{c.name});
    }
    const ChangeLog changes(canvas);
    // The charset is stored like the others but changes without a report.
    canvas.SetFontCharset(0);
    EXPECT_TRUE(changes.Names().isEmpty());
    EXPECT_EQ(canvas.FontCharset(), 0);
    // The values set are the values read.
    EXPECT_EQ(canvas.BrushStyle(), 1);
    EXPECT_EQ(canvas.CurrentFont(), 7);
    EXPECT_EQ(canvas.PenWidth(), 3);
    // Font gives back whatever value was put in it, here a plain string. The font used for drawing
    // follows the separate bold, italic, size and similar properties, as the next checks show.
    EXPECT_EQ(canvas.Font().toString(), QStringLiteral("any object"));
    EXPECT_TRUE(canvas.SurfaceFont().bold());
    EXPECT_TRUE(canvas.SurfaceFont().italic());
    EXPECT_TRUE(canvas.SurfaceFont().strikeOut());
    EXPECT_TRUE(canvas.SurfaceFont().underline());
    EXPECT_EQ(canvas.SurfaceFont().pointSizeF(), 9.0);
    EXPECT_FALSE(canvas.AutoRedraw());
}

TEST(CanvasProperties, ClsTakesTheBrushAsForeColourAndClearsToTheBackColour)
{
    OVCanvas canvas;
    canvas.resize(30, 20);
    // Setting the brush alone is not what is tested; the fore colour is read after Cls, which
    // takes it over from the brush.
    canvas.SetBrushColor(kWhite);
    canvas.SetBackColor(kBlue);
    canvas.Cls();
    EXPECT_EQ(canvas.Pixel(0, 0), kBlue);
    // (29, 19) is the last pixel of the 30 x 20 surface, so the clearing reaches both corners.
    EXPECT_EQ(canvas.Pixel(29, 19), kBlue);
    EXPECT_EQ(canvas.ForeColor(), kWhite);

    // The system window colour of a fresh canvas comes from the palette.
    OVCanvas fresh;
    fresh.resize(5, 5);
    fresh.Cls();
    // A system colour is a code, not a colour that can be seen in a pixel. Converting it to RGB
    // and back gives the plain colour to compare with, and the next check ties that colour to the
    // palette's active Base entry.
    EXPECT_EQ(fresh.Pixel(2, 2), RgbToColor(ColorToRgb(kColorWindow)));
    EXPECT_EQ(RgbToColor(ColorToRgb(kColorWindow)),
              RgbToColor(QApplication::palette().color(QPalette::Active, QPalette::Base).rgb()));
}

TEST(CanvasProperties, TextMeasuresFollowTheSurfaceFont)
{
    OVCanvas canvas;
    // Font metrics differ between families, so the family is set before anything is measured.
    canvas.SetFontName(PinnedFontFamily());
    EXPECT_EQ(canvas.TextWidth(QString()), 0);
    const int line = canvas.TextHeight(QStringLiteral("x"));
    EXPECT_GT(line, 0);
    // Empty text has no width but is still one line high.
    EXPECT_EQ(canvas.TextHeight(QString()), line);
    // The carriage return and line feed together make one break, so this text has two lines, not
    // three. The width of such text is that of its widest line, as the next check shows.
    EXPECT_EQ(canvas.TextHeight(QStringLiteral("a\r\nb")), 2 * line);
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("longer\r\nx")), canvas.TextWidth(QStringLiteral("longer")));
    EXPECT_GT(canvas.TextWidth(QStringLiteral("ab")), canvas.TextWidth(QStringLiteral("a")));

    const int regular = canvas.TextWidth(QStringLiteral("Statement"));
    canvas.SetFontBold(true);
    EXPECT_GT(canvas.TextWidth(QStringLiteral("Statement")), regular);
    canvas.SetFontBold(false);
    canvas.SetFontSize(22.5f);
    // 22.5 points is twice the initial 11.25, so the width should double. The tolerance of 3
    // pixels allows for rounding of the glyph widths at each size.
    EXPECT_NEAR(canvas.TextWidth(QStringLiteral("Statement")), 2 * regular, 3);
    canvas.SetFontSize(0);  // not a size: the last one stays
    EXPECT_FLOAT_EQ(canvas.FontSize(), 22.5f);
}

TEST(CanvasProperties, ResizingKeepsWhatWasDrawn)
{
    OVCanvas canvas;
    PrepareCanvas(canvas, 20, 10);
    canvas.DrawRectangle(5, 5, 1, 1);
    // The back colour changes only after the drawing, so the two areas can be told apart: the old
    // 20 x 10 part keeps its white ground and red pixel, while (30, 20), which lies outside it,
    // shows the new green.
    canvas.SetBackColor(kGreen);
    canvas.resize(40, 30);
    EXPECT_EQ(canvas.MyWidth(), 40);
    EXPECT_EQ(canvas.MyHeight(), 30);
    EXPECT_EQ(canvas.Pixel(5, 5), kRed);
    EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
    EXPECT_EQ(canvas.Pixel(30, 20), kGreen);
}

TEST(CanvasProperties, BorderTakesAPixelOnEverySide)
{
    OVCanvas canvas;
    canvas.resize(40, 30);
    canvas.SetBorderStyle(1);
    // One pixel goes on each of the four sides: 40 - 2 = 38 across and 30 - 2 = 28 down. Taking
    // the border away gives the full width back.
    EXPECT_EQ(canvas.MyWidth(), 38);
    EXPECT_EQ(canvas.MyHeight(), 28);
    canvas.SetBorderStyle(0);
    EXPECT_EQ(canvas.MyWidth(), 40);
}

TEST(CanvasProperties, TheWidgetShowsTheSurfaceInsideItsBorder)
{
    OVCanvas canvas;
    PrepareCanvas(canvas, 40, 30);
    canvas.DrawRectangle(5, 6, 1, 1);
    canvas.Refresh();
    // Grabbing renders the widget into a pixmap, so the test can read what would be on screen
    // without showing a window.
    QImage shown = canvas.grab().toImage();
    EXPECT_EQ(RgbToColor(shown.pixel(5, 6)), kRed);
    EXPECT_EQ(RgbToColor(shown.pixel(6, 6)), kWhite);

    canvas.SetBorderStyle(1);
    canvas.DrawRectangle(5, 6, 1, 1);
    shown = canvas.grab().toImage();
    EXPECT_EQ(RgbToColor(shown.pixel(0, 0)), 0);
    // (39, 29) is the widget's last pixel. Together with (0, 0) it shows that the border is black
    // in opposite corners.
    EXPECT_EQ(RgbToColor(shown.pixel(39, 29)), 0);
    // The surface starts one pixel in from the widget's corner, so surface (5, 6) appears at
    // widget (5 + 1, 6 + 1).
    EXPECT_EQ(RgbToColor(shown.pixel(6, 7)), kRed);  // surface (5, 6)
}

// ---- Stored description ----------------------------------------------------

TEST(CanvasDescription, WrittenInOrderWithDefaultsLeftOut)
{
    OVCanvas canvas;
    PropertyBag plain;
    canvas.WriteProperties(plain);
    // Only the surface font's name and size differ from their defaults.
    EXPECT_EQ(plain.Names(), (QStringList{"FontName", "FontSize"}));
    EXPECT_EQ(plain.ReadProperty(QStringLiteral("FontName"), QString()).toString(), QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(plain.ReadProperty(QStringLiteral("FontSize"), 0.0f).toFloat(), 11.25f);

    // The properties are set in a different order from the one expected below: the pen width comes
    // before the brush colour here and after it in the bag. The order of writing is fixed and does
    // not follow the order of the calls.
    canvas.SetPenWidth(3);
    canvas.SetBrushColor(0x102030);
    canvas.SetFontItalic(true);
    canvas.SetFontTransparent(false);
    canvas.SetBackColor(0x00FF00);
    canvas.SetBorderStyle(1);
    PropertyBag bag;
    canvas.WriteProperties(bag);
    EXPECT_EQ(bag.Names(), (QStringList{"BrushColor", "PenWidth", "FontItalic", "FontName", "FontSize",
                                        "FontTransparent", "BackColor", "BorderStyle"}));
}

TEST(CanvasDescription, LoadingReadsEverythingButTheFontNameAndSize)
{
    // The bag gives most entries a value unlike the canvas's initial one, so an entry that was not
    // read would show. FontName and FontSize are there to prove that loading passes over them.
    PropertyBag bag;
    bag.SetProperty(QStringLiteral("BrushColor"), 0x102030);
    bag.SetProperty(QStringLiteral("BrushStyle"), 1);
    bag.SetProperty(QStringLiteral("CurrentFont"), 42);
    bag.SetProperty(QStringLiteral("PenColor"), 0x405060);
    bag.SetProperty(QStringLiteral("PenPattern"), 5);
    bag.SetProperty(QStringLiteral("PenWidth"), 3);
    bag.SetProperty(QStringLiteral("FontBold"), true);
    bag.SetProperty(QStringLiteral("FontName"), QStringLiteral("Courier"));
    bag.SetProperty(QStringLiteral("FontSize"), 20.0f);
    bag.SetProperty(QStringLiteral("FontUnderline"), true);
    bag.SetProperty(QStringLiteral("RightToLeft"), true);
    bag.SetProperty(QStringLiteral("BackStyle"), 0);
    OVCanvas canvas;
    canvas.ReadProperties(bag);
    EXPECT_EQ(canvas.BrushColor(), 0x102030);
    EXPECT_EQ(canvas.BrushStyle(), 1);
    EXPECT_EQ(canvas.CurrentFont(), 42);
    EXPECT_EQ(canvas.PenColor(), 0x405060);
    EXPECT_EQ(canvas.PenPattern(), 5);
    EXPECT_EQ(canvas.PenWidth(), 3);
    EXPECT_TRUE(canvas.FontBold());
    EXPECT_TRUE(canvas.FontUnderline());
    EXPECT_TRUE(canvas.RightToLeft());
    EXPECT_EQ(canvas.BackStyle(), 0);
    // The bag held Courier and 20, yet the canvas keeps its initial font name and size.
    EXPECT_EQ(canvas.FontName(), QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(canvas.FontSize(), 11.25f);
    // Absent from the description: their defaults.
    EXPECT_TRUE(canvas.FontTransparent());
    EXPECT_TRUE(canvas.AutoRedraw());
    EXPECT_EQ(canvas.BackColor(), qint32(0x80000005u));
    EXPECT_EQ(canvas.BorderStyle(), 0);
}

TEST(CanvasDescription, SavedCanvasLoadsBackTheSame)
{
    OVCanvas first;
    // The first canvas keeps its initial font name and size on purpose: loading does not read
    // those two, so other values would not come back in the second canvas.
    first.SetBrushColor(0x0A0B0C);
    first.SetPenColor(0x0D0E0F);
    first.SetCurrentFont(9);
    first.SetFontStrikethru(true);
    first.SetAutoRedraw(false);
    // A system colour must come back as its code, not as the colour it stands for at the moment.
    first.SetBackColor(kColorInfoBackground);
    PropertyBag bag;
    first.WriteProperties(bag);
    OVCanvas second;
    second.ReadProperties(bag);
    PropertyBag again;
    second.WriteProperties(again);
    // Equal name lists come first. The loop below only visits the names in the first bag, so it
    // would not notice an extra entry in the second.
    EXPECT_EQ(again.Names(), bag.Names());
    for (const QString& name : bag.Names()) {
        EXPECT_EQ(again.ReadProperty(name, {}), bag.ReadProperty(name, {})) << name.toStdString();
    }
}

// ---- Window shapes -----------------------------------------------------------

TEST(CanvasShape, RectangleAndRoundRectangle)
{
    OVCanvas canvas;
    canvas.resize(50, 30);
    canvas.SetToRectangle();
    // The shape is one pixel wider and taller than the 50 x 30 control, so it covers columns 0 to
    // 50 and rows 0 to 30.
    EXPECT_EQ(canvas.WindowShape(), QRegion(0, 0, 51, 31));
    // The shape's pixel past the control is left out of the mask: Qt would
    // leave that strip beside the control unpainted.
    EXPECT_EQ(canvas.mask(), QRegion(0, 0, 50, 30));

    canvas.SetToRoundRectangle(10);
    const QRegion shape = canvas.WindowShape();
    // Rounding cuts off the outer corners, here the first and the last, while the middle of each
    // side still reaches the edge. Column 50 and row 30 belong to the shape as they do for the
    // plain rectangle, and the mask drops them again.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(50, 30)));
    EXPECT_TRUE(shape.contains(QPoint(25, 0)));
    EXPECT_TRUE(shape.contains(QPoint(0, 15)));
    EXPECT_TRUE(shape.contains(QPoint(50, 15)));
    EXPECT_TRUE(shape.contains(QPoint(25, 30)));
    EXPECT_EQ(canvas.mask(), shape & QRegion(0, 0, 50, 30));
}

TEST(CanvasShape, ToolTipPointerInTheMiddle)
{
    OVCanvas canvas;
    PrepareCanvas(canvas, 200, 100);
    // A deep copy keeps the pixels as they were before the call, whatever is done to the surface
    // afterwards.
    const QImage before = canvas.Surface().copy();
    // The last argument chooses where the pointer goes: 3 is the middle, 2 the left and 4 the
    // right. The third says whether the balloon is also painted.
    canvas.SetToToolTip(QImage(), QStringLiteral("Title"), false, 3);
    EXPECT_EQ(canvas.Surface(), before);  // without fill only the shape changes

    const QRegion shape = canvas.WindowShape();
    // Pointer (100, 0), (91, 18), (109, 18).
    EXPECT_TRUE(shape.contains(QPoint(100, 0)));
    EXPECT_FALSE(shape.contains(QPoint(99, 0)));
    EXPECT_FALSE(shape.contains(QPoint(101, 0)));
    // Halfway down the pointer, at y 9, its sides have moved 9 * 9 / 18 = 4.5 pixels from the
    // centre, to 95.5 and 104.5. So 96 and 104 are inside, 95 and 105 outside.
    EXPECT_TRUE(shape.contains(QPoint(96, 9)));
    EXPECT_TRUE(shape.contains(QPoint(104, 9)));
    EXPECT_FALSE(shape.contains(QPoint(95, 9)));
    EXPECT_FALSE(shape.contains(QPoint(105, 9)));
    // At y 17 the left side is at 100 - 9 * 17 / 18 = 91.5, so either neighbouring pixel may be
    // the first one inside, but 90 may not.
    EXPECT_TRUE(shape.contains(QPoint(91, 17)) || shape.contains(QPoint(92, 17)));
    EXPECT_FALSE(shape.contains(QPoint(90, 17)));
    // The body from y 18, rounded by 15 x 15 corners.
    EXPECT_TRUE(shape.contains(QPoint(50, 18)));
    EXPECT_FALSE(shape.contains(QPoint(50, 17)));
    // The body's first row reaches x 50 but not x 0, because the rounded corner cuts it there. By
    // y 40 the sides are straight and run from 0 to 199.
    EXPECT_FALSE(shape.contains(QPoint(0, 18)));
    EXPECT_TRUE(shape.contains(QPoint(0, 40)));
    EXPECT_TRUE(shape.contains(QPoint(199, 40)));
    EXPECT_FALSE(shape.contains(QPoint(200, 40)));
    EXPECT_TRUE(shape.contains(QPoint(100, 99)));
}

TEST(CanvasShape, ToolTipPointerAtTheLeftOrRight)
{
    OVCanvas canvas;
    PrepareCanvas(canvas, 200, 100);
    canvas.SetToToolTip(QImage(), QString(), false, 2);
    // At the left the tip is at x 18 and the pointer widens to the right only: (17, 5) is outside,
    // while (30, 15) is inside. At (100, 5), where the middle pointer would be, there is nothing.
    EXPECT_TRUE(canvas.WindowShape().contains(QPoint(18, 0)));
    EXPECT_FALSE(canvas.WindowShape().contains(QPoint(17, 5)));
    EXPECT_TRUE(canvas.WindowShape().contains(QPoint(30, 15)));
    EXPECT_FALSE(canvas.WindowShape().contains(QPoint(100, 5)));

    canvas.SetToToolTip(QImage(), QString(), false, 4);
    // The right pointer mirrors the left one across the width of 200: the tip moves from 18 to 200
    // - 18 = 182, and the points 17 and 30 become 183 and 170. The shape replaces the earlier one,
    // so nothing is left at (18, 5).
    EXPECT_TRUE(canvas.WindowShape().contains(QPoint(182, 0)));
    EXPECT_FALSE(canvas.WindowShape().contains(QPoint(183, 5)));
    EXPECT_TRUE(canvas.WindowShape().contains(QPoint(170, 15)));
    EXPECT_FALSE(canvas.WindowShape().contains(QPoint(18, 5)));
}

TEST(CanvasShape, FilledToolTipPaintsBalloonPictureAndTitle)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    // Reading direction moves the picture and title to the other side; the balloon itself is
    // checked at the same points both times.
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        OVCanvas canvas;
        PrepareCanvas(canvas, 200, 100);
        canvas.SetRightToLeft(rightToLeft);
        // Green appears nowhere in the expected result. It makes the later pen check meaningful,
        // since the call has to leave the pen black.
        canvas.SetPenColor(kGreen);
        canvas.SetToToolTip(picture, QStringLiteral("Title"), true, 3);

        const qint32 ground = RgbToColor(ColorToRgb(kColorInfoBackground));
        EXPECT_EQ(canvas.Pixel(100, 80), ground);
        EXPECT_EQ(canvas.Pixel(0, 40), RGB(64, 64, 64));   // the frame
        EXPECT_EQ(canvas.Pixel(100, 0), RGB(64, 64, 64));  // the pointer's tip
        EXPECT_EQ(canvas.Pixel(0, 0), kWhite);              // outside: untouched
        // The picture keeps 5 pixels from the side where reading starts: x 5 from the left, or 200
        // - 16 - 5 = 179 from the right.
        const int pictureX = rightToLeft ? 200 - 16 - 5 : 5;
        // The first and last pixels of the 16 x 16 picture, from row 30 to row 45, must be red and
        // the columns just outside must not be. This fixes both its position and its width.
        EXPECT_EQ(canvas.Pixel(pictureX, 30), kRed);
        EXPECT_EQ(canvas.Pixel(pictureX + 15, 45), kRed);
        EXPECT_NE(canvas.Pixel(pictureX - 1, 30), kRed);
        EXPECT_NE(canvas.Pixel(pictureX + 16, 30), kRed);

        // The title in black beside the picture; bold only while drawn.
        const int titleWidth = [&] {
            // The title is drawn bold, so its width has to be measured bold too; the regular width
            // would place the area wrongly when reading from the right.
            canvas.SetFontBold(true);
            const int w = canvas.TextWidth(QStringLiteral("Title"));
            canvas.SetFontBold(false);
            return w;
        }();
        // The title stands 5 pixels from the picture. From the left it starts at 5 + 16 + 5 = 26,
        // with 2 spare pixels for a glyph that reaches past its advance; from the right it ends 5
        // pixels before the picture.
        const QRect titleArea = rightToLeft ? QRect(pictureX - titleWidth - 5, 30, titleWidth, 20)
                                            : QRect(26, 30, titleWidth + 2, 20);
        const QRect ink = InkBox(canvas, ground, titleArea);
        EXPECT_FALSE(ink.isEmpty());
        // The pen set before the call is not restored: drawing the title leaves it at 0.
        EXPECT_EQ(canvas.PenColor(), 0);
        EXPECT_FALSE(canvas.FontBold());
    }
}

// ---- Events ----------------------------------------------------------------

class CanvasEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size matters to the tests: a position such as x 150 lies outside the canvas. Each
        // handler adds one line to a shared log, so a test can check the order of different
        // signals as well as their arguments.
        canvas_.resize(100, 50);
        QObject::connect(&canvas_, &OVCanvas::MouseDown, [this](int b, int s, float x, float y) {
            log_.push_back("down " + Args(b, s, x, y));
        });
        QObject::connect(&canvas_, &OVCanvas::MouseUp, [this](int b, int s, float x, float y) {
            log_.push_back("up " + Args(b, s, x, y));
        });
        QObject::connect(&canvas_, &OVCanvas::MouseMove, [this](int b, int s, float x, float y) {
            log_.push_back("move " + Args(b, s, x, y));
        });
        QObject::connect(&canvas_, &OVCanvas::Click, [this] { log_.push_back("click"); });
        QObject::connect(&canvas_, &OVCanvas::DblClick, [this] { log_.push_back("dblclick"); });
    }

    static std::string Args(int b, int s, float x, float y)
    {
        // The order is button, modifier keys, x, y. Positions are cut to whole numbers so that the
        // expected strings stay simple.
        return std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + " "
            + std::to_string(int(y));
    }

    // As in Qt, button is the one that caused the event and buttons are those held down after it.
    // A release therefore passes its own button but none held, and a move passes no button of its
    // own.
    void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, canvas_.mapToGlobal(at), button, buttons, modifiers);
        // sendEvent delivers at once, so the signals are in the log when this returns and no event
        // loop has to run.
        QApplication::sendEvent(&canvas_, &event);
    }

    OVCanvas canvas_;
    std::vector<std::string> log_;
};

TEST_F(CanvasEvents, PressReleaseGivesDownUpAndClick)
{
    Send(QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(QEvent::MouseMove, {11, 13}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    Send(QEvent::MouseButtonRelease, {11, 13}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseMove, {40, 20}, Qt::NoButton, Qt::NoButton);
    // The second number adds up the modifier keys: Shift is 1, Control 2 and Alt 4, so Control
    // with Alt gives 6. A move reports the buttons held, 1 while dragging and 0 afterwards. The
    // click comes after the up.
    EXPECT_EQ(log_, (std::vector<std::string>{"down 1 1 10 12", "move 1 6 11 13", "up 1 0 11 13", "click",
                                              "move 0 0 40 20"}));
}

TEST_F(CanvasEvents, RightAndMiddleButtonsHaveTheirCodesAndNoClick)
{
    Send(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {6, 6}, Qt::MiddleButton, Qt::MiddleButton);
    Send(QEvent::MouseButtonRelease, {6, 6}, Qt::MiddleButton, Qt::NoButton);
    // Right is 2 and middle is 4. Both report down and up like the left button, but neither is
    // followed by a click.
    EXPECT_EQ(log_, (std::vector<std::string>{"down 2 0 5 5", "up 2 0 5 5", "down 4 0 6 6", "up 4 0 6 6"}));
}

TEST_F(CanvasEvents, DoubleClickSequence)
{
    Send(QEvent::MouseButtonPress, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    // The second press arrives as a double-click event and gives dblclick in place of a down. Its
    // release still gives an up, but no second click.
    EXPECT_EQ(log_, (std::vector<std::string>{"down 1 0 7 8", "up 1 0 7 8", "click", "dblclick", "up 1 0 7 8"}));
}

TEST_F(CanvasEvents, ReleaseOutsideIsNoClick)
{
    Send(QEvent::MouseButtonPress, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    // x 150 is past the canvas's width of 100. The release is still reported, with its position as
    // it is, and only the click is left out.
    Send(QEvent::MouseButtonRelease, {150, 8}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log_, (std::vector<std::string>{"down 1 0 7 8", "up 1 0 150 8"}));
}

TEST_F(CanvasEvents, PositionsAreSurfacePixels)
{
    canvas_.SetBorderStyle(1);
    Send(QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton, Qt::LeftButton);
    // The test stops here if the log does not hold exactly one entry, so the next line never reads
    // from an empty one.
    ASSERT_EQ(log_.size(), 1u);
    // The border takes one pixel at the left and top, so widget (10, 12) is surface (9, 11).
    EXPECT_EQ(log_[0], "down 1 0 9 11");
}

}  // namespace
