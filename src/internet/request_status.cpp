/*
 * Shows the status of a site request where the user is looking. DisplayRequestStatus writes a
 * slot's text on the upload page or in its row of the sync list, or draws the sync indicator for
 * the item on screen; a finished finance request also rebuilds the matching dashboard panes.
 * ListFlag ties a slot to a list row: MarkRequestSlotsListed sets it to -1, RequestSlotStatusText
 * stores the row and DisplayRequestStatus reads it. The marks must be cleared before the list is
 * filled anew, or a slot could point at a row of the old list.
 */
#include "internet/request_status.h"

#include "internet/internet_state.h"

#include "analysis/dashboard_records.h"
#include "datastore/settings_state.h"
#include "datastore/sync_schedule.h"
#include "foundation/ui_state.h"
#include "foundation/widgets/canvas.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/currency_line.h"
#include "shell/canvas_accessors.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace {

constexpr qint32 kWhite = 0xFFFFFF;
// The site-upload dialog and the page that sends the records.
constexpr int kSiteUploadWizard = 7;
constexpr int kUploadPage = 4;
// Status 5 is told with a count between its two texts.
constexpr qint32 kCountedStatus = 5;
constexpr qint32 kCountSuffix = 99;
// Finance values' rates sub-screen, and the last series kind.
constexpr int kRatesKind = 1;
constexpr int kLastSeriesKind = 5;
// A finance series' graph panes are kinds 101 to 105, its grids 201 to 205.
constexpr int kGridOverGraph = 100;

bool IsSlot(int slot)
{
    return slot >= 1 && slot <= kRequestSlotCount;
}

// Does no range check, so callers test IsSlot first. The reference is to the live slot, not a
// copy.
const SiteRequestSlot& Slot(int slot)
{
    return InternetState().RequestSlots[std::size_t(slot)];
}

bool SameCodes(const SiteRequestSlot& s, const SyncRecord& sync)
{
    // The codes must match place by place, whereas IsRequestForShownItem takes a rates pair either
    // way round.
    return s.RequestType == sync.SyncType && s.Code1 == sync.Code1 && s.Code2 == sync.Code2 && s.Code3 == sync.Code3;
}

bool UploadLineShown(const SiteRequestSlot& s)
{
    // The wizard screen alone is not enough: without the test of kind and page the text could land
    // on another dialog's page.
    const WizardStateRecord& wz = WizardState();
    return s.RequestType == SiteRequestType::Upload && Shell().CurrentScreenType == ShellScreen::WizardPage &&
           wz.FrameShown && wz.Kind == kSiteUploadWizard && wz.Page == kUploadPage;
}

// The list paints a row's background only on a colour display with the
// colour setting and alternate rows on; the cell must match the row.
qint32 RowBackground(int row)
{
    if (Shell().DisplayColorLevel() > 2 && Settings().ColorDisplay && Settings().AlternateRowColors) {
        // Odd rows take the first colour and even rows the second: row 3 gives index 0, row 4
        // index 1.
        return ListDrawing().ListRowColors[row % 2 == 1 ? 0 : 1];
    }
    return kWhite;
}

// The status column (1) of the list row cleared in the row's background and
// the text written in black.
void DrawStatusCell(int row, const QString& text)
{
    ListDrawingState& d = ListDrawing();
    const int listWidth = Shell().ListWidth;
    // Cut to the list's width so that the cell's width cannot become negative. In a list 240 wide
    // with the column at 180, the cell covers 180 to 240, or 0 to 60 in a right-to-left layout.
    const int left = std::min(d.ColumnX[1], listWidth);
    const int x = FoundationUi().RightToLeftLayout ? 0 : left;
    // The window is not tested here, because DisplayRequestStatus has already returned when there
    // is none.
    OVCanvas& c = *MainWindow()->MainCanvas;
    const qint32 background = RowBackground(row);
    c.SetBrushStyle(0);
    c.SetBrushColor(background);
    c.SetPenColor(background);
    c.DrawRectangle(x, ListRowTop(row), listWidth - left, ListRowHeight() - 1);
    // The row and colour are handed over through the shared drawing state, so they are set before
    // the call.
    d.PaintRow = row;
    d.CellTextColor = Shell().BlackColor;
    DrawCellText(1, text, FoundationUi().RightToLeftLayout);
}

