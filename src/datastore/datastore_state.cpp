/*
 * Keeps the single DataStoreState that the data store's code shares and returns it to a fresh
 * start, seams and start-check values included.
 */
#include "datastore/datastore_state.h"

#include "datastore/datastore_seams.h"
#include "datastore/table_damage.h"

#include <QStandardPaths>

namespace {
DataStoreState g_dataStore;
}

QString DefaultProgramFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Coinharbor");
}

DataStoreState& DataStore()
{
    return g_dataStore;
}

void ResetDataStoreState()
{
    // A fresh start holds no table open.
    for (const AFCoreDatabase::Handle handle :
         {g_dataStore.CategoriesHandle, g_dataStore.UserCategoriesHandle, g_dataStore.AccountsHandle,
          g_dataStore.ActionsHandle, g_dataStore.ActionCategoriesHandle,
          g_dataStore.ActionPersonsHandle, g_dataStore.CurrenciesHandle, g_dataStore.PersonsHandle,
          g_dataStore.UserVendorsHandle, g_dataStore.CategoriesBudgetHandle,
          g_dataStore.MonthlySumsHandle, g_dataStore.MemoTableHandle, g_dataStore.SyncTableHandle,
          g_dataStore.DelRecHandle}) {
        // Zero marks a table that is not open, so there is nothing to close.
        if (handle != 0) {
            AFCoreDatabase::CloseDatabase(handle);
        }
    }
    // Zeroes every handle, so the tables must be closed before this line. The program folder and
    // the list's sorting are set after it because the assignment would wipe them out.
    g_dataStore = DataStoreState{};
    g_dataStore.ProgramFolder = DefaultProgramFolder();
    g_dataStore.ListSorted.setSorted(true);
    ResetDataStoreSeams();
    ForgetStartCheckValues();
}
