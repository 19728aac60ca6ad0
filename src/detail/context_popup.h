// The commands of bottom-bar button 5 for the shown screen (popup code
// 8000); on the finance screen the comparison graph's commands follow its
// series list (AnalysisState().ComparisonSeriesList).
#pragma once

#include <QtGlobal>

inline constexpr qint32 kOptionsCommandRow = 999;

void ShowContextPopup();

// Whether the finance screen shows a chosen series.
bool HasFinanceSeriesChosen();
// The 1-based index of the last entry of the comparison's list that is the
// shown series (of the shown sub-screen's kind), 0 none.
int FindGraphSeries();
// Entry n (1-based) taken out; the later ones move down.
void RemoveGraphSeries(int n);
bool CheckDetailWindowVisible();
