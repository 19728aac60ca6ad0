// Texts built from an action's category and person lines, shared by the
// list rows and the export's columns (both read them through here).
#pragma once

#include <QString>
#include <QtGlobal>

// The action's category lines in their order: mode 0 the category names
// joined by ","; 1 each line's amount, "x" and quantity joined by ","; 2 the
// parent categories' names joined by ",", each name once. Empty when the
// action has no line. Uses ActionCategories when it is open (its position is
// kept), else opens it for the walk.
QString GetActionCategoriesText(qint32 actionId, int mode);
// The names of the action's persons joined by ","; empty when ActionPersons
// cannot be opened. keptOpen uses the open table (its position is kept).
QString GetActionPersonNames(qint32 actionId, bool keptOpen);
