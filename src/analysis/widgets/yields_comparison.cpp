/*
 * Draws the comparison of funds as a bar chart on the main canvas and answers clicks, hovering and
 * a timer that shows tips in a banner. DrawYieldsComparison settles the bar count, fund type and
 * measure, draws the screen and starts the timer. A click stores the bar and opens the fund list;
 * the choice made there goes into the window's table of fund choices and the screen is drawn
 * again. AnalysisState carries the bar count and the chart's baseline between these steps, so the
 * drawing has to come before the mouse handlers.
 */
#include "analysis/widgets/yields_comparison.h"

#include "analysis/analysis_state.h"
#include "analysis/fund_yields.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "detail/detail_seams.h"
#include "foundation/platform_helpers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/language_tables.h"
#include "lists/currency_line.h"
#include "lists/list_seams.h"
#include "lists/paging.h"
#include "lists/title_line.h"
#include "lists/toolbar.h"
#include "lookups/fund_tables.h"
#include "platform/ui/list_control.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlue = 0xFF0000;
// ShowYieldsChartTip recognises a bar by reading this colour or the blue back from the canvas, so
// the bars must be filled with exactly these values.
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kFundListCode = 6000;
constexpr int kBannerHeight = 25;
constexpr int kFundListWidth = 170;
constexpr int kFundListTop = 120;
constexpr int kFundListMaxHeight = 298;
// The banner's cycle: ticks 0 to 28, a tip every other second.
constexpr qint32 kLastTipTick = 28;

// Cuts towards zero, so a position inside a slot gives that slot's number instead of rounding up
// to the next.
int Fix(double v)
{
    return int(std::trunc(v));
}

int AreaWidth()
{
    return Shell().ScreenSize.width();
}

int AreaHeight()
{
    return Shell().ScreenSize.height();
}

bool ChartCountry()
{
    // The chart, the clicks and the chart's tooltips work for this one country; for others the
    // screen keeps its frame and the timer.
    return ListFilterValues().YieldsCountry == kYieldsChartCountry;
}

// The main window's measuring font and the canvas in bold while it lives,
// then plain: the title's widths are measured as it is drawn.
class BoldText {
public:
    explicit BoldText(OVCanvas& canvas) : canvas_(canvas) { Set(true); }
    ~BoldText() { Set(false); }
    BoldText(const BoldText&) = delete;
    BoldText& operator=(const BoldText&) = delete;

private:
    void Set(bool on)
    {
        FoundationUi().MainWindowFont.setBold(on);
        canvas_.SetFontBold(on);
    }

    OVCanvas& canvas_;
};

// The canvas's font size put back, as a whole number, when it ends.
class CanvasFontSize {
public:
    explicit CanvasFontSize(OVCanvas& canvas) : canvas_(canvas), size_(canvas.FontSize()) {}
    ~CanvasFontSize() { canvas_.SetFontSize(float(RoundHalfEven(size_))); }
    CanvasFontSize(const CanvasFontSize&) = delete;
    CanvasFontSize& operator=(const CanvasFontSize&) = delete;

private:
    OVCanvas& canvas_;
    float size_;
};

void DrawTitle(OVCanvas& c, qint32 measure)
{
    const int width = AreaWidth();
    const QString t = YieldsTitleText(measure, width, GetTextWidth);
    // Measured in the main window's font, which BoldText has to keep bold around this call, or the
    // centring would be computed for narrower text. With a width of 800 and a title of 300 the
    // left edge is 250.
    const int d = GetTextWidth(t);
    int y = 20;
    DrawWrappedText(c, y, d + 8, RoundHalfEvenToInt((width - d) / 2.0), 0, true, t, kBlack, 0);
}

void DrawLinkLine(OVCanvas& c)
{
    const int width = AreaWidth();
    const QString link = GetResourceText(61, 283);
    const CanvasFontSize keep(c);
    // The link must fit on one line: it is tried at the current size with 10 pixels to spare, then
    // at 9, then at 8, and left out when even that is too wide. The keep object restores the size
    // on both ways out.
    if (c.TextWidth(link) + 10 >= width) {
        c.SetFontSize(9);
        if (c.TextWidth(link) >= width) {
            c.SetFontSize(8);
        }
    }
    if (c.TextWidth(link) >= width) {
        return;
    }
    int y = AreaHeight() - 110;
    DrawWrappedText(c, y, width, 0, 0, true, link, kBlue, 0);
}

