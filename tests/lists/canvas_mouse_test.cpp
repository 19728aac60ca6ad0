// Presses on the list canvas go to the first zone that takes them: the
// title line, the chart zones, the line under the list, the bottom bar and
// its top edge, the header row, the rows; a header separator or the list's
// bottom edge dragged and dropped is stored and applied; the pointer over
// the bar shows the button's tip.
#include "program_fixture.h"

#include "lists/canvas_mouse.h"

#include "analysis/chart_periods.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lists/row_selection.h"
#include "lists/selector_popups.h"
#include "lists/toolbar.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/dates.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/registry.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "foundation/widgets/balloon_tip.h"
#include "foundation/widgets/canvas.h"
#include "foundation/widgets/widgets_state.h"
#include "language/language_tables.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QCalendarWidget>

#include <algorithm>

namespace {

namespace db = AFCoreDatabase;

// Starts the program with the list layer's services, fills the persons table with four records and
// opens the Persons list. The tests then drive ListCanvasMouseDown, Move and Up with window
// coordinates and read the outcome from the shared states, the recorded calls and the canvas
// pixels. Several tests switch the screen by setting CurrentScreenType directly, without the menu,
// and so prepare by hand the page state that their presses need.
class CanvasMouseTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // The order matters: the base class starts the program before the database can be opened, and
    // the records are written and the table closed before the menu item paints the list from them.
    void SetUp() override
    {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().PersonsHandle;
        for (int id = 1; id <= 4; ++id) {
            ASSERT_TRUE(db::AddNew(h));
            db::SetField(h, 0, id);
            db::SetField(h, 4, QStringLiteral("Person %1").arg(id));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        ClosePersonsDatabase();
        Settings().ShowHints = true;
        ChooseMenuItem(QStringLiteral("Persons"));
        // Four records make five painted rows, because the header counts as row 0 and the records
        // begin at row 1. The tests set RowsPainted to 5 again where they need this page after
        // switching screens.
        ASSERT_EQ(ListPage().RowsPainted, 5);
        // Presses on the rows count only while the bar is active; the end of the first test shows
        // that an inactive bar leaves a row press without effect.
        ListPage().BottomBarActive = true;
        // Starting the program and choosing the menu item may record calls too; dropping them
        // leaves each test with only the calls it causes itself.
        RecordedListCalls().clear();
    }

    // The layout direction is shared by the whole program, so a test that ended right to left is
    // put back before the base class takes the program down.
    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    // Gives a y three pixels inside a row, clear of the border with the row above. With ListTop 50
    // and a row height of 20, row 2 gives 50 + 40 + 3 = 93. Row 0 is the header.
    int RowY(int row) const { return LayoutMetrics().ListTop + row * LayoutMetrics().RowMetrics[0] + 3; }

    // Picks out the two kinds of call the first test cares about and then empties the record, so a
    // second look returns only what came later. Calls of other kinds are dropped without a trace.
    QStringList Calls()
    {
        QStringList calls;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == QStringLiteral("TitleLineClick") || call.what == QStringLiteral("NewRecordFromToolbar")) {
                calls << call.what;
            }
        }
        RecordedListCalls().clear();
        return calls;
    }
};

