// Measured texts drawn on canvases and labels, in the main window's font.
#include <QFontMetricsF>
#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"

namespace {

class TextDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFoundationUiState();
        FoundationUiState& ui = FoundationUi();
        ui.MainWindowFont = QFont(PinnedFontFamily());
        ui.MainWindowFont.setPointSizeF(11.25);  // the canvases' surface font size
        ui.TextHeight = 16;
        ui.EditRowHeight = 27;
        PrepareCanvas(canvas_, 200, 120);
    }

    // The pixels x of the given row that carry the colour.
    std::vector<int> Run(int y, qint32 colour) const
    {
        std::vector<int> xs;
        for (int x = 0; x < canvas_.MyWidth(); ++x) {
            if (canvas_.Pixel(x, y) == colour) {
                xs.push_back(x);
            }
        }
        return xs;
    }

    OVCanvas canvas_;
};

// What the program measures is what a canvas in the same font draws.
TEST_F(TextDrawingTest, MeasuresAgreeWithACanvasInTheSameFont)
{
    const QString text = QStringLiteral("Balance at a date");
    EXPECT_EQ(canvas_.TextWidth(text), GetTextWidth(text));
    EXPECT_EQ(canvas_.TextHeight(QStringLiteral("x")), GetCurrentFontTextHeight(QStringLiteral("x")));
    EXPECT_EQ(canvas_.TextHeight(QStringLiteral("one\r\ntwo")), GetFontTextHeight(7, QStringLiteral("one\r\ntwo")));
}

TEST_F(TextDrawingTest, NothingHappensForEmptyTextsAndNarrowBoxes)
{
    const QImage before = canvas_.Surface().copy();
    for (const int boxWidth : {-1, 0, 7}) {
        int y = 10;
        DrawWrappedText(canvas_, y, boxWidth, 0, 0, true, QStringLiteral("some words"), kRed, 0);
        EXPECT_EQ(y, 10) << "box width " << boxWidth;
    }
    int y = 10;
    DrawWrappedText(canvas_, y, 150, 0, 0, true, QString(), kRed, 0);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(canvas_.Surface(), before);
}

TEST_F(TextDrawingTest, OneLineAdvancesByTheTextHeight)
{
    int y = 5;
    DrawWrappedText(canvas_, y, 190, 0, 2, false, QStringLiteral("Short"), kGreen, 0);
    EXPECT_EQ(y, 5 + 16);
    const QRect ink = InkBox(canvas_, kWhite);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 3);
    EXPECT_GE(ink.top(), 5 + 2);  // the line gap
    EXPECT_EQ(canvas_.PenColor(), kGreen);
}

TEST_F(TextDrawingTest, WordsWrapOneLineAtATime)
{
    // Room for one word (with its blank) but never two.
    const int word = canvas_.TextWidth(QStringLiteral("abcd "));
    int y = 0;
    DrawWrappedText(canvas_, y, word + 6, 10, 0, true, QStringLiteral("abcd abcd abcd"), kRed, 0);
    EXPECT_EQ(y, 3 * 16);
    // Each line is underlined from x = box x + 3 for its own width.
    const std::vector<int> first = Run(15, kRed);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 13);
    EXPECT_EQ(first.back(), 13 + word - 1);
    const std::vector<int> last = Run(2 * 16 + 15, kRed);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), 13 + canvas_.TextWidth(QStringLiteral("abcd")) - 1);

    // Both words fit: one line.
    int y2 = 0;
    DrawWrappedText(canvas_, y2, canvas_.TextWidth(QStringLiteral("aaaa bbbb")) + 6, 0, 0, false,
                    QStringLiteral("aaaa bbbb"), kRed, 0);
    EXPECT_EQ(y2, 16);
}

TEST_F(TextDrawingTest, MeasuringFromMinusTenThousandDrawsNothing)
{
    const QImage before = canvas_.Surface().copy();
    const int word = canvas_.TextWidth(QStringLiteral("abcd "));
    int y = -10000;
    DrawWrappedText(canvas_, y, word + 6, 0, 0, true, QStringLiteral("abcd abcd abcd abcd"), kRed, 0);
    EXPECT_EQ(y, -10000 + 4 * 16);
    EXPECT_EQ(canvas_.Surface(), before);
}

