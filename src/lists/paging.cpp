/*
 * Moves the lists from page to page by means of anchors: for each cursor, the ID and position of
 * the record its page starts at. A draw leaves the anchors of the following page, so going forward
 * copies them and draws again, while going back walks the tables from the current anchors and
 * counts visible records. Payments merges two cursors, payments and balances, by date; the other
 * screens walk cursor 0 alone. The walking helpers need open tables and, on Payments, both record
 * buffers up to date, because the choice of cursor compares the buffers. The page commands open
 * and close the tables around their walks and only then ask for a redraw.
 */
#include "lists/paging.h"

#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_filters.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/tree_walk.h"
#include "lists/visible_count.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/error_report.h"
#include "language/language_state.h"
#include "lookups/lookups_state.h"
#include "money/rates.h"
#include "shell/list_drawing.h"
#include "shell/screen_switching.h"
#include "shell/settings_screens.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <optional>

namespace db = AFCoreDatabase;

namespace {

constexpr int kActionTimeField = 1;
constexpr int kVendorFatherField = 2;
constexpr double kNoDate = 17899;

qint32 Screen()
{
    return Shell().CurrentScreenType;
}

bool IsSettingsScreen()
{
    return Screen() == ShellScreen::Options || Screen() == ShellScreen::SystemStatus;
}

std::size_t Slot(int cursor)
{
    return std::size_t(cursor);
}

int FirstCursor()
{
    return ListsState().FirstCursor;
}

// The last cursor is included in the loops: FirstCursor 0 with CursorCount 2 gives 1, so cursors 0
// and 1 are visited.
int LastCursor()
{
    return ListsState().FirstCursor + ListsState().CursorCount - 1;
}

// An anchor the table no longer holds (a save, a sync or a handheld deleted
// its record): the record now at its position, else the top.
void GoToLostAnchor(db::Handle h, int cursor, const QString& where)
{
    // The error code is read before another move is tried on the handle, so that it still
    // describes the failed search.
    ErrorReport(where, 0, QStringLiteral("Code ") + QString::number(db::LastError(h)), QString());
    const qint32 index = ListsState().PageStartIndex[Slot(cursor)];
    if (index < 0 || !db::GoToRecordIndex(h, index)) {
        db::MoveFirst(h);
    }
}

// The cursor on its page anchor. The anchor's remembered position is tried
// first: finding a record by its identifier needs the table's identifier
// index, which the store gives up while the table is closed between pages.
bool GoToPageAnchor(db::Handle h, int cursor)
{
    const ListsStateRecord& st = ListsState();
    const qint32 id = st.PageStartID[Slot(cursor)];
    const qint32 index = st.PageStartIndex[Slot(cursor)];
    // A position alone proves nothing, since records may have come or gone, so the ID found there
    // must match. A position of -1, as ShowPreviousPage stores, skips straight to the search by
    // ID.
    if (id > 0 && index >= 0 && db::GoToRecordIndex(h, index) && db::CurrentRecordID(h) == id) {
        return true;
    }
    return db::GoToRecordID(h, id);
}

// A backward walk over two cursors is finished only when both have run out; one exhausted cursor
// just leaves the other to supply the rest.
bool AllAtStart()
{
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        if (!ListsState().CursorAtStart[Slot(c)]) {
            return false;
        }
    }
    return true;
}

// Each cursor one record before its anchor (its last record when it was
// empty), the record read into the buffer.
void PlaceCursorsBeforeAnchors()
{
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        const db::Handle h = CursorTable()[Slot(c)];
        ListsStateRecord& st = ListsState();
        // An empty cursor had no records left for the page, so the whole of its table lies before
        // it and the walk back begins at its last record. A cursor without a table counts as being
        // at its start.
        if (st.CursorEmpty[Slot(c)] || h == 0) {
            if (h != 0) {
                db::MoveLast(h);
            }
        } else if (!GoToPageAnchor(h, c)) {
            GoToLostAnchor(h, c, QStringLiteral("MovePageAnchorBack"));
            db::MovePrevious(h);
        } else {
            db::MovePrevious(h);
        }
        st.CursorAtStart[Slot(c)] = h == 0 || db::IsBOF(h) || db::IsEOF(h);
        if (!st.CursorAtStart[Slot(c)]) {
            // ChoosePreviousCursor compares the dates in the buffers, so each cursor with a record
            // must have it read before the walk begins.
            ReadListRecord(quint8(c));
        }
    }
}

