/*
 * Turns a provident fund's yield records into growth factors, percentages, bar heights and the
 * texts beside the bars. Readings of the table go through YieldsTableRead, which opens and sorts
 * it, and ForEachFundRecord, which walks one fund's records through the shared handle in the
 * lookups state. CalcFundYield opens nothing itself, so its caller must hold the table open, as
 * CalcComparisonFactors does for all its slots. The geometry, scale and text functions work on
 * their arguments alone, and the narrower the slot, the shorter the text they give.
 */
#include "analysis/fund_yields.h"

#include "analysis/analysis_state.h"

#include "datastore/table_records.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "lookups/fund_tables.h"
#include "lookups/lookups_state.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

// A stored deduction of this value means the record has none.
constexpr float kNoDeduction = -9.99f;
// Heights are held within this bound while still doubles, so that the conversion to int cannot
// overflow.
constexpr int kLargestBar = 30000;
constexpr qint32 kGreen = 0x00FF00;

QString Percent(double v)
{
    return GeneralNumberText(v) + QLatin1Char('%');
}

float Deduction(float rate)
{
    // The exact comparison works because both sides are the same single-precision value; a double
    // -9.99 would not match.
    return rate == kNoDeduction ? 0.0f : rate;
}

// Opens and sorts the yields table for one reading; closed when it ends.
class YieldsTableRead {
public:
    YieldsTableRead() : open_(OpenKupotGemelYieldsDatabase(db::ModeReadWrite))
    {
        if (open_) {
            SortKupotGemelYieldsDatabase();
        }
    }
    ~YieldsTableRead() { CloseKupotGemelYieldsDatabase(); }
    YieldsTableRead(const YieldsTableRead&) = delete;
    YieldsTableRead& operator=(const YieldsTableRead&) = delete;

    bool Open() const { return open_; }

private:
    bool open_;
};

// Calls take(record) for each record of the fund in the open yields table,
// in the table's order (by date).
template <typename Take>
void ForEachFundRecord(qint32 fundId, Take take)
{
    const db::Handle h = Lookups().ProvidentFundsHandle;
    if (h == 0 || !db::FindFirst(h, 0, fundId)) {
        return;
    }
    FundYieldRecord record;
    do {
        // The walk ends at the first record of another fund, so a fund's records must stand
        // together, which is why the table is sorted first. An unreadable record ends it too.
        if (!ReadRecordInto(h, record) || record.FundID != fundId) {
            return;
        }
        take(record);
    } while (db::MoveNext(h));
}

}  // namespace

qint32 ComparedMeasure(qint32 measure)
{
    // The comparison knows only the compound measures 4 to 6, so measure 2, for example, is
    // compared as 4.
    return measure >= 4 && measure <= 6 ? measure : 4;
}

quint8 YieldsBarCountFor(int width)
{
    if (width < 50) {
        return 2;
    }
    if (width < 100) {
        return 3;
    }
    if (width < 500) {
        return 4;
    }
    if (width < 800) {
        // Rounds half to even: width 500 gives 5, 650 gives 6 (from 6.5) and 750 gives 8 (from
        // 7.5).
        return quint8(RoundHalfEvenToInt(5 + (width - 500) / 100.0));
    }
    return 8;
}

void SetYieldsBarCount(int width)
{
    AnalysisState().YieldsBarCount = YieldsBarCountFor(width);
}