// Runs one press per zone and checks three outcomes together: the call handed on, the armed click
// and the start of a bottom-edge drag. A press taken by one zone must leave no sign of another.
TEST_F(CanvasMouseTest, EachPressGoesToTheFirstZoneThatTakesIt)
{
    const LayoutMetricsState& m = LayoutMetrics();
    // The middle of button 3, the new record button of the Persons bar, so the press cannot fall
    // on a border between buttons.
    const int newButton = (ToolbarButtonLeft(3) + ToolbarButtonRight(3)) / 2;
    struct Case {
        const char* name;
        int x, y;
        QStringList calls;
        int armedRow;  // -1: no click armed
        bool bottomDrag;
    };
    // The y values sit right at the borders: ListTop - 1 is the last pixel line of the title,
    // ListBottom itself is the edge that can be dragged, and three pixels below it the press
    // belongs to the bar's buttons.
    const Case cases[] = {
        // The title line never selects a row.
        {"title line", 100, m.ListTop - 1, {QStringLiteral("TitleLineClick")}, -1, false},
        {"a row", 100, RowY(2), {}, 2, false},
        {"the bar's top edge", 100, m.ListBottom, {}, -1, true},
        {"the bar", newButton, m.ListBottom + 3, {QStringLiteral("NewRecordFromToolbar")}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row and the drag flag outlive a press, so both are reset; otherwise the edge's case
        // would leave its drag on for the bar's case, which expects none.
        ListsState().ClickedRow = -1;
        ListsState().ListBottomDrag = false;
        // Lets a click armed by the case before run out. The row's case starts AFTimer1, and the
        // edge's case right after it expects that timer not to be running.
        timers_.Advance(20000);
        ReleaseToolbarButton(3);
        // Emptied only after the timers have moved and the button is released, so that whatever
        // those two steps record is not taken for the work of the press.
        RecordedListCalls().clear();
        ListCanvasMouseDown(c.x, c.y);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(AFTimer1Running(), c.armedRow >= 0);
        // The clicked row is compared only where a click is armed; for the other zones the timer
        // alone tells that no row was taken.
        if (c.armedRow >= 0) {
            EXPECT_EQ(ListsState().ClickedRow, c.armedRow);
        }
        EXPECT_EQ(ListsState().ListBottomDrag, c.bottomDrag);
    }
    // An inactive bar (the detail window open) leaves the rows alone.
    timers_.Advance(20000);
    ListsState().ClickedRow = -1;
    ListPage().BottomBarActive = false;
    ListCanvasMouseDown(100, RowY(3));
    EXPECT_FALSE(AFTimer1Running());
}

// A press on the header row switches ActionsMonthMode from 1 to 2, except close to the edge where
// the reading direction begins: the left one, or the right one in a right to left layout.
TEST_F(CanvasMouseTest, HeaderTogglesTheActionsOrderOnlyAwayFromTheLeadingEdge)
{
    Shell().CurrentScreenType = ScreenType::Actions;
    // The screen type was set without the menu, so the columns are still those of Persons until
    // they are laid out anew.
    SetColumnPositions();
    struct Case {
        bool rightToLeft;
        int x;
        bool toggles;
    };
    const int w = Shell().ListWidth;
    // 30 pixels from the leading edge toggles and 15 pixels does not. The right to left cases are
    // the same distances measured from the list's right end.
    const Case cases[] = {{false, 30, true}, {false, 15, false}, {true, w - 30, true}, {true, w - 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightToLeft << " x " << c.x);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        // A toggling case leaves the mode at 2, so the starting value 1 is put back; without it
        // the expected 1 or 2 would depend on the case before.
        Settings().ActionsMonthMode = 1;
        // Set again for each press, so that no case relies on what the press before it left in the
        // page state.
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListCanvasMouseDown(c.x, RowY(0));
        EXPECT_EQ(Settings().ActionsMonthMode, c.toggles ? 2 : 1);
    }
}

// Follows a header separator through a whole drag: the press picks it, the move shifts the column
// at once, and the release stores the place in the registry value and in the settings.
TEST_F(CanvasMouseTest, DraggedSeparatorIsStoredAndAppliedBothWays)
{
    const int w = Shell().ListWidth;
    struct Case {
        bool rightToLeft;
        int press, move, release;
        // The stored place is the distance from the leading edge in both directions. Released at w
        // - 130 in a right to left layout, the separator is kept as w - (w - 130) = 130.
        int stored;
    };
    // Separator 1 of Persons stands at 150.
    const Case cases[] = {{false, 151, 120, 120, 120}, {true, w - 152, w - 130, w - 130, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightToLeft);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        // Forgets the place the case before has stored. With an empty set the layout falls back to
        // 150; otherwise the second case would find the separator at 120 and its press would miss
        // it.
        Settings().ListSeparatorX[ScreenType::Persons] = {};
        Shell().CurrentScreenType = ScreenType::Persons;
        SetColumnPositions();
        // The press points of both cases are chosen close to 150, so a changed default width
        // should fail here and not as a puzzling missed drag.
        ASSERT_EQ(ListDrawing().ColumnX[1], 150);
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListCanvasMouseDown(c.press, RowY(0));
        // SeparatorDrag holds the number of the separator being dragged, with 0 for none, which is
        // what the release must leave behind.
        ASSERT_EQ(ListsState().SeparatorDrag, 1);
        ListCanvasMouseMove(c.move, RowY(0));
        EXPECT_EQ(ListDrawing().ColumnX[1], c.stored);
        // Only the release stores the place. The name checked below is 1000 + 20 x 8 + 1 = 1161:
        // Persons uses column set 8, and the separator is number 1.
        ListCanvasMouseUp(c.release, RowY(0));
        EXPECT_EQ(ListsState().SeparatorDrag, 0);
        // "RegSep" and 1000 + 20 x the column set + the separator.
        EXPECT_EQ(GetRegValue(QStringLiteral("RegSep1161")), QString::number(c.stored));
        EXPECT_EQ(Settings().ListSeparatorX[ScreenType::Persons][1], c.stored);
        EXPECT_EQ(ListDrawing().ColumnX[1], c.stored);
    }
}

// The report by categories lays out and keeps its separators in a set of
// its own; the Categories list and the budget status keep theirs.
TEST_F(CanvasMouseTest, TheReportByCategoriesKeepsItsOwnSeparators)
{
    // The set's number fixes the registry name used below: 1000 + 20 x 16 + 1 = 1321.
    constexpr qint32 kReportSet = 16;
    // The two sets get different places for the same separator, so the column position alone tells
    // which set a screen was laid out from: 120 or 200.
    Settings().ListSeparatorX[ScreenType::Categories][1] = 120;
    Settings().ListSeparatorX[kReportSet][1] = 200;
    ChooseMenuItem(QStringLiteral("ReportByCategories"));
    ASSERT_EQ(Shell().CurrentScreenSubType, 2);
    EXPECT_EQ(ListDrawing().ColumnX[1], 200);

    ListPage().BottomBarActive = true;
    // One pixel beside the separator at 200; the press need not hit it exactly to take hold of it.
    ListCanvasMouseDown(201, RowY(0));
    ASSERT_EQ(ListsState().SeparatorDrag, 1);
    ListCanvasMouseMove(180, RowY(0));
    ListCanvasMouseUp(180, RowY(0));
    EXPECT_EQ(GetRegValue(QStringLiteral("RegSep1321")), QStringLiteral("180"));
    // 1081 is separator 1 of set 4, as 1000 + 20 x 4 + 1. The 120 above was put into the settings
    // directly, so a value under this name could only come from the report's drag.
    EXPECT_EQ(GetRegValue(QStringLiteral("RegSep1081")), QString());
    EXPECT_EQ(Settings().ListSeparatorX[kReportSet][1], 180);
    EXPECT_EQ(Settings().ListSeparatorX[ScreenType::Categories][1], 120);
    EXPECT_EQ(ListDrawing().ColumnX[1], 180);

    // Both screens must come back to 120. If the report's drag had leaked into the shared set,
    // they would show 180.
    for (const char* item : {"Categories", "BudgetStatus"}) {
        ChooseMenuItem(QString::fromLatin1(item));
        EXPECT_EQ(ListDrawing().ColumnX[1], 120) << item;
    }
}

}  // namespace

