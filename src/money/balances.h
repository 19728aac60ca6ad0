// The balance of an account at the end of a day: the latest balance record
// on or before the day (not marked deleted), or 0, plus the account's
// payments after it up to the day, every amount in the account's currency
// (Money().AccountCurrencyID must hold it).
//
// The value of one payment: PaymentAmount when the user fixed or typed it;
// otherwise its AmountFunction at its PaymentTime when it has one; otherwise
// OrigAmount converted from its CurrencyID. A payment that cannot be valued
// (a missing exchange rate) makes the result not ok: callers show "?".
#pragma once

#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

// Works on open tables sorted by their keys. knownBalance at knownDate (0 at
// 1950-01-01 for none) is a balance the caller computed earlier; the sum
// starts from it when it is not older than the latest balance record and not
// after the date. The payments' sum comes from the values kept between
// calls (payment_values.h) where it can. exact is 1 when the balance is that of a balance record (or
// the known balance) of that very day, with no payments added.
void FindBalance(double date, AFCoreDatabase::Handle balancesHandle,
                 AFCoreDatabase::Handle paymentsHandle, double knownBalance, double knownDate,
                 bool keepPositions, double& balance, quint8& exact, bool& ok);
// Opens, sorts and closes the account's tables itself; the balance is in the
// account's own currency.
bool SafeFindBalance(double date, qint32 accountId, double& balance);
// The same with the account's currency given (FindAccountCurrency; 0 for an
// account without one: Money().AccountCurrencyID then values the payments).
bool SafeFindBalanceIn(double date, qint32 accountId, qint32 currency, double& balance);
// The sum of the payments dated from fromDate to toDate, both included. False
// when a payment could not be valued; the sum then holds what was added
// before it.
bool FindPaymentsAmount(AFCoreDatabase::Handle paymentsHandle, double fromDate, double toDate,
                        double& sum);
// Whether the payments table is kept in PaymentTime order.
bool PaymentsInTimeOrder(AFCoreDatabase::Handle paymentsHandle);
// The value of the current payment in Money().AccountCurrencyID (0 for a
// record that readers skip: free, marked deleted or unreadable); false when
// it cannot be valued.
bool CurrentPaymentValue(AFCoreDatabase::Handle h, double& value);
// The payment's value in the account's currency and in a second currency
// (callers open a conversion from the account's currency into the second one
// around a run of calls).
void ConvertPaymentAmount(const PaymentRecord& payment, qint32 secondCurrency, double& secondAmount,
                          double& accountAmount, bool& secondOk, bool& accountOk);
