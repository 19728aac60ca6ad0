// Payment schedules on a household of 20 accounts whose actions cover ten
// years (several hundred weekly, monthly and rarer standing orders, card
// purchases in instalments, single payments), and on ten times that.
//
//   schedule_save_weekly/<scale>: saving one weekly standing order as the
//     editor does (ResaveActionPayments): its schedule to the horizon (about
//     1,000 payments) taken back and generated again over the taken-back
//     records (time per save; rows_grown shows the table did not grow).
//   schedule_recalculate_all/<scale>: the recalculation of every account's
//     payments from the actions (time of one run).
#include "bench_files.h"
#include "household_data.h"
#include "household_folder.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "foundation/dates.h"
#include "money/account_tables.h"
#include "money/account_tables_cache.h"
#include "money/money_state.h"
#include "money/payment_schedule.h"
#include "money/recalculation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

namespace db = AFCoreDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kAccounts = 20;

struct ScheduleFolder {
    QString folder;
    bench::ScheduleHousehold household;
    ActionRecord weekly;  // the order the save benchmark saves again and again
    qint64 paymentRows = 0;
    bool ok = false;
};

void UseFolder(const QString& folder)
{
    ResetMoneyState();
    DataStore().DataFolder = folder;
    DataStore().TableFileNames[TableNumber::Accounts] = QStringLiteral("Accounts");
    DataStore().TableFileNames[TableNumber::Actions] = QStringLiteral("Actions");
    Money().PaymentHorizon = PaymentHorizonDate;
    Money().ReuseFreePayments = true;
}

qint64 CountPaymentRows(const bench::ScheduleHousehold& h)
{
    qint64 rows = 0;
    for (const AccountRecord& a : h.accounts) {
        const db::Handle p = OpenPaymentsDatabase(a.AccountID, OpenModeRead);
        rows += p != 0 ? db::RecordCount(p) : 0;
        db::CloseDatabase(p);
    }
    return rows;
}

// One data folder per scale: the accounts and actions written, and every
// schedule generated once.
const ScheduleFolder& Household(int scale)
{
    static std::map<int, ScheduleFolder> folders;
    auto it = folders.find(scale);
    if (it != folders.end()) {
        return it->second;
    }
    ScheduleFolder f;
    f.folder = bench::NewScratchFolder();
    f.household = bench::MakeScheduleHousehold(kAccounts * scale);
    // The weekly order of a bank account, from November 2020 to past the horizon.
    ActionRecord& w = f.weekly;
    w.ActionID = qint32(1001 + f.household.actions.size());
    w.ActionTime = DateSerial(2020, 11, 2) + 0.5;
    w.ActionEndTime = DateSerial(2045, 1, 1);
    w.SpecialID = EveryWeek;
    for (const AccountRecord& a : f.household.accounts) {
        if (a.AccountTypeID == 2) {
            w.AccountID = a.AccountID;
            w.AccountTypeID = 2;
            break;
        }
    }
    w.Amount = -42.5;
    w.CurrencyID = 1;
    w.Description = QStringLiteral("Weekly market");
    f.household.actions.push_back(w);

    UseFolder(f.folder);
    f.ok = bench::WriteRecordTable(QStringLiteral("Accounts"), AccountsSchema, AccountsSortKeys,
                                   f.household.accounts) &&
           bench::WriteRecordTable(QStringLiteral("Actions"), ActionsSchema, ActionsSortKeys,
                                   f.household.actions);
    if (f.ok) {
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        f.paymentRows = CountPaymentRows(f.household);
    }
    return folders.emplace(scale, std::move(f)).first->second;
}

void BM_SaveWeekly(benchmark::State& state)
{
    const ScheduleFolder& f = Household(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's tables could not be written");
        return;
    }
    UseFolder(f.folder);
    qint32 rowsBefore = 0;
    qint32 rowsAfter = 0;
    // The payments the order has: its schedule counted without writing.
    bool postCard = false, countOk = true;
    double sum = 0;
    qint32 payments = 0;
    CreateTMPPayments(f.weekly, false, PaymentHorizonDate, postCard, sum, countOk, payments,
                      ScheduleSum);
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            FreeRecordScope scope;
            quint8 slot = 0;
            const db::Handle h = GetPaymentsHandle(f.weekly.AccountID, OpenModeReadWrite, slot);
            SortPaymentsDatabase(h);
            if (rowsBefore == 0) {
                rowsBefore = db::RecordCount(h);
            }
            Money().PaymentsTableHandle = h;
            ResaveActionPayments(f.weekly, f.weekly, true);
            Money().PaymentsTableHandle = 0;
            rowsAfter = db::RecordCount(h);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    CloseAccountTables();
    state.counters["payments"] = payments;
    state.counters["table_rows"] = rowsAfter;
    state.counters["rows_grown"] = rowsAfter - rowsBefore;
    state.counters["household_rows"] = double(f.paymentRows);
}

void BM_RecalculateAll(benchmark::State& state)
{
    const ScheduleFolder& f = Household(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("the household's tables could not be written");
        return;
    }
    UseFolder(f.folder);
    for (auto _ : state) {
        const auto start = Clock::now();
        Money().RecalcAccountID = -1;
        RecalculateAllPayments();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["actions"] = double(f.household.actions.size());
    state.counters["payment_rows"] = double(CountPaymentRows(f.household));
}

}  // namespace

BENCHMARK(BM_SaveWeekly)
    ->Name("schedule_save_weekly")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalculateAll)
    ->Name("schedule_recalculate_all")
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