// The record of the cursor a walk stands on passes when it is not deleted
// and the filters take it.
bool CursorRecordVisible(quint8 cursor)
{
    const db::Handle h = CursorTable()[cursor];
    ++ListsState().RecordsVisited;
    // The deleted mark is tested first, so the filters are not run on a deleted record, though it
    // still counts as visited.
    return (db::RecordAttributes(h) & db::AttrDeleted) == 0 && RecordPassesFilter(cursor, false);
}

// The transaction table held open for one page command, so that its
// repeated walks do not reopen it; a hold already in place is kept as it is.
class ActionsHold {
public:
    ActionsHold()
        : mine_(Screen() == ScreenType::Actions && !DataStore().ActionsOpenedForScreen)
    {
        if (mine_) {
            OpenActionsForScreen();
        }
    }
    ~ActionsHold()
    {
        // Only the object that opened the table closes it. ShowLastPage can therefore call
        // MovePageAnchorBack, whose own hold ends first, and still keep its table open.
        if (mine_) {
            CloseActionsForScreen();
        }
    }
    // A copy would carry the same mine_ and close the table a second time.
    ActionsHold(const ActionsHold&) = delete;
    ActionsHold& operator=(const ActionsHold&) = delete;

private:
    // Settled once at construction, so the closing does not depend on which screen is current by
    // then.
    bool mine_;
};

}  // namespace

void SetToolbarButtonState(int button, int state)
{
    if (button < 1 || button > 8) {
        return;
    }
    quint8& stored = ListPage().ToolbarButtonStates[std::size_t(button)];
    // The face is redrawn only on a real change, and the new state is stored before the painter is
    // called with both the old and the new one.
    if (stored != quint8(state)) {
        const int old = stored;
        stored = quint8(state);
        ListServices().DrawToolbarButtonFace(button, old, state);
    }
}



void ShowFirstPage()
{
    if (IsSettingsScreen()) {
        SettingsPageCommand(1);
        return;
    }
    ListsStateRecord& st = ListsState();
    if (Screen() == ScreenType::Payments) {
        // The running balance and the pending balance row were carried over from the page shown
        // before; kept, they would leak into the first row of this one.
        st.RunningBalanceSet = false;
        st.PendingBalanceRow = false;
        st.PageOfMonth = 1;
    }
    DisablePrevPageButtons();
    RefreshList(ListStartMode::FromTop, DrawListMode::Paint);
    if (Screen() == ScreenType::Payments) {
        ShellServices().RedrawTitleLine();
    }
}

void PreviousPageCommand()
{
    // Settings screens have no list anchors. Their page commands go out as numbers instead: 1
    // first, 2 previous, 7 next and 8 last.
    if (IsSettingsScreen()) {
        SettingsPageCommand(2);
        return;
    }
    ShowPreviousPage();
}

void NextPageCommand()
{
    if (IsSettingsScreen()) {
        SettingsPageCommand(7);
        return;
    }
    ReloadCurrentPage(DrawListMode::Paint);
}

void LastPageCommand()
{
    if (IsSettingsScreen()) {
        SettingsPageCommand(8);
        return;
    }
    ShowLastPage(true);
}

// Copies what the last draw left behind, so one draw must lie between two calls; a second call
// without it gives the same page again.
void AdvanceAnchorsToNextPage()
{
    ListsStateRecord& st = ListsState();
    const bool descending = IsListDescending();
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        st.PageStartID[Slot(c)] = st.NextPageID[Slot(c)];
        // A descending list is walked towards the table's start, so there it is the start mark,
        // not the end mark, that says nothing is left for the next page.
        st.CursorEmpty[Slot(c)] = descending ? st.CursorAtStart[Slot(c)] : st.CursorAtEnd[Slot(c)];
        st.PageStartIndex[Slot(c)] = st.NextPageIndex[Slot(c)];
    }
    if (Screen() == ScreenType::Actions) {
        st.PageStartActionTime = st.NextPageActionTime;
    }
    // A new page, even where its anchors are those of a page that showed
    // only a balance row.
    st.DrawnPaymentsPage.valid = false;
}

