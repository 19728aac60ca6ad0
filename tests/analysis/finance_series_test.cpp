// The finance series toolkit on tables written by the test: opening by
// prefix, the range of an unsorted table, the local-data and schedule
// statuses, and the comparison graph's value range and scale.
#include "analysis_test_support.h"
#include "fund_table_support.h"

#include "analysis/finance_series.h"
#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "foundation/rounding.h"
#include "money/money_state.h"

#include <cfloat>

namespace {

using namespace analysis_test;
using fund_fixture::Yield;

const std::array<QString, 5> kPrefixes = {QStringLiteral("R"), QStringLiteral("I"), QStringLiteral("H"),
                                          QStringLiteral("S"), QStringLiteral("G")};

// The open tables are tracked in the state behind DataStore() and Money(), not in the fixture. A
// test that opens a rates table by hand therefore closes it itself, while the Sync table is left
// to TearDown.
class FinanceSeriesTest : public AnalysisTest {
protected:
    void TearDown() override
    {
        // Runs after every test of the fixture, also those that did not call HoldSyncOpen, and
        // before the base class tears down its own part.
        CloseSyncDatabase();
        AnalysisTest::TearDown();
    }

    // The Sync table held open as start-up leaves it, with download rows of
    // the types and codes.
    void HoldSyncOpen(const QList<std::array<qint32, 4>>& rows)
    {
        // The order counts: the table is made and its name entered before OpenSyncDatabase is
        // called, and rows are added only once it is open. An ASSERT that fails in here leaves
        // this helper alone; the calling test still goes on.
        table_test::MakeTable(QStringLiteral("Sync"), SyncSchema, {});
        DataStore().TableFileNames[TableNumber::Sync] = QStringLiteral("Sync");
        ASSERT_TRUE(OpenSyncDatabase(OpenModeReadWrite));
        DataStore().SyncTableOpen = true;
        for (const auto& r : rows) {
            // The first number of a row is the download type, 100 plus the series kind: {105, 9,
            // 0, 0} is the schedule of kind 5, number 9. The other three are the series' own ids.
            ASSERT_TRUE(AddSyncSchedule(r[0], r[1], r[2], r[3], QString()));
        }
    }

