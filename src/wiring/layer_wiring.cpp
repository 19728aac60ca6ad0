#include "wiring/layer_wiring.h"

#include "detail/detail_install.h"
#include "detail/detail_lifecycle.h"
#include "detail/detail_new_command.h"
#include "detail/detail_seams.h"
#include "lists/list_lookups.h"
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
    DetailServices().DetailFieldList = GetDetailFieldList;
    lists.NewRecordFromToolbar = [] { NewRecordFromToolbar(); };
}
