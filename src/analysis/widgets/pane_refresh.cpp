/*
 * Walks the panes of the dashboard page on show and prepares, refills or redraws the ones whose
 * record calls for it. Each pass hands a visitor to ForEachShownPane, which reads the page once
 * and gives the visitor the page, the pane number and the pane's record; the visitor then chooses
 * its work by Kind and P[1]. Some passes fill a control directly, others hand the pane to
 * ArrangePanes. InstallPaneArrangement puts the passes into the service slots through which shell,
 * detail and money code call them.
 */
#include "analysis/widgets/pane_refresh.h"

#include "analysis/widgets/category_tree_pane.h"
#include "analysis/widgets/dashboard_panes.h"
#include "analysis/widgets/grid_panes.h"
#include "analysis/widgets/pane_arrangement.h"

#include "analysis/dashboard_records.h"

#include "detail/detail_seams.h"
#include "foundation/widgets/canvas.h"
#include "money/money_seams.h"
#include "platform/widgets/flex_grid_view.h"
#include "shell/frm_main.h"
#include "shell/program_state.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

namespace {

// The dashboard page shown, 0 outside pages 1 to 3 (or without a window).
int ShownPage()
{
    const FrmMain* w = MainWindow();
    if (w == nullptr || w->MainView < 1 || w->MainView > kDashboardPages) {
        return 0;
    }
    return w->MainView;
}

PaneControls& Controls(int pane)
{
    // Panes are numbered from 1 but the array counts from 0, so pane 1 is Panes[0]. The window
    // must exist; inside a ForEachShownPane visitor it does, because ShownPage would otherwise
    // have given 0.
    return MainWindow()->Panes[std::size_t(pane - 1)];
}

bool IsSeriesGrid(int kind)
{
    // Relies on the grid kinds being consecutive numbers. The fund yields grid stays outside this
    // range, though SetupDashboardPanes takes it in.
    return kind >= PaneKind::RatesGrid && kind <= PaneKind::GoodsGrid;
}

bool IsBalancesGrid(const DashboardPaneRecord& r)
{
    // A DataGrid record says in P[1] which table it shows: 6 is the balances, 3 an actions list.
    return r.Kind == PaneKind::DataGrid && r.P[1] == 6;
}

// Each pane of the dashboard page shown, with its record; nothing outside
// the pages.
template <typename F>
void ForEachShownPane(F&& visit)
{
    const int page = ShownPage();
    if (page == 0) {
        return;
    }
    for (int n = 1; n <= kPanesPerPage; ++n) {
        visit(page, n, GetPaneRecord(page, n));
    }
}

void FillTreePane(int n, const DashboardPaneRecord& r)
{
    ProbePane(n, QStringLiteral("FillCategoryTreePane"));
    FillCategoryTreePane(*Controls(n).DataTreeView, r.P[1], r.P[2], r.P[3], r.P[4], r.P[5]);
}

}  // namespace

void SetupDashboardPanes()
{
    ForEachShownPane([](int, int n, const DashboardPaneRecord& r) {
        PaneControls& c = Controls(n);
        switch (r.Kind) {
        case PaneKind::DataGrid:
            // Drops the rows of the earlier contents before the table's own set-up, and also for a
            // table that neither branch below knows.
            c.DataFlexGrid->grid().setRows(1);
            // P[2] tells the two actions lists apart: 0 is the plain list, 7 the payments check.
            if (r.P[1] == 3 && (r.P[2] == 0 || r.P[2] == 7)) {
                ProbePane(n, QStringLiteral("SetupActionsGridPane"));
                SetupActionsGridPane(*c.DataFlexGrid);
            } else if (r.P[1] == 6) {
                ProbePane(n, QStringLiteral("SetupBalancesGridPane"));
                SetupBalancesGridPane(*c.DataFlexGrid);
            }
            break;
        case PaneKind::CategoryTree:
            FillTreePane(n, r);
            break;
        case PaneKind::PaymentsList:
            ProbePane(n, QStringLiteral("SetupPaymentsGridPane"));
            SetupPaymentsGridPane(*c.DataFlexGrid);
            break;
        default:
            if (r.Kind >= PaneKind::RatesGrid && r.Kind <= PaneKind::FundYieldsGrid) {
                ProbePane(n, QStringLiteral("SetupFinanceGridPane"));
                // A series grid's kind is 200 plus its series kind, so 203 asks for the set-up of
                // series 3.
                SetupFinanceGridPane(*c.DataFlexGrid, r.Kind - 200);
            }
            break;
        }
    });
}

