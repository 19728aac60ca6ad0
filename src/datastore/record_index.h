// Records found by the value of one field without a search, for a run of
// many look-ups by name or ID (an import).
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QVariant>
#include <QtGlobal>

// While one lives, FindIndexed answers from an index of the field's values
// (the first record of each value in the table's order, as FindFirst finds
// it), made at the first look-up and kept up to date from the table's own
// record changes (RecordChangesSince): a record added with a value no
// record holds joins it, and a change that leaves each value's first record
// as it was (a new record given its ID) costs nothing. Any other change (a
// deletion, a value changed, a second record of a value, changes the table
// does not tell one by one) makes the index again from the table. Scopes
// inside it share its indexes.
class RecordIndexScope {
public:
    RecordIndexScope();
    ~RecordIndexScope();
    RecordIndexScope(const RecordIndexScope&) = delete;
    RecordIndexScope& operator=(const RecordIndexScope&) = delete;
};

// Makes the first record whose field holds the value current, as FindFirst
// does: ErrNone when one does, ErrNotFound (and no record to be used) when
// none does, else FindFirst's error. Outside a scope, for the field the
// table is sorted by first (found by halves) and for a field that is
// neither text nor number, it is FindFirst. A text is found as written
// (letter case counts), as FindFirst compares.
qint32 FindIndexed(AFCoreDatabase::Handle h, qint32 field, const QVariant& value);
