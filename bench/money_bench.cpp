// The balance of every account at random dates, as the Accounts list, the
// forecast and the exports ask for it, on a household of 20 accounts and ten
// years (about 300,000 payment rows), and on ten times that.
//
//   money_cache_warmup/<scale>: opening and sorting both tables of the 20
//     accounts into the cache, from the files (time of the whole warm-up).
//   money_balance/<scale>: FindBalance of every account at 100 random dates
//     on the warm cache; the counters give the median, 90th percentile and
//     longest time of one query in microseconds.
#include "bench_files.h"
#include "household_data.h"
#include "household_ledger.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/balances.h"
#include "money/money_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace {

namespace db = AFCoreDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kAccounts = 20;
constexpr int kPaymentsPerScale = 300000;
constexpr int kDatesPerAccount = 100;

struct LedgerFolder {
    QString folder;
    bench::HouseholdLedger ledger;
    bool ok = false;
};

// One data folder per scale, written on first use and kept for the run.
const LedgerFolder& Ledger(int scale)
{
    static std::map<int, LedgerFolder> folders;
    auto it = folders.find(scale);
    if (it == folders.end()) {
        LedgerFolder f;
        f.folder = bench::NewScratchFolder();
        f.ledger = bench::WriteHouseholdLedger(kAccounts, kPaymentsPerScale * scale, f.folder, f.ok);
        it = folders.emplace(scale, std::move(f)).first;
    }
    return it->second;
}

bool UseLedger(benchmark::State& state, const LedgerFolder& l)
{
    if (!l.ok) {
        state.SkipWithError("the household's tables could not be written");
        return false;
    }
    ResetMoneyState();
    DataStore().DataFolder = l.folder;
    return true;
}

void WarmCache(const bench::HouseholdLedger& ledger)
{
    for (const bench::LedgerAccount& a : ledger.accounts) {
        quint8 slot = 0;
        double lastBalance = 0;
        double lastDate = 0;
        SortPaymentsDatabase(GetPaymentsHandle(a.id, OpenModeReadWrite, slot));
        SortBalancesDatabase(GetBalancesHandle(a.id, OpenModeReadWrite, lastBalance, lastDate, slot));
    }
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_CacheWarmUp(benchmark::State& state)
{
    const LedgerFolder& l = Ledger(int(state.range(0)));
    if (!UseLedger(state, l)) {
        return;
    }
    for (auto _ : state) {
        // A copy of the folder each time: the store keeps the images of
        // tables it has closed, and the warm-up is timed from the files.
        const QString copy = bench::NewScratchFolder();
        if (!bench::CopyFolderFiles(l.folder, copy)) {
            state.SkipWithError("the household's tables could not be copied");
            return;
        }
        DataStore().DataFolder = copy;
        const auto start = Clock::now();
        WarmCache(l.ledger);
        state.SetIterationTime(Seconds(Clock::now() - start));
        CloseAccountTables();
        bench::RemoveFolder(copy);
    }
    state.counters["payment_rows"] = double(l.ledger.paymentRows);
    state.SetLabel("20 accounts, both tables");
}

void BM_Balance(benchmark::State& state)
{
    const LedgerFolder& l = Ledger(int(state.range(0)));
    if (!UseLedger(state, l)) {
        return;
    }
    WarmCache(l.ledger);
    struct Query {
        const bench::LedgerAccount* account;
        double date;
    };
    std::vector<Query> queries;
    bench::Rng rng(99);
    for (const bench::LedgerAccount& a : l.ledger.accounts) {
        for (int i = 0; i < kDatesPerAccount; ++i) {
            queries.push_back({&a, double(bench::kLedgerFirstDay + rng.Below(bench::kLedgerDays + 365))});
        }
    }
    std::vector<double> micros;
    int notOk = 0;
    for (auto _ : state) {
        micros.clear();
        notOk = 0;
        Clock::duration total{};
        for (const Query& q : queries) {
            const auto start = Clock::now();
            quint8 slot = 0;
            double lastBalance = 0;
            double lastDate = 0;
            const db::Handle p = GetPaymentsHandle(q.account->id, OpenModeReadWrite, slot);
            const db::Handle b =
                GetBalancesHandle(q.account->id, OpenModeReadWrite, lastBalance, lastDate, slot);
            Money().AccountCurrencyID = q.account->currency;
            double balance = 0;
            quint8 exact = 0;
            bool ok = false;
            FindBalance(q.date, b, p, 0, NoBalanceDate, false, balance, exact, ok);
            benchmark::DoNotOptimize(balance);
            const auto spent = Clock::now() - start;
            total += spent;
            micros.push_back(Seconds(spent) * 1e6);
            notOk += ok ? 0 : 1;
        }
        state.SetIterationTime(Seconds(total));
    }
    CloseAccountTables();
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p90_us"] = Percentile(micros, 0.9);
    state.counters["max_us"] = Percentile(micros, 1.0);
    state.counters["not_ok"] = notOk;
    state.counters["queries"] = double(queries.size());
    state.SetLabel("20 accounts x 100 dates");
}

BENCHMARK(BM_CacheWarmUp)
    ->Name("money_cache_warmup")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Balance)->Name("money_balance")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
