/*
 * Keeps the table of replaceable functions through which list code reaches painters, menus, charts
 * and sync, together with two logs of the calls made. ResetListSeams fills the table with defaults
 * and has to run before the first call, because an empty std::function throws when called. Owners
 * then assign their own functions through ListServices(), and a later reset discards those.
 */
#include "lists/list_seams.h"

#include "lists/lists_state.h"
#include "lists/payments_fixes.h"
#include "lists/payments_month.h"
#include "lists/row_painting.h"
#include "lists/row_selection.h"
#include "lists/toolbar.h"

#include "foundation/text_measure.h"
#include "shell/frm_main.h"
#include "shell/list_drawing.h"
#include "shell/shell_state.h"

namespace {

ListSeams g_seams;
std::vector<RecordedListCall> g_calls;
std::vector<RecordedPaneWizardStart> g_paneStarts;

// The fields are general: callers also put a button, a coordinate or a state into row and cursor,
// so an entry is read according to its what. The log grows until it is cleared.
void Record(const QString& what, int row, int cursor, qint32 recordId,
            const QList<QPair<QString, qint32>>& items = {}, int width = 0)
{
    RecordedListCall call;
    call.what = what;
    call.row = row;
    call.cursor = cursor;
    call.recordId = recordId;
    call.items = items;
    call.width = width;
    g_calls.push_back(std::move(call));
}

// A placeholder that records the row it was given with the row's record.
std::function<void(int, quint8)> RecordRow(const char* what)
{
    // The closure keeps the pointer, not a copy of the text, so what must be a string literal or
    // otherwise outlive the table. The record ID is looked up when the call happens, so
    // RowRecordID must be filled for the row beforehand; a row outside the slots is logged with ID
    // 0.
    return [what](int row, quint8 cursor) {
        const qint32 id = row >= 0 && row < kListRowSlots ? ListsState().RowRecordID[std::size_t(row)] : 0;
        Record(QString::fromLatin1(what), row, cursor, id);
    };
}

// Builds the defaults, which come in three sorts: some log and then do the real work, some just
// log, and some give a neutral answer without logging.
ListSeams Placeholders()
{
    ListSeams s;
    // The painters record each call too: the trace of what a walk painted.
    s.DrawListRow = [record = RecordRow("DrawListRow")](int row, quint8 cursor) {
        // Logged before painting, so anything the painter itself logs follows its row in the
        // trace.
        record(row, cursor);
        DrawListRow(row, cursor);
    };
    s.WriteExportRow = RecordRow("WriteExportRow");
    s.PrintPaymentRow = RecordRow("PrintPaymentRow");
    s.AddPaymentRowToGrid = RecordRow("AddPaymentRowToGrid");
    s.DrawGroupSeparator = [](int previousRow, quint8 cursor) {
        Record(QStringLiteral("DrawGroupSeparator"), previousRow, cursor, 0);
        DrawGroupSeparator(previousRow, cursor);
    };
    s.PaintRowBackground = [](int row) {
        Record(QStringLiteral("PaintRowBackground"), row, 0, 0);
        // Without a main window the call is still logged but nothing is painted, which lets a walk
        // be traced with no window open.
        if (MainWindow() != nullptr) {
            PaintRowBackground(row);
        }
    };
    s.InvertListRow = [](int row, bool on) {
        // The on flag goes into the log as cursor 1 or 0; InvertListRow receives the row alone.
        Record(QStringLiteral("InvertListRow"), row, on ? 1 : 0, 0);
        if (MainWindow() != nullptr) {
            InvertListRow(row);
        }
    };
    s.DrawColumnHeaders = [] {
        Record(QStringLiteral("DrawColumnHeaders"), 0, 0, 0);
        if (MainWindow() != nullptr) {
            DrawListColumnHeaders();
        }
    };
    s.DrawToolbarButtonFace = [](int button, int oldState, int state) {
        // The button is logged as the row and the new state as the cursor; the old state goes to
        // the painter but not into the log.
        Record(QStringLiteral("DrawToolbarButtonFace"), button, state, 0);
        DrawToolbarButtonFace(button, oldState, state);
    };
    s.NewRecordFromToolbar = [] { Record(QStringLiteral("NewRecordFromToolbar"), 0, 0, 0); };
    s.ShowContextPopup = [] { Record(QStringLiteral("ShowContextPopup"), 0, 0, 0); };
    s.BuildFilterPopup = [] { Record(QStringLiteral("BuildFilterPopup"), 0, 0, 0); };
    s.ShowRowMenuList = [](const QList<QPair<QString, qint32>>& items, int width, int y) {
        // The log holds y in the row field, next to the items and the width.
        Record(QStringLiteral("ShowRowMenuList"), y, 0, 0, items, width);
        ShowRowMenuInList(items, width, y);
    };
    s.MainCanvasTop = [] { return MainCanvasTopInWindow(); };
    s.PopupTextWidth = [](const QString& text) { return GetTextWidth(text); };
    s.GetSelectedSpecialID = [] { return qint32(0); };
    s.SetActionEntryKind = [](int) {};
    s.TitleLineClick = [](int x) { Record(QStringLiteral("TitleLineClick"), x, 0, 0); };
    s.PaymentsRowFixClick = [](int row) {
        Record(QStringLiteral("PaymentsRowFixClick"), row, 0, 0);
        PaymentsRowFixClick(row);
    };
    s.RedrawChartFrame = [] { Record(QStringLiteral("RedrawChartFrame"), 0, 0, 0); };
    s.OpenEditWindow = [] {
        Record(QStringLiteral("OpenEditWindow"), 0, 0, ListsState().DetailRecordID);
    };
    s.MarkRequestSlotsListed = [] { Record(QStringLiteral("MarkRequestSlotsListed"), 0, 0, 0); };
    // Passes straight to the real check and logs nothing. The first two arguments are references,
    // so the caller's loop sees a changed listEnded or row after the call.
    s.CheckBalanceRowDue = [](bool& listEnded, int& row, quint8 nextCursor, quint8 outputMode) {
        CheckBalanceRowDue(listEnded, row, nextCursor, outputMode);
    };
    // Stays empty until InstallExportTexts puts the real one in, so that function has to run after
    // ResetListSeams, not before.
    s.ExportFieldText = [](qint32, qint32) { return QString(); };
    s.FavoritesKind = [] { return qint32(0); };
    s.RequestSlotStatusText = [](const SyncRecord&, int, bool, QString&) { return false; };
    s.ApplyFieldDatePicker = [] { Record(QStringLiteral("ApplyFieldDatePicker"), 0, 0, 0); };
    s.DrawChartTopArrow = [] { Record(QStringLiteral("DrawChartTopArrow"), 0, 0, 0); };
    s.YieldsChartClick = [](int x, int y) { Record(QStringLiteral("YieldsChartClick"), x, y, 0); };
    s.BarHitTest = [](int x, int y) { Record(QStringLiteral("BarHitTest"), x, y, 0); };
    s.PieHitTest = [](int x, int y) { Record(QStringLiteral("PieHitTest"), x, y, 0); };
    s.ShowYieldsChartTip = [](int x, int y) { Record(QStringLiteral("ShowYieldsChartTip"), x, y, 0); };
    s.HideChartValueLabels = [] { Record(QStringLiteral("HideChartValueLabels"), 0, 0, 0); };
    s.DrawMonthlyBars = [] { Record(QStringLiteral("DrawMonthlyBars"), 0, 0, 0); };
    s.CurrencyLinePress = [](int x) { Record(QStringLiteral("CurrencyLinePress"), x, 0, 0); };
    s.SyncListRowNow = [](int row) { Record(QStringLiteral("SyncListRowNow"), row, 0, 0); };
    s.RecenterTipPanel = [] { Record(QStringLiteral("RecenterTipPanel"), 0, 0, 0); };
    s.FillFieldListItems = [] { Record(QStringLiteral("FillFieldListItems"), 0, 0, 0); };
    s.QuerySyncState = [] {
        Record(QStringLiteral("QuerySyncState"), 0, 0, 0);
        return qint32(-1);
    };
    s.GetRequestStatusText = [](qint32 state, qint32) { return QString::number(state); };
    s.StartPaneWizard = [](QPoint place) {
        // Page 0 is assumed when there is no window. The answers are copied into the entry, so
        // later edits of PaneWizard do not alter a logged start.
        const FrmMain* w = MainWindow();
        const int page = w != nullptr ? w->MainView : 0;
        const int firstPage = GetPaneRecord(page, ListsState().EditedPane).Kind != 0 ? 1 : 2;
        g_paneStarts.push_back({firstPage, ListsState().PaneWizard, place});
    };
    s.SetAccountFilter = [](qint32 value) { Record(QStringLiteral("SetAccountFilter"), 0, 0, value); };
    s.SetDisplayCurrency = [](qint32 id) { Record(QStringLiteral("SetDisplayCurrency"), 0, 0, id); };
    s.SyncIndicatorClick = [] { Record(QStringLiteral("SyncIndicatorClick"), 0, 0, 0); };
    return s;
}

}  // namespace

// Handed out by reference so that an owner can replace a single entry and leave the rest as they
// are.
ListSeams& ListServices()
{
    return g_seams;
}

// Replaces the whole table and empties both logs, so a new run starts without entries from the
// last one.
void ResetListSeams()
{
    g_seams = Placeholders();
    g_calls.clear();
    g_paneStarts.clear();
}

std::vector<RecordedPaneWizardStart>& RecordedPaneWizardStarts()
{
    return g_paneStarts;
}

// The log itself lives as long as the program, but a reference to one of its entries may dangle
// after the next logged call, since the vector can move its contents as it grows.
std::vector<RecordedListCall>& RecordedListCalls()
{
    return g_calls;
}
