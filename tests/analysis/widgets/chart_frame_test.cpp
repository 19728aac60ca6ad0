// The bar charts' frame and bars on the program's main canvas, probed at
// the pixels their geometry gives.
#include "program_fixture.h"

#include "wiring/layer_wiring.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/chart_screens.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "foundation/widgets/canvas.h"
#include "shell/canvas_accessors.h"
#include "shell/shell_state.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kYellow = 0x00FFFF;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kBlue = 0xFF0000;

class ChartFrameTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallProgramLayers(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        Settings().ColorDisplay = true;
        Settings().BarColorIndex = 4;
        Settings().BarTopColorIndex = 2;
        Settings().ViewScalePercent = 100;
        Settings().ListPeriodStart = DateSerial(2026, 11, 1);
        Settings().ListPeriodEnd = DateSerial(2027, 10, 31);
        // The chart's bottom at y 200.
        LayoutMetrics().ListBottom = 220;
        Shell().CurrentScreenType = ShellScreen::CategoriesBar;
        ClearMainCanvas();
    }

    OVCanvas& Canvas() { return *Window().MainCanvas; }
    qint32 At(int x, int y) { return Canvas().Pixel(x, y); }

    // The texts the canvas drew while the call ran.
    QStringList TextsOf(const std::function<void()>& draw)
    {
        QStringList texts;
        QObject::connect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(),
                         [&texts](const QRect&, const QString& line) { texts << line; });
        draw();
        QObject::disconnect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(), nullptr);
        return texts;
    }

    static void SetSlots(std::initializer_list<double> values)
    {
        ResetAnalysisState();
        int slot = 1;
        for (const double v : values) {
            AnalysisState().ChartValues[std::size_t(slot++)] = v;
        }
    }
};

TEST_F(ChartFrameTest, ButtonsAxesAndTicks)
{
    ASSERT_EQ(ChartBottom(), 200);
    const int top = LayoutMetrics().ListTop;
    const int middle = ChartMiddle();
    EXPECT_EQ(middle, int(RoundHalfEven((top + 200) / 2.0)));
    const int axisEnd = Shell().ScreenSize.width() - 10;
    DrawBarChartFrame(200, true);
    // The raised scale button: yellow face, black plus; the lowering one
    // with its minus.
    EXPECT_EQ(At(8, middle - 7), kYellow);
    EXPECT_EQ(At(4, middle - 11), kBlack);
    EXPECT_EQ(At(5, middle - 13), kBlack);
    EXPECT_EQ(At(8, middle + 13), kYellow);
    EXPECT_EQ(At(4, middle + 9), kBlack);
    EXPECT_EQ(At(5, middle + 7), kYellow);
    // The time axis and its head; the value axis and its head.
    EXPECT_EQ(At(12, 200), kBlack);
    EXPECT_EQ(At(axisEnd - 1, 200), kBlack);
    EXPECT_EQ(At(axisEnd - 3, 203), kBlack);
    EXPECT_EQ(At(axisEnd - 3, 197), kBlack);
    EXPECT_EQ(At(13, 150), kBlack);
    EXPECT_EQ(At(11, 12), kBlack);
    EXPECT_EQ(At(15, 12), kBlack);
    // N = 20: a tick every 10 pixels from x 11, every 100 from x 8, the
    // axis's own from x 5.
    EXPECT_EQ(At(11, 190), kBlack);
    EXPECT_EQ(At(10, 190), kWhite);
    EXPECT_EQ(At(8, 100), kBlack);
    EXPECT_EQ(At(5, 200), kBlack);
    EXPECT_EQ(At(11, 195), kWhite);

    // N = 60: only the longer ticks.
    ClearMainCanvas();
    Settings().ViewScalePercent = 300;
    DrawBarChartFrame(200, true);
    EXPECT_EQ(At(11, 197), kWhite);
    EXPECT_EQ(At(8, 167), kBlack);
    EXPECT_EQ(At(7, 167), kWhite);

    // Without colour the buttons are white.
    ClearMainCanvas();
    Shell().DisplayColorLevel = [] { return 2; };
    DrawBarChartFrame(200, true);
    EXPECT_EQ(At(8, middle - 7), kWhite);
    EXPECT_EQ(At(4, middle - 11), kBlack);
}