    static ComparisonSeriesListRecord List(const QList<ComparisonSeries>& series)
    {
        ComparisonSeriesListRecord list;
        for (const ComparisonSeries& s : series) {
            // Count doubles as the next free index, so it has to start at 0. The caller must pass
            // no more series than Entries has room for.
            list.Entries[list.Count++] = s;
        }
        return list;
    }
};

TEST_F(FinanceSeriesTest, PrefixesOfTheFiveTableKindsAndNoneForAnyOtherKind)
{
    const QStringList letters = {"R", "I", "H", "S", "G"};
    for (int type = 1; type <= 5; ++type) {
        EXPECT_EQ(Wizard13FilePrefix(type), letters[type - 1]);
    }
    AddRates(QStringLiteral("I0006"), {{Day(2020, 1, 1), 1.0f}});
    // 0 and 6 are the neighbours of the valid kinds 1 to 5. Number 6 has a filled table under I,
    // so a bad kind treated as an index would be reported as having data.
    for (qint32 bad : {0, 6, 7, -1, 255, 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(Wizard13FilePrefix(bad).isEmpty());
        EXPECT_FALSE(OpenFinanceSeriesTable(Wizard13FilePrefix(bad), 6, 0, 0));
        EXPECT_EQ(Money().RatesTableHandle, 0);
        EXPECT_EQ(GetFinanceSeriesStatus(bad, 6, 0, 0), kSeriesNeither) << "a series without a table";
    }
}

TEST_F(FinanceSeriesTest, OpensFilledTablesOnlyAndLeavesThemOpenForTheCaller)
{
    AddRates(RatesTableName(3, 5, 2), {{Day(2020, 1, 1), 4.0f}});
    AddRates(QStringLiteral("I0012"), {{Day(2020, 1, 1), 101.5f}});
    // A table that exists but has no rows must be refused just like a missing one.
    CreateRatesDatabase(QStringLiteral("S0007"));
    struct Case {
        const char* name;
        QString prefix;
        qint32 id1, id2, id3;
        bool opens;
    };
    // The two ids of a rates pair may come in either order, but the third must match: the table
    // written for 3, 5, 2 is found with 5, 3, 2 and not with 3, 5, 1.
    const Case cases[] = {
        {"rates pair as written", "R", 3, 5, 2, true},
        {"rates pair the other way round", "R", 5, 3, 2, true},
        {"another rate source", "R", 3, 5, 1, false},
        {"index 12 as I0012", "I", 12, 0, 0, true},
        {"an index without a table", "I", 13, 0, 0, false},
        {"an empty stock table", "S", 7, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenFinanceSeriesTable(c.prefix, c.id1, c.id2, c.id3), c.opens);
        EXPECT_EQ(Money().RatesTableHandle != 0, c.opens);
        // Called after a refused opening as well, where the handle is already 0 and has to stay 0.
        CloseFinanceSeriesTable();
        EXPECT_EQ(Money().RatesTableHandle, 0);
    }
}

TEST_F(FinanceSeriesTest, RangeOfAnUnsortedTable)
{
    // The first row holds none of the expected results and the last row only the maximum, so
    // reading just the ends of the table would fail: the earliest date is in row two and the
    // latest in row three.
    AddRates(QStringLiteral("H0004"), {{Day(2021, 3, 1), 2.5f},
                                       {Day(2020, 1, 1), -1.25f},
                                       {Day(2022, 6, 1), 0.5f},
                                       {Day(2021, 1, 1), 7.0f}});
    float minimum = 0;
    float maximum = 0;
    double first = 0;
    double last = 0;
    qint32 count = -1;
    ASSERT_TRUE(OpenFinanceSeriesTable(QStringLiteral("H"), 4, 0, 0));
    // Takes no table as an argument: it reads the one that OpenFinanceSeriesTable left open, so
    // the call must stand between opening and closing.
    GetSeriesRange(minimum, maximum, first, last, count);
    CloseFinanceSeriesTable();
    EXPECT_EQ(first, Day(2020, 1, 1));
    EXPECT_EQ(last, Day(2022, 6, 1));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(minimum, -1.25f);
    EXPECT_EQ(maximum, 7.0f);

    // Nothing open: the starting values.
    GetSeriesRange(minimum, maximum, first, last, count);
    // The variables still hold the results of the first call, so these checks also show that the
    // function resets all five before it looks for a table.
    EXPECT_EQ(minimum, FLT_MAX);
    EXPECT_EQ(maximum, -FLT_MAX);
    EXPECT_EQ(first, EmptyDate);
    EXPECT_EQ(last, EmptyDate);
    EXPECT_EQ(count, 0);
}

TEST_F(FinanceSeriesTest, StatusesByLocalValuesAndDownloadRows)
{
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 3.6f}});
    AddRates(QStringLiteral("G0009"), {{Day(2020, 1, 1), 12.0f}});
    // Without the Sync table held open no series has a schedule.
    EXPECT_EQ(GetFinanceSeriesStatus(1, 1, 2, 0), kSeriesDataOnly);
    EXPECT_EQ(GetSeriesScheduleStatus(1, 1, 2, 0), 2);

    HoldSyncOpen({{101, 1, 2, 0}, {101, 4, 1, 0}, {105, 9, 0, 0}, {102, 8, 0, 0}});
    struct Case {
        const char* name;
        qint32 type, id1, id2, id3;
        quint8 status;
    };
    // Table and download row are matched differently. The table is found for a pair in either
    // order, but the row must have the ids in the same order: for 2, 1 the table of 1, 2 counts
    // and the row {101, 1, 2, 0} does not.
    const Case cases[] = {
        {"rates with a table and a row", 1, 1, 2, 0, kSeriesDataAndSchedule},
        {"the same pair the other way: the table, not the row", 1, 2, 1, 0, kSeriesDataOnly},
        {"rates with a row and no table", 1, 4, 1, 0, kSeriesScheduleOnly},
        {"goods with a table and a row", 5, 9, 0, 0, kSeriesDataAndSchedule},
        {"index with a row and no table", 2, 8, 0, 0, kSeriesScheduleOnly},
        {"a row of another kind does not count", 3, 8, 0, 0, kSeriesNeither},
        {"another rate source", 1, 1, 2, 3, kSeriesNeither},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFinanceSeriesStatus(c.type, c.id1, c.id2, c.id3), c.status);
        EXPECT_EQ(Money().RatesTableHandle, 0) << "the table is closed again";
    }
}

