// Keeping sibling categories in name order (by setting 40, or by asking),
// the rebuild question after a category moved, and the sign a category
// inherits from its ancestors with its own default amount and quantity.
#pragma once

#include <QtGlobal>

// Sign values of a category: none, plus, minus; unknown for a category
// that is missing, a table that does not open or a parent chain that loops.
inline constexpr quint8 kSignNone = 0;
inline constexpr quint8 kSignPlus = 1;
inline constexpr quint8 kSignMinus = 2;
inline constexpr quint8 kSignUnknown = 255;

// After the category in the category buffer moved to another parent: asks
// whether to rebuild the monthly sums ("BS") when it has any, else goes on
// to the sort question.
void CheckSumsAfterParentChange();
// The answers to "S": with the box ticked the answer becomes setting 40.
void ResortCategoriesByName(bool dontAskTicked);
void NeverSortCategories(bool dontAskTicked);

// The category's sign, inherited from the nearest ancestor with one, and
// the category's own default amount, currency and quantity (0, 0 and 1
// when it is missing).
void FindCategorySign(qint32 categoryId, double& defValue, qint32& defCurrency, float& defQ,
                      quint8& sign);
quint8 GetCategorySign(qint32 categoryId);

// Puts the sort flow behind the shell's answers to "S" and "BS".
void InstallCategoryHelpers();

// A category just chosen in the action's line cell: its sign and default
// amount (converted to the action's currency) and its quantity typed into
// the line's empty cells through the text box, so the line follows.
void ApplyCategoryToAmount(int categoryCell);
// The amount (or, with the details shown, the line total) of the focused
// line opened for typing when it holds no value; the caret at the end.
void OpenEmptySplitCell();
