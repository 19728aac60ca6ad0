// The action totals (the totals page of the Actions screen's commands) over
// the household, opened in the program offscreen: every action through the
// Actions list's filters with its payments summed, with no filter and with
// the busiest vendor's filter; the first run after a start (no payment sums
// kept) and a run again.
#include "household_data.h"
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "money/action_payment_sums.h"
#include "shell/shell_seams.h"
#include "wizards/actions_totals_wizard.h"

#include <span>

namespace {

using bench::RegisterScaledBenchmark;
using bench::TimeEachRun;

enum class TotalsCase { Every, EveryFirst, Vendor };

// The vendor of the payee drawn most often.
qint32 BusiestVendor()
{
    const std::span<const bench::HouseholdPayee> payees = bench::HouseholdPayees();
    std::size_t best = 0;
    for (std::size_t p = 1; p < payees.size(); ++p) {
        if (payees[p].weight > payees[best].weight) {
            best = p;
        }
    }
    return bench::PayeeVendorId(int(best));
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
        f.ActionsFilterValue = BusiestVendor();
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
    state.counters["vendor"] = double(f.ActionsFilterValue);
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
