// What the pies show, computed without a canvas: the slices of the
// categories pie from the period totals, the whole and the person groups of
// the persons pie from the monthly sums and the actions, the angles both
// pies are drawn and hit-tested with, and the bar a press falls on.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// The Single nearest 3.14159: the pies' half turn.
inline constexpr float kPieHalfTurn = 3.14159f;

// One slice: the category or person, its amount in the display currency and
// its number of actions (or occurrences).
struct PieItem {
    qint32 id = 0;
    double amount = 0;
    qint32 count = 0;
};

// The angle of a running sum of the pie, clockwise from 3 o'clock, as a
// Single.
float PieAngle(double sum, double total);
// The angle of a point seen from the centre, in the pies' sense and with
// their Single constants. The distance is not looked at.
float PointAngle(int x, int y, int centerX, int centerY);
// The index of the first slice whose end angle is not below the angle; -1
// in the grey remainder (or for a total of 0).
int SliceAtAngle(float angle, const std::vector<PieItem>& slices, double total);

// The slot (1 to count) of a press at x on a bar chart of count columns
// (12 or 24) in month columns of the width; 0 for none, also for a width of
// 0 or less.
int BarSlotAt(int x, int columnWidth, int columnCount);

// The categories pie of a category from the stored period totals: the
// category's own total and the rows of its direct sub-categories in table
// order. problems is set when one of those totals could not be computed.
struct CategoryPie {
    bool opened = false;
    bool problems = false;
    double total = 0;
    std::vector<PieItem> slices;
};
CategoryPie ReadCategoryPie(qint32 category);

// The whole of the persons pie: the category's monthly sums of the period in
// the display currency. False when one cannot be evaluated.
bool PersonsPieTotal(qint32 category, double start, double end, double& total);

// The person groups of the category for the period, into the analysis
// state: every action of the main data set on or after the start (a repeat
// by its end date) up to the period's end, each person line's share of the
// lines in the category (inCategory says whether a line's category lies
// below it), once per occurrence in the period, converted at its date.
// False when an occurrence needs a rate that is missing.
bool CollectPersonGroups(qint32 category, double start, double end,
                         const std::function<bool(qint32 lineCategory)>& inCategory);
// Lets go of the actions and lines CollectPersonGroups keeps between calls
// (a data folder replaced from outside the table store is read anew).
void ForgetPersonPieActions();
// The groups as slices, in group order.
std::vector<PieItem> PersonGroupSlices();
