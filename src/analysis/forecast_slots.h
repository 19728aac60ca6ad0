// The forecast of balances: the summed balances of the accounts at 24 dates
// of the chart period, in the display currency.
#pragma once

#include "datastore/table_records.h"

#include <QtGlobal>

#include <array>
#include <span>
#include <vector>

// The pay day in the month, or the 1st of the next month when the month has
// no such day.
double PayDayInMonth(int year, int month, int payDay);
// The dates of slots 1 to count (entry 0 unused) from the period's first
// month: with 24 slots the pay day of each of twelve months (odd slots) and
// 15 days after it (even slots); with 12 the pay days only. A pay day
// outside 1 to 31 is the 1st.
std::array<double, 25> ForecastDates(double periodStart, int payDay, int count);

// Adds the account's balance at the end of each date (dates rising) to the
// value of the same place, converted from its currency to
// DisplayCurrencyID, skipping the places already failed; a balance that
// cannot be found, or needs a missing rate, marks its place failed. Each
// date's sum starts from the balance of the date before, the account's two
// tables open for the whole run. True when a place failed.
bool AddBalancesAtDates(qint32 accountId, qint32 currencyId, std::span<const double> dates,
                        std::span<double> values, std::span<bool> failed);
// The undeleted accounts that are not credit cards: every one with all, else
// the one of accountId. False when Accounts does not open.
bool ListNonCardAccounts(bool all, qint32 accountId, std::vector<AccountRecord>& accounts);

// Adds the account's balance at each slot's date to the slots that have not
// failed, converted from its currency to DisplayCurrencyID. A slot whose
// balance cannot be found, or needs a missing rate, is marked failed. True
// when a slot failed.
bool ForecastAccount(qint32 accountId, qint32 currencyId);
// Every account that is not a credit card and matches the filter (0 all, else
// that AccountID) through ForecastAccount. True when a slot failed.
bool ForecastAccounts(qint32 accountFilter);

// With AnalysisMode 1, the chart scale (in memory only) that gives the
// largest balance nearly all of the height its bar may take: upPixels above
// the axis for a positive balance, downPixels below it for a negative one.
void SetForecastScale(int upPixels, int downPixels);
