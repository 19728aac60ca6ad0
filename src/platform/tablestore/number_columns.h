// Numeric fields of many records in one call, for walks over a whole table,
// where a call per field costs more than the rest of the walk.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <vector>

namespace AFCoreDatabase {

// The records in sort order from index `from` on, at most count of them
// (every one to the end for a negative count): values gets fields.size()
// numbers a record, record after record, each as GetNumberField reads it
// from the stored record (a pending edit is not seen); attributes, when
// given, each record's RecordAttributes. The cursor stays where it is.
// False, with the vectors empty, for no handle, and as GetNumberField for a
// field (ErrBadField).
bool ReadNumberColumns(Handle h, qint32 from, qint32 count, const std::vector<qint32>& fields,
                       std::vector<double>& values, std::vector<quint8>* attributes = nullptr);

// The pages of the table's file read so far leave this process's memory;
// read again, they come back from the file. For a walk in steps over a table
// larger than a step, so that what the walk holds stays a step's worth.
void ReleaseReadPages(Handle h);

}  // namespace AFCoreDatabase