// Despite its name this goes one page forward: the anchors are advanced before the draw. WalkOnly
// and the other non-painting modes leave the previous-page buttons as they are.
void ReloadCurrentPage(quint8 outputMode)
{
    ListsStateRecord& st = ListsState();
    // Kept from before the draw, which may move the shown month; the comparison at the end needs
    // the old values.
    const quint8 month = st.ShownMonth;
    const int year = st.ShownYear;
    AdvanceAnchorsToNextPage();
    if (outputMode == DrawListMode::Paint) {
        EnablePrevPageButtons();
    }
    RefreshList(ListStartMode::FromAnchors, outputMode);
    if (Screen() == ScreenType::Payments) {
        // A page drawn into a dashboard grid leaves the screen's title alone.
        if (outputMode != DrawListMode::GridRow) {
            ShellServices().RedrawTitleLine();
        }
        // Page 2 of March followed by more of March becomes page 3; if the draw has gone on to
        // April, the count starts again at 1.
        st.PageOfMonth = st.ShownMonth == month && st.ShownYear == year ? st.PageOfMonth + 1 : 1;
    }
}

// Takes one of four ways. A descending list is walked the opposite way to find the new first row,
// Payments goes by month and page of the month, a tree is stepped back by its own walk, and other
// lists move their anchors by one page of rows.
void ShowPreviousPage()
{
    ListsStateRecord& st = ListsState();
    if (IsListDescending()) {
        const ActionsHold hold;
        quint8 mode = ListStartMode::FromAnchors;
        // One row more than a page, because the walk begins on the current anchor itself. With
        // MaxRecInPage 20 and data from row 0, row 0 is the current first record and row 20 the
        // first record of the page wanted.
        DrawList(mode, DrawListMode::WalkOnly, ListPage().MaxRecInPage + 1);
        const int k = ListPage().RowsPainted;
        quint8 back = ListStartMode::FromAnchors;
        // Must be read before the marks are cleared below; it tells whether newer records remain
        // beyond the new page.
        const bool walkedToEnd = st.CursorAtEnd[0];
        if (k < 1 || k <= FirstDataRow()) {
            st.CursorAtEnd[0] = false;
            st.CursorAtStart[0] = false;
            back = ListStartMode::FromTop;
            DrawListBackward(back, DrawListMode::Paint);
            DisablePrevPageButtons();
        } else {
            st.PageStartID[0] = st.RowRecordID[std::size_t(k - 1)];
            // The rows keep IDs and dates but no positions, so the position is marked unknown and
            // the anchor is found by time or ID instead.
            st.PageStartIndex[0] = -1;
            st.PageStartActionTime = st.RowDate[std::size_t(k - 1)];
            st.CursorAtEnd[0] = false;
            st.CursorAtStart[0] = false;
            st.CursorEmpty[0] = false;
            DrawListBackward(back, DrawListMode::Paint);
            if (walkedToEnd) {
                DisablePrevPageButtons();
            }
        }
    } else if (Screen() == ScreenType::Payments) {
        // On the first page of a month, going back leaves the month, so the title is redrawn as
        // well; within a month only the page number drops.
        if (st.PageOfMonth < 2) {
            ShellServices().ShowPaymentsMonth(3, kNoDate);
            ShellServices().RedrawTitleLine();
        } else {
            --st.PageOfMonth;
            ShellServices().ShowPaymentsMonth(1, kNoDate);
        }
    } else if (IsTreeScreen()) {
        MoveTreeAnchorBack(DataRowsPerPage());
    } else {
        MovePageAnchorBack(DataRowsPerPage(), true);
    }
    // Only a state of 1 goes back to 0; any other state the button has by now is left alone.
    if (ListPage().ToolbarButtonStates[2] == 1) {
        SetToolbarButtonState(2, 0);
    }
}