namespace {

// Reads a setting back from the store and not from Settings(), so the tests see whether a change
// was really saved. A failed read is reported by the expectation, but the test goes on with the
// value it got.
qint32 StoredSetting(qint32 defId)
{
    qint32 value = -1;
    EXPECT_TRUE(ReadDefaultLng(defId, value));
    return value;
}

// The scale moves in steps of 100 from 100 upwards and in steps of 10 below it, never under 10,
// and the new value is saved as setting 4 even when it did not change.
TEST_F(CanvasMouseTest, ChartScaleStepsAndIsKept)
{
    // The middle the buttons are drawn around, halves to even.
    const LayoutMetricsState& m = LayoutMetrics();
    // With ListTop 53 and a list bottom of 500, min(480, 300) + 53 = 353, and half of it, 176.5,
    // goes to the even 176. Ordinary rounding would give 177, one pixel off from ChartMiddle().
    const int middle = int(RoundHalfEven((std::min(m.ListBottom - 20, 300) + m.ListTop) / 2.0));
    ASSERT_EQ(middle, ChartMiddle());
    struct Case {
        qint32 from;
        bool up;
        qint32 to;
    };
    // 100 is where the step changes: going up from it gives 200 and going down gives 90. From 20 a
    // step down reaches the floor of 10, where a further step has no effect.
    const Case cases[] = {{100, true, 200}, {100, false, 90}, {90, true, 100}, {200, false, 100},
                          {10, false, 10},  {20, false, 10},  {300, true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : " down"));
        Settings().ViewScalePercent = c.from;
        // The middle line itself belongs to the lower half, so middle steps down and middle - 1
        // steps up.
        ChangeChartScale(c.up ? middle - 1 : middle);
        EXPECT_EQ(Settings().ViewScalePercent, c.to);
        EXPECT_EQ(StoredSetting(4), c.to);
    }
}

