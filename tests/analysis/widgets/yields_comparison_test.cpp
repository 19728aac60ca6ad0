/*
 * Drives the fund yields comparison chart and the single-fund yield bars against small
 * hand-written tables, then checks the pixels, texts, tips, lists and timers that result. A
 * typical test puts funds into chart slots, draws, recomputes the layout with the program's own
 * geometry functions and samples points inside the expected faces. Drawing has to come before the
 * geometry is asked for, because the number of slots is read from the analysis state. Settings,
 * screen type and selections live in state records shared with the program, so the fixture's
 * set-up has to put them in place before a test draws or presses.
 */
#include "chart_test_support.h"

#include "fund_table_support.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/widgets/fund_yield_bars.h"
#include "analysis/widgets/yields_comparison.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/rounding.h"
#include "datastore/table_access.h"
#include "platform/ui/messagebox.h"
#include "foundation/site_address.h"
#include "foundation/clock.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/widgets_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace {

namespace db = AFCoreDatabase;

using chart_test::Has;
using chart_test::TextsOn;
using fund_fixture::Yield;

// Colours keep blue in the high byte and red in the low one, so 0xFF0000 is blue here and not the
// red it would be in a web colour.
constexpr qint32 kBlue = 0xFF0000;
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kWhite = 0xFFFFFF;

using fund_fixture::EveryYear;

// Stands the program on the comparison screen with a known set of funds. The fund choices are one
// flat array in which the slots of fund type 1 lie three entries apart, starting at index 0: slot
// 3 is index 6 and slot 8 is index 21, the indexes the tests check directly.
class YieldsComparisonTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the table writes and state changes below need the
        // program it prepares.
        ChartProgramTest::SetUp();
        fund_fixture::WriteInstitutions({{10, QStringLiteral("Harbor")}, {20, QStringLiteral("Beacon")}});
        // Each row is fund id, fund type, institution id and name. Nine funds have type 1, the
        // number the list test counts, and 154 alone has type 2. Adding a fund here changes that
        // count and possibly the first name in the sorted list.
        fund_fixture::WriteFunds({
            {101, 1, 20, QStringLiteral("Beacon Steady")},
            {106, 1, 10, QStringLiteral("Harbor Falling")},
            {120, 1, 10, QStringLiteral("Harbor New")},
            {153, 1, 10, QStringLiteral("Harbor Gold")},
            {253, 1, 20, QStringLiteral("Beacon Partial")},
            {256, 1, 20, QStringLiteral("Beacon Twin")},
            {326, 1, 10, QStringLiteral("Harbor Small")},
            {444, 1, 20, QStringLiteral("Beacon Flat")},
            {486, 1, 10, QStringLiteral("Harbor Empty")},
            {154, 2, 20, QStringLiteral("Beacon Study")},
        });
        // A fund with the same yield in every year ends at that yearly factor to the seventh
        // power, which is what the tests compute: 0.10 gives 1.1^7, about 1.949, and -0.05 gives
        // 0.95^7, about 0.698.
        QList<Yield> yields;
        yields << EveryYear(153, 0.10f) << EveryYear(101, 0.05f) << EveryYear(106, -0.05f)
               << EveryYear(256, 0.10f) << EveryYear(444, 0.0f) << EveryYear(326, 0.02f) << EveryYear(154, 0.03f);
        // One year alone is partial data, which the chart marks and does not draw as a bar. Fund
        // 486 gets no record at all, the case of no data.
        yields << Yield{253, 2001, 0.1f} << Yield{120, 2003, 0.1f};
        fund_fixture::WriteYields(yields);
        // The filters and the screen type are set straight in the state, so a test can call the
        // drawing and press functions without switching screens. The menu test sets another screen
        // type first to go through the real switch.
        ListFilterValues().YieldsCountry = kYieldsChartCountry;
        ListFilterValues().YieldsFundType = 1;
        Shell().CurrentScreenType = ShellScreen::YieldsComparison;
        Shell().CurrentScreenSubType = 1;
    }

    // Slot n of fund type 1 holds the fund.
    void Put(int slot, qint32 fund) { Window().YieldsFundChoices[std::size_t((slot - 1) * 3)] = fund; }

    // The window as wide as gives the drawing area this many slots.
    void WidenTo(int width)
    {
        Window().resize(width, 640);
        Settle();
    }

    qint32 Pixel(int x, int y) const { return MainWindow()->MainCanvas->Pixel(x, y); }

    YieldsChartGeometry Geometry(double best) const
    {
        // Uses the present drawing area and slot count, so call it after DrawYieldsComparison and
        // again after a resize. The best factor sets the vertical scale: with a different one than
        // the chart was drawn with, the computed bar tops do not match the pixels.
        const QSize area = Shell().ScreenSize;
        return ComparisonGeometry(area.width(), area.height(), AnalysisState().YieldsBarCount, best);
    }

    // The banner as a tick leaves it: "" hidden or empty, else which tip by
    // its place.
    QString BannerShown() const
    {
        // The banner is told apart by its vertical place and not by its text, so moving a tip in
        // the program means changing the matching formula below. The baseline compared with is the
        // one the last drawing stored.
        const OVCanvas* banner = MainWindow()->InstructionsCanvas;
        if (banner->isHidden() || banner->width() == 0) {
            return QString();
        }
        const int top = banner->y();
        const int canvasTop = MainWindow()->MainCanvas->y();
        // The place is held at 0 when the canvas lies less than 3 pixels from the top: a canvas at
        // 2 puts the tip at 0, not at -1.
        if (top == std::max(canvasTop - 3, 0)) {
            return QStringLiteral("type");
        }
        if (top == AnalysisState().YieldsChartBaseline) {
            return QStringLiteral("pick");
        }
        if (top == canvasTop + LayoutMetrics().ListBottom - 25 + 5) {
            return QStringLiteral("calculator");
        }
        return QStringLiteral("elsewhere");
    }

    // The list's row of the fund pressed as the user presses it.
    void PressFundRow(qint32 fund)
    {
        // The list must already be open and filled. Rows are found by the number stored with them
        // and not by their text, so the same helper also presses a fund type in the type selector.
        QListWidget* list = Window().LS[0];
        const platform::ListControl& rows = Window().PopupList(0);
        int row = -1;
        for (int i = 0; i < rows.count(); ++i) {
            if (rows.itemData(i) == fund) {
                row = i;
            }
        }
        // A fatal check inside a helper leaves only the helper. The calling test goes on, and its
        // own checks then fail as well.
        ASSERT_GE(row, 0) << "fund " << fund << " not listed";
        // The click goes to the viewport, since item rectangles are given in its coordinates and
        // the viewport is the widget that receives mouse events in a Qt list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        Settle();
    }

    // Null both when no tip is up and when the tip window is of another type, because qobject_cast
    // passes a null pointer through.
    const BalloonTip* Tip() const { return qobject_cast<const BalloonTip*>(FoundationWidgets().ToolTipWindow.data()); }
};

