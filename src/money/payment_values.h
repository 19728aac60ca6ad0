// What each payment of an account adds to its balance, kept between balance
// look-ups: a balance after a saved action would otherwise value every
// payment since the account's last balance record again (rates looked up,
// amount functions worked out) although one or two of them changed.
//
// The values are kept per payments table, in its PaymentTime order, day by
// day, for the days balances asked for. A commit to the table revalues only
// the days of the records it changed (the store's record change log); a
// change the log cannot tell, a change to a rate or series table the values
// read, or another account currency, rates source or home currency values
// them again as a whole. The sums add the kept values one by one in the
// table's order, as the walk over the table does, so they are the walk's to
// the last bit.
#pragma once

#include "platform/tablestore/tablestore.h"

// The sum FindPaymentsAmount gives (sum and ok) over the payments dated from
// fromDate to toDate, both included, of the open payments table, valued in
// Money().AccountCurrencyID. False when it cannot be had from kept values
// (a table not in PaymentTime order, an open pair conversion): the caller
// walks the table. The handle's position is left anywhere.
bool KeptPaymentsAmount(AFCoreDatabase::Handle paymentsHandle, double fromDate, double toDate, double& sum,
                        bool& ok);
// Forgets every kept value.
void ForgetKeptPaymentValues();
// How many payments were valued since the last forget; tests use it to tell
// a change revalued only what it touched.
qint64 PaymentsValuedForKeeping();
