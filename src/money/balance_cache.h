// The balance of an account at a date as SafeFindBalance gives it, kept from
// one call to the next while no table of this process changes: a page of
// account balances is painted again and again at the same date, and each
// balance walks the account's payments.
#pragma once

#include <QtGlobal>

// The same result as SafeFindBalance (ok and balance, to the last bit),
// computed by it the first time and taken from the cache while the tables,
// the data folder, the rates source, the main window's account currency and
// the open conversion are as they were.
bool CachedFindBalance(double date, qint32 accountId, double& balance);
// Forgets every kept balance (the next call computes again).
void ForgetCachedBalances();
// How many calls were answered from the cache since the last forget; tests
// use it to tell a cached answer from a computed one.
qint64 CachedBalanceHits();
