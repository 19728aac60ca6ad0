// Opening a table for the record upload and for applying its reply: only
// tables that carry a Sync column take part.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

struct UploadTable {
    AFCoreDatabase::Handle Handle = 0;
    qint32 SyncIndex = 0;  // GID is the next field
    qint32 UidIndex = 0;   // kNoSyncColumn when the table has none
};

// Opens the table file in the mode (OpenModeRead, OpenModeReadWrite) when the
// table has a Sync column. False, and nothing open, for a table without one
// or a file that does not open.
bool OpenTableForUpload(int tableNumber, int mode, UploadTable& table);
