/*
 * Draws the charts of the dashboard's small panes: a category pie over a period, a daily balance
 * chart and a year's monthly bars, each with the bevelled pane frame where it applies. It also
 * clears the panes and works out where each one sits on the page. The pie borrows the drawer of
 * the main screens, so their shared geometry is swapped for the pane's and restored afterwards.
 * The other two have their sums collected into shared pane slots, derive a scale from the pane's
 * size and then paint. A missing rate sets the shared ConversionFailed flag, which these drawers
 * never clear.
 */
#include "analysis/widgets/dashboard_panes.h"

#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/pie_chart.h"

#include "analysis/analysis_state.h"
#include "analysis/dashboard_records.h"
#include "analysis/pane_chart_values.h"

#include "datastore/settings_state.h"
#include "detail/category_helpers.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "language/fonts_state.h"
#include "lists/draw_loop.h"
#include "lists/lists_state.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

#include "platform/widgets/flex_grid_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kFrameLight = 0xCCD4D7;  // RGB(215, 212, 204)
constexpr qint32 kFrameDark = 0x494949;   // RGB(73, 73, 73)
constexpr qint32 kGreen = 0x00FF00;
constexpr qint32 kRed = 0x0000FF;
constexpr int kMonths = 12;

int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

qint32 Black()
{
    return Shell().BlackColor;
}

// A title centred at the top, left out when it does not fit.
void DrawPaneTitle(OVCanvas& canvas, int width, const QString& title)
{
    const int titleWidth = GetTextWidth(title);
    if (titleWidth < width) {
        canvas.SetPenColor(Black());
        canvas.DrawText(Rnd((width - titleWidth) / 2.0), 3, title, true);
    }
}

// The value axis at x from y 10 down to the bottom less 10, and the base
// line at y from x 10 to the right less 10, each with its arrowhead.
void DrawPaneAxes(OVCanvas& canvas, int width, int height, int x, int y)
{
    canvas.SetPenColor(Black());
    canvas.DrawVerticalLine(x, 10, height - 10);
    canvas.DrawLine(x - 3, 13, x, 10);
    canvas.DrawLine(x + 3, 13, x, 10);
    canvas.DrawHorizontalLine(y, 10, width - 10);
    canvas.DrawLine(width - 13, y - 3, width - 10, y);
    canvas.DrawLine(width - 13, y + 3, width - 10, y);
}

// The main screens' pie geometry, centre line and list column count, put
// back when the pane's pie is done, whichever way it ends.
class MainPieGeometry {
public:
    MainPieGeometry()
        : radius_(LayoutMetrics().PieRadius),
          diameter_(LayoutMetrics().PieDiameter),
          centerY_(LayoutMetrics().PieCenterY),
          shellCenterX_(Shell().CenterX),
          uiCenterX_(FoundationUi().CenterX),
          columnCount_(ListDrawing().ColumnCount)
    {
    }
    ~MainPieGeometry()
    {
        LayoutMetrics().PieRadius = radius_;
        LayoutMetrics().PieDiameter = diameter_;
        LayoutMetrics().PieCenterY = centerY_;
        Shell().CenterX = shellCenterX_;
        FoundationUi().CenterX = uiCenterX_;
        ListDrawing().ColumnCount = columnCount_;
    }
    MainPieGeometry(const MainPieGeometry&) = delete;
    MainPieGeometry& operator=(const MainPieGeometry&) = delete;

private:
    qint16 radius_;
    qint16 diameter_;
    qint16 centerY_;
    int shellCenterX_;
    int uiCenterX_;
    int columnCount_;
};

// The year is padded to four digits, the month is not: March 2024 gives 3/2024.
QString MonthYearText(double date)
{
    return QStringLiteral("%1/%2").arg(MonthOf(date)).arg(YearOf(date), 4, 10, QLatin1Char('0'));
}

}  // namespace

