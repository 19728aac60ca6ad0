/*
 * Moves the detail window through its pages and repaints it. Page 0 is stepped one screenful at a
 * time: the scroll offset jumps to the next field top, the visible bottom snaps back to the last
 * field that fits, and a counter of screenfuls selects the title and the notices. Pages from 1 up
 * scroll by whole rows instead, and their cells are rebuilt for the new offset. On the payments
 * screen the step to the next page opens the payment's linked action. The focused page index in
 * the shared detail state decides which page the edge searches measure, so it has to be 0 before
 * page 0 advances.
 */
#include "detail/detail_pages.h"

#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_paint.h"
#include "detail/detail_presses.h"
#include "detail/detail_save.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "detail/detail_window.h"

#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "datastore/table_access.h"
#include "datastore/table_modules.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_tables.h"
#include "lookups/lookups_state.h"
#include "shell/canvas_accessors.h"
#include "shell/message_panel.h"
#include "shell/screen_switching.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace db = AFCoreDatabase;

namespace {

constexpr qint32 kAccounts = 1;
constexpr qint32 kVendors = 2;
constexpr qint32 kActions = 3;
constexpr qint32 kCategories = 4;
constexpr qint32 kPersons = 8;
constexpr qint32 kPayments = 9;
// The account type field and the line that closes the card fields.
constexpr int kAccountTypeField = 134;
constexpr int kCardFieldsEnd = 159;
constexpr int kInternetAccessField = 163;
constexpr int kActionGroupField = 20;

// Fields of these two kinds are passed over by both edge searches, so a screenful starts and ends
// on a real field and not on a line.
bool IsLineKind(quint8 kind)
{
    return kind == 254 || kind == 255;
}

// One step of page 0 to its next screenful; the wrap starts it over.
void AdvancePage0()
{
    DetailPage& p = Page(0);
    // The order matters, because each search reads the value stored just before it. With the new
    // offset at 300, a canvas height of 400 and a page top of 40, the provisional bottom is 642;
    // if field bottoms lie at 620 and 650, it snaps back to 620 and the field ending at 650 waits
    // for the next screenful.
    p.ScrollOffset = p.VisibleBottom;
    p.ScrollOffset = qint16(FirstFieldTopFrom());
    p.VisibleBottom = qint16(p.ScrollOffset + DetailedCanvasHeight() - p.Top - 18);
    p.VisibleBottom = qint16(LastVisibleFieldBottom());
    ++p.ScreenCounter;
    // When no field is left below, the search has returned 9999 as the offset, which lies past the
    // last field's top and triggers the wrap.
    if (Fld(p.LastField).Top < p.ScrollOffset) {
        ResetDetailPageScroll();
    }
}

void DrawPageNotices()
{
    // At most one notice is drawn per screenful, and the counter ties it to a particular one. The
    // card commit at the end stands outside this chain and does not depend on the counter.
    const qint32 screen = Shell().CurrentScreenType;
    const quint8 counter = Page(0).ScreenCounter;
    const SettingsState& set = Settings();
    if (screen == kAccounts && counter == 2) {
        const DetailField& access = Fld(kInternetAccessField);
        if (access.Code == 0 || access.Visible == 0) {
            DrawMoreFieldsNotice();
        }
    } else if ((screen == kVendors && counter == 1 && set.VendorsFields.isEmpty()) ||
               (screen == kPersons && counter == 1 && set.PersonsFields.isEmpty()) ||
               (screen == kCategories && counter == 2 && set.CategoriesFields.isEmpty())) {
        DrawPersonalFieldsNoteTop();
    } else if (screen == kActions && counter == 1) {
        const qint32 group = Fld(kActionGroupField).Code;
        if (group == 7 && PersonsTableEmpty()) {
            ShowNoPersonsNotice();
        } else if (group == 13 && set.ActionsFields.isEmpty()) {
            ShowPersonalFieldsNotice();
        }
    }
    if (screen == kActions && Shell().CurrentScreenSubType == 5) {
        // The card-charge entry sends its transaction with the more button.
        DetailServices().CommitCreditCard(2);
    }
}

}  // namespace

int FirstFieldTopFrom()
{
    const DetailPage& p = Page(DetailState().DetailFocus[1]);
    // 9999 doubles as the "nothing further down" result that AdvancePage0 relies on for its wrap,
    // so field tops must stay below it.
    int best = 9999;
    for (int i = std::max<int>(p.FirstField, 0); i <= std::min<int>(p.LastField, kDetailFieldCount - 1); ++i) {
        const DetailField& f = Fld(i);
        if (!IsLineKind(f.Kind) && f.Top >= p.ScrollOffset && f.Top < best) {
            best = f.Top;
        }
    }
    return best;
}

int LastVisibleFieldBottom()
{
    const DetailPage& p = Page(DetailState().DetailFocus[1]);
    int best = 0;
    for (int i = std::max<int>(p.FirstField, 0); i <= std::min<int>(p.LastField, kDetailFieldCount - 1); ++i) {
        const DetailField& f = Fld(i);
        // Only fields that fit completely count, so a field cut by the limit is left for the next
        // step. The result is 0 if none fits.
        if (!IsLineKind(f.Kind) && f.Bottom <= p.VisibleBottom && f.Bottom > best) {
            best = f.Bottom;
        }
    }
    return best;
}

