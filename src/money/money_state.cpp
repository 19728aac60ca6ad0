/*
 * Keeps the money engine's one state object, closes the tables it holds and returns it to a fresh
 * start, installing the account table functions in the data store.
 */
#include "money/money_state.h"

#include "datastore/datastore_seams.h"
#include "money/account_tables.h"
#include "money/balance_cache.h"
#include "money/account_tables_cache.h"
#include "money/action_payment_sums.h"
#include "money/action_payments_index.h"
#include "money/money_seams.h"

#include <set>

namespace {
MoneyState g_money;
}

MoneyState& Money()
{
    return g_money;
}

void ResetMoneyState()
{
    g_money.RatePoolDepth = 0;
    // The tables are closed while g_money still has their handles; the assignment after it forgets
    // them.
    CloseMoneyTables();
    g_money = MoneyState{};
    ResetMoneySeams();
    ForgetCachedBalances();
    ForgetActionPaymentIndexes();
    ForgetKeptActionPaymentSums();

    DataStoreSeams& services = DataStoreServices();
    services.CreateAccountTables = CreateAccountTables;
    services.DeleteAccountTables = DeleteAccountTables;
}

void CloseMoneyTables()
{
    // The main window's handles may be the cache's own; each handle is
    // closed once.
    std::set<AFCoreDatabase::Handle> cached;
    // The cache's handles are gathered before CloseAccountTables runs, so that the loop below can
    // pass over those already closed. Unopened slots add a 0, which that loop skips anyway.
    for (int i = 1; i <= g_money.CacheSlotCount; ++i) {
        const AccountCacheSlot& s = g_money.CacheSlots[i];
        cached.insert({s.paymentsHandle, s.balancesHandle});
        cached.insert(s.retiredHandles.begin(), s.retiredHandles.end());
    }
    CloseAccountTables();
    for (const AFCoreDatabase::Handle handle :
         {g_money.PaymentsTableHandle, g_money.BalancesTableHandle, g_money.RatesTableHandle,
          g_money.Conversion.tableHandle}) {
        if (handle != 0 && cached.count(handle) == 0) {
            AFCoreDatabase::CloseDatabase(handle);
        }
    }
    g_money.PaymentsTableHandle = 0;
    g_money.BalancesTableHandle = 0;
    g_money.RatesTableHandle = 0;
    g_money.Conversion = ConversionRatesState{};
}
