// The canvas's drawing operations, probed pixel by pixel.
#include <QDir>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "foundation/widgets/canvas.h"
#include "foundation/color_values.h"
#include "foundation/ui_state.h"
#include "datastore/settings_state.h"

namespace {

// One pixel and the colour expected there, in the form Pixel returns. After PrepareCanvas outlines
// come out red, fills blue, and white means untouched.
struct Probe {
    int x;
    int y;
    qint32 colour;
};

// A named drawing with its probes. The points just outside a figure matter as much as those on it,
// since they pin down whether an edge is included.
struct DrawCase {
    std::string name;
    std::function<void(OVCanvas&)> draw;
    std::vector<Probe> probes;
};

// A white canvas of 60 x 40 logical pixels, prepared anew for each test; the text tests below
// derive from this and use a larger one.
class CanvasDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareCanvas(canvas_, 60, 40); }
    OVCanvas canvas_;
};

TEST_F(CanvasDrawingTest, PixelFiguresPaintExactlyTheirPixels)
{
    // The figures count their size differently. A rectangle at (2, 3) of 5 x 4 covers x 2 to 6 and
    // y 3 to 6. A line from 2 to 6 stops at 5. An ellipse of 20 x 10 reaches x 20 and y 10, one
    // pixel more than a rectangle of that size. A rectangle at (-5, -5) of 8 x 8 ends at 2, so (2,
    // 2) is outline and (0, 0) is fill.
    const std::vector<DrawCase> cases = {
        {"one-pixel rectangle", [](OVCanvas& c) { c.DrawRectangle(10, 10, 1, 1); },
         {{10, 10, kRed}, {11, 10, kWhite}, {10, 11, kWhite}, {9, 10, kWhite}, {10, 9, kWhite}}},
        {"rectangle of width 0 draws nothing", [](OVCanvas& c) { c.DrawRectangle(10, 10, 0, 5); },
         {{10, 10, kWhite}, {10, 14, kWhite}}},
        {"rectangle of height -1 draws nothing", [](OVCanvas& c) { c.DrawRectangle(10, 10, 5, -1); },
         {{10, 10, kWhite}, {12, 9, kWhite}}},
        {"rectangle corners are both included", [](OVCanvas& c) { c.DrawRectangle(2, 3, 5, 4); },
         {{2, 3, kRed}, {6, 3, kRed}, {2, 6, kRed}, {6, 6, kRed}, {4, 4, kBlue}, {5, 5, kBlue},
          {7, 3, kWhite}, {2, 7, kWhite}, {1, 3, kWhite}}},
        {"hollow rectangle keeps its inside",
         [](OVCanvas& c) {
             // Brush style 1 paints no fill: the outline is drawn as before and the pixels inside
             // keep the ground's colour.
             c.SetBrushStyle(1);
             c.DrawRectangle(2, 3, 5, 4);
         },
         {{2, 3, kRed}, {6, 6, kRed}, {4, 4, kWhite}, {5, 5, kWhite}}},
        {"horizontal line leaves out its end", [](OVCanvas& c) { c.DrawHorizontalLine(5, 2, 6); },
         {{2, 5, kRed}, {5, 5, kRed}, {6, 5, kWhite}, {1, 5, kWhite}}},
        {"horizontal line drawn leftwards", [](OVCanvas& c) { c.DrawHorizontalLine(5, 6, 2); },
         {{6, 5, kRed}, {3, 5, kRed}, {2, 5, kWhite}, {7, 5, kWhite}}},
        {"vertical line leaves out its end", [](OVCanvas& c) { c.DrawVerticalLine(3, 1, 4); },
         {{3, 1, kRed}, {3, 3, kRed}, {3, 4, kWhite}, {3, 0, kWhite}}},
        {"diagonal line", [](OVCanvas& c) { c.DrawLine(0, 0, 4, 4); },
         {{0, 0, kRed}, {1, 1, kRed}, {3, 3, kRed}, {4, 4, kWhite}, {1, 0, kWhite}}},
        {"line of no length draws nothing", [](OVCanvas& c) { c.DrawLine(7, 7, 7, 7); }, {{7, 7, kWhite}}},
        {"ellipse 20 x 10: radii 10 and 5 around (10, 5)", [](OVCanvas& c) { c.DrawEllipse(0, 0, 20, 10); },
         {{0, 5, kRed}, {20, 5, kRed}, {10, 0, kRed}, {10, 10, kRed}, {1, 5, kBlue}, {10, 1, kBlue},
          {10, 5, kBlue}, {21, 5, kWhite}, {10, 11, kWhite}, {0, 4, kWhite}, {0, 0, kWhite}, {19, 1, kWhite}}},
        {"hollow ellipse", [](OVCanvas& c) {
             c.SetBrushStyle(1);
             c.DrawEllipse(0, 0, 20, 10);
         },
         {{0, 5, kRed}, {10, 0, kRed}, {10, 5, kWhite}, {1, 5, kWhite}}},
        // Taller than wide: the ellipse still fills its box.
        {"ellipse 10 x 20", [](OVCanvas& c) { c.DrawEllipse(0, 0, 10, 20); },
         {{0, 10, kRed}, {10, 10, kRed}, {5, 0, kRed}, {5, 20, kRed}, {5, 10, kBlue}, {11, 10, kWhite}}},
        {"ellipse of width 0 is one point at the rounded centre", [](OVCanvas& c) { c.DrawEllipse(5, 5, 0, 6); },
         {{5, 8, kRed}, {5, 5, kWhite}, {5, 7, kWhite}, {5, 9, kWhite}}},
        {"ellipse with an odd width keeps its half-pixel centre", [](OVCanvas& c) { c.DrawEllipse(0, 0, 5, 5); },
         // centre (2.5, 2) (2.5 rounds to even), radii 2.5: x 0 .. 5 on the middle
         // row, 1 .. 4 on the top one
         {{0, 2, kRed}, {5, 2, kRed}, {6, 2, kWhite}, {1, 0, kRed}, {4, 0, kRed}, {0, 0, kWhite}, {5, 0, kWhite},
          {2, 2, kBlue}}},
        {"ellipse of negative width draws nothing", [](OVCanvas& c) { c.DrawEllipse(10, 10, -4, 4); },
         {{10, 10, kWhite}, {8, 12, kWhite}, {9, 12, kWhite}}},
        {"round rectangle", [](OVCanvas& c) { c.DrawRoundRectangle(0, 0, 20, 10, 6); },
         {{0, 0, kWhite}, {10, 0, kRed}, {0, 5, kRed}, {19, 5, kRed}, {10, 9, kRed}, {10, 5, kBlue},
          {20, 5, kWhite}, {10, 10, kWhite}, {19, 0, kWhite}, {0, 9, kWhite}}},
        {"round rectangle with corner 0 is a box", [](OVCanvas& c) { c.DrawRoundRectangle(2, 2, 4, 4, 0); },
         {{2, 2, kRed}, {5, 5, kRed}, {3, 3, kBlue}, {6, 6, kWhite}}},
        {"round rectangle of height 0 draws nothing", [](OVCanvas& c) { c.DrawRoundRectangle(2, 2, 4, 0, 2); },
         {{2, 2, kWhite}, {3, 2, kWhite}}},
        {"triangle", [](OVCanvas& c) { c.DrawTriangle(0, 0, 10, 0, 0, 10); },
         {{0, 0, kRed}, {9, 0, kRed}, {10, 0, kRed}, {5, 5, kRed}, {0, 10, kRed}, {0, 5, kRed}, {2, 2, kBlue},
          {6, 6, kWhite}, {11, 0, kWhite}, {0, 11, kWhite}}},
        {"hollow triangle", [](OVCanvas& c) {
             // The slanted side still passes through (5, 5), since 5 + 5 = 10; (2, 2) lies inside
             // and must stay white.
             c.SetBrushStyle(1);
             c.DrawTriangle(0, 0, 10, 0, 0, 10);
         },
         {{0, 0, kRed}, {5, 5, kRed}, {2, 2, kWhite}}},
        {"inverted rectangle", [](OVCanvas& c) { c.InvertRectangle(2, 2, 3, 3); },
         {{2, 2, 0}, {4, 4, 0}, {5, 5, kWhite}, {1, 1, kWhite}, {5, 2, kWhite}, {2, 5, kWhite}}},
        {"inverting twice restores", [](OVCanvas& c) {
             // A pixel with three different channels shows that the second inversion brings each
             // of them back: 10 becomes 245 and then 10 again.
             c.SetPixel(3, 3, RGB(10, 20, 30));
             c.InvertRectangle(2, 2, 3, 3);
             c.InvertRectangle(2, 2, 3, 3);
         },
         {{3, 3, RGB(10, 20, 30)}, {2, 2, kWhite}}},
        {"inversion complements each colour", [](OVCanvas& c) {
             c.SetPixel(3, 3, RGB(10, 20, 30));
             // Each channel c becomes 255 - c: 10, 20, 30 turn into 245, 235, 225. White turns
             // into 0, as in the cases above.
             c.InvertRectangle(3, 3, 1, 1);
         },
         {{3, 3, RGB(245, 235, 225)}}},
        {"empty inversion changes nothing", [](OVCanvas& c) { c.InvertRectangle(2, 2, 0, 3); }, {{2, 2, kWhite}}},
        {"pixel set", [](OVCanvas& c) { c.SetPixel(3, 4, RGB(1, 2, 3)); },
         {{3, 4, RGB(1, 2, 3)}, {4, 4, kWhite}}},
        {"drawing past the edges is clipped", [](OVCanvas& c) { c.DrawRectangle(-5, -5, 8, 8); },
         {{0, 0, kBlue}, {2, 2, kRed}, {2, 0, kRed}, {3, 3, kWhite}}},
    };
    for (const DrawCase& drawCase : cases) {
        SCOPED_TRACE(drawCase.name);
        // Each case starts from a fresh surface, pen and brush. Without this the hollow brush of
        // one case would carry over and the next ellipse would lose its blue inside.
        PrepareCanvas(canvas_, 60, 40);
        drawCase.draw(canvas_);
        for (const Probe& probe : drawCase.probes) {
            EXPECT_EQ(canvas_.Pixel(probe.x, probe.y), probe.colour) << "at (" << probe.x << ", " << probe.y << ")";
        }
    }
}

