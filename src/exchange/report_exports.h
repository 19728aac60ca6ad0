// The exporters of the three report table codes that no list screen shows
// row by row: the daily balances of one account or of every account (240),
// the category distribution over the months of the analysis period (241)
// and the day-by-day balances of every account over the list period (242).
// Each walks its data, fills the report's state in ExportState() and hands
// every row to WriteExportRow.
#pragma once

#include "platform/tablestore/tablestore.h"

// 240: the account chosen on the wizard's account page
// (ListFilterValues().AccountFilter); 0 or less (the all-accounts row)
// exports every account of the accounts list LS(2) in its order and leaves
// the filter at the list's last row.
void ExportBalancesPerAccount();
// 240 for the account of ListFilterValues().AccountFilter: one row per day
// from AccountDataStartDate to AccountDataEndDate.
void ExportAccountBalances();
// The first day of the account's data: the later of the two tables' first
// dates (1950-01-01 at the earliest).
double AccountDataStartDate(AFCoreDatabase::Handle balances, AFCoreDatabase::Handle payments);
// The last day: the earlier of the two tables' last dates, at most
// 2040-01-01; 1949-12-31 (no day at all) when both are empty.
double AccountDataEndDate(AFCoreDatabase::Handle balances, AFCoreDatabase::Handle payments);

// 241: per category in tree order through every node, open or closed, one
// row per chosen row kind (1 sums, 2 budget, 3 difference).
void ExportCategoriesDistribution();

// 242: per day of the list period, one row per chosen row kind (2 in the
// display currency, 4 in each account's own); the account tables cache is
// emptied at the end.
void ExportForecast();
