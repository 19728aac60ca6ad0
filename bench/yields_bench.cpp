// The yields comparison screen with eight slots (each slot's fund sought in
// the yields table) and one fund's yield bars (the whole of its records
// read), painted on the offscreen window over the household's data folder
// with the fund tables of a program folder beside it.
#include "fund_tables.h"
#include "painted_screen.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"
#include "analysis/widgets/fund_yield_bars.h"
#include "analysis/widgets/savings_wizards.h"
#include "analysis/widgets/yields_comparison.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/widgets/canvas.h"
#include "offscreen_window.h"
#include "platform/ui/flex_grid.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wiring/layer_wiring.h"
#include "wizards/wizard_engine.h"

#include <QElapsedTimer>

// The fund tables' program folder belongs to the yields screens and the
// finance comparison alike.
const bench::FundTablesFolder* bench::OpenPaintedScreenWithFunds(benchmark::State& state, qint32 screen, quint8 subMode)
{
    const FundTablesFolder& funds = FundTablesAtScale(int(state.range(0)));
    if (!funds.ok) {
        state.SkipWithError("the fund tables could not be written");
        return nullptr;
    }
    if (OpenPaintedScreen(state, screen, subMode) == nullptr) {
        return nullptr;
    }
    InstallProgramLayers();
    DataStore().ProgramFolder = funds.folder;
    return &funds;
}

namespace {

using bench::RegisterScaledBenchmark;

const bench::FundTablesFolder* Prepare(benchmark::State& state)
{
    const bench::FundTablesFolder* funds =
        bench::OpenPaintedScreenWithFunds(state, ShellScreen::YieldsComparison, 1);
    if (funds == nullptr) {
        return nullptr;
    }
    ListFilterValues().YieldsCountry = 4;
    ListFilterValues().YieldsFundType = 2;
    FrmMain& w = *MainWindow();
    const std::array<qint32, 8> spread = bench::SpreadFunds(*funds, 2);
    for (int slot = 1; slot <= 8; ++slot) {
        w.YieldsFundChoices[std::size_t((slot - 1) * 3 + 1)] = spread[std::size_t(slot - 1)];
    }
    // Eight slots need a drawing area of 750 pixels or more.
    Shell().ScreenSize.setWidth(std::max(Shell().ScreenSize.width(), 800));
    return funds;
}

void KeepPicture(const QImage& picture, const char* name, int scale)
{
    bench::KeepBenchPicture(picture, QStringLiteral("yields_bench_%1_x%2.png").arg(name).arg(scale));
}

void RunComparison(benchmark::State& state)
{
    const bench::FundTablesFolder* funds = Prepare(state);
    if (funds == nullptr) {
        return;
    }
    bench::TimeEachRun(state, [] { DrawYieldsComparison(); });
    state.counters["slots"] = AnalysisState().YieldsBarCount;
    state.counters["yield_records"] = funds->yields;
    KeepPicture(MainWindow()->MainCanvas->Surface(), "comparison", int(state.range(0)));
}

void RunFundBars(benchmark::State& state)
{
    const bench::FundTablesFolder* funds = Prepare(state);
    if (funds == nullptr) {
        return;
    }
    OVCanvas& canvas = *MainWindow()->MainCanvas;
    // A fund in the middle of the table.
    const qint32 fund = bench::kBenchFirstFundID + funds->funds / 2;
    bench::TimeEachRun(state, [&] { DrawFundYieldBars(fund, 4, true, 600, 300, 0, 0, 3, canvas); });
    state.counters["yield_records"] = funds->yields;
    KeepPicture(canvas.Surface(), "fund_bars", int(state.range(0)));
}

// --- the comparison's calculators --------------------------------------------

// The fund projection's grid of the eight slots: each fund walked month by
// month from 1999 with a seek per year.
void RunProjectionGrid(benchmark::State& state)
{
    const bench::FundTablesFolder* funds = Prepare(state);
    if (funds == nullptr) {
        return;
    }
    SetYieldsBarCount(Shell().ScreenSize.width());
    Settings().SavingsStartDate = DateSerial(1999, 1, 1);
    Settings().SavingsAmounts = {10000, 100};
    platform::FlexGrid& grid = MainWindow()->WizardFlexGrid->grid();
    bench::TimeEachRun(state, [&] { FillFundProjectionGrid(grid); });
    state.counters["rows"] = grid.rows();
    state.counters["yield_records"] = funds->yields;
}

// The savings calculator's result page at 1000 years: the text, 12,000 month
// lines and the settings written.
void RunSavingsResultPage(benchmark::State& state)
{
    if (Prepare(state) == nullptr) {
        return;
    }
    SettingsState& s = Settings();
    s.SavingsStartAmount = 1000;
    s.SavingsMonthlyDeposit = 300;
    s.SavingsYears = 1000;
    s.SavingsYearlyRate = 4.0f;
    PrepareWizardStart();
    StartWizardKind(kSavingsCalculatorWizard, 5, 5);
    bench::TimeEachRun(state, [] { ShowWizardStep(true, false); });
    state.counters["plot_lines"] = double(s.SavingsYears) * 12;
    KeepPicture(MainWindow()->DetailedCanvas->Surface(), "savings_result", int(state.range(0)));
}

[[maybe_unused]] const bool g_registered = [] {
    RegisterScaledBenchmark("yields_comparison_8_slots", RunComparison);
    RegisterScaledBenchmark("yields_fund_bars_one_fund", RunFundBars);
    RegisterScaledBenchmark("savings_projection_grid_8_funds", RunProjectionGrid);
    RegisterScaledBenchmark("savings_result_page_1000_years", RunSavingsResultPage);
    return true;
}();

}  // namespace
