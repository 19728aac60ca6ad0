// The dashboard's table panes on the household: a page with the expense
// root's actions and a payment check filled in one pass, the pane listing
// every action, every account's balance now, and the busiest account's
// whole Payments list, on pane grids of the offscreen window.
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "analysis/dashboard_records.h"
#include "analysis/widgets/grid_panes.h"
#include "wiring/layer_wiring.h"

#include "datastore/settings_state.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "money/action_payment_sums.h"
#include "money/balance_cache.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDateTime>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using bench::OpenPaintedScreen;
using bench::RegisterScaledBenchmark;
using bench::TimeEachRun;

constexpr qint32 kExpenseRoot = 998;

// The processor time of the timed fills on their own thread, their median
// in ms: on a loaded machine a fill's wall time also holds the time other
// processes had the processor.
class FillProcessorTime {
public:
    template <typename F>
    auto Timing(F fill)
    {
        return [this, fill] {
            const double start = Now();
            fill();
            times_.push_back(Now() - start);
        };
    }
    double MedianMs()
    {
        if (times_.empty()) {
            return 0;
        }
        const auto middle = times_.begin() + std::ptrdiff_t(times_.size() / 2);
        std::nth_element(times_.begin(), middle, times_.end());
        return *middle * 1000;
    }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    std::vector<double> times_;
};

enum class GridCase { CategoryAndCheck, CategoryAndCheckFirst, EveryAction, Balances, BalancesFirst, Payments };

// The account with the most payment rows.
qint32 BusiestAccount(const bench::SharedHouseholdFolder& shared)
{
    qint32 best = 0;
    std::size_t most = 0;
    for (const bench::LedgerAccount& a : shared.household.ledger.accounts) {
        if (best == 0 || a.payments.size() > most) {
            best = a.id;
            most = a.payments.size();
        }
    }
    return best;
}

void RunGrid(benchmark::State& state, GridCase which)
{
    const bench::SharedHouseholdFolder* shared = OpenPaintedScreen(state, ScreenType::Categories, 2);
    if (shared == nullptr) {
        return;
    }
    InstallProgramLayers();
    SetMaxRecInPage();
    SetClockForTest(QDateTime(QDate(2024, 12, 15), QTime(12, 0)));
    FrmMain& w = *MainWindow();
    w.MainView = 1;
    for (int pane = 1; pane <= kPanesPerPage; ++pane) {
        SetPaneDefinition(1, pane, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
        w.Panes[std::size_t(pane - 1)].DataFlexGrid->setGeometry(0, 0, 400, 250);
    }
    platform::FlexGridView& first = *w.Panes[0].DataFlexGrid;
    FillProcessorTime processor;
    switch (which) {
    case GridCase::CategoryAndCheck:
    case GridCase::CategoryAndCheckFirst:
    case GridCase::EveryAction: {
        const bool both = which != GridCase::EveryAction;
        SetPaneDefinition(1, 1, PaneKind::DataGrid, 3, 0, both ? kExpenseRoot : 0, 0, 0, QString());
        if (both) {
            SetPaneDefinition(1, 2, PaneKind::DataGrid, 3, 7, 1, 0, 0, QString());
        }
        const auto fill = [both] { FillActionsGridPanes(both, true, 1, both ? 2 : 1); };
        if (which == GridCase::CategoryAndCheckFirst) {
            // The first fill after a start: no payment sums kept.
            TimeEachRun(state, [] { ForgetKeptActionPaymentSums(); }, processor.Timing(fill));
        } else {
            // The page painted again, at either scale (see the balances pane).
            fill();
            TimeEachRun(state, processor.Timing(fill));
        }
        state.counters["rows"] = double(first.grid().rows() - 2);
        // Accounts whose payments were read for the sums (kept otherwise).
        state.counters["sums_read"] = double(KeptActionPaymentSums().AccountsRead());
        if (both) {
            state.counters["check_rows"] = double(w.Panes[1].DataFlexGrid->grid().rows() - 2);
        }
        break;
    }
    case GridCase::Balances:
    case GridCase::BalancesFirst: {
        SetupBalancesGridPane(first);
        const auto fill = [&first] {
            qint32 currency = 0;
            FillBalancesGridPane(first, 1, 0, currency);
        };
        if (which == GridCase::Balances) {
            // The pane painted again. Without this fill the case would time
            // the first fill whenever opening the folder took long enough for
            // the library to settle on one iteration (at ten times), and the
            // pane painted again otherwise.
            fill();
            TimeEachRun(state, processor.Timing(fill));
        } else {
            // The first fill after a start: the balances filed on disk,
            // nothing kept in memory.
            TimeEachRun(state, [] { ForgetCachedBalances(); }, processor.Timing(fill));
        }
        state.counters["rows"] = double(first.grid().rows() - 2);
        // Whether the fills took the kept balances or computed them again.
        state.counters["kept_hits"] = double(CachedBalanceHits());
        state.counters["filed_hits"] = double(FiledBalanceHits());
        break;
    }
    case GridCase::Payments: {
        const qint32 account = BusiestAccount(*shared);
        SetupPaymentsGridPane(first);
        TimeEachRun(state, processor.Timing([account] { FillPaymentsGridPane(0, account); }));
        state.counters["rows"] = double(first.grid().rows() - 1);
        break;
    }
    }
    state.counters["cpu_ms"] = processor.MedianMs();
    ClearClockForTest();
}

const bool g_registered = [] {
    RegisterScaledBenchmark("grid_panes_category_998_and_payment_check",
                            [](benchmark::State& s) { RunGrid(s, GridCase::CategoryAndCheck); });
    RegisterScaledBenchmark("grid_panes_category_998_and_payment_check_first_fill",
                            [](benchmark::State& s) { RunGrid(s, GridCase::CategoryAndCheckFirst); });
    RegisterScaledBenchmark("grid_panes_every_action", [](benchmark::State& s) { RunGrid(s, GridCase::EveryAction); });
    RegisterScaledBenchmark("grid_panes_balances_now", [](benchmark::State& s) { RunGrid(s, GridCase::Balances); });
    RegisterScaledBenchmark("grid_panes_balances_now_first_fill",
                            [](benchmark::State& s) { RunGrid(s, GridCase::BalancesFirst); });
    RegisterScaledBenchmark("grid_panes_payments_busiest_account",
                            [](benchmark::State& s) { RunGrid(s, GridCase::Payments); });
    return true;
}();

}  // namespace