// Multiplies the fund's yearly growth over the span: yields of 0.10 and 0.05 give 1.1 x 1.05 =
// 1.155 with measure 4. Measure 5 first takes the year's index change off each yield, and 6 the
// record's deduction as well. The factor is set even when years are missing; only the returned
// status tells.
quint8 CalcFundYield(qint32 fundId, double& factor, qint32 measure, int firstYear, int lastYear)
{
    measure = ComparedMeasure(measure);
    const int years = std::max(lastYear - firstYear + 1, 0);
    std::vector<bool> seen(std::size_t(years), false);
    float f = 1.0f;
    ForEachFundRecord(fundId, [&](const FundYieldRecord& r) {
        const int year = YearOf(r.YieldDate);
        if (year < firstYear || year > lastYear) {
            return;
        }
        float y = r.Yield;
        if (measure == 6) {
            y = y - Deduction(r.SecondRate);
        }
        if (measure >= 5) {
            y = y - GetYearIndexChange(qint16(year));
        }
        f = f * (1.0f + y);
        // Several records in one year all multiply into the factor but mark the year once.
        seen[std::size_t(year - firstYear)] = true;
    });
    factor = f;
    const auto flagged = std::count(seen.begin(), seen.end(), true);
    // Must come before the test for completeness: with an empty span, 0 flagged of 0 years would
    // otherwise count as complete.
    if (flagged == 0) {
        return kYieldsNone;
    }
    return flagged == years ? kYieldsComplete : kYieldsPartial;
}

qint32 ComparedFund(const ComparedFundTable& funds, int slot, qint32 fundType)
{
    if (slot < 1 || slot > kYieldsSlots || fundType < 1 || fundType > kYieldsFundTypes) {
        return 0;
    }
    // The table runs slot by slot: all fund types of slot 1, then those of slot 2.
    return funds[std::size_t((slot - 1) * kYieldsFundTypes + (fundType - 1))];
}

YieldsComparisonFactors CalcComparisonFactors(const ComparedFundTable& funds, qint32 fundType, int count,
                                              qint32 measure, int firstYear, int lastYear)
{
    YieldsComparisonFactors result;
    const YieldsTableRead table;
    if (!table.Open()) {
        return result;
    }
    count = std::clamp(count, 0, kYieldsSlots);
    double best = 0;
    for (int s = 1; s <= count; ++s) {
        double factor = 0;
        const quint8 status =
            CalcFundYield(ComparedFund(funds, s, fundType), factor, measure, firstYear, lastYear);
        if (status != kYieldsComplete) {
            // A factor of 1 is no gain, so a fund with missing years gets a bar of height 0; its
            // Status tells it from a fund that really stood still.
            factor = 1.0;
        }
        result.Factor[std::size_t(s)] = factor;
        result.Status[std::size_t(s)] = status;
        // Strictly greater, so the lower slot stays Best when two factors are equal.
        if (factor > best) {
            best = factor;
            result.Best = s;
        }
    }
    return result;
}

YieldsChartGeometry ComparisonGeometry(int width, int height, int count, double bestFactor)
{
    YieldsChartGeometry g;
    g.Baseline = RoundHalfEvenToInt(height / 2.0);
    g.SlotWidth = count == 0 ? 1 : RoundHalfEvenToInt(double(width) / count);
    g.Scale = RoundHalfEvenToInt(height / 2.5);
    if (bestFactor > 1) {
        // Lowers the scale so that the best bar ends 90 above the axis short of the canvas top.
        // Height 400 gives baseline 200 and scale 160; a best factor of 2 gives 110 / 1 and lowers
        // it to 110, while 1.5 gives 220 and leaves 160.
        double d = std::max(g.Baseline - 90, 0) / (bestFactor - 1);
        d = d > 32767 ? 32767 : RoundHalfEven(d);
        if (d < g.Scale) {
            g.Scale = int(d);
        }
    }
    g.Margin = RoundHalfEvenToInt(g.SlotWidth / 10.0);
    return g;
}

int ComparisonBarHeight(double factor, int scale)
{
    // With scale 110, a factor of 1.5 gives 55 and 0.9 gives -11, a bar below the axis.
    const double e = RoundHalfEven((factor - 1) * scale);
    return int(std::clamp(e, double(-kLargestBar), double(kLargestBar)));
}

QString ComparisonValueText(double factor, int slotWidth)
{
    // A factor of 1.12346 reads 12.35% from width 81, 12.3% from 71, 12% from 56 and a bare 12
    // from 39.
    const double gain = factor - 1;
    if (slotWidth >= 81) {
        return Percent(RoundHalfEven(gain * 10000) / 100);
    }
    if (slotWidth >= 71) {
        return Percent(RoundHalfEven(gain * 1000) / 10);
    }
    if (slotWidth >= 56) {
        return Percent(RoundHalfEven(gain * 100));
    }
    if (slotWidth >= 39) {
        return GeneralNumberText(RoundHalfEven(gain * 100));
    }
    return QString();
}

