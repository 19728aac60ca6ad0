// Choosing rows with presses timed on the manual timer source: one press
// selects after 250 ms and opens the row menu, a second press or a double
// click in time opens the record instead, a popup left open closes after
// 10 s; the row menu's commands and where it opens.
#include "program_fixture.h"

#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/row_selection.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "language/fonts_state.h"
#include "language/language_state.h"
#include "shell/frm_main.h"
#include "shell/popup_rows.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <QListWidget>
#include <QTest>

#include <cmath>

namespace {

namespace db = AFCoreDatabase;

class RowSelectionTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    void SetUp() override
    {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(OpenPersonsDatabase(OpenModeReadWrite));
        const db::Handle h = DataStore().PersonsHandle;
        for (int id = 1; id <= 4; ++id) {
            ASSERT_TRUE(db::AddNew(h));
            db::SetField(h, 0, id * 10);
            db::SetField(h, 4, QStringLiteral("Person %1").arg(id));
            ASSERT_TRUE(db::UpdateRecord(h));
        }
        ClosePersonsDatabase();
        ChooseMenuItem(QStringLiteral("Persons"));
        ASSERT_GE(ListPage().RowsPainted, 4);
        RecordedListCalls().clear();
    }

    // The calls of one kind since the last look, as "what:row".
    QStringList Calls(const QString& what)
    {
        QStringList calls;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == what) {
                calls << QStringLiteral("%1:%2").arg(what).arg(what == QStringLiteral("OpenEditWindow") ? call.recordId
                                                                                                       : call.row);
            }
        }
        return calls;
    }

    qint32 RowId(int row) const { return ListsState().RowRecordID[std::size_t(row)]; }
};