// The panes of the dashboard page shown that show the finance series the
// finished request brought.
void RebuildSeriesPanes(int page, qint32 requestType)
{
    const qint32 kind = requestType - SiteRequestType::FinanceBase;
    if (kind < kRatesKind || kind > kLastSeriesKind) {
        return;
    }
    for (int pane = 1; pane <= kPanesPerPage; ++pane) {
        const qint32 paneKind = GetPaneRecord(page, pane).Kind;
        // Pane kinds use the same numbers as request types: a request of type 103 rebuilds panes
        // of kind 103 and 203.
        if (paneKind == requestType || paneKind == requestType + kGridOverGraph) {
            ShellServices().ArrangePanes(page, pane, pane, true);
        }
    }
}

}  // namespace

QString GetRequestStatusText(qint32 code, qint32 count)
{
    if (code != kCountedStatus) {
        return GetResourceText(193, code);
    }
    const QString before = GetResourceText(193, 5);
    const QString after = GetResourceText(193, 99);
    const QString number = QString::number(count);
    if (FoundationUi().RightToLeftLayout) {
        // The parts are joined in reverse order for a right-to-left layout, with the number in the
        // middle either way.
        return after + QLatin1Char(' ') + number + QLatin1Char(' ') + before;
    }
    return before + QLatin1Char(' ') + number + QLatin1Char(' ') + after;
}

bool IsRequestForShownItem(int slot)
{
    if (!IsSlot(slot)) {
        return false;
    }
    const SiteRequestSlot& s = Slot(slot);
    const ListFilters& f = ListFilterValues();
    switch (Shell().CurrentScreenType) {
    case ScreenType::FinanceValues: {
        const int kind = Shell().CurrentScreenSubType;
        if (kind == kRatesKind) {
            const qint32 first = f.RateCurrencyIDs[0];
            const qint32 second = f.RateCurrencyIDs[1];
            // The filters keep the two currencies as they were chosen, while CurrentSyncItem puts
            // the larger ID first, so both orders must count as the same pair.
            const bool pair = (s.Code1 == first && s.Code2 == second) || (s.Code1 == second && s.Code2 == first);
            return s.RequestType == SiteRequestType::FinanceBase + kRatesKind && pair && s.Code3 == f.RatesSource;
        }
        if (kind > kRatesKind && kind <= kLastSeriesKind) {
            return s.RequestType == SiteRequestType::FinanceBase + kind && s.Code1 == f.FinanceItemIDs[std::size_t(kind)];
        }
        return false;
    }
    case ScreenType::Payments:
        return s.RequestType == SiteRequestType::AccountLines && s.Code1 == ListPage().PaymentsAccount;
    default:
        return false;
    }
}

void DisplayRequestStatus(int slot)
{
    FrmMain* w = MainWindow();
    if (!IsSlot(slot) || w == nullptr) {
        return;
    }
    const SiteRequestSlot& s = Slot(slot);
    // At most one of the three places is written, and the upload page is tried first.
    if (UploadLineShown(s)) {
        ShellServices().WriteWizardStatusLine(ReverseIfRTL(GetRequestStatusText(s.Status, 0)));
    } else if (Shell().CurrentScreenType == ScreenType::InternetSync && s.ListFlag != -1) {
        DrawStatusCell(s.ListFlag, GetRequestStatusText(s.Status, 0));
        RefreshMainCanvas();
    } else if (IsRequestForShownItem(slot)) {
        DrawSyncIndicator(CurrencyLine().CurrencyLineY, s.Status);
        RefreshMainCanvas();
    }
    // Tested apart from the places above, so panes can be rebuilt whether or not a text was shown.
    if (w->MainView >= 1 && w->MainView <= kDashboardPages && s.Status == RequestSlotStatus::Finished) {
        RebuildSeriesPanes(w->MainView, s.RequestType);
    }
}

bool RequestSlotStatusText(const SyncRecord& sync, int row, bool remember, QString& text)
{
    InternetStateRecord& st = InternetState();
    for (int n = 1; n <= st.RequestSlotsInUse; ++n) {
        SiteRequestSlot& s = st.RequestSlots[std::size_t(n)];
        // A free slot is passed over whatever codes it still holds. The first match ends the
        // search.
        if (s.Status == RequestSlotStatus::Free || !SameCodes(s, sync)) {
            continue;
        }
        if (remember) {
            // Lets DisplayRequestStatus redraw just this row's cell when the status changes later.
            s.ListFlag = qint16(row);
        }
        text = GetRequestStatusText(s.Status, 0);
        return true;
    }
    // No slot matches, and text is left as the caller passed it.
    return false;
}

void MarkRequestSlotsListed()
{
    InternetStateRecord& st = InternetState();
    for (int n = 1; n <= st.RequestSlotsInUse; ++n) {
        // The value -1 means the slot has no row in the list; 0 would be taken for a row.
        st.RequestSlots[std::size_t(n)].ListFlag = -1;
    }
}