void DrawFundNames(OVCanvas& c, qint32 fund, double centre, int baseline, int slotWidth)
{
    const quint8 variant = Settings().LanguageName == QStringLiteral("Hebrew") ? 1 : 2;
    const auto drawCentred = [&](const QString& text, int y) {
        if (!text.isEmpty()) {
            c.DrawText(RoundHalfEvenToInt(centre - GetTextWidth(text) / 2.0), y, text, true);
        }
    };
    // This line starts 10 pixels under the baseline, where ShowYieldsChartTip begins its band for
    // the same name. The two offsets have to be changed together.
    drawCentred(GetKupotFIName(GetKupotGemelFIID(fund), variant), baseline + 10);
    const QStringList lines = SplitFundName(GetKupotGemelName(fund), slotWidth, GetTextWidth);
    for (int i = 0; i < lines.size(); ++i) {
        drawCentred(lines.at(i), baseline + 25 + 15 * i);
    }
}

void DrawFootnotes(OVCanvas& c, const std::array<bool, 5>& used)
{
    const CanvasFontSize keep(c);
    c.SetFontSize(8);
    int top = AreaHeight() - 95;
    // Index 0 is skipped, as the notes are numbered 1 to 4. Unused notes leave no gap: with 1 and
    // 3 marked they start 95 and 85 pixels above the bottom.
    for (std::size_t n = 1; n < used.size(); ++n) {
        if (!used[n]) {
            continue;
        }
        int y = top;
        DrawWrappedText(c, y, AreaWidth(), 0, 0, false, YieldsFootnoteText(int(n)), kBlack, 0);
        // The step is fixed, whatever the drawing call does to y, which is why y is a copy of top.
        top += 10;
    }
}

void DrawChart(FrmMain& w, OVCanvas& c, qint32 measure)
{
    AnalysisStateRecord& a = AnalysisState();
    const ShellState& s = Shell();
    const qint32 fundType = ListFilterValues().YieldsFundType;
    const int count = a.YieldsBarCount;
    const YieldsComparisonFactors f =
        CalcComparisonFactors(w.YieldsFundChoices, fundType, count, measure, s.YieldsFirstYear, s.YieldsLastYear);
    // Best is a slot number counted from 1, with 0 for no best fund, and Factor is indexed by slot
    // in the same way.
    const double best = f.Best > 0 ? f.Factor[std::size_t(f.Best)] : 0;
    const int width = AreaWidth();
    const YieldsChartGeometry g = ComparisonGeometry(width, AreaHeight(), count, best);
    // Kept for later events: the hover test and the fund tip's position both use the baseline of
    // the last drawing.
    a.YieldsChartBaseline = g.Baseline;
    const int b = g.Baseline;
    const int sw = g.SlotWidth;
    const int u = g.Margin;

    c.SetBrushColor(s.LightGreyColor);
    c.SetBrushStyle(0);
    c.DrawVerticalParallelogram(0, b - 17, width - 24, 24, 24);

    std::array<bool, 5> used{};
    for (int slot = 1; slot <= count; ++slot) {
        const qint32 fund = ComparedFund(w.YieldsFundChoices, slot, fundType);
        const double factor = f.Factor[std::size_t(slot)];
        // Slot and margin give the bar's place. With slots of 100 and a margin of 10, slot 2
        // starts at 110 and its front is 60 wide; the side face starts at 200 - 30 - 1 = 169, on
        // the front's last pixel column.
        const int x0 = u + (slot - 1) * sw;
        const int e = ComparisonBarHeight(factor, g.Scale);
        const int top = b - e;
        c.SetPenColor(kBlack);
        c.SetBrushStyle(0);
        c.SetBrushColor(slot == f.Best ? kBlue : kGreen);
        // Slots under 16 pixels get a flat bar with 2 margins taken off; wider ones give up 4,
        // which makes room for the side and top faces.
        if (sw < 16) {
            c.DrawRectangle(x0, top, sw - 2 * u, e);
        } else {
            c.DrawRectangle(x0, top, sw - 4 * u, e);
            c.SetBrushColor(s.DarkGreyColor);
            c.DrawHorizontalParallelogram(slot * sw - 3 * u - 1, top - 7, 7, e, 7);
            c.SetBrushColor(s.LightGreyColor);
            c.DrawVerticalParallelogram(x0 - 1, top - 6, sw - 4 * u, 7, 7);
        }
        const double centre = sw * (slot - 0.5);
        // A value is written only for a complete yield that differs from 1. An incomplete one, or
        // a factor of exactly 1, gets a footnote mark instead.
        if (f.Status[std::size_t(slot)] == kYieldsComplete && factor != 1.0) {
            const QString v = ComparisonValueText(factor, sw);
            if (!v.isEmpty()) {
                c.DrawText(RoundHalfEvenToInt(centre - GetTextWidth(v) / 2.0 - 7), top - 30, v, true);
            }
        } else {
            const QString mark = FootnoteMark(fund);
            c.DrawText(RoundHalfEvenToInt(centre - GetTextWidth(mark) / 2.0 - 7), b - 50, mark, true);
            // Collects the notes for DrawFootnotes after the loop. The number is used as an index
            // without a check, so FootnoteNumber must stay within 0 to 4.
            used[std::size_t(FootnoteNumber(fund))] = true;
        }
        // Names need more than 50 pixels a slot; below that the tooltip under the baseline is the
        // way to read them.
        if (sw > 50) {
            DrawFundNames(c, fund, centre, b, sw);
        }
    }
    DrawFootnotes(c, used);
}

