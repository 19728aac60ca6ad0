/*
 * Lays out and prints one page of bars comparing fund yields on the print run's printer. The page
 * routine checks the country, brings fund type, measure and bar count into range and prints the
 * titles. It reads the factors of all groups before it draws a bar, since the common scale depends
 * on the largest one. The loop then draws each bar with its label and, where there is width
 * enough, the fund's names, noting which footnotes are due; these are printed last. Filters and
 * analysis choices are shared state, and the corrected fund type and measure are written back to
 * it.
 */
#include "exchange/yields_comparison_print.h"

#include "exchange/screen_reports.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yield_print.h"
#include "analysis/fund_yields.h"
#include "analysis/widgets/yields_comparison.h"
#include "datastore/settings_state.h"
#include "export/export_state.h"
#include "export/print_frame.h"
#include "foundation/color_values.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "lookups/fund_tables.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint32 kBarOutline = 0x000000;
constexpr qint32 kBestBar = 0xFF0000;   // blue
constexpr qint32 kOtherBar = 0x00FF00;  // green
// Applied before the scale is narrowed to int. With room 300 and a largest factor of 1.0000001 the
// quotient is about 3,000,000,000, more than an int holds.
constexpr double kLargestScale = 32767;

int Round(double value)
{
    return RoundHalfEvenToInt(value);
}

// The printer's font in bold while it lives, its weight given back after.
class BoldPrinterFont {
public:
    explicit BoldPrinterFont(platform::PrinterModel& p) : p_(p), bold_(p.FontBold()) { p_.SetFontBold(true); }
    ~BoldPrinterFont() { p_.SetFontBold(bold_); }
    // A copy would give the weight back a second time, possibly in the middle of the other's bold
    // text.
    BoldPrinterFont(const BoldPrinterFont&) = delete;
    BoldPrinterFont& operator=(const BoldPrinterFont&) = delete;

private:
    platform::PrinterModel& p_;
    bool bold_;
};

// What the page is laid out by (printer pixels).
struct PageFrame {
    // Width between the left and right print margins.
    int W = 0;
    // The printer's whole ScaleHeight; the margins are not taken off.
    int H = 0;
    // Height of a text line in the font that is set when the page begins.
    int t = 0;
    // A tenth of W, used for the floor and for the gap between the base line and the names.
    int h = 0;
};

void PrintTitles(platform::PrinterModel& p, const PageFrame& page, qint32 fundType, qint32 measure)
{
    // Bold is set before the widths are measured, because they must be those of the printed
    // weight.
    const BoldPrinterFont bold(p);
    const auto width = [&p](const QString& text) { return Round(p.TextWidth(text)); };
    const auto centred = [&](double y, const QString& text) {
        const int g = width(text);
        // With W 1000 and a text of 200 the box runs from 400 to 608: left to right the text
        // covers 400 to 600, right to left it ends at 608.
        PrinterTextInBox(y, g + 8, Round((page.W - g) / 2.0), text);
    };
    const qint32 top = ExportState().PrintMarginTop;
    centred(top, GetResourceText(166, fundType));
    centred(top + page.t, YieldsTitleText(measure, page.W, width));
    const QString note = GetResourceText(61, 283);
    // A note as wide as the page or wider is left out whole, not cut.
    if (width(note) < page.W) {
        PrinterTextInBox(Round(page.H * 0.6), page.W, 0, note);
    }
}

// The factor of each group (1 for a fund without a yield of the whole
// period, and for every fund when the table cannot be read), whether it has
// one, and the best group (0: none).
struct GroupYields {
    // Groups count from 1, so slot 0 stays unused and the arrays hold one more than kYieldsSlots.
    std::array<double, kYieldsSlots + 1> F{};
    std::array<bool, kYieldsSlots + 1> ok{};
    int best = 0;
    double largest = 0;
};