TEST_F(YieldsComparisonTest, EightSlotsPaintFloorFacesBestBlueAndTheFallingFundBelowTheBaseline)
{
    WidenTo(900);
    Put(1, 153);  // 1.1^7, the best
    Put(2, 101);
    Put(3, 253);  // partial
    Put(4, 106);  // below 1
    Put(5, 256);  // the same factor as slot 1
    Put(6, 444);  // exactly 1.0
    Put(7, 326);
    Put(8, 120);  // group 1, partial
    const auto texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    ASSERT_EQ(AnalysisState().YieldsBarCount, 8);
    // The seventh power of the float 1.1f and not of the double 1.1, so the expected factor starts
    // from the same single-precision yield the table was given.
    const double best = std::pow(1.1f, 7);
    const YieldsChartGeometry g = Geometry(best);
    const int b = g.Baseline;
    const int w = g.SlotWidth;
    const int u = g.Margin;
    // Narrower slots shorten the value texts and drop names, so the text checks further down would
    // fail for a reason unrelated to the bars.
    ASSERT_GE(w, 100) << "the test expects the widest value texts and whole names";
    EXPECT_EQ(AnalysisState().YieldsChartBaseline, b);

    // The grey floor between the first two bars.
    EXPECT_EQ(Pixel(w, b - 5), Shell().LightGreyColor);
    // Slot 1: front face blue, side face dark grey, top face light grey.
    const int top1 = b - ComparisonBarHeight(best, g.Scale);
    EXPECT_EQ(Pixel(u + 20, (top1 + b) / 2), kBlue);
    EXPECT_EQ(Pixel(w - 3 * u + 2, (top1 + b) / 2), Shell().DarkGreyColor);
    EXPECT_EQ(Pixel(u + 20, top1 - 3), Shell().LightGreyColor);
    // Slot 5 has the same factor: green, only the first is best.
    EXPECT_EQ(Pixel(4 * w + u + 20, (top1 + b) / 2), kGreen);
    // Slot 2 green.
    const int top2 = b - ComparisonBarHeight(std::pow(1.05f, 7), g.Scale);
    EXPECT_EQ(Pixel(w + u + 20, (top2 + b) / 2), kGreen);
    // Slot 4 below 1: no body, its top face below the baseline.
    const int e4 = ComparisonBarHeight(std::pow(0.95f, 7), g.Scale);
    // The height of a factor below 1 is negative, so subtracting it puts the top face under the
    // baseline. At least 20 pixels are needed to leave white space between the two for the sample
    // point below.
    ASSERT_LT(e4, -20);
    const int top4 = b - e4;
    EXPECT_EQ(Pixel(3 * w + u + 20, top4 - 3), Shell().LightGreyColor);
    // The two eights cancel, which leaves the point halfway between the baseline and the hanging
    // top face. White there shows that no body joins them.
    EXPECT_EQ(Pixel(3 * w + u + 20, (b + 8 + top4 - 8) / 2), kWhite);

    // Value texts of complete data; marks for partial data, none and 1.0.
    EXPECT_TRUE(Has(texts, ComparisonValueText(best, w)));
    // 1.1^7 is 1.9487, a gain of 94.87 % over the whole period. The literal pins the format, which
    // the check above cannot do as it calls the program's own formatter.
    EXPECT_TRUE(Has(texts, QStringLiteral("94.87%")));
    EXPECT_FALSE(Has(texts, QStringLiteral("0%")));
    // The whole text is compared, so the footnote, which starts with the same mark and a space, is
    // not counted among the marks.
    const int marks4 = int(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == "*4"; }));
    EXPECT_EQ(marks4, 2) << "the partial fund and the flat one";
    EXPECT_TRUE(Has(texts, QStringLiteral("*1")));
    // Footnotes only for the marks used.
    const auto startsWith = [&texts](const char* head) {
        return std::any_of(texts.begin(), texts.end(),
                           [head](const auto& t) { return t.first.startsWith(QLatin1String(head)); });
    };
    EXPECT_TRUE(startsWith("*1 "));
    EXPECT_TRUE(startsWith("*4 "));
    EXPECT_FALSE(startsWith("*2 "));
    EXPECT_FALSE(startsWith("*3 "));
    // Institutions and names under the baseline.
    EXPECT_TRUE(Has(texts, QStringLiteral("Harbor")));
    EXPECT_TRUE(Has(texts, QStringLiteral("Beacon")));
    EXPECT_TRUE(Has(texts, QStringLiteral("Harbor Gold")));
    SaveWindowPicture(QStringLiteral("yields_comparison_8_slots.png"));
}