void DrawFrame(FrmMain& w)
{
    w.AFTimerHelpArrow.SetEnabled(false);
    StopMenuTimer();
    ClearListArea();
    HidePopupLists();
    RedrawTitleLine();
    const LayoutMetricsState& m = LayoutMetrics();
    DrawCurrencyLine(m.ListBottom - m.RowMetrics[3], true);
    ListPageState& page = ListPage();
    // The toolbar is painted once and remembered as drawn, while the button states below are set
    // on each drawing, since another screen may have changed them.
    if (!page.BottomBarDrawn) {
        DrawToolbarFrames();
        DrawToolbarButtons();
        page.BottomBarDrawn = true;
    }
    for (int button : {1, 2, 3, 6, 7, 8}) {
        SetToolbarButtonState(button, 2);
    }
    page.BottomBarActive = true;
    DrawButtonBar();
}

OVCanvas* Banner()
{
    FrmMain* w = MainWindow();
    return w == nullptr ? nullptr : w->InstructionsCanvas;
}

// Centres the prepared banner over the drawing area at top.
void PlaceBanner(int top)
{
    if (OVCanvas* banner = Banner()) {
        // Uses the banner's present width, so PrepareYieldsTip must have sized it to its text
        // before this is called.
        banner->move(RoundHalfEvenToInt((AreaWidth() - banner->width()) / 2.0), top);
    }
}

int MainCanvasTop()
{
    FrmMain* w = MainWindow();
    return w == nullptr || w->MainCanvas == nullptr ? 0 : w->MainCanvas->y();
}

}  // namespace

QString YieldsPeriodLongText()
{
    const ShellState& s = Shell();
    const QString years = QString::number(s.YieldsFirstYear) + QLatin1Char('-');
    // A last year that runs to December needs no month: 2015-2019, but 2015-6/2019 when the data
    // ends in June.
    if (s.YieldsLastMonth == 12) {
        return years + QString::number(s.YieldsLastYear);
    }
    return years + QString::number(s.YieldsLastMonth) + QLatin1Char('/') + QString::number(s.YieldsLastYear);
}

QString YieldsTitleText(qint32 measure, int width, const std::function<int(const QString&)>& textWidth)
{
    QString p = YieldsPeriodLongText();
    // Shortens in steps: the long period, then the short one, then none. The measure's name is put
    // in front only if both fit, and the suffix is added only if room is left. The measuring
    // function is passed in, so the widths are those of the caller's font.
    if (width < textWidth(p) + 7) {
        p = Shell().YieldsPeriodText;
        if (width < textWidth(p) + 7) {
            p.clear();
        }
    }
    const QString both = GetResourceText(170, measure) + QLatin1Char(' ') + p;
    QString t = textWidth(both) + 10 < width ? both : p;
    const QString suffix = GetResourceText(61, 231);
    if (textWidth(QLatin1Char(' ') + suffix) + textWidth(t) + 7 < width) {
        t += QLatin1Char(' ') + suffix;
    }
    return t;
}

