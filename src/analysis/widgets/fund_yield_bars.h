// One provident fund's yields as a bar per calendar year on a canvas, yearly
// or compound since the first year, with the year and, when asked, the value
// under each bar (the finance comparison graph and the dashboard's fund pane).
#pragma once

#include <QtGlobal>

class OVCanvas;

// The years stand this far below the chart's top.
inline constexpr int kFundYearLabelTop = 5;

// The chart in the box of width x height at (left, top) of the canvas, in
// chart colour colourIndex (green outside 1 to 12); one pixel a percent
// point around the baseline at half the height. Nothing when the yields
// table cannot be read; only the axis for a fund without records.
void DrawFundYieldBars(qint32 fundId, qint32 measure, bool valueLabels, int width, int height, int left, int top,
                       qint32 colourIndex, OVCanvas& canvas);
