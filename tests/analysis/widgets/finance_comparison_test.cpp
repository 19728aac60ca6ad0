// The finance series bars on a canvas, the comparison graph on the detail
// canvas, and the comparison driven from the Finance values screen's
// command list in the running program.
#include "../../wizards/wizard_presses.h"
#include "../../money/money_test_support.h"
#include "chart_test_support.h"
#include "fund_table_support.h"

#include "analysis/analysis_state.h"
#include "analysis/finance_series.h"
#include "analysis/widgets/finance_comparison.h"
#include "analysis/widgets/series_bars.h"
#include "detail/detail_seams.h"
#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "detail/detail_state.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "lists/lists_state.h"
#include "money/money_state.h"
#include "shell/canvas_accessors.h"
#include "shell/popup_rows.h"
#include "wizards/wizard_kinds.h"

#include <QPlainTextEdit>

namespace {

using chart_test::Has;
using chart_test::TextsOn;
using money_test::AddRates;
using money_test::Day;

constexpr qint32 kGround = 0x123456;
constexpr qint32 kBlack = 0x000000;
constexpr qint32 kGreen = 0x00FF00;

// ---- the bars of one series -------------------------------------------

class SeriesBarsTest : public chart_test::ChartProgramTest {
protected:
    void SetUp() override
    {
        ChartProgramTest::SetUp();
        canvas_ = std::make_unique<OVCanvas>();
        canvas_->resize(340, 260);
        Clear();
    }
    void TearDown() override
    {
        CloseFinanceSeriesTable();
        canvas_.reset();
        ChartProgramTest::TearDown();
    }

    void Clear()
    {
        canvas_->SetBackColor(kGround);
        canvas_->Cls();
    }

    // The series written as table I0001 (day offsets from the first date)
    // and drawn with the baseline at 200 and 10 pixels a unit.
    void Draw(const QList<QPair<double, float>>& rows, float minimum, float maximum, double days, int width = 200,
              qint32 colour = 1, float xOffset = 21)
    {
        CloseFinanceSeriesTable();
        QList<QPair<double, float>> dated;
        for (const auto& [day, value] : rows) {
            dated.append({first_ + day, value});
        }
        static int table = 0;
        const QString name = AppendPad4(QStringLiteral("I"), ++table);
        AddRates(name, dated);
        ASSERT_TRUE(OpenFinanceSeriesTable(QStringLiteral("I"), table, 0, 0));
        DrawSeriesBars(minimum, maximum, xOffset, 200, first_, first_ + days, 10, colour, width, *canvas_);
        CloseFinanceSeriesTable();
    }

    qint32 Pixel(int x, int y) const { return canvas_->Pixel(x, y); }
    qint32 Colour(int index) const { return Shell().ChartColors[std::size_t(index)]; }

    // The column x holds the colour exactly from row top to row bottom.
    void ExpectColumn(int x, int top, int bottom, qint32 colour) const
    {
        EXPECT_EQ(Pixel(x, top - 1), kGround) << "above the bar at x " << x;
        EXPECT_EQ(Pixel(x, top), colour) << "bar top at x " << x;
        EXPECT_EQ(Pixel(x, bottom), colour) << "bar bottom at x " << x;
        EXPECT_EQ(Pixel(x, bottom + 1), kGround) << "below the bar at x " << x;
    }

