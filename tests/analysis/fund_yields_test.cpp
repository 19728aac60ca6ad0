/*
 * Checks how yearly fund yields become compound factors, comparison charts, labels and printed
 * pages. FundYieldsTest writes a table of yearly records; its helper opens and sorts that table
 * before calling CalcFundYield, while CalcComparisonFactors and ReadFundYears do their own opening
 * and leave the handle at 0. Geometry, label and scale functions need no table and are tested as
 * plain functions with numbers worked out by hand. PrintedYieldsTest builds on the first fixture
 * and puts a recording printer into ExportState(), so that a printed chart can be read back as
 * lines of text; one test swaps that printer for a PDF print job.
 */
#include "analysis_test_support.h"
#include "fund_table_support.h"
#include "language_table_support.h"

#include "analysis/fund_yield_print.h"
#include "analysis/fund_yields.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "lookups/lookups_state.h"
#include "platform/print/painted_printer.h"
#include "platform/print/recording_printer.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

using namespace analysis_test;
using fund_fixture::Yield;

// The price index's yearly changes the real measures subtract.
constexpr double kIndex2001 = 0.014093856;
// The change is subtracted from the year's factor, not divided out: a yield of 0.25 in 2002 gives
// 1.25 - 0.064960572 = 1.185039428.
constexpr double kIndex2002 = 0.064960572;

// A record is fund, year, yield and deduction, with a month where two records share a year. Yields
// are fractions, so 0.5 is 50 percent and a factor of 1.5.
class FundYieldsTest : public AnalysisTest {
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        // Fund 501 in 2001 and 2002 with a deduction, then "none"; 502 the
        // same with a deduction of 0; 503 two records in 2001; 504 only 2001;
        // 505 none in the period; 506 a factor of exactly 1.
        fund_fixture::WriteYields({
            {501, 2001, 0.5f, 0.25f},
            {501, 2002, 0.25f, -9.99f},
            {502, 2001, 0.5f, 0.25f},
            {502, 2002, 0.25f, 0.0f},
            {503, 2001, 0.5f, 0.0f, 3},
            {503, 2001, 0.5f, 0.0f, 9},
            {503, 2002, 0.0f},
            {504, 2001, 0.5f},
            {505, 1998, 0.5f},
            {505, 2004, 0.5f},
            {506, 2001, 0.0f},
            {506, 2002, 0.0f},
        });
    }

    // The factor and status as the comparison computes them, on the table
    // opened and sorted as its caller does.
    static std::pair<double, quint8> Yield(qint32 fund, qint32 measure, int first = 2001, int last = 2002)
    {
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function that returns void.
        // Inside the fixture's tests the name Yield means this helper and hides the one from
        // fund_fixture.
        EXPECT_TRUE(OpenKupotGemelYieldsDatabase(AFCoreDatabase::ModeReadWrite));
        SortKupotGemelYieldsDatabase();
        // No case expects -1, so a calculation that leaves the factor unset shows up.
        double factor = -1;
        const quint8 status = CalcFundYield(fund, factor, measure, first, last);
        CloseKupotGemelYieldsDatabase();
        return {factor, status};
    }
};

