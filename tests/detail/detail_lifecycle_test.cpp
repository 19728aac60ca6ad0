// Cancel of the detail window: every child table as before the opening,
// the window hidden, the bottom bar given back, the way back to the screen.
#include "detail_fixture.h"

#include "detail/detail_child_cells.h"
#include "detail/detail_child_lines.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_paint.h"
#include "detail/detail_payment_count.h"
#include "detail/detail_state.h"

#include "datastore/datastore_state.h"
#include "language/language_tables.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"
#include "datastore/table_modules.h"
#include "lookups/lookups_state.h"
#include "shell/frm_main.h"
#include "shell/message_panel.h"
#include "shell/shell_seams.h"
#include "detail/detail_seams.h"
#include "foundation/color_values.h"
#include "foundation/dates.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"

#include <cmath>

#include <gtest/gtest.h>

#include <vector>

namespace db = AFCoreDatabase;

namespace {

// Fixture for cancelling. Tests fill the three child tables through Add, take pictures of them
// with Rows, and compare the pictures after the window closes. SetUp empties the tables, and tests
// that loop over several cases call ClearTables again themselves, because SetUp runs once for a
// whole test.
class LifecycleTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        ClearTables();
    }

    // Empties child tables 1 to 3 and puts the pages back to a known state. The ASSERT inside
    // needs a void function and leaves just this helper when it fails; the calling test goes on.
    void ClearTables()
    {
        for (int kind : {1, 2, 3}) {
            db::Handle h = 0;
            ASSERT_TRUE(OpenChildTable(kind, h));
            db::DeleteAllRecords(h);
            db::CloseDatabase(h);
        }
        // Page 1 becomes the current page, and pages 1 to 3 stand unscrolled with room for six
        // rows of 27 pixels: 60 to 60 + 162 = 222. A case that scrolled or moved to another page
        // would otherwise hand its state on to the next one.
        DetailState().DetailFocus[1] = 1;
        for (int page = 1; page <= 3; ++page) {
            Page(page).ScrollOffset = 0;
            Page(page).Top = 60;
            Page(page).Bottom = 60 + 6 * 27;
        }
    }

    // Appends one record through its own handle, closed again before returning, so a test never
    // holds a child table open while the code under test works on it.
    void Add(int kind, const db::Record& record)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenChildTable(kind, h));
        db::AddNew(h);
        db::WriteRecord(h, record);
        db::UpdateRecord(h);
        db::CloseDatabase(h);
    }

    // Reads a whole child table in its record order as pairs of record ID and contents. Because
    // the ID is part of the pair, two pictures are equal only if the same records are still there;
    // a row deleted and written again under another ID would show as a difference.
    std::vector<std::pair<qint32, db::Record>> Rows(int kind)
    {
        std::vector<std::pair<qint32, db::Record>> rows;
        db::Handle h = 0;
        EXPECT_TRUE(OpenChildTable(kind, h));
        db::MoveFirst(h);
        while (!db::IsEOF(h)) {
            db::Record r;
            db::ReadRecord(h, r);
            rows.emplace_back(db::CurrentRecordID(h), r);
            db::MoveNext(h);
        }
        db::CloseDatabase(h);
        return rows;
    }

    // Gives three owners the same set of lines: two in table 1 and one each in tables 2 and 3.
    // Owners 5 and 9 lie on either side of the wanted one, so a cancel that reaches beyond its own
    // record is noticed. The fourth value of table 1 differs by owner and line, for example 47 and
    // 57 for owner 7.
    void SeedOtherOwnersAnd(qint32 owner)
    {
        for (qint32 o : {5, owner, 9}) {
            Add(1, {o, qint16(1), qint16(0), qint32(40 + o), 10.0, 1.0f, qint32(0), qint32(0), qint32(0)});
            Add(1, {o, qint16(2), qint16(0), qint32(50 + o), 20.0, 1.0f, qint32(0), qint32(0), qint32(0)});
            Add(2, {o, qint16(1), qint16(0), qint32(3), 10.0, qint32(0), qint32(0), qint32(0)});
            Add(3, {o, qint16(1), qint16(0), 45000.0, 45100.0, 10.0, qint32(0), qint32(0), qint32(0)});
        }
    }
};