TEST_F(FinanceSeriesTest, OneSeriesRangeWidensByFivePercentWithoutAZeroLine)
{
    // Three records a year apart: the last date moves on by their mean
    // spacing, (last - first) / 3.
    AddRates(RatesTableName(1, 2, 0), {{Day(2020, 1, 1), 4.5f}, {Day(2019, 1, 1), 3.5f}, {Day(2021, 1, 1), 4.0f}});
    // The pair is given as 2, 1 although the table was written for 1, 2; the comparison finds it
    // in either order too.
    const ComparisonRange range = GetComparisonRange(List({{1, 2, 1, 0}}), kPrefixes);
    ASSERT_TRUE(range.HasValues());
    EXPECT_EQ(range.Minimum, 3.5f);
    EXPECT_EQ(range.Maximum, 4.5f);
    EXPECT_EQ(range.FirstDate, Day(2019, 1, 1));
    const double span = Day(2021, 1, 1) - Day(2019, 1, 1);
    EXPECT_DOUBLE_EQ(range.LastDate, Day(2021, 1, 1) + span / 3);

    const ComparisonScale scale = GetComparisonScale(range, 243, 27, 1);
    // The values span 4.5 - 3.5 = 1.0, and five percent of that, 0.05, is added at each end.
    EXPECT_FLOAT_EQ(scale.Minimum, 3.45f);
    EXPECT_FLOAT_EQ(scale.Maximum, 4.55f);
    EXPECT_EQ(scale.PlotHeight, 243 - 27 - 40);
    // The scale uses two pixels less than PlotHeight: 176 - 2 = 174, spread over the widened range
    // of 1.1, gives about 158 pixels per 1.0.
    EXPECT_FLOAT_EQ(scale.YScale, 174.0f / (4.55f - 3.45f));
    EXPECT_FALSE(scale.ZeroLine);
    EXPECT_EQ(scale.Baseline, 174 + 27 + 10);
    const int months = int(RoundHalfEven((range.LastDate - range.FirstDate) / 30));
    EXPECT_EQ(scale.Months, months);
    EXPECT_FLOAT_EQ(scale.PixelsPerMonth, 200.0f / months);
    // About 32 months: 6.25 pixels a month, one series, less one.
    EXPECT_EQ(months, 32);
    EXPECT_FLOAT_EQ(scale.SeriesShift, 5.25f);
    // Four series would stand 0.56 pixels apart: at least 1; none gives 1.
    EXPECT_FLOAT_EQ(GetComparisonScale(range, 243, 27, 4).SeriesShift, 1.0f);
    EXPECT_FLOAT_EQ(GetComparisonScale(range, 243, 27, 0).SeriesShift, 1.0f);
}

