// Choosing rows with presses timed on the manual timer source: one press
// selects after 250 ms and opens the row menu, a second press or a double
// click in time opens the record instead, a popup left open closes after
// 10 s; the row menu's commands and where it opens.
#include "program_fixture.h"

#include "lists/canvas_mouse.h"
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

// Tests here run against a started program with a Persons list on screen. Time passes only through
// timers_.Advance, so a wait ends exactly when a test says so, and the effects are read back from
// the recorded list calls and the shared page state.
class RowSelectionTest : public StartedProgramTest {
protected:
    void InstallLayers() override { InstallListServices(); }

    // Stores four persons through the table itself and only then opens the list by its menu item,
    // so the list finds them already written. Field 0 gets 10, 20, 30 and 40, values that cannot
    // be mistaken for the row numbers 0 to 3.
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
        // The tests press rows 1 to 3, so at least four rows, counted from 0, must have been
        // painted.
        ASSERT_GE(ListPage().RowsPainted, 4);
        // Opening the list has made calls of its own; they are dropped so that a test counts only
        // what its presses cause.
        RecordedListCalls().clear();
    }

    // The calls of one kind since the last look, as "what:row".
    QStringList Calls(const QString& what)
    {
        QStringList calls;
        for (const RecordedListCall& call : RecordedListCalls()) {
            if (call.what == what) {
                // For OpenEditWindow the number after the colon is the record's ID, not its row,
                // so it has to be compared with RowId(row).
                calls << QStringLiteral("%1:%2").arg(what).arg(what == QStringLiteral("OpenEditWindow") ? call.recordId
                                                                                                       : call.row);
            }
        }
        return calls;
    }

    // The index is not checked here, so the row must be one that the list has filled.
    qint32 RowId(int row) const { return ListsState().RowRecordID[std::size_t(row)]; }
};

TEST_F(RowSelectionTest, PressesSelectOrOpenByTheirTiming)
{
    struct Press {
        // Counted from the press before it, not from the start of the case.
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
    // The wait is 250 ms. A second press on the same row at 249 ms finds the first still pending
    // and opens the record. At 250 ms the first has already selected row 2 and shown its menu, so
    // the second starts a new wait and shows a second menu. A press on row 3 while row 1 is
    // pending replaces it, so only row 3 is selected.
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
        // Cases share one running program. The selection and pending row are reset, then 20 s
        // pass, longer than both the click wait and the popup's 10 s, so no timer of the last case
        // runs into this one. The calls are cleared last, as those timers may have recorded some.
        ListPage().SelectedCount = 0;
        ListsState().ClickedRow = -1;
        timers_.Advance(20000);
        RecordedListCalls().clear();
        for (const Press& p : c.presses) {
            // Time moves before the press, so a wait ending at this very moment is over first.
            // That is what makes 250 ms count as apart.
            timers_.Advance(p.afterMs);
            PressOnListRow(p.row, 1);
        }
        // No time passes between the last press and the double click, so a press of this case is
        // still pending. Without one there is no row to open and nothing happens.
        if (c.doubleClick) {
            MainCanvasDblClick();
        }
        // Nothing happens before the wait is over.
        EXPECT_TRUE(Calls(QStringLiteral("ShowRowMenuList")).size() <= (c.menus > 1 ? 1 : 0));
        // Runs out the wait of the last press, if one is still pending.
        timers_.Advance(kClickWaitMs);
        EXPECT_FALSE(AFTimer1Running());
        EXPECT_EQ(ListPage().SelectedCount, c.selectedRow >= 0 ? 1 : 0);
        // The selected row and ID are not reset between cases, so they mean something only when a
        // selection is expected; a count of 0 is what tells that there is none.
        if (c.selectedRow >= 0) {
            EXPECT_EQ(ListPage().SelectedRecordID, RowId(c.selectedRow));
            EXPECT_EQ(ListPage().SelectedRow, c.selectedRow);
        }
        EXPECT_EQ(Calls(QStringLiteral("ShowRowMenuList")).size(), c.menus);
        const QStringList opened = Calls(QStringLiteral("OpenEditWindow"));
        // The whole list is compared, so opening the record twice would fail too.
        EXPECT_EQ(opened, c.openedRow >= 0 ? QStringList{QStringLiteral("OpenEditWindow:%1").arg(RowId(c.openedRow))}
                                           : QStringList{});
        // A selected row is highlighted once; the menu does not select again.
        EXPECT_EQ(Calls(QStringLiteral("InvertListRow")).count(QStringLiteral("InvertListRow:%1").arg(c.selectedRow)),
                  c.selectedRow >= 0 ? 1 : 0);
    }
}

