/*
 * Paints the bar charts from the shared analysis slots onto the main window's canvas, at a view
 * scale that counts as amount per pixel. The painters keep nothing of their own: each call reads
 * the slots, the layout metrics and the scale in the settings, so a redraw needs no new sums.
 * Monthly bars stand on ChartBottom and forecast bars on ChartMiddle, picked by the current screen
 * type. DrawBarChartFrame can cap the scale, which RedrawChartFrame relies on by drawing the frame
 * before the bars.
 */
#include "analysis/widgets/chart_frame.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"

#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/widgets/arrow_glyphs.h"
#include "foundation/widgets/canvas.h"
#include "lists/draw_support.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 kBlack = 0x000000;
constexpr qint32 kWhite = 0xFFFFFF;
// Colours keep red in the low byte, so 0x00FFFF is full red with full green.
constexpr qint32 kYellow = 0x00FFFF;
// The greatest bar height and tick count the painters work with.
constexpr double kLargest = 32767;

// Null while there is no main window, so each caller tests the result before it paints.
OVCanvas* Canvas()
{
    FrmMain* w = MainWindow();
    return w == nullptr ? nullptr : w->MainCanvas;
}

// Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike std::round.
int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

int AxisEnd()
{
    return std::max(Shell().ScreenSize.width() - 10, 0);
}

// ChartMiddle on the forecast, else ChartBottom.
int ScreenAxisY()
{
    return Shell().CurrentScreenType == ShellScreen::Forecast ? ChartMiddle() : ChartBottom();
}

// Pen and brush take the same colour, so a bar shows no outline of another colour.
void SetSolid(OVCanvas& c, qint32 colour)
{
    c.SetPenColor(colour);
    c.SetBrushColor(colour);
    c.SetBrushStyle(0);
}

// One tick stands for 1000 of the amount, 1000 / scale pixels apart. With scale 100 and axisY 400
// there are 40 steps of 10 pixels, and step 10 lands at y 300. The steps run through both signs
// because the forecast axis has room below it; the range test drops those outside the chart.
void DrawTicks(OVCanvas& c, int axisY)
{
    const double scale = Settings().ViewScalePercent;
    const int top = LayoutMetrics().ListTop;
    const int bottom = ChartBottom();
    const double n = std::floor(scale / 1000 * axisY);
    // The negated comparison also returns on a NaN, before the cast to int.
    if (!(n < 30000)) {
        return;
    }
    const int steps = int(n);
    for (int step = -steps; step <= steps; ++step) {
        // A scale of 0 leaves only the tick on the axis.
        if (scale <= 0 && step != 0) {
            continue;
        }
        // Step 0 takes axisY directly, as a scale of 0 would make the formula infinity times 0.
        const int y = step == 0 ? axisY : Rnd(axisY - 1000 / scale * step);
        if (y <= top || y > bottom) {
            continue;
        }
        // Every hundredth step gets the longest tick and every tenth a middle one. From 50 steps
        // up the shortest are left out.
        const int x0 = step % 100 == 0 ? 5 : step % 10 == 0 ? 8 : 11;
        if (x0 == 11 && steps >= 50) {
            continue;
        }
        c.DrawLine(x0, y, 14, y);
    }
}