// Takes a picture of all three tables, opens and edits a record's lines, cancels, and expects the
// pictures to match again. The cases cover an owner with lines of its own and an owner with none,
// on the action screen and on the category screen.
TEST_F(LifecycleTest, CancelLeavesEveryChildTableAsBeforeTheOpening)
{
    const struct {
        const char* name;
        qint32 screen;
        quint8 mode;
        qint32 owner;
        bool withLines;
    } cases[] = {
        {"edited action", 3, 1, 7, true},
        {"new action", 3, 2, 0, false},
        {"edited category", 4, 1, 7, true},
        {"category without lines", 4, 1, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTables();
        // For a case without lines the middle owner is 8, so neither the new action (0) nor
        // category 12 owns a row, while the tables still hold other owners' rows that must
        // survive.
        SeedOtherOwnersAnd(c.withLines ? c.owner : 8);
        const auto before1 = Rows(1);
        const auto before2 = Rows(2);
        const auto before3 = Rows(3);
        SetScreen(c.screen);
        DetailState().DetailMode = c.mode;
        // The owner goes into the action buffer and the category buffer alike, so one loop body
        // serves both screens.
        Lookups().ScreenRecordBuffer.Action.ActionID = c.owner;
        DataStore().CategoryBuffer.CategoryID = c.owner;
        Window().DetailedCanvas->show();

        // The opening builds the pages (an empty line for a record without
        // lines), then the user edits a line and adds one.
        const int page = c.screen == 3 ? 1 : 3;
        BuildDetailCells(page, c.owner);
        if (c.screen == 3) {
            BuildDetailCells(2, c.owner);
        }
        DetailState().DetailFocus[1] = qint16(page);
        const int firstLineCell = page == 1 ? 246 : 244;
        const int amountCell = page == 1 ? firstLineCell + 1 : firstLineCell + 2;
        Fld(amountCell).Text = QStringLiteral("77");
        // Setting the cell's text changes just the field table; this call carries the new amount
        // into the child table, which gives the cancel something to undo.
        WriteChangeToDB(1, amountCell);
        if (c.withLines) {
            AddChildRow(page, Fld(firstLineCell).LinkID);
        }
        // Proves that the edit reached the table. Without this check the comparisons below would
        // also pass if nothing had been written at all.
        ASSERT_NE(Rows(c.screen == 3 ? 1 : 3), c.screen == 3 ? before1 : before3);

        CancelDetailedWindow();
        // Tables the case did not edit are compared too, since undoing one page must not disturb
        // the others.
        EXPECT_EQ(Rows(1), before1);
        EXPECT_EQ(Rows(2), before2);
        EXPECT_EQ(Rows(3), before3);
        EXPECT_FALSE(Window().DetailedCanvas->isVisible());
        EXPECT_TRUE(ListPage().BottomBarActive);
        EXPECT_FALSE(DetailState().ThirdButtonShown);
    }
}

// Three cancels in a row on one window: with a return screen set, with none, and with one that a
// newly shown screen has made out of date. The order matters, as each part starts from the state
// the previous one left.
TEST_F(LifecycleTest, CancelGoesBackToTheScreenItCameFrom)
{
    SetScreen(9);
    ListPage().ReturnScreen = 4;
    DetailState().DetailReturnSubMode = 1;
    Window().DetailedCanvas->show();
    CancelDetailedWindow();
    EXPECT_EQ(Shell().CurrentScreenType, 4);
    EXPECT_EQ(Shell().CurrentScreenSubType, 1);

    // Without a return screen the screen stays.
    ListPage().ReturnScreen = 0;
    SetScreen(2);
    Window().DetailedCanvas->show();
    CancelDetailedWindow();
    EXPECT_EQ(Shell().CurrentScreenType, 2);

    // A screen shown since forgets where an earlier window came from.
    ListPage().ReturnScreen = 4;
    // Show, unlike the SetScreen used above, has to drop the return screen. If the 4 survived, the
    // cancel would end on screen 4 instead of staying on 2.
    Show(2);
    Window().DetailedCanvas->show();
    CancelDetailedWindow();
    EXPECT_EQ(Shell().CurrentScreenType, 2);
}

// Goes through the shell's service entry instead of calling the function directly, so it fails if
// that entry is not connected to the real cancel. The one line belongs to owner 0, the ID a new
// action has here, and must be gone afterwards.
TEST_F(LifecycleTest, CancelIsWhatTheShellCallsToCloseTheWindow)
{
    SetScreen(3);
    DetailState().DetailMode = 2;
    Lookups().ScreenRecordBuffer.Action.ActionID = 0;
    Add(1, {0, qint16(1), qint16(1), qint32(40), 10.0, 1.0f, qint32(0), qint32(0), qint32(0)});
    Window().DetailedCanvas->show();
    ShellServices().CancelDetailedWindow();
    EXPECT_TRUE(Rows(1).empty()) << "the new action's work copy is gone";
    EXPECT_FALSE(Window().DetailedCanvas->isVisible());
}

}  // namespace