TEST_F(RowSelectionTest, SelectionMovesHighlightAndEnablesTheMenuButtons)
{
    // Both buttons start in state 2, so the 0 found after the press must come from the selection.
    SetToolbarButtonState(4, 2);
    SetToolbarButtonState(5, 2);
    PressOnListRow(1, 1);
    timers_.Advance(kClickWaitMs);
    EXPECT_EQ(ListPage().ToolbarButtonStates[4], 0);
    EXPECT_EQ(ListPage().ToolbarButtonStates[5], 0);
    // Drops the highlight call of the first selection, leaving just the two that moving it makes.
    RecordedListCalls().clear();
    PressOnListRow(2, 1);
    timers_.Advance(kClickWaitMs);
    // The old row's highlight removed, the new row's drawn.
    EXPECT_EQ(Calls(QStringLiteral("InvertListRow")),
              (QStringList{QStringLiteral("InvertListRow:1"), QStringLiteral("InvertListRow:2")}));
    EXPECT_EQ(ListPage().SelectedCount, 1);
    // Giving up the last selected row puts button 4 back into state 2.
    DecreaseSelectedCount();
    EXPECT_EQ(ListPage().SelectedCount, 0);
    EXPECT_EQ(ListPage().ToolbarButtonStates[4], 2);
}

// The popup's timer was started by the row menu and keeps running while the popup code is changed
// to a button's menu. What gets released at the end therefore depends on the code at that moment,
// not on the one the timer started with.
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
    // Stops 1 ms short of the limit. The press that follows must not restart the popup's timer, or
    // the last 1 ms below would not close the list.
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
    // The code outlives the popup, so it does not tell whether a popup is open.
    EXPECT_EQ(Window().PopupListCode, 8000);
}

TEST_F(RowSelectionTest, RowMenuCommandsFollowTheScreen)
{
    // Keeps only the command IDs, in menu order. An ID of 0 is the separator line.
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
    // Only the screen type is changed, without opening that screen; the menu's commands are chosen
    // from it and the services' answers.
    Shell().CurrentScreenType = ScreenType::Actions;
    EXPECT_EQ(commands(1), (QList<qint32>{1, 9, 23, 10, 0, 2}));
    ListServices().FavoritesKind = [] { return qint32(3); };
    Shell().CurrentScreenType = ScreenType::MyFavorites;
    EXPECT_EQ(commands(1), (QList<qint32>{1, 9, 17, 0, 2}));
    // The texts are those of section 255 and the separator is 21 underscores.
    const auto items = RowMenuItems(1);
    // Compared with the loaded language's text rather than fixed words, so the check does not
    // depend on the language.
    EXPECT_EQ(items.first().first, Language().UITexts[92]);
    EXPECT_EQ(items[3].first, QString(21, QLatin1Char('_')));
    // Row 52 lies far beyond the four persons and gives an empty menu.
    EXPECT_TRUE(RowMenuItems(52).isEmpty());
}

