// The analysis screens on the household: the report by categories from its
// menu item, the period totals, the forecast of all accounts (also in a
// display currency no account uses), the monthly bars of a category and
// the redraw after a scale press, and the categories and persons pies of the
// expense root, painted on the offscreen window.
#include "household_folder.h"
#include "offscreen_window.h"
#include "painted_screen.h"

#include "analysis/analysis_state.h"
#include "analysis/forecast_slots.h"
#include "analysis/period_totals.h"
#include "wiring/layer_wiring.h"
#include "analysis/widgets/chart_screens.h"
#include "analysis/widgets/pie_chart.h"
#include "analysis/widgets/category_tree_pane.h"
#include "analysis/widgets/dashboard_panes.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "datastore/table_records.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "lists/canvas_mouse.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "money/balance_cache.h"
#include "money/balance_file.h"
#include "money/payment_values.h"
#include "shell/frm_main.h"
#include "shell/menu_handlers.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <map>

namespace {

namespace db = AFCoreDatabase;

using bench::OpenPaintedScreen;
using bench::TimeEachRun;
using bench::RegisterScaledBenchmark;

// The category with the most monthly sums in the household's last year.
qint32 BusiestCategory()
{
    std::map<qint32, int> rows;
    if (OpenMSumDatabase(1)) {
        const db::Handle h = DataStore().MonthlySumsHandle;
        MSumRecord sum;
        for (bool on = db::MoveFirst(h); on; on = db::MoveNext(h)) {
            if (ReadRecordInto(h, sum) && sum.Date >= DateSerial(2024, 1, 1)) {
                ++rows[sum.ID];
            }
        }
        CloseMSumDatabase();
    }
    qint32 best = 0;
    int most = -1;
    for (const auto& [id, n] : rows) {
        if (n > most) {
            best = id;
            most = n;
        }
    }
    return best;
}

bool Prepare(benchmark::State& state, qint32 screen, quint8 subMode)
{
    if (OpenPaintedScreen(state, screen, subMode) == nullptr) {
        return false;
    }
    // Every layer of the program, as its start-up installs them.
    InstallProgramLayers();
    Settings().ListPeriodStart = DateSerial(2024, 1, 1);
    Settings().ListPeriodEnd = DateSerial(2024, 12, 31);
    Settings().AnalysisPeriodStart = DateSerial(2024, 1, 1);
    Settings().AnalysisPeriodEnd = DateSerial(2024, 12, 31);
    Settings().AnalysisMode = 1;
    ListFilterValues() = ListFilters{};
    // The rows per page the window's size gives, as the start-up sets them.
    SetMaxRecInPage();
    return true;
}

void KeepPicture(const char* name, int scale)
{
    if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty() && MainWindow()) {
        QDir().mkpath(keep);
        MainWindow()->MainCanvas->Surface().save(keep + QStringLiteral("/analysis_bench_%1_x%2.png").arg(name).arg(scale));
    }
}

// The menu items connected to their handlers once for the process (the
// offscreen window has none of its own).
bool g_menuConnected = false;

void RunReport(benchmark::State& state)
{
    if (!Prepare(state, ScreenType::Categories, 2)) {
        return;
    }
    if (!g_menuConnected) {
        InstallMenuHandlers();
        g_menuConnected = true;
    }
    // The category picker as the start-up fills it (the report's screen
    // shows a hint in its place while it is empty).
    FillSubCategories(MainWindow()->PopupList(1), 0, true, QString());
    TimeEachRun(state, [] { RunMenuItem("ReportByCategories"); });
    state.counters["rows"] = double(ListPage().RowsPainted);
    KeepPicture("report", int(state.range(0)));
}

void RunTotals(benchmark::State& state, int years)
{
    if (!Prepare(state, ScreenType::Categories, 2)) {
        return;
    }
    const double start = DateSerial(2024 - years + 1, 1, 1);
    TimeEachRun(state, [start] { CalcPeriodTotalsData(start, DateSerial(2024, 12, 31), kCategoryTotals); });
}

// What the forecast finds kept from before: everything in memory (the chart
// shown again), everything but one account's balances (a saved action
// changed its payments), only the balances filed on disk (the first
// forecast after a start), or nothing at all (the first forecast the data
// folder ever had).
enum class Kept { Memory, AllButOneAccount, Filed, Nothing };

