// The internet-sync scheduler: each run walks the Sync table in the order
// of the rows' next run time, sends at most one due row through a request
// slot, and arms the main window's AFTimerSync for the next run.
#pragma once

#include <QtGlobal>

// One scheduler run (the AFTimerSync tick, and every direct run).
void AFTimerSyncTimer();

// Milliseconds until the next run for a row due at the time: 1000 when it
// is past, at most a day.
qint32 NextSyncInterval(double nextSyncTime);

// True when the row is an account's (type 9) and no account has that ID;
// an Accounts table that cannot be opened counts the account as present.
bool SyncRowAccountMissing(qint32 syncType, qint32 code1, qint32 code2, qint32 code3);

// The next run in the milliseconds: the enabled timer restarts its count
// with them; a disabled one only keeps them.
void ArmSyncTimer(qint32 milliseconds);
