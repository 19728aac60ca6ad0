/*
 * Turns mouse presses, moves and releases on the main canvas into list and chart actions. A press
 * is offered to one zone after another; one on a column separator or on the list's bottom edge
 * leaves a drag flag in ListsState. The move handler acts on that flag before it considers tips,
 * and the release handler stores the result, clears the flag and has the screen drawn again. Order
 * and period changes write the settings in place first, so the repaint that follows already sees
 * the new values. In right-to-left layout x is mirrored against ListWidth before it is compared
 * with ColumnX.
 */
#include "lists/canvas_mouse.h"

#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/row_painting.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"
#include "lists/tree_walk.h"

#include "analysis/chart_periods.h"
#include "datastore/setting_catalogue.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/dates.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/canvas.h"
#include "shell/button_bars.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/list_drawing.h"
#include "shell/settings_screens.h"
#include "shell/window_frame.h"
#include "shell/message_panel.h"
#include "shell/screen_hints.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QListWidget>
#include <QStringList>

#include <algorithm>

namespace {

// The header press away from the leading 20 pixels toggles the order.
constexpr int kOrderToggleMargin = 20;
// Pixels on either side of a column boundary that take hold of its separator.
constexpr int kSeparatorGrip = 5;

bool RightToLeft()
{
    return FoundationUi().RightToLeftLayout;
}

// The monthly-bar charts and the forecast, which have a scale and a top arrow.
bool IsBarChartScreen(qint32 screen)
{
    return screen == ShellScreen::Forecast || screen == ShellScreen::CategoriesBar || screen == ShellScreen::PersonsBar;
}

// The band between two heights painted white across the canvas.
void ClearBand(int from, int to)
{
    FrmMain* w = MainWindow();
    if (w == nullptr || w->MainCanvas == nullptr) {
        return;
    }
    OVCanvas& c = *w->MainCanvas;
    ResetMainCanvasPens();
    // Both ends belong to the band, hence the + 1: from 350 to 380 clears 31 pixel rows.
    c.DrawRectangle(0, from, Shell().ScreenSize.width(), to - from + 1);
}

// Tries the order toggle, then the separators, then the column's tip. On Actions and FinanceValues
// the toggle takes column 1 beyond its leading 20 pixels, so there the separator after it is
// picked up from the column 2 side, unless column 1 is very narrow.
void HeaderPress(int x)
{
    ListsStateRecord& st = ListsState();
    const int c = ColumnAtX(x);
    st.ClickedColumn = quint8(c);
    // Columns count from 1 and 0 means none. The look-ups below index c - 1, so both ends of the
    // range are checked first.
    if (c == 0 || c > 8) {
        return;
    }
    const qint32 screen = Shell().CurrentScreenType;
    const bool awayFromLead = RightToLeft() ? x < Shell().ListWidth - kOrderToggleMargin : x > kOrderToggleMargin;
    if ((screen == ScreenType::Actions || screen == ScreenType::FinanceValues) && c == 1 && awayFromLead) {
        ToggleListOrder();
        return;
    }
    const ListDrawingState& d = ListDrawing();
    const int px = RightToLeft() ? Shell().ListWidth - x : x;
    // Column c runs from ColumnX[c - 1] to ColumnX[c]; the last column ends at the screen's width
    // instead.
    const int from = d.ColumnX[std::size_t(c - 1)];
    const int to = c >= 8 || c >= d.ColumnCount ? Shell().ScreenSize.width() : d.ColumnX[std::size_t(c)];
    if (px >= from && px <= from + kSeparatorGrip) {
        // The leading edge of column 1 has no column before it to resize, so a press there is used
        // up without starting a drag.
        if (c - 1 > 0) {
            st.SeparatorDrag = quint8(c - 1);
        }
        return;
    }
    // With ColumnX[1] at 80, a press at 77 in column 1 and one at 83 in column 2 both take
    // separator 1: here as c, above as c - 1.
    if (px >= to - kSeparatorGrip && px <= to && c < 8) {
        st.SeparatorDrag = quint8(c);
        return;
    }
    // A tip number of 0 or less means the column has no tip, and an empty resource text opens no
    // panel either.
    const qint32 tip = HeaderTips()[std::size_t(c - 1)];
    const QString text = tip > 0 ? FindResourceText(70000 + tip) : QString();
    if (!text.isEmpty()) {
        ShowNoticePanel(text, GetResourceText(200, 20));
    }
}

// The screens whose rows carry a mark at the edge test that zone first, and a hit uses up the
// press. Everything else goes on to PressOnListRow with the column under x.
void RowPress(int row, int x)
{
    const ListsStateRecord& st = ListsState();
    const qint32 screen = Shell().CurrentScreenType;
    const int w = Shell().ListWidth;
    if (screen == ScreenType::Payments) {
        // Cursor 1 together with a negative record id picks out these rows. Their zone is the
        // trailing 10 pixels, while the other rows use the leading 10.
        const bool computedBalance = st.RowCursor[std::size_t(row)] == 1 && st.RowRecordID[std::size_t(row)] < 0;
        const int width = Shell().ScreenSize.width();
        const bool leading = RightToLeft() ? (x > width - 10 && x < w) : x < 10;
        const bool trailing = RightToLeft() ? x < 10 : (x > width - 10 && x < w);
        if ((!computedBalance && leading) || (computedBalance && trailing)) {
            ListServices().PaymentsRowFixClick(row);
            return;
        }
    }
    if (screen == ScreenType::InternetSync) {
        const bool onMark = RightToLeft() ? (x > Shell().ScreenSize.width() - 10 && x < w) : x < 10;
        if (onMark) {
            ListServices().SyncListRowNow(row);
            return;
        }
    }
    if (screen == ScreenType::Categories || screen == ScreenType::Vendors) {
        const int level = GetTreeLevel(st.RowRecordID[std::size_t(row)]);
        // Stored before the mark is tested, so it follows the pressed row even when the press
        // lands beside the mark.
        ListsState().TreeLevel = quint8(level);
        // The zone widens by 10 pixels a level: at level 2 it is x < 30, or the last 30 pixels of
        // the screen's width in right-to-left layout.
        const bool onMark = RightToLeft() ? (x > Shell().ScreenSize.width() - 10 * level - 10 && x < w)
                                          : x < 10 * level + 10;
        if (onMark) {
            CategorySelectedClick(row);
            return;
        }
    }
    PressOnListRow(row, quint8(ColumnAtX(x)));
}

}  // namespace

