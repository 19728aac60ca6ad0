// The three calculators of the yields comparison's command list as step
// dialogs: the fund projection (kind 15), the savings calculator (kind 16)
// and the deposit-period calculator (kind 17). Their pages ask one number
// each in the wizard's text box, check it on Next and keep it in memory; the
// result pages show the projection grid or the growth chart, and the first
// two write their inputs as settings.
#pragma once

#include <QString>
#include <QtGlobal>

class OVCanvas;

namespace platform {
class FlexGrid;
}

inline constexpr int kFundProjectionWizard = 15;
inline constexpr int kSavingsCalculatorWizard = 16;
inline constexpr int kDepositPeriodWizard = 17;

// The growth of the savings month by month at (x, y) in a box w x h, scaled
// so that value reaches the top: the axes with arrowheads, one line per
// month in the colour, the first and last year under the axis. Nothing for
// a box of w <= 6 or h <= 3 or a value of 0 and below. A negative
// depositMonths becomes the whole count of months.
void DrawSavingsChart(OVCanvas& canvas, qint32 colour, double value, int x, int y, int width, int height,
                      qint32& depositMonths);

// One row per compared slot of the comparison's fund type: the fund's name,
// a tab, its projected value as a grouped whole number, or "-" when a year
// has no yield. Empty for a fund type outside 1 to 3 or a yields table that
// cannot be opened.
void FillFundProjectionGrid(platform::FlexGrid& grid);

// The wizard's text box emptied when it holds "0".
void ClearWizardZeroText();

// The result texts' placeholders: the date placeholder of the language and
// text ordering in force, the date's text in the system's short form for it,
// and the home currency's text for "$".
QString DatePlaceholder();
QString DatePlaceholderValue(double date);
QString HomeCurrencyPlaceholderValue();

// Registers kinds 15, 16 and 17 with the wizard engine.
void RegisterSavingsWizards();