GroupYields ReadGroupYields(const ComparedFundTable& funds, qint32 fundType, int count, qint32 measure)
{
    const ShellState& s = Shell();
    const YieldsComparisonFactors factors =
        CalcComparisonFactors(funds, fundType, count, measure, s.YieldsFirstYear, s.YieldsLastYear);
    GroupYields y;
    y.best = factors.Best;
    for (int g = 1; g <= count; ++g) {
        const auto i = std::size_t(g);
        y.ok[i] = factors.Status[i] == kYieldsComplete;
        y.F[i] = y.ok[i] ? factors.Factor[i] : 1.0;
        // The first group starts the maximum, so it can be below 1 when all yields are losses.
        // With no groups it stays 0.
        y.largest = g == 1 ? y.F[i] : std::max(y.largest, y.F[i]);
    }
    return y;
}

// Draws one bar of slot width f. With f 100, inset is 10 and depth 20: bar 2 has its front at x
// 110, 60 wide, and its side begins at 169, one pixel inside the front's right edge.
void DrawBar(platform::PrinterModel& p, int g, int f, int top, int barH, bool best)
{
    const int inset = Round(f / 10.0);
    const int depth = Round(f / 5.0);
    p.SetForeColor(ColorToQColor(kBarOutline));
    p.SetFillStyle(platform::PrinterFillStyle::Solid);
    p.SetFillColor(ColorToQColor(best ? kBestBar : kOtherBar));
    const int x = inset + (g - 1) * f;
    // Narrow slots get a flat bar, which takes the width the side would need: f 10 gives inset 1
    // and a bar 8 wide.
    if (f < 16) {
        PrinterDrawRectangle(x, top, f - 2 * inset, barH);
        return;
    }
    PrinterDrawRectangle(x, top, f - 4 * inset, barH);
    p.SetFillColor(ColorToQColor(Shell().DarkGreyColor));
    PrinterDrawHorizontalParallelogram(g * f - 3 * inset - 1, top - depth, depth, barH, depth);
    p.SetFillColor(ColorToQColor(Shell().LightGreyColor));
    PrinterDrawVerticalParallelogram(x - 1, top - depth + 1, f - 4 * inset, depth, depth);
}

// The institution and the name of the fund centred under its bar.
void PrintFundNames(platform::PrinterModel& p, const PageFrame& page, qint32 fund, double centre, int baseY, int f)
{
    const auto width = [&p](const QString& text) { return Round(p.TextWidth(text)); };
    const auto printCentred = [&](const QString& text, int lineNumber) {
        if (!text.isEmpty()) {
            PrinterTextAt(centre - width(text) / 2.0, baseY + lineNumber * page.t + page.h / 2.0, text);
        }
    };
    const quint8 variant = Settings().LanguageName == QStringLiteral("Hebrew") ? 1 : 2;
    printCentred(GetKupotFIName(GetKupotGemelFIID(fund), variant), 1);
    const QStringList lines = SplitFundName(GetKupotGemelName(fund), f, width);
    for (int i = 0; i < lines.size(); ++i) {
        printCentred(lines.at(i), 2 + i);
    }
}

// Prints the due notes from 70% of the page height down. The position advances only for a printed
// note, so skipped ones leave no gap; slot 0 of due is never printed.
void PrintFootnotes(platform::PrinterModel& p, const PageFrame& page, const std::array<bool, 5>& due)
{
    const double size = p.FontSize();
    p.SetFontSize(8);
    double y0 = page.H * 0.7;
    for (int n = 1; n <= 4; ++n) {
        if (due[std::size_t(n)]) {
            PrinterTextReadingOrder(y0, 0, YieldsFootnoteText(n));
            y0 += p.TextHeight();
        }
    }
    p.SetFontSize(size);
}

}  // namespace

void PrinterTextInBox(double y, double width, double x, const QString& text)
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr) {
        return;
    }
    const double left = ExportState().PrintMarginLeft + x;
    // The text is measured in the current font, so size and weight must be set before the call. A
    // text wider than its box starts left of it in a right-to-left layout.
    p->SetCurrentX(FoundationUi().RightToLeftLayout ? left + width - p->TextWidth(text) : left);
    p->SetCurrentY(y);
    p->Print(text);
}

void PrinterTextReadingOrder(double y, double x, const QString& text)
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr) {
        return;
    }
    const bool previous = p->RightToLeft();
    if (FoundationUi().RightToLeftLayout) {
        p->SetRightToLeft(true);
    }
    PrinterTextAt(x, y, text);
    p->SetRightToLeft(previous);
}

