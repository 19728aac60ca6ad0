// The keypad: what each key does to the text per mode, a press feeding the
// window's text box, and the keys drawn on the real DetailedCanvas.
#include "detail_fixture.h"

#include "detail/detail_keypad.h"
#include "detail/detail_paint.h"
#include "detail/detail_state.h"

#include "foundation/clock.h"
#include "foundation/color_values.h"
#include "foundation/widgets/canvas.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    int mode;
    int column;
    int row;
    int year;
    QString text;
    int caret;
    QString expectedText;
    int expectedCaret;
};

class KeypadKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeypadKeys, TextAndCaret)
{
    const KeyCase& k = GetParam();
    QString text = k.text;
    int caret = k.caret;
    ApplyKeypadKey(k.mode, k.column, k.row, k.year, text, caret);
    EXPECT_EQ(text, k.expectedText);
    EXPECT_EQ(caret, k.expectedCaret);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KeypadKeys,
    ::testing::Values(
        KeyCase{"DigitAtTheCaret", 2, 2, 2, 2026, "12", 0, "912", 1},
        KeyCase{"DigitAtTheEnd", 1, 1, 1, 2026, "12", 2, "125", 3},
        KeyCase{"Zero", 2, 3, 2, 2026, "7", 1, "70", 2},
        KeyCase{"PointFirst", 1, 3, 1, 2026, "12", 2, "12.", 3},
        KeyCase{"SecondPointIsTheSign", 1, 3, 1, 2026, "12.", 3, "-12.", 4},
        KeyCase{"SignOffAgain", 1, 3, 1, 2026, "-12.", 4, "12.", 3},
        KeyCase{"ClearLastCharacter", 1, 3, 0, 2026, "123", 1, "12", 1},
        KeyCase{"ClearOnEmpty", 1, 3, 0, 2026, "", 0, "", 0},
        KeyCase{"ClearEntryInWholeNumbers", 2, 3, 1, 2026, "345", 2, "", 0},
        KeyCase{"Month", 3, 2, 2, 2026, "5", 1, "11", 2},
        KeyCase{"FirstMonth", 3, 0, 0, 2026, "", 0, "1", 1},
        KeyCase{"YearSixOn", 4, 2, 1, 2026, "", 0, "2032", 4},
        KeyCase{"YearPast2099", 4, 3, 1, 2098, "2098", 4, "2105", 4},
        KeyCase{"UnknownModeLeavesTheText", 5, 0, 0, 2026, "8", 1, "8", 1}),
    [](const auto& info) { return std::string(info.param.name); });

class KeypadTest : public DetailTest {
protected:
    static constexpr qint32 kBack = RGB(0, 128, 0);

    void SetUp() override
    {
        DetailTest::SetUp();
        Shell().DisplayColorLevel = [] { return 24; };
        ClearCanvas();
    }

    static void ClearCanvas()
    {
        OVCanvas& c = DetailCanvas();
        c.SetBrushStyle(0);
        c.SetBrushColor(kBack);
        c.SetPenColor(kBack);
        c.DrawRectangle(0, 0, c.MyWidth(), c.MyHeight());
    }

    static qint32 At(int x, int y) { return DetailCanvas().Pixel(x, y); }

    // The dark label pixels (black, or nearly where the text is smoothed)
    // of the key box at (x, y), 50 x 40: their count and the middle of
    // their columns.
    static int LabelPixels(int x, int y, double& middle)
    {
        int count = 0;
        int first = 1 << 20;
        int last = -1;
        for (int px = x; px < x + 50; ++px) {
            for (int py = y; py < y + 40; ++py) {
                const qint32 colour = At(px, py);
                const bool dark = (colour & 0xFF) < 100 && ((colour >> 8) & 0xFF) < 100 &&
                                  ((colour >> 16) & 0xFF) < 100;
                if (dark) {
                    ++count;
                    first = std::min(first, px);
                    last = std::max(last, px);
                }
            }
        }
        middle = (first + last) / 2.0;
        return count;
    }
};

// A box of 200 x 120 at (20, 40): keys of 50 x 40, ellipses from +4 with
// 42 x 32, so the key's inside left at +12 and its left tip at +4, +20.
TEST_F(KeypadTest, KeysByModeWithFunctionKeysInGrey)
{
    struct Probe {
        int mode;
        int column;
        int row;
        qint32 fill;  // kBack: no key there
    };
    const qint32 grey = Shell().LightGreyColor;
    const qint32 white = RGB(255, 255, 255);
    for (const Probe& p : {Probe{1, 0, 0, white}, Probe{1, 3, 0, grey}, Probe{1, 3, 1, grey},
                           Probe{1, 3, 2, white}, Probe{2, 3, 1, grey}, Probe{3, 3, 0, white},
                           Probe{3, 3, 2, white}, Probe{4, 3, 1, white}, Probe{4, 0, 2, kBack}}) {
        SCOPED_TRACE(testing::Message() << p.mode << " " << p.column << "," << p.row);
        ClearCanvas();
        DrawKeypad(p.mode, 20, 40, 220, 160);
        const int x = 20 + 50 * p.column;
        const int y = 40 + 40 * p.row;
        EXPECT_EQ(At(x + 12, y + 20), p.fill);
        EXPECT_EQ(At(x + 1, y + 1), kBack);  // outside the ellipse
        double middle = 0;
        const int label = LabelPixels(x, y, middle);
        if (p.fill == kBack) {
            EXPECT_EQ(label, 0);
        } else {
            EXPECT_GT(label, 0);
            EXPECT_NEAR(middle, x + 25, 3.0);
        }
    }
    SaveCanvasPicture(QStringLiteral("keypad_years.png"));
}

TEST_F(KeypadTest, TheOutlineIsDarkGreyWithoutColours)
{
    for (const int level : {24, 2}) {
        ClearCanvas();
        Shell().DisplayColorLevel = [level] { return level; };
        DrawKeypad(2, 20, 40, 220, 160);
        // The left tip of the first key's ellipse.
        EXPECT_EQ(At(24, 60), level > 2 ? RGB(255, 255, 255) : Shell().DarkGreyColor) << level;
    }
    SaveCanvasPicture(QStringLiteral("keypad_whole_numbers.png"));
}

TEST_F(KeypadTest, APressTypesIntoTheTextBoxOfTheKeypadField)
{
    QPlainTextEdit* box = Window().AFTextboxDetailed;
    ASSERT_NE(box, nullptr);
    // The keypad field holds "4"; its box is not shown yet.
    Fld(245).Text = QStringLiteral("4");
    Fld(245).Left = 20;
    Fld(245).Right = 120;
    box->hide();
    DetailState().DetailFocus[0] = 3;

    KeypadInput(1, 1, 0);  // 2
    KeypadInput(1, 3, 1);  // the point
    KeypadInput(1, 3, 1);  // the sign

    EXPECT_EQ(DetailState().DetailFocus[0], 245);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("-42."));
    EXPECT_EQ(box->textCursor().position(), 4);
}

}  // namespace
