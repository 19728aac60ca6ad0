// The category tree in lists: numbering the categories of each branch in the
// alphabetical order of their names, and filling the category pickers one
// level at a time.
#pragma once

#include "platform/tablestore/tablestore.h"
#include "platform/ui/list_control.h"

#include <QString>

// Numbers the children of DataStore().OrderRoot (and, with OrderRecursive,
// of every category below it) 0, 1, 2 ... in the order in which the sorted
// list orders their shown names. The roots keep their Order. Nothing happens
// when Categories does not open.
void OrderCategoriesByName(platform::ListControl& sortedList);
// One parent's children; with OrderRecursive every level below. A category
// met a second time (a parent chain that loops) is not walked again.
void OrderChildCategoriesByName(platform::ListControl& sortedList, qint32 parentId);

// The zero-based position of the first row whose ItemData equals the value;
// 0 when there is none.
int FindListPositionByData(const platform::ListControl& list, qint32 value);

// One level of the category picker: a back row and a row choosing the parent
// itself (ItemData minus its ID) for a parent above 0, else an optional
// "all" row (-9999), then the children. False, with the list untouched, when
// the parent has no children.
bool FillCategoriesList(bool fitAndShow, platform::ListControl& list, qint32 parentId,
                        qint32 selectedId, bool addAllRow, bool clear);
// The children of the parent in their Order, each as the prefix and its name
// (the name and then the prefix in a right-to-left layout).
void FillSubCategories(platform::ListControl& list, qint32 parentId, bool clear,
                       const QString& prefix);

// True when a record of the tree table (7 Categories, 14 UserVendors) has the
// ID as its father. keptOpen uses the table's handle global, and
// restorePosition then puts its cursor back where it was.
bool HaveSons(int tableNumber, qint32 id, bool keptOpen, bool restorePosition);

// The number of ancestors of the record whose key field holds the value,
// following the link field (0 for a root, 1 when the parent's record is
// missing). A chain that comes back to a record it has passed stops there.
// The table is left on the last record found.
void CountAncestorSteps(AFCoreDatabase::Handle handle, qint32 value, qint32 keyField,
                        qint32 linkField, quint8& steps);
