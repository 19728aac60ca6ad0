// Paging of the lists: the anchors moved to the next, previous, first and
// last page, or back by a number of visible rows; the cursors placed at the
// anchors when a draw starts; the merge of the two Payments cursors; the
// bottom bar's page buttons' states; the Options and System Status pages.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

// Toolbar buttons 1 to 8: 0 normal, 1 pressed, 2 disabled. The face is
// drawn again only when the state changes.
void SetToolbarButtonState(int button, int state);

// The four page commands of the bottom bar (buttons 1, 2, 7 and 8).
void ShowFirstPage();
void PreviousPageCommand();
void NextPageCommand();
void LastPageCommand();

void ReloadCurrentPage(quint8 outputMode);
// The anchors of the page after the one just walked become the page's.
void AdvanceAnchorsToNextPage();
void ShowPreviousPage();
void ShowLastPage(bool redraw);
void MovePageAnchorBack(int n, bool redraw);
// The cursor's at-start, at-end and empty marks cleared (a record added).
void ClearCursorMarks(quint8 cursor);
// The latest month of the shown account with a visible record; empty when
// there is none.
void FindLastPaymentsMonth(bool& empty);

void MovingToTheFirstRecord(quint8& startMode);
void MovingToTheLastRecord(quint8& startMode);
bool FindActionsAnchor(AFCoreDatabase::Handle handle, double actionTime, qint32 recordId);
quint8 ChooseNextCursor();
quint8 ChoosePreviousCursor();
void SetShownMonthFromRecord(quint8 cursor);

bool HasRecords(AFCoreDatabase::Handle handle);
bool HasTopLevelVendor(AFCoreDatabase::Handle handle);
bool HasOtherRecord(AFCoreDatabase::Handle handle, qint32 recordId);
