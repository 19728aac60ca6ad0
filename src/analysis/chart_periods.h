// The periods of the analysis screens and the chart geometry that follows
// the live list area.
#pragma once

// The number of months from the start's month to the end's, both counted;
// the days do not count.
int MonthsInPeriod(double start, double end);

// A period whose dates lie outside the years 1900 to 9999 (a damaged
// settings file) becomes the current year, in memory. True when replaced.
bool RepairChartPeriod();
bool RepairAnalysisPeriod();

// The bar charts' lowest y and the y of their middle axis and scale buttons,
// from the list area as it is now (a dragged bottom edge moves it).
int ChartBottom();
int ChartMiddle();
