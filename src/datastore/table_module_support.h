// Helpers shared by the table modules' source files.
#pragma once

#include "datastore/table_modules.h"

#include <QVariant>

namespace table_modules_detail {

// A table for one look-up: the handle the caller holds open, or the table's
// own file opened for reading for as long as this object lives.
class TableUse {
public:
    TableUse(int tableNumber, AFCoreDatabase::Handle heldHandle, bool useHeld)
    {
        if (useHeld) {
            handle_ = heldHandle;
        } else {
            owned_ = OpenTableByNumber(tableNumber, handle_, AFCoreDatabase::ModeRead);
        }
    }
    ~TableUse()
    {
        if (owned_) {
            AFCoreDatabase::CloseDatabase(handle_);
        }
    }
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

    AFCoreDatabase::Handle handle() const { return handle_; }

private:
    AFCoreDatabase::Handle handle_ = 0;
    bool owned_ = false;
};

// Makes the first record whose field holds the value current; false (and no
// record's values to be used) when the table is closed or has none.
inline bool Seek(AFCoreDatabase::Handle handle, qint32 fieldIndex, const QVariant& value)
{
    if (handle == 0) {
        return false;
    }
    AFCoreDatabase::FindFirst(handle, fieldIndex, value);
    return AFCoreDatabase::LastError(handle) == 0;
}

}  // namespace table_modules_detail
