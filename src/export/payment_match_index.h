// The payments of an import run found by day and amount (FindMatchingPayment):
// while a PaymentMatchScope lives, each payments table searched keeps an
// index of the days searched, built by one walk over each such day and kept
// true through the table's record changes, so a bank line costs the same
// whatever its day holds, the run's own lines included.
#pragma once

#include "money/account_tables.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

#include <functional>

// The value a line's amount is compared with: a schedule's payment in the
// account's currency keeps it in OrigAmount (PaymentAmount is the typed or
// fixed one).
double PaymentMatchValue(const PaymentRecord& payment, qint32 accountCurrency);
// Whether the payment was matched already by the site document of the token
// (its Reference begins with the token and "|").
bool MatchedByDocument(const PaymentRecord& payment, const QString& token);

class PaymentMatchScope {
public:
    PaymentMatchScope();
    ~PaymentMatchScope();
    PaymentMatchScope(const PaymentMatchScope&) = delete;
    PaymentMatchScope& operator=(const PaymentMatchScope&) = delete;
};

// True while a PaymentMatchScope lives and the table is kept in date order
// (the index answers for it).
bool PaymentMatchIndexApplies(AFCoreDatabase::Handle payments);

// As FindMatchingPayment, through the index. A record passOver names is
// passed over for the rest of the scope (the run's own added payments).
bool FindIndexedMatchingPayment(AFCoreDatabase::Handle payments, PaymentRecord& payment, double date,
                                double amount, const QString& token,
                                const std::function<bool(qint32 recordId)>& passOver, qint32 accountCurrency);