namespace {

// Fixture for opening the window. It replaces two services with recorders: armed_ collects the
// switching of the text change handling, presses_ the field presses. A press is therefore noted
// but not carried out, and tests clear both lists before the opening they want to look at.
class OpeningTest : public DetailTest {
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        FillLists();
        ShellServices().SetTextChangeArmed = [this](bool armed) { armed_.push_back(armed); };
        DetailServices().PressDetailField = [this](int index, int x, int y) { presses_.push_back({index, x, y}); };
    }
    // Puts one category in list 1 and one account in list 2, the least that lets a new record be
    // opened. Clearing first makes it repeatable, so a test that emptied a list can call it again
    // without getting duplicates.
    void FillLists()
    {
        Window().PopupList(1).clear();
        Window().PopupList(1).addItem(QStringLiteral("Food"), 40);
        Window().PopupList(2).clear();
        Window().PopupList(2).addItem(QStringLiteral("Bank"), 21);
    }
    struct Press {
        int index;
        int x;
        int y;
        // The defaulted comparison lets a test check index and position of a press in one
        // EXPECT_EQ.
        bool operator==(const Press&) const = default;
    };
    std::vector<bool> armed_;
    std::vector<Press> presses_;
};

// Checks the bare code first, then the same refusal through the real opening. A code has a meaning
// only together with its screen: missing accounts give 2 for an action or a payment but 1 for a
// balance.
TEST_F(OpeningTest, PreconditionsOfANewRecordGiveTheirCodeAndWriteNothing)
{
    const struct {
        const char* name;
        qint32 screen;
        quint8 sub;
        bool categories;
        bool accounts;
        qint32 paymentsAccount;
        int code;
    } cases[] = {
        {"action without categories", 3, 0, false, true, 21, 1},
        {"action without accounts", 3, 0, true, false, 21, 2},
        {"card charge without a charging card", 3, 2, true, true, 21, 10},
        {"balance without accounts", 6, 0, true, false, 21, 1},
        {"payment without accounts", 9, 0, true, false, 21, 2},
        {"payment of all accounts", 9, 0, true, true, 0, 3},
        {"account", 1, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen, c.sub);
        if (!c.categories) {
            Window().PopupList(1).clear();
        }
        if (!c.accounts) {
            Window().PopupList(2).clear();
        }
        ListPage().PaymentsAccount = c.paymentsAccount;
        EXPECT_EQ(CheckNewRecordAllowed(false), c.code);
        EXPECT_FALSE(Window().AboutCanvas->isVisible()) << "only the code without the show flag";
        // The row with code 0 stops after the check, because its opening would succeed and there
        // is no refusal to look at.
        if (c.code != 0) {
            presses_.clear();
            OpenNewRecordWindow();
            EXPECT_TRUE(Window().AboutCanvas->isVisible()) << "the reason's message";
            EXPECT_FALSE(Window().DetailedCanvas->isVisible());
            EXPECT_TRUE(presses_.empty());
            CloseMessagePanel();
        }
        // Refills whichever list this row emptied, so that the next row fails for its own reason
        // alone.
        FillLists();
    }
}