TEST_F(ChartFrameTest, MonthTicksNumbersAndTheScaleLabel)
{
    const QStringList texts = TextsOf([] { DrawBarChartFrame(200, true); });
    // From November, every column ticked, the even ones numbered.
    EXPECT_EQ(texts, (QStringList{"11", "1", "3", "5", "7", "9", "18500"}));
    const int w = LayoutMetrics().MonthColumnWidth[0];
    for (int index = 0; index < 12; ++index) {
        const int x = w / 2 + 14 + index * w;
        EXPECT_EQ(At(x, 203), kBlack) << index;
    }
    struct Case {
        qint32 scale;
        const char* label;
    };
    for (const Case& c : {Case{10, "1850"}, Case{100, "18500"}, Case{150, "27750"}, Case{300, "55500"},
                          Case{1000, "185000"}, Case{2050, "370000"}}) {
        Settings().ViewScalePercent = c.scale;
        EXPECT_EQ(TextsOf([] { DrawScaleLabel(); }), QStringList{QString::fromLatin1(c.label)}) << c.scale;
    }
    // The forecast's label counts from its middle axis.
    Shell().CurrentScreenType = ShellScreen::Forecast;
    Settings().ViewScalePercent = 10;
    EXPECT_EQ(TextsOf([] { DrawScaleLabel(); }), QStringList{QString::number(10 * (ChartMiddle() - 15))});
}

TEST_F(ChartFrameTest, BarsSplitAtFiftyPixelsAndStopAtTheirLimits)
{
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const auto x = [w](int slot) { return (slot - 1) * w + 14 + 2; };
    const int top = LayoutMetrics().ListTop;
    SetSlots({4900, 5000, 5100, -1000, 1e9, 0});
    AnalysisState().ChartColumnCount = 12;
    DrawChartBars();
    // 49 and 50 pixels: one block in the bar colour.
    EXPECT_EQ(At(x(1), 199), kGreen);
    EXPECT_EQ(At(x(1), 151), kGreen);
    EXPECT_EQ(At(x(1), 150), kWhite);
    EXPECT_EQ(At(x(2), 150), kGreen);
    EXPECT_EQ(At(x(2), 149), kWhite);
    // 51: the top pixel in the top colour.
    EXPECT_EQ(At(x(3), 149), kBlue);
    EXPECT_EQ(At(x(3), 150), kGreen);
    EXPECT_EQ(At(x(3), 148), kWhite);
    // Downwards at most 3 pixels under the bottom.
    EXPECT_EQ(At(x(4), 200), kGreen);
    EXPECT_EQ(At(x(4), 202), kGreen);
    EXPECT_EQ(At(x(4), 203), kWhite);
    // Cut at the top of the list area.
    EXPECT_EQ(At(x(5), top), kBlue);
    EXPECT_EQ(At(x(5), top - 1), kWhite);
    // The bar is W - 1 wide.
    EXPECT_EQ(At((1 - 1) * w + 14, 199), kGreen);
    EXPECT_EQ(At((1 - 1) * w + 14 + w - 2, 199), kGreen);
    EXPECT_EQ(At((1 - 1) * w + 14 + w - 1, 199), kWhite);

    // A category of sign 2 turns the negative bar upwards; monochrome.
    ClearMainCanvas();
    AnalysisState().ChartCategorySign = 2;
    Shell().DisplayColorLevel = [] { return 2; };
    DrawChartBars();
    EXPECT_EQ(At(x(4), 190), kBlack);
    EXPECT_EQ(At(x(4), 189), kWhite);
    EXPECT_EQ(At(x(1), 200), kBlack);
    EXPECT_EQ(At(x(1), 203), kWhite);

    // A scale of 0 gives the tallest bar, cut at the list's top.
    ClearMainCanvas();
    AnalysisState().ChartCategorySign = 0;
    Settings().ViewScalePercent = 0;
    SetSlots({1});
    AnalysisState().ChartColumnCount = 12;
    DrawChartBars();
    EXPECT_EQ(At(x(1), top), kBlack);
}

TEST_F(ChartFrameTest, ForecastBarsShareTheMonthColumnAroundTheMiddle)
{
    Shell().CurrentScreenType = ShellScreen::Forecast;
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const int half = (w - 1) / 2;
    const int middle = ChartMiddle();
    SetSlots({1000, -2000, 0, 3000});
    AnalysisState().ChartColumnCount = 24;
    DrawChartBars();
    EXPECT_EQ(At(14, middle - 10), kGreen);
    EXPECT_EQ(At(14 + half - 1, middle - 10), kGreen);
    EXPECT_EQ(At(14 + half, middle - 10), kWhite);
    EXPECT_EQ(At(14 + half, middle + 19), kGreen);
    EXPECT_EQ(At(14 + half, middle + 20), kWhite);
    EXPECT_EQ(At(14 + w + half, middle - 30), kGreen);
    EXPECT_EQ(At(14 + w, middle - 1), kWhite);
}