TEST_F(YieldsComparisonTest, NarrowSlotsDrawFlatBarsAndNoNames)
{
    Put(1, 153);
    Put(2, 101);
    // Written straight into the state, so the window itself keeps its size. Two slots in 30 pixels
    // are 15 each, the width asserted below.
    Shell().ScreenSize.setWidth(30);
    const auto texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    ASSERT_EQ(AnalysisState().YieldsBarCount, 2);
    const YieldsChartGeometry g = Geometry(std::pow(1.1f, 7));
    ASSERT_EQ(g.SlotWidth, 15);
    const int top1 = g.Baseline - ComparisonBarHeight(std::pow(1.1f, 7), g.Scale);
    EXPECT_EQ(Pixel(g.Margin + 5, (top1 + g.Baseline) / 2), kBlue);
    EXPECT_NE(Pixel(g.Margin + 5, top1 - 3), Shell().LightGreyColor) << "a flat bar has no top face";
    EXPECT_FALSE(Has(texts, QStringLiteral("Harbor")));
    SaveWindowPicture(QStringLiteral("yields_comparison_2_slots.png"));
}

TEST_F(YieldsComparisonTest, AnotherCountryShowsTheFrameOnly)
{
    WidenTo(900);
    // Any country other than the chart's own leaves the frame without floor, bars and names,
    // though the yields are still in the table. The fund type filter must come through the drawing
    // unchanged.
    ListFilterValues().YieldsCountry = 1;
    const auto texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    const YieldsChartGeometry g = Geometry(std::pow(1.1f, 7));
    EXPECT_EQ(Pixel(g.SlotWidth, g.Baseline - 5), kWhite) << "no floor";
    EXPECT_FALSE(Has(texts, QStringLiteral("Harbor")));
    EXPECT_EQ(ListFilterValues().YieldsFundType, 1);
    EXPECT_TRUE(Window().AFTimerInstructions.Enabled()) << "the banner runs on every country";
}