// Column i is painted from top(i) = y + gap * (width - i) / width, rounded,
// for height pixels; the outline keeps the fore colour of the operation
// before, never PenColor.
TEST_F(CanvasDrawingTest, HorizontalParallelogramColumnsAndOutline)
{
    canvas_.SetPenColor(kGreen);
    // One pixel at (50, 39), well away from the columns 0 to 3 and rows 0 to 29 examined below.
    // The line takes the pen's green as the canvas's fore colour; the red set next is merely the
    // pen's and must not show up.
    canvas_.DrawHorizontalLine(39, 50, 51);  // leaves the fore colour green
    canvas_.SetPenColor(kRed);
    canvas_.DrawHorizontalParallelogram(0, 0, 4, 10, 8);
    EXPECT_EQ(canvas_.ForeColor(), kGreen);

    // With y 0, gap 8 and width 4 the formula gives 8 * 4 / 4 = 8, 8 * 3 / 4 = 6, 8 * 2 / 4 = 4
    // and 8 * 1 / 4 = 2.
    const int tops[4] = {8, 6, 4, 2};
    for (int i = 0; i < 4; ++i) {
        int brushPixels = 0;
        for (int y = 0; y < 30; ++y) {
            const qint32 colour = canvas_.Pixel(i, y);
            EXPECT_NE(colour, kRed) << "column " << i << " row " << y;
            if (colour == kBlue) {
                ++brushPixels;
                EXPECT_GE(y, tops[i]) << "column " << i;
                // Ten pixels from the top: column 1 runs from 6 to 15, so 6 + 9 is the last row
                // allowed.
                EXPECT_LE(y, tops[i] + 9) << "column " << i;
            }
        }
        if (i > 0) {  // column 0 lies under the left side
            // The slanted outline covers part of each column's ten brush pixels, so the count
            // leaves room for up to three lost ones.
            EXPECT_GE(brushPixels, 7) << "column " << i;
        }
    }
    // Right side at x + width from t = top(3) = 2 for the height; left side
    // at x from y + gap; both leave out their last pixel.
    EXPECT_EQ(canvas_.Pixel(4, 2), kGreen);
    // The right side starts at 2 and is 10 long: it would end at 12, so row 11 is its last pixel
    // and 12 stays white.
    EXPECT_EQ(canvas_.Pixel(4, 11), kGreen);
    EXPECT_EQ(canvas_.Pixel(4, 12), kWhite);
    EXPECT_EQ(canvas_.Pixel(0, 8), kGreen);
    // The left side starts at 0 + 8 and would end at 18, so 17 is its last row.
    EXPECT_EQ(canvas_.Pixel(0, 17), kGreen);
    EXPECT_EQ(canvas_.Pixel(0, 6), kWhite);
    EXPECT_EQ(canvas_.Pixel(0, 18), kWhite);
    EXPECT_EQ(canvas_.Pixel(5, 5), kWhite);
}

