// The printouts' walk over a table: each record that readers do not skip,
// in stored order, while the print run's printer still takes output (a
// failed printer ends every walk at once).
#pragma once

#include "datastore/table_records.h"
#include "export/print_frame.h"
#include "platform/tablestore/tablestore.h"

#include <functional>

template <typename R>
void ForEachStoredRecord(AFCoreDatabase::Handle h, const std::function<void(const R&)>& visit)
{
    namespace db = AFCoreDatabase;
    R record;
    for (bool more = db::MoveFirst(h); more && !db::IsEOF(h) && PrintRunPrinter() != nullptr;
         more = db::MoveNext(h)) {
        if ((db::RecordAttributes(h) & db::AttrDeleted) == 0 && ReadRecordInto(h, record)) {
            visit(record);
        }
    }
}
