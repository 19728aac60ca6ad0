// The lines a record owns in a second table (category and person lines of an
// action, budget lines of a category) while the record is open in the detail
// window. Every change is written at once, but as a work copy marked in the
// row's WorkEria column (0 committed, 1 work copy, 2 committed but hidden),
// so that Cancel can undo it and OK can make it final.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

namespace ChildTableKind {
inline constexpr int CategoryLines = 1;
inline constexpr int PersonLines = 2;
inline constexpr int BudgetLines = 3;
inline constexpr int PersonalFields = 4;
}  // namespace ChildTableKind

// WorkEria values; the column is read modulo 4.
namespace WorkEria {
inline constexpr qint16 Committed = 0;
inline constexpr qint16 WorkCopy = 1;
inline constexpr qint16 Hidden = 2;
}  // namespace WorkEria

// CommitChildRows mode that deletes every row of the owner.
inline constexpr int kCommitDeleteAll = 3;

// Opens the table of the kind read/write under a handle of the caller's own
// and sorts it by owner and Order; false (handle 0) for any other kind or a
// table that does not open. The caller closes the handle.
bool OpenChildTable(int kind, AFCoreDatabase::Handle& handle);

// The owner key of the lines of the record in the window: 0 while a new
// record is being created, else the record's own ID.
qint32 ChildOwnerKey(qint32 recordId);

// Writes the value of detail cell index into its row (valueSource 1 the
// cell's Text, any other its Code). A committed row is hidden and replaced
// by a work copy in one write, and every cell of the line follows the copy.
void WriteChangeToDB(int valueSource, int index);
// Every column of one row onto another row of the open table, in one write.
bool CopyRecordColumns(AFCoreDatabase::Handle handle, qint32 fromRowId, qint32 toRowId);

// The rows of ownerKey in an open child table made final for owner: work
// copies become committed rows of owner, hidden rows are deleted; mode
// kCommitDeleteAll deletes every row of ownerKey. All or nothing.
void CommitChildRows(int mode, AFCoreDatabase::Handle handle, qint32 ownerKey, qint32 owner);
// Cancel: the work copies of ownerKey deleted, its hidden rows shown again.
void RollbackChildRows(int kind, qint32 ownerKey);
// Before a save: empty lines of ownerKey (no category, no person, or a budget
// line without dates and amount) leave the commit: a work copy is deleted, a
// committed row hidden.
void MarkEmptyChildRows(int kind, qint32 ownerKey);
// Whether the action's lines hold a shown line with a category.
bool HasCategoryLine(qint32 ownerKey);

// The delete and add commands of a line.
void DeleteChildRow(int kind, qint32 rowId);
void AddChildRow(int kind, qint32 clickedRowId);
// The expand command of a category line (quantity and line total shown).
void ToggleCategoryRowDetails();
// The default columns of a row in edit.
void SetNewChildRowDefaults(int kind, AFCoreDatabase::Handle handle);

// The lines of an action copied to one or two new actions (duplicate,
// split); a first or second ID of 0 makes no copy for it unless workCopy.
// False when the table did not open or the copies were not written.
bool CopyActionCategoryRows(qint32 firstId, qint32 secondId, qint32 sourceId, bool workCopy);
bool CopyActionPersonRows(qint32 firstId, qint32 secondId, qint32 sourceId, bool workCopy);

// What an edit cut short left behind, undone in every child table of the
// data folder (both transaction sets): work copies deleted, hidden rows
// shown again. Run when a data folder is opened.
void RollbackLeftoverWorkCopies();

// The action's amount (fields 17 and 87) moved by new - old, with the
// per-payment amount and the sign picture following it.
void UpdateActionAmount(double oldAmount, double newAmount);
// The message panel centred over the detail window while that is shown.
void CenterAboutCanvas();
// A usage tip the panel shows, placed beside the detail window, never on
// its fields: where there is no room it is closed and comes another time.
void RecenterTipPanel();