TEST_F(CanvasDrawingTest, VerticalParallelogramRowsAndOutline)
{
    canvas_.SetPenColor(kGreen);
    // Again a single pixel, at (59, 30), to make green the fore colour. It lies outside the rows 0
    // to 3 and columns 0 to 29 that are searched.
    canvas_.DrawVerticalLine(59, 30, 31);
    canvas_.SetPenColor(kRed);
    canvas_.DrawVerticalParallelogram(0, 0, 10, 4, 8);

    // left(i) = gap * (height - i) / height + x: 8, 6, 4, 2; each row is
    // width pixels long.
    const int lefts[4] = {8, 6, 4, 2};
    for (int i = 0; i < 4; ++i) {
        for (int x = 0; x < 30; ++x) {
            const qint32 colour = canvas_.Pixel(x, i);
            EXPECT_NE(colour, kRed) << "row " << i << " column " << x;
            if (colour == kBlue) {
                EXPECT_GE(x, lefts[i]) << "row " << i;
                // Each row holds ten pixels from its left end: row 2 runs from 4 to 13.
                EXPECT_LE(x, lefts[i] + 9) << "row " << i;
            }
        }
    }
    // The top edge from x + gap for width pixels, in the earlier fore colour.
    EXPECT_EQ(canvas_.Pixel(8, 0), kGreen);
    // The top edge runs from 8 for 10 pixels, so 17 is the last and 18 stays white.
    EXPECT_EQ(canvas_.Pixel(17, 0), kGreen);
    EXPECT_EQ(canvas_.Pixel(18, 0), kWhite);
    // The bottom edge from left(3) = 2.
    EXPECT_EQ(canvas_.Pixel(2, 3), kGreen);
    // The bottom row starts at 2 and ends at 2 + 9 = 11.
    EXPECT_EQ(canvas_.Pixel(11, 3), kGreen);
    EXPECT_EQ(canvas_.Pixel(1, 3), kWhite);
    EXPECT_EQ(canvas_.Pixel(13, 3), kWhite);
}

TEST_F(CanvasDrawingTest, ParallelogramsWithoutSizeDrawNothing)
{
    // Surface() refers to the live picture, so a copy of its own is needed for the comparison
    // after drawing.
    const QImage before = canvas_.Surface().copy();
    canvas_.DrawHorizontalParallelogram(5, 5, 0, 10, 3);
    canvas_.DrawHorizontalParallelogram(5, 5, 4, 0, 3);
    canvas_.DrawVerticalParallelogram(5, 5, 0, 10, 3);
    // A negative height counts as no size, like 0; nothing is drawn mirrored.
    canvas_.DrawVerticalParallelogram(5, 5, 4, -2, 3);
    EXPECT_EQ(canvas_.Surface(), before);
}

