/*
 * Connects the analysis screens to the rest of the program by storing functions in the service
 * tables of the shell, the view bar, the detail side and the lists, which can then start charts
 * and refresh panes through those entries. InstallAnalysisScreens also runs the installers of the
 * single screens and adds two reset functions, one for the analysis state and one that registers
 * the wizards again.
 */
#include "analysis/widgets/analysis_install.h"

#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/chart_screens.h"
#include "analysis/widgets/chart_tips.h"
#include "analysis/widgets/dashboard_panes.h"
#include "analysis/widgets/finance_comparison.h"
#include "analysis/widgets/layout_chooser.h"
#include "analysis/widgets/pane_refresh.h"
#include "analysis/widgets/pane_wizard.h"
#include "analysis/widgets/pie_chart.h"
#include "analysis/widgets/savings_wizards.h"
#include "analysis/widgets/yields_comparison.h"
#include "analysis/widgets/yields_period_wizards.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/dashboard_records.h"
#include "analysis/period_totals.h"

#include "datastore/settings_state.h"
#include "detail/detail_seams.h"
#include "lists/list_seams.h"
#include "shell/button_bars.h"
#include "shell/frm_main.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {

// The comparison's step dialogs, registered again after every reset of the
// wizards' kinds.
void RegisterAnalysisWizards()
{
    RegisterSavingsWizards();
    RegisterYieldsPeriodWizards();
    RegisterFinanceComparisonKind();
    RegisterPageLayoutChooser();
    RegisterPaneWizard();
}

}  // namespace

void InstallAnalysisScreens()
{
    AddProgramStateReset(ResetAnalysisState);
    ShellSeams& shell = ShellServices();
    // One entry serves several screens, picked by their code. A code without a case does nothing,
    // so a new chart screen needs its own case here.
    shell.ShowChartScreen = [](qint32 screen) {
        switch (screen) {
        case ShellScreen::Forecast:
            ForecastClick();
            break;
        case ShellScreen::CategoriesPie:
            CategoriesPieClick();
            break;
        case ShellScreen::PersonsPie:
            PersonsPieClick();
            break;
        case ShellScreen::CategoriesBar:
            CategoriesBarClick();
            break;
        case ShellScreen::PersonsBar:
            ShowPersonsBar();
            break;
        default:
            break;
        }
    };
    shell.LoadPageStructure = [] { LoadPageStructure(); };
    shell.PageLayout = [](int page) { return GetPageLayout(page).Codes(); };
    shell.StartPageLayoutWizard = [](int x, int y) { StartPageLayoutChooser(x, y); };
    // The view bar refills the action grids of the page it switched to.
    ViewBarServices().RefreshActionsGridPanes = [](bool paymentsOnly) { RefreshActionsGridPanes(paymentsOnly); };
    shell.ClearDashboardPanes = [] { ClearDashboardPanes(); };
    DetailServices().SetPageLayout = [](int page, const std::array<quint8, 3>& codes) { SetPageLayout(page, codes); };
    shell.ShowPersonsBar = [] { ShowPersonsBar(); };
    shell.DrawForecast = [] { DrawForecast(); };
    shell.DrawCategoriesReport = [](double start, double end) {
        // The totals are computed with the main window's canvas, so without a window or canvas the
        // call ends before the period is touched.
        FrmMain* w = MainWindow();
        if (w == nullptr || w->MainCanvas == nullptr) {
            return;
        }
        // When the repair reports a change, the dates passed in no longer count and both are taken
        // from the settings, so that the totals cover the repaired period.
        if (RepairAnalysisPeriod()) {
            start = Settings().AnalysisPeriodStart;
            end = Settings().AnalysisPeriodEnd;
        }
        CalcPeriodTotals(start, end, kCategoryTotals, *w->MainCanvas, false);
    };

    ListSeams& lists = ListServices();
    lists.RedrawChartFrame = [] { RedrawChartFrame(); };
    lists.DrawChartTopArrow = [] { DrawChartTopArrow(); };
    lists.DrawMonthlyBars = [] { DrawMonthlyBars(); };
    lists.PieHitTest = [](int x, int y) { PieHitTest(x, y); };
    lists.BarHitTest = [](int x, int y) { BarHitTest(x, y); };
    lists.HideChartValueLabels = [] { HideChartValueLabels(); };
    InstallPaneArrangement();
    InstallYieldsComparison();
    InstallFinanceComparison();
    InstallPaneWizard();
    // The reset function covers later resets of the program's state; the direct call after it
    // registers the wizards for use now.
    AddProgramStateReset(RegisterAnalysisWizards);
    RegisterAnalysisWizards();
}