QString YieldsFootnoteText(int n)
{
    switch (n) {
    case 1:
        // The leading marks are part of the text and have to agree with those FootnoteMark puts
        // above the bars. Any other number gives an empty text.
        return QStringLiteral("*1 ") + GetResourceText(61, 299) + QLatin1Char(' ') + GetResourceText(61, 300);
    case 2:
        return QStringLiteral("*2 ") + GetResourceText(61, 302) + QLatin1Char(' ') + GetResourceText(61, 300);
    case 3:
        return QStringLiteral("*3 ") + GetResourceText(61, 302) + QLatin1Char(' ') + GetResourceText(61, 303);
    case 4:
        return QStringLiteral("*4 ") + GetResourceText(61, 301);
    default:
        return QString();
    }
}

void DrawYieldsComparison()
{
    FrmMain* window = MainWindow();
    if (window == nullptr || window->MainCanvas == nullptr) {
        return;
    }
    FrmMain& w = *window;
    OVCanvas& c = *w.MainCanvas;
    AnalysisStateRecord& a = AnalysisState();
    ListFilters& filters = ListFilterValues();
    // Comes first, because the drawing, the clicks and the tooltips all divide the width by this
    // count.
    SetYieldsBarCount(AreaWidth());
    // The chart needs one of the three fund types to look up its funds, so anything else becomes
    // type 1 for this country.
    if (filters.YieldsCountry == kYieldsChartCountry && (filters.YieldsFundType < 1 || filters.YieldsFundType > 3)) {
        filters.YieldsFundType = 1;
    }
    DrawFrame(w);
    // Without a yield every bar would be flat: the screen says where the
    // yields come from instead.
    if (ChartCountry() && !FundYieldsLoaded() && !(OfferFundFilesLoad() && FundYieldsLoaded())) {
        int y = 45;
        DrawWrappedText(c, y, AreaWidth(), 0, 0, false, FundDataSourceText(), kBlack, 0);
    } else if (ChartCountry()) {
        // The checked measure is written back, so the title, the bars and the next drawing agree
        // on it.
        a.CompareYieldsMeasure = ComparedMeasure(a.CompareYieldsMeasure);
        const qint32 measure = a.CompareYieldsMeasure;
        {
            // The block ends the bold before DrawChart, whose labels are both measured and drawn
            // in plain text.
            const BoldText bold(c);
            DrawTitle(c, measure);
            if (AreaWidth() > 75) {
                int y = 45;
                DrawWrappedText(c, y, AreaWidth(), 0, 0, false, GetResourceText(61, 232), kBlack, 0);
            }
            DrawLinkLine(c);
        }
        DrawChart(w, c, measure);
    }
    w.AFTimerInstructions.SetHandler(YieldsInstructionsTick);
    w.AFTimerInstructions.SetInterval(1000);
    w.AFTimerInstructions.SetEnabled(true);
    // Each drawing starts the banner's cycle again from its first tip.
    a.TipTick = 0;
}

void YieldsChartClick(int x, int y)
{
    FrmMain* window = MainWindow();
    const int width = AreaWidth();
    const int height = AreaHeight();
    AnalysisStateRecord& a = AnalysisState();
    // Only the upper half of the area picks a fund. The tests for no bars and no width also guard
    // the division below.
    if (window == nullptr || !ChartCountry() || y >= height / 2.0 || a.YieldsBarCount == 0 || width <= 0) {
        return;
    }
    FrmMain& w = *window;
    const int count = a.YieldsBarCount;
    // With 8 bars across 800 pixels, x = 250 gives 250 * 8 / 800 + 1 = 3.5, so bar 3. At x = 800
    // the formula gives 9, which the clamp brings back to 8.
    const int slot = std::clamp(Fix(double(x) * count / width + 1), 1, count);
    // Remembered for YieldsFundChosen, which is not told which bar the list was opened for.
    a.YieldsSelectedBar = quint8(slot);

    const qint32 fundType = ListFilterValues().YieldsFundType;
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    // The funds are first gathered in the sorted list and then copied, so the popup receives them
    // already in order.
    FillKupotGemelCombo(sorted, true, fundType);
    platform::ListControl& list = w.PopupList(0);
    list.clear();
    // Without a fund type there is no compared fund to look up, so the list opens with nothing
    // selected.
    if (fundType < 1) {
        CopyListItems(sorted, list, 0);
        list.clearSelection();
    } else if (fundType <= kYieldsFundTypes) {
        CopyListItems(sorted, list, ComparedFund(w.YieldsFundChoices, slot, fundType));
    }
    list.setTop(kFundListTop);
    // The height runs from 0 to 298: an area 400 high gives 200, one 600 high gives 298.
    list.setHeight(std::min(std::max(height - 200, 0), kFundListMaxHeight));
    SetPopupListDirection(0);
    w.InstructionsCanvas->hide();
    const int windowWidth = w.Inner != nullptr ? w.Inner->width() : w.width();
    int left = x;
    if (left + kFundListWidth > windowWidth) {
        // Moves the list left until it fits: in a window of 800 a click at 700 opens it at 630. In
        // a window narrower than the list it starts at 0.
        left = std::max(windowWidth - kFundListWidth, 0);
    }
    w.PopupListCode = kFundListCode;
    ShowPopupListAt(left, kFundListWidth, 0);
    StopPopupTimer();
}