// The bar of the slot's value standing on axisY: up to 50 pixels in the bar
// colour, anything higher in the top colour.
void PaintBar(int slot, int left, int width, int axisY)
{
    OVCanvas* c = Canvas();
    if (c == nullptr || slot < 1 || slot > kChartSlots) {
        return;
    }
    const AnalysisStateRecord& a = AnalysisState();
    const bool colour = ChartColorShown();
    const qint32 c1 = colour ? ChartColor(Settings().BarColorIndex) : kBlack;
    const qint32 c2 = colour ? ChartColor(Settings().BarTopColorIndex) : kBlack;
    double v = a.ChartValues[std::size_t(slot)];
    // Sign 2 turns the value over, so a sum of -300 rises above the axis.
    if (a.ChartCategorySign == 2) {
        v = -v;
    }
    const double scale = Settings().ViewScalePercent;
    const double q = scale == 0 ? kLargest : v / scale;
    // Limited before rounding, so that a huge quotient still fits an int.
    int h = q >= kLargest ? int(kLargest) : Rnd(std::max(q, -kLargest));
    const int top = LayoutMetrics().ListTop;
    const int bottom = ChartBottom();
    if (h > axisY - top) {
        h = axisY - top;
    }
    // A bar below the axis may pass the chart bottom by 3 pixels at most. With axisY and bottom
    // both 400, a height of -50 would end at 450 and becomes -3.
    if (axisY - h > bottom + 3) {
        h = axisY - bottom - 3;
    }
    if (h >= 50) {
        // A height of 120 is painted as 70 pixels of the top colour above 50 of the bar colour.
        SetSolid(*c, c2);
        c->DrawRectangle(left, axisY - h, width, h - 50);
        SetSolid(*c, c1);
        c->DrawRectangle(left, axisY - 50, width, 50);
    } else {
        SetSolid(*c, c1);
        if (h > 0) {
            c->DrawRectangle(left, axisY - h, width, h);
        } else {
            c->DrawRectangle(left, axisY, width, -h);
        }
    }
}

}  // namespace

bool ChartColorShown()
{
    // DisplayColorLevel is tested before it is called; when it is not set, the charts are black
    // and white.
    return Shell().DisplayColorLevel && Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay;
}

qint32 ChartColor(qint32 index)
{
    return index >= 1 && index <= 12 ? Shell().ChartColors[std::size_t(index)] : kBlack;
}

void ResetCanvasPens(OVCanvas& canvas)
{
    canvas.SetBrushColor(kWhite);
    canvas.SetBrushStyle(0);
    canvas.SetPenColor(kWhite);
    canvas.SetPenWidth(1);
}

void DrawBarChartFrame(int axisY, bool monthLabels)
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const int axisEnd = AxisEnd();
    c->SetPenColor(kBlack);
    c->SetBrushStyle(0);
    DrawScaleUpButton();
    DrawScaleDownButton();
    c->SetPenColor(kBlack);
    c->DrawHorizontalLine(axisY, 12, axisEnd);
    c->DrawLine(axisEnd, axisY, axisEnd - 5, axisY + 5);
    c->DrawLine(axisEnd, axisY, axisEnd - 5, axisY - 5);
    DrawChartTopArrow();

    qint32& scale = Settings().ViewScalePercent;
    // Keeps the tick count within kLargest: with axisY 500 the scale is cut to about 65534. It has
    // to come before DrawTicks and the label, which both read the setting again.
    if (double(scale) / 1000 * axisY > kLargest) {
        scale = axisY == 0 ? 100 : Rnd(kLargest / axisY * 1000);
    }
    DrawTicks(*c, axisY);

    if (monthLabels) {
        const int w = LayoutMetrics().MonthColumnWidth[0];
        int month = MonthOf(Settings().ListPeriodStart);
        for (int index = 0; index <= 11; ++index) {
            DrawMonthTick(month, index, ChartBottom(), w, axisEnd);
            // Wraps December to January, for periods that start later in the year.
            month = month % 12 + 1;
        }
    }
    DrawScaleLabel();
}

void DrawChartTopArrow()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    c->SetPenColor(kBlack);
    // Runs the whole chart height whatever axis is in use, so on the forecast it also spans the
    // part below the middle line.
    c->DrawLine(13, ChartBottom() + 1, 13, 10);
    c->DrawLine(13, 10, 8, 15);
    c->DrawLine(13, 10, 18, 15);
}