// Walks back from the current anchors and makes each visible record among the first n rows the
// anchor of its cursor, so the last one taken starts the new page. With n = 3 the third visible
// record found becomes the anchor and a fourth only proves that something lies above. Without
// redraw the caller gets the moved anchors and the updated buttons, but no new drawing.
void MovePageAnchorBack(int n, bool redraw)
{
    ListsStateRecord& st = ListsState();
    const ActionsHold hold;
    // Held in an optional so that the pool can be ended by hand before the screen tables close and
    // the list is redrawn, not at the end of the function.
    std::optional<RateTablePool> rates(std::in_place);
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    const bool actions = Screen() == ScreenType::Actions;
    const bool payments = Screen() == ScreenType::Payments;
    if (actions) {
        OpenActionCategoriesDatabase(OpenModeRead, 0);
        OpenCategoriesDatabase(OpenModeRead);
    }
    // Comes from the rows of the last draw, so the page on screen must still be the one the
    // anchors describe.
    double firstDate = payments ? st.RowDate[std::size_t(FirstDataRow())] : 0;
    PlaceCursorsBeforeAnchors();
    int i = 1;
    // Whether a visible row remains above the new page: the (n + 1)-th
    // visible record found, even when it is the table's first.
    bool rowsAbove = false;
    while (i <= n + 1 && !AllAtStart()) {
        const quint8 c = ChoosePreviousCursor();
        const db::Handle h = CursorTable()[c];
        if (CursorRecordVisible(c)) {
            SetShownMonthFromRecord(c);
            bool anchor = i <= n;
            // A payment dated before the rows found so far means a balance row stands between
            // them, which takes a row of its own. With n = 5 and i = 3, the balance row makes i 4
            // and the payment makes it 5. With i = 5 the balance row fills the page: it is left
            // pending as the page's first row, and the payment belongs to the page above.
            if (payments && i <= n && c == 0 && Lookups().ScreenRecordBuffer.Payment.PaymentTime < firstDate) {
                firstDate = Lookups().ScreenRecordBuffer.Payment.PaymentTime;
                ++i;
                if (i > n) {
                    st.PendingBalanceRow = true;
                    st.PendingBalanceDate = firstDate;
                    st.RunningBalanceSet = false;
                    anchor = false;
                }
            }
            if (anchor) {
                st.PageStartID[c] = db::CurrentRecordID(h);
                st.PageStartIndex[c] = db::CurrentRecordIndex(h);
                if (actions) {
                    // The time is kept with the ID because FindActionsAnchor searches by time
                    // first.
                    db::GetNumberField(h, kActionTimeField, st.PageStartActionTime);
                }
                // Only the cursor that supplied the record is changed. On Payments the other keeps
                // its old anchor until one of its own records falls within the page.
                st.CursorAtEnd[c] = false;
                st.CursorEmpty[c] = false;
                // A balance record already shows the balance at its date, so payments of that same
                // date need no further balance row.
                if (payments && c == 1) {
                    firstDate = Lookups().ScreenRecordBuffer.Balance.Date;
                }
            }
            ++i;
            if (i > n + 1) {
                rowsAbove = true;
                break;
            }
        }
        db::MovePrevious(h);
        if (db::IsBOF(h)) {
            st.CursorAtStart[c] = true;
        } else {
            // The buffer must follow the cursor, or the next choice between payments and balances
            // would compare an old date.
            ReadListRecord(c);
        }
    }
    if (actions) {
        CloseActionCategoriesDatabase();
        CloseCategoriesDatabase();
    }
    rates.reset();
    CloseScreenTables();
    const bool top = !rowsAbove;
    if (top) {
        DisablePrevPageButtons();
    } else {
        EnablePrevPageButtons();
    }
    if (redraw) {
        // If no visible row was found above, the new page is the list's first and is drawn from
        // the top instead of from anchors.
        RefreshList(top ? ListStartMode::FromTop : ListStartMode::FromAnchors, DrawListMode::Paint);
    }
}

