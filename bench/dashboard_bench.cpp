// The dashboard's arrangement on the household, on the offscreen window:
// page 1 with its default panes arranged with refresh, the panes refreshed
// after an action was saved on the Actions screen, a splitter release that
// re-arranges one row, and a page of series panes (the household's rates
// and index as graphs and grids, a fund's bars and yields) with refresh.
#include "fund_tables.h"
#include "household_ledger.h"
#include "painted_screen.h"

#include "analysis/dashboard_records.h"
#include "analysis/widgets/pane_arrangement.h"
#include "datastore/settings_state.h"
#include "detail/detail_save.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "language/language_state.h"
#include "lists/draw_loop.h"
#include "offscreen_window.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"
#include "shell/window_frame.h"
#include "shell/window_services.h"
#include "wiring/layer_wiring.h"

#include <QDateTime>

namespace {

using bench::RegisterScaledBenchmark;
using bench::TimeEachRun;

enum class DashboardCase { DefaultPage, AfterSave, SplitterRow, SeriesPage };

void SetDefaultPageOne()
{
    SetPaneDefinition(1, 1, PaneKind::PeriodPie, 999, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::MonthlyBars, 999, 4, 0, 0, 0, QString());
    SetPaneDefinition(1, 3, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 4, PaneKind::PeriodPie, 998, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 5, PaneKind::MonthlyBars, 998, 1, 0, 0, 0, QString());
    SetPaneDefinition(1, 6, PaneKind::DataGrid, 6, 1, 0, 0, 0, QString());
    SetPaneDefinition(1, 7, PaneKind::BalanceChart, -9999, 0, 0, 0, 0, QString());
    SetPageLayout(1, {3, 2, 9});
}

void SetSeriesPage(const bench::FundTablesFolder& funds)
{
    const qint32 source = bench::kHouseholdRateSource;
    const qint32 fund = bench::kBenchFirstFundID + funds.funds / 2;
    SetPaneDefinition(1, 1, PaneKind::RatesGraph, 1, 2, source, 3, 0, QString());
    SetPaneDefinition(1, 2, PaneKind::RatesGrid, 1, 2, source, 0, 0, QString());
    SetPaneDefinition(1, 3, PaneKind::Empty, 0, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 4, PaneKind::IndexGraph, 1, 0, 0, 5, 0, QString());
    SetPaneDefinition(1, 5, PaneKind::IndexGrid, 1, 0, 0, 0, 0, QString());
    SetPaneDefinition(1, 6, PaneKind::FundYieldBars, fund, 4, 0, 2, 0, QString());
    SetPaneDefinition(1, 7, PaneKind::FundYieldsGrid, fund, 0, 0, 0, 0, QString());
    SetPageLayout(1, {3, 2, 9});
}

void RunDashboard(benchmark::State& state, DashboardCase which)
{
    const bench::FundTablesFolder* funds = bench::OpenPaintedScreenWithFunds(state, ScreenType::Actions, 0);
    if (funds == nullptr) {
        return;
    }
    SetMaxRecInPage();
    SetClockForTest(QDateTime(QDate(2024, 12, 15), QTime(12, 0)));
    // The folder's settings were read before the clock was set, so their
    // analysis period (the default pies' period) is the real clock's year,
    // after the household's last. A user in the bench's year has this one.
    Settings().AnalysisPeriodStart = DateSerial(2024, 1, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2024, 12, 31);
    FrmMain& w = *MainWindow();
    w.SeriesTablePrefixes = {QStringLiteral("R"), QStringLiteral("I"), QStringLiteral("H"), QStringLiteral("S"),
                             QStringLiteral("G")};
    InitChartColors();
    w.resize(1400, 900);
    if (which == DashboardCase::SeriesPage) {
        SetSeriesPage(*funds);
    } else {
        SetDefaultPageOne();
    }
    w.MainView = 1;
    SetDefaultSplitterRatios();
    LayoutDashboard(false);
    // The page as entering it leaves it: set up and filled.
    ApplyViewType(false);
    switch (which) {
    case DashboardCase::DefaultPage:
    case DashboardCase::SeriesPage:
        TimeEachRun(state, [] { ArrangePagePanes(1, true); });
        break;
    case DashboardCase::AfterSave:
        Shell().CurrentScreenType = ScreenType::Actions;
        TimeEachRun(state, [] { RefreshPanesAfterChange(1, 0, 0); });
        break;
    case DashboardCase::SplitterRow:
        TimeEachRun(state, [] { SplitterMouseUp(Splitter::X2, 0); });
        break;
    }
    const char* names[] = {"page1", "after_save", "splitter", "series"};
    bench::KeepBenchPicture(w.grab().toImage(), QStringLiteral("dashboard_bench_%1_x%2.png")
                                                    .arg(QLatin1String(names[int(which)]))
                                                    .arg(state.range(0)));
    w.MainView = 0;
    HideAllPanes();
    ClearClockForTest();
}

const bool g_registered = [] {
    RegisterScaledBenchmark("dashboard_page1_arranged_with_refresh",
                            [](benchmark::State& s) { RunDashboard(s, DashboardCase::DefaultPage); });
    RegisterScaledBenchmark("dashboard_panes_after_action_saved",
                            [](benchmark::State& s) { RunDashboard(s, DashboardCase::AfterSave); });
    RegisterScaledBenchmark("dashboard_splitter_release_one_row",
                            [](benchmark::State& s) { RunDashboard(s, DashboardCase::SplitterRow); });
    RegisterScaledBenchmark("dashboard_series_page_arranged_with_refresh",
                            [](benchmark::State& s) { RunDashboard(s, DashboardCase::SeriesPage); });
    return true;
}();

}  // namespace
