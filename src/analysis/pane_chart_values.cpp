/*
 * Computes the day totals of the balance chart and the month sums and axis of the monthly bars.
 * Both sets of values live in analysis state arrays whose slots count from 1. Balance days are
 * cleared once and then summed account by account, while the month sums come from one scan of the
 * monthly sums. MonthlyBarsScale reads the month slots as they stand, so they must be collected
 * first.
 */
#include "analysis/pane_chart_values.h"

#include "analysis/analysis_state.h"
#include "analysis/forecast_slots.h"
#include "analysis/monthly_bar_slots.h"

#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "money/rates.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr qint32 kAllAccounts = -9999;
constexpr int kMonths = 12;
constexpr double kLowestSingle = -3.402823E38;
constexpr double kHighestSingle = 3.402823E38;

// "1" and as many zeros as the rounded amount has characters, halved when
// twice the amount stays below it.
double AxisValueFor(double amount)
{
    // An amount of 340 has three characters, giving 1000, and as 680 is below that the axis value
    // is 500; 640 keeps 1000. An amount of 0 gives 5, so the divisions by the axis value do not
    // meet zero.
    const int n = int(GeneralNumberText(RoundHalfEven(amount)).size());
    double v = std::pow(10.0, n);
    if (2 * amount < v) {
        v /= 2;
    }
    return v;
}

}  // namespace

void BalanceChartDates(qint32 startMode, qint32 startDay, double& start, double& end)
{
    const double today = std::floor(TodaySerial());
    switch (startMode) {
    case 1:
        start = today - 45;
        break;
    case 2:
        start = today - 90;
        break;
    case 3:
        start = startDay >= DateSerial(1900, 1, 1) && startDay <= DateSerial(9999, 12, 31) ? double(startDay) : today;
        break;
    default:
        start = today;
        break;
    }
    // A month number above 12 runs into the next year: 15 November asks for month 14, which is 15
    // February.
    end = DateSerial(YearOf(start), MonthOf(start) + 3, DayOf(start));
}

void ClearPaneDays()
{
    AnalysisStateRecord& a = AnalysisState();
    a.PaneDayTotals.fill(0);
    a.PaneDayFailed.fill(false);
}

bool AddAccountDailyBalances(qint32 accountId, qint32 accountCurrency, double start, double end)
{
    std::array<double, kPaneDaySlots> days{};
    // An end before the start gives no days, and a longer period is cut to the slots there are.
    const int count = std::clamp(int(end - start), 0, kPaneDaySlots);
    for (int k = 0; k < count; ++k) {
        days[std::size_t(k)] = start + k;
    }
    AnalysisStateRecord& a = AnalysisState();
    const auto n = std::size_t(count);
    return AddBalancesAtDates(accountId, accountCurrency, std::span(days).first(n),
                              std::span(a.PaneDayTotals).subspan(1, n), std::span(a.PaneDayFailed).subspan(1, n));
}

bool SumBalanceChartDays(qint32 account, double start, double end, bool& failed)
{
    // Cleared before the accounts are listed, so a failed listing leaves no old totals behind.
    ClearPaneDays();
    failed = false;
    std::vector<AccountRecord> accounts;
    if (!ListNonCardAccounts(account == kAllAccounts, account, accounts)) {
        return false;
    }
    // The rate tables the payments need are read once for every account.
    const RateTablePool rates;
    for (const AccountRecord& a : accounts) {
        // The call stands left of the || so that it runs for every account; the other way round,
        // the first failure would keep the remaining accounts out of the totals.
        failed = AddAccountDailyBalances(a.AccountID, a.CurrencyID, start, end) || failed;
    }
    return true;
}

void ClearPaneMonths()
{
    AnalysisStateRecord& a = AnalysisState();
    a.PaneMonthSums.fill(0);
    a.PaneMonthFailed.fill(false);
}

bool CollectPaneMonthSums(qint32 category, int year, bool& failed)
{
    ClearPaneMonths();
    // AddMonthlySums only ever sets this flag, so it has to start false.
    failed = false;
    AnalysisStateRecord& a = AnalysisState();
    return AddMonthlySums(1, category, DateSerial(year, 1, 1), DateSerial(year, 12, 31),
                          std::span(a.PaneMonthSums).subspan(1, kMonths),
                          std::span(a.PaneMonthFailed).subspan(1, kMonths), failed);
}

MonthlyBarsAxis MonthlyBarsScale(quint8 sign, int plotHeight)
{
    const AnalysisStateRecord& a = AnalysisState();
    double max = kLowestSingle;
    double min = kHighestSingle;
    for (int m = 1; m <= kMonths; ++m) {
        max = std::max(max, a.PaneMonthSums[std::size_t(m)]);
        min = std::min(min, a.PaneMonthSums[std::size_t(m)]);
    }
    const float plot = float(std::max(plotHeight, 0));
    MonthlyBarsAxis axis;
    // The small tolerance keeps tiny remainders around zero from switching to the two-sided axis.
    if (sign == 1 && min >= -0.0001) {
        axis.V = AxisValueFor(max);
        axis.S = plot / float(axis.V);
    } else if (sign == 2 && max <= 0.0001) {
        // Negative: the expense months rise above the base line.
        axis.V = -AxisValueFor(-min);
        // V and S are both negative here, so a negative month gets a positive height: with a
        // lowest month of -340 and a plot of 200, V is -500, S is -0.4 and the bar is 136 pixels.
        axis.S = plot / float(axis.V);
    } else {
        // Months of both signs: zero inside the plot, V at the end of the
        // side of the largest absolute month.
        const double largest = std::max(std::abs(max), std::abs(min));
        double top = std::max(max, 0.0);
        double bottom = std::min(min, 0.0);
        // With months from -120 to 300 and a plot of 310, V is 500 and the span runs from -120 to
        // 500. S is then 0.5 and the base line is raised by 60 pixels.
        if (max >= -min) {
            axis.V = AxisValueFor(largest);
            top = axis.V;
        } else {
            axis.V = -AxisValueFor(largest);
            bottom = axis.V;
        }
        axis.S = plot / float(top - bottom);
        axis.BaseRaise = int(RoundHalfEven(-bottom * double(axis.S)));
    }
    return axis;
}
