// The categories an import names, found the way a user reads them: by name
// without letter case (a file's "groceries" is the built-in "Groceries",
// never a copy of it) and by path, "Parent:Child" being the child of that
// parent (Tax:State and Business:State are two categories) and the path's
// first part a child of Income or Expenses, so that a path names one
// category of one tree whichever part of a file meets it first. The names
// are read once and kept until a category is added (ForgetImportCategories).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The parts of a "Parent:Child" path, trimmed, empty parts left out.
QStringList ImportCategoryPath(const QString& path);
// The category of the name under the parent (-1: under any parent, the
// first in the table's order); 0 when there is none.
qint32 FindImportCategory(const QString& name, qint32 fatherId);
// The category the path names below root. A first part that is the name
// of Income or Expenses (in the interface's language or in English) is that
// root, whatever root says, and counts as found: "Income:Salary" is Salary
// below Income, and a name alone after it is found wherever it stands.
// Otherwise, root is Income (999) or Expenses (998): the first part is a
// child of that root, else of the other one, else of one of the other roots
// (a name alone, as before, is then found under any parent); root any other
// category: the first part is its child. Each further part is a child of
// the one before. found tells how many parts were found and fatherId the
// last found (0 when none): a caller that adds the rest starts there, under
// root when none was found. 0 when a part is missing.
qint32 FindImportCategoryPath(const QString& path, qint32 root, qsizetype& found, qint32& fatherId);
// Whether the category is one of the tree's roots (995 to 999).
bool IsImportCategoryRoot(qint32 id);
// The root a category of the amount belongs under when nothing else tells:
// Income above 0, else Expenses.
qint32 ImportCategoryRoot(double amount);
// The category the import just added, found from now on like those read.
void NoteImportCategory(qint32 id, qint32 fatherId, const QString& name);
// At a run's start: the names are read again at the first look-up.
void ForgetImportCategories();