// The handler of a main-menu item, as choosing the item runs it.
void RunMenuItem(const char* name)
{
    FrmMain* w = MainWindow();
    if (w == nullptr) {
        return;
    }
    if (QAction* action = w->MenuItem(QString::fromLatin1(name))) {
        action->trigger();
    }
}

bool IsChartScreen(qint32 screen)
{
    return screen >= ShellScreen::Forecast && screen <= ShellScreen::PersonsBar;
}

// Swaps 1 and 2, and turns any other stored value into 1. The cursor flags belong to a position in
// the old order, so they are cleared before the list is read again from the top.
void ToggleListOrder()
{
    quint8& mode = Shell().CurrentScreenType == ScreenType::Actions ? Settings().ActionsMonthMode
                                                                    : Settings().FinanceMonthMode;
    mode = mode == 1 ? 2 : 1;
    ListsState().CursorAtEnd[0] = false;
    ListsState().CursorAtStart[0] = false;
    DisablePrevPageButtons();
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    ShowNextStepHint();
}

namespace {

// The press being handled opened a tip.
bool g_tipOfThisPress = false;

// The pending action TT is what tells a tip from other messages in the panel.
bool TipShown()
{
    return MessagePanel().PendingMsgAction == QLatin1String("TT");
}

void PressListCanvas(int x, int y);

}  // namespace

void ListCanvasMouseDown(int x, int y)
{
    // A tip stays up after the click that opened it, until the next press: a
    // click is over before anyone could read a tip that closes on release.
    if (TipShown()) {
        CloseMessagePanel();
    }
    PressListCanvas(x, y);
    // Read after the press has been handled: ListCanvasMouseUp leaves a tip open when this is set,
    // but closes one that appeared later.
    g_tipOfThisPress = TipShown();
}