int FootnoteNumber(qint32 fundId)
{
    // The groups are asked in order and the first that holds the fund decides; 4 stands for a fund
    // in none of them.
    if (IsKupotGroup1(fundId)) {
        return 1;
    }
    if (IsKupotGroup2(fundId)) {
        return 2;
    }
    return IsKupotGroup3(fundId) ? 3 : 4;
}

QString FootnoteMark(qint32 fundId)
{
    return QStringLiteral("*") + QString::number(FootnoteNumber(fundId));
}

QStringList SplitFundName(const QString& name, int slotWidth, const std::function<int(const QString&)>& textWidth)
{
    // Both conditions must hold, so in a slot narrower than 100 even a name that fits is broken
    // when it has a blank or a dash.
    if (slotWidth >= textWidth(name) && slotWidth >= 100) {
        return {name};
    }
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    qsizetype at = blank;
    // The first break is at whichever comes sooner, blank or dash, and that character is dropped.
    if (dash >= 0 && (blank < 0 || dash < blank)) {
        at = dash;
    }
    if (at < 0) {
        return {name};
    }
    QStringList lines{name.left(at)};
    const QString rest = name.mid(at + 1);
    if (textWidth(rest) <= slotWidth) {
        return lines << rest;
    }
    // The second break prefers a blank even after an earlier dash: "Alpha Beta-Gamma Delta"
    // becomes "Alpha", "Beta-Gamma" and "Delta". There is no third break, so the last line may
    // still be wider than the slot.
    qsizetype again = rest.indexOf(QLatin1Char(' '));
    if (again < 0) {
        again = rest.indexOf(QLatin1Char('-'));
    }
    if (again < 0) {
        return lines << rest;
    }
    return lines << rest.left(again) << rest.mid(again + 1);
}

float FundYears::Value(int year) const
{
    if (year < kFirstChartYear || year > kLastChartYear) {
        return 0;
    }
    return Values[std::size_t(year - kFirstChartYear)];
}

// True means only that the table opened; whether the fund has records is for Found() to tell.
bool ReadFundYears(qint32 fundId, qint32 measure, FundYears& years)
{
    years = FundYears{};
    const YieldsTableRead table;
    if (!table.Open()) {
        return false;
    }
    ForEachFundRecord(fundId, [&](const FundYieldRecord& r) {
        const int year = YearOf(r.YieldDate);
        // First and Last also take in years outside the chart's range, whose yields are not
        // stored; Value gives 0 for them.
        years.First = std::min(years.First, year);
        years.Last = std::max(years.Last, year);
        if (year < kFirstChartYear || year > kLastChartYear) {
            return;
        }
        float v = r.Yield;
        // Measures 1 and 4 keep the plain yield, 2 and 5 take off the index change, and the others
        // the deduction too.
        if (measure != 1 && measure != 4) {
            v = v - GetYearIndexChange(qint16(year));
            if (measure != 2 && measure != 5) {
                v = v - Deduction(r.SecondRate);
            }
        }
        // A later record of the same year replaces the earlier one, unlike in CalcFundYield.
        years.Values[std::size_t(year - kFirstChartYear)] = v;
    });
    return true;
}

double CompoundPercent(double previous, float value)
{
    // After 10 percent, a yield of 0.05 gives 1.05 x 1.1 x 100 - 100 = 15.5.
    return (double(value) + 1) * (previous / 100 + 1) * 100 - 100;
}

double ChartPercent(qint32 measure, double previous, float value)
{
    return measure > 3 ? CompoundPercent(previous, value) : double(value) * 100;
}