    std::unique_ptr<OVCanvas> canvas_;
    double first_ = Day(2020, 1, 1);
};

TEST_F(SeriesBarsTest, ValuesAboveZeroRiseFromTheBaselineByTheirExcessOverTheMinimum)
{
    // 100 days on 200 pixels: two pixels a day. Given out of date order.
    Draw({{50, 5.0f}, {0, 4.0f}, {25, 6.0f}}, 3, 6, 100);
    const qint32 c = Colour(1);
    ExpectColumn(21, 190, 199, c);  // 4 - 3 = 1 unit from x 21 for 25 days
    ExpectColumn(70, 190, 199, c);
    ExpectColumn(71, 170, 199, c);  // 6 - 3 = 3 units from x 71
    ExpectColumn(120, 170, 199, c);
    // The closing bar: 100 / 3 days wide plus one, rounded: 68 pixels.
    ExpectColumn(121, 180, 199, c);
    ExpectColumn(188, 180, 199, c);
    EXPECT_EQ(Pixel(189, 195), kGround);
    EXPECT_EQ(Pixel(20, 195), kGround);
}

TEST_F(SeriesBarsTest, ValuesAcrossZeroStandOnAndHangFromTheZeroLine)
{
    // y of zero: 200 + (-2) x 10.
    Draw({{0, 2.0f}, {50, -1.0f}}, -2, 3, 100);
    const qint32 c = Colour(1);
    ExpectColumn(40, 160, 179, c);
    ExpectColumn(150, 180, 189, c);
}

TEST_F(SeriesBarsTest, ValuesAllBelowZeroHangFromTheTop)
{
    // The top: 200 - (-1 - -5) x 10 = 160; a bar reaches down by the value's
    // distance from the maximum.
    Draw({{0, -2.0f}, {50, -5.0f}}, -5, -1, 100);
    const qint32 c = Colour(1);
    ExpectColumn(40, 160, 169, c);
    ExpectColumn(150, 160, 199, c);
}

TEST_F(SeriesBarsTest, ASingleRecordDrawsOnlyTheClosingBar)
{
    // 100 days on 100 pixels: from day 50 (x 71) the whole span plus one.
    Draw({{50, 4.0f}}, 0, 5, 100, 100);
    const qint32 c = Colour(1);
    ExpectColumn(71, 160, 199, c);
    ExpectColumn(171, 160, 199, c);
    EXPECT_EQ(Pixel(70, 180), kGround);
    EXPECT_EQ(Pixel(172, 180), kGround);

    // First and last date the same: the graph's width is one day, the bar
    // one pixel.
    Clear();
    Draw({{0, 4.0f}}, 0, 5, 0);
    ExpectColumn(21, 160, 199, c);
    EXPECT_EQ(Pixel(22, 180), kGround);
}

TEST_F(SeriesBarsTest, ABarThatRoundingLeavesShortIsWidenedToTouchTheNext)
{
    // 1.5 pixels a day: days 0, 1 and 3 stand at x 21, 22.5 and 25.5, which
    // round to 21, 22 and 26; the bar of day 1 is 3 pixels wide by its days
    // and grows to 4 so that column 25 is not left empty.
    Draw({{0, 1.0f}, {1, 2.0f}, {3, 3.0f}}, 0, 3, 100, 150);
    const qint32 c = Colour(1);
    ExpectColumn(22, 180, 199, c);
    ExpectColumn(25, 180, 199, c);
    ExpectColumn(26, 170, 199, c);
}

TEST_F(SeriesBarsTest, HeightsRoundingToZeroDrawNothing)
{
    // 0.04 x 10 rounds to 0; a value at a positive minimum has no excess.
    Draw({{0, 0.04f}, {50, 3.0f}}, 3, 6, 100);
    for (int y = 150; y <= 210; ++y) {
        EXPECT_EQ(Pixel(40, y), kGround) << y;
        EXPECT_EQ(Pixel(150, y), kGround) << y;
    }
}

TEST_F(SeriesBarsTest, ChartColoursOneToTwelveAndGreenForAnyOtherIndex)
{
    for (qint32 index : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 99}) {
        SCOPED_TRACE(index);
        Clear();
        Draw({{0, 4.0f}}, 0, 5, 0, 200, index);
        const qint32 expected = index >= 1 && index <= 12 ? Colour(index) : kGreen;
        EXPECT_EQ(Pixel(21, 190), expected);
    }
    EXPECT_NE(Colour(1), Colour(2)) << "neighbours differ, so a shifted index would show";
}

// ---- the comparison in the running program -------------------------------