namespace {

// The order of the tests decides where zones overlap. The scale strip and the period arrows lie
// within a chart, so they come before the bar and pie hit tests, and the rows come last.
void PressListCanvas(int x, int y)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const qint32 screen = Shell().CurrentScreenType;
    ListSeams& seams = ListServices();
    DestroyToolTip();
    if (screen == ShellScreen::WizardPage) {
        return;
    }
    HidePopupList();
    // A list the press closed must not be closed again by its timer, which
    // would release the button of a list opened after it.
    if (FrmMain* w = MainWindow(); w != nullptr && w->LS[0]->isHidden()) {
        StopPopupTimer();
    }
    if (y < m.ListTop) {
        seams.TitleLineClick(x);
        return;
    }
    const bool listsWereOpen = HidePopupLists();
    if (listsWereOpen || ListPage().TitleSelectorBounds[7] == Shell().ListWidth) {
        ShellServices().RedrawTitleLine();
    }
    ListsState().LastClickX = x;
    const bool barChart = IsBarChartScreen(screen);
    if (barChart) {
        seams.DrawChartTopArrow();
    }
    const int width = Shell().ScreenSize.width();
    const int height = Shell().ScreenSize.height();
    const int chartBottom = ChartBottom();
    const int chartMiddle = ChartMiddle();
    // The strip is x 0 to 14 and reaches 14 pixels either way from the middle; ChangeChartScale
    // takes the direction from y.
    if (barChart && x < 15 && y > chartMiddle - 15 && y < chartMiddle + 15) {
        ChangeChartScale(y);
        return;
    }
    if (screen == ShellScreen::YieldsComparison) {
        // The chart answers between y = 60 and the middle, and the last 120 pixels of the height
        // open the insurance page. Any other press down to ListBottom is used up, so neither the
        // rows nor the edge drag are reached on this screen.
        if (y < height / 2 && y < chartBottom && y > 60) {
            seams.YieldsChartClick(x, y);
            return;
        }
        if (y <= m.ListBottom) {
            if (y >= height - 120) {
                OpenInsurancePage();
            }
            return;
        }
    }
    // The line under the list: its data-set label, currency name and sync
    // box, after which the press still goes on to the rows.
    const int currencyLineY = m.ListBottom - m.RowMetrics[3];
    // With ListBottom 400 and a line height of 14 this takes y 386 to 397. The two pixel rows left
    // out keep the band apart from the drag edge at 400.
    if (y >= currencyLineY && y < currencyLineY + m.RowMetrics[3] - 2) {
        seams.CurrencyLinePress(x);
    }
    // ShiftPeriod reads the direction from the same x: the left strip lies under its limit of 14
    // and goes backwards, the right one goes forwards.
    if (IsChartScreen(screen) && (x < 12 || x > width - 12) && y >= 95 && y <= 130) {
        ShiftPeriod(x);
        return;
    }
    if (barChart && x >= 15 && y < chartBottom) {
        seams.BarHitTest(x, y);
        return;
    }
    if (screen == ShellScreen::CategoriesPie || screen == ShellScreen::PersonsPie) {
        if (x < 40 && y < 30) {
            ShowNoticePanel(GetResourceText(70, 200), GetResourceText(70, 202), GetResourceText(70, 201));
            return;
        }
        if (y < m.ListBottom) {
            seams.PieHitTest(x, y);
            return;
        }
    }
    // Only the exact pixel row of ListBottom starts the drag. The press then goes on to the row
    // test, which ends it if the row lies past RowsPainted.
    if (y == m.ListBottom) {
        ListsState().ListBottomDrag = true;
        ListsState().DragStartY = y;
    } else if (y > m.ListBottom) {
        ToolbarButtonClick(x);
        return;
    }
    const int rowHeight = m.RowMetrics[0];
    // ListTop 40, a row height of 16 and y 75 give row 2. A height of 0 gives row 0 instead of a
    // division by zero.
    const int row = rowHeight > 0 ? (y - m.ListTop) / rowHeight : 0;
    if (row >= ListPage().RowsPainted || !ListPage().BottomBarActive) {
        return;
    }
    // Row 0 acts as the header only while ShowHints is on; otherwise it is pressed like the other
    // rows.
    if (row == 0 && Settings().ShowHints) {
        HeaderPress(x);
        return;
    }
    RowPress(row, x);
}

}  // namespace

// A drag in progress takes the whole move, so tips are considered only when neither drag flag is
// set.
void ListCanvasMouseMove(int x, int y)
{
    ListsStateRecord& st = ListsState();
    if (st.SeparatorDrag > 0) {
        ListDrawingState& d = ListDrawing();
        const int s = st.SeparatorDrag;
        const int px = RightToLeft() ? Shell().ListWidth - x : x;
        const bool last = d.ColumnCount == s + 1;
        // A separator stays strictly between its neighbours: with ColumnX 0, 60, 130 and three
        // columns, separator 1 can go from 1 to 129. The last one has no upper neighbour to
        // respect. A move outside the range leaves the column as it was.
        if (px > d.ColumnX[std::size_t(s - 1)] && (last || (s < 7 && px < d.ColumnX[std::size_t(s + 1)]))) {
            d.ColumnX[std::size_t(s)] = px;
            ListServices().DrawColumnHeaders();
        }
        return;
    }
    if (st.ListBottomDrag) {
        if (CalcRowsInHeight(y) >= 2) {
            if (y < st.DragStartY) {
                // DragStartY follows the edge upwards only, so it holds the highest point reached.
                // Dragged from 400 up to 350 and back to 380, the band cleared is 350 to 380.
                st.DragStartY = y;
            } else if (y > st.DragStartY) {
                // The old bar is painted over before the bar is drawn lower.
                ClearBand(st.DragStartY, y);
            }
            LayoutMetrics().ListBottom = y;
            RedrawToolbar();
        }
        return;
    }
    if (st.LastMoveX == x && st.LastMoveY == y) {
        return;
    }
    st.LastMoveX = x;
    st.LastMoveY = y;
    if (y >= LayoutMetrics().ListBottom) {
        ShowToolbarTip(x);
    } else if (Shell().CurrentScreenType == ShellScreen::YieldsComparison) {
        ListServices().ShowYieldsChartTip(x, y);
    }
}