void ShowLastPage(bool redraw)
{
    ListsStateRecord& st = ListsState();
    if (Screen() == ScreenType::Payments) {
        bool empty = true;
        FindLastPaymentsMonth(empty);
        if (!empty) {
            EnablePrevPageButtons();
        }
        ShellServices().ShowAccountPayments();
        if (redraw) {
            ShellServices().RedrawTitleLine();
        }
        return;
    }
    const ActionsHold hold;
    if (IsTreeScreen()) {
        // Page after page without painting until the last: the tree order
        // is known only by walking it.
        while (!st.CursorAtEnd[0] && !st.ListAtEnd) {
            // Each pass moves to the page the previous walk found, so the loop stops with the
            // anchors on the page whose walk reached the end, and that page is then painted from
            // the same anchors. A list already at its end skips the loop.
            st.PageStartID[0] = st.NextPageID[0];
            st.PageStartIndex[0] = st.NextPageIndex[0];
            st.CursorEmpty[0] = st.CursorAtEnd[0];
            RefreshList(ListStartMode::FromAnchors, DrawListMode::WalkOnly);
        }
        EnablePrevPageButtons();
        if (redraw) {
            RefreshList(ListStartMode::FromAnchors, DrawListMode::Paint);
        }
        return;
    }
    // The pages forward are groups of DataRowsPerPage visible records from
    // the list's start; the last holds what is left. Only visible records
    // count, so the last page agrees with paging forward under a filter too.
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    bool auxOk = false;
    OpenListAuxTables(DrawListMode::WalkOnly, auxOk);
    // Asked once for the whole walk: when the filter takes every record, visibleAt need not read
    // any of them and checks just the deleted mark.
    const bool every = FilterTakesEveryRecord();
    const auto visibleAt = [every](quint8 c) {
        const db::Handle h = CursorTable()[c];
        if ((db::RecordAttributes(h) & db::AttrDeleted) != 0) {
            return false;
        }
        ++ListsState().RecordsVisited;
        return every || (ReadListRecord(c) && RecordPassesFieldFilters(c));
    };
    // Marking the cursors empty makes the later walk in MovePageAnchorBack start from the last
    // records instead of from the page now shown.
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        st.CursorAtEnd[Slot(c)] = true;
        st.CursorEmpty[Slot(c)] = true;
    }
    const qint64 visible = CountVisibleRecords();
    const qint64 perPage = DataRowsPerPage();
    // With 20 rows a page, 47 visible records leave 7 for the last page, while 40 leave 0, which
    // means a full page of 20. The row count must not be zero, as it is the divisor.
    const qint64 rest = visible % perPage;
    const qint64 lastPageRows = rest == 0 ? perPage : rest;
    if (IsListDescending()) {
        // Newest first, the last page is the oldest records: its first row
        // is the lastPageRows-th visible record from the table's start.
        const db::Handle h = CursorTable()[0];
        qint64 passed = 0;
        // Hidden records are stepped over without counting: for a last page of 7 rows the walk
        // stops at the seventh visible record, however many hidden ones lie between.
        for (db::MoveFirst(h); h != 0 && !db::IsEOF(h); db::MoveNext(h)) {
            if (visibleAt(0) && ++passed == lastPageRows) {
                st.PageStartID[0] = db::CurrentRecordID(h);
                st.PageStartIndex[0] = db::CurrentRecordIndex(h);
                if (Screen() == ScreenType::Actions) {
                    db::GetNumberField(h, kActionTimeField, st.PageStartActionTime);
                }
                break;
            }
        }
        CloseListAuxTables(DrawListMode::WalkOnly);
        CloseScreenTables();
        st.CursorAtStart[0] = false;
        // With no visible records lastPageRows is still a full page, so passed falls short, no
        // anchor has been set and the list is drawn from the top.
        st.CursorEmpty[0] = passed < lastPageRows;
        EnablePrevPageButtons();
        if (redraw) {
            RefreshList(passed < lastPageRows ? ListStartMode::FromTop : ListStartMode::FromAnchors,
                        DrawListMode::Paint);
        }
        return;
    }
    // Closed here because MovePageAnchorBack opens and closes the screen tables itself; it takes
    // the size of the last page as its row count.
    CloseListAuxTables(DrawListMode::WalkOnly);
    CloseScreenTables();
    MovePageAnchorBack(int(lastPageRows), redraw);
    EnablePrevPageButtons();
}