TEST_F(CanvasDrawingTest, GradientRunsFromBlue240ToBlue160)
{
    // Blue falls by 80 over 200 columns, so at column 100, half way, it has lost 40: 240 - 40 =
    // 200.
    PrepareCanvas(canvas_, 200, 20);
    canvas_.Gradient();
    EXPECT_EQ(canvas_.Pixel(0, 0), RGB(0, 0, 240));
    EXPECT_EQ(canvas_.Pixel(0, 19), RGB(0, 0, 240));
    EXPECT_EQ(canvas_.Pixel(199, 0), RGB(0, 0, 160));
    EXPECT_EQ(canvas_.Pixel(100, 10), RGB(0, 0, 200));
    for (int x = 1; x < 200; ++x) {
        // Red and green are to be 0, so comparing the whole colour values compares blue. Equal
        // neighbours are allowed, because 80 steps spread over 200 columns must repeat.
        ASSERT_LE(canvas_.Pixel(x, 5), canvas_.Pixel(x - 1, 5)) << "column " << x;
    }
}

TEST_F(CanvasDrawingTest, BlitNeverChangesTheSurface)
{
    // The figure gives the surface something uneven, so that a block copied within the surface
    // would change the picture.
    canvas_.DrawRectangle(1, 1, 20, 20);
    const QImage before = canvas_.Surface().copy();
    canvas_.Blit(0, 0, 30, 10, 20, 20);
    EXPECT_EQ(canvas_.Surface(), before);
}

// A 4 x 4 picture whose pixel (x, y) is RGB(10 x, 10 y, 99).
QImage NumberedPicture()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The colour of a pixel tells where it came from: RGB(20, 30, 99) can only be pixel
            // (2, 3). That lets the tests below read the source offset from a single probe.
            picture.setPixel(x, y, qRgb(10 * x, 10 * y, 99));
        }
    }
    return picture;
}

TEST_F(CanvasDrawingTest, DrawImagePaintsPartOfThePictureUnscaled)
{
    const QImage picture = NumberedPicture();
    // Two by two pixels are taken from (1, 1) of the picture on: surface (10, 10) gets picture
    // pixel (1, 1) and (11, 11) gets (2, 2).
    canvas_.DrawImage(10, 10, 2, 2, picture, 1, 1, 0x8800C6);
    EXPECT_EQ(canvas_.Pixel(10, 10), RGB(10, 10, 99));
    EXPECT_EQ(canvas_.Pixel(11, 11), RGB(20, 20, 99));
    EXPECT_EQ(canvas_.Pixel(12, 12), kWhite);
    EXPECT_EQ(canvas_.Pixel(9, 10), kWhite);

    // Clipped at the surface's edge.
    canvas_.DrawImage(-1, -1, 3, 3, picture, 0, 0, 0);
    EXPECT_EQ(canvas_.Pixel(0, 0), RGB(10, 10, 99));
    EXPECT_EQ(canvas_.Pixel(1, 1), RGB(20, 20, 99));

    // Only what the picture holds is painted.
    canvas_.DrawImage(20, 20, 10, 10, picture, 2, 2, 0);
    EXPECT_EQ(canvas_.Pixel(20, 20), RGB(20, 20, 99));
    EXPECT_EQ(canvas_.Pixel(21, 21), RGB(30, 30, 99));
    EXPECT_EQ(canvas_.Pixel(22, 22), kWhite);
}

TEST_F(CanvasDrawingTest, DrawImageRefusesBadArguments)
{
    const QImage picture = NumberedPicture();
    const QImage before = canvas_.Surface().copy();
    // Each call has one thing wrong: a negative source offset, a null picture, a width of 0, or a
    // source x of 4, just past the last column of the picture. Such a call is dropped whole and
    // nothing is painted.
    canvas_.DrawImage(10, 10, 2, 2, picture, -1, 0, 0);
    canvas_.DrawImage(10, 10, 2, 2, picture, 0, -1, 0);
    canvas_.DrawImage(10, 10, 2, 2, QImage(), 0, 0, 0);
    canvas_.DrawImage(10, 10, 0, 2, picture, 0, 0, 0);
    canvas_.DrawImage(10, 10, 2, 2, picture, 4, 0, 0);
    canvas_.DrawImageRaster(10, 10, 2, 2, QImage(), 0, 0, 0x8800C6);
    canvas_.DrawImage2(10, 10, 2, 2, picture, -1, 0, 0x8800C6);
    EXPECT_EQ(canvas_.Surface(), before);
}

