/*
 * Draws bars and yield charts on the print run's printer. PrintFundYieldChart sets up the page,
 * reads the fund's years, turns them into percentages and then into bar heights, and draws each
 * bar up or down from an axis near the middle of the page. The primitives ask for the printer anew
 * on each call and use the colours and fill style set on it beforehand. Their x counts from the
 * left margin, while y is a page position as it stands.
 */
#include "analysis/fund_yield_print.h"

#include "analysis/fund_yields.h"

#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/site_address.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lookups/fund_tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QPointF At(double x, double y)
{
    return QPointF(x, y);
}

// Lines in the fill colour while it lives, the fore colour put back after.
class FillColourPen {
public:
    // The old fore colour is taken in the initialiser list, before the body changes it.
    explicit FillColourPen(platform::PrinterModel& p) : p_(p), fore_(p.ForeColor()) { p_.SetForeColor(p_.FillColor()); }
    ~FillColourPen() { p_.SetForeColor(fore_); }
    // No copies, since each would put the fore colour back once more at the end of its own life.
    FillColourPen(const FillColourPen&) = delete;
    FillColourPen& operator=(const FillColourPen&) = delete;

private:
    platform::PrinterModel& p_;
    QColor fore_;
};

}  // namespace

void PrinterDrawRectangle(int x, int y, int width, int height)
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr) {
        return;
    }
    const int left = ExportState().PrintMarginLeft + x;
    p->Line(At(left, y), At(left + width, y + height), std::nullopt, platform::PrinterBox::Outline);
}

void PrinterDrawHorizontalParallelogram(int x, int y, int width, int height, int gap)
{
    platform::PrinterModel* p = PrintRunPrinter();
    // The width test also keeps the division by width below from meeting zero.
    if (p == nullptr || width < 1 || height < 1) {
        return;
    }
    const int left = ExportState().PrintMarginLeft + x;
    int lastY = y;
    {
        const FillColourPen fill(*p);
        for (int i = 0; i < width; ++i) {
            // With y 100, width 10 and gap 5, column 0 starts at 105 and column 9 at 100.5,
            // rounded half to even to 100. The right edge below continues from that last value.
            lastY = RoundHalfEvenToInt(y + double(gap) * (width - i) / width);
            p->Line(At(left + i, lastY), At(left + i, lastY + height));
        }
    }
    p->Line(At(left + width, lastY), At(left + width, lastY + height));
    p->Line(At(left, y + gap), At(left, y + gap + height));
    p->Line(At(left + width - 1, lastY), At(left, y + gap));
    p->Line(At(left + width, lastY + height - 1), At(left, y + gap + height));
}

void PrinterDrawVerticalParallelogram(int x, int y, int width, int height, int gap)
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr || width < 1 || height < 1) {
        return;
    }
    const int left = ExportState().PrintMarginLeft + x;
    int lastX = left;
    {
        const FillColourPen fill(*p);
        for (int d = 0; d < height; ++d) {
            // With left 20, height 10 and gap 5, row 0 starts at 25 and row 9 at 20.5, rounded to
            // 20; lastX then places the bottom edge.
            lastX = RoundHalfEvenToInt(double(height - d) / height * gap + left);
            p->Line(At(lastX, y + d), At(lastX + width, y + d));
        }
    }
    p->Line(At(left + gap, y), At(left + gap + width, y));
    p->Line(At(lastX, y + height - 1), At(lastX + width, y + height - 1));
    p->Line(At(left + gap, y), At(lastX, y + height - 1));
    p->Line(At(left + gap + width - 1, y), At(lastX + width - 1, y + height - 1));
}

void PrintFundYieldChart(qint32 fundId, qint32 measure, bool valueLabels, qint32 colour)
{
    SetupPrinterPage();
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr) {
        return;
    }
    const ExportStateRecord& m = ExportState();
    const bool rtl = FoundationUi().RightToLeftLayout;
    // The positions below are worked out from the left, so right-to-left layout only changes the
    // title's word order and the footer's side.
    p->SetRightToLeft(false);
    const int width = m.PrintMarginRight - m.PrintMarginLeft;
    const int top = m.PrintMarginTop;
    const int pageHeight = p->ScaleHeight();
    // The room for the tallest bar: a page 3000 high with top margin 100 gives (1500 - 100) x 0.85
    // = 1190. The axis then lies at 1600, and bars reach from 410 to 2790 at most. A margin beyond
    // the middle gives 0.
    const int halfHeight = std::max(RoundHalfEvenToInt((pageHeight / 2.0 - top) * 0.85), 0);
    const double lineHeight = p->TextHeight();

    const QString caption = ReverseIfRTL(GetResourceText(0, 46));
    const QString name = GetKupotGemelName(fundId);
    const QString title = rtl ? name + QLatin1Char(' ') + caption : caption + QLatin1Char(' ') + name;
    const double titleX = (width - p->TextWidth(title)) / 2;
    PrinterTextAt(titleX, top, title);
    // Starts at the title's x and is not centred by its own width.
    PrinterTextAt(titleX, RoundHalfEvenToInt(top + 1.5 * lineHeight), GetResourceText(170, measure));

    FundYears years;
    const bool read = ReadFundYears(fundId, measure, years);

    const int baseline = RoundHalfEvenToInt(top + pageHeight / 2.0);
    p->SetForeColor(Qt::black);
    p->Line(At(m.PrintMarginLeft + 3, baseline), At(m.PrintMarginRight, baseline));
    p->SetFillColor(ColorToQColor(colour));
    p->SetFillStyle(platform::PrinterFillStyle::Solid);

    // Without a readable table or a record of the fund, the page still gets its titles, axis and
    // footer.
    if (read && years.Found()) {
        // Seven years on a width of 1000 give slots of 142, bars of 121 (from 120.7) and an offset
        // of 10 (from 10.5, half to even). Cutting the fraction off keeps the seven slots, 994
        // together, within the width.
        const int slot = int(std::trunc(double(width) / (years.Last - years.First + 1)));
        const int bar = RoundHalfEvenToInt(0.85 * slot);
        const int offset = RoundHalfEvenToInt((slot - bar) / 2.0);
        const std::vector<int> heights = FittedBarHeights(FundChartPercents(years, measure), halfHeight);
        for (int year = years.First; year <= years.Last; ++year) {
            const int k = heights[std::size_t(year - years.First)];
            const int x = slot * (year - years.First) + 3;
            // A zero or negative height hangs the box from the axis downwards; a positive one puts
            // its top k above the axis, since y grows down the page.
            if (k < 1) {
                PrinterDrawRectangle(x + offset, baseline, bar - 1, -k);
            } else {
                PrinterDrawRectangle(x + offset, baseline - k, bar - 1, k);
            }
            const QString label = FundYearLabel(year, slot);
            if (!label.isEmpty()) {
                PrinterTextAt(RoundHalfEvenToInt((slot - p->TextWidth(label)) / 2 + x), RoundHalfEvenToInt(4 * lineHeight + top), label);
            }
            if (valueLabels) {
                const QString value = PrintedYieldValueText(years.Value(year), slot);
                if (!value.isEmpty()) {
                    // Just under the axis for rising and falling bars alike.
                    PrinterTextAt(RoundHalfEvenToInt((slot - p->TextWidth(value)) / 2 + x), baseline + 7, value);
                }
            }
        }
    }

    const QString footer = MakerSiteAddress();
    const double footerX = rtl ? width - 10 - p->TextWidth(footer) : 10;
    PrinterTextAt(footerX, RoundHalfEvenToInt(m.PrintMarginBottom - lineHeight), footer);
}
