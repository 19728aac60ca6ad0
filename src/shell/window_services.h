// Small services of the main window: the progress bar at the bottom of the
// drawing area, the chart colours, the currency settings that still stand
// for the user's own currency, and the total of all accounts' balances.
#pragma once

#include <QString>

// value 0 to 120 fills up to 180 pixels.
void DrawProgressBar(int value, const QString& text);
void InitChartColors();
void ApplyMainCurrencyDefaults();
// The balances of all accounts in the display currency, added in whole cents
// as each is shown (an account on the painted Balances page gives its row's
// amount); allKnown is false when an account's balance could not be worked
// out: the total is then unknown. While the balances are shown each in its
// account's own currency they add up only when every balance that is not
// zero is in one currency; otherwise allKnown is false and severalCurrencies
// (when given) true.
double SumAccountBalances(bool& allKnown, bool* severalCurrencies = nullptr);