// Walks back from the last records of both cursors, later date first, until one is visible, and
// takes the shown month from it. If none is, empty stays true and the shown month is unchanged. No
// anchors are set.
void FindLastPaymentsMonth(bool& empty)
{
    ListsStateRecord& st = ListsState();
    bool ok = false;
    OpenScreenTables(99, OpenModeRead, ok);
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        const db::Handle h = CursorTable()[Slot(c)];
        if (h != 0) {
            db::MoveLast(h);
        }
        st.CursorAtStart[Slot(c)] = h == 0 || db::IsBOF(h) || db::IsEOF(h);
        if (!st.CursorAtStart[Slot(c)]) {
            ReadListRecord(quint8(c));
        }
    }
    empty = true;
    while (!AllAtStart()) {
        const quint8 c = ChoosePreviousCursor();
        const db::Handle h = CursorTable()[c];
        if (CursorRecordVisible(c)) {
            SetShownMonthFromRecord(c);
            empty = false;
            break;
        }
        db::MovePrevious(h);
        if (db::IsBOF(h)) {
            st.CursorAtStart[c] = true;
        } else {
            ReadListRecord(c);
        }
    }
    CloseScreenTables();
    st.RunningBalanceSet = false;
    st.PendingBalanceRow = false;
    st.PageOfMonth = 9999;
}

// Every cursor back on its page anchor, its end mark set when it is empty
// and cleared otherwise. True when every cursor is empty.
bool ReturnToPageAnchors(std::array<bool, 2>& endMark, const QString& procedure)
{
    // A cursor with no table is treated like an empty one. Which mark is set is up to the caller:
    // the end mark for a forward walk, the start mark for a backward one.
    ListsStateRecord& st = ListsState();
    bool allEmpty = true;
    for (int c = FirstCursor(); c <= LastCursor(); ++c) {
        const db::Handle h = CursorTable()[Slot(c)];
        if (st.CursorEmpty[Slot(c)] || h == 0) {
            endMark[Slot(c)] = true;
            continue;
        }
        allEmpty = false;
        endMark[Slot(c)] = false;
        const bool actions = Screen() == ScreenType::Actions;
        // Actions are looked for by time first; the position and the ID are tried only if that
        // fails.
        if (actions && FindActionsAnchor(h, st.PageStartActionTime, st.PageStartID[Slot(c)])) {
            continue;
        }
        if (!GoToPageAnchor(h, c)) {
            GoToLostAnchor(h, c, procedure + (actions ? QStringLiteral("-1") : QStringLiteral("-2")));
        }
    }
    return allEmpty;
}

// startMode is changed for the caller: when no cursor has an anchor to return to, the walk starts
// from the top instead. With CallerAnchors neither branch runs and the cursors stay where the
// caller put them.
void MovingToTheFirstRecord(quint8& startMode)
{
    ListsStateRecord& st = ListsState();
    if (startMode == ListStartMode::FromAnchors) {
        const bool allEmpty = ReturnToPageAnchors(st.CursorAtEnd, QStringLiteral("MovingToTheFirstRecord"));
        // A page may consist of a pending balance row alone. Its cursors are all empty, yet going
        // to the top would show the wrong page.
        if (allEmpty && !st.PendingBalanceRow) {
            startMode = ListStartMode::FromTop;
        }
    }
    if (startMode == ListStartMode::FromTop) {
        for (int c = FirstCursor(); c <= LastCursor(); ++c) {
            st.CursorAtEnd[Slot(c)] = false;
            st.CursorEmpty[Slot(c)] = false;
            const db::Handle h = CursorTable()[Slot(c)];
            if (h != 0) {
                db::MoveFirst(h);
            }
        }
    }
}

