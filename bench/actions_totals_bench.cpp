// The action totals (the totals page of the Actions screen's commands) over
// the household, opened in the program offscreen: every action through the
// Actions list's filters with its payments summed, with no filter and with
// the busiest vendor's filter; the first run after a start (no payment sums
// kept) and a run again.
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "money/action_payment_sums.h"
#include "shell/shell_seams.h"
#include "wizards/actions_totals_wizard.h"

#include <map>

namespace {

using bench::RegisterScaledBenchmark;
using bench::TimeEachRun;

enum class TotalsCase { Every, EveryFirst, Vendor };

// The vendor most actions name.
qint32 BusiestVendor(const bench::SharedHouseholdFolder& shared)
{
    std::map<qint32, int> counts;
    for (const bench::LedgerAccount& a : shared.household.ledger.accounts) {
        for (const ActionRecord& action : a.actions) {
            ++counts[action.ActionWhereID];
        }
    }
    qint32 best = 0;
    int most = 0;
    for (const auto& [vendor, count] : counts) {
        if (vendor != 0 && count > most) {
            best = vendor;
            most = count;
        }
    }
    return best;
}

void RunTotals(benchmark::State& state, TotalsCase which)
{
    if (!bench::OpenHouseholdInProgram(state)) {
        return;
    }
    ListFilters& f = ListFilterValues();
    const ListFilters saved = f;
    f.CategoryFilter = 0;
    f.ActionsTextFilterKind = 0;
    if (which == TotalsCase::Vendor) {
        f.ActionsTextFilterKind = 5;
        f.ActionsFilterValue = BusiestVendor(bench::HouseholdDataFolderAtScale(int(state.range(0))));
    }
    ActionsTotals totals;
    const auto sum = [&totals] { totals = SumFilteredActions(); };
    if (which == TotalsCase::EveryFirst) {
        TimeEachRun(state, [] { ForgetKeptActionPaymentSums(); }, sum);
    } else {
        // The totals asked for again (see the grid panes' bench).
        sum();
        TimeEachRun(state, sum);
    }
    state.counters["actions"] = double(totals.Count);
    state.counters["payment_rows"] = double(totals.PaymentRows);
    f = saved;
}

const bool g_registered = [] {
    RegisterScaledBenchmark("actions_totals_every_action",
                            [](benchmark::State& s) { RunTotals(s, TotalsCase::Every); });
    RegisterScaledBenchmark("actions_totals_every_action_first",
                            [](benchmark::State& s) { RunTotals(s, TotalsCase::EveryFirst); });
    RegisterScaledBenchmark("actions_totals_busiest_vendor",
                            [](benchmark::State& s) { RunTotals(s, TotalsCase::Vendor); });
    return true;
}();

}  // namespace
