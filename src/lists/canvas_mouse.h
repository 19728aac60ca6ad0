// Presses, moves and releases on MainCanvas over a list screen or chart:
// the zones are tested in a fixed order (title line, chart scale, yields
// chart, the line under the list, period arrows, bars and pies, the bottom
// bar and its top edge, header row, rows), and the header's column
// separators and the list's bottom edge are dragged.
#pragma once

#include <QtGlobal>

void ListCanvasMouseDown(int x, int y);
void ListCanvasMouseMove(int x, int y);
void ListCanvasMouseUp(int x, int y);
// Screens 3 and 7: oldest first and newest first exchange.
void ToggleListOrder();

// The chart's scale a step up (a press above the chart's middle) or down:
// by 10 up to 100, by 100 above, never below 10; kept as setting 4.
void ChangeChartScale(int y);
// The chart or analysis period moved by its own length in whole months:
// forwards for x > 14, else backwards; kept as settings 5 and 6 (charts
// 31, 34, 35) or 7 and 8.
void ShiftPeriod(int x);
// The analysis charts (31 to 35).
bool IsChartScreen(qint32 screen);
// The shown chart, report or Payments month drawn again after its period
// changed; other screens: nothing.
void RedrawCurrentView();
// The handler of a main-menu item (its object name), as choosing it runs it.
void RunMenuItem(const char* name);