// Moves a period by as many months as it covers, so that the new one begins right where the old
// one ended, or ends right before it began.
TEST_F(CanvasMouseTest, PeriodMovesByItsOwnLengthInMonths)
{
    struct Case {
        qint32 screen;
        bool forwards;
        double start, end, newStart, newEnd;
        // The id under which the start is saved; the end has the next one. So 5 and 6 hold the
        // list period, and 7 and 8 the analysis period.
        qint32 startId;
    };
    // January to March is three months and becomes April to June, ending on the 30th: the end goes
    // to the last day of its month and is not moved by a number of days.
    const Case cases[] = {
        {31, true, DateSerial(2026, 1, 1), DateSerial(2026, 3, 31), DateSerial(2026, 4, 1), DateSerial(2026, 6, 30), 5},
        {31, false, DateSerial(2026, 1, 1), DateSerial(2026, 3, 31), DateSerial(2025, 10, 1),
         DateSerial(2025, 12, 31), 5},
        // Twelve months across a year's end, on the analysis period.
        {32, true, DateSerial(2025, 7, 1), DateSerial(2026, 6, 30), DateSerial(2026, 7, 1), DateSerial(2027, 6, 30), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << (c.forwards ? " next" : " previous"));
        Shell().CurrentScreenType = c.screen;
        // Screen 31 moves the list period and screen 32 the analysis period; the id tells the two
        // apart for writing the old dates and for reading the new ones.
        const bool chart = c.startId == 5;
        (chart ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart) = c.start;
        (chart ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd) = c.end;
        // The argument is not a number of months: 5 moves the period back and 100 moves it
        // forwards, whatever its length.
        ShellServices().ShiftPeriod(c.forwards ? 100 : 5);
        EXPECT_EQ(chart ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart, c.newStart);
        EXPECT_EQ(chart ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd, c.newEnd);
        // The store keeps dates as whole day numbers, so the date is cut to an integer before
        // comparing.
        EXPECT_EQ(StoredSetting(c.startId), qint32(c.newStart));
        EXPECT_EQ(StoredSetting(c.startId + 1), qint32(c.newEnd));
    }
}

}  // namespace

