// The dashboard's drawn panes: the sunken frame, the period pie, the
// balance chart and the monthly bars on a pane's canvas, the blanking of
// every pane shown, where each pane lies on the page, and the save of the
// pane being edited.
#pragma once

#include <QtGlobal>

class OVCanvas;

// A sunken frame three pixels wide on the canvas's edges; clear blanks the
// canvas white first.
void DrawPaneFrame(OVCanvas& canvas, int width, int height, bool clear);

// The categories pie of the period (the slices are the sub-categories of
// CategoryFilterID, which the caller sets) titled with its months, or the
// missing-rate text when a total cannot be computed. The main screens' pie
// geometry, centre line and list column count are left as they were found.
void DrawPeriodPiePane(OVCanvas& canvas, int width, int height, qint32 periodCode, qint32 firstMonth,
                       qint32 lastMonth);

// Three months of daily balances of the account (-9999 every account that
// is not a credit card) in the display currency from the start mode's day:
// a green bar above the zero line or a red one below it per day; a day that
// could not be completed has no bar.
void DrawBalanceChartPane(OVCanvas& canvas, int width, int height, qint32 account, bool frame, qint32 startMode,
                          qint32 startDate);

// The category's twelve monthly totals of the current year as bars in chart
// colour n (red for any other number); style 2 draws each bar with a copy
// behind it.
void DrawMonthlyBarsPane(OVCanvas& canvas, int width, int height, qint32 category, qint32 colour, qint32 style);

// Every pane canvas shown blanked to its frame, every pane grid shown
// emptied of rows; tree views and web pages stay as they are.
void ClearDashboardPanes();

// Where pane 1 to 7 lies on the page, from the window's dashboard
// geometry; sizes below 0 are 0. Another pane number leaves the outputs.
void GetPaneRectangle(int pane, int& top, int& left, int& width, int& height);

// Stores the record of the page shown and the pane being edited.
void SavePaneToRegistry();