class FinanceComparisonTest : public WizardListTest {
protected:
    void SetUp() override
    {
        WizardListTest::SetUp();
        Window().resize(700, Window().height());
        Settle();
        Settings().ColorDisplay = true;
        // Rates 3.5 to 4.5 of the pair 1 and 2 over 2020, an index from -2
        // to 2, a stock from -8 to -3 and a fund's yields 2019 to 2020.
        AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 3.5f},
                                           {Day(2020, 4, 1), 4.5f},
                                           {Day(2020, 7, 1), 4.0f},
                                           {Day(2020, 10, 1), 3.75f}});
        AddRates(QStringLiteral("I0001"), {{Day(2020, 1, 1), -2.0f}, {Day(2020, 6, 1), 2.0f}, {Day(2020, 9, 1), 1.0f}});
        AddRates(QStringLiteral("S0003"), {{Day(2020, 2, 1), -8.0f}, {Day(2020, 8, 1), -3.0f}});
        fund_fixture::WriteYields({{41, 2019, 0.05f}, {41, 2020, 0.08f}});
    }

    // The sub-screen shown, then its series chosen (the stocks and goods of
    // the test have no item records, which the screen would not keep).
    void ShowSeries(int sub, qint32 item)
    {
        Show(ScreenType::FinanceValues, quint8(sub));
        Settle();
        ListFilters& f = ListFilterValues();
        if (sub == 1) {
            f.RateCurrencyIDs = {1, 2};
            f.RatesSource = 0;
        } else {
            f.FinanceItemIDs[std::size_t(sub)] = item;
        }
    }

    // The command list of bottom-bar button 5 as it opens, then closed.
    QList<qint32> Commands()
    {
        const auto& bounds = Fonts().BottomBarBounds;
        const QPoint button5((bounds[4] + bounds[5]) / 2, (LayoutMetrics().ListBottom + Shell().WorkHeight) / 2);
        QTest::mouseClick(Window().MainCanvas, Qt::LeftButton, {}, button5);
        Settle();
        QList<qint32> ids;
        for (const auto& row : RowsOf(0)) {
            ids << row.second;
        }
        // Closed as a chosen row closes it, the button released.
        Window().LS[0]->hide();
        StopPopupTimer();
        ShellServices().SetToolbarButtonState(5, 0);
        return ids;
    }

    static ComparisonSeriesListRecord& List() { return AnalysisState().ComparisonSeriesList; }
    static qint32 Pixel(int x, int y) { return MainWindow()->DetailedCanvas->Pixel(x, y); }
    static qint32 Colour(int index) { return Shell().ChartColors[std::size_t(index)]; }
    static bool GraphShown() { return IsDetailedCanvasVisible(); }

    // The list set and the graph drawn, as the command -5 does.
    void DrawList(const QList<ComparisonSeries>& series)
    {
        List() = {};
        for (const ComparisonSeries& s : series) {
            List().Entries[List().Count++] = s;
        }
        Shell().CurrentScreenType = ScreenType::FinanceValues;
        DrawFinanceComparisonGraph();
        Settle();
    }

    // The scale as the graph forms it from the overall range.
    struct Expected {
        float min, max, yScale;
        int baseline;
        double first, last;
    };
    static Expected Scale(float lo, float hi, double first, double last)
    {
        const int erh = FoundationUi().EditRowHeight;
        const int plot = DetailedCanvasHeight() - erh - 40;
        float margin = (hi - lo) * 0.05f;
        if (margin == 0) {
            margin = 0.01f;
        }
        const float min = lo - margin;
        const float max = hi + margin;
        const float yScale = float(plot - 2) / (max - min);
        return {min, max, yScale, RoundHalfEvenToInt((max - min) * yScale + erh + 10), first, last};
    }

    // The x of a date on the 200-pixel time axis from x offset.
    static int X(const Expected& e, double date, double xOffset = 21)
    {
        const int days = RoundHalfEvenToInt(e.last - e.first);
        return RoundHalfEvenToInt((date - e.first) * (200.0 / days) + xOffset);
    }

    void ExpectVerticalAxis(int baseline)
    {
        for (int y : {31, 60, baseline, baseline + 7}) {
            EXPECT_EQ(Pixel(20, y), kBlack) << "axis at y " << y;
        }
        EXPECT_EQ(Pixel(18, 32), kBlack) << "arrow head, left stroke";
        EXPECT_EQ(Pixel(22, 32), kBlack) << "arrow head, right stroke";
    }
};

