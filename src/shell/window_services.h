// Small services of the main window: the progress bar at the bottom of the
// drawing area, the chart colours, the currency settings that still stand
// for the user's own currency, and the total of all accounts' balances.
#pragma once

#include <QString>

// value 0 to 120 fills up to 180 pixels.
void DrawProgressBar(int value, const QString& text);
void InitChartColors();
void ApplyMainCurrencyDefaults();
// The balances of all accounts in the display currency; allKnown is false
// when an account's balance could not be worked out (its total shows "?").
double SumAccountBalances(bool& allKnown);
