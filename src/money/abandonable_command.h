// Commands whose writes form payments commit groups (PaymentsCommitGroup),
// run so that a store failure part-way ends the command, not the program.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <functional>

// Runs the command as abandonable work (foundation/abandonable_work.h): a
// store failure part-way (a table that does not open, a refused write, a
// group that could not be written whole) shows its message and ends the
// command. Its group is then dropped, so the data is as before it; the
// tables it left open are closed (the account cache with them) and the
// program goes on. False when it was abandoned. Within such a command it
// runs the work as part of it.
bool RunAbandonableCommand(const std::function<void()>& command);

// Sets a handle variable to 0 when its handle is no longer open (closed at
// the end of an abandoned command, behind its owner's back).
void ForgetClosedHandle(AFCoreDatabase::Handle& handle);
