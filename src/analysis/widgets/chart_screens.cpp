/*
 * Runs the monthly bar and forecast screens from the menu click to the finished chart, and
 * computes period totals behind a busy title. An entry point logs the visit, sets the current
 * screen type and draws the title, then a drawer clears the slots, has them summed for the listed
 * period, picks a scale and paints through the chart frame. Slots, period, filters and scale are
 * shared state, so the order matters: the screen type comes before the drawing that reads it, and
 * the sums before the scale. A missing exchange rate is flagged and reported, and the chart is
 * still drawn.
 */
#include "analysis/widgets/chart_screens.h"

#include "analysis/widgets/chart_frame.h"

#include "analysis/analysis_state.h"
#include "analysis/chart_periods.h"
#include "analysis/forecast_slots.h"
#include "analysis/monthly_bar_slots.h"
#include "analysis/period_totals.h"

#include "datastore/setting_defaults.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "datastore/table_modules.h"
#include "detail/category_helpers.h"
#include "foundation/clock.h"
#include "foundation/dates.h"
#include "foundation/text_measure.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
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

namespace {

constexpr int kCategorySums = 1;
constexpr int kPersonSums = 2;
constexpr qint32 kChartScaleSetting = 4;
// The bars' stored scale of a folder that never stored one.
constexpr qint32 kFirstChartScale = 100;

// With AnalysisMode 1 the bars open at a scale their highest month nearly
// fills (in memory only, as the forecast's); otherwise at the stored scale.
// A month below the axis is cut at 3 pixels whatever the scale, so only the
// months above it count.
void UseMonthlyBarsScale(int upPixels)
{
    if (Settings().AnalysisMode != 1) {
        // Stays at 100 unless ReadDefaultLng puts a stored scale in its place.
        qint32 stored = kFirstChartScale;
        ReadDefaultLng(kChartScaleSetting, stored);
        Settings().ViewScalePercent = stored;
        return;
    }
    const AnalysisStateRecord& a = AnalysisState();
    // Starting from 0 keeps months below the axis out. With sign 2 the values -300 and 50 count as
    // 300 and -50, so the highest is 300, the same turn the bar painter makes.
    double highest = 0;
    for (int slot = 1; slot <= 12; ++slot) {
        const double v = a.ChartValues[std::size_t(slot)];
        highest = std::max(highest, a.ChartCategorySign == 2 ? -v : v);
    }
    Settings().ViewScalePercent = FittedChartScale(highest, 0, upPixels, 0);
}

// Both outcomes act on the screen: a failure shows the message for the display currency, a success
// ends the notice an earlier chart may have left.
void ReportMissingRate(bool failed)
{
    ListsState().ConversionFailed = failed;
    if (failed) {
        ShowMissingRateMessage(Settings().DisplayCurrencyID);
    } else {
        EndScreenNotice();
    }
}

// Account filters the forecast cannot show are set back to all accounts: a
// credit card (left out of the sum), the card group, or an empty account
// list.
void ResetForecastFilter()
{
    qint32& filter = ListFilterValues().AccountFilter;
    quint8 cardFlag = 0;
    // Only a positive filter is an account to look up. Without a main window the account list
    // can't be checked and doesn't count as empty.
    const bool card = filter > 0 && FindAccountType(filter, cardFlag) == 1;
    FrmMain* w = MainWindow();
    const bool noAccounts = w != nullptr && w->PopupList(2).count() == 0;
    if (card || filter == -1 || noAccounts) {
        filter = -9999;
    }
}

// A failed slot counts as something shown, so a forecast with a missing rate is not taken for an
// empty one and its period stays.
bool ForecastShowsNothing()
{
    const AnalysisStateRecord& a = AnalysisState();
    for (int slot = 1; slot <= kChartSlots; ++slot) {
        if (a.ChartValues[std::size_t(slot)] != 0 || a.ChartValueFailed[std::size_t(slot)]) {
            return false;
        }
    }
    return true;
}

// A period around today whose bars are all empty (a user who began after
// its last pay day, late in the year) moves to the twelve months from
// today's month, where today's balance and what the schedules lead to show.
// Only a period that then shows something is taken, and stored as the
// period arrows store theirs.
bool MoveEmptyForecastToToday()
{
    SettingsState& s = Settings();
    const double today = TodaySerial();
    const double month = DateSerial(YearOf(today), MonthOf(today), 1);
    if (!ForecastShowsNothing() || today < s.ListPeriodStart || today > s.ListPeriodEnd ||
        s.ListPeriodStart == month) {
        return false;
    }
    const double start = s.ListPeriodStart;
    const double end = s.ListPeriodEnd;
    s.ListPeriodStart = month;
    // The last day of the twelfth month: for a start in November this asks for the first of month
    // 23 and steps back one day, to 31 October of the next year.
    s.ListPeriodEnd = DateSerial(YearOf(month), MonthOf(month) + 12, 1) - 1;
    ClearChartSlots(kChartSlots);
    const qint32 filter = ListFilterValues().AccountFilter;
    // A trial run that only fills the slots. Its result is dropped because the redraw that follows
    // a move computes and reports again.
    ForecastAccounts(filter > 0 ? filter : 0);
    if (ForecastShowsNothing()) {
        // The trial left the slots as empty as before, so the chart already drawn still matches
        // them once the old period is back.
        s.ListPeriodStart = start;
        s.ListPeriodEnd = end;
        return false;
    }
    // Stored only after the trial has shown something, so a rejected period never reaches the
    // settings.
    SaveDefault(5, qint32(s.ListPeriodStart));
    SaveDefault(6, qint32(s.ListPeriodEnd));
    return true;
}

}  // namespace

