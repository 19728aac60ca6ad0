// The tips of a press on a chart: the slice of a pie with its amount, share
// and count, the value of a bar. Both read what the chart drawers left; a
// miss shows nothing.
#pragma once

// A press at (x, y) of the main canvas on screen 32 or 33.
void PieHitTest(int x, int y);
// A press at (x, y) of the main canvas on screen 31, 34 or 35.
void BarHitTest(int x, int y);
// The floating value label (the wait label) hidden.
void HideChartValueLabels();
