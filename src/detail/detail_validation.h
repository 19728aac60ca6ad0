// Whether the values in the detail window may be saved: the rules of each
// screen type in their order, the first that fails shown as the one message.
#pragma once

#include <QString>
#include <QtGlobal>

// True when the record may be saved; False after its message was shown (the
// window stays open, nothing is written).
bool ValidateDetailRecord();
// The message of the first failing rule of the shown screen; empty when the
// record may be saved. Shows nothing.
QString DetailRecordProblem();
// Whether ancestor is among the fathers of start in the tree of the shown
// screen (categories, else vendors); bounded by the table's size, so a tree
// that already loops ends the walk.
bool IsFather(qint32 ancestor, qint32 start);
// "Dates can be entered up to" and the last date of the payment schedules.
QString DateLimitMessage();
