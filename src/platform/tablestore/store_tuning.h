// Knobs of the table store that tests (and the crash test's child) turn.
// The program itself never calls these.
#pragma once

#include <cstdint>

namespace AFCoreDatabase {

// Journal size from which an open table is folded into its file (the file's
// own size when that is larger). 0 restores the default, 4 MiB.
void SetFoldThreshold(uint64_t bytes);

// Bytes of its commits a commit group may hold in memory; beyond them it
// writes them to their journals as pieces that count only with the group.
// 0 restores the default, 1 MiB.
void SetGroupHeldLimit(uint64_t bytes);
// The most bytes of commits a group held in memory since the last call.
uint64_t TakeGroupHeldPeakForTest();

// Forgets every open table and handle the way a killed process would: no
// fold, no orderly release; the journals stay as they are on disk.
void AbandonAllTablesForTest();

// The records cursors have stood on or searches have looked at since the
// process started: what an operation reads grows with this, so tests can
// hold its cost to a shape.
uint64_t RecordVisitsForTest();

}  // namespace AFCoreDatabase