TEST_F(FundYieldsTest, CompoundFactorsAgainstHandComputedValues)
{
    // The factor is the product of the years' factors. For the real net measure, fund 501 has 1.5
    // - 0.25 less the index in 2001; in 2002 its deduction of -9.99 stands for none, as
    // subtracting it would turn 1.25 into 11.24. A factor of 1.0 alone says little: it belongs to
    // fund 506 with complete records and to fund 505 with none in the period, and only the status
    // tells them apart.
    struct Case {
        const char* what;
        qint32 fund;
        qint32 measure;
        int first;
        int last;
        double factor;
        quint8 status;
    } cases[] = {
        {"nominal", 501, 4, 2001, 2002, 1.5 * 1.25, kYieldsComplete},
        {"another measure counts as nominal", 501, 9, 2001, 2002, 1.875, kYieldsComplete},
        {"real: less the price index", 501, 5, 2001, 2002, (1.5 - kIndex2001) * (1.25 - kIndex2002), kYieldsComplete},
        {"real net: less the deduction, -9.99 none", 501, 6, 2001, 2002,
         (1.25 - kIndex2001) * (1.25 - kIndex2002), kYieldsComplete},
        {"a deduction of 0 as -9.99", 502, 6, 2001, 2002, (1.25 - kIndex2001) * (1.25 - kIndex2002),
         kYieldsComplete},
        {"two records of a year both multiply", 503, 4, 2001, 2002, 2.25, kYieldsComplete},
        {"a one-year period", 501, 4, 2002, 2002, 1.25, kYieldsComplete},
        {"some years", 504, 4, 2001, 2002, 1.5, kYieldsPartial},
        {"no year of the period", 505, 4, 2001, 2002, 1.0, kYieldsNone},
        {"a fund without records", 777, 4, 2001, 2002, 1.0, kYieldsNone},
        {"exactly 1.0", 506, 4, 2001, 2002, 1.0, kYieldsComplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [factor, status] = Yield(c.fund, c.measure, c.first, c.last);
        EXPECT_NEAR(factor, c.factor, 2e-6);
        EXPECT_EQ(status, c.status);
    }
    // The exact 1.0 must compare equal: the chart shows a mark instead of 0%.
    EXPECT_EQ(Yield(506, 4).first, 1.0);
}

TEST_F(FundYieldsTest, ComparisonFactorsTakeTheStrictlyLargestFirstAndCountIncompleteAsOne)
{
    ComparedFundTable funds{};
    // Slots count from 1 and take three entries each, with the fund in the first: slot 1 is at
    // index 0 and slot 2 at index 3. The entries not set stay 0.
    const auto put = [&funds](int slot, qint32 fund) { funds[std::size_t((slot - 1) * 3)] = fund; };
    put(1, 504);  // partial: counts as 1
    put(2, 503);  // 2.25
    put(3, 777);  // none
    put(4, 503);  // 2.25 again: not best
    const YieldsComparisonFactors f = CalcComparisonFactors(funds, 1, 4, 4, 2001, 2002);
    // CalcFundYield gives 1.5 for fund 504, but with one year missing the comparison sets the
    // factor to 1.0 and keeps the status, so an incomplete fund cannot win by its partial result.
    EXPECT_EQ(f.Factor[1], 1.0);
    EXPECT_EQ(f.Status[1], kYieldsPartial);
    EXPECT_FLOAT_EQ(f.Factor[2], 2.25);
    EXPECT_EQ(f.Status[3], kYieldsNone);
    // Slot 4 has the same 2.25, but only a strictly larger factor takes the lead, so the earlier
    // slot stays best.
    EXPECT_EQ(f.Best, 2);
    EXPECT_EQ(Lookups().ProvidentFundsHandle, 0) << "the table is closed again";

    // Without the table: every factor and status 0 and no best slot.
    bool removed = false;
    AFCoreDatabase::DeleteDatabase(TablePath(kKupotGemelYieldsFileName, true), removed);
    ASSERT_TRUE(removed);
    // Cleared so that the count below covers only the message of the second call.
    messages_.Clear();
    const YieldsComparisonFactors none = CalcComparisonFactors(funds, 1, 4, 4, 2001, 2002);
    // Slots start at 1, so 0 is free to mean that there is no best one. The factors are 0.0 here,
    // unlike the 1.0 of a fund that merely has no records.
    EXPECT_EQ(none.Best, 0);
    EXPECT_EQ(none.Factor[2], 0.0);
    EXPECT_EQ(none.Status[2], 0);
    EXPECT_EQ(messages_.Texts().size(), 1) << "the missing table is told";
}

TEST(YieldsSlotsTest, SlotCountAtEveryBoundary)
{
    // The pairs stand on both sides of each step. Most steps fall on the round number itself, as
    // 499 to 500 does, but 650 still gives six bars and the seventh comes at 651. Eight is the
    // most, at 2000 as at 750.
    const std::pair<int, int> cases[] = {{0, 2},   {49, 2},  {50, 3},  {99, 3},  {100, 4}, {499, 4},
                                         {500, 5}, {549, 5}, {550, 6}, {650, 6}, {651, 7}, {749, 7},
                                         {750, 8}, {799, 8}, {800, 8}, {2000, 8}};
    for (const auto& [width, count] : cases) {
        EXPECT_EQ(YieldsBarCountFor(width), count) << "width " << width;
    }
}

TEST(YieldsSlotsTest, GeometryScalesTheBestBarToNinetyPixelsBelowTheTop)
{
    // 600 x 400: baseline 200, slot 100, margin 10, scale 160 per 1.0.
    const YieldsChartGeometry plain = ComparisonGeometry(600, 400, 6, 1.5);
    EXPECT_EQ(plain.Baseline, 200);
    EXPECT_EQ(plain.SlotWidth, 100);
    EXPECT_EQ(plain.Margin, 10);
    // Ninety pixels below the top would allow (200 - 90) / 0.5 = 220 per 1.0 here. The smaller 160
    // is used, so the best bar rises only 80.
    EXPECT_EQ(plain.Scale, 160);
    // A best factor of 3: (200 - 90) / 2 = 55 pixels per 1.0, so it rises 110.
    const YieldsChartGeometry large = ComparisonGeometry(600, 400, 6, 3.0);
    EXPECT_EQ(large.Scale, 55);
    // A bar shows the gain over 1.0, not the factor: (3.0 - 1) x 55 = 110. Factors below 1.0 give
    // negative heights, for bars that hang from the baseline.
    EXPECT_EQ(ComparisonBarHeight(3.0, large.Scale), 110);
    EXPECT_EQ(ComparisonBarHeight(0.5, large.Scale), -28);  // -27.5 to the even neighbour
    // Uncapped, the product would be about 1.6e11, too large for a 32-bit integer, so the height
    // stops at 30000.
    EXPECT_EQ(ComparisonBarHeight(1e9, 160), 30000);
    // With no slots there is nothing to divide the width by, and the slot width falls back to 1.
    EXPECT_EQ(ComparisonGeometry(600, 400, 0, 0).SlotWidth, 1);
}

TEST(YieldsSlotsTest, ValueTextPerSlotWidthBand)
{
    // The text shrinks with the slot: two decimals from 81 pixels, one from 71, none from 56, no
    // percent sign from 39, and nothing below that.
    const std::pair<int, const char*> cases[] = {{200, "5.37%"}, {81, "5.37%"}, {80, "5.4%"}, {71, "5.4%"},
                                                 {70, "5%"},     {56, "5%"},    {55, "5"},    {39, "5"},
                                                 {38, ""}};
    for (const auto& [width, text] : cases) {
        EXPECT_EQ(ComparisonValueText(1.0537, width), QString::fromLatin1(text)) << "slot width " << width;
    }
    // The width allows two decimals, but trailing zeros are dropped, so -10.00 reads -10%.
    EXPECT_EQ(ComparisonValueText(0.9, 100), QStringLiteral("-10%"));
}

TEST(YieldsSlotsTest, FootnoteMarksByFundGroup)
{
    EXPECT_EQ(FootnoteMark(120), QStringLiteral("*1"));
    EXPECT_EQ(FootnoteMark(308), QStringLiteral("*2"));
    EXPECT_EQ(FootnoteMark(614), QStringLiteral("*3"));
    EXPECT_EQ(FootnoteMark(153), QStringLiteral("*4"));
}

TEST(YieldsSlotsTest, NamesSplitAtABlankOrADash)
{
    // Six pixels a character.
    const auto width = [](const QString& t) { return int(t.size()) * 6; };
    // The name is cut at its first blank or dash, and the character at the cut is dropped. The
    // whole name needs room to spare: Harbor Gold is 66 pixels wide and is still split in a slot
    // of 99. What remains only has to fit the slot: Gold Plus, at 54, stays together in 60 and is
    // cut again in 50, and Beta-Gamma at exactly 60 stays whole in 60. A part without a blank or
    // dash is left too wide.
    struct Case {
        const char* name;
        int slot;
        QStringList lines;
    } cases[] = {
        {"Harbor Gold", 200, {"Harbor Gold"}},
        {"Harbor Gold", 99, {"Harbor", "Gold"}},
        {"Harbor Gold Plus", 60, {"Harbor", "Gold Plus"}},
        {"Harbor Gold Plus", 50, {"Harbor", "Gold", "Plus"}},
        {"Alpha-Beta Gamma", 80, {"Alpha", "Beta Gamma"}},
        {"Big Alpha-Beta-Gamma", 60, {"Big", "Alpha", "Beta-Gamma"}},
        {"Unbreakablename", 40, {"Unbreakablename"}},
        {"Wide Unbreakablerest", 60, {"Wide", "Unbreakablerest"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitFundName(QString::fromLatin1(c.name), c.slot, width), c.lines) << c.name << " in " << c.slot;
    }
}

TEST_F(FundYieldsTest, YearsReadWidenTheRangeAndTheLaterRecordOfAYearReplaces)
{
    fund_fixture::WriteYields({
        {601, 1979, 0.5f},
        {601, 2001, 0.1f, 0.0f, 3},
        {601, 2001, 0.2f, 0.0f, 11},
        {601, 2021, 0.3f},
        {602, 2010, 0.1f, 0.04f},
    });
    FundYears years;
    ASSERT_TRUE(ReadFundYears(601, 1, years));
    EXPECT_EQ(years.First, 1979);
    EXPECT_EQ(years.Last, 2021);
    // The records of 1979 and 2021 move First and Last, but their yields of 0.5 and 0.3 are not
    // kept, and both years read as 0.
    EXPECT_EQ(years.Value(1979), 0.0f);
    EXPECT_EQ(years.Value(2021), 0.0f);
    // The record of month 11 replaces that of month 3. CalcFundYield differs here: it multiplies
    // both records of a year.
    EXPECT_EQ(years.Value(2001), 0.2f);
    EXPECT_EQ(Lookups().ProvidentFundsHandle, 0);

    ASSERT_TRUE(ReadFundYears(602, 3, years));
    // Kind 3 is the real net yield: 0.1 - 0.04 = 0.06, with no index change to take off for 2010.
    EXPECT_FLOAT_EQ(years.Value(2010), 0.06f) << "net of the deduction";
    ASSERT_TRUE(ReadFundYears(602, 2, years));
    EXPECT_FLOAT_EQ(years.Value(2010), 0.1f) << "no price index change outside its years";
    ASSERT_TRUE(ReadFundYears(999, 1, years));
    // The same object held fund 602 a moment ago, so a read has to clear it first. A fund without
    // records is no failure: the call returns true and Found() tells the difference.
    EXPECT_FALSE(years.Found());
}

TEST(FundYieldTextsTest, YearAndValueLabelsByWidth)
{
    EXPECT_EQ(FundYearLabel(2005, 39), QStringLiteral("2005"));
    EXPECT_EQ(FundYearLabel(2005, 38), QStringLiteral("05"));
    EXPECT_EQ(FundYearLabel(2010, 19), QStringLiteral("10"));
    EXPECT_EQ(FundYearLabel(2005, 18), QString());

    // Widths on both sides of each step: two decimals from 56, one from 41, none from 26, no
    // percent sign from 19 and no text below. The printed labels further down use the same steps.
    const std::pair<int, const char*> bars[] = {{56, "12.35%"}, {55, "12.3%"}, {41, "12.3%"}, {40, "12%"},
                                                {26, "12%"},    {25, "12"},    {19, "12"},    {18, ""}};
    for (const auto& [width, text] : bars) {
        EXPECT_EQ(FundBarValueText(12.3451, 12, width), QString::fromLatin1(text)) << width;
    }
    const std::pair<int, const char*> printed[] = {{56, "-3.75%"}, {41, "-3.8%"}, {40, "-4%"}, {19, "-4"}, {18, ""}};
    for (const auto& [width, text] : printed) {
        // Takes the yield as a fraction, -0.0375 for -3.75%, whereas FundBarValueText above is
        // given a percentage.
        EXPECT_EQ(PrintedYieldValueText(-0.0375f, width), QString::fromLatin1(text)) << width;
    }
    // Compound: 10 % then 10 % gives 21 %.
    EXPECT_NEAR(CompoundPercent(CompoundPercent(0, 0.1f), 0.1f), 21.0, 1e-5);
    // Kind 3 is a yearly measure, so the running total of 50 is ignored and 0.1 simply becomes 10
    // percent.
    EXPECT_NEAR(ChartPercent(3, 50, 0.1f), 10.0, 1e-5);
}

TEST(FundYieldTextsTest, ChartScaleEdges)
{
    // The scale is (height - 2) / (max - min): 98 / 98 = 1 and 100 / 10 = 10. Equal ends would
    // divide by zero and give 10 instead, even at height 1. A height of 1 with a real range would
    // give a negative scale, which becomes 0.
    struct Case {
        float min, max;
        int height;
        float scale;
    } cases[] = {{0, 0, 100, 10}, {5, 5, 1, 10}, {0, 10, 1, 0}, {0, 98, 100, 1}, {-5, 5, 102, 10}};
    for (const Case& c : cases) {
        float x = 0, base = 0, y = -1;
        GetChartScale(x, base, y, c.min, c.max, c.height);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(base, float(c.height));
        EXPECT_FLOAT_EQ(y, c.scale) << c.min << ".." << c.max << " in " << c.height;
    }
}

TEST(FundYieldTextsTest, ChartColourOutsideTheTableIsGreen)
{
    // Colours sit at 1 to 12. Entry 0 exists in the array but is not a colour number, and 13 would
    // lie past its end; both give green.
    std::array<qint32, 13> colours{};
    colours[1] = 0x0000FF;
    colours[12] = 0x123456;
    EXPECT_EQ(FundChartColor(colours, 1), 0x0000FF);
    EXPECT_EQ(FundChartColor(colours, 12), 0x123456);
    EXPECT_EQ(FundChartColor(colours, 0), 0x00FF00);
    EXPECT_EQ(FundChartColor(colours, 13), 0x00FF00);
}

// Adds a fund name, chart titles and a recording printer to the yields fixture.
class PrintedYieldsTest : public FundYieldsTest {
protected:
    void SetUp() override
    {
        FundYieldsTest::SetUp();
        fund_fixture::WriteFunds({{701, 1, 10, QStringLiteral("Harbor Gold")}});
        table_test::OpenLanguageTable(QStringLiteral("English"), {{46, QStringLiteral("Provident-fund yields")},
                                                                   {170001, QStringLiteral("Yearly nominal yield")},
                                                                   {170004, QStringLiteral("Compound nominal yield")}});
        // Records in 2001 and 2004 only, so the charts have two gap years, 2002 and 2003, between
        // them.
        fund_fixture::WriteYields({{701, 2001, 0.25f, 0.0f}, {701, 2004, 0.5f, 0.0f}});
        printer_ = std::make_shared<platform::RecordingPrinter>();
        // The charts draw through ExportState(), while the tests read the same recorder through
        // printer_.
        ExportState().Printer = printer_;
    }
    void TearDown() override
    {
        // The state outlives the test, so the recorder is taken out of it here and the next test
        // does not draw into it.
        ExportState().Printer.reset();
        FundYieldsTest::TearDown();
    }
    QStringList Log() const { return printer_->Log(); }

    std::shared_ptr<platform::RecordingPrinter> printer_;
};

TEST_F(PrintedYieldsTest, PrimitivesDrawColumnsRowsAndOutlineFromTheLeftMargin)
{
    ExportState().PrintMarginLeft = 100;
    printer_->SetForeColor(Qt::black);
    printer_->SetFillColor(QColor(0, 0, 255));
    printer_->SetFillStyle(platform::PrinterFillStyle::Solid);

    // The left margin moves x only: 10 + 100 = 110 on the left, 110 + 30 = 140 on the right, while
    // y stays at 20 to 60.
    PrinterDrawRectangle(10, 20, 30, 40);
    EXPECT_EQ(Log(), QStringList{QStringLiteral("box 1 (110,20)-(140,60) #000000 filled #0000ff")});

    // The log keeps growing, so the entries of each drawing are cut out from the length it had
    // before.
    const int before = int(Log().size());
    // Width 3, height 5, gap 6: columns start 6, 4 and 2 pixels lower.
    PrinterDrawHorizontalParallelogram(10, 20, 3, 5, 6);
    const QStringList side = Log().mid(before);
    // Each column starts gap x (width - column) / width lower: 6 x 3 / 3 = 6, then 4, then 2. The
    // face is filled first, line by line in the fill colour, and its four edges follow in the fore
    // colour so that the fill does not cover them.
    EXPECT_EQ(side, (QStringList{
                        QStringLiteral("line 1 (110,26)-(110,31) #0000ff"),
                        QStringLiteral("line 1 (111,24)-(111,29) #0000ff"),
                        QStringLiteral("line 1 (112,22)-(112,27) #0000ff"),
                        QStringLiteral("line 1 (113,22)-(113,27) #000000"),
                        QStringLiteral("line 1 (110,26)-(110,31) #000000"),
                        QStringLiteral("line 1 (112,22)-(110,26) #000000"),
                        QStringLiteral("line 1 (113,26)-(110,31) #000000"),
                    }));
    EXPECT_EQ(printer_->ForeColor(), QColor(Qt::black)) << "the fore colour is put back";

    const int afterSide = int(Log().size());
    // Width 4, height 2, gap 6: rows start 6 and 3 pixels further right.
    PrinterDrawVerticalParallelogram(10, 20, 4, 2, 6);
    EXPECT_EQ(Log().mid(afterSide), (QStringList{
                                        QStringLiteral("line 1 (116,20)-(120,20) #0000ff"),
                                        QStringLiteral("line 1 (113,21)-(117,21) #0000ff"),
                                        QStringLiteral("line 1 (116,20)-(120,20) #000000"),
                                        QStringLiteral("line 1 (113,21)-(117,21) #000000"),
                                        QStringLiteral("line 1 (116,20)-(113,21) #000000"),
                                        QStringLiteral("line 1 (119,20)-(116,21) #000000"),
                                    }));

    const int afterTop = int(Log().size());
    // A width or a height of 0 must be caught before drawing, as the offset of a column or row is
    // a share of that size.
    PrinterDrawHorizontalParallelogram(10, 20, 0, 5, 6);
    PrinterDrawVerticalParallelogram(10, 20, 4, 0, 6);
    EXPECT_EQ(int(Log().size()), afterTop) << "an empty face draws nothing";
}

TEST_F(PrintedYieldsTest, YearlyChartOnTheRecordingPrinter)
{
    // A4: margins 526 / 6490 / 372 / 4589; half-height 2535; baseline 4034.
    // Largest year 0.5, so 2535 / 0.5 = 5070 pixels per 1.0: 0.25 is 1267.5,
    // which goes to the even 1268. Four slots of 1054, bars of 896 at 79.
    PrintFundYieldChart(701, 1, true, 0xFF0000);
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("line 1 (375,4034)-(4589,4034) #000000"))) << log.join('\n').toStdString();
    // The first slot starts at 375, so the bar begins at 375 + 79 = 454, and its top is 4034 -
    // 1268 = 2766. The next bar starts one slot of 1054 further on, at 1508.
    EXPECT_TRUE(log.contains(QStringLiteral("box 1 (454,2766)-(1349,4034) #000000 filled #0000ff")));
    EXPECT_TRUE(log.contains(QStringLiteral("box 1 (1508,4034)-(2403,4034) #000000 filled #0000ff")))
        << "a gap year is a bar of height 0";
    EXPECT_TRUE(log.contains(QStringLiteral("box 1 (3616,1499)-(4511,4034) #000000 filled #0000ff")));
    const auto texts = [&log](const QString& text) {
        // A logged text ends with the string in quotes, so the quotes make this a match of the
        // whole text: 25% does not count inside a longer one.
        return std::count_if(log.begin(), log.end(),
                             [&text](const QString& line) { return line.endsWith('"' + text + '"'); });
    };
    EXPECT_EQ(texts(QStringLiteral("Provident-fund yields Harbor Gold")), 1);
    EXPECT_EQ(texts(QStringLiteral("2001")), 1);
    EXPECT_EQ(texts(QStringLiteral("2003")), 1);
    EXPECT_EQ(texts(QStringLiteral("25%")), 1);
    EXPECT_EQ(texts(QStringLiteral("50%")), 1);
    EXPECT_EQ(texts(QStringLiteral("https://www.orvantec.example")), 1);
}

