#include "analysis/widgets/pie_chart.h"

#include "analysis/widgets/chart_frame.h"
#include "analysis/widgets/chart_screens.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/period_totals.h"
#include "analysis/pie_slices.h"

#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "detail/detail_validation.h"
#include "foundation/rounding.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/text_drawing.h"
#include "lists/currency_line.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/lists_state.h"
#include "lists/title_line.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kPenOne = 1;
// The slices' legend starts below the two lines of totals, right of the
// period arrow.
constexpr int kLegendGap = 30;
constexpr int kLegendLeft = 16;
// A slice's label keeps this far from the canvas's edges: a dashboard
// pane's sunken frame is drawn over its outer 3 pixels.
constexpr int kLabelEdge = 3;
// The totals' "T" and "M" lines stand this far apart.
constexpr int kTotalsLinePitch = 12;

int Rnd(double v)
{
    return int(RoundHalfEven(v));
}

int Radius()
{
    return LayoutMetrics().PieRadius;
}

QPoint Centre()
{
    return {Shell().CenterX, LayoutMetrics().PieCenterY};
}

// The point of the rim at the angle.
QPoint RimPoint(float angle)
{
    const double f = Radius() + 0.5;
    const QPoint c = Centre();
    return {c.x() + Rnd(f * std::cos(angle) - 0.5), c.y() + Rnd(f * std::sin(angle) - 0.5)};
}

void SetSolid(OVCanvas& canvas, qint32 colour)
{
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    canvas.SetBrushStyle(0);
}

// The colour of each slice in order: the next chart colour, passing over
// white (the ground) and light grey (the part no slice covers); a slice
// without width uses none up and gets 0.
std::vector<int> SliceColours(const std::vector<PieItem>& slices, double total)
{
    constexpr int kWhiteIndex = 9;
    constexpr int kLightGreyIndex = 10;
    std::vector<int> out;
    int colourIndex = 1;
    double sum = 0;
    float start = 0;
    for (const PieItem& slice : slices) {
        sum += slice.amount;
        const float end = PieAngle(sum, total);
        if (float(end - start) > 0.00001f) {
            out.push_back(colourIndex);
            do {
                colourIndex = colourIndex % 12 + 1;
            } while (colourIndex == kWhiteIndex || colourIndex == kLightGreyIndex);
        } else {
            out.push_back(0);
        }
        start = end;
    }
    return out;
}

// The box moved down, else up, past the labels it would cover, while it
// stays inside the canvas; none where neither way has room (a label drawn
// over another would leave neither readable).
std::optional<QRect> FreePlaceFor(const QRect& box, const std::vector<QRect>& taken, int canvasHeight)
{
    const auto covered = [&taken](const QRect& r) {
        return std::find_if(taken.begin(), taken.end(), [&r](const QRect& t) { return t.intersects(r); });
    };
    for (const int way : {1, -1}) {
        QRect moved = box;
        for (auto hit = covered(moved); hit != taken.end(); hit = covered(moved)) {
            moved.moveTop(way > 0 ? hit->bottom() + 1 : hit->top() - moved.height());
        }
        if (moved.top() >= kLabelEdge && moved.bottom() < canvasHeight - kLabelEdge) {
            return moved;
        }
    }
    return std::nullopt;
}

// The slices in their order, each in its colour, with the radii at both of
// their edges.
void DrawSlices(OVCanvas& canvas, const std::vector<PieItem>& slices, double total, bool colour)
{
    const std::vector<int> colours = SliceColours(slices, total);
    double sum = 0;
    float start = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        sum += slices[i].amount;
        const float end = PieAngle(sum, total);
        if (colour && colours[i] != 0) {
            DrawPieSlice(start, end, colours[i], canvas);
        }
        SetSolid(canvas, kPenOne);
        DrawPieRadius(start, canvas);
        DrawPieRadius(end, canvas);
        start = end;
    }
}

