#include "money/balance_cache.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "money/account_tables.h"
#include "money/balance_file.h"
#include "money/balances.h"
#include "money/money_state.h"
#include "money/payment_values.h"
#include "money/rates.h"
#include "platform/tablestore/content_generation.h"

#include <QString>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr std::size_t kMostKept = 4096;

struct Key {
    QString paymentsPath;  // names the data folder and the account
    double date = 0;
    qint32 ratesSource = 0;
    // The account's currency, or the main window's when it has none.
    qint32 currency = 0;
    // What a stored "main currency" stands for.
    qint32 homeCurrency = 0;
    bool operator<(const Key& o) const
    {
        return std::tie(paymentsPath, date, ratesSource, currency, homeCurrency) <
               std::tie(o.paymentsPath, o.date, o.ratesSource, o.currency, o.homeCurrency);
    }
};

struct Kept {
    bool ok = false;
    double balance = 0;
    // What the computation read, each table with its generation then.
    std::vector<std::pair<QString, quint64>> tables;
    // The content generation at which the tables were last found unchanged.
    quint64 checkedAt = 0;
};

struct BalanceCacheState {
    std::map<Key, Kept> kept;
    qint64 hits = 0;
    qint64 filedHits = 0;
};

BalanceCacheState& Cache()
{
    static BalanceCacheState state;
    return state;
}

bool StillTrue(Kept& kept)
{
    const quint64 now = db::ContentGeneration();
    if (kept.checkedAt == now) {
        return true;
    }
    if (!db::TablesUnchanged(kept.tables)) {
        return false;
    }
    kept.checkedAt = now;
    return true;
}

bool Keep(const Key& key, Kept kept)
{
    BalanceCacheState& c = Cache();
    // Dates picked one after another would pile up: a bound keeps it small.
    if (c.kept.size() >= kMostKept) {
        c.kept.clear();
    }
    const bool ok = kept.ok;
    c.kept.insert_or_assign(key, std::move(kept));
    return ok;
}

}  // namespace

bool CachedFindBalance(double date, qint32 accountId, double& balance)
{
    // An open conversion values foreign payments through its own table; such
    // a balance is not kept.
    if (Money().Conversion.active) {
        return SafeFindBalance(date, accountId, balance);
    }
    // Looked up outside the noted reads: a change to another account's
    // record leaves this balance as it was.
    const qint32 currency = FindAccountCurrency(accountId);
    BalanceCacheState& c = Cache();
    const Key key{TablePath(PaymentsTableFileName(accountId)), date, Settings().RatesSource,
                  currency != 0 ? currency : Money().AccountCurrencyID, Settings().HomeCurrencyID};
    if (const auto it = c.kept.find(key); it != c.kept.end() && StillTrue(it->second)) {
        ++c.hits;
        balance = it->second.balance;
        return it->second.ok;
    }
    // Filed on disk by an earlier run or before the memory was let go.
    const FiledBalanceKey filedKey{PaymentsTableFileName(accountId), date, key.ratesSource, key.currency,
                                   key.homeCurrency};
    Kept computed;
    if (TakeFiledBalance(filedKey, computed.ok, balance, computed.tables)) {
        ++c.filedHits;
        computed.balance = balance;
        computed.checkedAt = db::ContentGeneration();
        return Keep(key, std::move(computed));
    }
    {
        const db::TableReads reads;
        computed.ok = SafeFindBalanceIn(date, accountId, currency, balance);
        // Taken after the walk: opening the tables may have read a file
        // another process changed, and the balance is that of what was read.
        computed.tables = reads.Generations();
    }
    computed.balance = balance;
    computed.checkedAt = db::ContentGeneration();
    FileBalance(filedKey, computed.ok, balance, computed.tables);
    return Keep(key, std::move(computed));
}

void ForgetCachedBalances()
{
    ForgetKeptPaymentValues();
    ForgetRateMemo();
    ForgetFiledBalances();
    Cache().kept.clear();
    Cache().hits = 0;
    Cache().filedHits = 0;
}

qint64 CachedBalanceHits()
{
    return Cache().hits;
}

qint64 FiledBalanceHits()
{
    return Cache().filedHits;
}