TEST_F(TextDrawingTest, LinesBelowTheBottomLimitAreLaidOutNotDrawn)
{
    // Canvas 120 high, bottom margin 20: a line is drawn only while
    // y + gap + 16 - 1 < 100.
    const QImage before = canvas_.Surface().copy();
    int y = 85;
    DrawWrappedText(canvas_, y, 190, 0, 0, true, QStringLiteral("Below"), kRed, 20);
    EXPECT_EQ(y, 85 + 16);
    EXPECT_EQ(canvas_.Surface(), before);

    y = 84;
    DrawWrappedText(canvas_, y, 190, 0, 0, true, QStringLiteral("Inside"), kRed, 20);
    EXPECT_EQ(y, 84 + 16);
    EXPECT_FALSE(Run(84 + 15, kRed).empty());
}

TEST_F(TextDrawingTest, WordWiderThanTheBoxBreaksBetweenCharacters)
{
    const QString word = QStringLiteral("Supercalifragilistic");
    const int usable = canvas_.TextWidth(QStringLiteral("Super"));
    int y = 0;
    DrawWrappedText(canvas_, y, usable + 6, 0, 0, true, word, kRed, 0);
    EXPECT_GE(y, 3 * 16);

    // The first line holds the characters whose widths, one by one, add up
    // to no more than the usable width.
    int sum = 0;
    int count = 0;
    while (count < word.size() && sum + canvas_.TextWidth(word.mid(count, 1)) <= usable) {
        sum += canvas_.TextWidth(word.mid(count, 1));
        ++count;
    }
    ASSERT_GT(count, 0);
    ASSERT_LT(count, word.size());
    const std::vector<int> underline = Run(15, kRed);
    ASSERT_FALSE(underline.empty());
    EXPECT_EQ(underline.front(), 3);
    EXPECT_EQ(underline.back(), 3 + sum - 1);
}