void DrawMonthTick(int month, int index, int bottom, int columnWidth, int axisEnd)
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    // The middle of the month's column: with width 45, index 2 gives 22 + 14 + 90 = 126. Only even
    // indexes get a number, so a January start shows 1, 3, 5 and so on.
    const int x = Rnd(std::trunc(columnWidth / 2.0) + 14 + index * columnWidth);
    if (x > axisEnd) {
        return;
    }
    c->DrawLine(x, bottom, x, bottom + 5);
    if (index % 2 == 0) {
        const QString t = QString::number(month);
        c->DrawText(x - Rnd(GetTextWidth(t) / 2.0) + 1, bottom + 6, t, true);
    }
}

// The circle's outline uses the pen the caller left, which DrawBarChartFrame sets to black first.
// The brush stays black afterwards.
void DrawScaleUpButton()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const int middle = ChartMiddle();
    c->SetBrushColor(ChartColorShown() ? kYellow : kWhite);
    c->DrawEllipse(1, middle - 15, 10, 10);
    c->SetBrushColor(kBlack);
    c->DrawRectangle(3, middle - 11, 6, 2);
    c->DrawRectangle(5, middle - 13, 2, 6);
}

void DrawScaleDownButton()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const int middle = ChartMiddle();
    c->SetBrushColor(ChartColorShown() ? kYellow : kWhite);
    c->DrawEllipse(1, middle + 5, 10, 10);
    c->SetBrushColor(kBlack);
    c->DrawRectangle(3, middle + 9, 6, 2);
}

void DrawScaleLabel()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const double d = ScreenAxisY() - 15;
    const double s = Settings().ViewScalePercent;
    QString label;
    // Large scales are rounded first and the zeros appended as text. Scale 1230 with 400 pixels
    // gives 12 * 400 and then "00", so 480000 instead of the exact 492000.
    if (s > 1000) {
        label = QString::number(qint64(RoundHalfEven(s / 100) * d)) + QStringLiteral("00");
    } else if (s > 100) {
        label = QString::number(qint64(RoundHalfEven(s / 10) * d)) + QStringLiteral("0");
    } else {
        label = QString::number(qint64(s * d));
    }
    c->SetPenColor(Shell().DarkGreyColor);
    c->DrawText(16, std::max(LayoutMetrics().ListTop - 1, 12), label, true);
}

void DrawPeriodArrows(OVCanvas& canvas)
{
    const int y = LayoutMetrics().ListTop + 90;
    DrawLeftArrow(canvas, 3, y, Shell().BlackColor);
    DrawRightArrow(canvas, Shell().ScreenSize.width() - 12, y, Shell().BlackColor);
}

void DrawMonthlyBar(int slot, int axisY)
{
    const int w = LayoutMetrics().MonthColumnWidth[0];
    PaintBar(slot, (slot - 1) * w + 14, w - 1, axisY);
}

// Two slots share a month's column. With width 45 each half is 22 pixels, so slot 3 starts at 59
// and slot 4 at 81.
void DrawForecastBar(int slot, int axisY)
{
    const int w = LayoutMetrics().MonthColumnWidth[0];
    const int half = int(std::trunc((w - 1) / 2.0));
    int left = Rnd(std::trunc((slot - 1) / 2.0) * w + 14);
    if (slot % 2 == 0) {
        left += half;
    }
    PaintBar(slot, left, half, axisY);
}

void DrawChartBars()
{
    const bool forecast = Shell().CurrentScreenType == ShellScreen::Forecast;
    const int count = std::min<int>(AnalysisState().ChartColumnCount, kChartSlots);
    for (int slot = 1; slot <= count; ++slot) {
        if (forecast) {
            DrawForecastBar(slot, ChartMiddle());
        } else {
            DrawMonthlyBar(slot, ChartBottom());
        }
    }
}

void RedrawChartFrame()
{
    OVCanvas* c = Canvas();
    if (c == nullptr) {
        return;
    }
    const int axisY = ScreenAxisY();
    ClearListRowsArea();
    DrawBarChartFrame(axisY, true);
    DrawPeriodArrows(*c);
    DrawChartBars();
    // Colour value 1: the axis under the bars' first columns drawn again.
    c->SetPenColor(1);
    c->DrawHorizontalLine(axisY, 12, 150);
}