void RunForecast(benchmark::State& state, qint32 displayCurrency, Kept kept = Kept::Memory)
{
    if (!Prepare(state, ShellScreen::Forecast, 0)) {
        return;
    }
    Settings().DisplayCurrencyID = displayCurrency;
    // The first forecast of a trial fills what the others find kept.
    ForecastClick();
    std::vector<AccountRecord> forecast;
    ListNonCardAccounts(true, 0, forecast);
    const qint32 changedAccount = forecast.empty() ? 0 : forecast.front().AccountID;
    // The count starts again at each forget.
    qint64 valued = 0;
    qint64 mark = PaymentsValuedForKeeping();
    TimeEachRun(
        state,
        [kept, changedAccount, &valued, &mark] {
            if (kept == Kept::AllButOneAccount) {
                bench::TouchAccountPayments(changedAccount);
            } else if (kept != Kept::Memory) {
                valued += PaymentsValuedForKeeping() - mark;
                ForgetCachedBalances();
                mark = 0;
            }
            if (kept == Kept::Nothing) {
                QFile::remove(TablePath(BalanceFileName()));
                QFile::remove(TablePath(BalanceSeriesFileName()));
            }
        },
        [] { ForecastClick(); });
    // Payments valued anew per forecast: what the balances could not take
    // from the values kept between look-ups.
    state.counters["payments_valued"] = benchmark::Counter(double(valued + PaymentsValuedForKeeping() - mark),
                                                           benchmark::Counter::kAvgIterations);
    state.counters["failed_slots"] = [] {
        int n = 0;
        for (int slot = 1; slot <= kChartSlots; ++slot) {
            n += AnalysisState().ChartValueFailed[std::size_t(slot)] ? 1 : 0;
        }
        return double(n);
    }();
    KeepPicture(displayCurrency == 1 ? "forecast" : "forecast_currency4", int(state.range(0)));
}

void RunMonthlyBars(benchmark::State& state)
{
    if (!Prepare(state, ShellScreen::CategoriesBar, 0)) {
        return;
    }
    ListFilterValues().CategoryFilter = BusiestCategory();
    TimeEachRun(state, [] { CategoriesBarClick(); });
    KeepPicture("monthly_bars", int(state.range(0)));
}

void RunScalePress(benchmark::State& state)
{
    if (!Prepare(state, ShellScreen::CategoriesBar, 0)) {
        return;
    }
    ListFilterValues().CategoryFilter = BusiestCategory();
    CategoriesBarClick();
    int press = 0;
    // Up and down in turn, so the scale stays near where it started.
    TimeEachRun(state, [&press] { ChangeChartScale(press++ % 2 == 0 ? 0 : 10000); });
}

// The pie of the expense root for the analysis year: the categories pie
// with its period totals, or the persons pie over the actions.
void RunPie(benchmark::State& state, int kind)
{
    if (!Prepare(state, kind == kCategoriesPie ? ShellScreen::CategoriesPie : ShellScreen::PersonsPie, 0)) {
        return;
    }
    constexpr qint32 kExpenseRoot = 998;
    ListFilterValues().CategoryFilter = kExpenseRoot;
    TimeEachRun(state, [kind] { ShowPieChart(kind); });
    const AnalysisStateRecord& a = AnalysisState();
    state.counters["pie_total"] = a.PieTotal;
    state.counters["person_groups"] = a.PieGroupCount;
    state.counters["failed"] = ListsState().ConversionFailed ? 1 : 0;
    KeepPicture(kind == kCategoriesPie ? "categories_pie" : "persons_pie", int(state.range(0)));
}

// The dashboard's panes drawn on pane 1's controls at 400 x 250, in the
// household's last year (the monthly bars chart the current year).
enum class PaneCase { BalanceChart, MonthlyBars, PeriodPie, Tree };

