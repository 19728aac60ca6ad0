// The commands of bottom-bar button 5 for the shown screen (popup code
// 8000), and the list of series a finance screen's comparison graph shows,
// whose state decides which graph commands are offered.
#pragma once

#include <QtGlobal>

#include <array>

inline constexpr qint32 kOptionsCommandRow = 999;

struct GraphSeries {
    qint32 firstId = 0;
    qint32 secondId = 0;
    qint32 rateSource = 0;
};

// On the rates sub-screen an entry is a currency pair with its rate source;
// on the other finance sub-screens its first id is the shown item.
struct GraphSeriesState {
    quint8 count = 0;
    std::array<GraphSeries, 4> entries{};
};

GraphSeriesState& GraphSeriesList();
void ResetGraphSeriesList();

void ShowContextPopup();

// Whether the finance screen shows a chosen series.
bool HasFinanceSeriesChosen();
// The 1-based index of the last entry that is the shown series, 0 none.
int FindGraphSeries();
// Entry n (1-based) taken out; the later ones move down.
void RemoveGraphSeries(int n);
bool CheckDetailWindowVisible();
