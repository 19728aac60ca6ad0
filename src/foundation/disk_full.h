// A full disk named as the cause of a failure. The check is the data
// store's (SetDiskFullCheck); a report made while it holds names the disk
// instead of the procedure that failed because of it.
#pragma once

#include <QString>

void SetDiskFullCheck(bool (*check)());
// Whether the last write of a table met a full disk; false with no check set.
bool DiskFullFound();
// The text saying so: nothing was stored.
QString DiskFullText();
