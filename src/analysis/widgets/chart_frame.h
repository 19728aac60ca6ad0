// The frame of the bar charts (the monthly bars and the forecast) on the
// main canvas: scale buttons, time and value axes with their ticks, month
// ticks and numbers, the scale label, the period arrows, the bars, and the
// redraw after a scale change.
#pragma once

#include <QtGlobal>

class OVCanvas;

// Colours are shown when the display has more than 2 colour levels and the
// colour display setting is on.
bool ChartColorShown();
// Chart colour n (1 to 12); black for any other n.
qint32 ChartColor(qint32 index);
// White pen and solid white brush of width 1, ready to blank an area.
void ResetCanvasPens(OVCanvas& canvas);

// axisY is ChartBottom for the monthly bars and ChartMiddle for the
// forecast. The scale guard may lower the chart scale, in memory only.
void DrawBarChartFrame(int axisY, bool monthLabels);
// The value axis with its arrowhead.
void DrawChartTopArrow();
void DrawMonthTick(int month, int index, int bottom, int columnWidth, int axisEnd);
void DrawScaleUpButton();
void DrawScaleDownButton();
// The amount at the top of the value axis.
void DrawScaleLabel();
// The previous-period and next-period arrows.
void DrawPeriodArrows(OVCanvas& canvas);

// One bar from the chart slots: a month column (slot 1 to 12), or half a
// month column (slot 1 to 24, even slots on the right).
void DrawMonthlyBar(int slot, int axisY);
void DrawForecastBar(int slot, int axisY);
// Every bar of the chart screen shown.
void DrawChartBars();
// The whole bar chart again from the slots after the scale changed.
void RedrawChartFrame();