void PrintYieldsComparison()
{
    platform::PrinterModel* p = PrintRunPrinter();
    if (p == nullptr) {
        return;
    }
    p->SetRightToLeft(false);
    PrintYieldsComparisonPage();
}

void PrintYieldsComparisonPage()
{
    platform::PrinterModel* p = PrintRunPrinter();
    FrmMain* window = MainWindow();
    if (p == nullptr || window == nullptr) {
        return;
    }
    p->SetRightToLeft(false);
    const ExportStateRecord& margins = ExportState();
    PageFrame page;
    page.W = margins.PrintMarginRight - margins.PrintMarginLeft;
    page.H = p->ScaleHeight();
    page.t = Round(p->TextHeight());
    page.h = Round(page.W / 10.0);

    ListFilters& filters = ListFilterValues();
    if (filters.YieldsCountry != kYieldsChartCountry) {
        return;
    }
    // The correction goes into the shared filter, not just into this page.
    if (filters.YieldsFundType < 1 || filters.YieldsFundType > 3) {
        filters.YieldsFundType = 1;
    }
    AnalysisStateRecord& analysis = AnalysisState();
    analysis.CompareYieldsMeasure = ComparedMeasure(analysis.CompareYieldsMeasure);
    const qint32 fundType = filters.YieldsFundType;
    const qint32 measure = analysis.CompareYieldsMeasure;
    // The upper bound keeps the group index inside the arrays of GroupYields.
    const int count = std::clamp(int(analysis.YieldsBarCount), 0, kYieldsSlots);

    PrintTitles(*p, page, fundType, measure);
    const GroupYields yields = ReadGroupYields(window->YieldsFundChoices, fundType, count, measure);

    const int baseY = Round(page.H / 2.0);
    // Without groups f is 1, which avoids a division by zero; the page then gets its titles and
    // floor but no bars.
    const int f = count == 0 ? 1 : Round(double(page.W) / count);
    const int depth = Round(f / 5.0);
    const int cap = Round(page.H * 0.85 / 2.5);
    // Height left above the base line for bar depth, label and titles. With H 3000, depth 80 and t
    // 40 it is 1275 - 90 - 80 - 120 = 985, and cap is 1020.
    const int room = std::max(Round(baseY * 0.85 - 90 - depth - 3 * page.t), 0);
    int scale = cap;
    // Chosen so that (largest - 1) times the scale fits the room. For room 985, a largest factor
    // of 3 gives 492, while 1.5 gives 1970 and the cap holds. A largest factor of 1 or less needs
    // no fitting.
    if (yields.largest > 1) {
        const double fit = std::min(RoundHalfEven(room / (yields.largest - 1)), kLargestScale);
        scale = std::min(scale, int(fit));
    }

    p->SetFillStyle(platform::PrinterFillStyle::Solid);
    p->SetFillColor(ColorToQColor(Shell().LightGreyColor));
    PrinterDrawVerticalParallelogram(0, Round(baseY - 2 * (page.h / 3.0)), page.W - page.h, page.h, page.h);

    std::array<bool, 5> due{};
    for (int g = 1; g <= count && PrintRunPrinter() != nullptr; ++g) {
        const auto i = std::size_t(g);
        const qint32 fund = ComparedFund(window->YieldsFundChoices, g, fundType);
        const double factor = yields.F[i];
        const int barH = ComparisonBarHeight(factor, scale);
        const int top = baseY - barH;
        DrawBar(*p, g, f, top, barH, g == yields.best);

        const double centre = f * (g - 0.5);
        QString label;
        double labelY = 0;
        // A complete yield of exactly 1.0 also takes the footnote branch.
        if (yields.ok[i] && factor != 1.0) {
            label = ComparisonValueText(factor, f);
            labelY = top - depth - 2.0 * page.t;
        } else {
            label = FootnoteMark(fund);
            due[std::size_t(FootnoteNumber(fund))] = true;
            labelY = baseY - depth / 2.0 - page.t / 2.0;
        }
        if (!label.isEmpty()) {
            PrinterTextAt(centre - Round(p->TextWidth(label)) / 2.0 - 7, labelY, label);
        }
        if (f > 50) {
            PrintFundNames(*p, page, fund, centre, baseY, f);
        }
    }
    PrintFootnotes(*p, page, due);
}
