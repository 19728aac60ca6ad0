#include "wiring/layer_wiring.h"

#include "detail/detail_install.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_new_command.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "export/export_state.h"
#include "lists/date_selection.h"
#include "lists/draw_loop.h"
#include "lists/draw_support.h"
#include "lists/list_lookups.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"
#include "lists/paging.h"
#include "lists/row_selection.h"
#include "shell/frm_main.h"
#include "shell/shell_state.h"

void InstallProgramLayers()
{
    InstallDetailEditor();
    InstallListServices();
    WireDetailAndLists();
}

void WireDetailAndLists()
{
    ListSeams& lists = ListServices();
    lists.OpenEditWindow = [] {
        // The window edits the record of the row the list opened.
        DetailEditorState& d = DetailState();
        d.DetailRecordID = ListsState().DetailRecordID;
        d.DetailCursor = ListsState().DetailCursor;
        OpenEditWindow();
    };
    lists.SetActionEntryKind = [](int kind) { DetailState().ActionEntryKind = quint8(kind); };
    lists.NewRecordFromToolbar = [] { NewRecordFromToolbar(); };
    // The recurrence names of the export's action columns.
    ExportServices().GetCodeScreenText = [](qint32 code) { return GetCodeScreenText(code); };

    DetailSeams& detail = DetailServices();
    detail.SelectedAmountKnown = [] { return ListsState().SelectedAmountKnown; };
    detail.DetailFieldList = GetDetailFieldList;
    detail.OpenScreenTables = [](quint8 cursor, int mode, bool& ok) { OpenScreenTables(cursor, mode, ok); };
    detail.CloseScreenTables = [] { CloseScreenTables(); };
    detail.PageStartID = [](quint8 cursor) { return ListsState().PageStartID[cursor & 1]; };
    detail.SetPageStartID = [](quint8 cursor, qint32 id) { ListsState().PageStartID[cursor & 1] = id; };
    detail.MovePageAnchorBack = [](int rows) { MovePageAnchorBack(rows, true); };
    detail.DrawListBackward = [](quint8 start, quint8 output) { DrawListBackward(start, output); };
    detail.IsListDescending = [] { return IsListDescending(); };
    detail.ClearCursorMarks = [](quint8 cursor) { ClearCursorMarks(cursor); };
    detail.ForgetKnownBalance = [](bool withRunningState) { ForgetKnownBalance(withRunningState); };
    // A row chosen in the lists' month lists: the month shown, the period
    // moved, or the month of the year gone to (its item data is the month).
    detail.DateListChosen = [](qint32 code, int row) {
        if (code == kPaymentsMonthListCode) {
            GoToNearbyMonth(row);
        } else if (code == kPeriodMonthListCode) {
            SetPeriodFromMonthList(row);
        } else if (FrmMain* w = MainWindow(); w != nullptr && row >= 0 && row < w->PopupList(0).count()) {
            GoToMonthOfYear(w->PopupList(0).itemData(row));
        }
    };
    // A row deleted by a record command lowers the list's selection count.
    detail.DecreaseSelectedCount = [] { DecreaseSelectedCount(); };
}
