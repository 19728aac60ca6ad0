// The posting of a credit card's payments to the account that pays the
// card: one billing record per billing date and other account in each table
// of the pair, and the reuse of free payment records.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>

#include <map>
#include <vector>

// A billing record's time of day: the end of its day, so that it sorts after
// the day's payments and is found searching back from the day's end.
inline constexpr double kBillingTimeOfDay = (23.0 * 3600 + 59 * 60 + 59) / 86400.0;

// Adds the amount in the currency to the billing record of the billing ID
// (the other account) on the billing date, making the record when there is
// none. A record whose amounts come back to 0 becomes free. The record keeps
// each posting in a currency the card converts as a section of its own (so
// it is valued as the card's payments it brings back: each converted and
// rounded once, then summed); postings in the card's own currency
// (cardCurrency, CardOwnCurrency) need no conversion and are summed, so a
// bill of the card's currency alone is the plain sum (which a paying
// account in another currency converts once).
// It is always left in one form whatever order its postings came in
// (a posting and its reversal cancel): a single amount as OrigAmount and
// CurrencyID with no AmountFunction; several as one "c" section each, in
// currency order and then amount order, OrigAmount and CurrencyID those of
// the first section.
void AddToCardBillingPayment(AFCoreDatabase::Handle handle, qint32 billingId, double billingDate,
                             double amount, qint32 currency, qint32 cardCurrency);
// A billing record's amounts in cents by currency: one entry per section,
// in increasing order.
using BillingAmounts = std::map<qint32, std::vector<qint64>>;
// Reads a billing record's amounts: OrigAmount in CurrencyID when the text
// is empty, else its sections, each "c", a currency and an amount. False
// (and nothing read) when the text holds anything else.
bool ReadBillingAmounts(double origAmount, qint32 currency, const QString& function,
                        BillingAmounts& amounts);
// The card account's own currency, the home currency resolved.
qint32 CardOwnCurrency(qint32 cardId);

// Leaves the table with a record being edited (a free one while
// ReuseFreePayments) or added.
void GetFreePaymentRecord(AFCoreDatabase::Handle handle);
// Remembers that the current record of the table was just made free, so a
// running FreeRecordScope can hand it out again.
void NoteFreedPaymentRecord(AFCoreDatabase::Handle handle);
// While a save holds the taken-back records (ResaveActionPayments): keeps the
// current record for the new schedule instead of marking it free, and
// returns True; otherwise False and nothing happens.
bool HoldTakenBackRecord(AFCoreDatabase::Handle handle);
// Marks free every held record the new schedule did not take.
void FreeHeldRecords();

// While one exists, the schedule operations remember the free records of
// the tables they touch, so that reusing them needs no search of the table
// per payment. Nested scopes share the outermost one's memory, which ends
// with it. Code that writes payments tables outside the schedule operations
// must not run while a scope exists.
class FreeRecordScope {
public:
    FreeRecordScope();
    ~FreeRecordScope();
    FreeRecordScope(const FreeRecordScope&) = delete;
    FreeRecordScope& operator=(const FreeRecordScope&) = delete;
};

// A card's posting details read from Accounts (opened for reading for the
// purpose): whether the action's account is a card paid off from another
// account, which one, and the days to its billing. A fatal report when
// Accounts cannot be opened (procedure given).
struct CardPostingInfo {
    qint32 balanceAccountId = 0;
    quint8 payoff = 0;
    qint16 extraCredit = 0;
    qint32 cardCurrency = -1;  // CardOwnCurrency of the card
};
CardPostingInfo ReadCardPostingInfo(qint32 cardAccountId, const QString& procedure);
