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

#include <QList>
#include <QString>

#include <algorithm>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace db = AFCoreDatabase;

namespace {

constexpr std::size_t kMostKept = 4096;

// A balance's date, or a series' dates.
template <typename Dates>
struct BalanceKey {
    QString paymentsPath;  // names the data folder and the account
    Dates dates{};
    qint32 ratesSource = 0;
    // The account's currency, or the main window's when it has none.
    qint32 currency = 0;
    // What a stored "main currency" stands for.
    qint32 homeCurrency = 0;
    bool operator<(const BalanceKey& o) const
    {
        return std::tie(paymentsPath, dates, ratesSource, currency, homeCurrency) <
               std::tie(o.paymentsPath, o.dates, o.ratesSource, o.currency, o.homeCurrency);
    }
};
using Key = BalanceKey<double>;
// A series: one account's balances at several dates.
using SeriesKey = BalanceKey<std::vector<double>>;

struct Kept {
    bool ok = false;
    double balance = 0;
    // What the computation read, each table with its generation then.
    std::vector<std::pair<QString, quint64>> tables;
    // The content generation at which the tables were last found unchanged.
    quint64 checkedAt = 0;
};

struct KeptSeries {
    QList<bool> found;
    QList<double> balances;
    std::vector<std::pair<QString, quint64>> tables;
    quint64 checkedAt = 0;
};

constexpr std::size_t kMostSeriesKept = 256;

struct BalanceCacheState {
    std::map<Key, Kept> kept;
    std::map<SeriesKey, KeptSeries> series;
    qint64 hits = 0;
    qint64 filedHits = 0;
    qint64 seriesHits = 0;
    qint64 filedSeriesHits = 0;
};

BalanceCacheState& Cache()
{
    static BalanceCacheState state;
    return state;
}

bool StillTrue(const std::vector<std::pair<QString, quint64>>& tables, quint64& checkedAt)
{
    const quint64 now = db::ContentGeneration();
    if (checkedAt == now) {
        return true;
    }
    if (!db::TablesUnchanged(tables)) {
        return false;
    }
    checkedAt = now;
    return true;
}

// Dates picked one after another would pile up: a bound keeps each map small.
template <typename Map, typename K, typename V>
const V& KeepIn(Map& map, std::size_t most, const K& key, V value)
{
    if (map.size() >= most) {
        map.clear();
    }
    return map.insert_or_assign(key, std::move(value)).first->second;
}

// The account's balance at the date with the tables it was computed from:
// kept in memory, filed on disk, or computed (and then kept and filed).
// The reference holds until the next keep.
const Kept& KeptBalance(double date, qint32 accountId, qint32 currency)
{
    BalanceCacheState& c = Cache();
    const Key key{TablePath(PaymentsTableFileName(accountId)), date, Settings().RatesSource,
                  currency != 0 ? currency : Money().AccountCurrencyID, Settings().HomeCurrencyID};
    if (const auto it = c.kept.find(key); it != c.kept.end() && StillTrue(it->second.tables, it->second.checkedAt)) {
        ++c.hits;
        return it->second;
    }
    // Filed on disk by an earlier run or before the memory was let go.
    const FiledBalanceKey filedKey{PaymentsTableFileName(accountId), date, key.ratesSource, key.currency,
                                   key.homeCurrency};
    Kept computed;
    if (TakeFiledBalance(filedKey, computed.ok, computed.balance, computed.tables)) {
        ++c.filedHits;
    } else {
        const db::TableReads reads;
        computed.ok = SafeFindBalanceIn(date, accountId, currency, computed.balance);
        // Taken after the walk: opening the tables may have read a file
        // another process changed, and the balance is that of what was read.
        computed.tables = reads.Generations();
        FileBalance(filedKey, computed.ok, computed.balance, computed.tables);
    }
    computed.checkedAt = db::ContentGeneration();
    return KeepIn(c.kept, kMostKept, key, std::move(computed));
}

// Each date after the first summed on from the balance before it, so only
// the first walks the account's whole history.
void ChainBalances(std::span<const double> dates, qint32 accountId, qint32 currency, const Kept& first,
                   QList<bool>& found, QList<double>& balances)
{
    MoneyState& m = Money();
    const qint32 savedCurrency = m.AccountCurrencyID;
    if (currency != 0) {
        m.AccountCurrencyID = currency;
    }
    found = QList<bool>(qsizetype(dates.size()), false);
    balances = QList<double>(qsizetype(dates.size()), 0.0);
    found[0] = first.ok;
    balances[0] = first.balance;
    double knownBalance = 0;
    double knownDate = NoBalanceDate;
    if (first.ok) {
        knownBalance = first.balance;
        knownDate = dates[0];
    }
    const db::Handle balanceTable = OpenBalancesDatabase(accountId, OpenModeReadWrite);
    SortBalancesDatabase(balanceTable);
    const db::Handle payments = OpenPaymentsDatabase(accountId, OpenModeReadWrite);
    SortPaymentsDatabase(payments);
    for (std::size_t i = 1; i < dates.size(); ++i) {
        quint8 exact = 0;
        bool ok = false;
        double balance = 0;
        FindBalance(dates[i], balanceTable, payments, knownBalance, knownDate, false, balance, exact, ok);
        balances[qsizetype(i)] = balance;
        if (ok) {
            found[qsizetype(i)] = true;
            knownBalance = balance;
            knownDate = dates[i];
        }
    }
    for (const db::Handle h : {payments, balanceTable}) {
        if (h != 0) {
            db::CloseDatabase(h);
        }
    }
    m.AccountCurrencyID = savedCurrency;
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
    const Kept& kept = KeptBalance(date, accountId, FindAccountCurrency(accountId));
    balance = kept.balance;
    return kept.ok;
}

void CachedFindBalances(std::span<const double> dates, qint32 accountId, std::span<double> balances,
                        std::span<bool> found)
{
    if (dates.empty()) {
        return;
    }
    const qint32 currency = FindAccountCurrency(accountId);
    QList<bool> foundList;
    QList<double> balanceList;
    if (Money().Conversion.active) {
        double first = 0;
        const bool ok = SafeFindBalance(dates[0], accountId, first);
        ChainBalances(dates, accountId, currency, Kept{ok, first, {}, 0}, foundList, balanceList);
    } else {
        BalanceCacheState& c = Cache();
        const SeriesKey key{TablePath(PaymentsTableFileName(accountId)), std::vector(dates.begin(), dates.end()),
                            Settings().RatesSource, currency != 0 ? currency : Money().AccountCurrencyID,
                            Settings().HomeCurrencyID};
        const FiledBalancesKey filedKey{PaymentsTableFileName(accountId), QList<double>(dates.begin(), dates.end()),
                                        key.ratesSource, key.currency, key.homeCurrency};
        KeptSeries series;
        if (const auto it = c.series.find(key);
            it != c.series.end() && StillTrue(it->second.tables, it->second.checkedAt)) {
            ++c.seriesHits;
            series = it->second;
        } else if (TakeFiledBalances(filedKey, series.found, series.balances, series.tables)) {
            ++c.filedSeriesHits;
            series.checkedAt = db::ContentGeneration();
            KeepIn(c.series, kMostSeriesKept, key, series);
        } else {
            const Kept& first = KeptBalance(dates[0], accountId, currency);
            {
                const db::TableReads reads;
                ChainBalances(dates, accountId, currency, first, series.found, series.balances);
                series.tables = reads.Generations();
            }
            // The first balance's tables too: it may have come from memory
            // or the file without reading them.
            for (const auto& table : first.tables) {
                if (std::find(series.tables.begin(), series.tables.end(), table) == series.tables.end()) {
                    series.tables.push_back(table);
                }
            }
            series.checkedAt = db::ContentGeneration();
            FileBalances(filedKey, series.found, series.balances, series.tables);
            KeepIn(c.series, kMostSeriesKept, key, series);
        }
        foundList = std::move(series.found);
        balanceList = std::move(series.balances);
    }
    for (std::size_t i = 0; i < dates.size(); ++i) {
        found[i] = foundList[qsizetype(i)];
        balances[i] = balanceList[qsizetype(i)];
    }
}

void ForgetCachedBalances()
{
    ForgetKeptPaymentValues();
    ForgetRateMemo();
    ForgetFiledBalances();
    Cache() = BalanceCacheState{};
}

qint64 CachedBalanceHits()
{
    return Cache().hits;
}

qint64 FiledBalanceHits()
{
    return Cache().filedHits;
}

qint64 CachedSeriesHits()
{
    return Cache().seriesHits;
}

qint64 FiledSeriesHits()
{
    return Cache().filedSeriesHits;
}
