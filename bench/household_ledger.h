// A synthetic household's money tables: the payments and balances of every
// account over ten years (2015 to 2024), the exchange rates between its
// currencies and an index series. Seeded and deterministic.
//
// The mix: mostly plain payments in the account's currency, some confirmed;
// a few in another currency (valued through the rate tables), a few linked
// amounts (some tied to index 1), a few amounts the user typed or fixed, free
// records left by rebuilt schedules and records marked deleted on a handheld.
// Bank accounts carry a stated balance at the start of each year.
//
// The payments belong to actions of the household's payees: single payments,
// purchases in monthly instalments and monthly standing orders, made from
// each account's payments after they are drawn (so the payments keep the
// values they had before there were actions, bar the action they name).
#pragma once

#include "datastore/table_records.h"
#include "platform/tablestore/tablestore.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

struct LedgerAccount {
    qint32 id = 0;
    quint8 type = 0;  // 1 credit card, 2 bank, 3 cash
    qint32 currency = 1;
    quint8 payDay = 0;  // a card's billing day
    std::vector<AFCoreDatabase::Record> payments;  // the payments layout, in date order
    std::vector<bool> deleted;                     // marked deleted, beside each payment
    std::vector<AFCoreDatabase::Record> balances;  // the balances layout
    std::vector<ActionRecord> actions;             // whose payments these are
};

struct HouseholdLedger {
    std::vector<LedgerAccount> accounts;
    // File name and (date, rate) records of every rate and index table.
    std::vector<std::pair<QString, std::vector<std::pair<double, float>>>> series;
    qint64 paymentRows = 0;
};

// About totalPayments payment rows spread over the accounts (AccountIDs from
// 2001); currencies 1 to 4. With a sink, each account is handed to it once
// made and its rows are then dropped, so that large ledgers need not fit in
// memory at once.
HouseholdLedger MakeHouseholdLedger(int accountCount, int totalPayments,
                                    std::uint64_t seed = 20240607,
                                    const std::function<bool(const LedgerAccount&)>& sink = {});

// Makes the ledger and writes every table of it into the folder ("P"/"B" &
// AccountID, "R" & pair, "I0001"), sorted by their keys; ok is False when a
// table could not be written. The accounts come back without their rows,
// with their actions.
HouseholdLedger WriteHouseholdLedger(int accountCount, int totalPayments, const QString& folder,
                                     bool& ok, std::uint64_t seed = 20240607);

// The rate source the household's exchange rates are filed under and its
// settings choose: the program reads rates only from the chosen source's
// tables (a source of 0 is replaced by the country's at the start).
inline constexpr qint32 kHouseholdRateSource = 1;

// First day and number of days of the ten years.
inline constexpr int kLedgerFirstDay = 42005;  // 2015-01-01
inline constexpr int kLedgerDays = 3653;

}  // namespace bench