void RefreshGridPanes()
{
    if (ShownPage() == 0) {
        return;
    }
    RefreshActionsGridPanes(false);
    ForEachShownPane([](int page, int n, const DashboardPaneRecord& r) {
        if (IsBalancesGrid(r) || IsSeriesGrid(r.Kind)) {
            // First and last are both n, so one pane is arranged and its neighbours are left
            // alone.
            ArrangePanes(page, n, n, true);
        }
    });
}

void RefreshActionsGridPanes(bool paymentsOnly)
{
    int first = 0;
    int last = 0;
    bool allLists = false;
    bool checkLists = false;
    ForEachShownPane([&](int, int n, const DashboardPaneRecord& r) {
        // One walk gathers the span of panes and the sorts of list in it, so a single fill call
        // can serve them. Panes lying between the first and last list fall inside the span too.
        if (r.Kind != PaneKind::DataGrid || r.P[1] != 3) {
            return;
        }
        if (first == 0) {
            first = n;
        }
        last = n;
        allLists = allLists || r.P[2] == 0;
        checkLists = checkLists || r.P[2] == 7;
    });
    // A flag can be true only after first was set, so a fill never starts at pane 0. With
    // paymentsOnly a page that has just plain lists is left as it is.
    const bool fill = paymentsOnly ? checkLists : (allLists || checkLists);
    if (fill) {
        ProbePane(first, QStringLiteral("FillActionsGridPanes(%1,%2,%3,%4)")
                             .arg(int(checkLists))
                             .arg(int(allLists))
                             .arg(first)
                             .arg(last));
        FillActionsGridPanes(checkLists, allLists, first, last);
    }
}

void RefreshCategoryTreePanes()
{
    ForEachShownPane([](int, int n, const DashboardPaneRecord& r) {
        if (r.Kind == PaneKind::CategoryTree) {
            FillTreePane(n, r);
        }
    });
}

void RefreshChartPanes()
{
    ForEachShownPane([](int page, int n, const DashboardPaneRecord& r) {
        if (r.Kind == PaneKind::PeriodPie || r.Kind == PaneKind::MonthlyBars) {
            ArrangePanes(page, n, n, false);
        }
    });
}

void RefreshBalancePanes()
{
    ForEachShownPane([](int page, int n, const DashboardPaneRecord& r) {
        PaneControls& c = Controls(n);
        if (IsBalancesGrid(r)) {
            ProbePane(n, QStringLiteral("FillBalancesGridPane"));
            FillBalancesPaneKeepingCurrency(page, n, *c.DataFlexGrid);
        } else if (r.Kind == PaneKind::BalanceChart) {
            ProbePane(n, QStringLiteral("DrawBalanceChartPane"));
            OVCanvas& canvas = *c.GCanvas;
            // Drawn for the canvas's present size; Refresh comes after the drawing so the new
            // picture is the one shown.
            DrawBalanceChartPane(canvas, canvas.width(), canvas.height(), r.P[1], true, r.P[2], r.P[3]);
            canvas.Refresh();
        }
    });
}

void InstallPaneArrangement()
{
    // Registered with the program state, so that a reset of that state clears the arrangement as
    // well.
    AddProgramStateReset(ResetPaneArrangement);
    ShellSeams& shell = ShellServices();
    // Each assignment replaces what the slot held, so a later install of the same slot would win.
    shell.ArrangePagePanes = [](int page, bool refresh) { ArrangePagePanes(page, refresh); };
    shell.ArrangePanes = [](int page, int first, int last, bool refresh) { ArrangePanes(page, first, last, refresh); };
    shell.SetupDashboardPanes = [] { SetupDashboardPanes(); };
    shell.RefreshGridPanes = [] { RefreshGridPanes(); };
    shell.NavigateWebPanes = [] { NavigateWebPanes(); };
    shell.HideAllPanes = [] { HideAllPanes(); };
    DetailSeams& detail = DetailServices();
    detail.RefreshActionsGridPanes = [](bool paymentsOnly) { RefreshActionsGridPanes(paymentsOnly); };
    detail.RefreshTreePanes = [] { RefreshCategoryTreePanes(); };
    MoneySeams& money = MoneyServices();
    money.RefreshBalancePanes = [] { RefreshBalancePanes(); };
    money.RefreshChartPanes = [] { RefreshChartPanes(); };
}