TEST_F(CanvasDrawingTest, DrawImageRasterScalesTheWholePictureAndCombines)
{
    // Source AND surface, the detail window's operation.
    canvas_.SetBrushColor(RGB(0xF0, 0x0F, 0xFF));
    canvas_.DrawRectangle(0, 0, 10, 10);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(0x3C, 0xFF, 0x0F));
    // The AND works on each channel: F0 & 3C = 30, 0F & FF = 0F, FF & 0F = 0F. The source offset
    // (7, 7) lies outside this 1 x 1 picture and is not used, as the raster form stretches the
    // whole picture into the target, here x and y 2 to 5.
    canvas_.DrawImageRaster(2, 2, 4, 4, one, 7, 7, 0x8800C6);
    EXPECT_EQ(canvas_.Pixel(2, 2), RGB(0x30, 0x0F, 0x0F));
    EXPECT_EQ(canvas_.Pixel(5, 5), RGB(0x30, 0x0F, 0x0F));
    EXPECT_EQ(canvas_.Pixel(6, 6), RGB(0xF0, 0x0F, 0xFF));

    // A plain copy of a 2 x 2 picture into 4 x 4: each pixel twice as large.
    QImage two(2, 2, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(1, 0, 0));
    two.setPixel(1, 0, qRgb(2, 0, 0));
    two.setPixel(0, 1, qRgb(3, 0, 0));
    two.setPixel(1, 1, qRgb(4, 0, 0));
    // Targets 20 and 21 come from source 0, targets 22 and 23 from source 1, in both directions.
    // So (20, 23) shows source pixel (0, 1), whose red is 3.
    canvas_.DrawImageRaster(20, 20, 4, 4, two, 0, 0, 0x00CC0020);
    EXPECT_EQ(canvas_.Pixel(20, 20), RGB(1, 0, 0));
    EXPECT_EQ(canvas_.Pixel(21, 21), RGB(1, 0, 0));
    EXPECT_EQ(canvas_.Pixel(23, 20), RGB(2, 0, 0));
    EXPECT_EQ(canvas_.Pixel(20, 23), RGB(3, 0, 0));
    EXPECT_EQ(canvas_.Pixel(23, 23), RGB(4, 0, 0));

    // Source XOR surface.
    canvas_.DrawImageRaster(20, 20, 4, 4, two, 0, 0, 0x00660046);
    EXPECT_EQ(canvas_.Pixel(20, 20), 0);
}

TEST_F(CanvasDrawingTest, DrawImage2CopiesABlockByTheRasterOperation)
{
    const QImage picture = NumberedPicture();
    // Unlike the raster form this one honours the source offset and does not scale. Surface (5, 5)
    // gets picture pixel (2, 3), and operation 0 works as a plain copy.
    canvas_.DrawImage2(5, 5, 2, 1, picture, 2, 3, 0);
    EXPECT_EQ(canvas_.Pixel(5, 5), RGB(20, 30, 99));
    EXPECT_EQ(canvas_.Pixel(6, 5), RGB(30, 30, 99));
    EXPECT_EQ(canvas_.Pixel(7, 5), kWhite);

    // Source OR surface on a black ground.
    canvas_.SetBrushColor(0);
    canvas_.DrawRectangle(30, 30, 5, 5);
    // The ground pixel is given bits the source lacks: 10 | 1 = 11 in red and green, and 99 | 0 =
    // 99 in blue. A plain copy would leave 10, 10, 99.
    canvas_.SetPixel(31, 31, RGB(1, 1, 0));
    canvas_.DrawImage2(31, 31, 1, 1, picture, 1, 1, 0x00EE0086);
    EXPECT_EQ(canvas_.Pixel(31, 31), RGB(11, 11, 99));
}

TEST_F(CanvasDrawingTest, PixelOutsideTheSurfaceIsMinusOne)
{
    // Colours run from 0 to 0xFFFFFF, so -1 cannot be mistaken for one. Valid positions end at
    // (59, 39); 60 and 40 are the first ones outside.
    EXPECT_EQ(canvas_.Pixel(-1, 0), -1);
    EXPECT_EQ(canvas_.Pixel(0, -1), -1);
    EXPECT_EQ(canvas_.Pixel(60, 0), -1);
    EXPECT_EQ(canvas_.Pixel(0, 40), -1);
    canvas_.SetPixel(60, 0, 0);  // nothing to paint, nothing breaks
    // The last pixel of the row must not catch what was meant for the one beyond it.
    EXPECT_EQ(canvas_.Pixel(59, 0), kWhite);
}

// ---- Text ----------------------------------------------------------------

class CanvasTextTest : public CanvasDrawingTest {
protected:
    // Replaces the base's preparation with a larger surface that has room for several lines and
    // for wrapping.
    void SetUp() override { PrepareCanvas(canvas_, 200, 80); }
};

TEST_F(CanvasTextTest, DrawTextStopsAtTheFirstLineBreak)
{
    const int lineHeight = canvas_.TextHeight(QStringLiteral("X"));
    // What follows the CR LF is dropped, not wrapped: the ink must stay above the height of one
    // line. A bare LF, further down, does start a second line.
    canvas_.DrawText(0, 0, QStringLiteral("Top\r\nBottom"), false);
    const QRect ink = InkBox(canvas_, kWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.bottom(), lineHeight);

    // The same text without a CR LF is drawn on two lines.
    PrepareCanvas(canvas_, 200, 80);
    canvas_.DrawText(0, 0, QStringLiteral("Top\nBottom"), false);
    EXPECT_GE(InkBox(canvas_, kWhite).bottom(), lineHeight);
}

