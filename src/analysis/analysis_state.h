// Program state of the analysis screens: the values of the last bar chart
// drawn (the monthly bars or the forecast), which the scale buttons redraw
// and the bars' tips read, and the whole and person groups of the last pie.
#pragma once

#include <QtGlobal>

#include <array>

// Slots 1 to 24 of a bar chart (entry 0 unused).
inline constexpr int kChartSlots = 24;
// Person groups 1 to 20 of the persons pie (entry 0 unused).
inline constexpr int kPieGroups = 20;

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
};

AnalysisStateRecord& AnalysisState();
void ResetAnalysisState();

// Slots 1 to count emptied: value 0, not failed.
void ClearChartSlots(int count);
