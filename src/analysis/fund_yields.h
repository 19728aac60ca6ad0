// The provident funds' yields as the charts read them from the yields table
// (KupotGemelYields): the compound factor of a fund over the yields period
// with the status of its data, the yields comparison's factors, slots and
// scale, the per-year values of one fund, and the texts under and over the
// bars. Nothing here draws; the canvas charts are in analysis/widgets and the
// printed chart in fund_yield_print.h.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

// What the data of a fund cover of the yields period.
enum YieldDataStatus : quint8 {
    kYieldsNoTable = 0,   // the table could not be read
    kYieldsComplete = 1,  // every year has a record
    kYieldsPartial = 2,   // some years have one
    kYieldsNone = 3,      // no year has one
};

// The slots of the comparison and the fund types of each.
inline constexpr int kYieldsSlots = 8;
inline constexpr int kYieldsFundTypes = 3;
using ComparedFundTable = std::array<qint32, kYieldsSlots * kYieldsFundTypes>;
// The country whose funds the comparison knows.
inline constexpr qint32 kYieldsChartCountry = 4;

// A measure the comparison paints: 4 to 6, anything else 4.
qint32 ComparedMeasure(qint32 measure);

// The number of bar slots for a drawing area this wide (2 to 8).
quint8 YieldsBarCountFor(int width);
// AnalysisState().YieldsBarCount for the width.
void SetYieldsBarCount(int width);

// The fund's compound factor over the years firstYear to lastYear in the
// measure (4 nominal, 5 real, 6 real net; others as 4), computed in single
// precision as the yields are stored: every record of a year in the period
// multiplies in. Reads the open yields table (Lookups().ProvidentFundsHandle),
// which the caller opens and sorts. factor is 1 when no record counts.
quint8 CalcFundYield(qint32 fundId, double& factor, qint32 measure, int firstYear, int lastYear);

// The factors of the comparison's slots 1 to count (entry 0 unused): a
// status other than complete counts as a factor of 1. Best is the slot of
// the strictly largest factor above 0, the first of equal ones (0 none).
// When the table cannot be opened every factor and status is 0.
struct YieldsComparisonFactors {
    std::array<double, kYieldsSlots + 1> Factor{};
    std::array<quint8, kYieldsSlots + 1> Status{};
    int Best = 0;
};
// The fund of a slot (1 to 8) and fund type (1 to 3); 0 outside.
qint32 ComparedFund(const ComparedFundTable& funds, int slot, qint32 fundType);
YieldsComparisonFactors CalcComparisonFactors(const ComparedFundTable& funds, qint32 fundType, int count,
                                              qint32 measure, int firstYear, int lastYear);

// The comparison's geometry on a drawing area: the baseline, the slot width,
// the pixels per 1.0 of factor above 1 and the margin inside a slot.
struct YieldsChartGeometry {
    int Baseline = 0;
    int SlotWidth = 1;
    int Scale = 0;
    int Margin = 0;
};
YieldsChartGeometry ComparisonGeometry(int width, int height, int count, double bestFactor);
// A slot's bar height above the baseline (negative below), within +-30000.
int ComparisonBarHeight(double factor, int scale);
// The value over a bar for the slot width; empty when the slot is too narrow.
QString ComparisonValueText(double factor, int slotWidth);
// The footnote mark of a fund, "*1" to "*4", and its number.
int FootnoteNumber(qint32 fundId);
QString FootnoteMark(qint32 fundId);
// The lines (one to three) a fund name takes under a slot of this width.
QStringList SplitFundName(const QString& name, int slotWidth, const std::function<int(const QString&)>& textWidth);

// The years a fund's yield charts show.
inline constexpr int kFirstChartYear = 1980;
inline constexpr int kLastChartYear = 2020;
// A fund's value of each year 1980 to 2020 (0 without a record) in a measure:
// 1 and 4 the yield, 2 and 5 less the year's price-index change, any other
// also less the deduction. First and Last are the years of the records found,
// outside 1980 to 2020 too; Last < First when there is none.
struct FundYears {
    std::array<float, kLastChartYear - kFirstChartYear + 1> Values{};
    int First = kLastChartYear + 1;
    int Last = kFirstChartYear - 1;

    bool Found() const { return Last >= First; }
    // The value of a year, 0 outside the held years.
    float Value(int year) const;
};
// Opens, sorts, reads and closes the yields table; false when it cannot be
// opened (the open says why).
bool ReadFundYears(qint32 fundId, qint32 measure, FundYears& years);
// The compound percentage since the first year after a year's value (the
// charts of measures above 3).
double CompoundPercent(double previous, float value);
// The value of a year as the canvas chart shows it: the compound percentage
// for measures above 3, the year's percentage otherwise.
double ChartPercent(qint32 measure, double previous, float value);
// ChartPercent of every year from the first to the last.
std::vector<double> FundChartPercents(const FundYears& years, qint32 measure);
// Bar heights in pixels for values, the largest absolute one room pixels
// high (all 0 when every value is 0), limited to 30000 either way.
std::vector<int> FittedBarHeights(const std::vector<double>& values, int room);

// The year under a yield bar slot this wide: the year from 39 pixels, two
// digits from 19, nothing below.
QString FundYearLabel(int year, int slotWidth);
// The canvas chart's value label of percentage m (points: m rounded to a
// whole number).
QString FundBarValueText(double percent, int points, int slotWidth);
// The printed chart's value label of a year's value.
QString PrintedYieldValueText(float value, int slotWidth);

// The vertical scale of a value graph of height pixels between min and max.
void GetChartScale(float& xScale, float& base, float& yScale, float min, float max, int height);

// The colour of a yield chart: chart colour n (1 to 12) of the table, green
// for any other n.
qint32 FundChartColor(const std::array<qint32, 13>& chartColors, qint32 index);

// The month of the fund's earliest record and 31 December of its latest
// record's year; false (both untouched) when the yields table cannot be read
// or holds no record of the fund.
bool FundRecordSpan(qint32 fundId, double& firstDate, double& lastDate);
