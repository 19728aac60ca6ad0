// Ending a commit group without writing it, the writes that leave a group
// no other way, and what a group that never counted leaves behind
// (tablestore.h has the groups themselves).
//
// - A write refused within a group (ErrIO, ErrCorrupt, ErrLocked,
//   ErrReadOnly, ErrTableFull, or a handle that is not open; a refused sort
//   excepted: it loses nothing) means the group can no longer be whole: its
//   end writes nothing of it, as AbandonCommitGroup, and EndCommitGroup
//   returns False. So does an open, a creation or a deletion of a table
//   that fails for the files or a lock, or an open for writing of a damaged
//   file (not a file that is missing or already there): the work would go
//   on without that table.
// - A table closed and opened for writing again within a group stays held
//   for its handles after the group ends: a handle stays what it was opened
//   as.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QList>
#include <QStringList>

namespace AFCoreDatabase {

// Ends the group without writing it: every table it changed is again what
// its file holds (every handle sees that, each cursor on its record or past
// the end), a table it created holds nothing more (its handles may read,
// their writes fail) and its file is gone, also one written when its last
// writer left within the group (a file removed within the group and made
// again stays as it was made), and a table whose last writing handle closed
// within it is released. Within a nested group
// the whole group is dropped: the outer ends write nothing and the
// outermost EndCommitGroup returns False.
void AbandonCommitGroup();

// Whether the outermost group that ended last took effect, in memory and in
// the files: EndCommitGroup is also False for a group that counts but could
// not be made durable (a refused sync), and this tells the two apart.
bool LastCommitGroupCounted();

// Every handle open in this process.
QList<Handle> OpenHandles();

// Removes what processes that died left in folder: every table file made
// within a commit group that never counted and whose process is gone (no
// table to anyone), with its journal and lock file, and every lock file of
// a table that has no file, unless it is held (with what lies beside it: a
// first file half made, a journal). Tables this process holds and groups
// still going on elsewhere are left alone. For a folder about to be used
// (the program's start-up), so that nothing such lies there.
// A group over several tables whose end was cut short and whose marker a
// person removed since is set back in every table where its part counted
// (TableImage::SetBackTornGroups): the names of the journals kept whole in
// SetAsideFolder are returned.
QStringList RemoveDeadGroupLeftovers(const QString& folder);

// The folder beside the tables that files belonging to nothing stored are
// moved or copied into, never deleted.
constexpr char SetAsideFolder[] = "set-aside";

}  // namespace AFCoreDatabase