namespace {

// The calls of the recorded kinds since the last look, "what" or
// "what:x,y" for the presses handed on with a point.
QStringList HandedOn()
{
    // Calls of a kind that is not in this list are dropped unseen, so a new zone has to be added
    // here before a case can expect it. DrawMonthlyBars is expected by no case, which makes a
    // press that causes it fail.
    static const QStringList kinds = {
        QStringLiteral("DrawChartTopArrow"), QStringLiteral("RedrawChartFrame"), QStringLiteral("YieldsChartClick"),
        QStringLiteral("BarHitTest"),        QStringLiteral("PieHitTest"),       QStringLiteral("CurrencyLinePress"),
        QStringLiteral("SyncListRowNow"),    QStringLiteral("TitleLineClick"),   QStringLiteral("DrawMonthlyBars")};
    QStringList calls;
    for (const RecordedListCall& call : RecordedListCalls()) {
        if (kinds.contains(call.what)) {
            calls << call.what;
        }
    }
    RecordedListCalls().clear();
    return calls;
}

// Presses a point in each zone on several screens. The exact list of calls shows which zone took
// the press and also that no later zone saw it.
TEST_F(CanvasMouseTest, ChartsAndTheLineUnderTheListTakeTheirZonesInOrder)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int w = Shell().ScreenSize.width();
    const int h = Shell().ScreenSize.height();
    const int middle = ChartMiddle();
    // The zones this table relies on lie apart on the started window.
    ASSERT_GT(m.ListTop, 0);
    // The scale buttons reach 15 pixels to either side of the middle. Their band must stay clear
    // of 95 to 130, where the period press at y 110 lands; a middle of 180 passes because 165 is
    // above 130.
    ASSERT_TRUE(middle - 15 > 130 || middle + 15 < 95) << middle;
    // The yields chart is pressed at y 70, which has to lie in the upper half of the window for
    // that case to mean anything.
    ASSERT_GT(h / 2, 70);
    // The lower half's press used below stays clear of the partner page.
    ASSERT_LT(h / 2 + 1, h - 120);
    const int periodY = 110;
    // The line under the list is RowMetrics[3] high and ends at ListBottom; the added 1 puts the
    // press just inside its top.
    const int currencyY = m.ListBottom - m.RowMetrics[3] + 1;
    struct Case {
        const char* name;
        qint32 screen;
        int x, y;
        QStringList calls;
        qint32 scale;      // ViewScalePercent after the press (from 100)
        bool periodMoved;  // the chart period moved forwards or back
        bool rowArmed;
    };
    const QString arrow = QStringLiteral("DrawChartTopArrow");
    // The forecast and bar screens 31, 34 and 35 record the top arrow before anything else, while
    // the pies 32 and 33 do not. At x 15 the scale buttons no longer take the press, so it goes on
    // to the bars.
    const Case cases[] = {
        {"scale up on the forecast", 31, 5, middle - 5, {arrow, QStringLiteral("RedrawChartFrame")}, 200, false, false},
        {"scale down on the bars", 34, 5, middle + 5, {arrow, QStringLiteral("RedrawChartFrame")}, 90, false, false},
        {"scale zone ends at 15", 35, 15, middle, {arrow, QStringLiteral("BarHitTest")}, 100, false, false},
        {"previous period", 31, 5, periodY, {arrow}, 100, true, false},
        {"next period on a pie", 32, w - 5, periodY, {}, 100, true, false},
        {"a bar", 34, 100, middle, {arrow, QStringLiteral("BarHitTest")}, 100, false, false},
        {"a pie", 33, 100, middle, {QStringLiteral("PieHitTest")}, 100, false, false},
        {"the yields chart", 15, 100, 70, {QStringLiteral("YieldsChartClick")}, 100, false, false},
        {"the yields chart's lower half", 15, 100, h / 2 + 1, {}, 100, false, false},
        {"the title line before any chart zone", 31, 5, m.ListTop - 1, {QStringLiteral("TitleLineClick")}, 100, false,
         false},
        // The line under the list hands the press on and the rows follow.
        {"the currency line", ScreenType::Persons, 100, currencyY, {QStringLiteral("CurrencyLinePress")}, 100, false,
         false},
        {"a row of a list", ScreenType::Persons, 100, RowY(2), {}, 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell().CurrentScreenType = c.screen;
        Settings().ViewScalePercent = 100;
        // Both periods start as January 2026, so a move in either direction changes the start
        // date, whichever of the two the screen uses.
        Settings().ListPeriodStart = Settings().AnalysisPeriodStart = DateSerial(2026, 1, 1);
        Settings().ListPeriodEnd = Settings().AnalysisPeriodEnd = DateSerial(2026, 1, 31);
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListsState().ClickedRow = -1;
        timers_.Advance(20000);
        RecordedListCalls().clear();
        ListCanvasMouseDown(c.x, c.y);
        EXPECT_EQ(HandedOn(), c.calls);
        EXPECT_EQ(Settings().ViewScalePercent, c.scale);
        // Screen 31 shows the list period; the other screens are judged by the analysis period.
        const double start = c.screen == 31 ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart;
        // Tells only that the period moved. The direction and the new dates are covered by
        // PeriodMovesByItsOwnLengthInMonths.
        EXPECT_EQ(start != DateSerial(2026, 1, 1), c.periodMoved);
        EXPECT_EQ(AFTimer1Running(), c.rowArmed);
    }
}

// A press on the mark at a row's leading end goes to that mark's handler, while a press at the
// opposite end is an ordinary row press and arms the click.
TEST_F(CanvasMouseTest, RowEndMarksAreHitAtTheMirroredEdges)
{
    const int w = Shell().ListWidth;
    struct Case {
        qint32 screen;
        bool rightToLeft;
        int x;
        QString handedOn;  // empty: the press arms the click
    };
    // The same x changes its meaning with the direction: x 5 hits the mark left to right and
    // misses it right to left, where the mark has moved to w - 5.
    const Case cases[] = {
        {ScreenType::InternetSync, false, 5, QStringLiteral("SyncListRowNow")},
        {ScreenType::InternetSync, false, w - 5, {}},
        {ScreenType::InternetSync, true, w - 5, QStringLiteral("SyncListRowNow")},
        {ScreenType::InternetSync, true, 5, {}},
        {ScreenType::Payments, false, 5, QStringLiteral("PaymentsRowFixClick")},
        {ScreenType::Payments, true, w - 5, QStringLiteral("PaymentsRowFixClick")},
        {ScreenType::Payments, true, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << (c.rightToLeft ? " rtl x " : " x ") << c.x);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        Shell().CurrentScreenType = c.screen;
        Settings().ShowHints = false;
        // The screen was switched without loading a list, so row 2 is given a record and a cursor
        // by hand for the press to work on.
        ListsState().RowRecordID[2] = 7;
        ListsState().RowCursor[2] = 0;
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListsState().ClickedRow = -1;
        timers_.Advance(20000);
        RecordedListCalls().clear();
        ListCanvasMouseDown(c.x, RowY(2));
        // Gathers only the two mark handlers and checks that each was told the pressed row, since
        // the row is what they act on.
        QStringList handed;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == QStringLiteral("SyncListRowNow") || call.what == QStringLiteral("PaymentsRowFixClick")) {
                handed << call.what;
                EXPECT_EQ(call.row, 2);
            }
        }
        EXPECT_EQ(handed, c.handedOn.isEmpty() ? QStringList{} : QStringList{c.handedOn});
        // The two outcomes exclude each other: either the mark's handler is called or the click
        // timer runs, never both and never neither.
        EXPECT_EQ(AFTimer1Running(), c.handedOn.isEmpty());
    }
}

