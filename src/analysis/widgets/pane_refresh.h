// The passes over the panes of the dashboard page shown: the preparation
// when a page comes up, and the refills and redraws after the data changed.
// Each does nothing outside pages 1 to 3; none looks at the layout (those
// that re-arrange a pane get the arrangement's).
#pragma once

// Grids prepared (actions lists, balances, payments, series) and trees filled.
void SetupDashboardPanes();
// The actions lists, then the balances grids and series grids re-arranged
// with refresh (the fund yields grid refills at every arrangement anyway).
void RefreshGridPanes();
// The actions lists filled; with paymentsOnly only when a payment-check list
// is on the page.
void RefreshActionsGridPanes(bool paymentsOnly);
void RefreshCategoryTreePanes();
// The period pies and monthly bars re-arranged without refresh.
void RefreshChartPanes();
// The balances grids filled and the balance charts drawn again.
void RefreshBalancePanes();

// Puts the arrangement and the passes behind the shell's, the detail
// window's and the money engine's seams.
void InstallPaneArrangement();