// With clear false only lines are drawn over what is there, so it can follow a finished chart. The
// brush is left hollow, and code that fills shapes afterwards has to set it again.
void DrawPaneFrame(OVCanvas& canvas, int width, int height, bool clear)
{
    const int w = width;
    const int h = height;
    if (clear) {
        ResetCanvasPens(canvas);
        canvas.Cls();
    }
    canvas.SetPenColor(kFrameLight);
    // Needed when clear is false, as ResetCanvasPens has not set the width then.
    canvas.SetPenWidth(1);
    // The hollow style keeps the rectangle from painting over the pane's contents.
    canvas.SetBrushStyle(1);
    canvas.DrawRectangle(0, 0, w, h);
    canvas.DrawHorizontalLine(h - 3, 2, w - 2);
    canvas.DrawVerticalLine(w - 3, 2, h - 3);
    canvas.SetPenColor(kWhite);
    canvas.DrawHorizontalLine(h - 2, 1, w - 2);
    canvas.DrawVerticalLine(w - 2, 1, h - 2);
    canvas.SetPenColor(Shell().DarkGreyColor);
    canvas.DrawHorizontalLine(1, 1, w - 2);
    canvas.DrawVerticalLine(1, 1, h - 2);
    canvas.SetPenColor(kFrameDark);
    canvas.DrawHorizontalLine(2, 2, w - 3);
    canvas.DrawVerticalLine(2, 2, h - 3);
}

void DrawPeriodPiePane(OVCanvas& canvas, int width, int height, qint32 periodCode, qint32 firstMonth,
                       qint32 lastMonth)
{
    // Must be built before the first change below, or it would keep the pane's values instead of
    // the main screens'.
    const MainPieGeometry kept;
    LayoutMetricsState& metrics = LayoutMetrics();
    // The smaller of half the height less 20 and half the width less 6. A pane 300 wide and 200
    // high gives 80 rather than 144, and the centre moves down from 100 to 110 to leave 30 pixels
    // above the pie.
    int radius = Rnd(height / 2.0 - 20);
    if (width / 2.0 - 6 < radius) {
        radius = Rnd(width / 2.0 - 6);
    }
    radius = std::max(radius, 0);
    const int centerY = std::max(Rnd(height / 2.0), radius + 30);
    // A radius of at most 16383 keeps the doubled diameter within a qint16.
    metrics.PieRadius = qint16(std::min(radius, 16383));
    metrics.PieDiameter = qint16(2 * metrics.PieRadius);
    metrics.PieCenterY = qint16(std::min(centerY, 32767));
    Shell().CenterX = Rnd(width / 2.0);
    FoundationUi().CenterX = Shell().CenterX;

    ResetCanvasPens(canvas);
    canvas.DrawRectangle(0, 0, width, height);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);

    double start = 0;
    double end = 0;
    GetPeriodDates(periodCode, firstMonth, lastMonth, start, end);
    if (DrawPie(kCategoriesPie, canvas, false, true, 3, false, start, end)) {
        DrawPaneTitle(canvas, width, MonthYearText(start) + QLatin1Char('-') + MonthYearText(end));
        // Drawn after the pie and without clearing, so the frame lies on top.
        DrawPaneFrame(canvas, width, height, false);
        return;
    }
    // When DrawPie reports failure, whatever it painted is wiped and the missing rate text takes
    // its place.
    DrawPaneFrame(canvas, width, height, true);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    int y = 5;
    DrawWrappedText(canvas, y, width - 10, 10, 0, false, GetMissingRateText(Settings().DisplayCurrencyID), Black(),
                    0);
}

void DrawBalanceChartPane(OVCanvas& canvas, int width, int height, qint32 account, bool frame, qint32 startMode,
                          qint32 startDate)
{
    const int w = width;
    const int h = height;
    if (frame) {
        DrawPaneFrame(canvas, w, h, true);
    } else {
        ResetCanvasPens(canvas);
        canvas.Cls();
    }
    double start = 0;
    double end = 0;
    BalanceChartDates(startMode, startDate, start, end);
    bool failed = false;
    SumBalanceChartDays(account, start, end, failed);
    // Only ever raised here, so a failure met by another pane is not lost.
    if (failed) {
        ListsState().ConversionFailed = true;
    }

    // A day that could not be completed holds a part of its sum only: it
    // takes no part in the scale and draws no bar.
    const AnalysisStateRecord& a = AnalysisState();
    // Start values beyond the totals on either side, so the first day replaces both.
    double max = -3.402823E38;
    double min = 3.402823E38;
    for (int k = 1; k <= kPaneDaySlots; ++k) {
        const double total = a.PaneDayFailed[std::size_t(k)] ? 0 : a.PaneDayTotals[std::size_t(k)];
        max = std::max(max, total);
        min = std::min(min, total);
    }
    // The larger distance from zero sets the scale for both directions: totals from -300 to 120
    // give 300.
    const double range = std::abs(min) >= max ? std::abs(min) : max;
    const int y0 = Rnd(h / 2.0);
    // The tallest bar stops under the period's title, which is drawn at
    // y 3 over the chart; below the base line the room is the same.
    const QString title = FormatShortDate(start) + QLatin1Char('-') + FormatShortDate(end);
    // With height 200 and a title 15 high this is 100 - 3 - 15 - 2 = 80 pixels. The upper limit is
    // kept from going negative, as std::clamp needs it no smaller than the lower one.
    const int room = std::clamp(y0 - 3 - GetCurrentFontTextHeight(title) - 2, 0, std::max(h - 10, 0) / 2);
    // Totals that are all 0 would divide by zero; the factor 1 then simply draws no bars.
    const float scale = range > 0 ? float(room) / float(range) : 1.0f;

    DrawPaneAxes(canvas, w, h, 20, y0);
    for (int k = 1; k <= kPaneDaySlots; ++k) {
        if (a.PaneDayFailed[std::size_t(k)]) {
            continue;
        }
        const int barHeight = Rnd(double(scale) * a.PaneDayTotals[std::size_t(k)]);
        // Each day takes two pixels, a line and a gap, from x 22 on, just right of the value axis.
        const int x = 20 + 2 * k;
        if (barHeight > 0) {
            canvas.SetPenColor(kGreen);
            canvas.DrawVerticalLine(x, y0 - barHeight, y0);
        } else if (barHeight < 0) {
            canvas.SetPenColor(kRed);
            // A negative height puts the far end below the base line: -80 runs from y0 to y0 + 80.
            canvas.DrawVerticalLine(x, y0, y0 - barHeight);
        }
    }
    DrawPaneTitle(canvas, w, title);
}

