// The graphic fields of the Actions window: the payments bar (one segment a
// payment, the fixed ones counted) and the timelines of the action's period
// on a month scale.
#pragma once

#include <QtGlobal>

// The bar of the action in the action buffer, in the box of field index
// drawn from the canvas top given; counts into DetailState().PaymentsFixedCount
// and writes "fixed/count" into field 123.
void DrawPaymentsBar(int index, int top);
// The action in the window's fields on a month scale: occurrences, with
// showPayments their payment days, with showStatistics the statistics period.
void DrawActionTimeline(int left, int top, int right, int bottom, bool showPayments,
                        bool showStatistics);
// The month label, the axis and its month, year and week ticks.
void DrawTimeAxis(double start, double end, int left, int top, int right, int bottom);