// Right to left the totals and the legend stand as far right of the disc
// as they stand left of it otherwise: x mirrored about the disc's centre
// (the pane's own on a dashboard pane), for a mark the width wide.
int ReadingX(int x, int width)
{
    return FoundationUi().RightToLeftLayout ? 2 * Shell().CenterX - x - width : x;
}

// Beside the disc, under the totals: each slice's colour, name and share,
// the name wrapped over as many lines as the room left of the disc needs.
void DrawSliceLegend(OVCanvas& canvas, const std::vector<PieItem>& slices, double total, int x, int y,
                     const std::function<QString(qint32)>& name)
{
    constexpr int kSwatch = 10;
    const int width = Shell().CenterX - Radius() - 4 - x;
    if (width < kSwatch + 40) {
        return;
    }
    const int lineHeight = FoundationUi().TextHeight;
    const int rowHeight = std::max(lineHeight + 3, kSwatch + 3);
    const int bottom = CurrencyLine().CurrencyLineY > y ? CurrencyLine().CurrencyLineY : LayoutMetrics().ListBottom;
    const std::vector<int> colours = SliceColours(slices, total);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    // The wrapped lines stand in a box with 3 pixels of margin either side,
    // mirrored with the rest right to left.
    const int textWidth = width - kSwatch - 4;
    const int boxX = ReadingX(x + kSwatch + 4 - 3, textWidth + 6);
    for (std::size_t i = 0; i < slices.size() && y + rowHeight <= bottom; ++i) {
        if (colours[i] == 0) {
            continue;
        }
        // Right to left the swatches lead at the right.
        const int swatchX = ReadingX(x, kSwatch);
        canvas.SetPenColor(Shell().BlackColor);
        canvas.SetBrushColor(ChartColor(colours[i]));
        canvas.SetBrushStyle(0);
        canvas.DrawRectangle(swatchX, y + (rowHeight - kSwatch) / 2, kSwatch, kSwatch);
        // The share keeps to the name's last word, unless the two are wider
        // than a line: then it takes a line of its own, as a break inside
        // its figure would read as another share.
        const QString sliceName = name(slices[i].id);
        const QString share = QStringLiteral("%1%").arg(qint64(RoundHalfEven(slices[i].amount * 100 / total)));
        const QString lastWord = sliceName.section(QLatin1Char(' '), -1) + QChar(0x00A0) + share;
        const QChar joint = canvas.TextWidth(lastWord) <= textWidth ? QChar(0x00A0) : QChar(u' ');
        int lineY = y;
        DrawWrappedText(canvas, lineY, textWidth + 6, boxX, 1, false, sliceName + joint + share, Shell().BlackColor,
                        canvas.MyHeight() - bottom);
        const int lines = lineHeight > 0 ? std::max(1, (lineY - y) / lineHeight) : 1;
        y += rowHeight + (lines - 1) * lineHeight;
    }
}

// The labels of the slices whose share is above the margin.
void DrawLabels(OVCanvas& canvas, const std::vector<PieItem>& slices, double total,
                const std::function<QString(qint32)>& name)
{
    const float margin = float(Settings().AnalysisMarginPercent / 100.0);
    double sum = 0;
    float start = 0;
    // The band of the title and the two lines of totals, drawn after the
    // labels, is kept free of them.
    std::vector<QRect> taken = {QRect(0, 0, canvas.MyWidth(), LayoutMetrics().ListTop - 1 + 2 * kTotalsLinePitch)};
    for (const PieItem& slice : slices) {
        sum += slice.amount;
        const float end = PieAngle(sum, total);
        const QString label = name(slice.id);
        // A category without a name would show an empty box.
        if (float(slice.amount / total) > margin && !label.isEmpty()) {
            canvas.SetBrushColor(kWhite);
            canvas.SetBrushStyle(0);
            canvas.SetPenColor(Shell().BlackColor);
            DrawSliceLabel((start + end) / 2, label, canvas, taken);
        }
        start = end;
    }
}

