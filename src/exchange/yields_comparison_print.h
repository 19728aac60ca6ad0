// The yields comparison drawn anew on one printed page: the title lines,
// the note line, the floor, a 3-D bar per group with its yield or footnote
// mark, each fund's institution and name under its bar, and the footnotes.
// It reads the comparison's state (fund type, measure, group count, the
// compared funds and the period); only the comparison of funds by bar
// groups prints. Every x is in printer pixels from PrintMarginLeft.
#pragma once

#include <QString>

// The page on the print run's printer after the page set-up.
void PrintYieldsComparisonPage();

// The text at y inside the horizontal box from offset x, width wide: from
// the box's start, or ending at its end in a right-to-left layout.
void PrinterTextInBox(double y, double width, double x, const QString& text);
// The text at (x, y), read right to left in a right-to-left layout.
void PrinterTextReadingOrder(double y, double x, const QString& text);