TEST_F(RowSelectionTest, RowMenuOpensBesideThePressDownwardsOrUpwardsAndFitsItsWidth)
{
    const int canvasTop = MainCanvasTopInWindow();
    ASSERT_GT(canvasTop, 0);
    // Work height counts from the canvas, while the menu is placed in window coordinates, so the
    // canvas's top is added.
    const int bottom = Shell().WorkHeight + canvasTop;
    const int lw = Shell().ListWidth;
    // The side is decided by the middle of the screen, not of the list. The cases press at half -
    // 10 and half + 5 to fall just on either side of it.
    const int half = Shell().ScreenSize.width() / 2;
    const int lh = LayoutMetrics().ListTextHeight;
    const int margin = LayoutMetrics().ListMargin;
    ASSERT_GT(lh, 0);
    struct Case {
        const char* name;
        int pressX, y, count, width;
        QRect placed;
    };
    // Full height is the count times the text height plus one margin. Near the bottom only 10
    // pixels are left below the press, so the menu ends at the press and its top is y less that
    // height. With 200 lines neither way fits, and it fills the space from the canvas top to the
    // bottom.
    const Case cases[] = {
        {"left half: from the press", 10, canvasTop + 50, 3, 100, {10, canvasTop + 50, 100, 3 * lh + margin}},
        {"left half, too wide: ends at the list's edge", half - 10, canvasTop + 50, 3, half + 40,
         {lw - half - 40, canvasTop + 50, half + 40, 3 * lh + margin}},
        {"right half: ends at the press", lw - 20, canvasTop + 50, 3, 100,
         {lw - 120, canvasTop + 50, 100, 3 * lh + margin}},
        {"right half, too wide: from 0", half + 5, canvasTop + 50, 3, half + 50,
         {0, canvasTop + 50, half + 50, 3 * lh + margin}},
        {"wider than the list", 10, canvasTop + 50, 3, lw + 30, {0, canvasTop + 50, lw, 3 * lh + margin}},
        {"near the bottom: upwards", 10, bottom - 10, 3, 100, {10, bottom - 10 - 3 * lh - margin, 100, 3 * lh + margin}},
        {"no room either way: from the canvas top, cut", 10, canvasTop + 60, 200, 100,
         {10, canvasTop, 100, bottom - canvasTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The horizontal position is taken from the shared click state; only y is passed.
        ListsState().LastClickX = c.pressX;
        EXPECT_EQ(PlaceRowMenu(c.y, c.count, c.width), c.placed);
    }
    Fonts().TemplateWidths[3] = 20;
    // Texts 6 pixels a letter.
    ListServices().PopupTextWidth = [](const QString& text) { return 6 * int(text.size()); };
    const auto width = [](const QString& text) {
        return FitPopupListWidth({{text, 1}, {QString(40, QLatin1Char('_')), 0}});
    };
    // Two letters measure 12 pixels and get the minimum of 80, twenty letters measure 120 and get
    // 126, and 200 letters measure 1200 and are cut to nine tenths of the list. The separator's 40
    // underscores would measure 240, so the 80 also shows that it is not counted.
    EXPECT_EQ(width(QStringLiteral("ab")), 80);
    EXPECT_EQ(width(QString(20, QLatin1Char('x'))), 126);
    EXPECT_EQ(width(QString(200, QLatin1Char('x'))), int(std::lround(0.9 * Shell().ListWidth)));
}

TEST_F(RowSelectionTest, DiagnosticCommandsJoinTheMenuOnlyForTheirSetting)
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
        qint32 recordId;
        const char* debug;
        QList<qint32> ids;
    };
    // Setting "6" adds commands 31 to 33 on the system status screen, for records 9 and 16 but not
    // 10 or 15, and "5" adds 34 before the separator on Persons and Vendors. Neither has an effect
    // on the other's screens. Record 7 gets no menu at all.
    const Case cases[] = {
        {ShellScreen::SystemStatus, 9, "", {16}},
        {ShellScreen::SystemStatus, 9, "6", {16, 31, 32, 33}},
        {ShellScreen::SystemStatus, 16, "6", {16, 31, 32, 33}},
        {ShellScreen::SystemStatus, 10, "6", {16}},
        {ShellScreen::SystemStatus, 15, "6", {16}},
        {ShellScreen::SystemStatus, 7, "6", {}},
        {ShellScreen::SystemStatus, 9, "5", {16}},
        {ScreenType::Persons, 10, "5", {1, 9, 18, 34, 0, 2}},
        {ScreenType::Persons, 10, "6", {1, 9, 18, 0, 2}},
        {ScreenType::Vendors, 10, "5", {1, 9, 18, 34, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " row " << c.recordId << " DebugText " << c.debug);
        Shell().CurrentScreenType = c.screen;
        Settings().DebugText = QString::fromLatin1(c.debug);
        // The settings screens keep their lines' rows in the page state.
        ListsState().RowRecordID[1] = c.recordId;
        // The leading 0 stands for row 0, so that the ID belongs to row 1, the row asked for
        // below.
        ListPage().RowRecordIds = {0, c.recordId};
        EXPECT_EQ(commands(1), c.ids);
    }
    // Their fixed wordings.
    Shell().CurrentScreenType = ShellScreen::SystemStatus;
    Settings().DebugText = QStringLiteral("6");
    ListPage().RowRecordIds = {0, 9};
    const auto items = RowMenuItems(1);
    // Must hold before the items are read by index.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1].first, QStringLiteral("Reverse all"));
    EXPECT_EQ(items[2].first, QStringLiteral("ASCII all"));
    EXPECT_EQ(items[3].first, QStringLiteral("Unicode all"));
}

TEST_F(RowSelectionTest, OnlyAPaymentAndABankLineOfOpenStatesMatch)
{
    struct Case {
        int a, b;
        bool matches;
    };
    // The order of the two matters: 1 with 0 matches, 0 with 1 does not. In these cases a match
    // has 1 or 6 first and 0, 3, 4 or 5 second.
    const Case cases[] = {{1, 0, true}, {6, 3, true},  {6, 5, true},  {1, 4, true},  {0, 1, false},
                          {6, 6, false}, {1, 1, false}, {2, 0, false}, {6, 2, false}, {3, 6, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsMatchingStatusPair(c.a, c.b), c.matches) << c.a << "," << c.b;
    }
}

TEST_F(RowSelectionTest, TheRowMenuIsShownInTheFirstPopupListUntilItsTimeIsUp)
{
    QListWidget& list = *Window().LS[0];
    // The simulated press is given no x, so the place the menu opens at is set by hand.
    ListsState().LastClickX = 30;
    PressOnListRow(2, 1);
    timers_.Advance(kClickWaitMs);
    ASSERT_TRUE(list.isVisible());
    const auto items = RowMenuItems(2);
    // Stops the test on a different count, since the loop uses the same index for both lists.
    ASSERT_EQ(list.count(), items.size());
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.item(i)->text(), items[i].first) << i;
        EXPECT_EQ(Window().PopupList(0).itemData(i), items[i].second) << i;
    }
    const int rowHeight = LayoutMetrics().RowMetrics[0];
    // The menu opens at the middle of the pressed row. Rows count from 0, so the middle of row 2
    // is 2.5 row heights below the list's top; with rows of 20 pixels that is 50. The canvas's
    // offset turns it into window coordinates.
    const int y = int(std::lround(2.5 * rowHeight + MainCanvasTopInWindow() + LayoutMetrics().ListTop - 1));
    EXPECT_EQ(list.geometry(), PlaceRowMenu(y, int(items.size()), FitPopupListWidth(items)));
    // Taken while the menu is still open; the next step closes it.
    SaveWindowPicture(QStringLiteral("lists_row_menu.png"));
    timers_.Advance(kPopupOpenMs);
    EXPECT_FALSE(list.isVisible());

    // A press on the canvas that closes the menu stops its timer too: the
    // command menu opened after it keeps its button pressed.
    PressOnListRow(3, 1);
    timers_.Advance(kClickWaitMs);
    ASSERT_TRUE(list.isVisible());
    // One pixel above the first row, so the press lands on the canvas but on no row.
    ListCanvasMouseDown(10, LayoutMetrics().ListTop - 1);
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(AFTimer2Running());
    Window().PopupListCode = 8000;
    SetToolbarButtonState(5, 1);
    // A timer left over from the row menu would end within this time and set the button back to 0,
    // as it does when a popup runs out its time.
    timers_.Advance(kPopupOpenMs);
    EXPECT_EQ(ListPage().ToolbarButtonStates[5], 1);
}

}  // namespace

// Sends real mouse events to the canvas widget, so the way from a pixel to a row is covered as
// well, which the tests that name a row directly skip.
TEST_F(RowSelectionTest, APressOnTheRunningProgramsCanvasSelectsTheRowUnderIt)
{
    const LayoutMetricsState& m = LayoutMetrics();
    const int row = 2;
    // Aims at the vertical middle of row 2, so that rounding at a row's edge cannot pick its
    // neighbour.
    const QPoint at(40, m.ListTop + row * m.RowMetrics[0] + m.RowMetrics[0] / 2);
    QTest::mousePress(Window().MainCanvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(Window().MainCanvas, Qt::LeftButton, {}, at);
    // Press and release alone select nothing; the selection comes when the click wait ends.
    EXPECT_EQ(ListPage().SelectedCount, 0);
    timers_.Advance(kClickWaitMs);
    EXPECT_EQ(ListPage().SelectedCount, 1);
    EXPECT_EQ(ListPage().SelectedRow, row);
    EXPECT_EQ(ListPage().SelectedRecordID, RowId(row));
}
