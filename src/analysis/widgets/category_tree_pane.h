// The dashboard's category tree pane: the whole category tree in a tree
// view, each category's name with its total over a period in a chosen
// currency, or with its future value.
#pragma once

#include <QtGlobal>

class QTreeWidget;

// Rebuilds every node of the tree: value kind 1 the categories' future
// values, any other the totals of the period code's months in the currency
// (0 the home currency; "?" for a total with a problem). The display
// currency, screen type and sub-mode are the same afterwards.
void FillCategoryTreePane(QTreeWidget& tree, qint32 valueKind, qint32 periodCode, qint32 firstMonth,
                          qint32 lastMonth, qint32 currency);