TEST_F(YieldsComparisonTest, ChartPressSelectsTheSlotAndListsTheFundsOfTheType)
{
    WidenTo(900);
    Put(3, 253);
    DrawYieldsComparison();
    const int width = Shell().ScreenSize.width();
    const int count = AnalysisState().YieldsBarCount;
    // Covers the left edge, a point just inside slot 3, the last pixel and a point far outside.
    // With a width of 800 and 8 slots, x 201 is in slot 3, which spans 200 to 299, and x 1300 is
    // held at slot 8.
    const std::pair<int, int> presses[] = {{0, 1}, {width * 2 / count + 1, 3}, {width - 1, count}, {width + 500, count}};
    for (const auto& [x, slot] : presses) {
        YieldsChartClick(x, 100);
        EXPECT_EQ(AnalysisState().YieldsSelectedBar, slot) << "x " << x;
    }
    // The loop ended on the last slot, so slot 3 is pressed again before the list is examined. It
    // holds fund 253, which is why Beacon Partial must be the selected row.
    YieldsChartClick(width * 2 / count + 1, 100);
    QListWidget* list = Window().LS[0];
    ASSERT_FALSE(list->isHidden());
    EXPECT_EQ(Window().PopupListCode, 6000);
    const platform::ListControl& rows = Window().PopupList(0);
    EXPECT_EQ(rows.count(), 9) << "the funds of type 1";
    EXPECT_EQ(rows.text(0), QStringLiteral("Beacon Flat")) << "sorted by name";
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), QStringLiteral("Beacon Partial"));
    // The list opens at the pressed x, 170 wide, and its height is kept between 0 and 298: a
    // drawing area 400 high gives 200, one of 600 gives 298 instead of 400, and one of 150 gives
    // 0.
    EXPECT_EQ(list->geometry(),
              QRect(width * 2 / count + 1, 120, 170, std::min(std::max(Shell().ScreenSize.height() - 200, 0), 298)));

    // At the window's right edge the list ends at it.
    const int windowWidth = Window().Inner->width();
    YieldsChartClick(windowWidth - 20, 100);
    // QRect::right() is the last pixel inside the rectangle, so one is added to compare it with a
    // width. Only 20 pixels are left of the press, so the 170 wide list has to move to the left.
    EXPECT_EQ(list->geometry().right() + 1, windowWidth);
    // Below half the height nothing happens.
    Window().LS[0]->hide();
    // The list was hidden by hand just before, so finding it still hidden shows that this press
    // did not open it again.
    YieldsChartClick(10, Shell().ScreenSize.height() / 2 + 1);
    EXPECT_TRUE(list->isHidden());
}

TEST_F(YieldsComparisonTest, FundChosenLandsInTheSelectedSlotAndRepaints)
{
    WidenTo(900);
    Put(3, 253);
    DrawYieldsComparison();
    const int width = Shell().ScreenSize.width();
    const int count = AnalysisState().YieldsBarCount;
    YieldsChartClick(width * 2 / count + 5, 100);
    PressFundRow(153);
    // Index 6 is slot 3 of fund type 1, (3 - 1) * 3. The partial fund 253 stood there without a
    // bar, so a coloured pixel in the check below can only come from the repaint after the choice.
    EXPECT_EQ(Window().YieldsFundChoices[6], 153);
    EXPECT_TRUE(AnalysisState().FundPicked);
    EXPECT_TRUE(Window().LS[0]->isHidden());
    const YieldsChartGeometry g = Geometry(std::pow(1.1f, 7));
    const int top = g.Baseline - ComparisonBarHeight(std::pow(1.1f, 7), g.Scale);
    // The exact colour is left open: blue goes to the first of equal factors, and the other slots
    // still hold the funds they started with.
    EXPECT_NE(Pixel(2 * g.SlotWidth + g.Margin + 20, (top + g.Baseline) / 2), kWhite) << "the new bar stands";
}

TEST_F(YieldsComparisonTest, ChartTipOverABarAndOverTheLabelBand)
{
    WidenTo(900);
    Put(2, 101);
    DrawYieldsComparison();
    const YieldsChartGeometry g = Geometry(0);
    const int top2 = g.Baseline - ComparisonBarHeight(std::pow(1.05f, 7), g.Scale);
    const int x = g.SlotWidth + g.Margin + 20;
    ShowYieldsChartTip(x, (top2 + g.Baseline) / 2);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->Text(), GetResourceText(61, 295));
    const int w = Shell().ScreenSize.width() / AnalysisState().YieldsBarCount;
    // The tip belongs to the whole slot and not to the point: its area begins at the left edge of
    // slot 2, one slot width from the left.
    EXPECT_EQ(Tip()->ToolRect().left(), w);

    ShowYieldsChartTip(x, g.Baseline + 20);
    ASSERT_NE(Tip(), nullptr);
    // Fund 101 belongs to institution 20, so the label band names Beacon. The band is narrow: 20
    // pixels under the baseline is inside it, 45 is already out.
    EXPECT_EQ(Tip()->Text(), QStringLiteral("Beacon"));
    EXPECT_EQ(Tip()->ToolRect().top(), Shell().ScreenSize.height() / 2 + 10);

    ShowYieldsChartTip(x, g.Baseline + 45);
    EXPECT_EQ(Tip(), nullptr) << "elsewhere the tip is removed";
}