// Opens a new record per screen and looks at the single press that follows. The expected arming is
// off and then on again, once each, so the opening fills its fields with the text change handling
// switched off.
TEST_F(OpeningTest, ANewRecordOpensItsFirstField)
{
    const struct {
        const char* name;
        qint32 screen;
        quint8 entryKind;
        int firstField;  // -1 the first category line of an action
    } cases[] = {
        {"account", 1, 1, 128},
        {"category", 4, 1, 198},
        {"person", 8, 1, 235},
        {"action", 3, 1, -1},
        {"transfer", 3, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen, 0);
        DetailState().ActionEntryKind = c.entryKind;
        presses_.clear();
        armed_.clear();
        OpenNewRecordWindow();
        EXPECT_EQ(DetailState().DetailMode, 2);
        EXPECT_EQ(DetailState().DetailFocus[1], 0);
        EXPECT_TRUE(Window().DetailedCanvas->isVisible());
        EXPECT_EQ(armed_, (std::vector<bool>{false, true}));
        ASSERT_EQ(presses_.size(), 1u);
        if (c.firstField < 0) {
            // The 202 below is worked out for rows of 27 pixels; with another row height the test
            // stops here rather than report a wrong position.
            ASSERT_EQ(FoundationUi().EditRowHeight, 27);
            // 27 + 6.5 x 27 = 202.5, a half taken to the even neighbour.
            EXPECT_EQ(presses_[0], (Press{-1, 50, 202}));
        } else {
            // The field is read after the opening, when the layout has placed it. Its Top counts
            // from the page, so the page's own Top is added, and the press lands two pixels inside
            // the field's corner.
            const DetailField& f = Fld(c.firstField);
            EXPECT_EQ(presses_[0], (Press{c.firstField, f.Left + 2, f.Top + Page(0).Top + 2}));
        }
        CancelDetailedWindow();
    }
    SaveCanvasPicture(QStringLiteral("new_transfer.png"));
}

// Focus and page start at 5 and 2, so the zeros expected afterwards must come from the opening
// itself. The bottom bar is inactive while the window is open; a cancel gives it back.
TEST_F(OpeningTest, AnEditOpensOnTheFirstPageWithTheRecordsFields)
{
    SetScreen(1);
    Window().DetailedCanvas->hide();
    DetailState().DetailFocus = {5, 2};
    OpenDetailWindow();
    EXPECT_EQ(DetailState().DetailMode, 1);
    EXPECT_EQ(DetailState().DetailFocus, (std::array<qint16, 2>{0, 0}));
    EXPECT_EQ(Page(1).ScrollOffset, 0);
    EXPECT_TRUE(Window().DetailedCanvas->isVisible());
    EXPECT_FALSE(ListPage().BottomBarActive);
    SaveCanvasPicture(QStringLiteral("edit_account.png"));
}

// Calls the placing service directly on a screen of 364 x 343, with sizes chosen around the
// rounding and around the limit of the button bar. Row one: x = (364 - 350) / 2 = 7 and y = 143 /
// 2 = 71.5, giving 72; a width of 351 gives 6.5 and so 6.
TEST_F(OpeningTest, TheWindowIsCentredOrPutUnderTheButtonBar)
{
    Shell().ScreenSize = QSize(364, 343);
    const struct {
        bool buttonBar;
        int width;
        int height;
        bool keyboard;
        QRect expected;
    } cases[] = {
        {false, 350, 200, true, QRect(7, 72, 350, 200)},  // 143 / 2, a half to the even neighbour
        {false, 351, 201, false, QRect(6, 71, 351, 201)},
        {true, 350, 305, true, QRect(7, 38, 350, 305)},    // fits under the 38-pixel header
        {true, 350, 306, false, QRect(7, 18, 350, 306)},   // does not: centred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        Settings().ShowButtonBar = c.buttonBar;
        DetailServices().PlaceDetailCanvas(c.width, c.height, c.keyboard);
        EXPECT_EQ(Window().DetailedCanvas->geometry(), c.expected);
    }
}

