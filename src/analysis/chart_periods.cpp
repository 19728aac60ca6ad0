/*
 * Repairs stored periods in place and derives the bar charts' geometry from the live layout and
 * the values to be drawn.
 */
#include "analysis/chart_periods.h"

#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"

#include <algorithm>
#include <cmath>

namespace {

bool InYearRange(double date)
{
    return date >= DateSerial(1900, 1, 1) && date < DateSerial(10000, 1, 1);
}

bool RepairPeriod(double& start, double& end)
{
    if (InYearRange(start) && InYearRange(end)) {
        return false;
    }
    // One bad date replaces both, so a repaired pair lies within one year.
    const int year = YearOf(TodaySerial());
    start = DateSerial(year, 1, 1);
    end = DateSerial(year, 12, 31);
    return true;
}

}  // namespace

int MonthsInPeriod(double start, double end)
{
    // November 2023 to February 2024 gives 12 + 2 - 11 + 1 = 4.
    return 12 * (YearOf(end) - YearOf(start)) + MonthOf(end) - MonthOf(start) + 1;
}

bool RepairChartPeriod()
{
    return RepairPeriod(Settings().ListPeriodStart, Settings().ListPeriodEnd);
}

bool RepairAnalysisPeriod()
{
    return RepairPeriod(Settings().AnalysisPeriodStart, Settings().AnalysisPeriodEnd);
}

int ChartBottom()
{
    return ChartBottomFor(LayoutMetrics().ListBottom);
}

int ChartMiddle()
{
    return ChartMiddleFor(LayoutMetrics().ListTop, ChartBottom());
}

qint32 FittedChartScale(double highest, double lowest, int upPixels, int downPixels)
{
    // At least one pixel a side keeps the divisions defined.
    const double up = std::max(upPixels, 1);
    const double down = std::max(downPixels, 1);
    double s = std::max(std::max(highest, 0.0) / up, -std::min(lowest, 0.0) / down);
    if (s == 0) {
        s = 1000 / up;
    }
    double scale = 0;
    if (s <= 10) {
        scale = std::ceil(s);
    } else if (s < 100) {
        // Adding 1 before rounding keeps the result above s: 25 gives 3.5, rounded to 4, so 40.
        scale = RoundHalfEven(s / 10 + 1) * 10;
    } else {
        scale = RoundHalfEven(s / 100 + 1) * 100;
    }
    // The upper limit keeps the conversion within qint32.
    return qint32(std::clamp(scale, 1.0, 2147483000.0));
}