TEST_F(YieldsComparisonTest, BannerTicksThroughItsCycleWithEachFlag)
{
    // Each flag silences its own tip and leaves the other two. With a fund picked, ticks 8 to 15
    // stay empty while tick 0 still shows the type tip and tick 16 the calculator tip.
    struct Case {
        const char* what;
        bool typeChosen, picked, calculator;
    } cases[] = {{"no flag", false, false, false},
                 {"fund type chosen", true, false, false},
                 {"fund picked", false, true, false},
                 {"calculator shown", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisStateRecord& a = AnalysisState();
        a.FundTypeChosen = c.typeChosen;
        a.FundPicked = c.picked;
        a.CalculatorShown = c.calculator;
        // Drawing the chart starts the banner's timer, so it has to come before the clock is
        // advanced.
        DrawYieldsComparison();
        Window().InstructionsCanvas->hide();
        for (int tick = 0; tick <= 28; ++tick) {
            timers_.Advance(1000);
            QString expected;
            // Even ticks show a tip and odd ones hide it. Ticks 0 to 7 belong to the fund type, 8
            // to 15 to the pick, 16 to 23 to the calculator, and 24 to 28 are a pause.
            if (tick % 2 == 0 && tick <= 23) {
                expected = tick <= 7 ? (c.typeChosen ? "" : "type")
                           : tick <= 15 ? (c.picked ? "" : "pick")
                                        : (c.calculator ? "" : "calculator");
            }
            EXPECT_EQ(BannerShown(), expected) << "tick " << tick;
        }
        // The return to 0 also lets the next case start at tick 0; a cycle of another length would
        // shift all its expectations.
        EXPECT_EQ(a.TipTick, 0) << "the cycle is 29 ticks";
    }
}

TEST_F(YieldsComparisonTest, BannerHidesUnderAListAndStopsAwayFromTheScreen)
{
    DrawYieldsComparison();
    Window().InstructionsCanvas->hide();
    timers_.Advance(1000);
    ASSERT_EQ(BannerShown(), QStringLiteral("type"));
    Window().LS[0]->show();
    timers_.Advance(1000);
    EXPECT_TRUE(Window().InstructionsCanvas->isHidden());
    // The first tick moved the counter from 0 to 1. The second found a list open, hid the banner
    // and left the counter, so the cycle resumes where it stopped.
    EXPECT_EQ(AnalysisState().TipTick, 1) << "a hidden tick does not count";
    Window().LS[0]->hide();
    Shell().CurrentScreenType = ScreenType::Accounts;
    timers_.Advance(1000);
    EXPECT_TRUE(Window().InstructionsCanvas->isHidden());
    // The timer switches itself off at the first tick that finds another screen; nothing in the
    // test stops it.
    EXPECT_FALSE(Window().AFTimerInstructions.Enabled());
}

// Fund 801: 2003 10 % less a 2 % deduction, 2004 5 %; the price index
// changed by -1.886 % and +1.207 % in those years.
class FundYieldBarsTest : public YieldsComparisonTest {
protected:
    void SetUp() override
    {
        YieldsComparisonTest::SetUp();
        fund_fixture::WriteYields({{801, 2003, 0.10f, 0.02f}, {801, 2004, 0.05f},
                                   {802, 2001, 0.10f}, {802, 2004, 0.20f},
                                   {803, 1979, 0.5f}, {803, 2000, 0.1f}, {803, 2021, 0.5f}});
        // A canvas of its own, apart from the main window, lets the bars be drawn at exact sizes.
        // The white background matters because BarHeight takes white as the end of a bar.
        canvas_ = std::make_unique<OVCanvas>();
        canvas_->resize(200, 200);
        canvas_->SetBackColor(kWhite);
        canvas_->Cls();
    }

    // The height of the bar standing on the baseline at x, from its black
    // outline (negative: hanging below).
    int BarHeight(int x, int baseline) const
    {
        // Climbs from the pixel above the baseline to the first white one. A bar of 10 meets white
        // at k = 11 and returns 10; with no bar k = 1 is already white and returns 0. The x must
        // lie inside a bar and clear of labels.
        for (int k = 1; k < baseline; ++k) {
            if (canvas_->Pixel(x, baseline - k) == kWhite) {
                return k - 1;
            }
        }
        return 0;
    }

    std::unique_ptr<OVCanvas> canvas_;
};

TEST_F(FundYieldBarsTest, HeightsAndLabelsForEveryMeasure)
{
    // One pixel stands for one percentage point. Measures 2 and 3 subtract the index change: 5 -
    // 1.207 = 3.793 in 2004, and in 2003 10 + 1.886 = 11.886, or 9.886 after the 2 % deduction.
    // Measures 4 to 6 compound the two years: 1.10 * 1.05 = 1.155, 1.11886 * 1.03793 = 1.1613 and
    // 1.09886 * 1.03793 = 1.1405, hence 15.5%, 16.13% and 14.05%.
    struct Case {
        qint32 measure;
        int h2003, h2004;
        const char* label2004;
    } cases[] = {{1, 10, 5, "5%"},      {2, 12, 4, "3.79%"}, {3, 10, 4, "3.79%"},
                 {4, 10, 16, "15.5%"},  {5, 12, 16, "16.13%"}, {6, 10, 14, "14.05%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measure);
        canvas_->Cls();
        const auto texts = TextsOn(canvas_.get(), [&] { DrawFundYieldBars(801, c.measure, true, 200, 200, 0, 0, 1, *canvas_); });
        // Baseline 100, two slots of 100 from x 3.
        EXPECT_EQ(BarHeight(50, 100), c.h2003);
        EXPECT_EQ(BarHeight(150, 100), c.h2004);
        // Two pixels below the bar's top is inside the outline, so this reads the fill. It must be
        // the colour of the index passed to the drawing.
        EXPECT_EQ(canvas_->Pixel(50, 100 - c.h2003 + 2), Shell().ChartColors[1]);
        EXPECT_TRUE(Has(texts, QStringLiteral("2003")));
        EXPECT_TRUE(Has(texts, QString::fromLatin1(c.label2004)));
        // Pictures are written only when the environment variable names a folder; otherwise the
        // run leaves no files from here.
        if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty()) {
            canvas_->Surface().save(keep + QStringLiteral("/fund_yield_bars_measure_%1.png").arg(c.measure));
        }
    }
}

TEST_F(FundYieldBarsTest, GapYearsAndRecordsOutsideTheHeldYears)
{
    // Years without a record between the first and the last still take a slot, so the bar of 2004
    // stands in the fourth slot and not in the second.
    DrawFundYieldBars(802, 1, false, 200, 200, 0, 0, 0, *canvas_);
    // 2001 to 2004: four slots of 50, the middle two of height 0.
    EXPECT_EQ(BarHeight(3 + 25, 100), 10);
    EXPECT_EQ(BarHeight(53 + 25, 100), 0);
    EXPECT_EQ(BarHeight(103 + 25, 100), 0);
    EXPECT_EQ(BarHeight(153 + 25, 100), 20);
    EXPECT_EQ(canvas_->Pixel(153 + 25, 90), kGreen) << "colour index 0 is green";

    // 43 slots of 10 need 430 pixels plus the margin, more than the 200 wide canvas has. It is
    // cleared after the resize so that no earlier bar is measured.
    canvas_->resize(440, 200);
    canvas_->Cls();
    const auto texts = TextsOn(canvas_.get(), [&] { DrawFundYieldBars(803, 1, true, 430, 200, 0, 0, 2, *canvas_); });
    // 1979 to 2021: 43 slots of 10, too narrow for labels; 1979 and 2021 are 0.
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(BarHeight(3 + 5, 100), 0);
    // The year 2000 is the 22nd slot, index 21, so its middle is at 3 + 210 + 5 = 218. The outer
    // records of 50 % would stand 50 pixels high if they counted.
    EXPECT_EQ(BarHeight(3 + 21 * 10 + 5, 100), 10);
    EXPECT_EQ(BarHeight(3 + 42 * 10 + 5, 100), 0);
}

TEST_F(FundYieldBarsTest, YearLabelsByTheSlotWidth)
{
    // Two years share the width, so the slots are 39, 38, 19 and 18 pixels wide. These sit on both
    // sides of the limits: four digits need 39, two digits need 19, and below that no year is
    // drawn.
    const std::pair<int, QStringList> cases[] = {
        {2 * 39, {"2003", "2004"}}, {2 * 38, {"03", "04"}}, {2 * 19, {"03", "04"}}, {2 * 18, {}}};
    for (const auto& [width, labels] : cases) {
        canvas_->Cls();
        // The copy in the capture is needed because C++17 lambdas cannot capture a structured
        // binding directly. Value labels are switched off in the call, so the texts collected are
        // the years alone.
        const auto texts = TextsOn(canvas_.get(), [&, width = width] {
            DrawFundYieldBars(801, 1, false, width, 200, 0, 0, 1, *canvas_);
        });
        QStringList drawn;
        for (const auto& t : texts) {
            drawn << t.first;
        }
        EXPECT_EQ(drawn, labels) << "width " << width;
    }
}

TEST_F(YieldsComparisonTest, CompareYieldsFromTheMenuPickAFundAndChangeTheType)
{
    WidenTo(900);
    // Starting from another screen makes the menu item do the whole switch, including the first
    // drawing and the slot count read below.
    Shell().CurrentScreenType = ScreenType::Accounts;
    ShowScreen();
    Settle();
    ChooseMenuItem(QStringLiteral("CompareYields"));
    ASSERT_EQ(Shell().CurrentScreenType, ShellScreen::YieldsComparison);
    const int count = AnalysisState().YieldsBarCount;
    const int width = Shell().ScreenSize.width();
    ASSERT_EQ(count, 8);
    // Slot 8 holds fund 486 (no data) at the start: a mark, no bar.
    const YieldsChartGeometry before = Geometry(std::pow(1.1f, 7));
    // The middle of the test is one fixed x inside the front face of slot 8: seven slot widths,
    // the margin, and 20 pixels into the bar.
    const int x8 = 7 * before.SlotWidth + before.Margin + 20;

    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint(width - 10, 100));
    Settle();
    ASSERT_FALSE(Window().LS[0]->isHidden());
    EXPECT_EQ(AnalysisState().YieldsSelectedBar, 8);
    PressFundRow(101);
    // Slot 8 of fund type 1 is index (8 - 1) * 3 = 21.
    EXPECT_EQ(Window().YieldsFundChoices[21], 101);
    const YieldsChartGeometry after = Geometry(std::pow(1.1f, 7));
    const int top = after.Baseline - ComparisonBarHeight(std::pow(1.05f, 7), after.Scale);
    // Green and not blue, because 1.05^7, about 1.407, is below the best factor of 1.1^7 on the
    // chart.
    EXPECT_EQ(Pixel(x8, (top + after.Baseline) / 2), kGreen) << "slot 8 repainted with the new factor";

    // The fund type on the title line: its selector lists the types.
    const auto& bounds = ListPage().TitleSelectorBounds;
    // A real click halfway between the two bounds of the type selector, close to the top of the
    // canvas where the title line is.
    QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, QPoint((bounds[3] + bounds[4]) / 2, 5));
    Settle();
    ASSERT_FALSE(Window().LS[0]->isHidden());
    // The rows of this list carry fund types, so 2 is the type here and not a fund.
    PressFundRow(2);
    EXPECT_EQ(ListFilterValues().YieldsFundType, 2);
    EXPECT_TRUE(AnalysisState().FundTypeChosen);
    // Slot 1 of type 2 holds fund 154: 1.03^7, now the best and blue.
    const YieldsChartGeometry typeTwo = Geometry(std::pow(1.03f, 7));
    const int top1 = typeTwo.Baseline - ComparisonBarHeight(std::pow(1.03f, 7), typeTwo.Scale);
    EXPECT_EQ(Pixel(typeTwo.Margin + 20, (top1 + typeTwo.Baseline) / 2), kBlue);
    // The fund-type tip stays hidden through its ticks.
    Window().InstructionsCanvas->hide();
    for (int tick = 0; tick <= 7; ++tick) {
        timers_.Advance(1000);
        EXPECT_EQ(BannerShown(), QString()) << "tick " << tick;
    }
    SaveWindowPicture(QStringLiteral("yields_comparison_type_2.png"));
}

