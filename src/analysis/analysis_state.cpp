/*
 * Keeps one shared record for the analysis screens, handed out by reference.
 */
#include "analysis/analysis_state.h"

#include "analysis/pie_slices.h"

#include <algorithm>

namespace {

AnalysisStateRecord g_analysis;

}  // namespace

AnalysisStateRecord& AnalysisState()
{
    return g_analysis;
}

void ResetAnalysisState()
{
    g_analysis = AnalysisStateRecord{};
    ForgetPersonPieActions();
}

void ClearChartSlots(int count)
{
    // Clamped so that slot 24 is the last one written; zero or less clears nothing.
    const int last = std::clamp(count, 0, kChartSlots);
    for (int slot = 1; slot <= last; ++slot) {
        g_analysis.ChartValues[std::size_t(slot)] = 0;
        g_analysis.ChartValueFailed[std::size_t(slot)] = false;
    }
}
