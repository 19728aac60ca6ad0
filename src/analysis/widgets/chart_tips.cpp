/*
 * Answers a press on a pie or bar chart with a tip panel. A pie press is turned into an angle
 * around the drawn centre and matched against slices read again from the totals, while a bar press
 * is matched by column against the chart slots. Both depend on state left by the last drawing,
 * such as PieTotal, the pie centre and the column width.
 */
#include "analysis/widgets/chart_tips.h"

#include "analysis/analysis_state.h"
#include "analysis/period_totals.h"
#include "analysis/pie_slices.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "lists/list_seams.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <vector>

void PieHitTest(int x, int y)
{
    const qint32 screen = Shell().CurrentScreenType;
    if (screen != ShellScreen::CategoriesPie && screen != ShellScreen::PersonsPie) {
        return;
    }
    const bool categories = screen == ShellScreen::CategoriesPie;
    const float angle = PointAngle(x, y, Shell().CenterX, LayoutMetrics().PieCenterY);
    std::vector<PieItem> slices;
    if (categories) {
        const CategoryPie pie = ReadCategoryPie(ListFilterValues().CategoryFilter);
        if (!pie.opened) {
            return;
        }
        slices = pie.slices;
    } else {
        // Opened only to learn whether the person totals can be read; the slices come from
        // PersonGroupSlices after it is closed.
        TotalsTable table;
        if (!OpenTotalsTable(kPersonTotals, OpenModeRead, table)) {
            return;
        }
        CloseTotalsTable(kPersonTotals);
        slices = PersonGroupSlices();
    }
    const double total = AnalysisState().PieTotal;
    const int index = SliceAtAngle(angle, slices, total);
    if (index < 0) {
        return;
    }
    const PieItem& slice = slices[std::size_t(index)];
    QString title;
    if (categories) {
        if (OpenUserCategoriesDatabase(OpenModeRead)) {
            title = FindCategoryName(slice.id);
        }
        CloseUserCategoriesDatabase();
    } else {
        title = FindPersonName(slice.id, false);
    }
    // The share is rounded half to even: 25 of 200 is 12.5 and shows as 12.
    const qint64 percent = qint64(RoundHalfEven(slice.amount * 100 / total));
    const QString body = FormatAmount(slice.amount) + QStringLiteral(",%") + QString::number(percent) +
                         QLatin1Char(',') + QString::number(slice.count);
    ShowTipPanel(body, title, x, ListServices().MainCanvasTop() + y);
}

// Only x picks the bar, so a press above or below it in the same column counts too; y just places
// the tip.
void BarHitTest(int x, int y)
{
    const AnalysisStateRecord& a = AnalysisState();
    const int slot = BarSlotAt(x, LayoutMetrics().MonthColumnWidth[0], std::min<int>(a.ChartColumnCount, kChartSlots));
    if (slot == 0) {
        return;
    }
    const auto i = std::size_t(slot);
    // The stored value is shown with its own sign, even where sign 2 made the bar rise.
    const QString title = a.ChartValueFailed[i] ? QStringLiteral("?") : RoundToString(a.ChartValues[i]);
    ShowTipPanel(QString(), title, x, ListServices().MainCanvasTop() + y);
}

void HideChartValueLabels()
{
    HideWaitLabel();
}
