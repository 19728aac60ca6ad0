// The numbers of the dashboard's chart panes, kept in the analysis state:
// the balance chart's day totals over three months and the monthly bars'
// twelve month sums, with the monthly bars' axis value and scale.
#pragma once

#include <QtGlobal>

// The balance chart's first day (start mode 1 today - 45, 2 today - 90, 3
// the day number given, any other today; a day number outside the years
// 1900 to 9999 gives today) and its end, three months later (a day beyond
// the month's end rolls into the next month). The chart's days run from
// the start up to the day before the end.
void BalanceChartDates(qint32 startMode, qint32 startDay, double& start, double& end);

// Day totals 0 and no day failed.
void ClearPaneDays();
// Adds the account's balance at the end of each day from start up to the
// day before end to the day slots, slot 1 the start, in DisplayCurrencyID.
// A day whose balance cannot be computed or converted is marked failed and
// takes no more accounts. True when a day failed.
bool AddAccountDailyBalances(qint32 accountId, qint32 accountCurrency, double start, double end);
// The day slots emptied, then every account that is not a credit card
// (-9999) or the one account added. False when Accounts does not open (no
// day then has a value); failed tells whether a day failed.
bool SumBalanceChartDays(qint32 account, double start, double end, bool& failed);

// Month sums 0 and no month failed.
void ClearPaneMonths();
// The month slots emptied, then slots 1 to 12 filled with the category's
// monthly sums of the year, in DisplayCurrencyID. False when the monthly
// sums do not open; failed tells whether a month could not be evaluated.
bool CollectPaneMonthSums(qint32 category, int year, bool& failed);

// The monthly bars' value axis over the plot height (the canvas less the
// top and bottom margins): the labelled value V at the plot's far end, the
// pixels per amount unit S, and how far above the bottom margin the base
// line lies (0 except for months of both signs).
struct MonthlyBarsAxis {
    double V = 0;
    float S = 0;
    int BaseRaise = 0;
};
// Over the twelve month slots, by the category's sign (1 income, 2
// expense): income months at or above zero rise to V; expense months at or
// below zero rise to -V; any other mix keeps the base line at zero inside
// the plot, the negative months below it, with V by the largest absolute
// month at the end of its side.
MonthlyBarsAxis MonthlyBarsScale(quint8 sign, int plotHeight);