TEST_F(PrintedYieldsTest, CompoundChartScalesByItsLargestCompoundValue)
{
    // 25 %, 25 %, 25 %, then 1.5 x 1.25 = 87.5 %: 2535 / 0.875 per 1.0, so
    // the first bar is 724 high and the last fills the half-height.
    PrintFundYieldChart(701, 4, true, 0xFF0000);
    const QStringList log = Log();
    // 2535 / 0.875 x 0.25 = 724.3, so the top is 4034 - 724 = 3310.
    EXPECT_TRUE(log.contains(QStringLiteral("box 1 (454,3310)-(1349,4034) #000000 filled #0000ff")))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("box 1 (3616,1499)-(4511,4034) #000000 filled #0000ff")));
    const auto label = [&log](const char* text) {
        return std::any_of(log.begin(), log.end(), [text](const QString& line) {
            // Only texts at y 4041, seven pixels below the baseline, count as labels, so a
            // compound value printed elsewhere would not be noticed here.
            return line.endsWith(QStringLiteral(",4041) \"") + QLatin1String(text) + QLatin1Char('"'));
        });
    };
    EXPECT_TRUE(label("50%")) << "labels stay yearly";
    EXPECT_TRUE(label("25%"));
    EXPECT_FALSE(label("87.5%"));
}

