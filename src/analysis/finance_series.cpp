/*
 * Finds the value and date range of a set of finance series and turns it into the scale of their
 * comparison chart. GetComparisonRange walks the list: a table series is opened, measured and
 * closed before the next one, while a fund adds only zero and the dates of its records.
 * GetComparisonScale then works out margins, plot height and month width from that range. The
 * series tables use the rates handle in Money(), so opening one closes the table open there, and
 * each successful open needs a close.
 */
#include "analysis/finance_series.h"

#include "analysis/fund_yields.h"

#include "datastore/datastore_state.h"
#include "datastore/sync_schedule.h"
#include "datastore/table_access.h"
#include "datastore/table_records.h"
#include "foundation/rounding.h"
#include "money/money_state.h"
#include "money/rates.h"
#include "platform/tablestore/tablestore.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

constexpr int kFundBarsAlwaysShowZero = 0;

// EmptyDate stands for no date, so it is kept out of min and max, where it would count as an
// ordinary number.
void TakeSeriesDates(ComparisonRange& range, double first, double last)
{
    if (first != EmptyDate) {
        range.FirstDate = range.FirstDate == EmptyDate ? first : std::min(range.FirstDate, first);
    }
    if (last != EmptyDate) {
        range.LastDate = range.LastDate == EmptyDate ? last : std::max(range.LastDate, last);
    }
}

void TakeTableSeries(ComparisonRange& range, const QString& prefix, const ComparisonSeries& s)
{
    if (!OpenFinanceSeriesTable(prefix, s.Id1, s.Id2, s.Id3)) {
        return;
    }
    float minimum = 0;
    float maximum = 0;
    double first = EmptyDate;
    double last = EmptyDate;
    qint32 count = 0;
    GetSeriesRange(minimum, maximum, first, last, count);
    // Closed before the count is tested, so that a series without readable records leaves no table
    // open.
    CloseFinanceSeriesTable();
    if (count == 0) {
        return;
    }
    // The last value holds for about as long as the values before it did.
    if (first != EmptyDate && last != EmptyDate) {
        // With 11 records over 330 days the end moves 30 days later.
        last += (last - first) / count;
    }
    range.Minimum = std::min(range.Minimum, minimum);
    range.Maximum = std::max(range.Maximum, maximum);
    TakeSeriesDates(range, first, last);
}

void TakeFundSeries(ComparisonRange& range, const ComparisonSeries& s)
{
    // Only zero enters the value range here; the fund's own yields do not widen it.
    range.Minimum = std::min<float>(range.Minimum, kFundBarsAlwaysShowZero);
    range.Maximum = std::max<float>(range.Maximum, kFundBarsAlwaysShowZero);
    double first = EmptyDate;
    double last = EmptyDate;
    if (FundRecordSpan(s.Id1, first, last)) {
        TakeSeriesDates(range, first, last);
    }
}

}  // namespace

QString Wizard13FilePrefix(qint32 dataType)
{
    static const char* const kPrefixes[] = {"R", "I", "H", "S", "G"};
    // An unknown type gives an empty prefix, which OpenFinanceSeriesTable refuses, so the result
    // can be passed straight on.
    if (dataType < kSeriesRates || dataType > kSeriesGoods) {
        return QString();
    }
    return QString::fromLatin1(kPrefixes[dataType - 1]);
}

bool OpenFinanceSeriesTable(const QString& prefix, qint32 id1, qint32 id2, qint32 id3)
{
    if (prefix.isEmpty()) {
        return false;
    }
    // Only rate tables are named by all three ids; the other kinds use id1 alone.
    const QString name = prefix == QLatin1String("R") ? RatesTableName(id1, id2, id3) : AppendPad4(prefix, id1);
    db::Handle& handle = Money().RatesTableHandle;
    // The handle is shared, so the table it holds is closed before the open below overwrites it.
    CloseRatesDatabase();
    if (!OpenPDBFile(name, handle, OpenModeReadWrite, 0)) {
        handle = 0;
        return false;
    }
    db::MoveFirst(handle);
    // A table without records counts as not opened and is closed again, so true means there is a
    // record to read.
    if (db::LastError(handle) == 0 && !db::IsEOF(handle)) {
        return true;
    }
    CloseFinanceSeriesTable();
    return false;
}

