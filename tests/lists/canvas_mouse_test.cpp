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
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/registry.h"
#include "foundation/ui_state.h"
#include "language/language_state.h"
#include "shell/list_drawing.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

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