// Blanks the list rows down to the currency line.
void BlankRowsToCurrencyLine(OVCanvas& canvas)
{
    ResetCanvasPens(canvas);
    const int top = LayoutMetrics().ListTop;
    canvas.DrawRectangle(0, top, Shell().ScreenSize.width(), CurrencyLine().CurrencyLineY - top + 1);
}

void SetTextPen(OVCanvas& canvas)
{
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(0);
}

// Whether a line's category lies below the category, each answer kept for
// the rest of the scan.
std::function<bool(qint32)> BelowCategory(qint32 category)
{
    auto known = std::make_shared<std::map<qint32, bool>>();
    return [category, known](qint32 line) {
        const auto it = known->find(line);
        if (it != known->end()) {
            return it->second;
        }
        const bool below = IsFather(category, line);
        known->emplace(line, below);
        return below;
    };
}

// The pie screens' common way in, up to the title line.
void EnterPieScreen(qint32 screen, qint32 logNumber)
{
    EnterChartScreen(screen, logNumber);
    CloseDetailWindow();
    ListPage().BottomBarActive = false;
    Shell().CurrentScreenType = screen;
    DrawButtonBar();
    DrawTitleLine(false, false);
}

}  // namespace

void CategoriesPieClick()
{
    EnterPieScreen(ShellScreen::CategoriesPie, 1);
    if (ShowEmptyScreenHints()) {
        HidePopupLists();
        HidePopupList();
        return;
    }
    if (ListFilterValues().CategoryFilter > 1) {
        ShowPieChart(kCategoriesPie);
        return;
    }
    HidePopupLists();
    HidePopupList();
    ClearWorkArea();
    ListPage().BottomBarDrawn = false;
}

void PersonsPieClick()
{
    EnterPieScreen(ShellScreen::PersonsPie, 2);
    if (ShowEmptyScreenHints()) {
        HidePopupLists();
        HidePopupList();
        return;
    }
    ShowPieChart(kPersonsPie);
}

void ShowPieChart(int kind)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainCanvas == nullptr) {
        return;
    }
    RepairAnalysisPeriod();
    const SettingsState& s = Settings();
    if (!DrawPie(kind, *w->MainCanvas, true, false, 0, true, s.AnalysisPeriodStart, s.AnalysisPeriodEnd)) {
        ShowMissingRateMessage(s.DisplayCurrencyID);
    }
}

bool DrawPie(int kind, OVCanvas& canvas, bool drawCurrencyLine, bool clearCanvas, int legendX, bool drawArrows,
             double periodStart, double periodEnd)
{
    if (kind == kPersonsPie) {
        DrawPersonsPie(canvas);
        return true;
    }
    const bool colour = ChartColorShown();
    HidePopupLists();
    HidePopupList();
    CalcPeriodTotals(periodStart, periodEnd, kCategoryTotals, canvas, false);
    if (clearCanvas) {
        ResetCanvasPens(canvas);
        canvas.Cls();
    }
    AnalysisStateRecord& a = AnalysisState();
    a.PieTotal = 0;
    ListsState().ConversionFailed = false;
    ListDrawing().ColumnCount = 0;
    const CategoryPie pie = ReadCategoryPie(ListFilterValues().CategoryFilter);
    if (!pie.opened) {
        return false;
    }
    // A total that could not be computed would show a wrong share: no pie.
    ListsState().ConversionFailed = pie.problems;
    if (!pie.problems) {
        a.PieTotal = pie.total;
    }
    if (drawCurrencyLine) {
        DrawChartCurrencyLine();
    }
    BlankRowsToCurrencyLine(canvas);
    if (pie.problems) {
        HideWaitLabel();
        return false;
    }
    DrawPieBase(canvas, drawArrows);
    SetTextPen(canvas);
    if (a.PieTotal != 0) {
        DrawSlices(canvas, pie.slices, a.PieTotal, colour);
        const bool names = OpenUserCategoriesDatabase(OpenModeRead);
        const auto name = [names](qint32 id) { return names ? FindCategoryName(id) : QString(); };
        DrawLabels(canvas, pie.slices, a.PieTotal, name);
        if (colour) {
            DrawSliceLegend(canvas, pie.slices, a.PieTotal, legendX + kLegendLeft, LayoutMetrics().ListTop + kLegendGap, name);
        }
        CloseUserCategoriesDatabase();
    }
    DrawPieTotals(canvas, legendX, LayoutMetrics().ListTop - 1, periodStart, periodEnd);
    return true;
}