// Every text drawn, joined: a wrapped text is drawn line by line.
QString AllText(const QList<std::pair<QString, QRect>>& texts)
{
    QStringList all;
    for (const auto& [text, rect] : texts) {
        all << text;
    }
    // Joining with spaces lets a phrase be found even where wrapping split it between two lines,
    // and simplified() reduces any doubled spaces left by the join.
    return all.join(QLatin1Char(' ')).simplified();
}

// Without yields (the tables ship empty and no site fills them) the screen
// says where they come from and offers to load copies the user has, once a
// minute; a copy of another layout is refused naming it, a good one is
// loaded and the chart drawn from it.
TEST_F(YieldsComparisonTest, WithoutYieldsTheScreenSaysWhereTheyComeFromAndLoadsACopy)
{
    WidenTo(900);
    Put(1, 153);
    Put(2, 101);
    // The user's copies, in a folder of theirs, under the names devices write.
    const QString mine = TempPath() + QStringLiteral("/my fund files");
    ASSERT_TRUE(QDir().mkpath(mine));
    const QString programYields = TablePath(kKupotGemelYieldsFileName, true) + QStringLiteral(".pdb");
    // Checkpointed before the copy so that the file on disk holds the yields the fixture wrote.
    // The copy is then named in capitals, which the loader must still find and report under its
    // usual name.
    ASSERT_TRUE(db::CheckpointDatabases(DataStore().ProgramFolder));
    ASSERT_TRUE(QFile::copy(programYields, mine + QStringLiteral("/KUPOTGEMELYIELDS.PDB")));
    // With the copy set aside, the program's own table is emptied. Doing this before the copy
    // would leave no good file to load at the end.
    fund_fixture::WriteYields({});
    ASSERT_TRUE(db::CheckpointDatabases(DataStore().ProgramFolder));
    QFile shipped(programYields);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The bytes of the empty table are kept, so the refused load can be compared with them later.
    const QByteArray empty = shipped.readAll();
    shipped.close();
    // The clock is fixed because the offer to load appears at most once a minute. The later steps
    // move it two minutes at a time, far enough for the question to come again.
    SetClockForTest(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    QString chosen;
    Shell().ChooseFolder = [&chosen](const QString&, const QString&) { return chosen; };

    // Cancelled: the words stay on the screen, no bar is drawn.
    messages_.Clear();
    messages_.QueueAnswer(platform::IdCancel);
    auto texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    ASSERT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(messages_.Texts()[0].contains(FinanceDataPageAddress())) << messages_.Texts()[0].toStdString();
    EXPECT_TRUE(messages_.Texts()[0].endsWith(QStringLiteral("Load them now?")));
    EXPECT_TRUE(AllText(texts).contains(QStringLiteral("KupotGemelYields.pdb"))) << AllText(texts).toStdString();
    EXPECT_TRUE(AllText(texts).contains(QStringLiteral("choose the folder that holds them")));
    EXPECT_FALSE(Has(texts, QStringLiteral("Harbor")));
    SaveWindowPicture(QStringLiteral("yields_comparison_no_yields.png"));
    // Within the minute the screen says it again without asking.
    texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    // The clock has not moved since the question was cancelled, so the count stays at one while
    // the explanation is still drawn.
    EXPECT_EQ(messages_.Texts().size(), 1);
    EXPECT_TRUE(AllText(texts).contains(QStringLiteral("KupotGemelYields.pdb")));
    // The yields list of the Finance menu says it too, where it had drawn
    // nothing.
    texts = TextsOn(Window().MainCanvas, [this] { ChooseMenuItem(QStringLiteral("Yields")); });
    EXPECT_EQ(messages_.Texts().size(), 1) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(AllText(texts).contains(QStringLiteral("KupotGemelYields.pdb"))) << AllText(texts).toStdString();
    SaveWindowPicture(QStringLiteral("fund_yields_list_no_yields.png"));
    // The menu item moved the program to another screen, so the comparison screen is set again
    // before the next drawing.
    Shell().CurrentScreenType = ShellScreen::YieldsComparison;
    Shell().CurrentScreenSubType = 1;

    // A file of another layout under the yields' name: refused by name,
    // the program folder's file kept byte for byte.
    const QString wrong = TempPath() + QStringLiteral("/wrong");
    ASSERT_TRUE(QDir().mkpath(wrong));
    {
        // The table has the right name but only two columns, so the refusal must come from the
        // layout and not from a missing file or table. The database is closed and checkpointed
        // before it is offered, so the layout is in the file itself.
        const db::Handle h = db::CreateDatabase(wrong + QStringLiteral("/KupotGemelYields"), db::TypeDATA,
                                                db::CreatorSave);
        ASSERT_GT(h, 0);
        ASSERT_TRUE(db::CreateTable(h, QStringLiteral("KupotGemelYields"), QStringLiteral("FundID long,Yield single")));
        db::CloseDatabase(h);
        ASSERT_TRUE(db::CheckpointDatabases(wrong));
    }
    chosen = wrong;
    SetClockForTest(QDateTime(QDate(2026, 5, 4), QTime(10, 2)));
    messages_.Clear();
    texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    // The first message is the question, the second the result of the load.
    ASSERT_EQ(messages_.Texts().size(), 2) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages_.Texts()[1],
              QStringLiteral("KupotGemelYields.pdb is damaged or not a fund file of this program. No fund file was "
                             "loaded."));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Opening the file again starts reading at its beginning, so this compares the whole content:
    // a refused copy must not have touched the program's own table.
    EXPECT_EQ(shipped.readAll(), empty);
    shipped.close();
    EXPECT_TRUE(AllText(texts).contains(QStringLiteral("KupotGemelYields.pdb")));

    // The good copy: loaded, and the chart is drawn from it at once.
    chosen = mine;
    SetClockForTest(QDateTime(QDate(2026, 5, 4), QTime(10, 4)));
    messages_.Clear();
    texts = TextsOn(Window().MainCanvas, [] { DrawYieldsComparison(); });
    ASSERT_EQ(messages_.Texts().size(), 2) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages_.Texts()[1], QStringLiteral("Loaded KupotGemelYields.pdb."));
    EXPECT_TRUE(FundYieldsLoaded());
    // The same drawing call that loaded the copy must also replace the explanation with the chart,
    // without a second call.
    EXPECT_FALSE(AllText(texts).contains(QStringLiteral("KupotGemelYields.pdb")));
    EXPECT_TRUE(Has(texts, QStringLiteral("Harbor")));
    SaveWindowPicture(QStringLiteral("yields_comparison_loaded.png"));
    ClearClockForTest();
}

}  // namespace