void DrawMonthlyBarsPane(OVCanvas& canvas, int width, int height, qint32 category, qint32 colour, qint32 style)
{
    const int w = width;
    const int h = height;
    DrawPaneFrame(canvas, w, h, true);
    bool failed = false;
    // When the sums can't be collected, the pane keeps its empty frame.
    if (!CollectPaneMonthSums(category, YearOf(TodaySerial()), failed)) {
        return;
    }
    if (failed) {
        ListsState().ConversionFailed = true;
    }
    // The margins follow the pane's size within limits. A pane of 300 by 200 gets 30 left, 10
    // right, 10 top and 40 bottom, which leaves 150 pixels of plot height.
    int left = std::clamp(Rnd(w * 0.1), 15, 50);
    const int right = std::clamp(Rnd(w * 0.05), 2, 10);
    const int top = std::clamp(Rnd(h * 0.05), 2, 20);
    const int bottom = std::clamp(Rnd(h * 0.2), 15, 50);
    const MonthlyBarsAxis axis = MonthlyBarsScale(GetCategorySign(category), h - top - bottom);

    const QString valueText = GeneralNumberText(axis.V);
    const int valueWidth = GetCurrentFontTextWidth(valueText);
    // A wide value label pushes the axis right so it stays clear of it: a text of 40 pixels moves
    // left from 30 to 45.
    if (valueWidth + 5 > left) {
        left = valueWidth + 5;
    }
    // Whole pixels only: 300 - 45 - 10 leaves 245, so each month gets 20 and the rest stays empty
    // at the right. A pane too narrow gives 0, not a negative width.
    const int column = std::max((w - left - right) / kMonths, 0);
    const int y0 = h - bottom - axis.BaseRaise;
    DrawPaneAxes(canvas, w, h, left, y0);

    canvas.SetCurrentFont(Fonts().ListFont);
    canvas.SetPenColor(Black());
    // When the widest label would fill a column, every second month is numbered, 1 to 11.
    const int step = GetCurrentFontTextWidth(QStringLiteral("12")) + 1 >= column ? 2 : 1;
    for (int j = 1; j <= kMonths; j += step) {
        const QString label = QString::number(j);
        canvas.DrawText(Rnd((j - 0.5) * column + left - GetCurrentFontTextWidth(label) / 2.0), y0 + 3, label, true);
    }
    // V stands at the far end of the plot: the top, or the bottom for
    // months of both signs whose largest is below zero.
    const double s = double(axis.S);
    const int valueY = axis.V < 0 && axis.S > 0 ? h - bottom : top;
    const int textHeight = GetCurrentFontTextHeight(valueText);
    // The lower limits keep the text off the frame lines at the pane's edge.
    canvas.DrawText(std::max(left - valueWidth - 3, 4), std::max(Rnd(valueY - textHeight / 2.0), 3), valueText,
                    true);
    const QString halfText = GeneralNumberText(axis.V / 2);
    canvas.DrawText(std::max(left - GetCurrentFontTextWidth(halfText) - 3, 3),
                    Rnd(y0 - s * axis.V / 2 - GetCurrentFontTextHeight(halfText) / 2.0), halfText, true);

    canvas.SetBrushColor(colour >= 1 && colour <= 12 ? ChartColor(colour) : kRed);
    // Solid again, because DrawPaneFrame left the brush hollow.
    canvas.SetBrushStyle(0);
    canvas.SetPenColor(Black());
    const AnalysisStateRecord& a = AnalysisState();
    for (int j = 1; j <= kMonths; ++j) {
        const double sum = a.PaneMonthSums[std::size_t(j)];
        // A month with a failed conversion draws no bar, since its sum is incomplete.
        if (a.PaneMonthFailed[std::size_t(j)] || sum == 0) {
            continue;
        }
        const int x = left + column * (j - 1);
        // The factor carries a sign of its own: with -0.1 a sum of -500 rises 50 pixels, with 0.1
        // it comes out as -50 and is turned to hang below the base line.
        int barTop = Rnd(y0 - sum * s);
        int barHeight = Rnd(s * sum);
        // A month below a base line inside the plot hangs from it.
        if (barHeight < 0) {
            barTop = y0;
            barHeight = -barHeight;
        }
        // Style 2 adds a second bar, two pixels right and up. It is drawn first so that the front
        // bar covers most of it.
        if (style == 2) {
            canvas.DrawRectangle(x + 2, barTop - 2, column - 1, barHeight);
        }
        canvas.DrawRectangle(x, barTop, column - 1, barHeight);
    }
}