TEST_F(FinanceComparisonTest, OneRatesSeriesRisesFromTheBaselineWithoutAZeroLine)
{
    DrawList({{1, 1, 2, 0}});
    ASSERT_TRUE(GraphShown());
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::FinanceValues);
    EXPECT_EQ(WizardState().Kind, 11);
    EXPECT_EQ(DetailState().DetailMode, 0);
    EXPECT_FALSE(Window().AFTextboxDetailed->isReadOnly());

    // Four records of 2020: the last date moves on by a quarter of the span.
    const double first = Day(2020, 1, 1);
    const double last = Day(2020, 10, 1) + (Day(2020, 10, 1) - first) / 4;
    const Expected e = Scale(3.5f, 4.5f, first, last);
    ExpectVerticalAxis(e.baseline);
    // The April bar: 4.5 over the widened minimum 3.45.
    const int x = X(e, Day(2020, 5, 1));
    const int top = RoundHalfEvenToInt(e.baseline - (4.5 - double(e.min)) * double(e.yScale));
    EXPECT_EQ(Pixel(x, top), Colour(1));
    EXPECT_EQ(Pixel(x, e.baseline - 1), Colour(1));
    EXPECT_NE(Pixel(x, top - 1), Colour(1));
    for (int y = 35; y < e.baseline; ++y) {
        EXPECT_NE(Pixel(12, y), kBlack) << "no zero line, row " << y;
    }
}

TEST_F(FinanceComparisonTest, SeriesAcrossZeroDrawTheZeroLineAndShiftTheSecondSeries)
{
    DrawList({{2, 1, 0, 0}, {4, 3, 0, 0}});
    // -8 to 2 overall; the index's dates reach furthest.
    const double first = Day(2020, 1, 1);
    const double last = Day(2020, 9, 1) + (Day(2020, 9, 1) - first) / 3;
    const Expected e = Scale(-8, 2, first, last);
    const int zeroY = RoundHalfEvenToInt(e.baseline + e.min * e.yScale);
    ExpectVerticalAxis(e.baseline);
    for (int x : {10, 100, 243}) {
        EXPECT_EQ(Pixel(x, zeroY), kBlack) << "zero line at x " << x;
    }
    EXPECT_EQ(Pixel(241, zeroY - 2), kBlack) << "arrow head";
    EXPECT_EQ(Pixel(241, zeroY + 2), kBlack) << "arrow head";

    // The index's first value, -2, hangs below the zero line from x 21.
    const int below = RoundHalfEvenToInt(2 * e.yScale);
    EXPECT_EQ(Pixel(22, zeroY + 1), Colour(1));
    EXPECT_EQ(Pixel(22, zeroY + below - 1), Colour(1));
    // The stock stands a series shift to the right in colour 2: its first
    // value -8 hangs from the zero line down to the lowest value.
    const int months = RoundHalfEvenToInt((last - first) / 30);
    const float shift = std::max(1.0f, 200.0f / float(months) / 2 - 1);
    const int stockX = X(e, Day(2020, 3, 1), 21 + shift);
    EXPECT_EQ(Pixel(stockX, zeroY + RoundHalfEvenToInt(7 * e.yScale)), Colour(2));
    EXPECT_NE(Pixel(stockX, zeroY - 2), Colour(2)) << "nothing of the stock above zero";
}