TEST_F(FinanceSeriesTest, SeriesAcrossZeroWidenByTheWholeRangeAndDrawTheZeroLine)
{
    AddRates(QStringLiteral("I0001"), {{Day(2020, 1, 1), -2.0f}, {Day(2020, 3, 1), 2.0f}});
    AddRates(QStringLiteral("S0002"), {{Day(2020, 2, 1), 10.0f}, {Day(2020, 4, 1), 20.0f}});
    // A missing table and a kind outside 1 to 6 take no part.
    const ComparisonRange range =
        GetComparisonRange(List({{2, 1, 0, 0}, {4, 2, 0, 0}, {3, 99, 0, 0}, {9, 1, 0, 0}}), kPrefixes);
    EXPECT_EQ(range.Minimum, -2.0f);
    EXPECT_EQ(range.Maximum, 20.0f);
    EXPECT_EQ(range.FirstDate, Day(2020, 1, 1));
    // Each series is extended by its own spacing before the latest date is taken. The index has 60
    // days over 2 records and ends on 31 March; the stock has the same spacing from 1 April and
    // ends on 1 May, which wins.
    EXPECT_DOUBLE_EQ(range.LastDate, Day(2020, 4, 1) + (Day(2020, 4, 1) - Day(2020, 2, 1)) / 2);

    const ComparisonScale scale = GetComparisonScale(range, 243, 27, 4);
    // The margin is five percent of the combined range of both series: (20 + 2) x 0.05 = 1.1.
    EXPECT_FLOAT_EQ(scale.Minimum, -2.0f - 1.1f);
    EXPECT_FLOAT_EQ(scale.Maximum, 20.0f + 1.1f);
    EXPECT_TRUE(scale.ZeroLine);
    // Minimum is negative here, so adding it moves the line up from the baseline. With a baseline
    // of 211 and 174 pixels for 24.2 units this gives 211 - 3.1 x 7.19 = 188.7, rounded to 189.
    EXPECT_EQ(scale.ZeroY, int(RoundHalfEven(scale.Baseline + scale.Minimum * scale.YScale)));
    EXPECT_LT(scale.ZeroY, scale.Baseline);
    // January to the end of April: 4 months of 50 pixels, a quarter of it
    // less one.
    EXPECT_EQ(scale.Months, 4);
    EXPECT_FLOAT_EQ(scale.SeriesShift, 11.5f);
}

TEST_F(FinanceSeriesTest, ValuesTouchingZeroOrAllBelowItDrawNoZeroLine)
{
    struct Case {
        const char* name;
        QList<QPair<double, float>> rows;
        bool zeroLine;
    };
    // The zero line depends on the values before widening. From 0 to 3 the widened minimum is
    // -0.15, which lies below zero, and still no line is drawn; a real value of -0.5 is needed to
    // bring it.
    const Case cases[] = {
        {"all below zero", {{Day(2020, 1, 1), -5.0f}, {Day(2020, 2, 1), -1.0f}}, false},
        {"from zero up", {{Day(2020, 1, 1), 0.0f}, {Day(2020, 2, 1), 3.0f}}, false},
        {"just across", {{Day(2020, 1, 1), -0.5f}, {Day(2020, 2, 1), 3.0f}}, true},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new number for each case gives it a table of its own, H0001 to H0003, so the rows of
        // one case cannot reach the next.
        AddRates(AppendPad4(QStringLiteral("H"), id), c.rows);
        const ComparisonRange range = GetComparisonRange(List({{3, id, 0, 0}}), kPrefixes);
        EXPECT_EQ(GetComparisonScale(range, 243, 27, 1).ZeroLine, c.zeroLine);
        ++id;
    }
}

TEST_F(FinanceSeriesTest, AFlatSeriesWidensByAHundredthAndASingleRecordKeepsItsDate)
{
    AddRates(QStringLiteral("G0003"), {{Day(2020, 5, 1), 8.0f}});
    const ComparisonRange range = GetComparisonRange(List({{5, 3, 0, 0}}), kPrefixes);
    EXPECT_EQ(range.FirstDate, Day(2020, 5, 1));
    // With one record the first and last dates are equal, so the mean spacing that would be added
    // is 0.
    EXPECT_EQ(range.LastDate, Day(2020, 5, 1));
    const ComparisonScale scale = GetComparisonScale(range, 243, 27, 1);
    // Five percent of a range of 0 is 0, which would leave nothing to divide the plot height by,
    // so 0.01 is added at each end instead.
    EXPECT_FLOAT_EQ(scale.Minimum, 7.99f);
    EXPECT_FLOAT_EQ(scale.Maximum, 8.01f);
    EXPECT_EQ(scale.Months, 0);
    // Zero months cannot divide the 200 pixels, so a month takes them all; one series then gets
    // 200 - 1 = 199.
    EXPECT_FLOAT_EQ(scale.PixelsPerMonth, 200.0f);
    EXPECT_FLOAT_EQ(scale.SeriesShift, 199.0f);
}

