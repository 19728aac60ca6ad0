// Program state of the analysis screens: the values of the last bar chart
// drawn (the monthly bars or the forecast), which the scale buttons redraw
// and the bars' tips read.
#pragma once

#include <QtGlobal>

#include <array>

// Slots 1 to 24 of a bar chart (entry 0 unused).
inline constexpr int kChartSlots = 24;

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
};

AnalysisStateRecord& AnalysisState();
void ResetAnalysisState();

// Slots 1 to count emptied: value 0, not failed.
void ClearChartSlots(int count);