void DrawChartCurrencyLine()
{
    const int y = LayoutMetrics().WorkBottom - (FoundationUi().TextHeight + 1);
    ShellServices().DrawCurrencyLine(y, true);
}

// Call it before CurrentScreenType is set: it compares the new screen with the old one to decide
// about the date picker.
void EnterChartScreen(qint32 screen, qint32 logNumber)
{
    AddToNavigationLog(QStringLiteral("A"), logNumber);
    if (Shell().CurrentScreenType != screen) {
        HideDatePicker();
    }
    HideHelpArrowAndInstructions();
}

void CategoriesBarClick()
{
    EnterChartScreen(ShellScreen::CategoriesBar, 3);
    ShellState& s = Shell();
    // Set before the drawing calls, as DrawMonthlyBars reads it to choose between categories and
    // persons.
    s.CurrentScreenType = ShellScreen::CategoriesBar;
    DrawButtonBar();
    ClearMainCanvas();
    DrawTitleLine(false, false);
    DrawMonthlyBars();
}

void ShowPersonsBar()
{
    EnterChartScreen(ShellScreen::PersonsBar, 4);
    ShellState& s = Shell();
    s.CurrentScreenType = ShellScreen::PersonsBar;
    if (ListPage().BottomBarDrawn) {
        ClearMainCanvas();
    }
    DrawTitleLine(false, false);
    DrawMonthlyBars();
}

