#include "analysis/chart_periods.h"

#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"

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
    const int year = YearOf(TodaySerial());
    start = DateSerial(year, 1, 1);
    end = DateSerial(year, 12, 31);
    return true;
}

}  // namespace

int MonthsInPeriod(double start, double end)
{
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