TEST_F(FinanceSeriesTest, FundsKeepZeroInsideAndSpanTheirRecordsToYearEnds)
{
    // The last number of a record is its month. The 2003 record comes before the 2001 one, and
    // fund 502 has an earlier year that must not reach the dates of 501.
    fund_fixture::WriteYields({{501, 2003, 0.1f, 0, 4}, {501, 2001, 0.2f, 0, 7}, {502, 1999, 0.1f}});
    const ComparisonRange funds = GetComparisonRange(List({{6, 501, 4, 0}}), kPrefixes);
    EXPECT_EQ(funds.Minimum, 0.0f);
    EXPECT_EQ(funds.Maximum, 0.0f);
    // The first date is the start of the earliest record's month, July 2001, but the last is the
    // end of the latest record's year, whatever its month, here April.
    EXPECT_EQ(funds.FirstDate, Day(2001, 7, 1));
    EXPECT_EQ(funds.LastDate, Day(2003, 12, 31));
    const ComparisonScale scale = GetComparisonScale(funds, 243, 27, 1);
    EXPECT_FLOAT_EQ(scale.Minimum, -0.01f);
    EXPECT_FLOAT_EQ(scale.Maximum, 0.01f);
    EXPECT_FALSE(scale.ZeroLine);

    // With a rates series above zero the fund pulls the minimum to zero.
    AddRates(RatesTableName(1, 2, 0), {{Day(2002, 1, 1), 3.0f}, {Day(2005, 1, 1), 4.0f}});
    const ComparisonRange mixed = GetComparisonRange(List({{1, 1, 2, 0}, {6, 501, 4, 0}}), kPrefixes);
    EXPECT_EQ(mixed.Minimum, 0.0f);
    EXPECT_EQ(mixed.Maximum, 4.0f);
    EXPECT_EQ(mixed.FirstDate, Day(2001, 7, 1));
    // The rates series is extended by 1096 / 2 = 548 days into 2006, well past the fund's end in
    // 2003, while the fund's July 2001 stays the first date.
    EXPECT_DOUBLE_EQ(mixed.LastDate, Day(2005, 1, 1) + (Day(2005, 1, 1) - Day(2002, 1, 1)) / 2);

    // A fund without records still brings zero, but no dates.
    const ComparisonRange empty = GetComparisonRange(List({{6, 777, 4, 0}}), kPrefixes);
    EXPECT_TRUE(empty.HasValues());
    EXPECT_FALSE(empty.HasDates());
    // The range has values but no dates, so the scale is not worked out and the default baseline
    // comes back.
    EXPECT_EQ(GetComparisonScale(empty, 243, 27, 1).Baseline, kGraphDefaultBaseline);
}

TEST_F(FinanceSeriesTest, NoSeriesWithValuesLeavesTheRangeEmpty)
{
    CreateRatesDatabase(QStringLiteral("I0005"));
    // Three ways to end up without values: no series at all, an empty table beside a missing one,
    // and the kinds 0 and 7 on either side of the valid 1 to 6.
    for (const ComparisonSeriesListRecord& list :
         {List({}), List({{2, 5, 0, 0}, {1, 7, 8, 0}}), List({{0, 1, 0, 0}, {7, 1, 0, 0}})}) {
        const ComparisonRange range = GetComparisonRange(list, kPrefixes);
        EXPECT_FALSE(range.HasValues());
        EXPECT_FALSE(range.HasDates());
    }
}

}  // namespace