TEST_F(CanvasMouseTest, TheListsBottomEdgeFollowsTheDragAndStaysWhereItIsDropped)
{
    // A live reference: ListBottom read through it changes with each accepted move. The starting
    // value is therefore copied into its own variable first.
    LayoutMetricsState& m = LayoutMetrics();
    OVCanvas& canvas = *Window().MainCanvas;
    const int rowHeight = m.RowMetrics[0];
    const int start = m.ListBottom;
    const int up = start - 2 * rowHeight;
    // Checks that the window is tall enough for the test; the edge may only go where at least two
    // rows still fit above it.
    ASSERT_GE(CalcRowsInHeight(up), 2);
    // Too high: fewer than two rows would fit.
    int tooHigh = m.ListTop + rowHeight;
    ASSERT_LT(CalcRowsInHeight(tooHigh), 2);
    // The middle of button 1. At the bar's first pixel line a black frame is expected here, which
    // shows where the bar was last drawn.
    const int frameX = (ToolbarButtonLeft(1) + ToolbarButtonRight(1)) / 2;
    const qint32 black = Shell().BlackColor;

    ListCanvasMouseDown(100, start);
    ASSERT_TRUE(ListsState().ListBottomDrag);
    ListCanvasMouseMove(100, up);
    EXPECT_EQ(m.ListBottom, up);
    // The start of the drag moves along with each accepted move, so the next move is measured from
    // the edge's present place.
    EXPECT_EQ(ListsState().DragStartY, up);
    // The bar is drawn again at its new top.
    EXPECT_EQ(canvas.Pixel(frameX, up), black);
    ListCanvasMouseMove(100, tooHigh);
    // A move that would leave fewer than two rows is ignored as a whole: the edge stays at the
    // last accepted place and is not pushed to the nearest allowed one.
    EXPECT_EQ(m.ListBottom, up);
    // Back down a row: the band the bar left is painted white.
    const int down = up + rowHeight;
    ListCanvasMouseMove(100, down);
    EXPECT_EQ(m.ListBottom, down);
    // Moving down uncovers the band where the bar stood, and its old black frame must not remain
    // there as a stray line.
    EXPECT_EQ(canvas.Pixel(frameX, up), 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(frameX, down), black);
    ListCanvasMouseUp(100, down);
    EXPECT_FALSE(ListsState().ListBottomDrag);
    EXPECT_EQ(m.ListBottom, down);
    // The page holds one row fewer than before.
    EXPECT_EQ(ListPage().MaxRecInPage, CalcRowsInHeight(down));
    // A drop too high keeps the edge where it was.
    ListCanvasMouseDown(100, down);
    // Released without a move in between, so the release has to apply the two-row limit itself and
    // cannot lean on the check made while moving.
    ListCanvasMouseUp(100, tooHigh);
    EXPECT_EQ(m.ListBottom, down);
}

