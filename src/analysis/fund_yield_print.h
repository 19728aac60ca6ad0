// The printed yield charts: the drawing primitives of the printed bar charts
// (a box and the two parallelograms of a 3-D bar) and one fund's yearly
// yields on a page. All of them draw on the print run's printer
// (export/print_frame.h) in printer pixels, the left margin added to every x;
// without a printer they do nothing.
#pragma once

#include <QtGlobal>

// The box (x, y)-(x + width, y + height), outlined in the fore colour and
// filled by the printer's fill settings.
void PrinterDrawRectangle(int x, int y, int width, int height);
// The side face of a 3-D bar: vertical lines in the fill colour, each column
// i starting gap x (width - i) / width lower, and the outline in the fore
// colour. Nothing when width or height is below 1.
void PrinterDrawHorizontalParallelogram(int x, int y, int width, int height, int gap);
// The top face: horizontal lines in the fill colour, row d starting
// (height - d) / height x gap further right, and the outline.
void PrinterDrawVerticalParallelogram(int x, int y, int width, int height, int gap);

// One fund's bars per year on the current page: title and measure lines,
// the axis, the bars in the colour (0x00BBGGRR), year labels, value labels
// when asked, and the maker's web address at the foot. Measures above 3 print
// the compound percentage since the first year, scaled by its largest
// absolute value; the value labels stay the yearly values.
void PrintFundYieldChart(qint32 fundId, qint32 measure, bool valueLabels, qint32 colour);
