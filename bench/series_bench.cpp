// The finance series comparison of four series (two exchange-rate pairs and
// the monthly index of the household, and one provident fund) drawn on the
// offscreen window's detail canvas, and one pair's ten years of weekday
// rates drawn as bars, over the household's data folder with the fund
// tables of a program folder beside it.
#include "fund_tables.h"
#include "household_ledger.h"
#include "painted_screen.h"

#include "analysis/analysis_state.h"
#include "analysis/finance_series.h"
#include "analysis/widgets/finance_comparison.h"
#include "analysis/widgets/series_bars.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "offscreen_window.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"
#include "shell/window_services.h"

namespace {

using bench::RegisterScaledBenchmark;

const bench::FundTablesFolder* Prepare(benchmark::State& state)
{
    const bench::FundTablesFolder* funds = bench::OpenPaintedScreenWithFunds(state, ScreenType::FinanceValues, 1);
    if (funds != nullptr) {
        // What the start gives the window before any screen shows.
        MainWindow()->SeriesTablePrefixes = {QStringLiteral("R"), QStringLiteral("I"), QStringLiteral("H"),
                                             QStringLiteral("S"), QStringLiteral("G")};
        InitChartColors();
    }
    return funds;
}

void KeepPicture(const QImage& picture, const char* name, int scale)
{
    bench::KeepBenchPicture(picture, QStringLiteral("series_bench_%1_x%2.png").arg(name).arg(scale));
}

void RunComparison(benchmark::State& state)
{
    const bench::FundTablesFolder* funds = Prepare(state);
    if (funds == nullptr) {
        return;
    }
    const qint32 source = bench::kHouseholdRateSource;
    ComparisonSeriesListRecord& list = AnalysisState().ComparisonSeriesList;
    list = {};
    list.Entries = {ComparisonSeries{kSeriesRates, 1, 2, source}, ComparisonSeries{kSeriesRates, 3, 4, source},
                    ComparisonSeries{kSeriesIndex, 1, 0, 0},
                    ComparisonSeries{kSeriesFund, bench::kBenchFirstFundID + funds->funds / 2, 4, 0}};
    list.Count = 4;
    bench::TimeEachRun(state, [] { DrawFinanceComparisonGraph(); });
    state.counters["series"] = list.Count;
    KeepPicture(MainWindow()->DetailedCanvas->Surface(), "comparison", int(state.range(0)));
}

void RunSeriesBars(benchmark::State& state)
{
    if (Prepare(state) == nullptr) {
        return;
    }
    OVCanvas& canvas = *MainWindow()->MainCanvas;
    if (!OpenFinanceSeriesTable(QStringLiteral("R"), 1, 2, bench::kHouseholdRateSource)) {
        state.SkipWithError("the rates of currencies 1 and 2 could not be opened");
        return;
    }
    float minimum = 0;
    float maximum = 0;
    double first = 0;
    double last = 0;
    qint32 count = 0;
    GetSeriesRange(minimum, maximum, first, last, count);
    const float yScale = 300.0f / (maximum - minimum);
    bench::TimeEachRun(state, [&] {
        DrawSeriesBars(minimum, maximum, 21, 320, first, last, yScale, 2, 600, canvas);
    });
    CloseFinanceSeriesTable();
    state.counters["records"] = count;
    KeepPicture(canvas.Surface(), "series_bars", int(state.range(0)));
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterScaledBenchmark("finance_comparison_4_series", RunComparison);
    RegisterScaledBenchmark("finance_series_bars_ten_years", RunSeriesBars);
    return true;
}();

}  // namespace
