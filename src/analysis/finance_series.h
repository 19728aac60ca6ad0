// Finance series as the comparison graph, the dashboard's series panes and
// the pane wizard read them: a currency pair's rates or a finance item's
// values, one table at a time in Money().RatesTableHandle; the range of the
// open table; whether a series has local values and a download schedule;
// and the comparison graph's list of up to four series with the value
// range, dates and scale they are drawn on. Nothing here draws; the bars
// and the graph are in analysis/widgets.
#pragma once

#include "foundation/dates.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <limits>

// What a series is: the finance sub-screen it comes from.
enum FinanceDataType : quint8 {
    kSeriesRates = 1,
    kSeriesIndex = 2,
    kSeriesInterest = 3,
    kSeriesStock = 4,
    kSeriesGoods = 5,
    kSeriesFund = 6,
};

// Rates: Id1 and Id2 the currency pair, Id3 the rate source. Index,
// interest, stock and goods: Id1 the item. A provident fund: Id1 the fund,
// Id2 the measure its bars are drawn with.
struct ComparisonSeries {
    quint8 DataType = 0;
    qint32 Id1 = 0;
    qint32 Id2 = 0;
    qint32 Id3 = 0;
};

inline constexpr int kComparisonSeriesMax = 4;

// Entries 1..Count (stored from index 0) in the order they were added.
struct ComparisonSeriesListRecord {
    quint8 Count = 0;
    std::array<ComparisonSeries, kComparisonSeriesMax> Entries{};
};

// Whether a series has local values (tens: 1 yes, 2 no) and a download
// schedule (units: 1 yes, 2 no).
enum FinanceSeriesStatus : quint8 {
    kSeriesDataAndSchedule = 11,
    kSeriesDataOnly = 12,
    kSeriesScheduleOnly = 21,
    kSeriesNeither = 22,
};

// The table letter of a series kind 1 to 5 ("R", "I", "H", "S", "G"); empty
// for any other kind, whose series has no table (a pane record read from
// the settings file may carry anything).
QString Wizard13FilePrefix(qint32 dataType);

// The series table ("R": the pair's rates table of the source; other
// prefixes: prefix and the four-digit Id1) opened read-write in
// Money().RatesTableHandle. True when it opened and holds a record; the
// caller then closes it with CloseFinanceSeriesTable. A missing or empty
// table, or an empty prefix, is false with nothing open.
bool OpenFinanceSeriesTable(const QString& prefix, qint32 id1, qint32 id2, qint32 id3);
// The open table sorted by date, then its first and last dates, the number
// of records that read and the smallest and largest value. Without a
// readable record: the largest single as minimum, its negative as maximum,
// both dates EmptyDate and count 0.
void GetSeriesRange(float& minimum, float& maximum, double& firstDate, double& lastDate, qint32& count);
void CloseFinanceSeriesTable();

// 1 when the Sync table held open has a download row of the series (type
// 100 + dataType), else 2.
quint8 GetSeriesScheduleStatus(qint32 dataType, qint32 id1, qint32 id2, qint32 id3);
// The series' FinanceSeriesStatus; a kind without a table has no data.
quint8 GetFinanceSeriesStatus(qint32 dataType, qint32 id1, qint32 id2, qint32 id3);

// The single-precision extremes the ranges start from.
inline constexpr float kLargestSingle = std::numeric_limits<float>::max();

// What the comparison's series span together. A rates or item series takes
// part with its values and with its dates, its last date moved on by the
// mean spacing of its records; a fund keeps zero inside the values and spans
// its records' months to the ends of their years.
struct ComparisonRange {
    float Minimum = kLargestSingle;
    float Maximum = -kLargestSingle;
    double FirstDate = EmptyDate;
    double LastDate = EmptyDate;

    // False when no series gave a value (no table with records, no fund).
    bool HasValues() const { return Minimum <= Maximum; }
    bool HasDates() const { return FirstDate != EmptyDate && LastDate != EmptyDate; }
};
// prefixes are the table letters of kinds 1 to 5 (the main window's
// SeriesTablePrefixes). Opens and closes each series table and the yields
// table in turn.
ComparisonRange GetComparisonRange(const ComparisonSeriesListRecord& list, const std::array<QString, 5>& prefixes);

// The graph's frame on the detail canvas.
inline constexpr int kGraphLeft = 20;
inline constexpr int kGraphWidth = 200;
inline constexpr int kGraphAxisTop = 30;
inline constexpr int kGraphDefaultBaseline = 150;

// Where the comparison's values fall on the detail canvas.
struct ComparisonScale {
    // The range widened by 5 % of it on each side (0.01 when it is flat).
    float Minimum = 0;
    float Maximum = 0;
    float YScale = 0;
    int PlotHeight = 0;
    // The y of the lowest value; 150 until both dates are known.
    int Baseline = kGraphDefaultBaseline;
    int Months = 0;
    float PixelsPerMonth = 0;
    // How far each later series' bars stand to the right of the one before.
    float SeriesShift = 1;
    // The values lie on both sides of zero (before the widening), and the
    // y of zero then.
    bool ZeroLine = false;
    int ZeroY = 0;
};
// For a range with values, a detail canvas this high and count series.
ComparisonScale GetComparisonScale(const ComparisonRange& range, int canvasHeight, int editRowHeight, int count);