TEST_F(PrintedYieldsTest, WithoutRecordsOnlyTitlesAxisAndFooter)
{
    // Fund 702 has neither a name nor a yield record in the fixture, and the page must still come
    // out.
    PrintFundYieldChart(702, 1, true, 0xFF0000);
    const QStringList log = Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("box"); }), 0);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("line"); }), 1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("text"); }), 3);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("text 1 (382,")) && l.endsWith(QStringLiteral("\"https://www.orvantec.example\""));
    })) << "the footer 10 pixels from the left margin";
}

TEST_F(PrintedYieldsTest, OnePageToAPdfFile)
{
    ExportState().Printer.reset();
    const QString path = TempPath() + QStringLiteral("/yields.pdf");
    // The job takes ownership of the target. It must be started before the chart is drawn and
    // ended before the file is read, as only a finished PDF can be checked.
    ASSERT_TRUE(StartPrintJob(std::make_unique<platform::PdfFileTarget>(path)));
    PrintFundYieldChart(701, 5, true, 0x00FF00);
    ASSERT_TRUE(EndPrintJob());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Latin-1 maps each byte to one character, so binary data in the file does no harm to the
    // search. The pattern leaves out /Type /Pages, the node that lists the pages, and counts
    // single pages only.
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))), 1);
    // Set to a folder, the variable keeps a copy of the page to look at. QFile::copy does not
    // overwrite, so an older copy there has to be removed first.
    if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty()) {
        QFile::copy(path, keep + QStringLiteral("/fund_yield_chart.pdf"));
    }
}

}  // namespace
