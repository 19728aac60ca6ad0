// Whether a write of the store failed for want of space, so that a failure
// can say the disk is full instead of only that it failed.
#pragma once

namespace AFCoreDatabase {

// Whether a file call that writes (a table, journal or group marker, their
// sync, rename or folder sync) met ENOSPC or EDQUOT in the work under way or
// last done: the outermost commit group, or one commit, table made or
// checkpoint outside any. The next such work clears it; a later write of the
// same work that succeeds does not.
bool WorkMetFullDisk();

}  // namespace AFCoreDatabase