void NextDetailPage()
{
    CloseDetailEditors();
    const QString& pending = MessagePanel().PendingMsgAction;
    if (pending == QLatin1String("NKB") || pending == QLatin1String("KB")) {
        CloseMessagePanel();
    }
    const qint32 screen = Shell().CurrentScreenType;
    AddToNavigationLog(QStringLiteral("M"), screen);
    DetailEditorState& s = DetailState();
    if (screen == kPayments) {
        // With the cursor on any other value the command does nothing on this screen.
        if (s.DetailCursor == 0) {
            OpenPaymentAction();
        }
        return;
    }
    // Text-change handling stays off until the new screenful is painted. The focus must be 0
    // before the loop, since the edge searches measure the focused page.
    s.TextChangeArmed = false;
    s.DetailFocus[1] = 0;
    // A screenful always holds at least one field, so the card rule ends
    // within two rounds; the bound keeps a broken layout from looping.
    for (int round = 0; round < 3; ++round) {
        AdvancePage0();
        DetailPage& p = Page(0);
        if (screen != kAccounts || p.ScreenCounter != 1 || Fld(kAccountTypeField).Code < 2) {
            break;
        }
        // For account types of 2 and above the screenful with counter 1 is skipped: the visible
        // bottom is moved to the closing line, so the next round starts at the first field from
        // there on, with the counter at 2.
        p.VisibleBottom = Fld(kCardFieldsEnd).Top;
    }
    ShowDetailPage();
    s.TextChangeArmed = true;
    DrawPageNotices();
}

void ShowDetailPage()
{
    DrawDetailPageTitle();
    // Page 0 is painted with the focus set to 0, and the caller's focus is put back afterwards, so
    // this can be called while another page is focused.
    const qint16 focus = DetailState().DetailFocus[1];
    DetailState().DetailFocus[1] = 0;
    PaintDetailFields(0, Page(0).FirstField, Page(0).LastField);
    DetailState().DetailFocus[1] = focus;
    if (Shell().CurrentScreenType == kActions && DetailState().ActionEntryKind == 1) {
        DrawActionSign();
    }
    DrawCloseBox(DetailCanvas(), DetailCanvas().MyWidth());
    DrawDetailButtons();
}

void DrawDetailPageTitle()
{
    const qint32 screen = Shell().CurrentScreenType;
    // The text number combines screen and screenful: Accounts (1) at counter 2 looks up 101002. An
    // empty result leaves the plain window title without a separator.
    const QString pageName = FindResourceText(100000 + screen * 1000 + Page(0).ScreenCounter);
    // The same title the window opens with (transfer, new, favourites).
    const QString title = GetDetailWindowTitle();
    const QString separator = pageName.isEmpty() ? QString() : QStringLiteral(" - ");
    DrawDetailFrame(FoundationUi().RightToLeftLayout ? pageName + separator + title : title + separator + pageName);
}

void ScrollDetailPage(int y)
{
    DetailEditorState& s = DetailState();
    const int pageIndex = s.DetailFocus[1];
    // Page 0 is turned away here because it moves by screenfuls and not by rows.
    if (pageIndex < 1 || pageIndex >= kDetailPageCount) {
        return;
    }
    DetailPage& p = Page(pageIndex);
    const int rh = LayoutMetrics().RowMetrics[1];
    const int n = p.ContentRows;
    HideDetailTextBoxes();
    HidePopupLists();
    const int lastOffset = std::max(0, (n - 1) * rh);
    int offset = p.ScrollOffset;
    // The outer 4 units at each end step by one row; in between, the position maps proportionally
    // to a row. With top 40, bottom 248, row height 20 and 11 rows, y = 144 gives 10 * 100 / 200 =
    // row 5, so offset 100. The offset stays a multiple of the row height, and the last row can at
    // most reach the top.
    if (y > p.Bottom - 4) {
        offset = std::min(offset + rh, lastOffset);
    } else if (y < p.Top + 4) {
        offset = std::max(offset - rh, 0);
    } else {
        const int span = p.Bottom - p.Top - 8;
        const double line = span > 0 ? double(n - 1) * (y - p.Top - 4) / span : 0;
        offset = std::clamp(rh * int(RoundHalfEven(line)), 0, lastOffset);
    }
    // Stored before the cells are rebuilt and painted. If no current record is found, the offset
    // is kept but nothing is redrawn.
    p.ScrollOffset = qint16(offset);
    qint32 recordId = 0;
    if (DetailServices().GetCurrentRecordID(recordId)) {
        DetailServices().BuildDetailCells(pageIndex, recordId, 0);
        EraseChildPage(quint8(pageIndex));
        PaintDetailFields(0, p.FirstField, p.LastField);
        DrawChildPageScrollBar();
    }
}

void OpenPaymentAction()
{
    if (!OpenActionsDatabase(OpenModeRead, TransactionSetSelector::NormalSet)) {
        return;
    }
    const db::Handle h = DataStore().ActionsHandle;
    // Looks up the action by the payment's ActionID. A miss or a database error closes the table
    // and leaves the screen and the detail state as they were.
    const bool found = db::FindFirst(h, 0, Lookups().ScreenRecordBuffer.Payment.ActionID);
    if (!found || db::LastError(h) != 0) {
        CloseActionsDatabase();
        return;
    }
    Settings().SecondSetActive[0] = false;
    ReadActionRecord(Lookups().ScreenRecordBuffer.Action);
    DetailEditorState& d = DetailState();
    // The record ID has to be taken from the open handle, before the table is closed.
    d.DetailRecordID = db::CurrentRecordID(h);
    CloseActionsDatabase();

    ShellState& shell = Shell();
    d.TextChangeArmed = false;
    // The screen and sub-type to return to are saved before the next lines overwrite them with
    // those of Actions.
    ListPage().ReturnScreen = shell.CurrentScreenType;
    d.DetailReturnSubMode = shell.CurrentScreenSubType;
    shell.CurrentScreenType = kActions;
    shell.CurrentScreenSubType = 0;
    d.DetailCursor = 0;
    d.ActionEntryKind = 1;
    OpenEditWindow();
    d.TextChangeArmed = true;
}