TEST_F(CanvasTextTest, EmptyTextDrawsNothingButTakesThePen)
{
    canvas_.SetPenColor(kGreen);
    const QImage before = canvas_.Surface().copy();
    canvas_.DrawText(0, 0, QString(), false);
    // Before its first CR LF this text has nothing, so it counts as empty. Nothing is painted, yet
    // the call still makes the pen's green the canvas's fore colour, which later outlines may use.
    canvas_.DrawText(0, 0, QStringLiteral("\r\nhidden"), false);
    EXPECT_EQ(canvas_.Surface(), before);
    EXPECT_EQ(canvas_.ForeColor(), kGreen);
}

TEST_F(CanvasTextTest, TextIsDrawnInThePenColourFromItsCorner)
{
    canvas_.DrawText(40, 20, QStringLiteral("Ill"), true);
    const QRect ink = InkBox(canvas_, kWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 40);
    EXPECT_GE(ink.top(), 20);
    // A glyph begins a little to the right of its origin, so the ink may start up to 3 pixels
    // after 40 but never before it.
    EXPECT_LT(ink.left(), 40 + 4);
    // Some stem pixel is fully covered: exactly the pen colour.
    bool penPixel = false;
    for (int y = ink.top(); y <= ink.bottom() && !penPixel; ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            penPixel = penPixel || canvas_.Pixel(x, y) == kRed;
        }
    }
    EXPECT_TRUE(penPixel);
}

TEST_F(CanvasTextTest, WordBreakUnlessSingleLine)
{
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
    const int lineHeight = canvas_.TextHeight(QStringLiteral("X"));
    // From x 120 there are 80 pixels left on a canvas of 200, too few for this text, so it breaks
    // between words over three lines or more. With the last argument true it stays on one line and
    // is cut at the edge.
    canvas_.DrawText(120, 0, text, false);
    const QRect wrapped = InkBox(canvas_, kWhite);
    EXPECT_GE(wrapped.bottom(), 2 * lineHeight);
    EXPECT_LT(wrapped.right(), 200);

    PrepareCanvas(canvas_, 200, 80);
    canvas_.DrawText(120, 0, text, true);
    EXPECT_LT(InkBox(canvas_, kWhite).bottom(), lineHeight);
}

// Callers that lay out right to left work out the mirrored x themselves:
// the direction sets the reading order, never where the text goes.
TEST_F(CanvasTextTest, RightToLeftCanvasDrawsAtTheGivenX)
{
    canvas_.DrawText(20, 10, QStringLiteral("abc"), true);
    const QImage leftToRight = canvas_.Surface().copy();
    PrepareCanvas(canvas_, 200, 80);
    canvas_.SetRightToLeft(true);
    // The text is purely Latin, so the reading order changes nothing in it and the two surfaces
    // can be compared whole.
    canvas_.DrawText(20, 10, QStringLiteral("abc"), true);
    const QRect ink = InkBox(canvas_, kWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 20);
    EXPECT_LT(ink.left(), 24);
    EXPECT_EQ(canvas_.Surface(), leftToRight);
}

TEST_F(CanvasTextTest, OpaqueTextFillsItsBackgroundWithTheBackColour)
{
    canvas_.SetBackColor(kGreen);  // the surface stays white until drawn on
    // The blanks in front leave no ink near x 11, so the pixel at (11, 12) shows the background
    // alone: white while the font is transparent, the back colour once it is not. The pixel at x 9
    // lies before the text and must never be filled.
    canvas_.DrawText(10, 10, QStringLiteral("  x"), true);
    EXPECT_EQ(canvas_.Pixel(11, 12), kWhite);

    canvas_.SetFontTransparent(false);
    canvas_.DrawText(10, 10, QStringLiteral("  x"), true);
    EXPECT_EQ(canvas_.Pixel(11, 12), kGreen);
    EXPECT_EQ(canvas_.Pixel(9, 12), kWhite);
}

// A negative amount takes the marks the interface's locale writes before
// its minus: it then reads one way on canvases of either direction, the
// minus at the left after a left-to-right mark (Hebrew), at the right after
// an Arabic letter mark (Arabic).
TEST_F(CanvasTextTest, ANegativeAmountReadsOneWayOnCanvasesOfEitherDirection)
{
    const auto drawn = [this](const QString& text, bool rightToLeft, const QString& marks) {
        // The marks are shared state that the canvas reads while drawing. They are set for this
        // one picture and cleared right after, so no later drawing, here or in another test, picks
        // them up.
        FoundationUi().NegativeSignMarks = marks;
        PrepareCanvas(canvas_, 200, 80);
        canvas_.SetRightToLeft(rightToLeft);
        canvas_.DrawText(20, 10, text, true);
        FoundationUi().NegativeSignMarks.clear();
        return canvas_.Surface().copy();
    };
    const QString amount = QStringLiteral("-800.50");
    const QImage plain = drawn(amount, false, QString());
    // Without marks a right-to-left canvas moves the minus: what is fixed.
    ASSERT_NE(drawn(amount, true, QString()), plain);
    const QString hebrew = QStringLiteral("‎");
    const QString arabic = QStringLiteral("؜");
    EXPECT_EQ(drawn(amount, true, hebrew), plain);
    EXPECT_EQ(drawn(amount, false, hebrew), plain);
    // This form differs from the plain one but must in turn be the same on both canvases: the
    // marks decide the minus's side, the canvas does not.
    const QImage arabicForm = drawn(amount, false, arabic);
    EXPECT_NE(arabicForm, plain);
    EXPECT_EQ(drawn(amount, true, arabic), arabicForm);
    // Only a number's minus: a dash before words, and a text whose minus
    // stands later, are drawn as given.
    for (const QString& text : {QStringLiteral("-abc"), QStringLiteral("5-800")}) {
        // Both pictures come from a right-to-left canvas and differ in the marks alone, so
        // equality means that the marks were not inserted.
        EXPECT_EQ(drawn(text, true, arabic), drawn(text, true, QString())) << text.toStdString();
    }
}