TEST_F(TextDrawingTest, NoCharacterFitsUntilTheCoordinateLimit)
{
    // Usable width 2: no character fits; the layout runs to the limit
    // 32700 - 2 * 16 - 0 and stops there.
    int y = 0;
    DrawWrappedText(canvas_, y, 8, 0, 0, false, QStringLiteral("W"), kRed, 0);
    EXPECT_EQ(y, 32672);  // the first multiple of 16 at or above 32668

    // Without a line height that would never end.
    FoundationUi().TextHeight = 0;
    y = 0;
    DrawWrappedText(canvas_, y, 8, 0, 0, false, QStringLiteral("W"), kRed, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(TextDrawingTest, RightToLeftLinesEndThreePixelsInsideTheBox)
{
    FoundationUi().RightToLeftLayout = true;
    int y = 0;
    DrawWrappedText(canvas_, y, 120, 40, 0, true, QStringLiteral("Wide"), kRed, 0);
    const std::vector<int> underline = Run(15, kRed);
    ASSERT_FALSE(underline.empty());
    EXPECT_EQ(underline.back(), 40 + 120 - 4);
    EXPECT_EQ(underline.front(), 40 + 120 - 3 - canvas_.TextWidth(QStringLiteral("Wide")));
}

TEST_F(TextDrawingTest, TitleBoxWithTitleStrip)
{
    FoundationUi().CurrentFont = 77;
    FoundationUi().RightToLeftLayout = true;
    const qint32 frame = RGB(0, 0, 128);
    DrawTitleBox(canvas_, frame, kWhite, QStringLiteral("Options"), 0, 199, 100, 4, false);

    // The rounded outline (0, 0)-(199, 99) and the strip (1, 1)-(199, 27).
    EXPECT_EQ(canvas_.Pixel(100, 0), frame);
    EXPECT_EQ(canvas_.Pixel(0, 50), frame);
    EXPECT_EQ(canvas_.Pixel(199, 50), frame);
    EXPECT_EQ(canvas_.Pixel(100, 99), frame);
    EXPECT_EQ(canvas_.Pixel(0, 0), kWhite);
    EXPECT_EQ(canvas_.Pixel(100, 50), kWhite);
    EXPECT_EQ(canvas_.Pixel(190, 26), frame);
    EXPECT_EQ(canvas_.Pixel(190, 27), frame);
    EXPECT_EQ(canvas_.Pixel(190, 28), kWhite);

    // The caption in white from x = margin + 7, within the strip.
    const QRect caption = InkBox(canvas_, frame, QRect(1, 1, 198, 27)) & QRect(0, 0, 150, 28);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.left(), 11);
    EXPECT_LE(caption.left(), 13);
    EXPECT_GE(caption.top(), ((27 - 1) - GetFontTextHeight(0, QStringLiteral("Options"))) / 2);

    EXPECT_EQ(canvas_.CurrentFont(), 77);
    EXPECT_TRUE(canvas_.RightToLeft());
    EXPECT_FALSE(canvas_.WindowShape().contains(QPoint(0, 0)));
    EXPECT_TRUE(canvas_.WindowShape().contains(QPoint(100, 0)));
}

TEST_F(TextDrawingTest, FilledTitleBoxHasGradientGroundAndInnerBox)
{
    const qint32 frame = RGB(0, 0, 128);
    const qint32 inner = RGB(250, 250, 240);
    DrawTitleBox(canvas_, frame, inner, QStringLiteral("Step"), 2, 199, 100, 0, true);
    EXPECT_EQ(canvas_.Pixel(1, 60), RGB(0, 0, 239));  // gradient column 1 of 200
    EXPECT_EQ(canvas_.Pixel(0, 60), frame);            // the outline
    EXPECT_EQ(canvas_.Pixel(100, 60), inner);          // inside (4, 27, 193, 69)
    EXPECT_EQ(canvas_.Pixel(3, 60), RGB(0, 0, 238));
    EXPECT_EQ(canvas_.Pixel(100, 26), RGB(0, 0, 200)); // above the inner box: the gradient
    EXPECT_EQ(canvas_.BrushColor(), frame);
    EXPECT_EQ(canvas_.BrushStyle(), 0);
    EXPECT_EQ(canvas_.PenColor(), 0xFFFFFF);

    // Centred caption from (width - text width) / 2: the leftmost light
    // pixel on the blue ground.
    const int x = (199 - GetTextWidth(QStringLiteral("Step"))) / 2;
    int leftmost = -1;
    for (int column = 1; column < 199 && leftmost < 0; ++column) {
        for (int row = 1; row < 27; ++row) {
            if ((canvas_.Pixel(column, row) & 0xFF) > 128) {
                leftmost = column;
                break;
            }
        }
    }
    ASSERT_GE(leftmost, 0);
    EXPECT_LE(std::abs(leftmost - x), 2);
}

TEST_F(TextDrawingTest, RightAlignedCaption)
{
    const qint32 frame = RGB(0, 0, 128);
    const int textWidth = GetTextWidth(QStringLiteral("Help"));
    DrawTitleBox(canvas_, frame, kWhite, QStringLiteral("Help"), 1, 199, 100, 5, false);
    const QRect caption = InkBox(canvas_, frame, QRect(2, 2, 196, 24));
    ASSERT_FALSE(caption.isEmpty());
    const int x = 199 - 5 - textWidth - 8;
    EXPECT_GE(caption.left(), x);
    EXPECT_LE(caption.right(), x + textWidth);
}

TEST_F(TextDrawingTest, CentredLabel)
{
    FoundationUi().CenterX = 182;
    QLabel label;
    label.resize(10, 21);
    // A label in a larger font than the window measures in is as wide as
    // its own text, so none of the text falls outside the frame.
    QFont larger = FoundationUi().MainWindowFont;
    larger.setPointSize(14);
    label.setFont(larger);
    const QString text = QStringLiteral("Updating Payments.pdb");
    ShowCenteredLabel(label, text);
    const int width = qRound(QFontMetricsF(larger, &label).horizontalAdvance(text)) + 4;
    EXPECT_GT(width, GetTextWidth(text) + 4);
    EXPECT_LE(label.sizeHint().width(), label.width());
    EXPECT_EQ(label.text(), text);
    EXPECT_NEAR(label.width(), width, 1);
    EXPECT_EQ(label.y(), 70);
    EXPECT_EQ(label.height(), 21);
    EXPECT_LE(std::abs(label.x() - (182 - label.width() / 2.0)), 0.5);
    EXPECT_EQ(label.frameShape(), QFrame::Box);
    EXPECT_EQ(label.lineWidth(), 1);
    EXPECT_TRUE(label.isHidden());
}

}  // namespace