TEST_F(FinanceComparisonTest, FundsOnlyDrawTheirOwnBarsWithLabelsForASingleFund)
{
    const auto single = TextsOn(Window().DetailedCanvas, [this] { DrawList({{6, 41, 4, 0}}); });
    const int erh = FoundationUi().EditRowHeight;
    const int plot = DetailedCanvasHeight() - erh - 40;
    const int fundBase = RoundHalfEvenToInt(plot / 2.0 + 40);
    // No zero line of the graph: the fund bars' own axis only from x 23.
    EXPECT_NE(Pixel(12, fundBase), kBlack);
    EXPECT_EQ(Pixel(30, fundBase), kBlack);
    EXPECT_EQ(Pixel(30, fundBase - 2), Colour(1)) << "2019's 5 % above the fund's axis";
    EXPECT_TRUE(Has(single, QStringLiteral("2019")));
    EXPECT_TRUE(Has(single, QStringLiteral("5%"))) << "value labels for a single series";

    const auto two = TextsOn(Window().DetailedCanvas, [this] { DrawList({{6, 41, 4, 0}, {6, 41, 5, 0}}); });
    EXPECT_FALSE(Has(two, QStringLiteral("5%")));
    EXPECT_TRUE(Has(two, QStringLiteral("2019")));
}

TEST_F(FinanceComparisonTest, NoSeriesWithValuesDrawsTheAxisAndTheNoValuesTexts)
{
    const auto texts = TextsOn(Window().DetailedCanvas, [this] { DrawList({{2, 77, 0, 0}}); });
    ASSERT_TRUE(GraphShown());
    ExpectVerticalAxis(kGraphDefaultBaseline);
    EXPECT_NE(Pixel(20, kGraphDefaultBaseline + 10), kBlack);
    QString shown;
    for (const auto& t : texts) {
        shown += t.first + QLatin1Char(' ');
    }
    EXPECT_TRUE(shown.contains(GetResourceText(61, 197).section(QLatin1Char(' '), 0, 1))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(GetResourceText(60, 39).section(QLatin1Char(' '), 0, 1))) << shown.toStdString();
}

TEST_F(FinanceComparisonTest, TheCommandListBuildsRemovesHidesAndShowsTheGraph)
{
    ShowSeries(1, 0);
    EXPECT_EQ(Commands(), (QList<qint32>{-1, 58, 37, -15, 999}));
    PressScreenCommand(-1);
    ASSERT_TRUE(GraphShown());
    EXPECT_EQ(List().Count, 1);
    EXPECT_EQ(List().Entries[0].DataType, 1);
    EXPECT_EQ(List().Entries[0].Id1, 1);
    EXPECT_EQ(List().Entries[0].Id2, 2);
    EXPECT_EQ(Commands(), (QList<qint32>{-1, -3, -4, 58, 37, -15, 999}));
    // Starting again leaves one series.
    PressScreenCommand(-1);
    EXPECT_EQ(List().Count, 1);

    // The index, the stock and a fund added from their sub-screens.
    for (const auto& [sub, item] : {std::pair{2, 1}, std::pair{4, 3}, std::pair{6, 41}}) {
        SCOPED_TRACE(sub);
        ShowSeries(sub, item);
        const QList<qint32> offered = Commands();
        EXPECT_TRUE(offered.contains(-2));
        EXPECT_FALSE(offered.contains(-3));
        PressScreenCommand(-2);
        ASSERT_TRUE(GraphShown());
        EXPECT_EQ(List().Entries[List().Count - 1].DataType, sub);
        EXPECT_EQ(List().Entries[List().Count - 1].Id1, item);
    }
    ASSERT_EQ(List().Count, 4);
    EXPECT_EQ(List().Entries[3].Id2, 4) << "the fund drawn in the comparison's measure";
    EXPECT_EQ(List().Entries[1].Id2, 0);
    SaveWindowPicture(QStringLiteral("finance_comparison_four_series.png"));

    // A fifth series is not offered and does nothing.
    ShowSeries(5, 8);
    EXPECT_EQ(Commands(), (QList<qint32>{-5, -1, 58, -15, 999}));
    FinanceScreenCommand(-2);
    EXPECT_EQ(List().Count, 4);

    // The index, second of four, removed while the graph shows: redrawn.
    ShowSeries(2, 1);
    PressScreenCommand(-5);
    ASSERT_TRUE(GraphShown());
    EXPECT_EQ(Commands(), (QList<qint32>{-1, -3, -4, 58, -15, 999}));
    PressScreenCommand(-3);
    ASSERT_EQ(List().Count, 3);
    EXPECT_EQ(List().Entries[0].DataType, 1);
    EXPECT_EQ(List().Entries[1].DataType, 4);
    EXPECT_EQ(List().Entries[2].DataType, 6);
    EXPECT_TRUE(GraphShown());
    EXPECT_EQ(Commands(), (QList<qint32>{-1, -2, -4, 58, -15, 999}));

    PressScreenCommand(-4);
    EXPECT_FALSE(GraphShown());
    EXPECT_EQ(Commands(), (QList<qint32>{-5, -1, -2, 58, -15, 999}));
    PressScreenCommand(-5);
    EXPECT_TRUE(GraphShown());
}