// A CJK run comes from a taller face than the Latin one: the line keeps the
// Latin baseline, so Latin and CJK texts of one row stand on one line.
TEST_F(CanvasTextTest, ARunInATallerFaceKeepsTheSurfaceBaseline)
{
    // The Japanese interface puts its CJK face after the Latin ones.
    const QString before = Settings().LanguageName;
    // The language is read when the font name is set, where the list of faces is put together, so
    // it needs to be changed just around that call. It is restored at once because the settings
    // are shared.
    Settings().LanguageName = QStringLiteral("Japanese");
    canvas_.SetFontName(PinnedFontFamily());
    Settings().LanguageName = before;
    const QString latin = QStringLiteral("Hx");
    const QString mixed = latin + QStringLiteral("\u65b0\u898f");
    QTextLayout layout(mixed, canvas_.SurfaceFont());
    layout.beginLayout();
    // A line laid out by Qt itself, wide enough not to break, tells how tall the mixed text's
    // tallest face is.
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    const qreal lineAscent = line.ascent();
    // Without a face at least one pixel taller than the Latin one the baseline has no reason to
    // move, and the comparison below would pass without testing anything.
    if (lineAscent < QFontMetricsF(canvas_.SurfaceFont()).ascent() + 1) {
        GTEST_SKIP() << "no taller face draws the CJK run here";
    }
    // The strip holds just the Latin letters, over the full height. The CJK run begins to the
    // right of it, so the strip must look the same with and without that run.
    const QRect latinPart(10, 0, canvas_.TextWidth(latin), 80);
    canvas_.DrawText(10, 30, latin, true);
    const QImage alone = canvas_.Surface().copy(latinPart);
    canvas_.Cls();
    canvas_.DrawText(10, 30, mixed, true);
    EXPECT_EQ(canvas_.Surface().copy(latinPart), alone);
}

// What the screens' cut-text count rests on: a line that leaves its canvas
// is told with the whole box it needs, one that starts outside with no box.
TEST_F(CanvasTextTest, TheMeasureTellsTheBoxGivenAndTheBoxNeeded)
{
    struct Told {
        QRect box;
        QRect needed;
        QString line;
    };
    std::vector<Told> told;
    // The callback is static and so shared by all canvases. It refers to a local list, which is
    // why it must be taken off again before the test ends.
    OVCanvas::SetTextMeasure([&told](const OVCanvas&, const QRect& box, const QRect& needed, const QString& line) {
        told.push_back({box, needed, line});
    });
    const QString longLine = QStringLiteral("Standing orders and instalments");
    const int width = canvas_.TextWidth(longLine);
    ASSERT_GT(width, 60);
    canvas_.DrawText(10, 5, QStringLiteral("Fits"), true);
    // The line starts half its width before the right edge, so about half of it does not fit on
    // the canvas.
    canvas_.DrawText(200 - width / 2, 30, longLine, true);
    // This one may wrap: it breaks within the 180 pixels left of x 200, and the part after the CR
    // LF is neither drawn nor told.
    canvas_.DrawText(20, 35, longLine + QStringLiteral("\r\nnext"), false);
    canvas_.DrawText(210, 5, QStringLiteral("Outside"), true);
    // An empty callback switches the telling off; the drawing after it must add no fifth entry.
    OVCanvas::SetTextMeasure({});
    canvas_.DrawText(10, 5, QStringLiteral("Untold"), true);

    ASSERT_EQ(told.size(), 4u);
    // A QRect made from two corners includes both, so the box ends at (199, 79), the last pixel of
    // the 200 x 80 surface.
    EXPECT_EQ(told[0].box, QRect(QPoint(10, 5), QPoint(199, 79)));
    EXPECT_TRUE(told[0].box.contains(told[0].needed));
    EXPECT_EQ(told[1].box, QRect(QPoint(200 - width / 2, 30), QPoint(199, 79)));
    EXPECT_FALSE(told[1].box.contains(told[1].needed));
    // The box needed is given at full width although the canvas cuts the line, so a caller can
    // tell how much is missing.
    EXPECT_GE(told[1].needed.width(), width);
    // Wrapped into its box, the first line only, it fits.
    EXPECT_EQ(told[2].line, longLine);
    EXPECT_TRUE(told[2].box.contains(told[2].needed));
    // More than one line high: the text was really wrapped, not merely cut to the width.
    EXPECT_GT(told[2].needed.height(), canvas_.TextHeight(QStringLiteral("X")));
    EXPECT_TRUE(told[3].box.isEmpty());
    // The start lies 10 pixels past the edge, so no box is left to draw in. The needed one is
    // still placed at 210 and tells where the text would have been.
    EXPECT_EQ(told[3].needed.left(), 210);
    EXPECT_GE(told[3].needed.width(), canvas_.TextWidth(QStringLiteral("Outside")));
}