// The mirror of MovingToTheFirstRecord for walks towards the start: FromTop here means the last
// record, and it is the start marks that are set or cleared.
void MovingToTheLastRecord(quint8& startMode)
{
    ListsStateRecord& st = ListsState();
    if (startMode == ListStartMode::FromAnchors) {
        const bool allEmpty = ReturnToPageAnchors(st.CursorAtStart, QStringLiteral("MovingToTheLastRecord"));
        if (allEmpty) {
            startMode = ListStartMode::FromTop;
        }
    }
    if (startMode == ListStartMode::FromTop) {
        for (int c = FirstCursor(); c <= LastCursor(); ++c) {
            st.CursorAtStart[Slot(c)] = false;
            st.CursorEmpty[Slot(c)] = false;
            const db::Handle h = CursorTable()[Slot(c)];
            if (h != 0) {
                db::MoveLast(h);
            }
        }
    }
}

// Goes to the first record with this time, then through those sharing it until the ID fits.
// Records of equal time must therefore be adjacent in the handle's order, and the time must be the
// stored value exactly. On false the cursor may have moved, so the caller has to place it again.
bool FindActionsAnchor(db::Handle handle, double actionTime, qint32 recordId)
{
    if (handle == 0 || !db::FindFirst(handle, kActionTimeField, actionTime)) {
        return false;
    }
    for (; !db::IsEOF(handle); db::MoveNext(handle)) {
        if (db::CurrentRecordID(handle) == recordId) {
            return true;
        }
        double time = 0;
        db::GetNumberField(handle, kActionTimeField, time);
        // Past the anchor's time: the anchor is not among them.
        if (time != actionTime) {
            return false;
        }
    }
    return false;
}

quint8 ChooseNextCursor()
{
    const ListsStateRecord& st = ListsState();
    if (Screen() != ScreenType::Payments) {
        return 0;
    }
    if (st.CursorAtEnd[0]) {
        return 1;
    }
    if (st.CursorAtEnd[1]) {
        return 0;
    }
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    // On equal dates the payment comes first going forward, and ChoosePreviousCursor gives the
    // balance first going back, so both directions see the same order. With both cursors at their
    // end this still returns 1, so the caller must test for the end beforehand.
    return b.Payment.PaymentTime > b.Balance.Date ? 1 : 0;
}

quint8 ChoosePreviousCursor()
{
    const ListsStateRecord& st = ListsState();
    if (Screen() != ScreenType::Payments) {
        return 0;
    }
    if (st.CursorAtStart[0]) {
        return 1;
    }
    if (st.CursorAtStart[1]) {
        return 0;
    }
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    return b.Payment.PaymentTime > b.Balance.Date ? 0 : 1;
}

// The cursor's record must already be in the buffer, as the date is taken from there and not from
// the table.
void SetShownMonthFromRecord(quint8 cursor)
{
    if (Screen() != ScreenType::Payments) {
        return;
    }
    const ScreenRecordBuffers& b = Lookups().ScreenRecordBuffer;
    const double date = cursor == 0 ? b.Payment.PaymentTime : b.Balance.Date;
    ListsState().ShownMonth = quint8(MonthOf(date));
    ListsState().ShownYear = YearOf(date);
}

// Moves the cursor: it is left on the first record, which HasOtherRecord relies on.
bool HasRecords(db::Handle handle)
{
    db::MoveFirst(handle);
    return !db::IsEOF(handle);
}

bool HasTopLevelVendor(db::Handle handle)
{
    return db::FindFirst(handle, kVendorFatherField, 0);
}

// Two records at most are looked at. With recordId 5, a table starting with 3 answers true at
// once, one holding 5 and 8 after one step, and one holding just 5 gives false.
bool HasOtherRecord(db::Handle handle, qint32 recordId)
{
    if (!HasRecords(handle)) {
        return false;
    }
    if (db::CurrentRecordID(handle) != recordId) {
        return true;
    }
    db::MoveNext(handle);
    return !db::IsEOF(handle);
}

void ClearCursorMarks(quint8 cursor)
{
    ListsStateRecord& st = ListsState();
    // The mask keeps the index within the two slots, so a cursor number of 2 would clear the marks
    // of cursor 0. The anchors themselves are kept.
    const std::size_t c = cursor & 1;
    st.CursorAtStart[c] = false;
    st.CursorAtEnd[c] = false;
    st.CursorEmpty[c] = false;
}