// The list's bottom is measured inside the main canvas, which is moved down by 24, so a new
// record's window has to end at 280 + 24 = 304 on the form. An edit of the same screen stays
// centred.
TEST_F(OpeningTest, ANewRecordsWindowEndsAtTheBottomOfTheListArea)
{
    Settings().ShowButtonBar = false;
    LayoutMetrics().ListBottom = 280;
    Window().MainCanvas->move(0, 24);
    SetScreen(8);
    // No screen has the type -1, so the remembered type cannot match and the window's size is not
    // taken over from an earlier opening.
    DetailState().RememberedScreenType = -1;
    OpenDetailWindow();
    const int height = Window().DetailedCanvas->height();
    EXPECT_EQ(Window().DetailedCanvas->y(), int(RoundHalfEven((Shell().ScreenSize.height() - height) / 2.0)))
        << "an edit keeps the place the sizing gave it";
    CancelDetailedWindow();

    OpenNewRecordWindow();
    const QRect placed = Window().DetailedCanvas->geometry();
    EXPECT_EQ(placed.y() + placed.height(), 280 + 24);
    CancelDetailedWindow();
}

// Sized once per screen type, the window is placed again when the drawing
// area has changed since: maximised, it stands in the middle of the list
// area's width, its bottom on the list's bottom.
TEST_F(OpeningTest, AMaximisedWindowPlacesTheDetailWindowAgain)
{
    // A first opening at normal size supplies the width that both later openings must keep: the
    // window is moved, not stretched.
    SetScreen(8);
    OpenNewRecordWindow();
    const int width = Window().DetailedCanvas->width();
    CancelDetailedWindow();
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowNoState}) {
        SCOPED_TRACE(state == Qt::WindowMaximized ? "maximised" : "normal again");
        Window().setWindowState(state);
        // Qt may apply a change of window state after the call returns, so the new sizes are read
        // once events have settled.
        Settle();
        SetScreen(8);
        OpenNewRecordWindow();
        const QRect placed = Window().DetailedCanvas->geometry();
        EXPECT_EQ(placed.width(), width);
        EXPECT_EQ(placed.x(), int(RoundHalfEven((Shell().ScreenSize.width() - width) / 2.0)));
        // QRect::bottom() is y + height - 1, hence the added 1; this is the same bottom edge as
        // y() + height() in the test above.
        EXPECT_EQ(placed.bottom() + 1, LayoutMetrics().ListBottom + Window().MainCanvas->y());
        SaveWindowPicture(state == Qt::WindowMaximized ? QStringLiteral("detail_maximised.png")
                                                       : QStringLiteral("detail_normal_again.png"));
        CancelDetailedWindow();
    }
}

TEST_F(OpeningTest, TheTitleStripGetsItsCloseBox)
{
    for (const bool newRecord : {false, true}) {
        SCOPED_TRACE(newRecord);
        SetScreen(2);
        // Wipes the canvas so that pixels of the previous pass cannot stand in for a box that was
        // not drawn. Both ways of opening have to draw it.
        DetailCanvas().Cls();
        newRecord ? OpenNewRecordWindow() : OpenDetailWindow();
        const int w = DetailCanvas().MyWidth();
        ASSERT_EQ(FoundationUi().EditRowHeight, 27);
        // The square's top is (27 - 15) / 2 = 6; its diagonals cross at its middle.
        EXPECT_EQ(DetailCanvas().Pixel(w - 12, 7), RGB(255, 255, 255));
        // The middle row is 6 + 7 = 13. The next probe lies six pixels left of and six above this
        // one, so it is on a diagonal, while the white probe above sits between the two diagonals.
        EXPECT_EQ(DetailCanvas().Pixel(w - 12, 13), RGB(0, 0, 0));
        EXPECT_EQ(DetailCanvas().Pixel(w - 18, 7), RGB(0, 0, 0));
        CancelDetailedWindow();
    }
}