// Finishes whichever drag is on. The flags have to be cleared here, or later moves would go on
// dragging with the button released.
void ListCanvasMouseUp(int x, int y)
{
    ListsStateRecord& st = ListsState();
    const qint32 screen = Shell().CurrentScreenType;
    if (st.SeparatorDrag > 0) {
        const int px = RightToLeft() ? Shell().ListWidth - x : x;
        // Each column set has a block of 20 ids: set 3, separator 2 gives 1000 + 60 + 2 = 1062,
        // stored as RegSep1062.
        const qint32 id = 1000 + 20 * GetColumnSetIndex() + st.SeparatorDrag;
        SetRegValue(QStringLiteral("RegSep") + QString::number(id), QString::number(px));
        ApplyDefault(id, 0, QString());
        st.SeparatorDrag = 0;
        if (screen == ScreenType::Payments) {
            RunMenuItem("Payments");
        } else if (screen == ShellScreen::Options || screen == ShellScreen::SystemStatus) {
            DrawSettingsScreen(true);
        } else {
            RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
        }
        ShowNextStepHint();
    }
    if (st.ListBottomDrag) {
        st.ListBottomDrag = false;
        // A release too high to leave two rows keeps ListBottom where the last accepted move put
        // it.
        if (CalcRowsInHeight(y) > 1) {
            LayoutMetrics().ListBottom = y;
        }
        SetMaxRecInPage();
        RedrawToolbar();
        ReshowCurrentScreen();
    }
    if (IsChartScreen(screen)) {
        ListServices().HideChartValueLabels();
    }
    if (TipShown() && !g_tipOfThisPress) {
        CloseMessagePanel();
    }
    g_tipOfThisPress = false;
}

void RedrawCurrentView()
{
    const qint32 screen = Shell().CurrentScreenType;
    const auto click = [](const char* item) { RunMenuItem(item); };
    switch (screen) {
    case ScreenType::Payments:
        ShellServices().RedrawTitleLine();
        ShowScreen();
        return;
    case ShellScreen::Forecast:
        click("Forecast");
        return;
    case ShellScreen::CategoriesPie:
        click("CategoriesPie");
        return;
    case ShellScreen::PersonsPie:
        click("PersonsPie");
        return;
    case ShellScreen::CategoriesBar:
    case ShellScreen::PersonsBar:
        ShellServices().RedrawTitleLine();
        ListServices().DrawMonthlyBars();
        return;
    case ScreenType::Categories:
        if (Shell().CurrentScreenSubType == 2) {
            click("ReportByCategories");
        } else if (Shell().CurrentScreenSubType == 3) {
            click("BudgetStatus");
        }
        return;
    default:
        return;
    }
}

void ChangeChartScale(int y)
{
    const int middle = ChartMiddle();
    qint32& scale = Settings().ViewScalePercent;
    if (y < middle) {
        // 100 is the turning point both ways: up from 90 gives 100, then 200; down from 200 gives
        // 100, then 90. A press exactly on the middle counts as down.
        scale += scale < 100 ? 10 : 100;
    } else {
        scale = std::max(scale - (scale <= 100 ? 10 : 100), 10);
    }
    SaveDefault(4, scale);
    ListServices().RedrawChartFrame();
}

void ShiftPeriod(int x)
{
    const qint32 screen = Shell().CurrentScreenType;
    const bool chart = screen == 31 || screen == 34 || screen == 35;
    double& start = chart ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart;
    double& end = chart ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd;
    // Counts both end months: 1 January to 31 March gives 3. It must be taken before the branches
    // below, because start and end refer straight to the settings and are overwritten there.
    const int months = (YearOf(end) - YearOf(start)) * 12 + MonthOf(end) - MonthOf(start) + 1;
    if (x > 14) {
        // January to March becomes 1 April up to the day before month 4 + 3, which is 30 June.
        // From October the sum is 13, so DateSerial has to carry into the next year.
        start = end + 1;
        end = DateSerial(YearOf(start), MonthOf(start) + months, 1) - 1;
    } else {
        // January to March becomes 31 December back to month 12 - 2, 1 October. When the new end
        // falls in January the month number drops below 1, and DateSerial has to carry into the
        // year before.
        end = start - 1;
        start = DateSerial(YearOf(end), MonthOf(end) - (months - 1), 1);
    }
    SaveDefault(chart ? 5 : 7, qint32(start));
    SaveDefault(chart ? 6 : 8, qint32(end));
    RedrawCurrentView();
}