void RunPane(benchmark::State& state, PaneCase pane)
{
    if (!Prepare(state, ScreenType::Categories, 2)) {
        return;
    }
    SetClockForTest(QDateTime(QDate(2024, 12, 15), QTime(12, 0)));
    const PaneControls& controls = MainWindow()->Panes[0];
    OVCanvas& canvas = *controls.GCanvas;
    canvas.setGeometry(0, 0, 400, 250);
    constexpr qint32 kExpenseRoot = 998;
    switch (pane) {
    case PaneCase::BalanceChart:
        TimeEachRun(state, [&canvas] {
            DrawBalanceChartPane(canvas, 400, 250, -9999, true, 3, qint32(DateSerial(2024, 9, 1)));
        });
        break;
    case PaneCase::MonthlyBars: {
        const qint32 category = BusiestCategory();
        TimeEachRun(state, [&canvas, category] { DrawMonthlyBarsPane(canvas, 400, 250, category, 3, 2); });
        break;
    }
    case PaneCase::PeriodPie:
        ListFilterValues().CategoryFilter = kExpenseRoot;
        TimeEachRun(state, [&canvas] { DrawPeriodPiePane(canvas, 400, 250, 0, 0, 0); });
        state.counters["failed"] = ListsState().ConversionFailed ? 1 : 0;
        break;
    case PaneCase::Tree: {
        QTreeWidget& tree = *controls.DataTreeView;
        tree.setGeometry(0, 0, 400, 250);
        TimeEachRun(state, [&tree] { FillCategoryTreePane(tree, 0, 0, 0, 0, 0); });
        state.counters["nodes"] = double(tree.topLevelItemCount());
        break;
    }
    }
    // The panes' pictures: the canvas's, the main canvas being another's.
    if (const QString keep = qEnvironmentVariable("COINHARBOR_KEEP_PNG"); !keep.isEmpty() && pane != PaneCase::Tree) {
        QDir().mkpath(keep);
        canvas.Surface().save(keep + QStringLiteral("/analysis_bench_pane_%1_x%2.png").arg(int(pane)).arg(state.range(0)));
    }
    ClearClockForTest();
}

const bool g_registered = [] {
    RegisterScaledBenchmark("analysis_category_report_from_menu", RunReport);
    RegisterScaledBenchmark("analysis_period_totals_12_months", [](benchmark::State& s) { RunTotals(s, 1); });
    RegisterScaledBenchmark("analysis_period_totals_10_years", [](benchmark::State& s) { RunTotals(s, 10); });
    RegisterScaledBenchmark("analysis_forecast_all_accounts", [](benchmark::State& s) { RunForecast(s, 1); });
    RegisterScaledBenchmark("analysis_forecast_unused_display_currency",
                            [](benchmark::State& s) { RunForecast(s, 4); });
    RegisterScaledBenchmark("analysis_forecast_after_change",
                            [](benchmark::State& s) { RunForecast(s, 1, Kept::AllButOneAccount); });
    RegisterScaledBenchmark("analysis_forecast_after_start",
                            [](benchmark::State& s) { RunForecast(s, 1, Kept::Filed); });
    RegisterScaledBenchmark("analysis_forecast_first_ever",
                            [](benchmark::State& s) { RunForecast(s, 1, Kept::Nothing); });
    RegisterScaledBenchmark("analysis_monthly_bars_category", RunMonthlyBars);
    RegisterScaledBenchmark("analysis_redraw_after_scale_press", RunScalePress);
    RegisterScaledBenchmark("analysis_categories_pie_expense_root",
                            [](benchmark::State& s) { RunPie(s, kCategoriesPie); });
    RegisterScaledBenchmark("analysis_persons_pie_expense_root", [](benchmark::State& s) { RunPie(s, kPersonsPie); });
    RegisterScaledBenchmark("analysis_pane_balance_chart_all_accounts",
                            [](benchmark::State& s) { RunPane(s, PaneCase::BalanceChart); });
    RegisterScaledBenchmark("analysis_pane_monthly_bars", [](benchmark::State& s) { RunPane(s, PaneCase::MonthlyBars); });
    RegisterScaledBenchmark("analysis_pane_period_pie_expense_root",
                            [](benchmark::State& s) { RunPane(s, PaneCase::PeriodPie); });
    RegisterScaledBenchmark("analysis_pane_category_tree", [](benchmark::State& s) { RunPane(s, PaneCase::Tree); });
    return true;
}();

}  // namespace
