// Categories held open for a run of look-ups.
#pragma once

#include "platform/tablestore/tablestore.h"

// While one lives, FindCategoryFather reads a handle of Categories it holds
// instead of opening the table on every call (an export's category paths).
// Scopes inside it share its handle; the program's writes to Categories
// through other handles are seen through it.
class CategoriesReadScope {
public:
    CategoriesReadScope();
    ~CategoriesReadScope();
    CategoriesReadScope(const CategoriesReadScope&) = delete;
    CategoriesReadScope& operator=(const CategoriesReadScope&) = delete;

private:
    AFCoreDatabase::Handle own_ = 0;
};