void YieldsFundChosen(qint32 fundId)
{
    FrmMain* window = MainWindow();
    AnalysisStateRecord& a = AnalysisState();
    const qint32 fundType = ListFilterValues().YieldsFundType;
    // The selected bar is checked against the present count because the chart may have been
    // redrawn with fewer bars since the click.
    if (window == nullptr || Shell().CurrentScreenType != ShellScreen::YieldsComparison || a.YieldsSelectedBar == 0 ||
        fundType < 1 || fundType > kYieldsFundTypes || a.YieldsSelectedBar > a.YieldsBarCount) {
        return;
    }
    // The table holds the choices of the three fund types side by side for each bar. Bar 2 with
    // type 3 is index (2 - 1) * 3 + (3 - 1) = 5, so changing one type's fund leaves the others
    // alone.
    window->YieldsFundChoices[std::size_t((a.YieldsSelectedBar - 1) * kYieldsFundTypes + (fundType - 1))] = fundId;
    DrawYieldsComparison();
    // Ends the fund tip, which YieldsInstructionsTick shows until a fund has been picked.
    a.FundPicked = true;
}

void ShowYieldsChartTip(int x, int y)
{
    FrmMain* window = MainWindow();
    const AnalysisStateRecord& a = AnalysisState();
    const int width = AreaWidth();
    if (window == nullptr || window->MainCanvas == nullptr || !ChartCountry() || a.YieldsBarCount == 0 || width <= 0) {
        return;
    }
    OVCanvas& c = *window->MainCanvas;
    const int groups = a.YieldsBarCount;
    // The same slot formula as in YieldsChartClick, so the tip speaks of the bar a click at this x
    // would select.
    const int g = std::clamp(Fix(double(groups) * x / width + 1), 1, groups);
    const int w = Fix(double(width) / groups);
    const int mid = Fix(AreaHeight() / 2.0);
    const qint32 fundType = ListFilterValues().YieldsFundType;
    const bool typeChosen = fundType >= 1 && fundType <= kYieldsFundTypes;
    const qint32 pixel = c.Pixel(x, y);
    if ((pixel == kGreen || pixel == kBlue) && typeChosen) {
        const QString text = GetResourceText(61, 295);
        if (!text.isEmpty()) {
            ShowToolTip(&c, text, 0, (g - 1) * w, 0, g * w, mid, 0);
        }
        return;
    }
    const int band = a.YieldsChartBaseline;
    // With a baseline of 300 this covers y from 311 to 329, the line where DrawFundNames writes
    // the first name.
    if (y > band + 10 && y < band + 30) {
        const qint32 fund = typeChosen ? ComparedFund(window->YieldsFundChoices, g, fundType) : 1;
        const quint8 variant = Settings().LanguageName == QStringLiteral("Hebrew") ? 1 : 2;
        const QString name = GetKupotFIName(GetKupotGemelFIID(fund), variant);
        if (!name.isEmpty()) {
            ShowToolTip(&c, name, 0, (g - 1) * w, mid + 10, g * w, mid + 30, 0);
        }
        return;
    }
    // Reached when the pointer is on neither a bar nor the name band, so a tip from an earlier
    // position does not linger.
    DestroyToolTip();
}