// Shows which rows are read again through the reload service and which are not: a negative ID is a
// computed balance whose values come from the selected row, and an option row needs no reading. ID
// and cursor are taken over even when the reload fails.
TEST_F(OpeningTest, TheSelectedRecordIsReadForEditing)
{
    const struct {
        const char* name;
        qint32 screen;
        qint32 selectedId;
        bool reloads;      // the seam is asked
        bool reloadOk;
        bool result;
    } cases[] = {
        {"computed balance row", 9, -4, false, false, true},
        {"payment row", 9, 12, true, true, true},
        {"gone record", 1, 12, true, false, false},
        {"option row", ShellScreen::Options, 7, false, false, true},
        {"action", 3, 15, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreen(c.screen, 4);
        ListPage().SelectedRecordID = c.selectedId;
        ListPage().SelectedCursor = 1;
        int reloads = 0;
        DetailServices().ReloadSelectedRecord = [&] {
            ++reloads;
            return c.reloadOk;
        };
        DetailServices().SelectedBalanceRow = [] { return std::pair<double, double>{46000, -250.5}; };
        // Known values in the balance buffer show whether it was written: BalanceInfo turns 0 for
        // the computed row and must stay 3 for the others.
        Lookups().ScreenRecordBuffer.Balance = BalanceRecord{1, 2, 3};
        EXPECT_EQ(LoadSelectedRecordForEdit(), c.result);
        EXPECT_EQ(reloads, c.reloads ? 1 : 0);
        EXPECT_EQ(DetailState().DetailRecordID, c.selectedId);
        EXPECT_EQ(DetailState().DetailCursor, 1);
        // The sub-screen was set to 4 above; loading an action puts it back to 0, the other
        // screens keep it.
        EXPECT_EQ(Shell().CurrentScreenSubType, c.screen == 3 ? 0 : 4);
        const BalanceRecord& b = Lookups().ScreenRecordBuffer.Balance;
        if (c.selectedId < 0) {
            EXPECT_EQ(double(b.Date), 46000);
            EXPECT_EQ(b.Balance, -250.5);
            EXPECT_EQ(b.BalanceInfo, 0);
        } else {
            EXPECT_EQ(b.BalanceInfo, 3) << "a record row leaves the balance buffer alone";
        }
    }
}

// The handling of text changes must be switched on again on the failing path as well, so the same
// pair is expected whether or not the record could be read.
TEST_F(OpeningTest, EditOfAGoneRecordOpensNothing)
{
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable);
        SetScreen(2);
        ListPage().SelectedRecordID = 3;
        DetailServices().ReloadSelectedRecord = [readable] { return readable; };
        Window().DetailedCanvas->hide();
        armed_.clear();
        EditSelectedRecord();
        EXPECT_EQ(Window().DetailedCanvas->isVisible(), readable);
        EXPECT_EQ(armed_, (std::vector<bool>{false, true}));
        if (readable) {
            EXPECT_EQ(DetailState().DetailMode, 1);
            CancelDetailedWindow();
        }
    }
}