// Checks the tip texts by screen and button first, then the balloon that the pointer brings up and
// takes away.
TEST_F(CanvasMouseTest, ThePointerOverTheBarShowsTheButtonsTip)
{
    const auto mid = [](int button) { return (ToolbarButtonLeft(button) + ToolbarButtonRight(button)) / 2; };
    struct Case {
        qint32 screen;
        quint8 subMode;
        int button;
        QString tip;  // empty: no tip
    };
    // Button 3 changes its tip with the screen and, on the finance values, with the sub mode: 2
    // has a tip and 6 has none. On the yields comparison button 5 has a tip but button 1 does not.
    const Case cases[] = {
        {ScreenType::Persons, 0, 1, GetResourceText(61, 238)},
        {ScreenType::Persons, 0, 2, GetResourceText(61, 239)},
        {ScreenType::Persons, 0, 3, GetResourceText(100, 108)},
        {ScreenType::Accounts, 0, 3, GetResourceText(100, 101)},
        {ScreenType::Actions, 0, 3, GetResourceText(100, 103)},
        {ScreenType::FinanceValues, 2, 3, GetResourceText(100, 162)},
        {ScreenType::FinanceValues, 6, 3, {}},
        {ScreenType::Payments, 0, 3, {}},
        {ScreenType::Persons, 0, 4, GetResourceText(0, 15)},
        {ScreenType::Persons, 0, 5, GetResourceText(0, 15)},
        {ScreenType::Persons, 0, 6, GetResourceText(61, 242)},
        {ScreenType::Persons, 0, 7, GetResourceText(61, 240)},
        {ScreenType::Persons, 0, 8, GetResourceText(61, 241)},
        {ScreenType::Balances, 0, 1, {}},
        {ShellScreen::YieldsComparison, 0, 5, GetResourceText(61, 296)},
        {ShellScreen::YieldsComparison, 0, 1, {}},
        {ShellScreen::Forecast, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " button " << c.button);
        Shell().CurrentScreenType = c.screen;
        Shell().CurrentScreenSubType = c.subMode;
        EXPECT_EQ(ToolbarTipText(mid(c.button)), c.tip);
    }
    // The texts the bar uses are there to be shown.
    for (const qint32 n : {238, 239, 240, 241, 242, 296}) {
        // GetResourceText gives the expected tips too, so a missing text would compare as empty
        // against empty and pass; this check rules that out.
        EXPECT_FALSE(GetResourceText(61, n).isEmpty()) << n;
    }

    // Moving over the bar puts the balloon over the button; moving away
    // from the tips' screens removes it.
    Shell().CurrentScreenType = ScreenType::Persons;
    // Five pixels below ListBottom, so the pointer is over the buttons and not on the edge that
    // can be dragged.
    const int y = LayoutMetrics().ListBottom + 5;
    ListCanvasMouseMove(mid(7), y);
    // The cast gives null both for a missing window and for one of another class, so the assertion
    // after it covers either case.
    const auto* tip = qobject_cast<const BalloonTip*>(FoundationWidgets().ToolTipWindow.data());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Text(), GetResourceText(61, 240));
    EXPECT_EQ(tip->ToolOwner(), Window().MainCanvas);
    EXPECT_EQ(tip->ToolRect().left(), ToolbarButtonLeft(7));
    EXPECT_EQ(tip->ToolRect().top(), LayoutMetrics().ListBottom);
    // The same point again is filtered out; a new one on a screen without
    // tips removes the balloon.
    Shell().CurrentScreenType = ScreenType::Balances;
    ListCanvasMouseMove(mid(7), y);
    // The screen has changed but the pointer has not, so the balloon stays: a move to the same
    // point is dropped before the tip is worked out again.
    EXPECT_NE(FoundationWidgets().ToolTipWindow.data(), nullptr);
    ListCanvasMouseMove(mid(7) + 1, y);
    EXPECT_EQ(FoundationWidgets().ToolTipWindow.data(), nullptr);
}

