// The categories an import names, found the way a user reads them: by name
// without letter case (a file's "groceries" is the built-in "Groceries",
// never a copy of it) and by path, "Parent:Child" being the child of that
// parent (Tax:State and Business:State are two categories). The names are
// read once and kept until a category is added (ForgetImportCategories).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The parts of a "Parent:Child" path, trimmed, empty parts left out.
QStringList ImportCategoryPath(const QString& path);
// The category of the name under the parent (-1: under any parent, the
// first in the table's order); 0 when there is none.
qint32 FindImportCategory(const QString& name, qint32 fatherId);
// The category the path names: its first part under any parent, each
// further part under the one before. found tells how many parts were found
// and fatherId the last found (0 when none): a caller that adds the rest
// starts there. 0 when a part is missing.
qint32 FindImportCategoryPath(const QString& path, qsizetype& found, qint32& fatherId);
// After a category was added or changed.
void ForgetImportCategories();
