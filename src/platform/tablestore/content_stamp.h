// What a table's content is, told by its files alone: the fold's generation
// and nonce, and the journal behind it (its length and a chain of its
// entries' checksums). Equal stamps, in this process or another, at any
// time, mean equal content. A value kept on disk beside the tables stays
// true while the stamps of the tables it was computed from are the same.
#pragma once

#include "platform/tablestore/tablestore.h"

namespace AFCoreDatabase {

struct ContentStamp {
    quint32 generation = 0;
    quint32 nonce = 0;
    quint64 journalLength = 0;
    quint32 journalChain = 0;
    bool operator==(const ContentStamp&) const = default;
};

// The stamp of the handle's table as the handle sees it; false for no
// handle, or when the content holds what its files do not tell (a part of a
// commit group in progress, a table not yet written, commits that could
// not be read back).
bool TableContentStamp(Handle h, ContentStamp& stamp);

}  // namespace AFCoreDatabase