std::vector<double> FundChartPercents(const FundYears& years, qint32 measure)
{
    std::vector<double> percents;
    if (!years.Found()) {
        return percents;
    }
    percents.reserve(std::size_t(years.Last - years.First + 1));
    // Starting from 0 makes the first year's compound percentage its own yield. A year without a
    // record has yield 0: a compound measure repeats the previous percentage, the others give 0.
    double percent = 0;
    for (int year = years.First; year <= years.Last; ++year) {
        percent = ChartPercent(measure, percent, years.Value(year));
        percents.push_back(percent);
    }
    return percents;
}

std::vector<int> FittedBarHeights(const std::vector<double>& values, int room)
{
    double largest = 0;
    for (const double v : values) {
        largest = std::max(largest, std::abs(v));
    }
    std::vector<int> heights;
    heights.reserve(values.size());
    for (const double v : values) {
        // Values 20, -10 and 5 in a room of 100 become 100, -50 and 25. When all are zero the
        // heights are 0, without dividing by zero.
        const double h = largest > 0 ? RoundHalfEven(v * (room / largest)) : 0;
        heights.push_back(int(std::clamp(h, double(-kLargestBar), double(kLargestBar))));
    }
    return heights;
}

QString FundYearLabel(int year, int slotWidth)
{
    if (slotWidth >= 39) {
        return QString::number(year);
    }
    if (slotWidth < 19) {
        return QString();
    }
    // Two digits, 2007 as 07; the second remainder keeps the result within 0 to 99 for a negative
    // year too.
    return QStringLiteral("%1").arg(((year % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

// Takes a percentage, not a fraction as PrintedYieldValueText does: 12.346 reads 12.35% or 12.3%.
// Narrower slots show points just as the caller gives it.
QString FundBarValueText(double percent, int points, int slotWidth)
{
    if (slotWidth >= 56) {
        return Percent(RoundHalfEven(percent * 100) / 100);
    }
    if (slotWidth >= 41) {
        return Percent(RoundHalfEven(percent * 10) / 10);
    }
    if (slotWidth >= 26) {
        return QString::number(points) + QLatin1Char('%');
    }
    if (slotWidth >= 19) {
        return QString::number(points);
    }
    return QString();
}

QString PrintedYieldValueText(float value, int slotWidth)
{
    const double v = value;
    if (slotWidth >= 56) {
        return Percent(RoundHalfEven(v * 10000) / 100);
    }
    if (slotWidth >= 41) {
        return Percent(RoundHalfEven(v * 1000) / 10);
    }
    if (slotWidth >= 26) {
        return Percent(RoundHalfEven(v * 100));
    }
    if (slotWidth >= 19) {
        return GeneralNumberText(RoundHalfEven(v * 100));
    }
    return QString();
}

void GetChartScale(float& xScale, float& base, float& yScale, float min, float max, int height)
{
    xScale = 1;
    base = float(height);
    if (max == min) {
        yScale = 10;
        return;
    }
    const float scale = float(height - 2) / (max - min);
    // Height 102 with values from -5 to 20 gives 100 / 25 = 4 pixels per unit. A height below 2 or
    // a maximum below the minimum would turn the scale negative and gives 0.
    yScale = scale < 0 ? 0.0f : scale;
}

qint32 FundChartColor(const std::array<qint32, 13>& chartColors, qint32 index)
{
    return index >= 1 && index <= 12 ? chartColors[std::size_t(index)] : kGreen;
}

bool FundRecordSpan(qint32 fundId, double& firstDate, double& lastDate)
{
    const YieldsTableRead table;
    if (!table.Open()) {
        return false;
    }
    bool found = false;
    ForEachFundRecord(fundId, [&](const FundYieldRecord& r) {
        // Each record counts to the end of its year: records of 15 March 2004 and 15 March 2006
        // span 15 March 2004 to 31 December 2006. Without a record both dates keep what the caller
        // put in them.
        const double yearEnd = DateSerial(YearOf(r.YieldDate), 12, 31);
        firstDate = found ? std::min(firstDate, double(r.YieldDate)) : double(r.YieldDate);
        lastDate = found ? std::max(lastDate, yearEnd) : yearEnd;
        found = true;
    });
    return found;
}