void GetSeriesRange(float& minimum, float& maximum, double& firstDate, double& lastDate, qint32& count)
{
    // The limits start inverted so that the first record read replaces both. They stay inverted
    // when nothing is read, so callers must test count before using them.
    minimum = kLargestSingle;
    maximum = -kLargestSingle;
    firstDate = lastDate = EmptyDate;
    count = 0;
    const db::Handle h = Money().RatesTableHandle;
    if (h == 0) {
        return;
    }
    // Sorted first, because the first and last records are taken as the ends of the date span.
    SortRatesDatabase();
    RateRecord record;
    if (!db::MoveFirst(h) || !ReadRecordInto(h, record)) {
        return;
    }
    firstDate = record.Date;
    if (!db::MoveLast(h) || !ReadRecordInto(h, record)) {
        return;
    }
    lastDate = record.Date;
    for (bool on = db::MoveFirst(h); on && !db::IsEOF(h); on = db::MoveNext(h)) {
        // An unreadable record is skipped and not counted, and the walk goes on.
        if (!ReadRecordInto(h, record)) {
            continue;
        }
        ++count;
        minimum = std::min(minimum, record.Rate);
        maximum = std::max(maximum, record.Rate);
    }
}

void CloseFinanceSeriesTable()
{
    CloseRatesDatabase();
}

quint8 GetSeriesScheduleStatus(qint32 dataType, qint32 id1, qint32 id2, qint32 id3)
{
    quint8 lastReturnCode = 0;
    double nextSyncTime = 0;
    return FindSyncRecord(SiteRequestType::FinanceBase + dataType, id1, id2, id3, lastReturnCode, nextSyncTime) ? 1
                                                                                                                : 2;
}

quint8 GetFinanceSeriesStatus(qint32 dataType, qint32 id1, qint32 id2, qint32 id3)
{
    quint8 status = 20;
    if (OpenFinanceSeriesTable(Wizard13FilePrefix(dataType), id1, id2, id3)) {
        CloseFinanceSeriesTable();
        status = 10;
    }
    // The tens tell of the table and the units of the schedule: 11 is a table with records and a
    // sync record, 22 neither.
    return quint8(status + GetSeriesScheduleStatus(dataType, id1, id2, id3));
}

ComparisonRange GetComparisonRange(const ComparisonSeriesListRecord& list, const std::array<QString, 5>& prefixes)
{
    ComparisonRange range;
    // Limits the walk to the entries the list can hold, whatever its count says.
    const int count = std::min<int>(list.Count, kComparisonSeriesMax);
    for (int j = 0; j < count; ++j) {
        const ComparisonSeries& s = list.Entries[std::size_t(j)];
        if (s.DataType >= kSeriesRates && s.DataType <= kSeriesGoods) {
            TakeTableSeries(range, prefixes[std::size_t(s.DataType - 1)], s);
        } else if (s.DataType == kSeriesFund) {
            TakeFundSeries(range, s);
        }
    }
    return range;
}

ComparisonScale GetComparisonScale(const ComparisonRange& range, int canvasHeight, int editRowHeight, int count)
{
    ComparisonScale scale;
    scale.PlotHeight = canvasHeight - editRowHeight - 40;
    scale.ZeroLine = range.Minimum < 0 && range.Maximum > 0;
    float margin = (range.Maximum - range.Minimum) * 0.05f;
    // A flat series would leave no height to scale, so it gets a small margin: 3.5 becomes 3.49 to
    // 3.51. Values from 2 to 4 get 0.1 on each side.
    if (margin == 0) {
        margin = 0.01f;
    }
    scale.Minimum = range.Minimum - margin;
    scale.Maximum = range.Maximum + margin;
    float xScale = 0;
    float base = 0;
    GetChartScale(xScale, base, scale.YScale, scale.Minimum, scale.Maximum, scale.PlotHeight);
    if (range.HasDates()) {
        scale.Baseline = RoundHalfEvenToInt((scale.Maximum - scale.Minimum) * scale.YScale + editRowHeight + 10);
        // Months are counted as 30 days each: 365 days give 12.
        scale.Months = RoundHalfEvenToInt((range.LastDate - range.FirstDate) / 30);
        scale.PixelsPerMonth = scale.Months == 0 ? float(kGraphWidth) : float(kGraphWidth) / float(scale.Months);
        // Shares a month's width among the series, at least one pixel each: 40 pixels and 4 series
        // give 40 / 4 - 1 = 9.
        scale.SeriesShift = count > 0 ? std::max(1.0f, scale.PixelsPerMonth / float(count) - 1) : 1.0f;
    }
    // The y of value 0: with a minimum of -2 and 10 pixels per unit it lies 20 pixels above the
    // baseline.
    scale.ZeroY = RoundHalfEvenToInt(scale.Baseline + scale.Minimum * scale.YScale);
    return scale;
}
