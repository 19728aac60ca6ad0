/*
 * Runs a command so that WorkAbandoned thrown inside it ends that command alone, then puts the
 * table handles in order: the money tables are closed first, then handles opened since the start,
 * and last the variables that still name a closed handle are set to 0.
 */
#include "money/abandonable_command.h"

#include "datastore/datastore_state.h"
#include "foundation/abandonable_work.h"
#include "money/money_state.h"
#include "platform/tablestore/group_abandon.h"

namespace db = AFCoreDatabase;

bool RunAbandonableCommand(const std::function<void()>& command)
{
    // A nested call catches nothing, so the exception passes on to the code that began the work
    // and the clean-up is done there once.
    if (InAbandonableWork()) {
        command();
        return true;
    }
    const QList<db::Handle> before = db::OpenHandles();
    try {
        AbandonableWorkScope scope;
        command();
        return true;
    } catch (const WorkAbandoned&) {
    }
    // No table stays held by a handle the command could not close.
    CloseMoneyTables();
    for (const db::Handle handle : db::OpenHandles()) {
        if (!before.contains(handle)) {
            db::CloseDatabase(handle);
        }
    }
    // Closing by handle leaves the old numbers in these variables, and a test for non-zero would
    // take them for open tables.
    DataStoreState& d = DataStore();
    for (db::Handle* handle :
         {&d.CategoriesHandle, &d.UserCategoriesHandle, &d.AccountsHandle, &d.ActionsHandle,
          &d.ActionCategoriesHandle, &d.ActionPersonsHandle, &d.CurrenciesHandle, &d.PersonsHandle,
          &d.UserVendorsHandle, &d.CategoriesBudgetHandle, &d.MonthlySumsHandle, &d.MemoTableHandle,
          &d.SyncTableHandle, &d.DelRecHandle}) {
        ForgetClosedHandle(*handle);
    }
    d.ActionsOpenedForScreen = d.ActionsOpenedForScreen && d.ActionsHandle != 0;
    d.SyncTableOpen = d.SyncTableOpen && d.SyncTableHandle != 0;
    return false;
}

void ForgetClosedHandle(db::Handle& handle)
{
    if (handle != 0 && db::LastError(handle) == db::ErrBadHandle) {
        handle = 0;
    }
}
