// The periods of the analysis screens and the chart geometry that follows
// the live list area.
#pragma once

#include <QtGlobal>

// The number of months from the start's month to the end's, both counted;
// the days do not count.
int MonthsInPeriod(double start, double end);

// A period whose dates lie outside the years 1900 to 9999 (a damaged
// settings file) becomes the current year, in memory. True when replaced.
bool RepairChartPeriod();
bool RepairAnalysisPeriod();

// The bar charts' scale (an amount per pixel) that lets the highest value
// (0 or more) nearly fill upPixels above the axis and the lowest (0 or
// less) downPixels below it, rounded up to a round amount per pixel so that
// no bar passes its limit; with nothing to show, 1000 fills the upper side.
qint32 FittedChartScale(double highest, double lowest, int upPixels, int downPixels);

// The bar charts' lowest y and the y of their middle axis and scale buttons,
// from the list area as it is now (a dragged bottom edge moves it).
int ChartBottom();
int ChartMiddle();
