// The categories pie (screen 32) and the persons pie (screen 33): a grey
// disc in a black rim, the slices as fans of triangles in the chart colours,
// radii between them, labels of the larger slices and the legend of the
// period's total and monthly average.
#pragma once

#include <vector>

#include <QRect>

#include <QString>

class OVCanvas;

inline constexpr int kCategoriesPie = 1;
inline constexpr int kPersonsPie = 2;

// The Analysis menu's items.
void CategoriesPieClick();
void PersonsPieClick();

// The pie of the main canvas for the analysis period; the missing-rate
// message when it cannot be drawn.
void ShowPieChart(int kind);

// One pie on a canvas. Kind 1 draws the categories pie of the period and
// returns False (drawing nothing but the blank work area) when the totals
// table does not open or a total of the pie has a calculation problem. Kind
// 2 draws the persons pie of the analysis period and returns True. The
// dashboard's period pie sets the pie geometry around the call.
bool DrawPie(int kind, OVCanvas& canvas, bool drawCurrencyLine, bool clearCanvas, int legendX, bool drawArrows,
             double periodStart, double periodEnd);
void DrawPersonsPie(OVCanvas& canvas);

// The black rim, the grey disc and the radius at angle 0, after the period
// arrows when asked.
void DrawPieBase(OVCanvas& canvas, bool drawArrows);
// A fan of triangles from the centre between the angles in chart colour n.
void DrawPieSlice(float startAngle, float endAngle, int colourIndex, OVCanvas& canvas);
// A line from the centre to the rim in the current pen.
void DrawPieRadius(float angle, OVCanvas& canvas);
// A boxed label at 0.6 of the radius in the direction of the angle, kept
// whole inside the canvas; moved down or up off the boxes already taken
// by the pie's other labels, and added to them; left out where the canvas
// has no free place for it.
void DrawSliceLabel(float angle, const QString& text, OVCanvas& canvas, std::vector<QRect>& taken);
// "T" with the period's total and "M" with its monthly average, right-
// aligned after them; nothing when wider than the pie area.
void DrawPieTotals(OVCanvas& canvas, int x, int y, double periodStart, double periodEnd);
