/*
 * Draws one fund's yields as bars up or down from a middle line, one slot per calendar year. The
 * records are read before anything is painted, so a failed read leaves the canvas untouched. The
 * axis comes next, and a fund without records stops there. The percents are indexed from the first
 * year, and each sets both its bar and its value text.
 */
#include "analysis/widgets/fund_yield_bars.h"

#include "analysis/fund_yields.h"

#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/widgets/canvas.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qint32 kBlack = 0x000000;
constexpr double kLargestBar = 30000;

}  // namespace

void DrawFundYieldBars(qint32 fundId, qint32 measure, bool valueLabels, int width, int height, int left, int top,
                       qint32 colourIndex, OVCanvas& canvas)
{
    const qint32 colour = FundChartColor(Shell().ChartColors, colourIndex);
    FundYears years;
    if (!ReadFundYears(fundId, measure, years)) {
        return;
    }
    const int baseline = RoundHalfEvenToInt(height / 2.0 + top);
    canvas.SetPenColor(kBlack);
    canvas.DrawHorizontalLine(baseline, left + 3, left + width);
    canvas.SetBrushColor(colour);
    canvas.SetBrushStyle(0);
    if (!years.Found()) {
        return;
    }
    // Whole pixels only: 205 pixels for 2015 to 2024 give slots of 20, with 5 left over at the
    // right. Bars are one pixel narrower than their slot, which keeps neighbours apart.
    const int slot = int(std::trunc(double(width) / (years.Last - years.First + 1)));
    const std::vector<double> percents = FundChartPercents(years, measure);
    for (int year = years.First; year <= years.Last; ++year) {
        const std::size_t i = std::size_t(year - years.First);
        const double percent = percents[i];
        // The limit is applied before the conversion to int, so a huge yield cannot overflow it.
        const int k = int(std::clamp(RoundHalfEven(percent), -kLargestBar, kLargestBar));
        const int x = slot * (year - years.First) + left + 3;
        // A loss hangs down from the baseline: -4 gives a height of 4.
        if (k <= 0) {
            canvas.DrawRectangle(x, baseline, slot - 1, -k);
        } else {
            canvas.DrawRectangle(x, baseline - k, slot - 1, k);
        }
        const QString label = FundYearLabel(year, slot);
        if (!label.isEmpty()) {
            const int labelX = RoundHalfEvenToInt((slot - GetTextWidth(label)) / 2.0 + x);
            canvas.DrawText(labelX, top + kFundYearLabelTop, label, true);
        }
        if (valueLabels) {
            const QString value = FundBarValueText(percent, k, slot);
            if (!value.isEmpty()) {
                canvas.DrawText(RoundHalfEvenToInt(x + (slot - GetTextWidth(value)) / 2.0), baseline + 7, value, true);
            }
        }
    }
}
