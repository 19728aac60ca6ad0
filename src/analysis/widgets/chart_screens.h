// The monthly bar screens (34 categories, 35 persons), the forecast (31) and
// the period totals drawn on a canvas: what the menu items, the title line's
// choices and the redraws call.
#pragma once

#include <QString>

#include <QtGlobal>

class OVCanvas;

// The line under a chart: the display currency's name.
void DrawChartCurrencyLine();
// The way to a chart screen logged (menu number n of "A"); the date picker
// stays only on the screen already shown.
void EnterChartScreen(qint32 screen, qint32 logNumber);

void CategoriesBarClick();
void ShowPersonsBar();
// Computes and draws the monthly bars of the screen shown (34 or 35).
void DrawMonthlyBars();

void ForecastClick();
// Computes and draws the forecast of balances.
void DrawForecast();

// The busy title at (20, 30), ending at x 139 right to left.
void DrawBusyTitle(const QString& text, OVCanvas& canvas);
// The period totals of the subject (1 categories, 2 persons). Not silent,
// the work area of the canvas is blanked and the busy title shown first.
void CalcPeriodTotals(double start, double end, int subject, OVCanvas& canvas, bool silent);