void DrawPersonsPie(OVCanvas& canvas)
{
    const bool colour = ChartColorShown();
    HidePopupLists();
    HidePopupList();
    ShowWaitLabel(QString());
    AnalysisStateRecord& a = AnalysisState();
    a.PieTotal = 0;
    a.PieGroupCount = 0;
    const SettingsState& s = Settings();
    const qint32 category = ListFilterValues().CategoryFilter;
    double total = 0;
    const bool summed = PersonsPieTotal(category, s.AnalysisPeriodStart, s.AnalysisPeriodEnd, total);

    ClearWorkArea();
    ListPage().BottomBarDrawn = false;
    DrawChartCurrencyLine();
    ClearListRowsArea();
    // A person line without a rate would be added unconverted: no pie, as
    // for a monthly sum that cannot be evaluated.
    if (!summed || !CollectPersonGroups(category, s.AnalysisPeriodStart, s.AnalysisPeriodEnd,
                                        BelowCategory(category))) {
        a.PieGroupCount = 0;
        HideWaitLabel();
        ShowMissingRateMessage(s.DisplayCurrencyID);
        return;
    }
    a.PieTotal = total;
    DrawPieBase(canvas, true);
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
    const std::vector<PieItem> slices = PersonGroupSlices();
    if (total != 0) {
        DrawSlices(canvas, slices, total, colour);
        if (OpenPersonsDatabase(OpenModeRead)) {
            const auto name = [](qint32 id) { return FindPersonName(id, true); };
            DrawLabels(canvas, slices, total, name);
            if (colour) {
                DrawSliceLegend(canvas, slices, total, kLegendLeft, LayoutMetrics().ListTop + kLegendGap, name);
            }
            ClosePersonsDatabase();
        }
    }
    DrawPieTotals(canvas, 0, LayoutMetrics().ListTop - 1, s.AnalysisPeriodStart, s.AnalysisPeriodEnd);
    HideWaitLabel();
}

void DrawPieBase(OVCanvas& canvas, bool drawArrows)
{
    ListPage().BottomBarDrawn = false;
    if (drawArrows) {
        DrawPeriodArrows(canvas);
    }
    const int r = Radius();
    const QPoint c = Centre();
    SetSolid(canvas, Shell().BlackColor);
    canvas.DrawEllipse(c.x() - r - 2, c.y() - r - 2, 2 * r + 4, 2 * r + 4);
    canvas.SetBrushColor(Shell().LightGreyColor);
    canvas.DrawEllipse(c.x() - r, c.y() - r, 2 * r, 2 * r);
    canvas.SetPenColor(kPenOne);
    canvas.DrawHorizontalLine(c.y(), c.x(), c.x() + r);
}

void DrawPieSlice(float startAngle, float endAngle, int colourIndex, OVCanvas& canvas)
{
    SetSolid(canvas, ChartColor(colourIndex));
    const QPoint c = Centre();
    const float step = Radius() <= 60 ? 0.3f : 0.2f;
    QPoint q = RimPoint(startAngle);
    const auto fan = [&](const QPoint& p) {
        if (p == q) {
            canvas.DrawLine(c.x(), c.y(), p.x(), p.y());
        } else {
            canvas.DrawTriangle(c.x(), c.y(), q.x(), q.y(), p.x(), p.y());
        }
        q = p;
    };
    for (float d = startAngle; !(d > endAngle); d += step) {
        fan(RimPoint(d));
    }
    fan(RimPoint(endAngle));
}

