// Deleting the selected list record: the warning when other records still
// use it, the question (setting 9), the deletion log for peers, the page
// kept on a neighbour of the deleted row and the list drawn again. An
// action's lines, monthly sums and payments go in the same commit group as
// the action itself.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QString>
#include <QtGlobal>

struct DeletionState {
    // Set by the Delete command on the Accounts screen when the account
    // still has actions; the question about them follows the deletion.
    bool DeletedAccountHasActions = false;
    qint32 DeletedAccountID = 0;
};

DeletionState& Deletion();
void ResetDeletionState();

// The Delete command of the row menu: warning, question or the deletion.
void DeleteSelectedRecord();
// Deletes the selected record; false (and nothing changed) when it is gone,
// its cursor has no table or it is refused.
bool DeleteRecord();
// The question answered no.
void CancelDeleteRecord();

// Field `field` of the selected record in the open table. A record that is
// gone (another window, a sync) shows a message and draws the list again;
// the result is false then.
bool FindID(AFCoreDatabase::Handle table, int field, QVariant& value);
// The selected record's SpecialID (its repeat), 0 when it cannot be read.
qint32 GetSelectedSpecialID();
// The selected list record read again into the screen's record buffer;
// false when its cursor has no table or the record is gone.
bool ReloadSelectedRecord();

// The table number the deletion log names for a screen (0: not logged).
qint32 DeletionLogTable(qint32 screen);