// Touches visible controls only; a hidden canvas or grid keeps what it held.
void ClearDashboardPanes()
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    for (const PaneControls& pane : w->Panes) {
        if (pane.GCanvas != nullptr && !pane.GCanvas->isHidden()) {
            OVCanvas& canvas = *pane.GCanvas;
            ResetCanvasPens(canvas);
            canvas.Cls();
            DrawPaneFrame(canvas, canvas.MyWidth(), canvas.MyHeight(), true);
            canvas.Refresh();
        }
        // Row 0 holds the titles.
        if (pane.DataFlexGrid != nullptr && !pane.DataFlexGrid->isHidden()) {
            pane.DataFlexGrid->grid().setRows(1);
        }
    }
}

// Without a main window, or for a pane number out of range, the four results are left as they
// were, so the caller should give them starting values.
void GetPaneRectangle(int pane, int& top, int& left, int& width, int& height)
{
    const FrmMain* w = MainWindow();
    if (w == nullptr || pane < 1 || pane > kPanesPerPage) {
        return;
    }
    const DashboardGeometryRecord& g = w->DashboardGeometry;
    // The last pane of each row reaches to the window's inner right edge.
    const int sw = w->InnerSize().width();
    // X0 to X4 and Y0 to Y3 of the page.
    const int x0 = g.MainX;
    const int x1 = g.X11;
    const int x2 = g.X12;
    const int x3 = g.X2;
    const int x4 = g.X3;
    const int y0 = g.Top;
    const int y1 = g.Row1End;
    const int y2 = g.Row2End;
    const int y3 = g.Bottom;
    struct Box {
        int top;
        int left;
        int right;
        int bottom;
    };
    Box box{};
    // Three panes in the top row, two in the middle row and the rest in the bottom row, with split
    // points that differ from row to row.
    switch (pane) {
    case 1:
        box = {y0, x0, x1, y1};
        break;
    case 2:
        box = {y0, x1, x2, y1};
        break;
    case 3:
        box = {y0, x2, sw, y1};
        break;
    case 4:
        box = {y1, x0, x3, y2};
        break;
    case 5:
        box = {y1, x3, sw, y2};
        break;
    case 6:
        box = {y2, x0, x4, y3};
        break;
    default:
        box = {y2, x4, sw, y3};
        break;
    }
    // Leaves room for the heading and the gaps. A box from 200 to 500 across and 100 to 300 down
    // gives left 207, width 293, top 119 and height 179, so it ends at the right edge and 2 pixels
    // above the bottom.
    top = box.top + 19;
    left = box.left + 7;
    width = std::max(box.right - box.left - 7, 0);
    height = std::max(box.bottom - box.top - 21, 0);
}

// Does nothing without a main window, since the view whose pane is saved comes from it.
void SavePaneToRegistry()
{
    if (const FrmMain* w = MainWindow()) {
        SavePaneRecord(w->MainView, ListsState().EditedPane);
    }
}