TEST_F(FinanceComparisonTest, NextAndBackDoNothingAndTheCloseBoxReturnsToTheScreen)
{
    ShowSeries(4, 3);
    PressScreenCommand(-1);
    ASSERT_TRUE(GraphShown());
    Next();
    Back();
    EXPECT_TRUE(GraphShown());
    EXPECT_EQ(List().Count, 1);
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::FinanceValues);

    CloseBox();
    EXPECT_FALSE(GraphShown());
    EXPECT_EQ(Shell().CurrentScreenType, ScreenType::FinanceValues);
    EXPECT_EQ(Shell().CurrentScreenSubType, 4);
    EXPECT_EQ(List().Count, 1) << "the list lives on";
    EXPECT_EQ(Commands(), (QList<qint32>{-5, -1, -3, 58, -15, 999}));
}

TEST_F(FinanceComparisonTest, ASingleFundPicture)
{
    ShowSeries(6, 41);
    PressScreenCommand(-1);
    ASSERT_TRUE(GraphShown());
    SaveWindowPicture(QStringLiteral("finance_comparison_single_fund.png"));
    EXPECT_EQ(List().Entries[0].DataType, 6);
}

// ---- the pane wizard's series choice -------------------------------------

TEST_F(FinanceComparisonTest, TheSeriesChoiceEndsOrOffersTheDownloadByItsStatus)
{
    int finishes = 0;
    WizardKindModule pane;
    pane.PageCount = 50;
    pane.OwnFinish = [&finishes](bool, bool) { ++finishes; };
    RegisterWizardKind(13, pane);
    struct Case {
        const char* name;
        qint32 type, id1, id2;
        int page;
        quint8 status;
        int finished;
    };
    const Case cases[] = {
        {"a fund ends at once", 6, 41, 4, 3, 0, 1},
        {"rates with values, no schedule: the offer", 1, 1, 2, 7, kSeriesDataOnly, 0},
        {"an index without a table: the offer", 2, 55, 0, 7, kSeriesNeither, 0},
        {"a bad kind has no data", 9, 1, 0, 7, kSeriesNeither, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finishes = 0;
        ListsState().PaneWizard.SeriesStatus = 0;
        WizardState().Kind = 13;
        WizardState().Page = 3;
        FinishFinanceSeriesChoice(c.type, c.id1, c.id2, 0);
        EXPECT_EQ(finishes, c.finished);
        EXPECT_EQ(ListsState().PaneWizard.SeriesStatus, c.status);
        if (c.finished == 0) {
            EXPECT_EQ(WizardState().Page, c.page);
        }
    }

    // Values and a download row: the wizard ends.
    ASSERT_TRUE(DataStore().SyncTableOpen);
    ASSERT_TRUE(AddSyncSchedule(SiteRequestType::FinanceBase + 1, 1, 2, 0, QString()));
    finishes = 0;
    WizardState().Kind = 13;
    FinishFinanceSeriesChoice(1, 1, 2, 0);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(ListsState().PaneWizard.SeriesStatus, kSeriesDataAndSchedule);
}

}  // namespace
