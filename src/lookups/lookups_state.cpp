#include "lookups/lookups_state.h"

#include "datastore/datastore_seams.h"
#include "lookups/list_fillers.h"

namespace {
LookupsState g_lookups;
}

LookupsState& Lookups()
{
    return g_lookups;
}

void ResetLookupsState()
{
    // The screen's handles belong to the list screens, which close them.
    for (const AFCoreDatabase::Handle handle :
         {g_lookups.KupotGemelHandle, g_lookups.ProvidentFundsHandle, g_lookups.KupotFIHandle,
          g_lookups.PersonalFieldsHandle}) {
        if (handle != 0) {
            AFCoreDatabase::CloseDatabase(handle);
        }
    }
    g_lookups = LookupsState{};
    g_lookups.ShownPaymentsAccount = [] { return qint32(0); };
    // The category pickers are fitted here; showing them stays with the screens.
    DataStoreServices().FitAndShowList = FitListHeight;
}
