// Program state of the analysis screens: the values of the last bar chart
// drawn (the monthly bars or the forecast), which the scale buttons redraw
// and the bars' tips read, the whole and person groups of the last pie, and
// the dashboard's pane records, page layouts and chart pane tables, and the
// yields comparison's choices and instruction banner, and the finance
// series comparison's list.
#pragma once

#include "analysis/dashboard_records.h"
#include "analysis/finance_series.h"

#include <QtGlobal>

#include <array>

// Slots 1 to 24 of a bar chart (entry 0 unused).
inline constexpr int kChartSlots = 24;
// Person groups 1 to 20 of the persons pie (entry 0 unused).
inline constexpr int kPieGroups = 20;
// Day slots 1 to 93 of the balance chart pane (three months are at most 92
// days, so the last stays 0).
inline constexpr int kPaneDaySlots = 93;
// Month slots 1 to 24 of the monthly bars pane, of which 1 to 12 are used.
inline constexpr int kPaneMonthSlots = 24;

struct AnalysisStateRecord {
    // The bars' values in the display currency: 12 monthly sums or 24
    // balances.
    std::array<double, kChartSlots + 1> ChartValues{};
    // A slot whose value could not be completed (a missing rate or balance).
    std::array<bool, kChartSlots + 1> ChartValueFailed{};
    // 12 on the monthly bar screens, 24 on the forecast.
    quint8 ChartColumnCount = 0;
    // The charted category's sign: 2 draws every value negated; 0 for
    // persons and the forecast.
    qint32 ChartCategorySign = 0;

    // The whole of the pie shown, in the display currency; 0 for none.
    double PieTotal = 0;
    // The persons pie's groups in order of first appearance: the person,
    // the amount in the display currency and the occurrences added (the
    // count stops at 32767).
    int PieGroupCount = 0;
    std::array<qint32, kPieGroups + 1> PieGroupIDs{};
    std::array<double, kPieGroups + 1> PieGroupTotals{};
    std::array<qint16, kPieGroups + 1> PieGroupCounts{};

    // The dashboard's 21 pane records, record (page - 1) + 3 x (pane - 1),
    // and the layouts of pages 1 to 3 (entry 0 unused), for the whole run.
    std::array<DashboardPaneRecord, kDashboardPages * kPanesPerPage> DashboardPanes{};
    std::array<PageLayoutRecord, kDashboardPages + 1> PageLayouts{
        PageLayoutRecord{}, DefaultPageLayout(1), DefaultPageLayout(2), DefaultPageLayout(3)};

    // The balance chart pane's day totals in the display currency and the
    // days that could not be completed (entry 0 unused).
    std::array<double, kPaneDaySlots + 1> PaneDayTotals{};
    std::array<bool, kPaneDaySlots + 1> PaneDayFailed{};
    // The monthly bars pane's month sums and failed months.
    std::array<double, kPaneMonthSlots + 1> PaneMonthSums{};
    std::array<bool, kPaneMonthSlots + 1> PaneMonthFailed{};

    // The yields comparison (the country and fund type are the lists'
    // filters, the compared funds the main window's). The measure of the
    // bars, 4 to 6 (any other value is painted as 4).
    qint32 CompareYieldsMeasure = 4;
    // Bar slots 2 to 8 for the drawing area's width, and the slot last
    // pressed (0 none).
    quint8 YieldsBarCount = 0;
    quint8 YieldsSelectedBar = 0;
    // The y of the chart's baseline (the printed page's too, after a print).
    qint32 YieldsChartBaseline = 0;
    // The instruction banner's tick, 0 to 28, and the flags that silence its
    // tips once the user has done what they suggest (only ever set).
    qint32 TipTick = 0;
    bool FundTypeChosen = false;
    bool FundPicked = false;
    bool CalculatorShown = false;

    // The yields-period wizard's first year, chosen on its first page; the
    // period itself changes only on the second.
    int YieldsFirstYearChoice = 1999;
    // The finance series comparison's series, for the whole run.
    ComparisonSeriesListRecord ComparisonSeriesList;
};

AnalysisStateRecord& AnalysisState();
void ResetAnalysisState();

// Slots 1 to count emptied: value 0, not failed.
void ClearChartSlots(int count);