void DrawPieRadius(float angle, OVCanvas& canvas)
{
    const QPoint c = Centre();
    const QPoint p = RimPoint(angle);
    canvas.DrawLine(c.x(), c.y(), p.x(), p.y());
}

void DrawSliceLabel(float angle, const QString& text, OVCanvas& canvas, std::vector<QRect>& taken)
{
    const int r = Radius();
    const QPoint c = Centre();
    int dx = Rnd(r * 0.6 * std::cos(angle));
    const int dy = Rnd(r * 0.6 * std::sin(angle));
    if (dx > r * 0.5) {
        dx = Rnd(r * 0.5);
    }
    const int h = LayoutMetrics().RowMetrics[1];
    const int g = std::max(Rnd((h - FoundationUi().TextHeight) / 2.0 - 2), 0);
    // The box stays whole inside the canvas and clear of a dashboard pane's
    // sunken frame: moved in from an edge, and a name wider than the room
    // wrapped over as many lines as it needs rather than cut at the edge.
    const int room = canvas.MyWidth() - 2 * kLabelEdge;
    int width = GetTextWidth(text) + 7;
    int height = h;
    const bool wrapped = width > room;
    if (wrapped) {
        width = std::max(room, 0);
        int measured = -10000;
        DrawWrappedText(canvas, measured, width - 1, 0, 0, false, text, Shell().BlackColor, 0);
        height = h + std::max(measured + 10000 - FoundationUi().TextHeight, 0);
    }
    const int left = std::max(std::min(c.x() + dx - 4, canvas.MyWidth() - kLabelEdge - width), kLabelEdge);
    const int top = std::max(std::min(c.y() + dy, canvas.MyHeight() - kLabelEdge - height), kLabelEdge);
    const std::optional<QRect> place = FreePlaceFor(QRect(left, top, width, height), taken, canvas.MyHeight());
    if (!place) {
        return;
    }
    const QRect box = *place;
    taken.push_back(box);
    canvas.DrawRectangle(box.left(), box.top(), width, height);
    if (wrapped) {
        int y = box.top();
        DrawWrappedText(canvas, y, width - 1, box.left() + 1, g, false, text, canvas.PenColor(), 0);
    } else {
        canvas.DrawText(box.left() + 4, box.top() + g, text, true);
    }
}

void DrawPieTotals(OVCanvas& canvas, int x, int y, double periodStart, double periodEnd)
{
    const double total = AnalysisState().PieTotal;
    const int months = MonthsInPeriod(periodStart, periodEnd);
    const QString t = QString::number(qint64(RoundHalfEven(total)));
    const QString m = months <= 0 ? QStringLiteral("0") : QString::number(qint64(std::floor(total / months)));
    const int tw = GetTextWidth(t);
    const int mw = GetTextWidth(m);
    const int d = std::max(tw, mw) + GetTextWidth(QStringLiteral("M")) + 2;
    if (d > 2 * Shell().CenterX) {
        return;
    }
    canvas.SetCurrentFont(Shell().PlatformFont);
    canvas.SetPenColor(kPenOne);
    // Right to left the letters stand at the outer edge, the figures
    // aligned on their inner side.
    const QString letters[] = {QStringLiteral("T"), QStringLiteral("M")};
    const QString figures[] = {t, m};
    const int widths[] = {tw, mw};
    for (int row = 0; row < 2; ++row) {
        const int rowY = y + kTotalsLinePitch * row;
        canvas.DrawText(ReadingX(x + 2, canvas.TextWidth(letters[row])), rowY, letters[row], true);
        canvas.DrawText(ReadingX(x + d + 2 - widths[row], widths[row]), rowY, figures[row], true);
    }
    canvas.SetCurrentFont(FoundationUi().CurrentFont);
}
