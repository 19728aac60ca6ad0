// Presses on the list canvas go to the first zone that takes them: the
// title line, the bottom bar and its top edge, the header row, the rows;
// a header separator dragged and dropped is stored and applied.
#include "program_fixture.h"

#include "lists/canvas_mouse.h"
#include "lists/draw_loop.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/row_painting.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/settings_store.h"
#include "foundation/dates.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "shell/list_drawing.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace {

namespace db = AFCoreDatabase;

class CanvasMouseTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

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
        ASSERT_EQ(ListPage().RowsPainted, 5);
        ListPage().BottomBarActive = true;
        RecordedListCalls().clear();
    }

    void TearDown() override
    {
        FoundationUi().RightToLeftLayout = false;
        StartedProgramTest::TearDown();
    }

    int RowY(int row) const { return LayoutMetrics().ListTop + row * LayoutMetrics().RowMetrics[0] + 3; }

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

TEST_F(CanvasMouseTest, EachPressGoesToTheFirstZoneThatTakesIt)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int newButton = (ToolbarButtonLeft(3) + ToolbarButtonRight(3)) / 2;
    struct Case {
        const char* name;
        int x, y;
        QStringList calls;
        int armedRow;  // -1: no click armed
        bool bottomDrag;
    };
    const Case cases[] = {
        // The title line never selects a row.
        {"title line", 100, m.ListTop - 1, {QStringLiteral("TitleLineClick")}, -1, false},
        {"a row", 100, RowY(2), {}, 2, false},
        {"the bar's top edge", 100, m.ListBottom, {}, -1, true},
        {"the bar", newButton, m.ListBottom + 3, {QStringLiteral("NewRecordFromToolbar")}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListsState().ClickedRow = -1;
        ListsState().ListBottomDrag = false;
        timers_.Advance(20000);
        ReleaseToolbarButton(3);
        RecordedListCalls().clear();
        ListCanvasMouseDown(c.x, c.y);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(AFTimer1Running(), c.armedRow >= 0);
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

TEST_F(CanvasMouseTest, HeaderTogglesTheActionsOrderOnlyAwayFromTheLeadingEdge)
{
    Shell().CurrentScreenType = ScreenType::Actions;
    SetColumnPositions();
    struct Case {
        bool rightToLeft;
        int x;
        bool toggles;
    };
    const int w = Shell().ListWidth;
    const Case cases[] = {{false, 30, true}, {false, 15, false}, {true, w - 30, true}, {true, w - 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightToLeft << " x " << c.x);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        Settings().ActionsMonthMode = 1;
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListCanvasMouseDown(c.x, RowY(0));
        EXPECT_EQ(Settings().ActionsMonthMode, c.toggles ? 2 : 1);
    }
}

TEST_F(CanvasMouseTest, DraggedSeparatorIsStoredAndAppliedBothWays)
{
    const int w = Shell().ListWidth;
    struct Case {
        bool rightToLeft;
        int press, move, release;
        int stored;
    };
    // Separator 1 of Persons stands at 150.
    const Case cases[] = {{false, 151, 120, 120, 120}, {true, w - 152, w - 130, w - 130, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightToLeft);
        FoundationUi().RightToLeftLayout = c.rightToLeft;
        Settings().ListSeparatorX[ScreenType::Persons] = {};
        Shell().CurrentScreenType = ScreenType::Persons;
        SetColumnPositions();
        ASSERT_EQ(ListDrawing().ColumnX[1], 150);
        ListPage().RowsPainted = 5;
        ListPage().BottomBarActive = true;
        ListCanvasMouseDown(c.press, RowY(0));
        ASSERT_EQ(ListsState().SeparatorDrag, 1);
        ListCanvasMouseMove(c.move, RowY(0));
        EXPECT_EQ(ListDrawing().ColumnX[1], c.stored);
        ListCanvasMouseUp(c.release, RowY(0));
        EXPECT_EQ(ListsState().SeparatorDrag, 0);
        // "RegSep" and 1000 + 20 x the column set + the separator.
        EXPECT_EQ(GetRegValue(QStringLiteral("RegSep1161")), QString::number(c.stored));
        EXPECT_EQ(Settings().ListSeparatorX[ScreenType::Persons][1], c.stored);
        EXPECT_EQ(ListDrawing().ColumnX[1], c.stored);
    }
}

}  // namespace

namespace {

qint32 StoredSetting(qint32 defId)
{
    qint32 value = -1;
    EXPECT_TRUE(ReadDefaultLng(defId, value));
    return value;
}

TEST_F(CanvasMouseTest, ChartScaleStepsAndIsKept)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int middle = (std::min(m.ListBottom - 20, 300) + m.ListTop) / 2;
    struct Case {
        qint32 from;
        bool up;
        qint32 to;
    };
    const Case cases[] = {{100, true, 200}, {100, false, 90}, {90, true, 100}, {200, false, 100},
                          {10, false, 10},  {20, false, 10},  {300, true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up" : " down"));
        Settings().ViewScalePercent = c.from;
        ChangeChartScale(c.up ? middle - 1 : middle);
        EXPECT_EQ(Settings().ViewScalePercent, c.to);
        EXPECT_EQ(StoredSetting(4), c.to);
    }
}

TEST_F(CanvasMouseTest, PeriodMovesByItsOwnLengthInMonths)
{
    struct Case {
        qint32 screen;
        bool forwards;
        double start, end, newStart, newEnd;
        qint32 startId;
    };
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
        const bool chart = c.startId == 5;
        (chart ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart) = c.start;
        (chart ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd) = c.end;
        ShellServices().ShiftPeriod(c.forwards ? 100 : 5);
        EXPECT_EQ(chart ? Settings().ListPeriodStart : Settings().AnalysisPeriodStart, c.newStart);
        EXPECT_EQ(chart ? Settings().ListPeriodEnd : Settings().AnalysisPeriodEnd, c.newEnd);
        EXPECT_EQ(StoredSetting(c.startId), qint32(c.newStart));
        EXPECT_EQ(StoredSetting(c.startId + 1), qint32(c.newEnd));
    }
}

}  // namespace