void YieldsInstructionsTick()
{
    FrmMain* window = MainWindow();
    if (window == nullptr) {
        return;
    }
    FrmMain& w = *window;
    OVCanvas& banner = *w.InstructionsCanvas;
    // While one of these covers the screen the banner stays hidden and the tick count stands
    // still, so the cycle resumes where it stopped. The timer itself keeps running.
    if (!w.LS[0]->isHidden() || !w.DetailedCanvas->isHidden() || !w.AboutCanvas->isHidden()) {
        banner.hide();
        return;
    }
    if (Shell().CurrentScreenType != ShellScreen::YieldsComparison) {
        banner.hide();
        // The timer switches itself off once another screen is current; the next
        // DrawYieldsComparison turns it on again.
        w.AFTimerInstructions.SetEnabled(false);
        return;
    }
    AnalysisStateRecord& a = AnalysisState();
    // The banner's own visibility is the blink state: one tick shows it, the next hides it. Ticks
    // up to 7, 15 and 23 belong to the three tips, and a tip whose action has been done is
    // replaced by an empty banner.
    if (banner.isHidden()) {
        const qint32 tick = a.TipTick;
        if (tick <= 7) {
            a.FundTypeChosen ? HideYieldsTip() : ShowFundTypeTip();
        } else if (tick <= 15) {
            a.FundPicked || !ChartCountry() ? HideYieldsTip() : ShowFundPickTip();
        } else if (tick <= 23) {
            a.CalculatorShown ? HideYieldsTip() : ShowCalculatorTip();
        } else {
            HideYieldsTip();
        }
        // Also runs after HideYieldsTip, which only shrinks the banner to nothing. Without it the
        // banner would stay hidden and the next tick would not take its turn to hide.
        banner.show();
        banner.raise();
    } else {
        banner.hide();
    }
    a.TipTick = a.TipTick >= kLastTipTick ? 0 : a.TipTick + 1;
}

void PrepareYieldsTip(const QString& text)
{
    OVCanvas* banner = Banner();
    if (banner == nullptr) {
        return;
    }
    banner->SetBackColor(kBlue);
    banner->SetBorderStyle(1);
    // Sized before it is cleared and shaded, so that the background is painted over the new area.
    // The extra 10 pixels leave 5 on each side of the text.
    banner->resize(GetTextWidth(text) + 10, kBannerHeight);
    banner->Cls();
    banner->Gradient();
    banner->SetPenColor(kWhite);
    const int textHeight = RoundHalfEvenToInt(GetCurrentFontTextHeight(text));
    // Centred, then raised by 2 pixels: a text 13 high starts at 12 / 2 - 2 = 4.
    banner->DrawText(5, RoundHalfEvenToInt((kBannerHeight - textHeight) / 2.0 - 2), text, true);
}

void ShowFundTypeTip()
{
    PrepareYieldsTip(GetResourceText(61, 298));
    // Sits 3 pixels above the main canvas's top edge, or at 0 when that would be off the window.
    PlaceBanner(std::max(RoundHalfEvenToInt(MainCanvasTop() - 3.0), 0));
}

void ShowFundPickTip()
{
    PrepareYieldsTip(GetResourceText(61, 295));
    PlaceBanner(AnalysisState().YieldsChartBaseline);
}

void ShowCalculatorTip()
{
    PrepareYieldsTip(GetResourceText(61, 297));
    // The banner's lower edge ends 5 pixels under the list's bottom: a canvas top of 60 and a list
    // bottom of 500 place it at 540, and it is 25 high.
    PlaceBanner(MainCanvasTop() + LayoutMetrics().ListBottom - kBannerHeight + 5);
}

void HideYieldsTip()
{
    OVCanvas* banner = Banner();
    if (banner == nullptr) {
        return;
    }
    banner->SetBorderStyle(0);
    // Moves the banner out of sight with no size but does not call hide, because
    // YieldsInstructionsTick reads its hidden flag to keep the rhythm.
    banner->setGeometry(-1, -1, 0, 0);
}

void InstallYieldsComparison()
{
    ShellServices().DrawYieldsComparison = [] { DrawYieldsComparison(); };
    ListSeams& lists = ListServices();
    lists.YieldsChartClick = [](int x, int y) { YieldsChartClick(x, y); };
    lists.ShowYieldsChartTip = [](int x, int y) { ShowYieldsChartTip(x, y); };
    // The first argument is dropped; the bar comes from YieldsSelectedBar, set by the click that
    // opened the list.
    DetailServices().YieldsFundChosen = [](int, qint32 id) { YieldsFundChosen(id); };
}