// The Balances date of the title line opens its calendar under the date,
// not over the account names at the window's corner.
TEST_F(CanvasMouseTest, TheBalancesCalendarOpensUnderTheDateClicked)
{
    // Has to be set before the popup is asked for, because the test needs the date chosen through
    // the calendar widget.
    Settings().DateSelectionStyle = 1;
    ChooseMenuItem(QStringLiteral("Balances"));
    ASSERT_EQ(Shell().CurrentScreenType, ScreenType::Balances);
    // The left end of the date within the title line, as noted when the title was painted; the
    // page must therefore be on screen first.
    const int dateLeft = ListPage().TitleSelectorBounds[2];
    // With a date at 0, the place under the date could not be told from the window's corner, and
    // the test would prove nothing.
    ASSERT_GT(dateLeft, 0);
    ShowFilterPopup(3);
    const QCalendarWidget& calendar = *Window().AFDatePicker1;
    ASSERT_FALSE(calendar.isHidden());
    EXPECT_EQ(ListsState().DatePickerPurpose, DatePickerPurpose::BalancesDate);
    // Under the title line, from the date's left as far as the window lets
    // the whole calendar show.
    const int room = Shell().ScreenSize.width() - calendar.width();
    ASSERT_GT(room, 0);
    // In a window 1000 wide with a calendar of 300, room is 700: a date at 400 puts the calendar
    // at 399, while a date at 800 is held back to 700.
    EXPECT_EQ(calendar.pos(), QPoint(std::min(dateLeft - 1, room), Shell().HeaderHeight - 1));
}

TEST_F(CanvasMouseTest, AReleaseClosesATipPanelButNoQuestion)
{
    struct Case {
        const char* name;
        bool tip;
        bool closed;
    };
    const Case cases[] = {{"a tip panel", true, true}, {"a question", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tip) {
            ShowNoticePanel(QStringLiteral("A tip"), QStringLiteral("Tip"));
        } else {
            // A pending action makes the panel a question. A release elsewhere must leave it open,
            // or the question would vanish unanswered.
            MessagePanel().PendingMsgAction = QStringLiteral("RS");
            ShowAboutCanvas();
        }
        ASSERT_TRUE(IsAboutCanvasVisible());
        ListCanvasMouseUp(60, RowY(2));
        EXPECT_EQ(!IsAboutCanvasVisible(), c.closed);
        // The question is still open after its release, so the panel is hidden and the pending
        // action cleared by hand before the next case or test.
        HideAboutCanvas();
        MessagePanel().PendingMsgAction.clear();
    }
}

}  // namespace