// Works for either bar screen; a screen type other than PersonsBar is treated as categories.
void DrawMonthlyBars()
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainCanvas == nullptr) {
        return;
    }
    HidePopupLists();
    HidePopupList();
    CloseDetailWindow();
    // Has to come before the two dates are read, so that the sums use the repaired period.
    RepairChartPeriod();
    const double start = Settings().ListPeriodStart;
    const double end = Settings().ListPeriodEnd;
    ListPage().BottomBarActive = false;

    AnalysisStateRecord& a = AnalysisState();
    // BarHitTest later uses this count as its limit when it turns a press into a slot.
    a.ChartColumnCount = 12;
    CalcMonthColumnWidth();
    ClearChartSlots(12);
    ListDrawing().ColumnCount = 0;
    DrawChartCurrencyLine();
    ClearListRowsArea();
    ListPage().BottomBarDrawn = false;
    const int bottom = ChartBottom();

    const bool categories = Shell().CurrentScreenType != ShellScreen::PersonsBar;
    qint32 item = 0;
    if (categories) {
        item = ListFilterValues().CategoryFilter;
        double defValue = 0;
        qint32 defCurrency = 0;
        float defQ = 0;
        quint8 sign = 0;
        // Only the sign is used here; the other results are dropped. It must be stored before the
        // scale and the bars, which both turn values over for sign 2.
        FindCategorySign(item, defValue, defCurrency, defQ, sign);
        a.ChartCategorySign = sign;
    } else {
        item = ListFilterValues().PersonFilter;
        a.ChartCategorySign = 0;
    }
    ListsState().ConversionFailed = false;
    // The months are summed before anything is drawn: the scale follows them.
    const bool failed = AddMonthlyBarSlots(categories ? kCategorySums : kPersonSums, item, start, end, {});
    UseMonthlyBarsScale(bottom - LayoutMetrics().ListTop);
    DrawBarChartFrame(bottom, true);
    DrawPeriodArrows(*w->MainCanvas);
    DrawChartBars();
    // Reported last, once the chart has been painted.
    ReportMissingRate(failed);
}

void ForecastClick()
{
    EnterChartScreen(ShellScreen::Forecast, 5);
    ShellState& s = Shell();
    HidePopupLists();
    HidePopupList();
    CloseDetailWindow();
    ResetForecastFilter();
    ListPage().BottomBarActive = false;
    s.CurrentScreenType = ShellScreen::Forecast;
    DrawButtonBar();
    DrawTitleLine(false, false);
    ListDrawing().ColumnCount = 0;
    AnalysisStateRecord& a = AnalysisState();
    a.ChartColumnCount = kChartSlots;
    CalcMonthColumnWidth();
    // Balances keep their own sign; a 2 left by a category chart would turn the forecast upside
    // down.
    a.ChartCategorySign = 0;
    DrawForecast();
    // The second drawing sums the moved period afresh and puts its dates to use.
    if (MoveEmptyForecastToToday()) {
        DrawTitleLine(false, false);
        DrawForecast();
    }
}

void DrawForecast()
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainCanvas == nullptr) {
        return;
    }
    ShowWaitLabel(QString());
    ClearChartSlots(kChartSlots);
    ClearWorkArea();
    DrawChartCurrencyLine();
    ListPage().BottomBarDrawn = false;
    DrawPeriodArrows(*w->MainCanvas);
    ListsState().ConversionFailed = false;
    RepairChartPeriod();
    const qint32 filter = ListFilterValues().AccountFilter;
    // Any filter that is not a single account goes in as 0.
    ReportMissingRate(ForecastAccounts(filter > 0 ? filter : 0));
    const int middle = ChartMiddle();
    // The room above and below the axis, the lower one with the same 3 extra pixels the bar
    // painter allows. List top 60, middle 230 and bottom 400 give 170 and 173.
    SetForecastScale(middle - LayoutMetrics().ListTop, ChartBottom() + 3 - middle);
    // Bars come before the frame here, so the axis and ticks lie over them.
    DrawChartBars();
    DrawBarChartFrame(ChartMiddle(), true);
    HideWaitLabel();
}

void DrawBusyTitle(const QString& text, OVCanvas& canvas)
{
    canvas.SetPenColor(Shell().BlackColor);
    const int x = FoundationUi().RightToLeftLayout ? 139 - GetTextWidth(text) : 20;
    canvas.DrawText(x, 30, text, true);
}

// Silent leaves the canvas untouched, but the bottom bar and the currency line are marked as gone
// either way.
void CalcPeriodTotals(double start, double end, int subject, OVCanvas& canvas, bool silent)
{
    if (!silent) {
        ResetCanvasPens(canvas);
        canvas.DrawRectangle(0, LayoutMetrics().ListTop, Shell().ScreenSize.width(), LayoutMetrics().WorkBottom);
    }
    ListPage().BottomBarDrawn = false;
    ShellServices().ForgetCurrencyLine();
    if (!silent) {
        DrawBusyTitle(GetResourceText(210, 2), canvas);
    }
    CalcPeriodTotalsData(start, end, subject);
}
