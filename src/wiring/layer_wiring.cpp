#include "wiring/layer_wiring.h"

#include "detail/detail_install.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"
#include "lists/list_seams.h"
#include "lists/lists_state.h"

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

    DetailSeams& detail = DetailServices();
    detail.SelectedAmountKnown = [] { return ListsState().SelectedAmountKnown; };
}