// Runs one opened action through several counts. The last date is the first one moved on by count
// - 1 months: 3 payments from 31 January end on 31 March, 13 end on 31 January 2027. For 0 or 1
// the last date's text is left untouched.
TEST_F(OpeningTest, TheNumberOfPaymentsDecidesTheLastPaymentsDate)
{
    SetScreen(3);
    DetailState().ActionEntryKind = 1;
    OpenNewRecordWindow();
    const QString first = FormatDate(DateSerial(2026, 1, 31));
    const struct {
        const char* payments;
        qint32 group;
        qint32 recurrence;
        bool countShown;   // field 9
        bool lastShown;    // field 69
        qint32 label;      // screen text of label 66
        double last;
    } cases[] = {
        {"1", 5, 1, false, false, 141, 0},
        {"0", 5, 1, false, false, 141, 0},
        {"3", 5, 1, true, true, 17, DateSerial(2026, 3, 31)},
        {"2", 5, 1, true, true, 17, DateSerial(2026, 3, 3)},  // 31 February rolls into March
        {"13", 5, 1, true, true, 17, DateSerial(2027, 1, 31)},
        {"3", 5, 2, true, false, 17, DateSerial(2026, 3, 31)},  // another recurrence hides the dates
        {"3", 1, 1, true, false, 17, DateSerial(2026, 3, 31)},  // so does another group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payments << " group " << c.group << " recurrence " << c.recurrence);
        Fld(7).Text = QString::fromLatin1(c.payments);
        Fld(20).Code = c.group;
        Fld(61).Code = c.recurrence;
        // The fields are set afresh for each row, since the call may have rewritten them; the word
        // in field 69 can survive only if no date was written over it.
        Fld(67).Text = first;
        Fld(69).Text = QStringLiteral("unchanged");
        ApplyNumberOfPayments(false);
        EXPECT_EQ(Fld(9).Visible != 0, c.countShown);
        EXPECT_EQ(Fld(69).Visible != 0, c.lastShown);
        EXPECT_EQ(Fld(67).Visible != 0, c.group == 5 && c.recurrence == 1);
        EXPECT_EQ(Fld(66).Text, GetScreenText(c.label));
        EXPECT_EQ(Fld(67).Text, first) << "placed again, its date kept";
        // A 0 in the table stands for no date expected.
        EXPECT_EQ(Fld(69).Text, c.last == 0 ? QStringLiteral("unchanged") : FormatDate(c.last));
    }
    CancelDetailedWindow();
}


}  // namespace

namespace {

// Fixture that writes actions straight into the Actions table, filling just the two columns by
// position that the question about repeating payments depends on here: 0 for the ID and 8 for the
// special value.
class EditPaymentTest : public DetailTest {
protected:
    void AddAction(qint32 id, quint8 special)
    {
        db::Handle h = 0;
        ASSERT_TRUE(OpenTableByNumber(TableNumber::Actions, h, OpenModeReadWrite));
        db::AddNew(h);
        db::SetField(h, 0, id);
        db::SetField(h, 8, special);
        ASSERT_TRUE(db::UpdateRecord(h));
        db::CloseDatabase(h);
    }
};

// Action 31 has the special value 2 and counts as repeating, 32 with 1 does not; 0 is no action
// and 99 is not in the table. Cursor 1 with action 31 separates the two checks: the action is
// still reported as repeating, yet the window opens without asking.
TEST_F(EditPaymentTest, APaymentOfARepeatingActionAsksBeforeTheWindowOpens)
{
    AddAction(31, 2);
    AddAction(32, 1);
    const struct {
        qint32 action;
        quint8 cursor;
        bool asks;
    } cases[] = {{31, 0, true}, {32, 0, false}, {0, 0, false}, {31, 1, false}, {99, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " cursor " << int(c.cursor));
        SetScreen(9);
        Lookups().ScreenRecordBuffer.Payment.ActionID = c.action;
        DetailState().DetailCursor = c.cursor;
        // Hiding the window and clearing the pending action undo what the previous row left, so
        // both results below belong to this opening.
        Window().DetailedCanvas->hide();
        MessagePanel().PendingMsgAction.clear();
        EXPECT_EQ(IsRecurringPaymentAction(), c.action == 31);
        OpenEditWindow();
        EXPECT_EQ(MessagePanel().PendingMsgAction == QStringLiteral("SA"), c.asks);
        EXPECT_EQ(Window().AboutCanvas->isVisible(), c.asks);
        EXPECT_EQ(Window().DetailedCanvas->isVisible(), !c.asks) << "the window opens at once otherwise";
        if (c.asks) {
            // Closes the question, because a panel still visible would make the next row look as
            // if it had asked too.
            CloseMessagePanel();
        }
    }
}

}  // namespace
