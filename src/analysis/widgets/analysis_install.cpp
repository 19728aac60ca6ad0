#include "analysis/widgets/analysis_install.h"

#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/chart_screens.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/period_totals.h"

#include "datastore/settings_state.h"
#include "lists/list_seams.h"
#include "shell/frm_main.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

void InstallAnalysisScreens()
{
    AddProgramStateReset(ResetAnalysisState);
    ShellSeams& shell = ShellServices();
    // The pies are not drawn here: their screens keep the placeholder.
    shell.ShowChartScreen = [pies = shell.ShowChartScreen](qint32 screen) {
        if (screen == ShellScreen::Forecast) {
            ForecastClick();
        } else if (screen == ShellScreen::CategoriesBar) {
            CategoriesBarClick();
        } else if (screen == ShellScreen::PersonsBar) {
            ShowPersonsBar();
        } else if (pies) {
            pies(screen);
        }
    };
    shell.ShowPersonsBar = [] { ShowPersonsBar(); };
    shell.DrawForecast = [] { DrawForecast(); };
    shell.DrawCategoriesReport = [](double start, double end) {
        FrmMain* w = MainWindow();
        if (w == nullptr || w->MainCanvas == nullptr) {
            return;
        }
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
}