TEST_F(RowSelectionTest, PressesSelectOrOpenByTheirTiming)
{
    struct Press {
        qint64 afterMs;  // advanced before the press
        int row;
    };
    struct Case {
        const char* name;
        QList<Press> presses;
        bool doubleClick;
        int selectedRow;  // -1: nothing selected
        int openedRow;    // -1: nothing opened
        int menus;
    };
    const Case cases[] = {
        {"one press", {{0, 1}}, false, 1, -1, 1},
        {"two presses within 250 ms", {{0, 2}, {249, 2}}, false, -1, 2, 0},
        {"two presses 250 ms apart", {{0, 2}, {250, 2}}, false, 2, -1, 2},
        {"presses on two rows", {{0, 1}, {100, 3}}, false, 3, -1, 1},
        {"press then double click", {{0, 1}}, true, -1, 1, 0},
        {"double click with nothing pending", {}, true, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListPage().SelectedCount = 0;
        ListsState().ClickedRow = -1;
        timers_.Advance(20000);
        RecordedListCalls().clear();
        for (const Press& p : c.presses) {
            timers_.Advance(p.afterMs);
            PressOnListRow(p.row, 1);
        }
        if (c.doubleClick) {
            MainCanvasDblClick();
        }
        // Nothing happens before the wait is over.
        EXPECT_TRUE(Calls(QStringLiteral("ShowRowMenuList")).size() <= (c.menus > 1 ? 1 : 0));
        timers_.Advance(kClickWaitMs);
        EXPECT_FALSE(AFTimer1Running());
        EXPECT_EQ(ListPage().SelectedCount, c.selectedRow >= 0 ? 1 : 0);
        if (c.selectedRow >= 0) {
            EXPECT_EQ(ListPage().SelectedRecordID, RowId(c.selectedRow));
            EXPECT_EQ(ListPage().SelectedRow, c.selectedRow);
        }
        EXPECT_EQ(Calls(QStringLiteral("ShowRowMenuList")).size(), c.menus);
        const QStringList opened = Calls(QStringLiteral("OpenEditWindow"));
        EXPECT_EQ(opened, c.openedRow >= 0 ? QStringList{QStringLiteral("OpenEditWindow:%1").arg(RowId(c.openedRow))}
                                           : QStringList{});
        // A selected row is highlighted once; the menu does not select again.
        EXPECT_EQ(Calls(QStringLiteral("InvertListRow")).count(QStringLiteral("InvertListRow:%1").arg(c.selectedRow)),
                  c.selectedRow >= 0 ? 1 : 0);
    }
}

TEST_F(RowSelectionTest, SelectionMovesHighlightAndEnablesTheMenuButtons)
{
    SetToolbarButtonState(4, 2);
    SetToolbarButtonState(5, 2);
    PressOnListRow(1, 1);
    timers_.Advance(kClickWaitMs);
    EXPECT_EQ(ListPage().ToolbarButtonStates[4], 0);
    EXPECT_EQ(ListPage().ToolbarButtonStates[5], 0);
    RecordedListCalls().clear();
    PressOnListRow(2, 1);
    timers_.Advance(kClickWaitMs);
    // The old row's highlight removed, the new row's drawn.
    EXPECT_EQ(Calls(QStringLiteral("InvertListRow")),
              (QStringList{QStringLiteral("InvertListRow:1"), QStringLiteral("InvertListRow:2")}));
    EXPECT_EQ(ListPage().SelectedCount, 1);
    DecreaseSelectedCount();
    EXPECT_EQ(ListPage().SelectedCount, 0);
    EXPECT_EQ(ListPage().ToolbarButtonStates[4], 2);
}

TEST_F(RowSelectionTest, PopupLeftOpenClosesAfterTenSecondsAndReleasesItsButton)
{
    PressOnListRow(1, 1);
    timers_.Advance(kClickWaitMs);
    ASSERT_TRUE(AFTimer2Running());
    EXPECT_EQ(Window().PopupListCode, kRowMenuCode);
    // A button's own popup: the command menu of button 5.
    Window().PopupListCode = 8000;
    SetToolbarButtonState(5, 1);
    Window().LS[0]->show();
    timers_.Advance(kPopupOpenMs - 1);
    EXPECT_TRUE(Window().LS[0]->isVisible());
    // The click timer runs beside it.
    PressOnListRow(2, 1);
    EXPECT_TRUE(AFTimer1Running());
    EXPECT_TRUE(AFTimer2Running());
    timers_.Advance(1);
    EXPECT_FALSE(Window().LS[0]->isVisible());
    EXPECT_FALSE(AFTimer2Running());
    EXPECT_EQ(ListPage().ToolbarButtonStates[5], 0);
    EXPECT_EQ(Window().PopupListCode, 8000);
}

TEST_F(RowSelectionTest, RowMenuCommandsFollowTheScreen)
{
    const auto commands = [](int row) {
        QList<qint32> ids;
        for (const auto& [text, id] : RowMenuItems(row)) {
            ids << id;
        }
        return ids;
    };
    struct Case {
        qint32 screen;
        QList<qint32> ids;
    };
    const Case cases[] = {
        {ScreenType::Persons, {1, 9, 18, 0, 2}},
        {ScreenType::Accounts, {1, 9, 15, 0, 2}},
        {ScreenType::Vendors, {1, 9, 18, 0, 2}},
        {ScreenType::Actions, {1, 9, 23, 0, 2}},
        {ScreenType::Balances, {1, 15}},
        {ScreenType::MyFavorites, {1, 9, 0, 2}},
        {ScreenType::InternetSync, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Shell().CurrentScreenType = c.screen;
        EXPECT_EQ(commands(1), c.ids);
    }
    // A repeating action may also be ended; favourites of kinds 2 to 5 have
    // their own command.
    ListServices().GetSelectedSpecialID = [] { return qint32(2); };
    Shell().CurrentScreenType = ScreenType::Actions;
    EXPECT_EQ(commands(1), (QList<qint32>{1, 9, 23, 10, 0, 2}));
    ListServices().FavoritesKind = [] { return qint32(3); };
    Shell().CurrentScreenType = ScreenType::MyFavorites;
    EXPECT_EQ(commands(1), (QList<qint32>{1, 9, 17, 0, 2}));
    // The texts are those of section 255 and the separator is 21 underscores.
    const auto items = RowMenuItems(1);
    EXPECT_EQ(items.first().first, Language().UITexts[92]);
    EXPECT_EQ(items[3].first, QString(21, QLatin1Char('_')));
    EXPECT_TRUE(RowMenuItems(52).isEmpty());
}

TEST_F(RowSelectionTest, RowMenuOpensDownwardsOrUpwardsAndFitsItsWidth)
{
    const int bottom = Shell().WorkHeight;
    struct Case {
        int y;
        int height;
        int top;
    };
    const Case cases[] = {
        {50, 100, 50},
        {bottom - 40, 100, bottom - 140},
        // No room above either: from the canvas top.
        {60, bottom + 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(PlaceRowMenuTop(c.y, c.height), c.top);
    }
    Fonts().TemplateWidths[3] = 20;
    const auto width = [](const QString& text) {
        return FitPopupListWidth({{text, 1}, {QString(40, QLatin1Char('_')), 0}});
    };
    EXPECT_EQ(width(QStringLiteral("ab")), 80);
    EXPECT_EQ(width(QString(20, QLatin1Char('x'))), 126);
    EXPECT_EQ(width(QString(200, QLatin1Char('x'))), int(std::lround(0.9 * Shell().ListWidth)));
}

}  // namespace

TEST_F(RowSelectionTest, APressOnTheRunningProgramsCanvasSelectsTheRowUnderIt)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int row = 2;
    const QPoint at(40, m.ListTop + row * m.RowMetrics[0] + m.RowMetrics[0] / 2);
    QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(Window().MainCanvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(ListPage().SelectedCount, 0);
    timers_.Advance(kClickWaitMs);
    EXPECT_EQ(ListPage().SelectedCount, 1);
    EXPECT_EQ(ListPage().SelectedRow, row);
    EXPECT_EQ(ListPage().SelectedRecordID, RowId(row));
}
