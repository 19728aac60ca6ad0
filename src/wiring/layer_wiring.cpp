#include "wiring/layer_wiring.h"

#include "detail/detail_install.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_mapping.h"
#include "detail/detail_seams.h"
#include "export/export_state.h"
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
    lists.OpenEditWindow = [] { OpenEditWindow(); };
    // The recurrence names of the export's action columns.
    ExportServices().GetCodeScreenText = [](qint32 code) { return GetCodeScreenText(code); };
}
