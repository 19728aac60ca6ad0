// 999 in a currency setting, and in records written before a home currency
// could be chosen, stands for the user's home currency (setting 16), itself
// 999 while none is chosen.
#pragma once

#include <QtGlobal>

inline constexpr qint32 kHomeCurrencyMark = 999;

bool HomeCurrencyChosen();
// The currency a value names: 999 read as the home currency once one is
// chosen; every other value as it stands.
qint32 ResolveHomeCurrency(qint32 currency);
bool SameCurrency(qint32 a, qint32 b);
// The currency to write into an action on the account: 999 becomes the home
// currency, or while none is chosen the account's own, so that no record
// depends on a choice not yet made.
qint32 RecordCurrency(qint32 currency, qint32 accountId);
