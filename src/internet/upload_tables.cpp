/*
 * Looks up a table's Sync column first and opens its file only when there is one.
 */
#include "internet/upload_tables.h"

#include "datastore/datastore_state.h"
#include "datastore/table_access.h"
#include "datastore/table_catalogue.h"

bool OpenTableForUpload(int tableNumber, int mode, UploadTable& table) {
    // Cleared first, so a refusal leaves no handle or column from an earlier table.
    table = UploadTable{};
    qint32 uid = kNoSyncColumn;
    const qint32 sync = GetSyncFieldIndex(tableNumber, uid);
    // The range check guards the index into TableFileNames below.
    if (sync == kNoSyncColumn || tableNumber < 1 || tableNumber > kTableCount) {
        return false;
    }
    AFCoreDatabase::Handle handle = 0;
    if (!OpenPDBFile(DataStore().TableFileNames[tableNumber], handle, mode, 0)) {
        return false;
    }
    table.Handle = handle;
    table.SyncIndex = sync;
    table.UidIndex = uid;
    return true;
}
