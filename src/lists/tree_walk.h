// The Categories and Vendors lists as trees: a record with father 0 is a
// root, every other hangs under its father, an open node shows its children
// below itself. The order is never stored: each step is found from the
// father fields and the table's sort order (father, then order or name).
// Imported data may loop or lose a father: every climb and walk is bounded by
// the record count, and records no root reaches are not shown.
#pragma once

#include "platform/tablestore/tablestore.h"

#include <QtGlobal>

#include <vector>

bool IsTreeScreen();
bool OpenTreeTable(int mode);
void CloseTreeTable();
void GetTreeTable(AFCoreDatabase::Handle& handle, int& idField, int& fatherField);
int GetTreeOpenColumn();
bool ReadTreeRecord(AFCoreDatabase::Handle handle);
// The open tree table moved to the next record in display order; with
// forceDescend every node is entered (an export lists the whole tree).
void MoveNextCategory(bool forceDescend);
// The number of ancestors of the record (0 for a root, a missing record or
// a table that does not open; at most 255).
quint8 GetTreeLevel(qint32 recordId);
// The IDs of the record's ancestors, root first; the climb stops at a root,
// a lost father or an ID met before.
std::vector<qint32> GetTreeAncestors(qint32 recordId);
// Opens or closes the node shown in the row; the page keeps its first row.
void CategorySelectedClick(int row);
// The page anchor n visible rows back in tree order, then the page drawn.
void MoveTreeAnchorBack(int n);