TEST_F(ChartFrameTest, PeriodArrowsAreTheSharedGlyphs)
{
    DrawPeriodArrows(Canvas());
    const int y = LayoutMetrics().ListTop + 90;
    const int right = Shell().ScreenSize.width() - 12;
    EXPECT_EQ(At(3, y - 1), kBlack);
    EXPECT_EQ(At(10, y + 1), kBlack);
    EXPECT_EQ(At(2, y), kBlack);
    EXPECT_EQ(At(11, y), kWhite);
    EXPECT_EQ(At(right + 8, y), kBlack);
    EXPECT_EQ(At(right + 5, y - 3), kBlack);
    EXPECT_EQ(At(right - 1, y), kWhite);
}

TEST_F(ChartFrameTest, ScalePressesRedrawTheBarsAlsoAfterTheBottomEdgeMoved)
{
    Shell().CurrentScreenType = ShellScreen::CategoriesBar;
    SetSlots({10000});
    AnalysisState().ChartColumnCount = 12;
    RedrawChartFrame();
    const int x = LayoutMetrics().MonthColumnWidth[0] / 2 + 14;
    // 100 pixels high at a scale of 100.
    EXPECT_NE(At(x, 101), kWhite);
    EXPECT_EQ(At(x, 99), kWhite);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, ChartMiddle() - 10));
    Settle();
    EXPECT_EQ(Settings().ViewScalePercent, 200);
    EXPECT_NE(At(x, 151), kWhite);
    EXPECT_EQ(At(x, 140), kWhite);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, ChartMiddle() + 10));
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, ChartMiddle() + 10));
    Settle();
    EXPECT_EQ(Settings().ViewScalePercent, 90);

    // The list's bottom moved up: the buttons are drawn and found at the
    // new middle.
    LayoutMetrics().ListBottom = 160;
    Settings().ViewScalePercent = 100;
    RedrawChartFrame();
    const int middle = ChartMiddle();
    EXPECT_EQ(middle, int(RoundHalfEven((LayoutMetrics().ListTop + 140) / 2.0)));
    EXPECT_EQ(At(4, middle - 11), kBlack);
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(6, middle - 14));
    Settle();
    EXPECT_EQ(Settings().ViewScalePercent, 200);
    // Redrawn on the new bottom: 50 pixels high from y 140.
    EXPECT_NE(At(x, 91), kWhite);
    EXPECT_EQ(At(x, 89), kWhite);
}

TEST_F(ChartFrameTest, TheBusyTitleOfThePeriodTotalsAndItsSilentForm)
{
    Canvas().SetPenColor(0x123456);
    Canvas().SetBrushColor(0x123456);
    Canvas().DrawRectangle(0, 0, 300, 300);
    const int top = LayoutMetrics().ListTop;
    const QString title = GetResourceText(210, 2);
    ASSERT_FALSE(title.isEmpty());
    QList<QRect> boxes;
    QObject::connect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(),
                     [&boxes, title](const QRect& box, const QString& line) {
                         if (line == title) {
                             boxes << box;
                         }
                     });
    // Silent: nothing drawn (no totals table here either way).
    CalcPeriodTotals(DateSerial(2026, 1, 1), DateSerial(2026, 12, 31), 1, Canvas(), true);
    EXPECT_EQ(At(100, top + 50), 0x123456);
    EXPECT_TRUE(boxes.isEmpty());
    // Not silent: the area under the title line blanked, the title at 20.
    CalcPeriodTotals(DateSerial(2026, 1, 1), DateSerial(2026, 12, 31), 1, Canvas(), false);
    EXPECT_EQ(At(100, top + 50), kWhite);
    EXPECT_EQ(At(100, top - 1), 0x123456);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].x(), 20);
    EXPECT_EQ(boxes[0].y(), 30);
    // Right to left it ends at x 139.
    FoundationUi().RightToLeftLayout = true;
    DrawBusyTitle(title, Canvas());
    FoundationUi().RightToLeftLayout = false;
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1].x(), 139 - GetTextWidth(title));
    QObject::disconnect(&Canvas(), &OVCanvas::TextDrawn, &Canvas(), nullptr);
}

}  // namespace
