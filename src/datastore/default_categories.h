// The built-in category tree a new data set starts with: income and expense
// roots with their branches, IDs up to 1000, names from the language table
// (text 55000 + ID).
#pragma once

#include <QtGlobal>

// Writes the whole built-in tree (68 categories) into the Categories table
// open for writing under CategoriesHandle.
void CreateDefaultCategories();
// Writes the built-in categories first..last (11 is never one) into the open
// Categories table. A refused write ends the program.
void SetCategoryRecord(qint32 firstId, qint32 lastId);
// The categories 62 to 69, also added to older data by the first-run wizard.
void CreateDefaultCategories62To69();

// The parent of a built-in category in the default tree; 0 for a root.
qint32 DefaultCategoryFather(qint32 categoryId);
