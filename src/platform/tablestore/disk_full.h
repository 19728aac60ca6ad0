// Whether a write of the store failed for want of space, so that a failure
// can say the disk is full instead of only that it failed.
#pragma once

namespace AFCoreDatabase {

// Whether the store's last write of a table or journal (or its sync) failed
// with ENOSPC or EDQUOT; the next write that succeeds, or the next
// outermost commit group, clears it.
bool LastWriteFoundDiskFull();

}  // namespace AFCoreDatabase
