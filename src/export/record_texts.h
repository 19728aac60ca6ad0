// Texts built from an action's category and person lines, shared by the
// list rows and the export's columns (both read them through here).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct ActionRecord;

// The action's category lines in their order: mode 0 the category names
// joined by ","; 1 each line's amount, "x" and quantity joined by ","; 2 the
// parent categories' names joined by ",", each name once. Empty when the
// action has no line. Uses ActionCategories when it is open (its position is
// kept), else opens it for the walk.
QString GetActionCategoriesText(qint32 actionId, int mode);
// The action's category lines in their order: each category as its path
// (CategoryPathText) and the line's amount.
struct CategoryLineText {
    QString Path;
    double Amount = 0;
    qint32 CategoryID = 0;
};
QList<CategoryLineText> GetActionCategoryLines(qint32 actionId);
// The account on the other side of each of the action's transfer lines, as
// the export pairs them (ExportTransferOtherAccount, export_lookups.h);
// empty for a line of another category and for a transfer with no other
// side.
QStringList TransferOtherAccountNames(const ActionRecord& action, const QList<CategoryLineText>& lines);
// The action's categories as a table export writes them: one line's path
// (empty for none), a transfer's as "[Account]" of its other side; a split
// as each line's text, "=" and its amount, joined by ";", so that it reads
// back whole (ReadCategorySplitText, import_fields.h) and a transfer as the
// same transfer.
QString GetActionCategorySplitText(const ActionRecord& action);
// The category's whole path below its root, "Parent:Child:Grandchild", the
// way other programs write one; a category just below a root or with none
// is its name alone.
QString CategoryPathText(qint32 categoryId);
// The names of the action's persons joined by ","; empty when ActionPersons
// cannot be opened. keptOpen uses the open table (its position is kept).
QString GetActionPersonNames(qint32 actionId, bool keptOpen);
