// The balance of an account at a date as SafeFindBalance gives it, kept from
// one call to the next while none of the tables it was computed from
// changes: a page of account balances is painted again and again at the
// same date, each balance walks the account's payments, and a change to one
// account's payments leaves the other accounts' balances as they were.
#pragma once

#include <QtGlobal>

#include <span>

// The same result as SafeFindBalance (ok and balance, to the last bit),
// computed by it the first time and taken from the cache while every table
// the computation read (the account's payments and balances, the rate and
// series tables its payments needed, one that was looked for and missing),
// the data folder, the account's currency, the rates source, the home
// currency and the main window's account currency are as they were.
bool CachedFindBalance(double date, qint32 accountId, double& balance);
// The account's balances at dates in increasing order, found false where a
// balance could not be valued: the first as CachedFindBalance gives it,
// each later one summed on from the one before. Kept in memory and filed on
// disk as one value while every table read for it is as it was.
void CachedFindBalances(std::span<const double> dates, qint32 accountId, std::span<double> balances,
                        std::span<bool> found);
// Forgets every kept balance and payment value, and what was read of the
// balances filed on disk (balance_file.h): the next call takes a filed
// balance whose tables are as they were, or computes again from the
// tables.
void ForgetCachedBalances();
// How many calls were answered from the cache since the last forget; tests
// use it to tell a cached answer from a computed one.
qint64 CachedBalanceHits();
// How many calls were answered from the balances filed on disk since the
// last forget.
qint64 FiledBalanceHits();
// The same for the series of CachedFindBalances: from memory, from the file.
qint64 CachedSeriesHits();
qint64 FiledSeriesHits();