// ---- Pixel ratio -----------------------------------------------------------

TEST_F(CanvasDrawingTest, DenseScreensKeepTheLogicalGeometry)
{
    canvas_.DrawRectangle(3, 3, 1, 1);
    // The surface is rebuilt with twice the pixels in each direction, while sizes and coordinates
    // given to the canvas keep their logical meaning. What was drawn before is carried over.
    canvas_.SetSurfaceDevicePixelRatio(2.0);
    EXPECT_EQ(canvas_.MyWidth(), 60);
    EXPECT_EQ(canvas_.MyHeight(), 40);
    EXPECT_EQ(canvas_.Surface().width(), 120);
    EXPECT_EQ(canvas_.Pixel(3, 3), kRed);  // kept across the change

    canvas_.DrawRectangle(10, 10, 1, 1);
    EXPECT_EQ(canvas_.Pixel(10, 10), kRed);
    EXPECT_EQ(canvas_.Pixel(11, 10), kWhite);
    const QImage& surface = canvas_.Surface();
    // Logical pixel (10, 10) covers surface pixels 20 and 21 in both directions; 19 and 22 belong
    // to its neighbours and stay white.
    EXPECT_EQ(surface.pixel(20, 20), ColorToRgb(kRed));
    EXPECT_EQ(surface.pixel(21, 21), ColorToRgb(kRed));
    EXPECT_EQ(surface.pixel(22, 22), ColorToRgb(kWhite));
    EXPECT_EQ(surface.pixel(19, 19), ColorToRgb(kWhite));
}

// ---- A picture for the reviewer -------------------------------------------

TEST_F(CanvasDrawingTest, DemoCanvasRendersToPng)
{
    OVCanvas canvas;
    PrepareCanvas(canvas, 320, 200);
    canvas.Gradient();
    canvas.SetBrushColor(RGB(255, 255, 255));
    canvas.SetPenColor(RGB(0, 0, 0));
    canvas.DrawRoundRectangle(10, 40, 300, 150, 14);
    canvas.SetPenColor(RGB(255, 255, 255));
    canvas.DrawText(14, 10, QStringLiteral("Coinharbor canvas"), true);

    canvas.SetPenColor(RGB(0, 0, 0));
    canvas.SetBrushColor(RGB(255, 200, 0));
    canvas.DrawRectangle(20, 50, 60, 30);
    canvas.SetBrushColor(RGB(0, 160, 0));
    canvas.DrawEllipse(90, 50, 60, 30);
    canvas.SetBrushColor(RGB(200, 0, 0));
    canvas.DrawTriangle(160, 80, 190, 50, 220, 80);
    canvas.SetBrushColor(RGB(80, 80, 255));
    // The outline here comes in the fore colour left by the triangle before it, so moving this
    // call among the others can change its colour.
    canvas.DrawHorizontalParallelogram(230, 50, 30, 30, 10);
    canvas.SetBrushColor(RGB(160, 0, 160));
    canvas.DrawVerticalParallelogram(20, 95, 60, 30, 12);
    canvas.SetPenColor(RGB(0, 0, 255));
    canvas.DrawLine(90, 95, 150, 125);
    canvas.DrawHorizontalLine(128, 90, 150);
    canvas.DrawVerticalLine(155, 95, 128);
    canvas.SetBrushColor(RGB(255, 255, 160));
    canvas.SetPenColor(RGB(0, 0, 0));
    canvas.DrawRoundRectangle(165, 95, 135, 40, 10);
    canvas.DrawText(170, 100, QStringLiteral("Text wraps inside the canvas."), false);
    canvas.InvertRectangle(20, 140, 120, 40);
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            picture.setPixel(x, y, qRgb(x * 16, y * 16, 128));
        }
    }
    canvas.DrawImage(150, 145, 16, 16, picture, 0, 0, 0);
    canvas.DrawImageRaster(175, 145, 32, 32, picture, 0, 0, 0x8800C6);

    // The folder and the file in it are deleted when this object goes out of scope, so a run
    // leaves nothing behind by default.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("canvas_demo.png"));
    ASSERT_TRUE(canvas.Surface().save(path, "PNG"));
    // Naming a file in this environment variable keeps a copy of the picture to look at. When it
    // is unset or empty the step is skipped.
    const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG");
    if (!keep.isEmpty()) {
        EXPECT_TRUE(canvas.Surface().save(keep, "PNG"));
    }
    const QImage reread(path);
    ASSERT_EQ(reread.size(), QSize(320, 200));
    // PNG loses nothing, so exact colours can be expected. (0, 195) lies below the white panel,
    // which ends at y 189, in the gradient's first column. (21, 51) is one pixel inside the
    // outline of the rectangle at (20, 50), and (120, 65) is the centre of the ellipse: 90 + 30
    // and 50 + 15.
    EXPECT_EQ(RgbToColor(reread.pixel(0, 195)), RGB(0, 0, 240));
    EXPECT_EQ(RgbToColor(reread.pixel(21, 51)), RGB(255, 200, 0));
    EXPECT_EQ(RgbToColor(reread.pixel(120, 65)), RGB(0, 160, 0));
}

}  // namespace
