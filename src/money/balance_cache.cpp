#include "money/balance_cache.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "money/account_tables.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "platform/tablestore/content_generation.h"
#include "platform/tablestore/tablestore.h"

#include <QString>

#include <map>
#include <tuple>

namespace {

constexpr std::size_t kMostKept = 4096;

struct Key {
    QString paymentsPath;  // names the data folder and the account
    double date = 0;
    qint32 ratesSource = 0;
    // Used when the account has no currency of its own.
    qint32 ambientCurrency = 0;
    bool operator<(const Key& o) const
    {
        return std::tie(paymentsPath, date, ratesSource, ambientCurrency) <
               std::tie(o.paymentsPath, o.date, o.ratesSource, o.ambientCurrency);
    }
};

struct Kept {
    bool ok = false;
    double balance = 0;
};

struct BalanceCacheState {
    quint64 generation = 0;
    std::map<Key, Kept> kept;
    qint64 hits = 0;
};

BalanceCacheState& Cache()
{
    static BalanceCacheState state;
    return state;
}

}  // namespace

bool CachedFindBalance(double date, qint32 accountId, double& balance)
{
    // An open conversion values foreign payments through its own table; such
    // a balance is not kept.
    if (Money().Conversion.active) {
        return SafeFindBalance(date, accountId, balance);
    }
    BalanceCacheState& c = Cache();
    if (c.generation != AFCoreDatabase::ContentGeneration()) {
        c.kept.clear();
    }
    const Key key{TablePath(PaymentsTableFileName(accountId)), date, Settings().RatesSource,
                  Money().AccountCurrencyID};
    if (const auto it = c.kept.find(key); it != c.kept.end()) {
        ++c.hits;
        balance = it->second.balance;
        return it->second.ok;
    }
    const bool ok = SafeFindBalance(date, accountId, balance);
    // Read after the walk: opening the tables may have read a file another
    // process changed, and the balance is that of what was read.
    if (const quint64 now = AFCoreDatabase::ContentGeneration(); now != c.generation) {
        c.kept.clear();
        c.generation = now;
    }
    // Dates picked one after another would pile up: a bound keeps it small.
    if (c.kept.size() >= kMostKept) {
        c.kept.clear();
    }
    c.kept.emplace(key, Kept{ok, balance});
    return ok;
}

void ForgetCachedBalances()
{
    Cache().kept.clear();
    Cache().hits = 0;
}

qint64 CachedBalanceHits()
{
    return Cache().hits;
}
