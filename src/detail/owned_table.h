// A table handle of the caller's own, closed however the call ends (a fatal
// report ends the call by an exception in tests).
#pragma once

#include "platform/tablestore/tablestore.h"

struct OwnedTable {
    AFCoreDatabase::Handle h = 0;
    OwnedTable() = default;
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;
    ~OwnedTable() { Close(); }
    void Close()
    {
        if (h != 0) {
            AFCoreDatabase::CloseDatabase(h);
            h = 0;
        }
    }
};
